// The game's canvas follows the part of the page the player sees: it fills the visual viewport
// (the game letterboxes its own frame inside), its backing store is the CSS size times the pixel
// ratio in use, and the game lays itself out again after every change — a resized window,
// fullscreen on or off, a turned phone, the phone's browser bars showing or hiding.
//
// On a phone the game plays in landscape: the fullscreen button, and the first tap on the game,
// enter fullscreen and lock the screen in landscape. Where the browser refuses either, a phone
// held upright shows the turn-your-phone cover instead of a strip of game (a tap on it tries
// fullscreen again).
"use strict";
(function () {
  var canvas = document.getElementById("canvas");
  var turn = document.getElementById("turn");
  var fullscreenButton = document.getElementById("fullscreen");

  // The pixel ratio the canvas is drawn at. The one place that decides it.
  if (!window.jankenPixelRatio) window.jankenPixelRatio = function () { return window.devicePixelRatio || 1; };

  function isPhone() { return window.matchMedia("(pointer: coarse)").matches; }

  function visibleArea() {
    var v = window.visualViewport;
    var w = v ? v.width : window.innerWidth, h = v ? v.height : window.innerHeight;
    return { x: v ? Math.round(v.offsetLeft) : 0, y: v ? Math.round(v.offsetTop) : 0,
             w: Math.max(1, Math.round(w)), h: Math.max(1, Math.round(h)) };
  }

  var gameRunning = false; // the game has drawn its first frame: it takes sizes from here on
  var landscapeLocked = false;

  function layout() {
    var a = visibleArea();
    canvas.style.left = a.x + "px";
    canvas.style.top = a.y + "px";
    canvas.style.width = a.w + "px";
    canvas.style.height = a.h + "px";
    // SDL counts the window in CSS pixels and makes its backing store at the ratio in use
    // (its device pixel ratio is jankenPixelRatio(), tools/web/pixel_ratio.lib.js).
    var units = [Math.max(1, a.w), Math.max(1, a.h)];
    if (gameRunning && window.Module._janken_canvas_resized) window.Module._janken_canvas_resized(units[0], units[1]);
    // Before its start the game takes the canvas's CSS size by itself.
    var upright = isPhone() && a.h > a.w && !landscapeLocked;
    turn.style.display = upright ? "flex" : "none";
    fullscreenButton.style.visibility = upright ? "hidden" : "visible";
  }

  // Changes are laid out once, in the next animation frame (after SDL's own resize handling).
  var pending = false;
  function layoutSoon() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(function () {
      pending = false;
      layout();
    });
  }
  window.jankenLayout = layout;

  window.addEventListener("resize", layoutSoon);
  window.addEventListener("orientationchange", layoutSoon);
  document.addEventListener("fullscreenchange", function () {
    if (!document.fullscreenElement) landscapeLocked = false;
    layoutSoon();
  });
  document.addEventListener("visibilitychange", layoutSoon);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", layoutSoon);
    window.visualViewport.addEventListener("scroll", layoutSoon);
  }
  if (window.screen && screen.orientation && screen.orientation.addEventListener)
    screen.orientation.addEventListener("change", layoutSoon);

  var firstFrame = window.Module.onFirstFrame;
  window.Module.onFirstFrame = function () {
    gameRunning = true;
    layout();
    if (firstFrame) firstFrame();
  };

  // Fullscreen, and on a phone the landscape lock. Refusals leave the page as it is: the cover
  // shows while a phone is upright.
  function enterFullscreen() {
    var root = document.documentElement;
    if (!root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: "hide" }).then(function () {
      if (!isPhone() || !screen.orientation || !screen.orientation.lock) return;
      return screen.orientation.lock("landscape").then(function () {
        landscapeLocked = true;
        layoutSoon();
      });
    }).catch(function (e) {
      console.log("fullscreen or landscape refused: " + (e && e.message));
      layoutSoon();
    });
  }

  fullscreenButton.addEventListener("click", function () {
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else enterFullscreen();
    canvas.focus();
  });
  turn.addEventListener("click", enterFullscreen);
  // The first tap on the game: the browser counts it as the player's gesture.
  var firstTap = true;
  canvas.addEventListener("pointerup", function (e) {
    if (!firstTap || e.pointerType !== "touch" || !isPhone()) return;
    firstTap = false;
    if (!document.fullscreenElement) enterFullscreen();
  });

  layout();
})();
