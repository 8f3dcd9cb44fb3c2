// The touch controls as a player meets them, in Debian's chromium with
// puppeteer's descriptions of a phone held sideways and upright and of a
// tablet: the controls show where they belong and start a game; on a phone,
// held Right runs, Right, Jump and Shoot held together do all three, a thumb
// slid from Left to Right turns, and Jump held jumps higher (read from the
// replay of that very game, played by the browser build's runner under Node);
// a line of the menu tapped is chosen; and a desktop page shows no controls.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { KnownDevices } from "puppeteer-core";
import { root, shots, waitForTitle, waitFor, compare, canvasShot, sleep, withGame, noErrors }
  from "./support.mjs";

const labels = ["Left", "Right", "Jump", "Shoot", "Door", "Menu"];
// A device as puppeteer describes it, with a Screen Wake Lock that counts
// the times it is asked for (headless chromium grants none).
const onDevice = (name) => ({
  prepare: async (page) => {
    await page.emulate(KnownDevices[name]);
    await page.evaluateOnNewDocument(() => {
      window.wakeLocksAsked = 0;
      Object.defineProperty(navigator, "wakeLock", { value: { request: async () => {
        window.wakeLocksAsked++;
        const lock = new EventTarget();
        lock.release = async () => lock.dispatchEvent(new Event("release"));
        return lock;
      } } });
    });
  },
});
const fileName = (name) => "touch-" + name.toLowerCase().replace(/ /g, "-");

// Where each control, the page's line and the picture are, and how they show.
function layout(page) {
  return page.evaluate((labels) => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
               height: r.height };
    };
    const pads = {};
    for (const label of labels) {
      const pad = document.querySelector(`#touch button[aria-label="${label}"]`);
      pads[label] = pad && {
        ...box(pad), shown: pad.checkVisibility(),
        opacity: Number(getComputedStyle(pad.parentElement).opacity),
      };
    }
    return { pads, line: box(document.getElementById("line")),
             lineText: document.getElementById("line").innerText,
             picture: box(document.getElementById("canvas")) };
  }, labels);
}

const overlaps = (a, b) =>
  a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

function centre(rect) {
  return { x: (rect.left + rect.right) / 2, y: (rect.top + rect.bottom) / 2 };
}

// A finger put on a control (its place read once per page: the layout holds
// while the window keeps its size), and a tap.
const places = new WeakMap();
async function press(page, label) {
  if (!places.has(page)) places.set(page, (await layout(page)).pads);
  const at = centre(places.get(page)[label]);
  return page.touchscreen.touchStart(at.x, at.y);
}

// Waits until the page has shown n more frames of the game, each at least one
// update: on a loaded machine the game runs slower than the wall clock, and a
// wait in milliseconds can end before the wanderer has landed.
async function frames(page, n) {
  const shown = () => page.evaluate(() => duskmarrowPage.frames);
  const from = await shown();
  await waitFor(async () => (await shown()) >= from + n, 60, `${n} frames`);
}

async function tap(page, label) {
  const finger = await press(page, label);
  await sleep(60);
  await finger.end();
}

// Where the controls belong on each device.
const placements = {
  // Sideways, in the bars beside the picture.
  "Pixel 5 landscape": (pad, picture) => !overlaps(pad, picture) && pad.opacity === 1,
  // Upright, below the picture.
  "Pixel 5": (pad, picture) => pad.top >= picture.bottom && pad.opacity === 1,
  // On a tablet the bars are too narrow: over the picture's lower corners, half seen.
  "iPad Mini landscape": (pad, picture) =>
    overlaps(pad, picture) && pad.top > (picture.top + picture.bottom) / 2 && pad.opacity === 0.5,
};

test("the controls show on phones and a tablet, and Jump starts a game; not on a desktop",
     async () => {
  for (const [device, belongs] of Object.entries(placements)) {
    await withGame(onDevice(device), async ({ page, record }) => {
      await waitForTitle(page, 60);
      await sleep(300);
      const { pads, line, lineText, picture } = await layout(page);
      for (const label of labels) {
        const pad = pads[label];
        assert.ok(pad && pad.shown, `${device}: no ${label} control`);
        assert.ok(Math.min(pad.width, pad.height) >= 48, `${device}: ${label} is ${pad.width} wide`);
        assert.ok(belongs(pad, picture), `${device}: ${label} at ${JSON.stringify(pad)}, ` +
                                         `the picture at ${JSON.stringify(picture)}`);
      }
      assert.ok(!overlaps(line, picture), `${device}: the page's line covers the picture`);
      assert.equal(lineText, "Tap to start the sound and the game");
      // No zoom, scrolling, text selection or long-press menu.
      assert.deepEqual(await page.evaluate(() => {
        const style = getComputedStyle(document.body);
        const press = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
        document.getElementById("canvas").dispatchEvent(press);
        return [style.touchAction, style.userSelect, press.defaultPrevented,
                /user-scalable=no/.test(document.querySelector("meta[name=viewport]").content)];
      }), ["none", "none", true, true]);
      await page.screenshot({ path: join(shots, fileName(device) + ".png") });

      const title = await canvasShot(page, fileName(device) + "-title");
      await tap(page, "Jump");
      await waitFor(async () => compare(await canvasShot(page, fileName(device) + "-1a"), title).mean > 25,
                    20, `${device}: Jump to start a game`);
      await page.screenshot({ path: join(shots, fileName(device) + "-playing.png") });
      // Playing keeps the screen awake.
      assert.deepEqual(await page.evaluate(() => [window.wakeLocksAsked, duskmarrowPage.awake]), [1, true]);
      if (device === "Pixel 5 landscape") {
        // A key hides the controls; the next touch shows them again.
        await page.keyboard.press("Shift");
        assert.equal(await page.evaluate(() => document.getElementById("touch").hidden), true);
        const finger = await page.touchscreen.touchStart(picture.left + 10, picture.top + 10);
        await finger.end();
        assert.equal(await page.evaluate(() => document.getElementById("touch").hidden), false);
      }
      noErrors(record);
    });
  }
  await withGame({}, async ({ page }) => {
    await waitForTitle(page, 60);
    assert.equal(await page.evaluate(() => document.getElementById("touch").hidden), true,
                 "touch controls on a desktop page");
  });
});

// The game's state every other frame of a replay, played by the browser
// build's runner under Node.
function replayStates(replay, dir) {
  const script = join(dir, "states.script");
  const lines = [];
  for (let f = 2; f <= 3600; f += 2) lines.push(`${f} state ${join(dir, `s${f}.json`)}`);
  writeFileSync(script, lines.join("\n") + "\n");
  execFileSync("node", ["--no-experimental-fetch", join(root, "build/web/tree/duskmarrow-headless.js"),
                        "--replay", replay, "--script", script],
               { cwd: root, stdio: ["ignore", "ignore", "inherit"] });
  const states = [];
  for (let f = 2; f <= 3600; f += 2) {
    const file = join(dir, `s${f}.json`);
    if (existsSync(file)) states.push(JSON.parse(readFileSync(file, "utf8")));
  }
  return states.filter((s) => s.scene === 2 && s.player);
}

// The wanderer's jumps: each time in the air, how high it rose.
function jumps(states, ground) {
  const found = [];
  let peak = null;
  for (const s of states) {
    if (s.player.y < ground - 1) {
      peak = Math.min(peak === null ? s.player.y : peak, s.player.y);
    } else if (peak !== null) {
      found.push(ground - peak);
      peak = null;
    }
  }
  return found;
}

test("on a phone: Right runs, Right, Jump and Shoot together, a slide turns, Jump held is higher",
     async () => {
  const dir = mkdtempSync(join(tmpdir(), "duskmarrow-touch-"));
  try {
    await withGame(onDevice("Pixel 5 landscape"), async ({ page, record }) => {
      await waitForTitle(page, 60);
      const title = await canvasShot(page, "touch-play-title");
      await tap(page, "Jump");
      await waitFor(async () => compare(await canvasShot(page, "touch-play-1a"), title).mean > 25,
                    20, "Jump to start a game");
      await frames(page, 90);
      // From the entry, the wanderer has a wall some 100 pixels to its left
      // and a pit some 200 to its right. Three thumbs at once: running right,
      // jumping and shooting.
      const fingers = [await press(page, "Right"), await press(page, "Jump"), await press(page, "Shoot")];
      await sleep(300);
      for (const f of fingers) await f.end();
      await frames(page, 60);
      // Left held, then the same thumb slid onto Right, which runs.
      const { pads } = await layout(page);
      const from = centre(pads.Left), to = centre(pads.Right);
      const standing = await canvasShot(page, "touch-play-standing");
      let finger = await press(page, "Left");
      await sleep(700);
      for (let i = 1; i <= 5; i++) {
        await finger.move(from.x + ((to.x - from.x) * i) / 5, from.y + ((to.y - from.y) * i) / 5);
        await sleep(20);
      }
      await sleep(250);
      const running = await canvasShot(page, "touch-play-running");
      await finger.end();
      assert.ok(compare(standing, running).offShare > 0.005, "the picture did not move while Right was held");
      await frames(page, 36);
      // A short jump, then one held: each on the ground again before the next.
      await tap(page, "Jump");
      await frames(page, 72);
      finger = await press(page, "Jump");
      await sleep(700);
      await frames(page, 30);
      await finger.end();
      await frames(page, 72);

      // The slide as the page sent it: Left let go and Right held at once.
      const sent = await page.evaluate(() => duskmarrowPage.touchSent);
      const slide = sent.findIndex(([a, d], i) => a === 0 && d === 0 && sent[i + 1] &&
                                   sent[i + 1][0] === 1 && sent[i + 1][1] === 1);
      assert.ok(slide >= 0, JSON.stringify(sent));

      // Back to the title with the controls alone: Menu; Door twice to
      // "Back to the title", Jump; Door to "Yes", Jump. The game is kept.
      for (const label of ["Menu", "Door", "Door", "Jump", "Door", "Jump"]) {
        await tap(page, label);
        await sleep(150);
      }
      await waitFor(async () => compare(await canvasShot(page, "touch-play-back"), title).mean < 10,
                    20, "the title after the game");
      const replay = await page.evaluate(() => {
        const kept = duskmarrowPage.keptReplays()[0];
        return kept && Array.from(Module.FS.readFile(kept.path));
      });
      assert.ok(replay, "no replay kept");
      writeFileSync(join(dir, "touch.dmreplay"), Buffer.from(replay));
      noErrors(record);
    });

    const states = replayStates(join(dir, "touch.dmreplay"), dir);
    assert.ok(states.length > 100, `${states.length} states`);
    // Three jumps on the same ground: with Right and Shoot, tapped, held.
    const ground = states[0].player.y;
    const risen = jumps(states, ground);
    assert.equal(risen.length, 3, JSON.stringify(risen));
    assert.ok(risen[2] > risen[1] + 16, `a held jump rose ${risen[2]}, a tapped one ${risen[1]}`);
    // The slide turned the wanderer: facing left, running, then facing right.
    const left = states.findIndex((s) => !s.player.facingRight && s.player.vx < 0);
    assert.ok(left >= 0, "never ran left");
    const right = states.findIndex((s, i) => i > left && s.player.facingRight && s.player.vx > 0);
    assert.ok(right > left, "did not turn right after the slide");
    assert.ok(states[right + 5].player.x > states[right].player.x + 20, "Right held did not run");
    // The first jump, with Right and Shoot held: running all the way up,
    // with a shot out.
    const takeoff = states.findIndex((s) => s.player.vy < 0);
    let top = takeoff;
    while (states[top + 1].player.vy < 0) top++;
    const rising = states.slice(takeoff, top + 1);
    assert.ok(rising.every((s) => s.player.vx > 0) && rising.some((s) => s.shots > 0) &&
              states[top].player.x - states[takeoff].player.x > 40,
              "Right, Jump and Shoot held together did not do all three: " +
              JSON.stringify(rising.map((s) => [s.player.x, s.player.vx, s.player.vy, s.shots])));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test("a line of the menu tapped is chosen: the controls' size from the options", async () => {
  await withGame(onDevice("Pixel 5 landscape"), async ({ page, record }) => {
    await waitForTitle(page, 60);
    await sleep(300);
    assert.equal(await page.evaluate(() => duskmarrowPage.touch.size), "medium");
    const before = (await layout(page)).pads.Jump.width;
    // A point of the game's 640 x 480 picture on the page.
    const { picture } = await layout(page);
    const at = (x, y) => ({ x: picture.left + (x * picture.width) / 640,
                            y: picture.top + (y * picture.height) / 480 });
    const tapPicture = async ({ x, y }) => {
      const finger = await page.touchscreen.touchStart(x, y);
      await sleep(60);
      await finger.end();
      await sleep(300);
    };
    await tap(page, "Menu");
    await sleep(300);
    // The title's menu: Continue, Replays, Options, Quit, 30 pixels a line,
    // centred; Options is the third.
    await tapPicture(at(200, 261));
    await canvasShot(page, "touch-menu-options");
    // Options (ten lines): Touch controls is the seventh; the right half of
    // its value steps it up, to Large.
    await tapPicture(at(480, 291));
    await waitFor(() => page.evaluate(() => duskmarrowPage.touch.size === "large"), 10,
                  "the Large controls");
    const after = (await layout(page)).pads.Jump.width;
    assert.ok(after > before, `the controls stayed ${before} wide (now ${after})`);
    await page.screenshot({ path: join(shots, "touch-menu-large.png") });
    // Kept with the settings when the menu closes (Escape twice: the
    // controls hide, as a key was used).
    await page.keyboard.press("Escape");
    await sleep(200);
    await page.keyboard.press("Escape");
    await waitFor(() => page.evaluate(() => {
      try {
        return /touch = large/.test(Module.FS.readFile("/home/web_user/.config/duskmarrow/settings.conf",
                                                       { encoding: "utf8" }));
      } catch (e) {
        return false;
      }
    }), 10, "the size in settings.conf");
    noErrors(record);
  });
});

test("the menu opened and closed with the controls lets the game go on", async () => {
  await withGame(onDevice("Pixel 5 landscape"), async ({ page, record }) => {
    await waitForTitle(page, 60);
    const title = await canvasShot(page, "touch-pause-title");
    await tap(page, "Jump");
    await waitFor(async () => compare(await canvasShot(page, "touch-pause-1a"), title).mean > 25,
                  20, "Jump to start a game");
    await sleep(1000);
    // Menu pauses; Shoot (the menu's Back) closes it again.
    await tap(page, "Menu");
    await sleep(300);
    await tap(page, "Shoot");
    await sleep(1000);
    const frames = await page.evaluate(() => duskmarrowPage.frames);
    await sleep(500);
    assert.equal(await page.evaluate(() => duskmarrowPage.problem), null);
    assert.ok(await page.evaluate(() => duskmarrowPage.frames) > frames + 10, "the game stopped");
    noErrors(record);
  });
});
