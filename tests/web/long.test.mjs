// Long links and long re-plays, in Debian's chromium run headless: a link of
// two million characters is refused in one line with the title still playing,
// and a replay of many minutes proved from a link leaves the page answering
// all the while, saying how far the proof has come.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  root, waitForTitle, waitFor, compare, canvasShot, decodePng, brightness, gameView, sleep, withGame,
  noErrors, nativeProgram,
} from "./support.mjs";

const base64url = (bytes) => Buffer.from(bytes).toString("base64").replace(/\+/g, "-")
  .replace(/\//g, "_").replace(/=+$/, "");
const runnerEnv = { ...process.env, SDL_AUDIODRIVER: "dummy", ASAN_OPTIONS: "detect_leaks=0" };

// Console lines that tell of a fault in the page or the game.
const faults = (record) => record.console.filter((l) => /error|abort|exception/i.test(l));

test("a link of two million characters is refused in one line, and the title plays", async () => {
  const scratch = mkdtempSync(join(tmpdir(), "duskmarrow-long-link-"));
  try {
    // The desktop's title at its 30th frame, from the headless runner.
    const reference = join(scratch, "title.png");
    writeFileSync(join(scratch, "title.script"), `30 shot ${reference}\n31 close\n`);
    execFileSync(nativeProgram("duskmarrow-headless"), ["--script", join(scratch, "title.script")],
                 { cwd: root, stdio: "ignore", env: runnerEnv });
    const title = decodePng(reference);

    await withGame({ viewport: gameView }, async ({ page, record, server }) => {
      await page.goto(server.url + "index.html?from=long-link#replay=" + "A".repeat(2000000));
      const figures = await waitForTitle(page, 60);
      assert.equal(figures.problem, undefined, figures.problem);
      const line = await waitFor(async () => {
        const said = await page.evaluate(() => duskmarrowPage.said.slice());
        return said.length ? said : null;
      }, 20, "the line saying why");
      assert.equal(line.length, 1, JSON.stringify(line));
      assert.match(line[0], /^This link's replay cannot be played: .+\.$/);
      // The title goes on: frames are shown, and they are the title's.
      const frames = await page.evaluate(() => duskmarrowPage.frames);
      await waitFor(async () => (await page.evaluate(() => duskmarrowPage.frames)) > frames + 10,
                    10, "frames after the link was refused");
      await waitFor(async () => compare(await canvasShot(page, "long-link-title"), title).mean < 10,
                    10, "the title's picture");
      assert.equal(await page.evaluate(() => duskmarrowPage.problem), null);
      assert.deepEqual(faults(record), []);
      noErrors(record);
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

// A replay of `frames` frames standing still in 1a, from the headless runner.
function standingReplay(file, frames) {
  const script = file + ".script";
  writeFileSync(script, "5 down z\n6 up z\n");
  execFileSync(nativeProgram("duskmarrow-headless"),
               ["--script", script, "--frames", String(frames), "--record", file],
               { cwd: root, stdio: "ignore", env: runnerEnv });
  // A game that did not finish: the runner says so with status 1.
  const verify = spawnSync(nativeProgram("duskmarrow-headless"), ["--verify", file],
                           { cwd: root, env: runnerEnv });
  assert.equal(verify.status, 1, verify.stderr.toString());
  return JSON.parse(verify.stdout.toString());
}

test("a long replay proved from a link leaves the page answering, and says how far it is",
     async () => {
  const scratch = mkdtempSync(join(tmpdir(), "duskmarrow-long-proof-"));
  try {
    const file = join(scratch, "standing.dmreplay");
    const verified = standingReplay(file, Number(process.env.DUSKMARROW_LONG_FRAMES || 40000));
    const text = base64url(readFileSync(file));
    // The page's animation frames counted from its very start.
    const countFrames = (page) => page.evaluateOnNewDocument(() => {
      window.animationFrames = 0;
      const tick = () => { window.animationFrames++; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await withGame({ viewport: gameView, prepare: countFrames }, async ({ page, record, server }) => {
      await page.goto(server.url + "index.html?from=long-proof#replay=" + text);
      // While the run is proved, the page answers and its animation frames go
      // on; it says how far the proof has come.
      const answers = [];
      let proved = null;
      let space = false;
      for (;;) {
        const now = await page.evaluate(() => ({
          proved: duskmarrowPage.provedRun || null,
          started: duskmarrowPage.linkOpenedAt !== undefined,
          work: duskmarrowPage.work,
          animationFrames: window.animationFrames,
        }));
        if (now.proved) {
          proved = now.proved;
          break;
        }
        if (now.started) answers.push(now);
        // Space pressed during the proof is the desktop's: a key a replay's
        // run through takes for itself, which pauses nothing.
        if (!space && now.work) {
          await page.keyboard.press("Space");
          space = true;
        }
        assert.ok(answers.length < 5000, "the proof does not end");
        await sleep(20);
      }
      const lines = answers.map((a) => a.work).filter((w) => w);
      const ticks = new Set(answers.map((a) => a.animationFrames)).size;
      console.log(`during the proof: ${answers.length} answers, ${ticks} animation frames seen, ` +
                  `lines ${JSON.stringify(Array.from(new Set(lines)).slice(0, 3))} ...`);
      assert.ok(answers.length >= 10, `the page answered ${answers.length} times during the proof`);
      assert.ok(ticks >= 5, `the page's animation frames stood still (${ticks})`);
      assert.ok(lines.length > 0, "no progress line was shown");
      for (const line of lines) assert.match(line, /^Proving the run… \d{1,3} %$/);
      assert.ok(space, "Space was pressed during the proof");
      assert.deepEqual(proved, verified, "the page proves what the desktop runner verifies");
      // The line goes once the proof is over, and the replay plays, not
      // paused: the wanderer stands, but the watching timer goes on.
      await waitFor(() => page.evaluate(() => duskmarrowPage.work === null), 10,
                    "the progress line to go");
      const first = await canvasShot(page, "long-proof-playing-a");
      await waitFor(async () => {
        const now = await canvasShot(page, "long-proof-playing-b");
        return compare(now, first).offShare > 0 && brightness(now) > brightness(first) * 0.8;
      }, 20, "the replay to play after the proof");
      noErrors(record);
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
