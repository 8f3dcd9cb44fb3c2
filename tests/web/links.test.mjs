// A run sent as a link, in Debian's chromium run headless: the page opened as
// index.html#replay= and a replay in unpadded base64url proves the run (the
// same JSON as the desktop runner's --verify), writes its time and splits on
// the page as text, and plays it; the page's own links of kept replays are the
// same text; a damaged link is named in one line and the title comes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  root, waitForTitle, waitFor, compare, canvasShot, gameView, sleep, withGame, noErrors,
  nativeProgram,
} from "./support.mjs";

const base64url = (bytes) => Buffer.from(bytes).toString("base64").replace(/\+/g, "-")
  .replace(/\//g, "_").replace(/=+$/, "");

test("a run sent as a link is proved, written on the page and played", async () => {
  const scratch = mkdtempSync(join(tmpdir(), "duskmarrow-link-"));
  try {
    const file = join(scratch, "route.dmreplay");
    const env = { ...process.env, SDL_AUDIODRIVER: "dummy" };
    execFileSync(nativeProgram("duskmarrow-headless"), ["--route", "tests/route", "--record", file],
                 { cwd: root, stdio: "ignore", env });
    const verified = JSON.parse(execFileSync(nativeProgram("duskmarrow-headless"),
                                             ["--verify", file], { cwd: root, env }).toString());
    assert.equal(verified.valid, true);
    assert.equal(verified.proved.finished, true);
    const text = base64url(readFileSync(file));

    await withGame({ viewport: gameView }, async ({ page, record, server }) => {
      await page.goto(server.url + "index.html?from=link#replay=" + text);
      const proved = await waitFor(() => page.evaluate(() => duskmarrowPage.provedRun || null), 90,
                                   "the run proved");
      assert.deepEqual(proved, verified, "the page proves what the desktop runner verifies");
      const written = await page.evaluate(() => {
        const box = document.getElementById("run");
        return { shown: !box.hidden, text: box.textContent };
      });
      assert.ok(written.shown, "the run is written on the page");
      assert.match(written.text, new RegExp(verified.proved.time.replace(".", "\\.")));
      assert.match(written.text, /Into 4b at 3:18\.\d\d/);
      // Then it plays from its start: the picture moves on from frame to frame.
      const first = await canvasShot(page, "link-playing-a");
      await waitFor(async () => compare(await canvasShot(page, "link-playing-b"), first).mean > 3,
                    20, "the replay to play");
      // The page's link of the same bytes is the same text.
      const link = await page.evaluate((bytes) => {
        Module.FS.writeFile("/tmp/same.dmreplay", Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)));
        return duskmarrowPage.linkOf("/tmp/same.dmreplay");
      }, readFileSync(file).toString("base64"));
      assert.equal(link.slice(link.indexOf("#replay=") + 8), text);
      noErrors(record);
    });

    // A link cut short: one line on the page, and the title comes as usual.
    await withGame({ viewport: gameView }, async ({ page, server }) => {
      await page.goto(server.url + "index.html?from=link#replay=" + text.slice(0, 101));
      await waitForTitle(page, 60);
      const line = await waitFor(async () => {
        const said = await page.evaluate(() => document.getElementById("line").textContent);
        return /cannot be played/.test(said) ? said : null;
      }, 20, "the line saying why");
      assert.match(line, /^This link's replay cannot be played: .+\.$/);
      await sleep(500);
      assert.equal(await page.evaluate(() => duskmarrowPage.provedRun || null), null);
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
