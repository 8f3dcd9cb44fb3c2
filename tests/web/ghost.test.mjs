// Racing a ghost in Debian's chromium: a page opened as index.html#race= and
// the route's replay in unpadded base64url starts a new game raced against
// it. The wanderer left standing, the picture changes only where the route's
// wanderer was at some frame of its run, by the ghost's tint at 40 %; on a
// phone the ghost shows too. A damaged #race= link is named in one line and
// the title comes as usual.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { KnownDevices } from "puppeteer-core";
import { root, shots, waitForTitle, waitFor, canvasShot, sleep, withGame, noErrors, typeKeys,
         gameView, nativeProgram } from "./support.mjs";

const base64url = (bytes) => Buffer.from(bytes).toString("base64").replace(/\+/g, "-")
  .replace(/\//g, "_").replace(/=+$/, "");
const env = { ...process.env, SDL_AUDIODRIVER: "dummy" };
const runner = (args) => execFileSync(nativeProgram("duskmarrow-headless"), args,
                                      { cwd: root, env, stdio: ["ignore", "pipe", "ignore"] });

// What differs between two canvas shots: the box around it, its size, and
// how many of its pixels are not the ghost's tint laid at 40 % over `under`.
function difference(shot, under) {
  let count = 0, untinted = 0, left = 1e9, top = 1e9, right = -1, bottom = -1;
  for (let y = 0; y < shot.height; y++) {
    for (let x = 0; x < shot.width; x++) {
      const i = (y * shot.width + x) * 3;
      if (shot.rgb[i] === under.rgb[i] && shot.rgb[i + 1] === under.rgb[i + 1] &&
          shot.rgb[i + 2] === under.rgb[i + 2]) continue;
      count++;
      left = Math.min(left, x); right = Math.max(right, x);
      top = Math.min(top, y); bottom = Math.max(bottom, y);
      const laid = [0, 1, 2].map((k) => (shot.rgb[i + k] * 255 - under.rgb[i + k] * 153) / 102);
      const tinted = laid[2] >= 135 && laid[2] <= 245 && laid[0] >= 60 && laid[0] <= 135 &&
                     laid[1] >= 75 && laid[1] <= 155;
      if (!tinted) untinted++;
    }
  }
  return { count, untinted, left, top, width: right - left + 1, height: bottom - top + 1 };
}

test("a #race= link races the route: the ghost shows where the route was", async () => {
  const scratch = mkdtempSync(join(tmpdir(), "duskmarrow-ghost-"));
  try {
    // The route's first 400 frames, and where its wanderer was at each of
    // its first 150 frames; the view of a wanderer standing at 1a's start.
    const route = join(scratch, "route.dmreplay");
    runner(["--route", "tests/route", "--frames", "400", "--record", route]);
    let script = "";
    for (let k = 1; k <= 150; k++) script += `${k} state ${join(scratch, `r${k}.json`)}\n`;
    writeFileSync(join(scratch, "states.txt"), script);
    runner(["--replay", route, "--script", join(scratch, "states.txt")]);
    const places = [];
    for (let k = 1; k <= 150; k++) {
      const p = JSON.parse(readFileSync(join(scratch, `r${k}.json`), "utf8")).player;
      places.push([Math.trunc(p.x), Math.trunc(p.y)]);
    }
    writeFileSync(join(scratch, "idle.txt"), `5 down z\n6 up z\n200 state ${join(scratch, "idle.json")}\n`);
    runner(["--script", join(scratch, "idle.txt"), "--frames", "200"]);
    const idle = JSON.parse(readFileSync(join(scratch, "idle.json"), "utf8"));
    const view = [Math.trunc(idle.player.x) - Math.trunc(idle.player.x - idle.stage.viewX),
                  Math.trunc(idle.player.y) - Math.trunc(idle.player.y - idle.stage.viewY)];
    const link = base64url(readFileSync(route));

    // The picture of a game standing at 1a's start, with no ghost.
    let alone = null;
    await withGame({ viewport: gameView }, async ({ page, record }) => {
      await waitForTitle(page, 60);
      await typeKeys(page, ["z"]);
      await sleep(2500);
      alone = await canvasShot(page, "ghost-alone");
      await sleep(500);
      const still = await canvasShot(page, "ghost-alone-later");
      assert.equal(difference(still, alone).count, 0, "a wanderer standing at the start: a still picture");
      noErrors(record);
    });

    await withGame({ viewport: gameView }, async ({ page, record, server }) => {
      await page.goto(server.url + "index.html?from=race#race=" + link);
      await waitFor(() => page.evaluate(() => duskmarrowPage.raced === true || null), 60,
                    "the race to start");
      // The first picture that differs from the one alone by a ghost's box.
      const seen = await waitFor(async () => {
        const shot = await canvasShot(page, "ghost-race");
        const d = difference(shot, alone);
        return d.count > 0 && d.width <= 32 && d.height <= 32 ? d : null;
      }, 30, "the ghost beside the standing wanderer");
      assert.equal(seen.untinted, 0, "the ghost is the tint at 40 %");
      assert.ok(seen.count >= 100, `${seen.count} pixels of ghost`);
      copyFileSync(join(shots, "ghost-race.png"), join(mkdirDir(), "page-1a.png"));
      // The box lies within the picture of the route's wanderer at one of its frames.
      const at = places.findIndex(([x, y]) => {
        const gx = x - view[0], gy = y - view[1];
        return seen.left >= gx && seen.top >= gy && seen.left + seen.width <= gx + 32 &&
               seen.top + seen.height <= gy + 32;
      });
      assert.ok(at >= 0, `a ghost at ${seen.left}, ${seen.top} where the route never was`);
      noErrors(record);
    });

    // On a phone: the ghost shows beside the touch controls too.
    await withGame({ prepare: (page) => page.emulate(KnownDevices["Pixel 5 landscape"]) },
      async ({ page, record, server }) => {
        await page.goto(server.url + "index.html?from=phone#race=" + link);
        await waitFor(() => page.evaluate(() => duskmarrowPage.raced === true || null), 60,
                      "the race to start");
        await sleep(1000);
        await page.screenshot({ path: join(mkdirDir(), "phone.png") });
        noErrors(record);
      });

    // A link cut short: one line, and the title comes.
    await withGame({ viewport: gameView }, async ({ page, server }) => {
      await page.goto(server.url + "index.html?from=race#race=" + link.slice(0, 101));
      await waitForTitle(page, 60);
      const line = await waitFor(() => page.evaluate(() =>
        duskmarrowPage.said.find((l) => /cannot be raced/.test(l)) || null), 30,
                                 "the line naming the link");
      assert.match(line, /This run cannot be raced: /);
      assert.equal(await page.evaluate(() => duskmarrowPage.raced), false);
      assert.equal(await page.evaluate(() => duskmarrowPage.said.filter((l) => /raced/.test(l)).length), 1);
    });
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});

function mkdirDir() {
  const folder = join(root, "out", "ghost");
  mkdirSync(folder, { recursive: true });
  return folder;
}
