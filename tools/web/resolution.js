// The pixel ratio the game draws at, which the canvas's sizing (tools/web/viewport.js) and SDL
// (tools/web/pixel_ratio.lib.js) ask for:
// the device's own, capped at 2 (the art stays sharp at 2, and a phone at 3 fills 2.25 times
// fewer pixels a frame), and lowered while frames run late, raised again once they keep their
// time (dynamic resolution). A change lays the canvas out again as a window resize does: the
// canvas gets its new backing store and the game its drawing size, while the art already made
// stays as it is (it is drawn scaled), so a step costs no rasterizing.
"use strict";
(function (global) {
  var MAX_PIXEL_RATIO = 2;
  var MIN_PIXEL_RATIO = 0.5;  // CSS pixels drawn at most 2 screen pixels wide, as consoles go down to half
  var STEP = 0.8;             // each step down draws 36 % fewer pixels at least,
  var BIGGEST_STEP = 0.5;     // and 75 % at most: frames far too slow take a bigger step
  var WINDOW_MS = 500;        // frames judged together: half a second of them,
  var WINDOW_FRAMES = 3;      // and at least this many
  var LATE_MS = 1000 / 55;    // a median frame slower than this is late
  var ON_TIME_MS = 1000 / 58; // a median frame this fast keeps its time
  var FIRST_RAISE_WINDOWS = 6; // on-time windows (3 s) before a step up is tried
  var LONGEST_MS = 1000;      // a longer gap is not the pace (a hidden tab, a stall of the page's own)

  /**
   * The scale chosen from frame intervals: `frame(ms)` takes the time since the last frame and
   * returns true when the scale changed. A step up that makes frames late again is taken back,
   * and the next try waits twice as long (up to a minute), so the scale does not swing.
   */
  function ResolutionController(maxScale, minScale) {
    this.maxScale = maxScale;
    this.minScale = minScale;
    this.scale = maxScale;
    this.intervals = [];
    this.spanMs = 0;
    this.onTime = 0;
    this.raiseAfter = FIRST_RAISE_WINDOWS;
    this.justRaised = false;
  }
  ResolutionController.prototype.frame = function (ms) {
    if (!(ms > 0) || ms > LONGEST_MS) return false;
    this.intervals.push(ms);
    this.spanMs += ms;
    if (this.spanMs < WINDOW_MS || this.intervals.length < WINDOW_FRAMES) return false;
    var sorted = this.intervals.slice().sort(function (a, b) { return a - b; });
    var median = sorted[sorted.length >> 1];
    this.intervals = [];
    this.spanMs = 0;
    if (median > LATE_MS) {
      this.onTime = 0;
      if (this.justRaised) this.raiseAfter = Math.min(this.raiseAfter * 2, 120);
      this.justRaised = false;
      // A frame's cost follows its pixels (the scale squared): the step that would bring this
      // median just under the limit, within STEP and BIGGEST_STEP.
      var step = Math.min(STEP, Math.max(BIGGEST_STEP, 0.95 * Math.sqrt(LATE_MS / median)));
      var lower = Math.max(this.minScale, this.scale * step);
      if (lower >= this.scale) return false;
      this.scale = lower;
      return true;
    }
    if (median <= ON_TIME_MS && this.scale < this.maxScale && ++this.onTime >= this.raiseAfter) {
      this.onTime = 0;
      this.justRaised = true;
      this.scale = Math.min(this.maxScale, this.scale / STEP);
      return true;
    }
    if (median <= ON_TIME_MS) this.justRaised = false;
    return false;
  };

  global.JankenResolutionController = ResolutionController;
  if (typeof global.window === "undefined") return; // loaded by a test

  function deviceRatio() {
    return Math.min(global.devicePixelRatio || 1, MAX_PIXEL_RATIO);
  }
  var controller = null;
  global.jankenPixelRatio = function () {
    var ratio = deviceRatio();
    return controller ? Math.min(ratio, controller.scale) : ratio;
  };

  // Judged from the game's first frame on (the loading before it is not the game's pace).
  var last = 0;
  function tick(now) {
    // Tests that compare sizes ask for the device's ratio alone (tests/web/harness.js).
    if (global.jankenFixedResolution) controller = null;
    else if (global.document.hidden) last = 0; // no frames to judge, and none late
    else if (global.jankenFirstFrameAt !== undefined) {
      if (!controller) controller = new ResolutionController(deviceRatio(), Math.min(MIN_PIXEL_RATIO, deviceRatio()));
      if (last && controller.frame(now - last)) global.dispatchEvent(new Event("resize"));
      last = now;
    }
    global.requestAnimationFrame(tick);
  }
  global.requestAnimationFrame(tick);
  // A device ratio that changes (a window moved to another screen, the page zoomed) starts over.
  global.addEventListener("resize", function (event) {
    if (event.isTrusted && controller && controller.maxScale !== deviceRatio()) controller = null;
  });
})(typeof window !== "undefined" ? window : globalThis);
