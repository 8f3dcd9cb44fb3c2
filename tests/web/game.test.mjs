// The browser build as a player meets it, in Debian's chromium run headless:
// the title comes quickly and looks as it does on the desktop, the keys play,
// Escape and a hidden tab pause, the title tune plays at the desktop's level,
// a key binding is kept across visits, and a missing data file gives a clear
// message.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, cpSync, rmSync, existsSync, readFileSync, statSync } from "node:fs";
import { tmpdir, loadavg } from "node:os";
import { join } from "node:path";
import {
  root, site, shots, waitForTitle, waitFor, decodePng, compare, brightness, canvasShot,
  gameView, sleep, nativeProgram, withGame, noErrors,
} from "./support.mjs";

test("the title comes within the time and matches the desktop's title", async () => {
  // The desktop's title from the headless runner at its 30th frame.
  const reference = join(shots, "native-title.png");
  const script = join(tmpdir(), `duskmarrow-title-${process.pid}.script`);
  execFileSync("sh", ["-c", `printf '30 shot ${reference}\\n31 close\\n' > '${script}'`]);
  execFileSync(nativeProgram("duskmarrow-headless"), ["--script", script],
               { cwd: root, stdio: "ignore", env: { ...process.env, SDL_AUDIODRIVER: "dummy" } });
  rmSync(script, { force: true });

  await withGame({ viewport: gameView }, async ({ page, record }) => {
    const figures = await waitForTitle(page, 60);
    assert.equal(figures.problem, undefined, figures.problem);
    // From the page's start (its navigation) to the first frame on the canvas.
    const firstPicture = figures.firstPictureAt;
    const busy = loadavg()[0] > 1.5;
    console.log(`first picture after ${firstPicture.toFixed(0)} ms` +
                (busy ? ` (machine busy: load ${loadavg()[0].toFixed(1)})` : ""));
    // The goal holds on an otherwise idle machine; a busy one gets more time.
    assert.ok(firstPicture < (busy ? 15000 : 2000), `first picture after ${firstPicture} ms`);
    await sleep(600);
    const shown = await canvasShot(page, "web-title");
    const native = decodePng(reference);
    const difference = compare(shown, native);
    console.log(`title against the desktop's: mean difference ${difference.mean.toFixed(2)}, ` +
                `${(difference.offShare * 100).toFixed(2)}% of pixels off`);
    assert.ok(difference.mean < 4 && difference.offShare < 0.02, JSON.stringify(difference));
    noErrors(record);
  });
});

test("Z starts segment 1a, Right moves the wanderer, Escape and a hidden tab pause", async () => {
  await withGame({ viewport: gameView }, async ({ page, record }) => {
    await waitForTitle(page, 60);
    const title = await canvasShot(page, "web-before-start");
    await page.keyboard.press("z");
    // The title fades into 1a: the picture moves far from the title's.
    await waitFor(async () => compare(await canvasShot(page, "web-1a"), title).mean > 25, 20,
                  "segment 1a to show");
    await sleep(1500);
    const standing = await canvasShot(page, "web-1a-standing");
    await sleep(300);
    const stillStanding = await canvasShot(page, "web-1a-standing-2");
    await page.keyboard.down("ArrowRight");
    await sleep(700);
    await page.keyboard.up("ArrowRight");
    const moved = await canvasShot(page, "web-1a-moved");
    // Standing, the picture holds still (small animations aside); running, it changes.
    const idle = compare(standing, stillStanding).offShare;
    const ran = compare(standing, moved).offShare;
    console.log(`changed pixels: ${(idle * 100).toFixed(2)}% standing, ${(ran * 100).toFixed(2)}% after Right`);
    assert.ok(ran > idle + 0.005, `Right changed ${ran}, standing ${idle}`);

    // Escape: the picture is held, dimmed; Escape again lets it go on.
    const before = brightness(await canvasShot(page, "web-before-pause"));
    await page.keyboard.press("Escape");
    await waitFor(async () => brightness(await canvasShot(page, "web-paused")) < before * 0.6, 10,
                  "the paused picture");
    const framesPaused = await page.evaluate(() => duskmarrowPage.frames);
    await page.keyboard.down("ArrowRight");
    await sleep(500);
    await page.keyboard.up("ArrowRight");
    const heldA = await canvasShot(page, "web-paused-a");
    const heldB = await canvasShot(page, "web-paused-b");
    assert.ok(compare(heldA, heldB).mean < 0.5, "the game moved while paused");
    assert.ok(await page.evaluate(() => duskmarrowPage.frames) > framesPaused,
              "the paused picture is still drawn every frame");
    await page.keyboard.press("Escape");
    await waitFor(async () => brightness(await canvasShot(page, "web-resumed")) > before * 0.8, 10,
                  "the game to go on");

    // A hidden tab pauses as a lost focus does, and showing it again goes on.
    await page.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await waitFor(async () => brightness(await canvasShot(page, "web-hidden")) < before * 0.6, 10,
                  "the pause of a hidden tab");
    await page.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await waitFor(async () => brightness(await canvasShot(page, "web-shown")) > before * 0.8, 10,
                  "the game to go on when the tab shows again");
    noErrors(record);
  });
});

// The mono level (dB of the root mean square of (L + R) / 2) of interleaved
// stereo float samples.
function levelOf(samples) {
  let sum = 0, n = 0;
  for (let i = 0; i + 1 < samples.length; i += 2) {
    const mono = (samples[i] + samples[i + 1]) / 2;
    sum += mono * mono;
    n++;
  }
  return 10 * Math.log10(sum / Math.max(1, n) + 1e-12);
}

test("the title tune plays at the desktop's level", async () => {
  // The desktop game's own mix, written by SDL's disk sound driver (float
  // stereo at 44100 Hz) while the title shows in a virtual display.
  const raw = join(tmpdir(), `duskmarrow-mix-${process.pid}.raw`);
  const game = spawn("xvfb-run", ["-a", nativeProgram("duskmarrow")], {
    cwd: root, stdio: "ignore", detached: true,
    env: { ...process.env, SDL_AUDIODRIVER: "disk", SDL_DISKAUDIOFILE: raw,
           ASAN_OPTIONS: "detect_leaks=0" },
  });
  // Seconds 1 to 6 of the tune.
  const rate = 44100, bytesPerSecond = rate * 2 * 4;
  try {
    await waitFor(() => existsSync(raw) && statSync(raw).size >= 6.2 * bytesPerSecond, 60,
                  "six seconds of the desktop's mix");
  } finally {
    // The game and its display, as one process group started here.
    try { process.kill(-game.pid, "SIGTERM"); } catch (e) { /* gone */ }
  }
  const bytes = readFileSync(raw);
  rmSync(raw, { force: true });
  const floats = new Float32Array(bytes.buffer, bytes.byteOffset + bytesPerSecond,
                                  (5 * bytesPerSecond) / 4);
  const desktop = levelOf(floats);

  await withGame({}, async ({ page, record }) => {
    await waitForTitle(page, 60);
    // Browsers start sound only after a key or a click; a click starts it here.
    await page.mouse.click(10, 10);
    const heard = await page.evaluate(async () => {
      const sdl = Module.SDL2;
      const context = sdl.audioContext;
      const analyser = context.createAnalyser();
      analyser.fftSize = 32768;
      sdl.audio.scriptProcessorNode.connect(analyser);
      const wait = (ms) => new Promise((r) => setTimeout(r, ms));
      await wait(1000);
      const buffer = new Float32Array(analyser.fftSize);
      let sum = 0, n = 0;
      for (let i = 0; i < 14; i++) {
        analyser.getFloatTimeDomainData(buffer);
        for (const v of buffer) { sum += v * v; n++; }
        await wait(350);
      }
      return { state: context.state, level: 10 * Math.log10(sum / n + 1e-12) };
    });
    console.log(`title tune: ${heard.level.toFixed(1)} dB in the browser, ` +
                `${desktop.toFixed(1)} dB on the desktop`);
    assert.equal(heard.state, "running");
    assert.ok(desktop > -40, `the desktop's mix is near silent (${desktop} dB)`);
    assert.ok(Math.abs(heard.level - desktop) <= 3, `${heard.level} against ${desktop}`);
    noErrors(record);
  });
});

test("a key binding written in the game's folder is kept across visits", async () => {
  const profile = mkdtempSync(join(tmpdir(), "duskmarrow-profile-"));
  let port = null;
  try {
    await withGame({ profile, keepProfile: true }, async ({ page, server }) => {
      port = server.port;
      await waitForTitle(page, 60);
      // Jump (which starts the game) moves from Z to A, as a player writes it.
      await page.evaluate(async () => {
        const folder = "/home/web_user/.config/duskmarrow";
        Module.FS.writeFile(folder + "/keys.conf.tmp", "jump = A\n");
        Module.FS.rename(folder + "/keys.conf.tmp", folder + "/keys.conf");
      });
      // Kept by the page shortly after the write.
      await sleep(1500);
    });
    await withGame({ profile, port, keepProfile: true, viewport: gameView },
                   async ({ page, record }) => {
      await waitForTitle(page, 60);
      const title = await canvasShot(page, "web-bound-title");
      // Z no longer starts the game: the title stays (its blinking line aside).
      await page.keyboard.press("z");
      for (let i = 0; i < 5; i++) {
        await sleep(300);
        const difference = compare(await canvasShot(page, "web-bound-z"), title).mean;
        assert.ok(difference < 10, `Z still starts the game after jump was bound to A (${difference})`);
      }
      await page.keyboard.press("a");
      await waitFor(async () => compare(await canvasShot(page, "web-bound-a"), title).mean > 25,
                    20, "A to start the game");
      noErrors(record);
    });
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
});

test("a data file missing from the server gives a clear message", async () => {
  const folder = mkdtempSync(join(tmpdir(), "duskmarrow-site-"));
  try {
    cpSync(site, folder, { recursive: true });
    rmSync(join(folder, "duskmarrow.data"));
    rmSync(join(folder, "duskmarrow.data.gz"), { force: true });
    await withGame({ folder }, async ({ page }) => {
      const problem = await waitFor(() => page.evaluate(() => duskmarrowPage.problem), 30,
                                    "the message");
      assert.match(problem, /data.*could not be loaded/);
      assert.ok(await page.evaluate(() => {
        const box = document.getElementById("problem");
        return getComputedStyle(box).display !== "none" && box.innerText.includes("cannot start");
      }));
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
