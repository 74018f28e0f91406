// SDL sizes the canvas and its drawing by emscripten_get_device_pixel_ratio: the page's pixel
// ratio in use (tools/web/resolution.js) instead of the device's.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    if (typeof window.jankenPixelRatio === "function") return window.jankenPixelRatio();
    return (typeof devicePixelRatio === "number" && devicePixelRatio) || 1.0;
  },
});
