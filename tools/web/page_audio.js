// The game's sound in the page. Browsers start an AudioContext suspended and let it run only
// after a gesture of the player's; a touchstart is not one (a touchend is), and the mouse events
// that would follow a tap are suppressed by the game's touch handling. So every touchend,
// pointerup, click and keydown asks the context to resume, until it runs.
// A hidden tab is silent: the context is suspended while the page is hidden and resumed when the
// player comes back.
"use strict";
(function () {
  function context() {
    var sdl = window.Module && window.Module.SDL2;
    return sdl && sdl.audioContext;
  }

  function resume() {
    var ctx = context();
    // Hidden, or covered because another tab plays: silent.
    if (!ctx || ctx.state === "running" || document.hidden || window.jankenSaveOwner === false) return;
    ctx.resume().catch(function () {}); // refused: the next gesture asks again
  }
  ["touchend", "pointerup", "click", "keydown"].forEach(function (name) {
    document.addEventListener(name, resume, true);
  });

  document.addEventListener("visibilitychange", function () {
    var ctx = context();
    if (!ctx) return;
    if (document.hidden) {
      if (ctx.state === "running") ctx.suspend().catch(function () {});
    } else {
      resume(); // allowed once the page has had a gesture; otherwise the next tap does it
    }
  });
})();
