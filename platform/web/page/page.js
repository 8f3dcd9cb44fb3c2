// The page around the game's canvas: checks that the browser can run it,
// fetches the data with a progress bar, keeps the player's files in the
// browser's storage, scales the canvas, starts the sound with the first key
// or click, and gives fullscreen. The game itself (duskmarrow.js) reaches the
// page through Module.page.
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
  };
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

  // ---- The canvas: the largest 4:3 area of the window ----
  function fit() {
    const w = window.innerWidth, h = window.innerHeight;
    const scale = Math.min(w / 640, h / 480);
    canvas.style.width = Math.floor(640 * scale) + "px";
    canvas.style.height = Math.floor(480 * scale) + "px";
  }
  window.addEventListener("resize", fit);
  document.addEventListener("fullscreenchange", fit);
  fit();

  // ---- Fullscreen, from a key or the button (inside the event itself) ----
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.getElementById("stage").requestFullscreen().catch(() => {});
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
  for (const type of ["keydown", "mousedown", "touchstart", "pointerdown"]) {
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
    canvas.focus();
  };

  // ---- The player's files, kept in the browser's storage ----
  const home = "/home/web_user";
  const kept = [home + "/.config/duskmarrow", home + "/.local/share/duskmarrow"];
  let syncing = false, again = false, timer = null;
  function persist() {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn("duskmarrow: could not keep the files: " + err);
      if (again) { again = false; persist(); }
    });
  }
  function changed(path) {
    if (!kept.some((folder) => path && path.startsWith(folder))) return;
    clearTimeout(timer);
    timer = setTimeout(persist, 100);
  }
  page.persist = persist;

  function mountStorage() {
    const FS = Module.FS;
    for (const folder of kept) {
      FS.mkdirTree(folder);
      FS.mount(Module.IDBFS, {}, folder);
    }
    Module.addRunDependency("storage");
    FS.syncfs(true, (err) => {
      if (err) console.warn("duskmarrow: could not read the kept files: " + err);
      Module.removeRunDependency("storage");
    });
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
