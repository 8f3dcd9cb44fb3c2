// The Windows game from its zip, under Wine on a virtual display: what the
// zip holds, the programs as Windows expects them (a windowed game with its
// icon and version information, a console runner, nothing needed beyond the
// zip and Windows itself), the game started from another folder to its title,
// which must look as the native runner draws it, Z starting segment 1a, and the
// settings it writes when it ends landing in %APPDATA%\Duskmarrow; without its
// data beside it, the game says so in a message box.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  compare, grabWindow, readPicture, runNative, shots, sleep, startDisplay, waitFor, wineSetup,
  zipPath,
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

// The DLLs a program loads, by objdump's reading of its import table.
function importedLibraries(path) {
  const dump = execFileSync("x86_64-w64-mingw32-objdump", ["-p", path],
                            { encoding: "utf8", maxBuffer: 1 << 26 });
  return [...dump.matchAll(/DLL Name: (\S+)/g)].map((m) => m[1]);
}

test("the zip holds the programs, their libraries, the data, a README and the licences", () => {
  const files = readdirSync(wine.game);
  for (const name of ["duskmarrow.exe", "duskmarrow-headless.exe", "SDL2.dll", "libsndfile-1.dll",
                      "README.txt", "data", "licences"])
    assert.ok(files.includes(name), `the zip has no ${name}`);
  assert.ok(existsSync(join(wine.game, "data", "map1a.txt")), "the data is incomplete");
  const licences = readdirSync(join(wine.game, "licences"));
  for (const library of ["libsdl2-", "libsdl2-image-", "libsdl2-ttf-", "freetype-", "libsndfile-",
                         "libogg-", "libvorbis-", "mpg123-", "lame-", "LGPL-2.1"])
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

test("the game starts from the zip to its title, Z starts 1a, and settings go to %APPDATA%", async () => {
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
  writeFileSync(join(folder, "settings.conf"), "music = 3\n");

  // Started from the scratch folder, not the game's: the data is found beside
  // the program. Settings must not go to the Linux folders.
  const env = { ...wine.env, XDG_CONFIG_HOME: join(wine.dir, "xdg-config"),
                XDG_DATA_HOME: join(wine.dir, "xdg-data") };
  const started = Date.now();
  const game = spawn("wine", [join(wine.game, "duskmarrow.exe")],
                     { cwd: wine.dir, env, stdio: ["ignore", "ignore", "pipe"] });
  let said = "";
  game.stderr.on("data", (d) => { said += d; });
  let exited = false;
  game.on("exit", () => { exited = true; });
  try {
    const xdotool = (...args) => execFileSync("xdotool", args, { env, encoding: "utf8" });
    const window = await waitFor(() => {
      if (exited) throw new Error("the game ended: " + said);
      try {
        return xdotool("search", "--name", "^Duskmarrow$").trim().split("\n")[0];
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

    // Z (held for a moment, as a player presses it) fades the title into 1a.
    xdotool("windowfocus", "--sync", window);
    xdotool("keydown", "z");
    await sleep(100);
    xdotool("keyup", "z");
    let shown;
    await waitFor(() => {
      shown = grabWindow(screen.display, window, "wine-1a");
      difference = compare(shown, native1a);
      return difference.mean < 4 && difference.offShare < 0.02;
    }, 30, "segment 1a as the native runner draws it (last: " + JSON.stringify(difference) + ")");
    console.log(`1a against the native runner's: mean difference ${difference.mean.toFixed(2)}`);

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
  assert.ok(!existsSync(join(wine.dir, "xdg-config")) && !existsSync(join(wine.dir, "xdg-data")),
            "the Windows game wrote to the Linux folders");
});

test("without its data the game says so in a message box, and ends when it is closed", async () => {
  // The program and its libraries alone, in a folder of their own.
  const alone = join(wine.dir, "no data");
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
        return xdotool("search", "--name", "^Duskmarrow$").trim().split("\n")[0];
      } catch (e) {
        return null;
      }
    }, 60, "the message box");
    assert.match(said, /data \(pictures, maps and sounds\) was not found/);
    assert.ok(said.includes(alone.replaceAll("/", "\\").slice(1)), "the folders tried are not named: " + said);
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
