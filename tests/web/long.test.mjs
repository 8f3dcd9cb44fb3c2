// Long links, in Debian's chromium run headless: a link of two million
// characters is refused in one line with the title still playing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  root, waitForTitle, waitFor, compare, canvasShot, decodePng, gameView, withGame, noErrors,
  nativeProgram,
} from "./support.mjs";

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
