// The board's page in Debian's chromium run headless: a board serving the
// game's web build at /play/ lists the route's run, proven, at 3:31.30; the
// entry's Watch opens the game's page from the run's link, which proves the
// same run as the desktop runner's --verify. Shots of the page on a desktop
// and a phone go to out/board/.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
const site = join(root, "build", "web", "site");
const shots = join(root, "out", "board");
mkdirSync(shots, { recursive: true });

function program(name) {
  for (const tree of ["build/sanitize", "build"]) {
    const path = join(root, tree, name);
    if (existsSync(path)) return path;
  }
  throw new Error(`${name} is not built`);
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

// The board on a port of its own choosing, its folders in the scratch folder;
// ended by its own process id.
async function startBoard(scratch) {
  const log = join(scratch, "board.log");
  const child = spawn(program("duskmarrow-board"), [
    "serve", "--listen", "127.0.0.1:0", "--db", "sqlite:" + join(scratch, "board.sqlite"),
    "--site", site, "--data", join(root, "data"), "--verifiers", "2",
  ], {
    stdio: ["ignore", openSync(log, "w"), openSync(log, "a")],
    env: { ...process.env, XDG_DATA_HOME: join(scratch, "data"), XDG_CONFIG_HOME: join(scratch, "config"),
           LSAN_OPTIONS: `suppressions=${root}/tests/lsan.supp:print_suppressions=0` },
  });
  const port = await waitFor(() => {
    const said = existsSync(log) ? readFileSync(log, "utf8") : "";
    const m = /serving http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
    if (!m && child.exitCode !== null) throw new Error("the board ended: " + said);
    return m ? Number(m[1]) : null;
  }, 60, "the board");
  return {
    url: `http://127.0.0.1:${port}/`,
    log: () => readFileSync(log, "utf8"),
    stop() {
      try { process.kill(child.pid, "SIGTERM"); } catch (e) { /* already gone */ }
    },
  };
}

test("the board lists the route's proven run, and Watch proves it again in the game",
     { skip: !existsSync(join(site, "index.html")) && "no web build (bash tools/web/build.sh)" },
     async () => {
  const scratch = mkdtempSync(join(tmpdir(), "duskmarrow-board-page-"));
  const env = { ...process.env, SDL_AUDIODRIVER: "dummy" };
  const file = join(scratch, "route.dmreplay");
  execFileSync(program("duskmarrow-headless"), ["--route", "tests/route", "--record", file],
               { cwd: root, stdio: "ignore", env });
  let status = 0;
  let said = "";
  try {
    said = execFileSync(program("duskmarrow-headless"), ["--verify", file], { cwd: root, env }).toString();
  } catch (e) {
    status = e.status;
  }
  assert.equal(status, 0);
  const verified = JSON.parse(said);

  const board = await startBoard(scratch);
  const profile = mkdtempSync(join(tmpdir(), "duskmarrow-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: true, ignoreDefaultArgs: ["--headless"],
    args: ["--headless=new", "--no-sandbox", "--enable-unsafe-swiftshader",
           "--autoplay-policy=no-user-gesture-required", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
           `--user-data-dir=${profile}`],
  });
  try {
    // Sent as a player sends it: through the board's JSON.
    const sent = await fetch(board.url + "api/runs?name=" + encodeURIComponent("<i>wanderer</i>"),
                             { method: "POST", body: readFileSync(file) });
    assert.equal(sent.status, 202);
    const { id } = await sent.json();
    await waitFor(async () => (await (await fetch(board.url + "api/runs/" + id)).json()).status === "verified",
                  120, "the run's check");

    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.setViewport({ width: 1100, height: 900 });
    await page.goto(board.url);
    await waitFor(() => page.evaluate(() => document.querySelectorAll("#runs .entry").length === 1),
                  30, "the board's entry");
    const entry = await page.evaluate(() => {
      const e = document.querySelector("#runs .entry");
      return { name: e.querySelector(".name").textContent, time: e.querySelector(".time").textContent,
               mark: e.querySelector(".mark").textContent, markup: e.querySelectorAll(".name i").length,
               segments: document.querySelectorAll(".segment").length,
               download: e.querySelector(".download").getAttribute("href") };
    });
    assert.deepEqual(entry, { name: "<i>wanderer</i>", time: "3:31.30", mark: "✓ verified", markup: 0,
                              segments: 12, download: `/api/runs/${id}/replay` });
    await page.screenshot({ path: join(shots, "board-desktop.png"), fullPage: true });
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.reload();
    await waitFor(() => page.evaluate(() => document.querySelectorAll("#runs .entry").length === 1),
                  30, "the board's entry on a phone");
    await page.screenshot({ path: join(shots, "board-phone.png") });
    // On a phone nothing is wider than the screen.
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);

    // Watch: the game's page, opened from the run's link, proves the same run.
    // (Leaving the phone's touch screen loads the page again.)
    await page.setViewport({ width: 640, height: 516 });
    await waitFor(() => page.evaluate(() => document.querySelectorAll("#runs .entry").length === 1),
                  30, "the board's entry again");
    await Promise.all([page.waitForNavigation(), page.click("#runs .entry .watch")]);
    assert.match(page.url(), /\/play\/#replay=[A-Za-z0-9_-]+$/);
    const proved = await waitFor(() => page.evaluate(() => window.duskmarrowPage && duskmarrowPage.provedRun || null),
                                 120, "the game's page to prove the run");
    assert.deepEqual(proved, verified, "the game's page proves what --verify proves");
    await page.screenshot({ path: join(shots, "board-watch.png") });

    // The game's Replays panel sends a kept finished run to the board it is
    // served by: here the same file again, which is the same run.
    await page.evaluate((bytes) => {
      const folder = "/home/web_user/.local/share/duskmarrow/replays";
      if (!Module.FS.analyzePath(folder).exists) Module.FS.mkdirTree(folder);
      Module.FS.writeFile(folder + "/2026-12-18_06-00-00_ending.dmreplay",
                          Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0)));
    }, readFileSync(file).toString("base64"));
    await waitFor(() => page.evaluate(() => duskmarrowPage.board.here), 10, "the page to find its board");
    page.once("dialog", (dialog) => dialog.accept("owl"));
    await page.click("#replays-button");
    await waitFor(() => page.evaluate(() => [...document.querySelectorAll("button")]
      .some((b) => b.textContent === "Send to the board")), 10, "the Send to the board button");
    await page.screenshot({ path: join(shots, "board-game-replays.png") });
    await page.evaluate(() => [...document.querySelectorAll("button")]
      .find((b) => b.textContent === "Send to the board").click());
    const line = await waitFor(async () => {
      const said = await page.evaluate(() => document.getElementById("line").textContent);
      return /board/.test(said) ? said : null;
    }, 20, "the line saying the run was sent");
    assert.equal(line, `Sent to the board as run ${id}: it is played again there before it is ranked.`);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
    board.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
});
