// One tab owns the saved game at a time. Each tab keeps the data folder in memory and copies it
// to IndexedDB; two tabs writing would let the one that knows less put an old save back. The
// first tab takes the browser's lock on the save (Web Locks) and writes; another tab writes
// nothing and says, over the game, that the game is open in another tab, with a button to play
// here: that tab asks the owner to write its last state and let go (a BroadcastChannel message),
// takes the lock (from an owner that does not answer, by force) and reloads with the newest save.
// Without Web Locks (an http page that is not this machine's) the tabs ask each other over the
// channel who owns the save; without either, every tab writes as it always did.
"use strict";
(function () {
  var NAME = "janken-save";
  var TEXTS = {
    "en": ["The game is open in another tab.", "Play here"],
    "es": ["El juego está abierto en otra pestaña.", "Jugar aquí"],
    "es-CL": ["El juego está abierto en otra pestaña.", "Jugar acá"],
    "ja": ["ゲームは別のタブで開いています。", "ここで遊ぶ"],
    "pt-BR": ["O jogo está aberto em outra aba.", "Jogar aqui"],
  };
  var channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(NAME) : null;
  var locks = navigator.locks;
  var owner = null;       // true / false once known
  var decided = [];       // callbacks waiting for that
  var letGo = null;       // releases the lock this tab holds
  var cover = null;

  function decide(owns) {
    owner = owns;
    window.jankenSaveOwner = owns;
    var waiting = decided;
    decided = [];
    waiting.forEach(function (f) { f(owns); });
    if (!owns) showCover();
  }

  /** Calls `then(owns)` once this tab knows whether it owns the save. */
  window.jankenWhenSaveOwnerKnown = function (then) {
    if (owner !== null) then(owner);
    else decided.push(then);
  };

  // The game's language (its stored preference), else the browser's.
  function texts() {
    var tag = "";
    try {
      tag = JSON.parse(new TextDecoder().decode(window.Module.FS.readFile("/data/prefs.json"))).Language || "";
    } catch (e) {
      // no preferences yet
    }
    var wanted = (tag ? [tag] : []).concat(navigator.languages || [navigator.language || "en"]);
    for (var i = 0; i < wanted.length; ++i) {
      var t = String(wanted[i]);
      if (TEXTS[t]) return TEXTS[t];
      var base = t.split("-")[0];
      if (base === "pt") return TEXTS["pt-BR"];
      if (TEXTS[base]) return TEXTS[base];
    }
    return TEXTS.en;
  }

  function showCover() {
    if (cover) return;
    // The game under the cover stays silent (tools/web/page_audio.js asks for no more either).
    var sdl = window.Module && window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === "running") sdl.audioContext.suspend().catch(function () {});
    var words = texts();
    cover = document.createElement("div");
    cover.id = "other-tab";
    var line = document.createElement("div");
    line.textContent = words[0];
    var button = document.createElement("button");
    button.id = "play-here";
    button.textContent = words[1];
    button.addEventListener("click", playHere);
    cover.appendChild(line);
    cover.appendChild(button);
    document.body.appendChild(cover);
  }

  // --- the owner ---
  function serve() {
    if (!channel) return;
    channel.addEventListener("message", function (event) {
      var m = event.data || {};
      if (!owner) return;
      if (m.type === "who-owns") channel.postMessage({ type: "owned" });
      if (m.type === "take") handOver();
    });
  }

  // Writes the last state, then lets go: from now on this tab writes nothing.
  function handOver() {
    var store = window.Module && window.Module.jankenStoreNow;
    var done = function () {
      owner = false;
      window.jankenSaveOwner = false;
      showCover();
      if (letGo) letGo();
      letGo = null;
      if (channel) channel.postMessage({ type: "released" });
    };
    if (store) store(done);
    else done();
  }

  // --- a tab that wants the save ---
  function playHere() {
    if (cover) cover.querySelector("button").disabled = true;
    var reload = function () { location.reload(); };
    if (locks) {
      // Given (the owner has written its last state and let go), the lock is let go at once for
      // the reloaded page to take.
      var given = false;
      locks.request(NAME, function () {
        given = true;
        reload();
      });
      // An owner that does not let go in time (a frozen tab) has it taken away.
      setTimeout(function () {
        if (!given) locks.request(NAME, { steal: true }, function () { reload(); });
      }, 5000);
      if (channel) channel.postMessage({ type: "take" });
    } else if (channel) {
      channel.addEventListener("message", function (event) {
        if ((event.data || {}).type === "released") reload();
      });
      channel.postMessage({ type: "take" });
      setTimeout(reload, 5000);
    } else {
      reload();
    }
  }

  if (locks) {
    locks.request(NAME, { ifAvailable: true }, function (lock) {
      if (!lock) {
        decide(false);
        return null;
      }
      decide(true);
      serve();
      return new Promise(function (resolve) { letGo = resolve; });
    }).catch(function (e) {
      // Taken by force (this tab did not answer): it must not write any more.
      console.warn("the saved game was taken over by another tab (" + (e && e.name) + ")");
      owner = false;
      window.jankenSaveOwner = false;
      showCover();
    });
  } else if (channel) {
    console.warn("no Web Locks here: the tabs agree over a BroadcastChannel who owns the saved game");
    var answered = false;
    channel.addEventListener("message", function (event) {
      if ((event.data || {}).type === "owned") answered = true;
    });
    channel.postMessage({ type: "who-owns" });
    setTimeout(function () {
      decide(!answered);
      if (!answered) serve();
    }, 300);
  } else {
    console.warn("no Web Locks and no BroadcastChannel here: every tab writes the saved game");
    decide(true);
  }
})();
