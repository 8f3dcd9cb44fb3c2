// Racing a ghost in the page, beside page.js: index.html#race= and a replay in
// unpadded base64url (as #replay= links) starts a new game raced against it,
// and the Replays panel offers "Race" for each kept replay.
(function () {
  "use strict";
  const page = window.duskmarrowPage;
  if (!page) return;

  function raceLink() {
    if (!location.hash.startsWith("#race=")) return;
    const m = /^#race=([A-Za-z0-9_-]*)$/.exec(location.hash);
    if (!m) {
      page.say("This link's run cannot be raced: the link holds a character a replay link never has.");
      return;
    }
    // The game's loop may be waiting for a frame: what it answers may come as a promise.
    Promise.resolve(Module.ccall("duskmarrow_race_link", "number", ["string"], [m[1]]))
      .then((raced) => { page.raced = raced === 1; });
  }
  const started = page.started;
  page.started = function () {
    started();
    raceLink();
  };

  // The panel's list is written when its button is pressed (page.js listens
  // first): each kept replay's line gets a Race button, in the same order.
  const panel = document.getElementById("replays");
  document.getElementById("replays-button").addEventListener("click", () => {
    const lines = document.querySelectorAll("#replay-list li");
    const replays = page.keptReplays();
    if (lines.length !== replays.length) return;
    replays.forEach((replay, i) => {
      if (!lines[i].querySelector("button")) return;
      const b = document.createElement("button");
      b.textContent = "Race";
      b.setAttribute("aria-label", "Race this run: " + replay.date);
      b.addEventListener("click", () => {
        if (panel.open) panel.close();
        Module.ccall("duskmarrow_race_replay", "number", ["string"], [replay.path]);
      });
      lines[i].appendChild(b);
    });
  });
})();
