// Back to the title through the game's menu, in Debian's chromium run headless,
// as a player taps it, many times in a row on a loaded machine: the page must
// be playing at the title after every round, never ended nor stopped (the
// sound device closed with the game once let a late callback into freed
// memory), and the Z that chose "Yes" must not start a game on the fresh
// title.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import {
  waitForTitle, waitFor, compare, canvasShot, gameView, sleep, withGame, noErrors,
} from "./support.mjs";

const rounds = 12;

// Two shells spinning beside the browser, so that the page's tasks (its
// animation frames, the sound's callbacks, the keys) come late and bunched as
// on a busy machine. Each is ended by its own process id.
function busyLoops(count) {
  const children = [];
  for (let i = 0; i < count; i++)
    children.push(spawn("sh", ["-c", "while :; do :; done"], { stdio: "ignore" }));
  return {
    stop() {
      for (const child of children) {
        try { process.kill(child.pid, "SIGKILL"); } catch (e) { /* already gone */ }
      }
    },
  };
}

// Keys tapped as a player taps them: each held a tenth of a second.
async function tapKeys(page, keys) {
  for (const key of keys) {
    await page.keyboard.down(key);
    await sleep(100);
    await page.keyboard.up(key);
    await sleep(150);
  }
}

// What the page says of itself: the game's problem if any, whether a game is
// being played, the frames shown so far.
const pageState = (page) => page.evaluate(() => ({
  problem: duskmarrowPage.problem,
  playing: duskmarrowPage.gamePlaying,
  frames: duskmarrowPage.frames,
}));

test(`back to the title through the menu ${rounds} times in a row, with the machine busy`,
     async () => {
  const busy = busyLoops(2);
  try {
    await withGame({ viewport: gameView }, async ({ page, record }) => {
      await waitForTitle(page, 60);
      await sleep(300);
      const title = await canvasShot(page, "title-rounds-title");
      for (let round = 1; round <= rounds; round++) {
        const name = `title-round-${round}`;
        // Z starts 1a; a run to the right.
        await tapKeys(page, ["z"]);
        await waitFor(async () => compare(await canvasShot(page, name + "-1a"), title).mean > 25,
                      30, `round ${round}: segment 1a to show`);
        await page.keyboard.down("ArrowRight");
        await sleep(700);
        await page.keyboard.up("ArrowRight");
        // The pause menu: Continue, Options, Back to the title, Quit; then
        // No, Yes.
        await tapKeys(page, ["Escape", "ArrowDown", "ArrowDown", "z", "ArrowDown", "z"]);
        // The title plays again: the page says no game is played and the game
        // has not ended, frames go on being shown, and the picture is the
        // title's (its blinking line aside).
        await waitFor(async () => {
          const state = await pageState(page);
          if (state.problem) return true;
          return state.playing === false &&
                 compare(await canvasShot(page, name + "-back"), title).mean < 10;
        }, 30, `round ${round}: the title again`);
        const before = await pageState(page);
        assert.equal(before.problem, null, `round ${round}: ${before.problem}`);
        await waitFor(async () => (await pageState(page)).frames > before.frames + 10, 10,
                      `round ${round}: frames at the title`);
        const after = await pageState(page);
        assert.equal(after.problem, null, `round ${round}: ${after.problem}`);
        assert.equal(after.playing, false, `round ${round}: a game is played at the title`);
        assert.ok(compare(await canvasShot(page, name + "-title"), title).mean < 10,
                  `round ${round}: the picture left the title`);
      }
      noErrors(record);
    });
  } finally {
    busy.stop();
  }
});

// Every sound processor the page makes, with the handler SDL gives it.
const keepProcessors = (page) => page.evaluateOnNewDocument(() => {
  window.processors = [];
  const create = AudioContext.prototype.createScriptProcessor;
  AudioContext.prototype.createScriptProcessor = function (...args) {
    const node = create.apply(this, args);
    const kept = { node, handler: null };
    window.processors.push(kept);
    Object.defineProperty(node, "onaudioprocess", {
      get: () => kept.handler,
      set: (handler) => {
        kept.handler = handler;
        node.addEventListener("audioprocess", (e) => kept.handler && kept.handler(e));
      },
    });
    return node;
  };
});

test("a sound event of the game left behind, come late, reaches nothing of the fresh game",
     async () => {
  await withGame({ viewport: gameView, prepare: keepProcessors }, async ({ page, record }) => {
    await waitForTitle(page, 60);
    await sleep(300);
    const title = await canvasShot(page, "late-sound-title");
    await tapKeys(page, ["z"]);
    await waitFor(async () => compare(await canvasShot(page, "late-sound-1a"), title).mean > 25, 30,
                  "segment 1a to show");
    await sleep(1000);
    await tapKeys(page, ["Escape", "ArrowDown", "ArrowDown", "z", "ArrowDown", "z"]);
    await waitFor(async () => (await pageState(page)).playing === false &&
                  compare(await canvasShot(page, "late-sound-back"), title).mean < 10, 30,
                  "the title again");
    // The first game's processor, closed with it, gets one more event, as
    // the browser delivers one queued before the close.
    const late = await page.evaluate(() => {
      const [first] = window.processors;
      const latest = window.processors[window.processors.length - 1];
      if (!first || !first.handler || first === latest) return { missing: window.processors.length };
      const outputBuffer = new AudioBuffer({ length: first.node.bufferSize, numberOfChannels: 2,
                                             sampleRate: 48000 });
      let fed = 0;
      const getChannelData = outputBuffer.getChannelData.bind(outputBuffer);
      outputBuffer.getChannelData = (c) => { fed++; return getChannelData(c); };
      try {
        first.handler({ outputBuffer });
        return { fed, threw: null };
      } catch (err) {
        return { fed, threw: String(err) };
      }
    });
    assert.equal(late.missing, undefined, `the processors were not seen (${late.missing})`);
    assert.deepEqual(late, { fed: 0, threw: null }, "the late event reached the closed device");
    // The fresh game plays on at the title.
    const before = await pageState(page);
    await waitFor(async () => (await pageState(page)).frames > before.frames + 30, 10,
                  "frames at the title");
    const after = await pageState(page);
    assert.equal(after.problem, null, after.problem);
    assert.ok(compare(await canvasShot(page, "late-sound-title-after"), title).mean < 10,
              "the picture left the title");
    noErrors(record);
  });
});
