// The browser build's frame rate and CPU per frame in Debian's chromium run
// headless (software WebGL), beside the desktop's figures in bench/RESULTS.md:
//   bash tools/web/build.sh && node bench/web/frames.mjs [SECONDS]
// (run from the repository root; it uses tests/web's puppeteer-core). It
// starts the game, presses Z, then runs right and shoots through 1a for the
// given seconds (default 10) and prints: frames shown a second, the CPU time
// of all of chromium's processes per frame, the time the game's own code ran
// per frame, the renderer's main-thread task time per frame, and the first-picture time of the page.
import { readFileSync, readdirSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { loadavg } from "node:os";
import { startServer, startBrowser, openPage, waitForTitle } from "../../tests/web/support.mjs";

const seconds = Number(process.argv[2] || 10);
const ticks = Number(execFileSync("getconf", ["CLK_TCK"]).toString().trim()) || 100;

// CPU seconds of a process and all its descendants.
function treeCpu(root) {
  const children = new Map();
  const cpu = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch (e) { /* gone meanwhile */ }
  }
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    total += cpu.get(pid) || 0;
    stack.push(...(children.get(pid) || []));
  }
  return total;
}

const server = await startServer();
const browser = await startBrowser();
try {
  const { page } = await openPage(browser.browser, server.url);
  await page.setViewport({ width: 640, height: 480 });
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
