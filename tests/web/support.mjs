// What the browser tests share: a local server of the built page, started and
// ended by its own process id, and Debian's chromium run headless by
// puppeteer-core with a fresh profile.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, mkdirSync, existsSync } from "node:fs";
import assert from "node:assert/strict";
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
// Browsers keep storage per origin: a later visit to the same page passes the
// port of the first.
export async function startServer(folder = site, port = null) {
  port = port || (await freePort());
  const child = spawn("/usr/bin/python3", [join(root, "tools/web/serve.py"), String(port), folder],
                      { stdio: ["ignore", "pipe", "inherit"] });
  let said = "";
  child.stdout.on("data", (d) => { said += d; });
  await waitFor(() => said.includes("served at") || child.exitCode !== null, 20, "the server");
  if (child.exitCode !== null) throw new Error("the server did not start");
  return {
    port,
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

// A page that notes every page error and console line; `prepare(page)` runs
// before it loads (to emulate a device, or to change the browser's objects).
export async function openPage(browser, url, prepare = null) {
  const page = await browser.newPage();
  const record = { errors: [], console: [] };
  page.on("pageerror", (e) => record.errors.push(String(e)));
  page.on("console", (m) => record.console.push(m.text()));
  if (prepare) await prepare(page);
  await page.goto(url);
  return { page, record };
}

// The viewport in which the page shows the canvas at its own 640 x 480: the
// page's line and buttons take a strip of 36 pixels below it.
export const gameView = { width: 640, height: 480 + 36 };

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The desktop's programs, from the test tree or the play tree.
export function nativeProgram(name) {
  for (const tree of ["build/sanitize", "build"]) {
    const path = join(root, tree, name);
    if (existsSync(path)) return path;
  }
  throw new Error(`${name} is not built (bash tools/test.sh builds it)`);
}

// A browser on the built page; `body` gets the page, the record of its errors
// and console, the server and the browser. Server and browser end with it.
// Options: those of startBrowser, `folder` and `port` of the server, a
// `viewport`, `prepare` (see openPage) and `keepProfile`.
export async function withGame(options, body) {
  const server = await startServer(options.folder, options.port);
  const browser = await startBrowser(options);
  try {
    const { page, record } = await openPage(browser.browser, server.url, options.prepare);
    if (options.viewport) await page.setViewport(options.viewport);
    await body({ page, record, server, browser });
  } finally {
    await browser.close({ keepProfile: options.keepProfile });
    server.stop();
  }
}

export function noErrors(record) {
  assert.deepEqual(record.errors, [], "page errors");
  assert.equal(record.console.filter((l) => /Aborted|abort\(/.test(l)).length, 0,
               record.console.join("\n"));
}

// Keys typed one after another, as a player taps them through a menu.
export async function typeKeys(page, keys) {
  for (const key of keys) {
    await page.keyboard.press(key);
    await sleep(150);
  }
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

// ---- Pictures ----
import { inflateSync } from "node:zlib";
import { readFileSync } from "node:fs";

// Decodes an 8-bit, non-interlaced RGB or RGBA PNG (what chromium and the
// runner write) into { width, height, rgb: Uint8Array of width*height*3 }.
export function decodePng(buffer) {
  if (typeof buffer === "string") buffer = readFileSync(buffer);
  let at = 8, width = 0, height = 0, type = 0, depth = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      type = body[9];
      if (depth !== 8 || (type !== 2 && type !== 6) || body[12] !== 0)
        throw new Error(`unsupported PNG (depth ${depth}, type ${type}, interlace ${body[12]})`);
    } else if (kind === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const channels = type === 6 ? 4 : 3;
  const stride = width * channels;
  const out = new Uint8Array(width * height * channels);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  const rgb = new Uint8Array(width * height * 3);
  for (let i = 0, j = 0; i < out.length; i += channels, j += 3) {
    rgb[j] = out[i]; rgb[j + 1] = out[i + 1]; rgb[j + 2] = out[i + 2];
  }
  return { width, height, rgb };
}

// How two pictures of the same size differ: the mean difference per channel
// (0-255) and the share of pixels off by more than 32 in any channel.
export function compare(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let sum = 0, off = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    let worst = 0;
    for (let k = 0; k < 3; k++) {
      const d = Math.abs(a.rgb[i + k] - b.rgb[i + k]);
      sum += d;
      worst = Math.max(worst, d);
    }
    if (worst > 32) off++;
  }
  const pixels = a.rgb.length / 3;
  return { mean: sum / a.rgb.length, offShare: off / pixels };
}

export function brightness(picture) {
  let sum = 0;
  for (const v of picture.rgb) sum += v;
  return sum / picture.rgb.length;
}

// The game's canvas as it is shown now, at the canvas's own 640 x 480 in a
// viewport of gameView's size.
export async function canvasShot(page, name) {
  const canvas = await page.$("#canvas");
  const png = await canvas.screenshot({ path: join(shots, name + ".png") });
  return decodePng(Buffer.from(png));
}
