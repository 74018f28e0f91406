// Runs before the game: the saved game's folder is IndexedDB's, read in before main() starts.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  FS.mount(IDBFS, {}, "/data");
  addRunDependency("saved-game");
  FS.syncfs(true, function (err) {
    if (err && Module.onStorageFailure) Module.onStorageFailure(String(err));
    removeRunDependency("saved-game");
  });
});
