// The Windows game from its zip, under Wine on a virtual display, in a prefix
// without the Z: drive that would reach the Linux folders: what the zip holds,
// the programs as Windows expects them (a windowed game with its icon and
// version information, a console runner, nothing needed beyond the zip and
// Windows itself), the game started from another folder to its title, which
// must look as the native runner draws it, words and all, Z starting segment
// 1a with its status lines and the run's timer, the menu's words, and the
// settings it writes when it ends landing in %APPDATA%\Duskmarrow; without its
// data beside it, the game says so in a message box and ends; without its
// font, it says so in a message box and plays on.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  compare, grabWindow, pixelsOf, readPicture, runNative, shots, sleep, startDisplay, waitFor,
  wineSetup, zipPath,
} from "./support.mjs";

let wine, screen;
before(async () => {
  screen = await startDisplay();
  wine = wineSetup(screen.display);
});
after(() => {
  screen?.stop();
  wine?.close();
});

// The PE header's fields the tests look at.
function peHeader(path) {
  const bytes = readFileSync(path);
  const pe = bytes.readUInt32LE(0x3c);
  assert.equal(bytes.toString("latin1", pe, pe + 4), "PE\0\0", `${path} is not a Windows program`);
  return { bytes, machine: bytes.readUInt16LE(pe + 4), subsystem: bytes.readUInt16LE(pe + 24 + 68) };
}

// Where the words are, in the game's 640 x 480 picture (the window's size):
// the title's "Press Z key to start." in red, 1a's status lines in white, the
// run's timer in the top right corner, and the menu's panel with its four
// lines over 1a.
const kTitleLine = { x: 230, y: 352, w: 220, h: 28 };
const kStatusLines = { x: 0, y: 0, w: 120, h: 34 };
const kTimer = { x: 438, y: 6, w: 196, h: 30 };
const kMenuPanel = { x: 100, y: 126, w: 440, h: 228 };
const kRed = [255, 0, 0], kWhite = [255, 255, 255];
// The menu's and the timer's words: bone white, the chosen line amber.
const kBone = [236, 226, 200], kAmber = [255, 176, 56];

// The windows shown with this name: the game's and its message boxes. (A
// window is named before it is shown, and cannot be grabbed until then.)
function windowsNamed(env, name) {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", name],
                        { env, encoding: "utf8" })
      .trim().split("\n").filter(Boolean);
  } catch (e) {
    return []; // none yet
  }
}

function windowWidth(env, window) {
  const geometry = execFileSync("xdotool", ["getwindowgeometry", "--shell", window],
                                { env, encoding: "utf8" });
  return Number(/WIDTH=(\d+)/.exec(geometry)[1]);
}

// The DLLs a program loads, by objdump's reading of its import table.
function importedLibraries(path) {
  const dump = execFileSync("x86_64-w64-mingw32-objdump", ["-p", path],
                            { encoding: "utf8", maxBuffer: 1 << 26 });
  return [...dump.matchAll(/DLL Name: (\S+)/g)].map((m) => m[1]);
}

test("the zip holds the programs, their libraries, the data, the font, a README and the licences", () => {
  const files = readdirSync(wine.game);
  for (const name of ["duskmarrow.exe", "duskmarrow-headless.exe", "SDL2.dll", "libsndfile-1.dll",
                      "README.txt", "data", "fonts", "licences"])
    assert.ok(files.includes(name), `the zip has no ${name}`);
  assert.ok(existsSync(join(wine.game, "data", "map1a.txt")), "the data is incomplete");
  assert.deepEqual(readdirSync(join(wine.game, "fonts")).sort(),
                   ["DejaVuSans-Bold.ttf", "DejaVuSans.ttf"]);
  const licences = readdirSync(join(wine.game, "licences"));
  for (const library of ["libsdl2-", "libsdl2-image-", "libsdl2-ttf-", "freetype-", "libsndfile-",
                         "libogg-", "libvorbis-", "mpg123-", "lame-", "LGPL-2.1",
                         "fonts-dejavu-core-"])
    assert.ok(licences.some((f) => f.startsWith(library)), `no licence for ${library}`);
  const readme = readFileSync(join(wine.game, "README.txt"), "latin1");
  assert.match(readme, /%APPDATA%\\Duskmarrow/);
  assert.match(readme, /\.dmreplay/);
  assert.ok(readme.includes("\r\n"), "README.txt has no Windows line ends");

  // Windows' own libraries aside, each program needs only what is beside it.
  const beside = new Set(files.map((f) => f.toLowerCase()));
  const system = /^(kernel32|msvcrt|user32|gdi32|advapi32|shell32|ole32|oleaut32|imm32|winmm|version|setupapi|shlwapi)\.dll$/i;
  for (const program of ["duskmarrow.exe", "duskmarrow-headless.exe", "SDL2.dll", "libsndfile-1.dll"]) {
    for (const library of importedLibraries(join(wine.game, program)))
      assert.ok(system.test(library) || beside.has(library.toLowerCase()),
                `${program} needs ${library}, which is not in the zip`);
  }
  // 64-bit; the game a windowed program (subsystem 2, no console), the runner a
  // console one (3); the game carries its icons (one PNG per size) and its
  // version information.
  const game = peHeader(join(wine.game, "duskmarrow.exe"));
  const runner = peHeader(join(wine.game, "duskmarrow-headless.exe"));
  assert.equal(game.machine, 0x8664);
  assert.equal(game.subsystem, 2);
  assert.equal(runner.subsystem, 3);
  let icons = 0;
  for (let at = game.bytes.indexOf("\x89PNG\r\n\x1a\n", 0, "latin1"); at >= 0;
       at = game.bytes.indexOf("\x89PNG\r\n\x1a\n", at + 1, "latin1"))
    icons++;
  assert.ok(icons >= 6, `${icons} icon pictures in duskmarrow.exe`);
  const release = /duskmarrow-([0-9.]+)-windows-x64\.zip$/.exec(zipPath())[1];
  for (const text of ["VS_VERSION_INFO", "ProductVersion", release])
    assert.ok(game.bytes.includes(Buffer.from(text, "utf16le")), `no ${text} in the version information`);
});

test("the game starts from the zip to its title, Z starts 1a, words show, settings go to %APPDATA%", async () => {
  // The native runner's title once it has wiped in, and 1a after Z.
  const native = join(wine.dir, "native");
  mkdirSync(native);
  const script = join(native, "title.script");
  execFileSync("sh", ["-c", `printf '120 shot title.png\\n125 down z\\n126 up z\\n300 shot 1a.png\\n301 close\\n' > '${script}'`]);
  runNative(["--script", script], native);
  const nativeTitle = readPicture(join(native, "title.png"));
  const native1a = readPicture(join(native, "1a.png"));
  execFileSync("cp", [join(native, "title.png"), join(shots, "native-title.png")]);

  // A settings file the player left: read from %APPDATA%\Duskmarrow, and
  // replaced whole when the game ends.
  const users = join(wine.prefix, "drive_c", "users");
  const user = readdirSync(users).find((u) => existsSync(join(users, u, "AppData", "Roaming")));
  assert.ok(user, "the prefix has no %APPDATA%");
  const folder = join(users, user, "AppData", "Roaming", "Duskmarrow");
  mkdirSync(folder);
  writeFileSync(join(folder, "settings.conf"), "music = 3\ntimer = on\n");

  // Started from a working folder of its own, not the game's: the data and the
  // font are found beside the program. Settings must not go to the folders
  // the Linux variables name.
  const env = { ...wine.env, XDG_CONFIG_HOME: wine.windowsPath(join(wine.work, "xdg-config")),
                XDG_DATA_HOME: wine.windowsPath(join(wine.work, "xdg-data")) };
  const started = Date.now();
  const game = spawn("wine", [join(wine.game, "duskmarrow.exe")],
                     { cwd: wine.work, env, stdio: ["ignore", "ignore", "pipe"] });
  let said = "";
  game.stderr.on("data", (d) => { said += d; });
  let exited = false;
  game.on("exit", () => { exited = true; });
  try {
    const xdotool = (...args) => execFileSync("xdotool", args, { env, encoding: "utf8" });
    const window = await waitFor(() => {
      if (exited) throw new Error("the game ended: " + said);
      try {
        return xdotool("search", "--onlyvisible", "--name", "^Duskmarrow$").trim().split("\n")[0];
      } catch (e) {
        return null; // no such window yet
      }
    }, 60, "the game's window");
    console.log(`window after ${((Date.now() - started) / 1000).toFixed(1)} s`);

    // The title wipes in; then it holds, as the native runner draws it (the
    // blinking line aside).
    let title, difference;
    await waitFor(() => {
      title = grabWindow(screen.display, window, "wine-title");
      difference = compare(title, nativeTitle);
      return difference.mean < 4 && difference.offShare < 0.02;
    }, 30, "the title as the native runner draws it (last: " + JSON.stringify(difference) + ")");
    console.log(`title against the native runner's: mean difference ${difference.mean.toFixed(2)}, ` +
                `${(difference.offShare * 100).toFixed(2)}% of pixels off`);
    assert.ok(compare(title, native1a).mean > 25, "the title looks like 1a");
    // Its words, as the native runner draws them in the same font.
    const titleWords = compare(title, nativeTitle, { area: kTitleLine });
    const redWords = [pixelsOf(title, kTitleLine, kRed, 8), pixelsOf(nativeTitle, kTitleLine, kRed, 8)];
    console.log(`title's words: mean difference ${titleWords.mean.toFixed(2)}, ` +
                `red pixels ${redWords[0]} (native ${redWords[1]})`);
    assert.ok(redWords[1] > 150, `the native title has only ${redWords[1]} red pixels of words`);
    assert.ok(redWords[0] > 0.9 * redWords[1] && titleWords.mean < 2,
              "the title's words are not drawn as natively: " + JSON.stringify(titleWords));

    // Z (held for a moment, as a player presses it) fades the title into 1a.
    xdotool("windowfocus", "--sync", window);
    xdotool("keydown", "z");
    await sleep(100);
    xdotool("keyup", "z");
    // The window draws the run's timer over the picture, where the native
    // runner has none.
    let shown;
    await waitFor(() => {
      shown = grabWindow(screen.display, window, "wine-1a");
      difference = compare(shown, native1a, { except: kTimer });
      return difference.mean < 4 && difference.offShare < 0.02;
    }, 30, "segment 1a as the native runner draws it (last: " + JSON.stringify(difference) + ")");
    console.log(`1a against the native runner's: mean difference ${difference.mean.toFixed(2)}`);
    const statusWords = compare(shown, native1a, { area: kStatusLines });
    const whiteWords = [pixelsOf(shown, kStatusLines, kWhite, 8),
                        pixelsOf(native1a, kStatusLines, kWhite, 8)];
    const timerWords = pixelsOf(shown, kTimer, kBone, 8);
    console.log(`1a's status lines: mean difference ${statusWords.mean.toFixed(2)}, white pixels ` +
                `${whiteWords[0]} (native ${whiteWords[1]}); the timer's words: ${timerWords} pixels`);
    assert.ok(whiteWords[1] > 100, `the native 1a has only ${whiteWords[1]} white pixels of words`);
    assert.ok(whiteWords[0] > 0.9 * whiteWords[1] && statusWords.mean < 2,
              "1a's status lines are not drawn as natively: " + JSON.stringify(statusWords));
    assert.ok(timerWords > 40, `the timer shows ${timerWords} pixels of words`);

    // Escape opens the menu over the dimmed 1a: its title and four lines, the
    // chosen one (Continue) in amber.
    xdotool("key", "--window", window, "Escape");
    let menu, amber = 0;
    await waitFor(() => {
      menu = grabWindow(screen.display, window, "wine-menu");
      amber = pixelsOf(menu, kMenuPanel, kAmber);
      return amber > 40;
    }, 30, "the menu's chosen line in amber (last: " + amber + " pixels)");
    const bone = pixelsOf(menu, kMenuPanel, kBone);
    console.log(`the menu's words: ${amber} amber and ${bone} bone white pixels`);
    assert.ok(bone > 150, `the menu's other lines show ${bone} pixels of words`);

    // Closing the window ends the game, which writes its settings.
    xdotool("key", "--window", window, "alt+F4");
    await waitFor(() => exited, 30, "the game to end after Alt+F4");
  } finally {
    if (!exited) game.kill("SIGTERM");
  }
  assert.equal(game.exitCode, 0, said);
  assert.doesNotMatch(said, /cannot|not found/i);

  const settings = readFileSync(join(folder, "settings.conf"), "utf8");
  assert.match(settings, /^music = 3$/m);
  assert.match(settings, /^key jump = Z$/m);
  assert.match(settings, /^window = 640 x 480$/m);
  assert.ok(!settings.includes("\r"), "settings written in text mode");
  assert.deepEqual(readdirSync(folder).filter((f) => f.includes(".new-")), [], "a temporary file was left");
  // The game played is kept as a replay, and the segment to continue from.
  assert.equal(readdirSync(join(folder, "replays")).filter((f) => /_1a\.dmreplay$/.test(f)).length, 1);
  // Scene 2 is 1a.
  assert.match(readFileSync(join(folder, "continue.txt"), "utf8"), /^continue 2 /);
  assert.match(settings, /^timer = on$/m);
  assert.ok(!existsSync(join(wine.work, "xdg-config")) && !existsSync(join(wine.work, "xdg-data")),
            "the Windows game wrote to the folders of the Linux variables");
});

test("without its data the game says so in a message box, and ends when it is closed", async () => {
  // The program and its libraries alone, in a folder of their own.
  const alone = join(wine.work, "no data");
  mkdirSync(alone);
  for (const file of ["duskmarrow.exe", "SDL2.dll", "libsndfile-1.dll"])
    execFileSync("cp", [join(wine.game, file), alone]);
  const env = wine.env;
  const game = spawn("wine", [join(alone, "duskmarrow.exe")],
                     { cwd: alone, env, stdio: ["ignore", "ignore", "pipe"] });
  let said = "";
  game.stderr.on("data", (d) => { said += d; });
  let exited = false;
  game.on("exit", () => { exited = true; });
  try {
    const xdotool = (...args) => execFileSync("xdotool", args, { env, encoding: "utf8" });
    const box = await waitFor(() => {
      if (exited) throw new Error("the game ended without a message box: " + said);
      try {
        return xdotool("search", "--onlyvisible", "--name", "^Duskmarrow$").trim().split("\n")[0];
      } catch (e) {
        return null;
      }
    }, 60, "the message box");
    assert.match(said, /data \(pictures, maps and sounds\) was not found/);
    assert.ok(said.includes(wine.windowsPath(alone)), "the folders tried are not named: " + said);
    grabWindow(screen.display, box, "wine-no-data");
    assert.equal(exited, false, "the game ended before the box was closed");
    // Enter presses the box's OK.
    xdotool("windowfocus", "--sync", box);
    xdotool("key", "Return");
    await waitFor(() => exited, 30, "the game to end after the box");
  } finally {
    if (!exited) game.kill("SIGTERM");
  }
  assert.equal(game.exitCode, 1);
});

test("without its font the game says so in a message box, then plays on without words", async () => {
  // The zip's files but the fonts folder.
  const alone = join(wine.work, "no font");
  mkdirSync(alone);
  for (const file of ["duskmarrow.exe", "SDL2.dll", "libsndfile-1.dll", "data"])
    execFileSync("cp", ["-r", join(wine.game, file), alone]);
  const native = join(wine.dir, "native-no-font");
  mkdirSync(native);
  execFileSync("sh", ["-c", `printf '120 shot title.png\\n121 close\\n' > '${native}/title.script'`]);
  runNative(["--script", join(native, "title.script")], native);
  const nativeTitle = readPicture(join(native, "title.png"));

  const env = wine.env;
  const game = spawn("wine", [join(alone, "duskmarrow.exe")],
                     { cwd: alone, env, stdio: ["ignore", "ignore", "pipe"] });
  let said = "";
  game.stderr.on("data", (d) => { said += d; });
  let exited = false;
  game.on("exit", () => { exited = true; });
  try {
    // The game's window opens first; the box comes over it, smaller.
    const box = await waitFor(() => {
      if (exited) throw new Error("the game ended: " + said);
      return windowsNamed(env, "^Duskmarrow$").find((w) => windowWidth(env, w) < 600);
    }, 60, "the message box");
    assert.match(said, /No font was found/);
    assert.ok(said.includes(wine.windowsPath(join(alone, "fonts"))),
              "the folder looked in is not named: " + said);
    grabWindow(screen.display, box, "wine-no-font");
    const xdotool = (...args) => execFileSync("xdotool", args, { env, encoding: "utf8" });
    xdotool("windowfocus", "--sync", box);
    xdotool("key", "Return");

    // The title then shows as natively, but for its words.
    const window = await waitFor(() => {
      if (exited) throw new Error("the game ended after the box: " + said);
      const left = windowsNamed(env, "^Duskmarrow$");
      return left.length === 1 ? left[0] : null;
    }, 30, "the box to close");
    let title, difference;
    await waitFor(() => {
      title = grabWindow(screen.display, window, "wine-title-no-font");
      difference = compare(title, nativeTitle, { except: kTitleLine });
      return difference.mean < 4 && difference.offShare < 0.02;
    }, 30, "the title without words (last: " + JSON.stringify(difference) + ")");
    const red = pixelsOf(title, kTitleLine, kRed, 8);
    assert.ok(red < 0.1 * pixelsOf(nativeTitle, kTitleLine, kRed, 8), `${red} red pixels of words`);
    xdotool("key", "--window", window, "alt+F4");
    await waitFor(() => exited, 30, "the game to end after Alt+F4");
  } finally {
    if (!exited) game.kill("SIGTERM");
  }
  assert.equal(game.exitCode, 0, said);
  assert.equal(said.match(/No font was found/g).length, 1, said);
  assert.doesNotMatch(said, /cannot read data file/);
});
