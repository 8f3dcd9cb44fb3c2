// The board's page: the boards of proven runs and of segments, sending a run,
// and for each entry Watch (the game's page, which proves the run again from
// its link), Race (the game's page, a new game with the run as a ghost),
// Download and Report. Everything sent by players is shown as text.
"use strict";
(function () {
  const keysKey = "duskmarrow-board-keys";
  const state = { board: null, loads: 0 };
  window.boardPage = state;

  function keys() {
    try {
      return JSON.parse(localStorage.getItem(keysKey) || "{}");
    } catch (err) {
      return {};
    }
  }
  function keepKey(name, key) {
    const all = keys();
    all[name] = key;
    try {
      localStorage.setItem(keysKey, JSON.stringify(all));
      return true;
    } catch (err) {
      return false;
    }
  }

  // The replay in unpadded base64url, as the game's links carry it.
  function base64url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function say(text) {
    document.getElementById("send-status").textContent = text;
  }

  function dateOf(seconds) {
    return new Date(seconds * 1000).toISOString().slice(0, 10);
  }

  // Opens the game's page with the run: to watch it (#replay=), or to race
  // it, a new game with the run drawn beside as a ghost (#race=).
  async function watch(id, kind = "replay") {
    say("Opening run " + id + " in the game…");
    const answer = await fetch("/api/runs/" + id + "/replay");
    if (!answer.ok) {
      say("The replay of run " + id + " could not be fetched.");
      return;
    }
    const bytes = new Uint8Array(await answer.arrayBuffer());
    location.assign("/play/#" + kind + "=" + base64url(bytes));
  }

  async function report(id) {
    const text = prompt("What looks wrong with this run? (the board's keeper reads it)");
    if (text === null) return;
    const answer = await fetch("/api/runs/" + id + "/report", { method: "POST", body: text });
    const body = await answer.json().catch(() => ({}));
    say(answer.ok ? "Thank you: the report is kept with run " + id + "."
                  : "The report was not taken: " + (body.error || answer.status));
  }

  function entry(item, splits) {
    const node = document.getElementById("entry").content.firstElementChild.cloneNode(true);
    node.dataset.id = item.id;
    node.querySelector(".place").textContent = item.place;
    node.querySelector(".name").textContent = item.name;
    node.querySelector(".time").textContent = item.time;
    node.querySelector(".date").textContent = dateOf(item.submitted);
    const list = node.querySelector(".splits ol");
    if (splits) {
      for (const split of splits) {
        const li = document.createElement("li");
        li.textContent = (split.segment === "ending" ? "Finish" : split.segment) + " " + split.time;
        list.appendChild(li);
      }
    } else {
      node.querySelector(".splits").remove();
    }
    const watchLink = node.querySelector(".watch");
    watchLink.addEventListener("click", (event) => {
      event.preventDefault();
      watch(item.id);
    });
    node.querySelector(".race").addEventListener("click", (event) => {
      event.preventDefault();
      watch(item.id, "race");
    });
    const download = node.querySelector(".download");
    download.href = "/api/runs/" + item.id + "/replay";
    download.setAttribute("download", "duskmarrow-run-" + item.id + ".dmreplay");
    node.querySelector(".report").addEventListener("click", () => report(item.id));
    return node;
  }

  function render(board) {
    const runs = document.getElementById("runs");
    runs.textContent = "";
    for (const item of board.runs) runs.appendChild(entry(item, item.splits));
    document.getElementById("runs-empty").hidden = board.runs.length > 0;

    const segments = document.getElementById("segments");
    segments.textContent = "";
    for (const [name, list] of Object.entries(board.segments)) {
      const box = document.createElement("div");
      box.className = "segment";
      box.dataset.segment = name;
      const title = document.createElement("h3");
      title.textContent = "Segment " + name;
      box.appendChild(title);
      const ol = document.createElement("ol");
      ol.className = "board";
      for (const item of list.slice(0, 10)) ol.appendChild(entry(item, null));
      box.appendChild(ol);
      segments.appendChild(box);
    }
    document.getElementById("sum-of-best").textContent =
      board.sum_of_best ? board.sum_of_best.time : "—";
  }

  async function load() {
    try {
      const answer = await fetch("/api/board", { cache: "no-store" });
      if (!answer.ok) return;
      state.board = await answer.json();
      render(state.board);
      state.loads++;
    } catch (err) {
      say("The board cannot be reached just now.");
    }
  }

  async function follow(id) {
    for (;;) {
      const answer = await fetch("/api/runs/" + id, { cache: "no-store" });
      const run = await answer.json();
      if (run.status === "verified") {
        const what = run.ranked ? "on the board at " + run.time
                                : "proven (" + (run.reason || "not ranked") + ")";
        say("Run " + id + " is verified: " + what + ".");
        load();
        return;
      }
      if (run.status === "rejected") {
        say("Run " + id + " was rejected: " + run.reason);
        return;
      }
      say("Run " + id + " is " + run.status + "…");
      await new Promise((done) => setTimeout(done, 500));
    }
  }

  async function send(event) {
    event.preventDefault();
    const file = document.getElementById("send-file").files[0];
    const name = document.getElementById("send-name").value;
    if (!file || !name) return;
    const headers = {};
    const key = keys()[name];
    if (key) headers["X-Board-Key"] = key;
    say("Sending…");
    const answer = await fetch("/api/runs?name=" + encodeURIComponent(name), {
      method: "POST", headers, body: await file.arrayBuffer()
    });
    const body = await answer.json().catch(() => ({}));
    if (!answer.ok) {
      say("The board refused the file: " + (body.error || answer.status));
      return;
    }
    if (body.key && !keepKey(name, body.key))
      say("Keep this name's key, it is shown once: " + body.key);
    follow(body.id);
  }

  document.getElementById("send-form").addEventListener("submit", send);
  load();
  setInterval(load, 15000);
})();
