// The same rules on Windows: replays cross between the systems. The route
// test's keys recorded as a replay by the native runner play in the Windows
// runner under Wine to exactly the native states, at every 600th frame and at
// the end, and to the same ending picture; a replay the Windows runner
// records plays natively to the same states as under Wine. The first boss's
// rand() is on that route, and each replay carries rand()'s state.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { compare, readPicture, root, runNative, wineSetup } from "./support.mjs";

let wine;
before(() => {
  wine = wineSetup();
});
after(() => wine?.close());

// A runner script taking the state every 600th frame, the end state and the
// ending picture into the working folder's "out" (relative paths: the same
// script serves both systems).
function stateScript(frames) {
  let script = "";
  for (let frame = 600; frame < frames; frame += 600) script += `${frame} state out/f${frame}.json\n`;
  return script + `${frames} state out/end.json\n${frames} shot out/end.png\n`;
}

// Plays `replay` natively and under Wine, each in a folder of its own; the two
// must write the very same states and picture. Returns the native end state.
function playOnBoth(replay, name) {
  const native = join(wine.dir, name, "native"), windows = join(wine.work, name, "windows");
  mkdirSync(join(native, "out"), { recursive: true });
  mkdirSync(join(windows, "out"), { recursive: true });
  // The replay's length: the frame of its end state.
  runNative(["--replay", replay, "--state", "out/length.json"], native);
  const frames = JSON.parse(readFileSync(join(native, "out", "length.json"), "utf8")).frame;
  const script = join(wine.work, name, "states.script");
  writeFileSync(script, stateScript(frames));
  runNative(["--replay", replay, "--script", script], native);
  const started = Date.now();
  // The Windows runner reads them from C:, as Windows names them.
  wine.run("duskmarrow-headless.exe",
           ["--replay", wine.windowsPath(replay), "--script", wine.windowsPath(script)], windows);
  console.log(`${name}: ${frames} frames replayed under Wine in ${((Date.now() - started) / 1000).toFixed(1)} s`);

  const states = readdirSync(join(native, "out")).filter((f) => /^(f\d+|end)\.json$/.test(f));
  assert.ok(states.length > 15, `only ${states.length} states`);
  for (const state of states) {
    assert.equal(readFileSync(join(windows, "out", state), "utf8"),
                 readFileSync(join(native, "out", state), "utf8"), `${name}: ${state}`);
  }
  const ending = compare(readPicture(join(windows, "out", "end.png")), readPicture(join(native, "out", "end.png")));
  assert.equal(ending.mean, 0, `${name}: the ending picture differs`);
  return JSON.parse(readFileSync(join(native, "out", "end.json"), "utf8"));
}

test("a replay of the route made natively plays under Wine to the native states", () => {
  const replay = join(wine.work, "native.dmreplay");
  runNative(["--route", "tests/route", "--record", replay], root);
  const end = playOnBoth(replay, "native-recorded");
  // Scene 18 is the ending picture: the whole route was played.
  assert.equal(end.scene, 18);
});

test("a replay of the route the Windows runner records plays natively to the same states", () => {
  const replay = join(wine.work, "windows.dmreplay");
  // The route's keys copied onto C:, where the Windows runner reads them.
  const route = join(wine.work, "route");
  cpSync(join(root, "tests", "route"), route, { recursive: true });
  mkdirSync(join(wine.work, "record"), { recursive: true });
  wine.run("duskmarrow-headless.exe",
           ["--route", wine.windowsPath(route), "--record", wine.windowsPath(replay),
            "--state", "recorded.json"], join(wine.work, "record"));
  const recorded = JSON.parse(readFileSync(join(wine.work, "record", "recorded.json"), "utf8"));
  assert.equal(recorded.scene, 18, "the Windows runner did not reach the ending on the route");
  const end = playOnBoth(replay, "windows-recorded");
  assert.equal(end.scene, 18);
  assert.equal(end.life, recorded.life);
});
