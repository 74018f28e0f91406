// Registers the service worker (sw.js) that keeps this build in the browser for playing with no
// network. It registers once the page has loaded what it fetches by itself, so that the worker's
// copies (mostly 304s of what the page has just loaded) do not share the network with the first
// frame. A page without a build id (tools/web/index.html opened as it is) registers none.
"use strict";
(function () {
  var build = document.querySelector('meta[name="janken-build"]');
  if (!("serviceWorker" in navigator) || !build || !build.content) return;
  function register() {
    navigator.serviceWorker.register("sw.js").catch(function (e) {
      console.warn("no offline copy of the game (" + e.message + ")");
    });
  }
  if (window.jankenLoadedAt !== undefined) register();
  else window.addEventListener("jankenloaded", register, { once: true });
})();

// The page asks for its build's files by the build's id, and the worker answers each request
// from the cache of that build: a page open on one build never gets a file of the next.
(function () {
  var meta = document.querySelector('meta[name="janken-build"]');
  var build = meta ? meta.content : "";
  window.jankenBuildUrl = function (name) {
    return build ? name + "?build=" + build : name;
  };
  window.Module.locateFile = function (name, prefix) {
    return window.jankenBuildUrl(prefix + name);
  };
})();
