// What the tests under Wine share: the zip unpacked into a scratch folder, a
// Wine prefix of their own there, a virtual display, the native programs the
// Windows ones are held against, and pictures as raw RGB through ImageMagick.
// Every process started here is ended by its own id (the Wine prefix's server
// by `wineserver -k` for that prefix).
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, isAbsolute, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

export const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const shots = join(root, "out", "windows");
mkdirSync(shots, { recursive: true });

export async function waitFor(check, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 100));
  }
}

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

// The zip tools/windows/build.sh made (its path in DUSKMARROW_WINDOWS_ZIP, as
// tools/windows/test.sh passes it, or the only one in build/windows).
export function zipPath() {
  if (process.env.DUSKMARROW_WINDOWS_ZIP) return join(root, process.env.DUSKMARROW_WINDOWS_ZIP);
  const folder = join(root, "build", "windows");
  const zips = existsSync(folder)
    ? execFileSync("ls", [folder], { encoding: "utf8" }).split("\n").filter((f) => f.endsWith(".zip"))
    : [];
  if (zips.length !== 1) throw new Error("no Windows zip (bash tools/windows/build.sh makes it)");
  return join(folder, zips[0]);
}

export function nativeProgram(name) {
  for (const tree of ["build/sanitize", "build"]) {
    const path = join(root, tree, name);
    if (existsSync(path)) return path;
  }
  throw new Error(`${name} is not built (bash tools/test.sh builds it)`);
}

// Runs the native headless runner in `cwd` (its data found from its own folder).
export function runNative(args, cwd) {
  execFileSync(nativeProgram("duskmarrow-headless"), args, {
    cwd, stdio: ["ignore", "ignore", "inherit"],
    env: { ...process.env, SDL_AUDIODRIVER: "dummy", ASAN_OPTIONS: "detect_leaks=0" },
  });
}

// A scratch folder with a fresh Wine prefix in "prefix", for programs shown on
// `display` (none by default). As on a real Windows machine the prefix has no
// Z: drive reaching the Linux folders: whatever the Windows programs read or
// write lies on C:, the zip unpacked into C:\Games\Duskmarrow (`game`) and
// a working folder C:\work (`work`); `windowsPath` names a file there as
// Windows does. `close` ends the prefix's server and removes the folder.
export function wineSetup(display = null) {
  const dir = mkdtempSync(join(tmpdir(), "duskmarrow-wine-"));
  const prefix = join(dir, "prefix");
  const env = {
    ...process.env,
    WINEPREFIX: prefix,
    // No offer to install Wine's .NET and HTML parts; no debugging chatter.
    WINEDLLOVERRIDES: "mscoree,mshtml=",
    WINEDEBUG: "-all",
    // No sound card here: the game's own "runs silently" line, not Wine's.
    SDL_AUDIODRIVER: "dummy",
  };
  // Wine's desktop process, started with the prefix, keeps the display it was
  // given for every later program of the prefix.
  if (display) env.DISPLAY = display;
  else delete env.DISPLAY;
  const started = Date.now();
  execFileSync("wineboot", ["-i"], { env, stdio: "ignore", timeout: 180000 });
  console.log(`Wine prefix made in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  rmSync(join(prefix, "dosdevices", "z:"));
  // Windows' own shell finds no Z: drive.
  const seen = execFileSync("wine", ["cmd", "/c", "if exist Z:\\ (echo Z:) else (echo none)"],
                            { cwd: join(prefix, "drive_c"), env, encoding: "utf8", timeout: 60000 })
    .trim();
  assert.equal(seen, "none", "the prefix still has a Z: drive");

  const driveC = join(prefix, "drive_c");
  execFileSync("unzip", ["-q", zipPath(), "-d", join(driveC, "Games")]);
  const top = execFileSync("ls", [join(driveC, "Games")], { encoding: "utf8" }).trim();
  const game = join(driveC, "Games", "Duskmarrow");
  execFileSync("mv", [join(driveC, "Games", top), game]);
  const work = join(driveC, "work");
  mkdirSync(work);
  return {
    dir, game, work, prefix, env,
    // "C:\\work\\a.txt" for <prefix>/drive_c/work/a.txt.
    windowsPath(path) {
      const inside = relative(driveC, path);
      if (inside.startsWith("..") || isAbsolute(inside)) throw new Error(path + " is not on C:");
      return "C:\\" + inside.replaceAll("/", "\\");
    },
    // Runs a program of the zip to its end; its exit status must be 0.
    run(program, args, cwd) {
      return execFileSync("wine", [join(game, program), ...args],
                          { cwd, env, stdio: ["ignore", "pipe", "inherit"], timeout: 300000 });
    },
    close() {
      try {
        execFileSync("wineserver", ["-k"], { env, stdio: "ignore" });
      } catch (e) { /* no server left */ }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// A virtual display on a free number; `stop` ends it by its id.
export async function startDisplay() {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                      { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  let said = "";
  child.stdio[3].on("data", (d) => { said += d; });
  await waitFor(() => said.includes("\n") || child.exitCode !== null, 20, "Xvfb");
  if (child.exitCode !== null) throw new Error("Xvfb did not start");
  return {
    display: ":" + said.trim(),
    stop() {
      try { process.kill(child.pid, "SIGTERM"); } catch (e) { /* already gone */ }
    },
  };
}

// ---- Pictures ----

// A PPM (P6, 8 bits) as { width, height, rgb }.
function decodePpm(buffer) {
  const fields = [];
  let at = 0;
  while (fields.length < 4) {
    while (/\s/.test(String.fromCharCode(buffer[at]))) at++;
    if (buffer[at] === 0x23) { // a comment
      while (buffer[at] !== 0x0a) at++;
      continue;
    }
    const start = at;
    while (!/\s/.test(String.fromCharCode(buffer[at]))) at++;
    fields.push(buffer.toString("latin1", start, at));
  }
  if (fields[0] !== "P6" || fields[3] !== "255") throw new Error("not an 8-bit PPM");
  const width = Number(fields[1]), height = Number(fields[2]);
  return { width, height, rgb: new Uint8Array(buffer.subarray(at + 1, at + 1 + width * height * 3)) };
}

// A picture file (PNG or any other ImageMagick reads).
export function readPicture(path) {
  return decodePpm(execFileSync("convert", [path, "-depth", "8", "ppm:-"], { maxBuffer: 1 << 24 }));
}

// The window's picture as shown now; also kept as out/windows/NAME.png.
export function grabWindow(display, window, name) {
  const env = { ...process.env, DISPLAY: display };
  const ppm = execFileSync("import", ["-window", String(window), "-depth", "8", "ppm:-"],
                           { env, maxBuffer: 1 << 24 });
  if (name) {
    execFileSync("convert", ["ppm:-", join(shots, name + ".png")], { input: ppm });
  }
  return decodePpm(ppm);
}

// Whether a pixel lies in an area { x, y, w, h }.
function inArea(area, x, y) {
  return x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
}

// How two pictures of the same size differ: the mean difference per channel
// (0-255) and the share of pixels off by more than 32 in any channel; only
// inside `area` when given, and leaving out the area `except`.
export function compare(a, b, { area = null, except = null } = {}) {
  if (a.width !== b.width || a.height !== b.height)
    throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  let sum = 0, off = 0, pixels = 0;
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      if ((area && !inArea(area, x, y)) || (except && inArea(except, x, y))) continue;
      const i = (y * a.width + x) * 3;
      let worst = 0;
      for (let k = 0; k < 3; k++) {
        const d = Math.abs(a.rgb[i + k] - b.rgb[i + k]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 32) off++;
      pixels++;
    }
  }
  return { mean: sum / (pixels * 3), offShare: off / pixels };
}

// The pixels of an area within `near` of a colour [r, g, b] in every channel:
// the fully covered pixels of words drawn in that colour.
export function pixelsOf(picture, area, colour, near = 0) {
  let count = 0;
  for (let y = area.y; y < area.y + area.h; y++) {
    for (let x = area.x; x < area.x + area.w; x++) {
      const i = (y * picture.width + x) * 3;
      if ([0, 1, 2].every((k) => Math.abs(picture.rgb[i + k] - colour[k]) <= near)) count++;
    }
  }
  return count;
}

export function readText(path) {
  return readFileSync(path, "utf8");
}
