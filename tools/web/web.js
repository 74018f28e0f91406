// The page around the game: the loading bar, the game's log in the console, the fullscreen
// button, the browser's Back button as the game's back key, and the notice shown once when the
// browser refuses to keep the saved game.
"use strict";
(function () {
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var status = document.getElementById("status");
  var fill = document.getElementById("fill");
  var notice = document.getElementById("notice");

  // Downloading is the first 70% of the bar, preparing (unpacking, the saved game) the rest.
  var downloaded = 0, dependencies = 0;
  function showProgress(fraction, text) {
    fill.style.width = Math.round(Math.max(0, Math.min(1, fraction)) * 100) + "%";
    if (text) status.textContent = text;
  }

  window.Module = {
    canvas: canvas,
    print: function (line) { console.log(line); },
    // The game logs "[   time] level message" lines; only its errors are the console's errors.
    printErr: function (line) {
      if (/^\[[ \d.]+\] error/.test(line)) console.error(line);
      else if (/^\[[ \d.]+\] warn/.test(line)) console.warn(line);
      else console.log(line);
    },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) {
        downloaded = Number(m[1]) / Number(m[2]);
        showProgress(0.7 * downloaded, "Downloading…");
      }
    },
    monitorRunDependencies: function (left) {
      dependencies = Math.max(dependencies, left);
      if (dependencies > 0) showProgress(0.7 + 0.3 * (dependencies - left) / dependencies, "Preparing…");
    },
    // Called by the game when its first frame is on the canvas.
    onFirstFrame: function () {
      showProgress(1);
      loading.style.display = "none";
      window.jankenFirstFrameAt = performance.now();
      loadFullFonts();
    },
    onStorageFailure: function (why) {
      if (notice.dataset.shown) return;
      notice.dataset.shown = "1";
      notice.textContent = "Your progress cannot be saved in this browser (" + why + ").";
      notice.style.display = "block";
      setTimeout(function () { notice.style.display = "none"; }, 8000);
    },
  };

  // The page starts with fonts cut down to the game's own texts; the full ones (every letter a
  // player may type in a name) come after the first frame and replace them under the same paths.
  function loadFullFonts() {
    Promise.all([fetch("fonts.json"), fetch("fonts.data")])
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
      .catch(function (e) { console.warn("full fonts not loaded (" + e.message + "); rare letters may not show"); });
  }

  document.getElementById("fullscreen").addEventListener("click", function () {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(function () {});
    canvas.focus();
  });

  // The Back button: one history entry stands in front of the page; going back from it is the
  // game's back key, and the entry is put back so the next Back is the game's too.
  history.replaceState({ janken: "page" }, "");
  history.pushState({ janken: "game" }, "");
  window.addEventListener("popstate", function () {
    if (window.Module._janken_browser_back) window.Module._janken_browser_back();
    history.pushState({ janken: "game" }, "");
  });
})();
