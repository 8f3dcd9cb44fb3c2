// The page around the game's canvas: checks that the browser can run it,
// fetches the data with a progress bar, keeps the player's files in the
// browser's storage, places and scales the canvas with the page's own line
// and buttons beside or below it, starts the sound with the first key or
// click, gives fullscreen, and lists the kept replays (to play or download)
// and plays a replay file opened or dropped on the page. The game itself
// (duskmarrow.js) reaches the page through Module.page.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");
  const fill = document.getElementById("fill");
  const statusLine = document.getElementById("status");
  const problemBox = document.getElementById("problem");

  // What the tests and the curious read: when things happened, frames shown.
  const page = {
    startedAt: performance.now(),
    firstPictureAt: null,
    frames: 0,
    gameMs: 0,      // time the game itself ran between frames
    resumedAt: 0,
    refreshRate: 60,
    problem: null,
    soundOn: false,
    work: null,       // the line of a long task of the game now, if any
    workSeen: null,   // the last such line (for the tests)
  };
  let gameRunning = false;   // the game is up: its files can be read and replays played
  window.duskmarrowPage = page;

  function showProblem(text) {
    if (page.problem) return;
    page.problem = text;
    document.getElementById("why").textContent = text;
    problemBox.style.display = "flex";
    loading.style.display = "none";
    canvas.style.display = "none";
  }
  page.showProblem = showProblem;
  page.ended = function () {
    document.querySelector("#problem h2").textContent = "Duskmarrow";
    showProblem("The game has ended. Reload the page to play again.");
  };

  // ---- What the browser must have: WebAssembly (the picture needs no WebGL) ----
  if (typeof WebAssembly !== "object") {
    showProblem("This browser cannot run WebAssembly, which the game needs. " +
                "A current Chrome, Chromium, Firefox, Edge or Safari can.");
    return;
  }

  // ---- The page's line: a hint, or a message the game or the page says ----
  const line = document.getElementById("line");
  const keyHint = "Sound starts with your first key or click \u00b7 Escape: menu \u00b7 F11: fullscreen";
  let touchHint = "Tap to start the sound and the game";
  let hint = keyHint, lineTimer = null;
  line.textContent = hint;
  function setHint(text) {
    if (!line.classList.contains("said") && !page.work) line.textContent = text;
    hint = text;
  }
  page.said = [];   // every message said, for the tests
  // One line for the player, outside the picture; it stays a few seconds or
  // until the next message, then the hint comes back.
  function say(text, seconds = 6) {
    page.said.push(String(text));
    line.textContent = String(text);
    line.classList.add("said");
    clearTimeout(lineTimer);
    lineTimer = setTimeout(() => {
      line.textContent = page.work || hint;
      line.classList.remove("said");
    }, seconds * 1000);
  }
  page.say = say;
  // A line that says how far a long task of the game has come, kept until the
  // game takes it away (null); a message said meanwhile shows over it.
  page.showWork = function (text) {
    page.work = text;
    if (text !== null) page.workSeen = text;
    if (text === null) {
      if (!line.classList.contains("said")) line.textContent = hint;
      return;
    }
    if (!line.classList.contains("said")) line.textContent = text;
  };

  // ---- The canvas: the largest 4:3 area the page's line and buttons leave ----
  // The line and the buttons take a strip below the picture, or the bars
  // beside it when the window is wide enough that the picture is larger so.
  // With the touch controls shown: held sideways, the controls sit in the
  // bars beside the picture when they fit there at (nearly) the picture's
  // whole height, else faintly over its lower corners; held upright, the picture fills the
  // width at the top, with the line, the buttons and the controls below it.
  const strip = 36, sideBar = 120, gap = 8;
  const buttons = document.getElementById("buttons");
  const touch = document.getElementById("touch");
  const padLeft = document.getElementById("pad-left");
  const padRight = document.getElementById("pad-right");
  const touchState = { shown: false, size: "medium" };
  const padPixels = { small: 52, medium: 64, large: 80 };
  function place(element, left, top, width, height) {
    element.style.left = left + "px";
    element.style.top = top + "px";
    element.style.width = width + "px";
    element.style.maxHeight = height + "px";
  }
  function fit() {
    const w = window.innerWidth, h = window.innerHeight;
    const full = !!document.fullscreenElement;
    const pad = padPixels[touchState.size] || padPixels.medium;
    const clusterWidth = 2 * pad + gap, clusterHeight = 2 * pad + gap;
    const below = Math.min(w / 640, (h - strip) / 480);
    const beside = Math.min((w - 2 * sideBar) / 640, h / 480);
    let layout = full ? "full" : beside > below ? "beside" : "below";
    let scale = full ? Math.min(w / 640, h / 480) : Math.max(below, beside);
    let controls = "none";
    if (touchState.shown) {
      if (h > w) {
        layout = "upright";
        scale = Math.min(w / 640, (h - strip - clusterHeight - 4 * gap) / 480);
      } else if (Math.min(h, ((w - 2 * (clusterWidth + 4 * gap)) * 3) / 4) >= 0.85 * h) {
        // The bars hold the controls, the picture giving up at most a
        // little of its height for them.
        layout = full ? "full" : "beside";
        scale = Math.min(h / 480, (w - 2 * (clusterWidth + 4 * gap)) / 640);
        controls = "beside";
      }
      if (controls === "none") controls = layout === "upright" ? "below" : "over";
    }
    const width = Math.floor(640 * scale), height = Math.floor(480 * scale);
    const left = Math.floor((w - width) / 2);
    const top = layout === "upright" ? 0
      : layout === "below" ? Math.max(0, Math.floor((h - height - strip) / 2))
      : Math.floor((h - height) / 2);
    canvas.style.left = left + "px";
    canvas.style.top = top + "px";
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    if (layout === "below" || layout === "upright") {
      buttons.style.flexDirection = "row";
      buttons.style.justifyContent = "flex-end";
      const buttonsWidth = Math.min(200, width);
      place(buttons, left + width - buttonsWidth, top + height + 6, buttonsWidth, strip - 6);
      place(line, left + gap, top + height + 4, width - buttonsWidth - 2 * gap, strip - 4);
    } else if (layout === "beside") {
      buttons.style.flexDirection = "column";
      buttons.style.justifyContent = "flex-start";
      const roomBelow = controls === "beside" ? clusterHeight + 3 * gap : 0;
      place(line, gap, top + gap, left - 2 * gap, height - 2 * gap - roomBelow);
      place(buttons, left + width + gap, top + gap, w - left - width - 2 * gap,
            height - 2 * gap - roomBelow);
    }
    // The controls: each cluster at its own lower corner.
    touch.hidden = controls === "none";
    touch.classList.toggle("faint", controls === "over");
    touch.style.setProperty("--pad", pad + "px");
    if (controls !== "none") {
      let leftX, rightX, bottom;
      if (controls === "beside") {
        leftX = Math.floor((left - clusterWidth) / 2);
        rightX = left + width + Math.floor((w - left - width - clusterWidth) / 2);
        bottom = top + height - 2 * gap;
      } else if (controls === "over") {
        leftX = left + 2 * gap;
        rightX = left + width - clusterWidth - 2 * gap;
        bottom = top + height - 2 * gap;
      } else {
        leftX = 3 * gap;
        rightX = w - clusterWidth - 3 * gap;
        bottom = h - 3 * gap;
      }
      padLeft.style.left = leftX + "px";
      padRight.style.left = rightX + "px";
      padLeft.style.top = padRight.style.top = bottom - clusterHeight + "px";
    }
    document.body.classList.toggle("fullscreen", full);
    document.body.classList.add("placed");
    page.layout = { layout, controls, picture: { left, top, width, height } };
  }
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);

  // ---- Fullscreen, from a key or the button (inside the event itself) ----
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }
  document.getElementById("full").addEventListener("click", (e) => {
    toggleFullscreen();
    e.currentTarget.blur();
    canvas.focus();
  });
  window.addEventListener("keydown", (e) => {
    if (e.key === "F11" || (e.key === "Enter" && e.altKey)) {
      e.preventDefault();
      toggleFullscreen();
    }
  }, true);

  // ---- Sound: browsers allow it only after a key or a click ----
  function startSound() {
    const sdl = window.Module && Module.SDL2;
    const context = sdl && sdl.audioContext;
    if (context && context.state !== "running") context.resume();
    if (context) page.soundOn = true;
  }
  for (const type of ["keydown", "mousedown", "touchstart", "touchend", "pointerdown", "pointerup"]) {
    window.addEventListener(type, startSound, true);
  }

  // ---- The browser's frame rate, measured while the data comes ----
  (function measure() {
    const times = [];
    function tick(t) {
      times.push(t);
      if (times.length < 31) {
        requestAnimationFrame(tick);
        return;
      }
      const gaps = times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b);
      const median = gaps[Math.floor(gaps.length / 2)];
      if (median > 2) page.refreshRate = 1000 / median;
    }
    requestAnimationFrame(tick);
  })();

  page.frameShown = function () {
    page.frames++;
    if (page.firstPictureAt === null) page.firstPictureAt = performance.now();
  };
  page.started = function () {
    loading.style.display = "none";
    gameRunning = true;
    canvas.focus();
    openLink();
  };

  // ---- A run sent as a link: index.html#replay= and the replay in base64url ----
  // The game runs the replay through unseen, which proves its run, then plays
  // it; the proved time and splits are written on the page as text.
  // The text is handed to the game in its heap, with its length, and only
  // once it is known to be no longer than the game takes (a link of the
  // largest replay the game reads): a longer one is refused here in one line,
  // before anything of it is copied.
  function openLink() {
    const hash = location.hash;
    const head = "#replay=";
    if (!hash.startsWith(head)) return;
    const cannot = "This link's replay cannot be played: ";
    const length = hash.length - head.length;
    if (length > Module._duskmarrow_longest_link()) {
      say(cannot + "the link is far longer than any replay.");
      return;
    }
    if (!/^[A-Za-z0-9_-]*$/.test(hash.slice(head.length))) {
      say(cannot + "the link holds a character a replay link never has.");
      return;
    }
    page.linkOpenedAt = performance.now();
    const text = Module._malloc(length + 1);
    if (!text) {
      say(cannot + "the browser gave the game too little memory for it.");
      return;
    }
    let opened = 0;
    try {
      // Only the URL alphabet's characters are left: one byte each.
      new TextEncoder().encodeInto(hash.slice(head.length), Module.HEAPU8.subarray(text, text + length));
      opened = Module._duskmarrow_open_link(text, length);
    } finally {
      Module._free(text);
    }
    if (opened !== 1) return;
    const poll = setInterval(() => {
      const json = Module.UTF8ToString(Module._duskmarrow_proved_run());
      if (!json) return;
      clearInterval(poll);
      showRun(JSON.parse(json));
    }, 100);
  }
  function showRun(run) {
    page.provedRun = run;
    page.provedAt = performance.now();
    const box = document.getElementById("run");
    // Only what the re-play showed is written as proved; what the file
    // only claims (its pace, a practice game) is said as its claim.
    const proved = run.proved;
    const kind = !run.valid ? `not a run: ${run.reason}`
               : proved.finished ? "a finished run" : "not a finished run from the title";
    const claims = [];
    if (run.stated.practice) claims.push("a practice game");
    if (run.stated.speed < 100) claims.push(`played at ${run.stated.speed} % speed`);
    const stated = claims.length ? `; the replay says: ${claims.join(", ")}` : "";
    box.querySelector("summary").textContent = `Proved: ${proved.time} (${kind}${stated})`;
    const list = box.querySelector("ol");
    list.textContent = "";
    for (const split of proved.splits) {
      const item = document.createElement("li");
      item.textContent = (split.segment === "ending" ? "The finish" : "Into " + split.segment) +
                         " at " + split.time;
      list.appendChild(item);
    }
    box.hidden = false;
  }
  // The link of a kept replay.
  function linkOf(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    const encoded = btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    return location.origin + location.pathname + "#replay=" + encoded;
  }
  page.linkOf = (path) => linkOf(Module.FS.readFile(path));
  function copyLink(replay) {
    const link = linkOf(Module.FS.readFile(replay.path));
    page.copiedLink = link;
    const copied = navigator.clipboard ? navigator.clipboard.writeText(link) : Promise.reject();
    copied.then(() => say("The link to this replay is copied."),
                () => say("The browser would not copy the link."));
  }

  // ---- The player's files, kept in the browser's storage ----
  // Kept shortly after every write, and at once when the page is hidden or
  // left. A browser that refuses its storage (a private window, storage full
  // or switched off) gets one line saying so, and the game plays on with its
  // files in memory.
  const home = "/home/web_user";
  const kept = [home + "/.config/duskmarrow", home + "/.local/share/duskmarrow"];
  const replayFolder = home + "/.local/share/duskmarrow/replays";
  const refusedLine = "Your settings and replays cannot be kept in this browser.";
  let mounted = false, syncing = false, again = false, timer = null;
  page.storageRefused = false;
  function storageFailed(err) {
    if (page.storageRefused) return;
    page.storageRefused = true;
    console.warn("duskmarrow: the browser's storage: " + (err && err.message || err));
    say(refusedLine, 10);
  }
  function persist() {
    clearTimeout(timer);
    if (!mounted) return;
    if (syncing) { again = true; return; }
    syncing = true;
    const done = (err) => {
      syncing = false;
      if (err) storageFailed(err);
      if (again) { again = false; persist(); }
    };
    try {
      Module.FS.syncfs(false, done);
    } catch (err) {
      done(err);
    }
  }
  function changed(path) {
    if (!kept.some((folder) => path && path.startsWith(folder))) return;
    clearTimeout(timer);
    timer = setTimeout(persist, 100);
  }
  page.persist = persist;
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") persist();
  });
  window.addEventListener("pagehide", persist);

  function mountStorage() {
    const FS = Module.FS;
    try {
      for (const folder of kept) {
        FS.mkdirTree(folder);
        FS.mount(Module.IDBFS, {}, folder);
      }
      mounted = true;
    } catch (err) {
      storageFailed(err);
      return;
    }
    Module.addRunDependency("storage");
    const read = (err) => {
      if (err) storageFailed(err);
      Module.removeRunDependency("storage");
    };
    try {
      FS.syncfs(true, read);
    } catch (err) {
      read(err);
    }
    // Every file the game writes is closed, renamed over the old one or
    // removed through these; each change is kept shortly after.
    const close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.close = function (stream) {
      const result = close.apply(this, arguments);
      if (stream && stream.path && (stream.flags & 3) !== 0) changed(stream.path);
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      changed(to);
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      changed(path);
      return result;
    };
  }

  // ---- The kept replays: a list to play or download, and files opened or dropped ----
  const panel = document.getElementById("replays");
  const list = document.getElementById("replay-list");
  const chooser = document.getElementById("chooser");

  // Newest first, from the names the game gives them:
  // 2026-03-14_18-05-09_2b.dmreplay (a second game in the same second: ..._18-05-09-2_2b).
  function keptReplays() {
    let names = [];
    try {
      names = Module.FS.readdir(replayFolder);
    } catch (err) {
      return [];
    }
    return names.filter((name) => name.endsWith(".dmreplay")).sort().reverse().map((name) => {
      const m = /^(\d{4}-\d\d-\d\d)_(\d\d)-(\d\d)-\d\d(?:-\d+)?_(.+)\.dmreplay$/.exec(name);
      return { name, path: replayFolder + "/" + name,
               date: m ? `${m[1]} ${m[2]}:${m[3]}` : name, segment: m ? m[4] : "" };
    });
  }
  page.keptReplays = keptReplays;

  function play(path) {
    if (panel.open) panel.close();
    canvas.focus();
    return Module.ccall("duskmarrow_play_replay", "number", ["string"], [path]) === 1;
  }

  function download(replay) {
    const bytes = Module.FS.readFile(replay.path);
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = replay.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  function button(text, label, action) {
    const b = document.createElement("button");
    b.textContent = text;
    b.setAttribute("aria-label", label);
    b.addEventListener("click", action);
    return b;
  }

  // ---- Sending a finished run to the board this page is served by ----
  // A duskmarrow-board serves the game at /play/: its JSON is then at
  // ../api/. The name's key is the one the board's own page keeps (same
  // origin, same storage).
  const board = { here: false };
  fetch("../api/board", { method: "HEAD" }).then((r) => { board.here = r.ok; }, () => {});
  async function sendToBoard(replay) {
    let name = localStorage.getItem("duskmarrow-board-name") || "";
    name = prompt("Your name on the board:", name);
    if (!name) return;
    let keys = {};
    try { keys = JSON.parse(localStorage.getItem("duskmarrow-board-keys") || "{}"); } catch (e) { /* none */ }
    const headers = keys[name] ? { "X-Board-Key": keys[name] } : {};
    try {
      const answer = await fetch("../api/runs?name=" + encodeURIComponent(name),
                                 { method: "POST", headers, body: Module.FS.readFile(replay.path) });
      const body = await answer.json();
      if (!answer.ok) return say("The board refused the run: " + body.error, 10);
      if (body.key) keys[name] = body.key;
      localStorage.setItem("duskmarrow-board-keys", JSON.stringify(keys));
      localStorage.setItem("duskmarrow-board-name", name);
      say("Sent to the board as run " + body.id + ": it is played again there before it is ranked.", 10);
    } catch (err) {
      say("The board cannot be reached just now.");
    }
  }
  page.sendToBoard = sendToBoard;
  page.board = board;

  function showReplays() {
    list.textContent = "";
    const replays = gameRunning ? keptReplays() : [];
    for (const replay of replays) {
      const item = document.createElement("li");
      const what = replay.date + (replay.segment ? " \u00b7 reached " + replay.segment : "");
      const text = document.createElement("span");
      text.textContent = what;
      item.append(text, button("Play", "Play the replay of " + what, () => play(replay.path)),
                  button("Download", "Download the replay of " + what, () => download(replay)),
                  button("Copy link", "Copy a link to the replay of " + what,
                         () => copyLink(replay)));
      if (board.here && replay.segment === "ending")
        item.append(button("Send to the board", "Send the run of " + what + " to the board",
                           () => sendToBoard(replay)));
      list.appendChild(item);
    }
    if (replays.length === 0) {
      const item = document.createElement("li");
      item.textContent = gameRunning ? "No game has been kept yet." : "The game is still loading.";
      list.appendChild(item);
    }
    panel.showModal();
  }
  document.getElementById("replays-button").addEventListener("click", showReplays);
  document.getElementById("close").addEventListener("click", () => panel.close());
  panel.addEventListener("close", () => canvas.focus());
  // Keys typed in the panel are the panel's: the game does not see them. The
  // page's buttons are reached with Tab and pressed with Enter or Space as
  // anywhere else; the game's keyboard listens on the whole window and would
  // swallow those keys, so it does not get them there (nor Tab anywhere).
  const pageKeys = (e) => e.key === "Enter" || e.key === " " || e.key === "Tab";
  for (const type of ["keydown", "keyup", "keypress"]) {
    panel.addEventListener(type, (e) => e.stopPropagation());
    buttons.addEventListener(type, (e) => { if (pageKeys(e)) e.stopPropagation(); });
    window.addEventListener(type, (e) => { if (e.key === "Tab") e.stopPropagation(); }, true);
  }

  // A replay file from the player's machine goes into the game's files and plays.
  async function playFile(file) {
    if (!gameRunning) {
      say("The game is still loading; open the replay again in a moment.");
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const path = "/tmp/" + (file.name.replace(/[^\w.-]/g, "_") || "opened.dmreplay");
    Module.FS.writeFile(path, bytes);
    play(path);
  }
  document.getElementById("open").addEventListener("click", () => chooser.click());
  chooser.addEventListener("change", () => {
    if (chooser.files.length) playFile(chooser.files[0]);
    chooser.value = "";
  });
  const carriesFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files");
  window.addEventListener("dragover", (e) => {
    if (!carriesFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "copy";
    document.body.classList.add("dragging");
  });
  window.addEventListener("dragleave", (e) => {
    if (e.relatedTarget === null) document.body.classList.remove("dragging");
  });
  window.addEventListener("drop", (e) => {
    document.body.classList.remove("dragging");
    if (!e.dataTransfer || e.dataTransfer.files.length === 0) return;
    e.preventDefault();
    playFile(e.dataTransfer.files[0]);
  });

  // ---- Touch controls ----
  // Shown when the device has touch (on load, or on the first touch), hidden
  // as soon as a key or a pad is used, shown again on the next touch. Each
  // finger is followed on its own: it holds the control it is over, and one
  // slid from Left to Right lets go of Left and holds Right without lifting.
  const pointers = new Map();   // a finger's pointer id: the action it holds, or -1
  const holds = [0, 0, 0, 0, 0, 0];
  const pads = Array.from(touch.querySelectorAll(".pad"));
  let controlsUsed = false;   // a control was pressed: the picture's taps are the game's alone
  page.touchSent = [];   // the last actions sent to the game, for the tests

  // Once the game is started by touch, the line tells how to pause it.
  function firstUse() {
    if (controlsUsed) return;
    controlsUsed = true;
    touchHint = "The Menu button pauses the game";
    setHint(touchHint);
  }
  function send(action, down) {
    page.touchSent.push([action, down ? 1 : 0]);
    if (page.touchSent.length > 200) page.touchSent.shift();
    if (!gameRunning) return;
    Module.ccall("duskmarrow_touch", null, ["number", "number"], [action, down ? 1 : 0]);
  }
  function hold(action, by) {
    const before = holds[action];
    holds[action] = Math.max(0, before + by);
    if ((before === 0) === (holds[action] === 0)) return;
    pads.find((p) => Number(p.dataset.action) === action)
      .classList.toggle("pressed", holds[action] > 0);
    send(action, holds[action] > 0);
    if (holds[action] > 0) {
      firstUse();
      keepAwake();
    }
  }
  function actionAt(x, y) {
    const under = document.elementFromPoint(x, y);
    const pad = under && under.closest ? under.closest("#touch .pad") : null;
    return pad ? Number(pad.dataset.action) : -1;
  }
  function follow(id, action) {
    const before = pointers.has(id) ? pointers.get(id) : -1;
    if (before === action) return;
    if (before >= 0) hold(before, -1);
    pointers.set(id, action);
    if (action >= 0) hold(action, +1);
  }
  function letGo(id) {
    if (!pointers.has(id)) return;
    follow(id, -1);
    pointers.delete(id);
  }
  touch.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    // A touch is captured by the control it began on; let go of it, so that
    // the finger's moves are seen over whatever control it reaches.
    if (e.target.hasPointerCapture && e.target.hasPointerCapture(e.pointerId))
      e.target.releasePointerCapture(e.pointerId);
    follow(e.pointerId, actionAt(e.clientX, e.clientY));
  });
  window.addEventListener("pointermove", (e) => {
    if (pointers.has(e.pointerId)) follow(e.pointerId, actionAt(e.clientX, e.clientY));
  });
  window.addEventListener("pointerup", (e) => letGo(e.pointerId));
  window.addEventListener("pointercancel", (e) => letGo(e.pointerId));
  // Everything held is let go when the page is hidden or the controls go.
  function letGoAll() {
    for (const id of Array.from(pointers.keys())) letGo(id);
  }
  document.addEventListener("visibilitychange", () => { if (document.hidden) letGoAll(); });

  // A tap on the picture before any control is used starts the first game,
  // as Jump does on the title; the picture's taps (on the menu's lines) go on
  // to the game as they are.
  canvas.addEventListener("pointerdown", (e) => {
    if (e.pointerType !== "touch" || controlsUsed) return;
    firstUse();
    send(2, true);
    setTimeout(() => send(2, false), 50);
  });

  let padsWatch = null;
  function showTouch(shown) {
    if (touchState.shown === shown) return;
    touchState.shown = shown;
    if (!shown) letGoAll();
    setHint(shown ? touchHint : keyHint);
    clearInterval(padsWatch);
    // A pad's buttons or sticks hide the controls as the keyboard does.
    if (shown && navigator.getGamepads) padsWatch = setInterval(watchPads, 250);
    fit();
  }
  function watchPads() {
    for (const pad of navigator.getGamepads()) {
      if (pad && (pad.buttons.some((b) => b.pressed) || pad.axes.some((a) => Math.abs(a) > 0.5)))
        showTouch(false);
    }
  }
  page.setTouchSize = function (size) {
    if (!padPixels[size]) return;
    touchState.size = size;
    fit();
  };
  window.addEventListener("pointerdown", (e) => {
    if (e.pointerType === "touch") showTouch(true);
  }, true);
  window.addEventListener("keydown", (e) => {
    if (e.isTrusted) showTouch(false);
    keepAwake();
  }, true);
  window.addEventListener("gamepadconnected", () => showTouch(false));
  // No long-press menu on the page.
  window.addEventListener("contextmenu", (e) => e.preventDefault());
  page.touch = touchState;
  fit();
  if ((window.matchMedia && matchMedia("(pointer: coarse)").matches) || navigator.maxTouchPoints > 0)
    showTouch(true);

  // ---- The screen stays awake while the game is played ----
  // Held while a game is played, and for five minutes after the player's last
  // key or touch, where the browser has a Screen Wake Lock; the browser lets go
  // of it itself when the page is hidden, and it is taken again when it shows.
  let wakeLock = null, lastPlayed = -Infinity, gamePlaying = false;
  // The game says when a game starts and ends: held all the while.
  page.gamePlaying = false;
  page.playing = function (on) {
    gamePlaying = on;
    page.gamePlaying = on;
    if (on) keepAwake();
  };
  const awakeFor = 5 * 60 * 1000;
  function keepAwake() {
    lastPlayed = performance.now();
    if (wakeLock || document.hidden || !navigator.wakeLock) return;
    wakeLock = "asking";
    navigator.wakeLock.request("screen").then((lock) => {
      wakeLock = lock;
      page.awake = true;
      lock.addEventListener("release", () => { wakeLock = null; page.awake = false; });
    }, () => { wakeLock = null; });
  }
  setInterval(() => {
    if (gamePlaying) lastPlayed = performance.now();
    if (wakeLock && wakeLock !== "asking" && performance.now() - lastPlayed > awakeFor)
      wakeLock.release().catch(() => {});
  }, 30000);
  document.addEventListener("visibilitychange", () => {
    if (!document.hidden && performance.now() - lastPlayed < awakeFor) keepAwake();
  });

  // ---- The game ----
  window.Module = {
    canvas: canvas,
    page: page,
    preRun: [mountStorage],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => showProblem("The game stopped: " + what),
    locateFile: (path) => path,
  };
  window.addEventListener("error", (e) => {
    showProblem("The game could not start: " + (e.message || "an error in the page"));
  });

  function progress(got, total) {
    const share = total > 0 ? Math.min(1, got / total) : 0;
    fill.style.width = (share * 100).toFixed(1) + "%";
    statusLine.textContent = "Loading... " + (got / 1048576).toFixed(1) + " of " +
                             (total / 1048576).toFixed(1) + " MB";
  }

  async function fetchData(name) {
    const response = await fetch(name);
    if (!response.ok) {
      throw new Error("the game's data (" + name + ") could not be loaded from the server: " +
                      response.status + " " + response.statusText);
    }
    // The size before compression, written in by the build (a compressed
    // response's length says less than the bytes that arrive).
    const total = Number("@DATA_BYTES@") || Number(response.headers.get("Content-Length")) || 0;
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      progress(got, total);
    }
    const all = new Uint8Array(got);
    let at = 0;
    for (const part of parts) { all.set(part, at); at += part.length; }
    return all.buffer;
  }

  fetchData("duskmarrow.data").then((data) => {
    Module.getPreloadedPackage = () => data;
    const script = document.createElement("script");
    script.src = "duskmarrow.js";
    script.onerror = () => showProblem("The game's program (duskmarrow.js) could not be " +
                                       "loaded from the server.");
    document.body.appendChild(script);
  }).catch((err) => showProblem(String(err.message || err)));
})();
