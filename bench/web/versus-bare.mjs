// The game's page against a bare page, in Debian's chromium run headless:
//   bash tools/web/build.sh && node bench/web/versus-bare.mjs [SECONDS]
// (run from the repository root; it uses tests/web's puppeteer-core). The
// bare page (bench/web/bare.html) puts a new 640 x 480 picture of fresh pixels
// on a 2D canvas every animation frame, which is the least a game drawn in
// software must do. Each is measured for SECONDS (default 15) in a browser of
// its own: the game in 1a with the wanderer running right, then the bare
// page; the CPU time of all of chromium's processes per frame shown, and the
// frames a second. Then both again with two busy loops (sh -c 'while :; do
// :; done', started and ended here by their process ids) beside the browser,
// on a machine of two cores: frames a second under load.
import { spawn } from "node:child_process";
import { loadavg } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { startServer, startBrowser, openPage, waitForTitle, gameView, sleep }
  from "../../tests/web/support.mjs";
import { treeCpu } from "./cpu.mjs";

const seconds = Number(process.argv[2] || 15);
const bare = pathToFileURL(join(dirname(fileURLToPath(import.meta.url)), "bare.html")).href;

// Frames shown and CPU seconds of the browser over `seconds`.
async function measure(browser, frames) {
  const pid = browser.browser.process().pid;
  const before = { frames: await frames(), cpu: treeCpu(pid), at: Date.now() };
  await sleep(seconds * 1000);
  const after = { frames: await frames(), cpu: treeCpu(pid), at: Date.now() };
  const shown = after.frames - before.frames;
  const wall = (after.at - before.at) / 1000;
  return { perSecond: shown / wall, cpuPerFrame: ((after.cpu - before.cpu) * 1000) / shown };
}

async function game(server) {
  const browser = await startBrowser();
  try {
    const { page } = await openPage(browser.browser, server.url);
    await page.setViewport(gameView);
    await waitForTitle(page, 60);
    await page.keyboard.press("z");
    await sleep(2500);
    await page.keyboard.down("ArrowRight");
    return await measure(browser, () => page.evaluate(() => duskmarrowPage.frames));
  } finally {
    await browser.close();
  }
}

async function barePage() {
  const browser = await startBrowser();
  try {
    const { page } = await openPage(browser.browser, bare);
    await page.setViewport(gameView);
    await sleep(2500);
    return await measure(browser, () => page.evaluate(() => window.bareFrames));
  } finally {
    await browser.close();
  }
}

const server = await startServer();
const rows = [];
const busy = [];
try {
  rows.push(["alone", await game(server), await barePage()]);
  for (let i = 0; i < 2; i++) {
    busy.push(spawn("sh", ["-c", "while :; do :; done"], { stdio: "ignore" }));
  }
  await sleep(500);
  rows.push(["beside two busy loops", await game(server), await barePage()]);
} finally {
  for (const child of busy) {
    try { process.kill(child.pid, "SIGTERM"); } catch (e) { /* gone */ }
  }
  server.stop();
}
console.log(`${seconds} s a measurement; load average ${loadavg().map((v) => v.toFixed(1)).join(" ")}`);
for (const [what, g, b] of rows) {
  console.log(`${what}: game ${g.perSecond.toFixed(1)} frames/s, ${g.cpuPerFrame.toFixed(2)} ms CPU a frame;` +
              ` bare ${b.perSecond.toFixed(1)} frames/s, ${b.cpuPerFrame.toFixed(2)} ms CPU a frame;` +
              ` CPU ratio ${(g.cpuPerFrame / b.cpuPerFrame).toFixed(2)}`);
}
