// The page around the game: the game's log in the console, history entries per screen so that
// the browser's Back button is the game's back key, and the notice shown once when the browser
// refuses to keep the saved game.
"use strict";
(function () {
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var notice = document.getElementById("notice");
  // The assets that come after the first frame: path → [offset, length] in later.data.
  var later = {};
  try { later = JSON.parse((document.querySelector('meta[name="janken-later"]') || {}).content || "{}"); } catch (e) { later = {}; }

  window.Module = {
    canvas: canvas,
    print: function (line) { console.log(line); },
    // The game logs "[   time] level message" lines; only its errors are the console's errors.
    printErr: function (line) {
      if (/^\[[ \d.]+\] error/.test(line)) console.error(line);
      else if (/^\[[ \d.]+\] warn/.test(line)) console.warn(line);
      else console.log(line);
    },
    // The code and data are in and main() starts: from here to the first frame is the game's own start.
    // The game hears which files come after its first frame, so that what it loads of them
    // meanwhile is filled in when they arrive.
    onRuntimeInitialized: function () {
      if (performance.mark) performance.mark("janken-main");
      var paths = Object.keys(later);
      if (paths.length) window.Module.ccall("janken_files_expected", null, ["string"], [paths.join("\n")]);
    },
    // Called by the game when its first frame is on the canvas.
    onFirstFrame: function () {
      loading.style.display = "none";
      window.jankenFirstFrameAt = performance.now();
      loadLaterFiles().then(loadFullFonts);
    },
    onStorageFailure: function (why) {
      if (notice.dataset.shown) return;
      notice.dataset.shown = "1";
      notice.textContent = "Your progress cannot be saved in this browser (" + why + ").";
      notice.style.display = "block";
      setTimeout(function () { notice.style.display = "none"; }, 8000);
    },
  };

  // What the menu does not need (the voices, the fight music) comes right after the first frame,
  // before the full fonts. A failed fetch is tried again (at once when the browser says it is back
  // online), up to a few times; after that the game plays those sounds as silence.
  function loadLaterFiles() {
    if (!Object.keys(later).length) return Promise.resolve();
    var tries = 0;
    function attempt() {
      return fetch(jankenBuildUrl("later.data"))
        .then(function (response) {
          if (!response.ok) throw new Error("HTTP " + response.status);
          return response.arrayBuffer();
        })
        .then(function (bytes) {
          var FS = window.Module.FS;
          for (var path in later) {
            FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
            FS.writeFile(path, new Uint8Array(bytes, later[path][0], later[path][1]));
          }
        })
        .catch(function (e) {
          if (++tries >= 4) { console.warn("the voices and fight music did not load (" + e.message + ")"); return; }
          return new Promise(function (resolve) {
            var done = false;
            function again() { if (done) return; done = true; window.removeEventListener("online", again); resolve(attempt()); }
            window.addEventListener("online", again);
            setTimeout(again, 3000 * tries);
          });
        });
    }
    return attempt().then(function () {
      window.Module._janken_files_arrived();
      window.jankenLaterFilesAt = performance.now();
    });
  }

  // The page starts with fonts cut down to the game's own texts; the full ones (every letter a
  // player may type in a name) come after the first frame and replace them under the same paths.
  function loadFullFonts() {
    Promise.all([fetch(jankenBuildUrl("fonts.json")), fetch(jankenBuildUrl("fonts.data"))])
      .then(function (got) {
        if (!got[0].ok || !got[1].ok) throw new Error("HTTP " + got[0].status + "/" + got[1].status);
        return Promise.all([got[0].json(), got[1].arrayBuffer()]);
      })
      .then(function (got) {
        var index = got[0], bytes = got[1];
        for (var path in index)
          window.Module.FS.writeFile(path, new Uint8Array(bytes, index[path][0], index[path][1]));
        window.Module._janken_fonts_arrived();
        window.jankenFullFontsAt = performance.now();
      })
      .catch(function (e) { console.warn("full fonts not loaded (" + e.message + "); rare letters may not show"); })
      .then(function () {
        // Everything the page fetches by itself is in.
        window.jankenLoadedAt = performance.now();
        window.dispatchEvent(new Event("jankenloaded"));
      });
  }

  // The Back button. The game says how many back-key presses lead from its screen to the first
  // one (jankenHistoryDepth); the page keeps that many history entries in front of its own,
  // numbered 1, 2, …: a step forward pushes one, a step back is taken back with history.go.
  // The browser's Back is then the game's back key; the game tells its depth again after it,
  // so a back key that led nowhere (a pop-up closed, the exit dialog opened, a door transition
  // under way) gets its entry back and the next Back is the game's again. The browser's
  // Forward leads nowhere in a game: the page goes back to where the game is.
  var at = 0;            // the entry the page stands on
  var wanted = 0;        // the depth the game asked for last
  var travelling = false; // a history.go of the page's own is under way
  function settle() {
    if (travelling) return;
    if (wanted > at) {
      while (at < wanted) history.pushState({ janken: ++at }, "");
    } else if (wanted < at) {
      travelling = true;
      history.go(wanted - at);
    }
  }
  window.Module.jankenHistoryDepth = function (depth) {
    wanted = depth;
    settle();
  };
  history.replaceState({ janken: 0 }, "");
  window.addEventListener("popstate", function (event) {
    var depth = event.state && typeof event.state.janken === "number" ? event.state.janken : 0;
    var wasAt = at;
    at = depth;
    if (travelling) {
      travelling = false;
    } else if (depth < wasAt && window.Module._janken_browser_back) {
      window.Module._janken_browser_back();
      return; // the game answers with its depth after the frame that took the key
    }
    settle();
  });
})();
