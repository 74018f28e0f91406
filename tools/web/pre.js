// Runs before the game: the saved game's folder is IndexedDB's, read in before main() starts.
// The game's stores copy back only what this tab changed since it last read or wrote the folder
// (a file another tab wrote meanwhile stays as that tab left it), one store at a time, and only
// while this tab owns the saved game (tools/web/save_owner.js).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/data");
  var mount = FS.mount(IDBFS, {}, "/data").mount;
  var known = {}; // path → modification time, as this tab last read or wrote it

  function remember(done) {
    IDBFS.getLocalSet(mount, function (err, local) {
      if (!err) {
        known = {};
        for (var path in local.entries) known[path] = local.entries[path].timestamp;
      }
      done(err);
    });
  }

  function storeChanged(done) {
    IDBFS.getLocalSet(mount, function (err, local) {
      if (err) return done(err);
      IDBFS.getDB(mount.mountpoint, function (err, db) {
        if (err) return done(err);
        // What IndexedDB held as far as this tab knows: only the differences are written.
        var before = {};
        for (var path in known) before[path] = { timestamp: known[path] };
        IDBFS.reconcile(local, { type: "remote", db: db, entries: before }, function (err) {
          if (!err) {
            known = {};
            for (var path in local.entries) known[path] = local.entries[path].timestamp;
          }
          done(err);
        });
      });
    });
  }

  var queue = Promise.resolve();
  function store(done) {
    queue = queue.then(function () {
      return new Promise(function (resolve) {
        var finish = function (err) {
          if (err && Module.onStorageFailure) Module.onStorageFailure(String(err));
          resolve();
          if (done) done(err);
        };
        var whenKnown = window.jankenWhenSaveOwnerKnown || function (then) { then(true); };
        whenKnown(function (owns) {
          // A tab that does not own the saved game never writes it.
          if (owns && window.jankenSaveOwner !== false) storeChanged(finish);
          else finish(null);
        });
      });
    });
  }
  Module.jankenStoreFiles = function () {
    store(function (err) { Module._janken_files_synced(err ? 1 : 0); });
  };
  Module.jankenStoreNow = function (done) { store(function () { done(); }); };

  addRunDependency("saved-game");
  FS.syncfs(true, function (err) {
    if (err && Module.onStorageFailure) Module.onStorageFailure(String(err));
    remember(function () { removeRunDependency("saved-game"); });
  });
});
