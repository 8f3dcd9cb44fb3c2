// The same rules everywhere: the headless runner built for WebAssembly, run
// under Node, replays the route test's recorded keys from the title to the
// ending picture, frame for frame as on the desktop. The desktop's
// route-script plays the route and writes the keys as one runner script with
// the game's state at every leg's start and every 600th frame and the ending
// picture; the browser build's runner must write the very same files. The
// last boss's rand() and the first boss's std::rand() are on that route.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { root, decodePng, compare } from "./support.mjs";

function nativeProgram(name) {
  for (const tree of ["build/sanitize", "build"]) {
    const path = join(root, tree, name);
    if (existsSync(path)) return path;
  }
  throw new Error(`${name} is not built (bash tools/test.sh builds it)`);
}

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
    execFileSync("node", ["--no-experimental-fetch",
                          join(root, "build/web/tree/duskmarrow-headless.js"),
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
