// The pixel ratio the game draws at, the one thing the page's canvas sizing and the game's
// drawing size ask for (SDL through tools/web/pixel_ratio.lib.js): the device's own, capped at 2.
// The art stays sharp at 2, and a phone at 3 fills 2.25 times fewer pixels a frame.
"use strict";
(function () {
  var MAX_PIXEL_RATIO = 2;
  window.jankenPixelRatio = function () {
    return Math.min(window.devicePixelRatio || 1, MAX_PIXEL_RATIO);
  };
})();
