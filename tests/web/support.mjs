// What the browser tests share: a local server of the built page, started and
// ended by its own process id, and Debian's chromium run headless by
// puppeteer-core with a fresh profile.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import net from "node:net";
import puppeteer from "puppeteer-core";

export const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const site = join(root, "build", "web", "site");
export const shots = join(root, "out", "web");
mkdirSync(shots, { recursive: true });

async function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on("error", reject);
  });
}

async function waitFor(check, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 50));
  }
}
export { waitFor };

// Serves `folder` (the built page by default) on a free port.
export async function startServer(folder = site) {
  const port = await freePort();
  const child = spawn("/usr/bin/python3", [join(root, "tools/web/serve.py"), String(port), folder],
                      { stdio: ["ignore", "pipe", "inherit"] });
  let said = "";
  child.stdout.on("data", (d) => { said += d; });
  await waitFor(() => said.includes("served at") || child.exitCode !== null, 20, "the server");
  if (child.exitCode !== null) throw new Error("the server did not start");
  return {
    url: `http://127.0.0.1:${port}/`,
    stop() {
      // Its own process, by its id.
      try { process.kill(child.pid, "SIGTERM"); } catch (e) { /* already gone */ }
    },
  };
}

// Chromium headless as root, software WebGL, sound allowed without a gesture
// (the tests' own choice; the page still starts it on the first key), and a
// fresh profile that `close` removes.
export async function startBrowser({ webgl = true, profile = null } = {}) {
  const dir = profile || mkdtempSync(join(tmpdir(), "duskmarrow-chromium-"));
  const args = [
    "--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader",
    "--autoplay-policy=no-user-gesture-required",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
    `--user-data-dir=${dir}`, "--window-size=800,600",
  ];
  if (!webgl) args.push("--disable-webgl", "--disable-3d-apis");
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: true, args,
    ignoreDefaultArgs: ["--headless"], defaultViewport: { width: 800, height: 600 },
  });
  return {
    browser,
    profile: dir,
    async close({ keepProfile = false } = {}) {
      await browser.close().catch(() => {});
      if (!keepProfile) rmSync(dir, { recursive: true, force: true });
    },
  };
}

// A page that notes every page error and console line.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const record = { errors: [], console: [] };
  page.on("pageerror", (e) => record.errors.push(String(e)));
  page.on("console", (m) => record.console.push(m.text()));
  await page.goto(url);
  return { page, record };
}

// Waits until the game shows its first picture; returns the page's figures.
export async function waitForTitle(page, seconds = 30) {
  return waitFor(() => page.evaluate(() => {
    const p = window.duskmarrowPage;
    if (p && p.problem) return { problem: p.problem };
    return p && p.firstPictureAt !== null && p.frames > 5
      ? { firstPictureAt: p.firstPictureAt, frames: p.frames } : null;
  }), seconds, "the title");
}
