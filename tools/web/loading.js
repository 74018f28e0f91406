// The loading screen: downloads the game's three files itself (janken.js, janken.wasm,
// janken.data) so that it can say how many bytes and about how many seconds are left, compiles
// the WebAssembly while it arrives (the browser keeps the compiled code for the next visit), and
// starts the game once its code and data are in. The screen itself (the logo, inline in the
// page) shows from the page's first bytes.
"use strict";
(function () {
  var status = document.getElementById("status");
  var fill = document.getElementById("fill");
  var url = window.jankenBuildUrl || function (name) { return name; };
  // Each file's size as stored and compressed (written into the page by tools/web.sh).
  var meta = document.querySelector('meta[name="janken-sizes"]');
  var sizes = {};
  try { sizes = JSON.parse(meta && meta.content ? meta.content : "{}"); } catch (e) { /* sizes unknown: counted as they come */ }
  var FILES = ["janken.js", "janken.wasm", "janken.data"];

  // Bytes as the network carries them: a file's decoded bytes scaled by its compression ratio.
  var files = {};
  FILES.forEach(function (name) {
    var s = sizes[name] || {};
    files[name] = { plain: s.plain || 0, wire: s.br || s.plain || 0, got: 0 };
  });
  var firstByteAt = 0, failed = false;
  var fromWorker = !!(navigator.serviceWorker && navigator.serviceWorker.controller);

  function mb(bytes) { return (bytes / 1048576).toFixed(1); }
  function show() {
    if (failed) return;
    var wire = 0, got = 0;
    for (var name in files) {
      var f = files[name];
      wire += f.wire;
      got += f.plain ? Math.min(f.wire, f.wire * f.got / f.plain) : 0;
    }
    var fraction = wire ? got / wire : 0;
    fill.style.width = Math.round(Math.min(1, fraction) * 100) + "%";
    if (fromWorker) { status.textContent = "Starting…"; return; } // from the offline copy: no network
    if (got >= wire && wire) { status.textContent = "Starting…"; return; }
    var text = "Downloading " + mb(got) + " of " + mb(wire) + " MB";
    var seconds = (performance.now() - firstByteAt) / 1000;
    if (firstByteAt && seconds > 0.5 && got > 0) {
      var left = Math.ceil((wire - got) / (got / seconds));
      text += " · about " + left + " s left";
    }
    status.textContent = text;
  }

  // The screen follows the bytes once a frame, not once per piece of a file.
  var showing = false;
  function showSoon() {
    if (showing) return;
    showing = true;
    requestAnimationFrame(function () { showing = false; show(); });
  }

  function fail(error) {
    failed = true;
    console.error("the game could not load: " + (error && error.message ? error.message : error));
    status.textContent = "The game could not load. Check your connection and reload the page.";
    document.getElementById("loading").classList.add("failed");
  }

  // A file's response, read through a counter. With `whole`, the response itself comes back and a
  // copy of it is counted: the browser keeps the code it compiles from the very response of a
  // file it fetched (a made-up response has no address to keep it under), and reuses it next time.
  function download(name, whole) {
    return fetch(url(name)).then(function (response) {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      var f = files[name];
      var encoding = response.headers.get("content-encoding");
      var s = sizes[name] || {};
      if (!f.plain) f.plain = f.wire = Number(response.headers.get("content-length")) || 0;
      else f.wire = (encoding === "br" ? s.br : encoding === "gzip" ? s.gzip : s.plain) || f.plain;
      if (!response.body) return response;
      if (whole) {
        var copy = response.clone().body.getReader();
        var count = function () {
          return copy.read().then(function (part) {
            if (part.done) return;
            if (!firstByteAt) firstByteAt = performance.now();
            f.got += part.value.length;
            showSoon();
            return count();
          });
        };
        count().catch(function () { /* the response itself reports the failure */ });
        return response;
      }
      var reader = response.body.getReader();
      var counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (part) {
            if (part.done) { controller.close(); return; }
            if (!firstByteAt) firstByteAt = performance.now();
            f.got += part.value.length;
            showSoon();
            controller.enqueue(part.value);
          });
        },
      });
      return new Response(counted, { headers: { "content-type": response.headers.get("content-type") || "" } });
    });
  }

  show();
  // Marks on the page's timeline where loading went (tools/web/phone_visit.js reads them).
  function mark(name) { return function (value) { if (performance.mark) performance.mark("janken-" + name); return value; }; }
  var compiled = download("janken.wasm", true).then(function (response) { return WebAssembly.compileStreaming(response); })
    .then(mark("wasm-compiled"));
  window.Module.instantiateWasm = function (imports, receive) {
    compiled.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) { receive(instance, module); });
    }).catch(fail);
    return {};
  };
  Promise.all([
    download("janken.data").then(function (r) { return r.arrayBuffer(); }).then(mark("data-in")),
    download("janken.js").then(function (r) { return r.text(); }).then(mark("js-in")),
  ]).then(function (got) {
    var data = got[0];
    window.Module.getPreloadedPackage = function () { var d = data; data = null; return d; };
    var script = document.createElement("script");
    script.text = got[1];
    document.body.appendChild(script);
  }).catch(fail);
  compiled.catch(fail);
})();
