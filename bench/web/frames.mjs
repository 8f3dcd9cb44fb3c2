// The browser build's frame rate and CPU per frame in Debian's chromium run
// headless (the picture drawn in software, shown on a 2D canvas), beside the desktop's figures in bench/RESULTS.md:
//   bash tools/web/build.sh && node bench/web/frames.mjs [SECONDS]
// (run from the repository root; it uses tests/web's puppeteer-core). It
// starts the game, presses Z, then runs right and shoots through 1a for the
// given seconds (default 10) and prints: frames shown a second, the CPU time
// of all of chromium's processes per frame, the time the game's own code ran
// per frame, the renderer's main-thread task time per frame, and the first-picture time of the page.
import { loadavg } from "node:os";
import { startServer, startBrowser, openPage, waitForTitle, gameView }
  from "../../tests/web/support.mjs";
import { treeCpu } from "./cpu.mjs";

const seconds = Number(process.argv[2] || 10);
const server = await startServer();
const browser = await startBrowser();
try {
  const { page } = await openPage(browser.browser, server.url);
  await page.setViewport(gameView);
  const title = await waitForTitle(page, 60);
  await page.keyboard.press("z");
  await new Promise((r) => setTimeout(r, 2500));
  await page.keyboard.down("ArrowRight");
  await page.keyboard.down("x");
  const pid = browser.browser.process().pid;
  const before = {
    frames: await page.evaluate(() => duskmarrowPage.frames),
    game: await page.evaluate(() => duskmarrowPage.gameMs),
    cpu: treeCpu(pid),
    task: (await page.metrics()).TaskDuration,
    at: Date.now(),
  };
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = {
    frames: await page.evaluate(() => duskmarrowPage.frames),
    game: await page.evaluate(() => duskmarrowPage.gameMs),
    cpu: treeCpu(pid),
    task: (await page.metrics()).TaskDuration,
    at: Date.now(),
  };
  const frames = after.frames - before.frames;
  const wall = (after.at - before.at) / 1000;
  console.log(`load average ${loadavg().map((v) => v.toFixed(1)).join(" ")}`);
  console.log(`first picture ${title.firstPictureAt.toFixed(0)} ms after the page's start`);
  console.log(`frames shown: ${frames} in ${wall.toFixed(1)} s = ${(frames / wall).toFixed(1)} a second`);
  console.log(`chromium, all processes: ${((after.cpu - before.cpu) * 1000 / frames).toFixed(2)} ms CPU per frame`);
  console.log(`the game's own code (update and drawing calls): ${((after.game - before.game) / frames).toFixed(2)} ms per frame`);
  console.log(`renderer main thread tasks: ${((after.task - before.task) * 1000 / frames).toFixed(2)} ms per frame`);
} finally {
  await browser.close();
  server.stop();
}
