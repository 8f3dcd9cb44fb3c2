// The same rules everywhere: the headless runner built for WebAssembly, run
// under Node, replays the route test's recorded keys from the title to the
// ending picture, frame for frame as on the desktop, and a replay file
// recorded by either build plays in the other to the very same state. The desktop's
// route-script plays the route and writes the keys as one runner script with
// the game's state at every leg's start and every 600th frame and the ending
// picture; the browser build's runner must write the very same files. The
// last boss's rand() and the first boss's std::rand() are on that route.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, existsSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { root, decodePng, compare, nativeProgram } from "./support.mjs";

const webRunner = join(root, "build/web/tree/duskmarrow-headless.js");

test("the browser build's runner replays the route to the ending as the desktop does", () => {
  const dir = mkdtempSync(join(tmpdir(), "duskmarrow-replay-"));
  try {
    const desktop = join(dir, "desktop"), web = join(dir, "web");
    execFileSync("mkdir", ["-p", desktop, web]);
    execFileSync(nativeProgram("route-script"), [desktop, web], {
      cwd: root, stdio: ["ignore", "ignore", "inherit"],
      env: { ...process.env, SDL_AUDIODRIVER: "dummy", ASAN_OPTIONS: "detect_leaks=0" },
    });
    const started = Date.now();
    execFileSync("node", ["--no-experimental-fetch", webRunner,
                          "--seed", "1", "--script", join(desktop, "route.script")],
                 { cwd: root, stdio: ["ignore", "ignore", "inherit"] });
    const lines = readFileSync(join(desktop, "route.script"), "utf8").trim().split("\n");
    const frames = Number(lines[lines.length - 1].split(" ")[0]);
    console.log(`${frames} frames replayed under Node in ${((Date.now() - started) / 1000).toFixed(1)} s`);

    const states = readdirSync(desktop).filter((f) => f.endsWith(".json")).sort();
    assert.ok(states.length > 40, `only ${states.length} states`);
    assert.ok(states.includes("ending.json"));
    for (const name of states) {
      const mine = join(web, name);
      assert.ok(existsSync(mine), `the browser build's runner wrote no ${name}`);
      assert.equal(readFileSync(mine, "utf8"), readFileSync(join(desktop, name), "utf8"), name);
    }
    const ending = compare(decodePng(join(web, "ending.png")), decodePng(join(desktop, "ending.png")));
    assert.equal(ending.mean, 0, "the ending picture differs");
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

// The two runners, each from the repository's root (where the game's data is).
function runNative(args) {
  execFileSync(nativeProgram("duskmarrow-headless"), args, {
    cwd: root, stdio: ["ignore", "ignore", "inherit"],
    env: { ...process.env, SDL_AUDIODRIVER: "dummy", ASAN_OPTIONS: "detect_leaks=0" },
  });
}
function runWeb(args) {
  execFileSync("node", ["--no-experimental-fetch", webRunner, ...args],
               { cwd: root, stdio: ["ignore", "ignore", "inherit"] });
}

test("a replay recorded by either build plays in the other to the same state", () => {
  const dir = mkdtempSync(join(tmpdir(), "duskmarrow-cross-"));
  try {
    // Five seconds of 1a: running, a jump, two shots, turning back; the
    // wanderer meets the first beetle, so the state holds a hurt too.
    const script = join(dir, "keys.script");
    writeFileSync(script, "5 down right\n40 down z\n52 up z\n70 down x\n75 up x\n90 down x\n" +
                          "95 up x\n160 up right\n170 down left\n230 up left\n300 close\n");
    const builds = { desktop: runNative, web: runWeb };
    for (const recorder of ["desktop", "web"]) {
      const replay = join(dir, recorder + ".dmreplay");
      const recorded = join(dir, recorder + "-recorded.json");
      builds[recorder](["--scene", "2", "--script", script, "--record", replay, "--state", recorded]);
      const state = JSON.parse(readFileSync(recorded, "utf8"));
      assert.equal(state.scene, 2);
      // It starts at x 512 and ends near 760, hurt once.
      assert.ok(state.player.x > 600 && state.life < 3, JSON.stringify(state));
      for (const [player, run] of Object.entries(builds)) {
        const replayed = join(dir, `${recorder}-by-${player}.json`);
        run(["--replay", replay, "--state", replayed]);
        assert.equal(readFileSync(replayed, "utf8"), readFileSync(recorded, "utf8"),
                     `recorded by the ${recorder}'s runner, played by the ${player}'s`);
      }
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
