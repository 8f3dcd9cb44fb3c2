// What the page keeps and what it drops, in Debian's chromium run headless:
// the game to continue and the replays outlive a reload and a restart of the
// browser, a kept replay downloads as the very bytes kept and plays again from
// a dropped or chosen file, taps made while the tab is hidden or during the
// game-over wipe are dropped, and the page plays without WebGL and without
// storage (then saying once that nothing can be kept).
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  shots, waitForTitle, waitFor, compare, canvasShot, gameView, sleep, withGame, noErrors,
  typeKeys,
} from "./support.mjs";

const data = "/home/web_user/.local/share/duskmarrow";

// The picture is the title's (its blinking line aside), or far from it.
const isTitle = (shot, title) => compare(shot, title).mean < 10;
const leftTitle = (shot, title) => compare(shot, title).mean > 25;

async function startFromTitle(page, name) {
  await waitForTitle(page, 60);
  await sleep(300);
  const title = await canvasShot(page, name + "-title");
  await page.keyboard.press("z");
  await waitFor(async () => leftTitle(await canvasShot(page, name + "-1a"), title), 20,
                "segment 1a to show");
  return title;
}

// A tap as one turn of the page: the key goes down and up with no frame of
// the game between them. Keys sent apart by the browser's driver are separate
// turns, and on a loaded machine the game may run many frames between them,
// so a "tap" sent during a wipe could still be held after it.
function tapInOneTurn(page, key, code, keyCode) {
  return page.evaluate((key, code, keyCode) => {
    for (const type of ["keydown", "keyup"]) {
      window.dispatchEvent(new KeyboardEvent(type, { key, code, keyCode, which: keyCode,
                                                     bubbles: true, cancelable: true }));
    }
  }, key, code, keyCode);
}

// The title stays for a second: no tap started a game.
async function titleStays(page, title, name) {
  await waitFor(async () => isTitle(await canvasShot(page, name), title), 20, "the title");
  for (let i = 0; i < 5; i++) {
    await sleep(200);
    const difference = compare(await canvasShot(page, name), title).mean;
    assert.ok(difference < 10, `${name}: the picture left the title (${difference})`);
  }
}

test("a game left by a reload in 1a is offered to continue after the reload", async () => {
  await withGame({ viewport: gameView }, async ({ page, record }) => {
    const title = await startFromTitle(page, "keep-reload");
    await sleep(1500);
    const in1a = await canvasShot(page, "keep-reload-1a-standing");
    await page.reload();
    await waitForTitle(page, 60);
    const kept = await page.evaluate((path) => {
      try {
        return Module.FS.readFile(path, { encoding: "utf8" });
      } catch (e) {
        return null;
      }
    }, data + "/continue.txt");
    assert.match(kept || "", /^continue 2 /, "the game to continue, kept across the reload");
    // The title's menu: Continue, Continue from 1a, ...
    await typeKeys(page, ["Escape", "ArrowDown", "z"]);
    await waitFor(async () => {
      const shot = await canvasShot(page, "keep-reload-continued");
      return leftTitle(shot, title) && compare(shot, in1a).mean < 8;
    }, 20, "1a, continued from the title's menu");
    noErrors(record);
  });
});

// The kept replays as the page reads them, with their bytes (base64).
async function keptReplays(page) {
  return page.evaluate(() => duskmarrowPage.keptReplays().map((r) => {
    const bytes = Module.FS.readFile(r.path);
    let text = "";
    for (const b of bytes) text += String.fromCharCode(b);
    return { name: r.name, bytes: btoa(text) };
  }));
}

test("replays are kept across a reload and a restart, download as kept, and play from a file",
     async () => {
  const profile = mkdtempSync(join(tmpdir(), "duskmarrow-profile-"));
  const downloads = mkdtempSync(join(tmpdir(), "duskmarrow-downloads-"));
  let port = null, played = null, title = null, in1a = null;
  try {
    await withGame({ profile, keepProfile: true, viewport: gameView },
                   async ({ page, record, server }) => {
      port = server.port;
      title = await startFromTitle(page, "keep-replays");
      await sleep(1000);
      in1a = await canvasShot(page, "keep-replays-1a");
      await page.keyboard.down("ArrowRight");
      await sleep(1500);
      await page.keyboard.up("ArrowRight");
      // Back to the title through the pause menu (Continue, Options, Back to
      // the title, Quit; then No, Yes): the game so far is kept.
      await typeKeys(page, ["Escape", "ArrowDown", "ArrowDown", "z", "ArrowDown", "z"]);
      await waitFor(async () => isTitle(await canvasShot(page, "keep-replays-back"), title), 20,
                    "the title after the game");
      played = await keptReplays(page);
      assert.equal(played.length, 1, JSON.stringify(played.map((r) => r.name)));
      assert.match(played[0].name, /^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_1a\.dmreplay$/);
      await page.reload();
      await waitForTitle(page, 60);
      assert.deepEqual(await keptReplays(page), played, "the replays after a reload");
      noErrors(record);
    });

    await withGame({ profile, port, keepProfile: true, viewport: gameView },
                   async ({ page, record, browser }) => {
      await waitForTitle(page, 60);
      assert.deepEqual(await keptReplays(page), played, "the replays after a restart");
      // The page's list, opened with the keyboard (Tab from the game to the
      // button, Enter): one line for the replay, with its date and segment.
      await page.focus("#canvas");
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await waitFor(() => page.evaluate(() => document.getElementById("replays").open), 5,
                    "the list to open from the keyboard");
      const lines = await page.$$eval("#replay-list li", (items) => items.map((i) => i.innerText));
      assert.equal(lines.length, 1);
      assert.match(lines[0], /^\d{4}-\d\d-\d\d \d\d:\d\d · reached 1a/);
      await page.screenshot({ path: join(shots, "keep-replay-list.png") });

      const session = await browser.browser.target().createCDPSession();
      await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
      await page.click("#replay-list button[aria-label^='Download']");
      const file = join(downloads, played[0].name);
      await waitFor(() => {
        try {
          return statSync(file).size > 0 && !readdirSync(downloads).some((f) => f.endsWith(".crdownload"));
        } catch (e) {
          return false;
        }
      }, 20, "the download");
      assert.equal(readFileSync(file).toString("base64"), played[0].bytes, "the downloaded bytes");
      await page.click("#close");

      // Dropped on the page, the downloaded file plays: 1a, then the title again.
      await page.evaluate((bytes, name) => {
        const raw = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
        const carried = new DataTransfer();
        carried.items.add(new File([raw], name));
        document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: carried, bubbles: true,
                                                            cancelable: true }));
      }, readFileSync(file).toString("base64"), played[0].name);
      await waitFor(async () => compare(await canvasShot(page, "keep-dropped"), in1a).mean < 8, 20,
                    "the dropped replay to show 1a");
      await waitFor(async () => isTitle(await canvasShot(page, "keep-dropped-end"), title), 30,
                    "the title after the replay");

      // Chosen with the panel's file chooser, it plays too.
      await page.click("#replays-button");
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
      await chooser.accept([file]);
      await waitFor(async () => compare(await canvasShot(page, "keep-chosen"), in1a).mean < 8, 20,
                    "the chosen replay to show 1a");
      noErrors(record);
    });
  } finally {
    rmSync(profile, { recursive: true, force: true });
    rmSync(downloads, { recursive: true, force: true });
  }
});

// The share of black pixels: the game-over wipe closes the picture in black bars.
function blackShare(shot) {
  let black = 0;
  for (let i = 0; i < shot.rgb.length; i += 3) {
    if (shot.rgb[i] < 6 && shot.rgb[i + 1] < 6 && shot.rgb[i + 2] < 6) black++;
  }
  return black / (shot.rgb.length / 3);
}

// The wipe's sixteen black bars: the left column of every 40-pixel band is
// black from top to bottom.
function wipeBars(shot) {
  for (let band = 0; band < 16; band++) {
    for (let y = 0; y < shot.height; y++) {
      const i = (y * shot.width + band * 40) * 3;
      if (shot.rgb[i] >= 6 || shot.rgb[i + 1] >= 6 || shot.rgb[i + 2] >= 6) return false;
    }
  }
  return true;
}

test("a Z tapped while the tab is hidden, or during the game-over wipe, starts nothing",
     async () => {
  await withGame({ viewport: gameView }, async ({ page, record }) => {
    await waitForTitle(page, 60);
    await sleep(300);
    const title = await canvasShot(page, "drop-title");
    const showTab = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
      Object.defineProperty(document, "visibilityState", { configurable: true,
                                                           get: () => (hidden ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await showTab(true);
    await sleep(300);
    await page.keyboard.press("z");
    await sleep(300);
    await showTab(false);
    await titleStays(page, title, "drop-after-hidden");

    // A game in 2a with no life to spare: continue.txt as the game writes it
    // (2a's entry, no lives left, one life point), then Continue from 2a.
    await page.evaluate((path) => Module.FS.writeFile(path, "continue 6 0 1\n"),
                        data + "/continue.txt");
    await typeKeys(page, ["Escape", "ArrowDown", "z"]);
    await waitFor(async () => leftTitle(await canvasShot(page, "drop-2a"), title), 20, "2a");
    await sleep(800);
    // Running right from 2a's entry falls into the pit: the game is over.
    // The wipe is known by its bars (dark parts of the picture alone are not
    // it), and Z is tapped while they still leave some of the picture.
    await page.keyboard.down("ArrowRight");
    await waitFor(async () => wipeBars(await canvasShot(page, "drop-wipe")), 20,
                  "the game-over wipe");
    await page.keyboard.up("ArrowRight");
    await tapInOneTurn(page, "z", "KeyZ", 90);
    const after = await canvasShot(page, "drop-wipe-after-z");
    const wiping = blackShare(after);
    assert.ok(wipeBars(after) && wiping < 0.99, `Z was not tapped during the wipe (${wiping})`);
    await titleStays(page, title, "drop-after-wipe");
    noErrors(record);
  });
});

test("the page plays without WebGL, and without storage says so in one line", async () => {
  await withGame({ webgl: false, viewport: gameView }, async ({ page, record }) => {
    assert.equal(await page.evaluate(() => {
      const probe = document.createElement("canvas");
      return !!(probe.getContext("webgl") || probe.getContext("webgl2"));
    }), false, "WebGL is still there");
    await startFromTitle(page, "no-webgl");
    await page.screenshot({ path: join(shots, "no-webgl.png") });
    noErrors(record);
  });

  // IndexedDB refused as a private window may refuse it.
  const refuse = (page) => page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = function () {
      throw new DOMException("The operation is insecure.", "SecurityError");
    };
  });
  await withGame({ prepare: refuse, viewport: gameView }, async ({ page, record }) => {
    await startFromTitle(page, "no-storage");
    // 1a's entry writes the game so far; keeping it fails again, unsaid.
    await sleep(1500);
    const said = await page.evaluate(() => ({
      said: duskmarrowPage.said,
      shown: document.getElementById("line").innerText,
    }));
    assert.deepEqual(said.said, ["Your settings and replays cannot be kept in this browser."]);
    assert.equal(said.shown, said.said[0]);
    // The line sits outside the picture.
    const apart = await page.evaluate(() => {
      const a = document.getElementById("line").getBoundingClientRect();
      const b = document.getElementById("canvas").getBoundingClientRect();
      return a.bottom <= b.top || a.top >= b.bottom || a.right <= b.left || a.left >= b.right;
    });
    assert.ok(apart, "the line covers the picture");
    await page.screenshot({ path: join(shots, "no-storage.png") });
    noErrors(record);
  });
});
