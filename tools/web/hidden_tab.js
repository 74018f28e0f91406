// A hidden tab gets no animation frames, so the game's frames stop; the moment it is hidden the
// game is given one frame (a single-mode level comes back to its pause menu, and what the climb
// has earned is saved at once: a closed tab is never told more). Its timers still run,
// throttled: while the page is hidden a timer works the network as the frames did, so an online
// game keeps its connection and answers the server.
// When the browser is about to freeze the page (no timers either), every connection is closed
// cleanly at once, so the server starts holding the player's seat now rather than at its ping
// time-out; waking up, and the browser's `online` event, reconnect at once.
"use strict";
(function () {
  var timer = null;
  function call(name) {
    var f = window.Module && window.Module[name];
    if (typeof f === "function" && window.jankenFirstFrameAt !== undefined) f();
  }

  document.addEventListener("visibilitychange", function () {
    if (document.hidden) {
      // The last moment a closed tab surely runs: the game books what it keeps (a climb's coins).
      call("_janken_page_hidden");
      if (timer === null) timer = setInterval(function () { call("_janken_hidden_tick"); }, 250);
    } else if (timer !== null) {
      clearInterval(timer);
      timer = null;
    }
  });
  document.addEventListener("freeze", function () { call("_janken_network_suspend"); });
  document.addEventListener("resume", function () { call("_janken_network_retry_now"); });
  window.addEventListener("online", function () { call("_janken_network_retry_now"); });
})();
