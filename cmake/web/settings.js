// orrery in the browser: the user's config folder lives in the page's IndexedDB. It is read
// back before main() runs, so a program's boot finds the files its last visit saved, and each
// file a save writes is stored on its own, whole, in one transaction: two tabs of one game
// each store whole files, and the later save wins. Linked into a page with --js-library; a
// program that never saves leaves all of it out
mergeInto(LibraryManager.library, {
  $orreryconfig__deps: ["$FS", "$IDBFS"],
  $orreryconfig__postset: "addOnPreRun(orreryconfig.mount);",
  $orreryconfig: {
    // Where configfolder() points in the browser, whose HOME is /home/web_user
    root: "/home/web_user/.config",
    kept: 0,  // Files stored so far, told on standard error so a page's watcher can wait for one
    readseconds: 5,  // The longest main() waits for IndexedDB
    // Holds main() back until what IndexedDB keeps is in the folder; a browser without
    // IndexedDB (or one that refuses it) leaves the folder empty, and the program runs on, as
    // it does after readseconds of a read that never answers (a frame in a page of no origin)
    mount: function () {
      var root = orreryconfig.root;
      try {
        FS.mkdirTree(root);
        FS.mount(IDBFS, {}, root);
      } catch (e) {
        err("settings: " + root + " cannot be kept: " + e);
        return;
      }
      addRunDependency("orreryconfig");
      var waiting = true;
      var go = function (why) {
        if (!waiting) return;
        waiting = false;
        clearTimeout(late);
        if (why) err("settings: " + root + " " + why);
        removeRunDependency("orreryconfig");
      };
      var late = setTimeout(function () {
        go("was not read back within " + orreryconfig.readseconds + " s: the program runs without what was kept");
      }, orreryconfig.readseconds * 1000);
      try {
        FS.syncfs(true, function (e) { go(e ? "could not be read back: " + e : ""); });
      } catch (e) {
        go("could not be read back: " + e);
      }
    },
  },

  // Stores the file at `path` as it now is, with the folders above it, or its absence once it
  // has gone (a file put aside); files outside the kept folder are left alone
  orreryremember__deps: ["$orreryconfig", "$FS", "$IDBFS", "$PATH"],
  orreryremember: function (path) {
    var file = PATH.normalize(UTF8ToString(path));
    var root = orreryconfig.root;
    if (file.indexOf(root + "/") !== 0) return;
    var paths = [];
    for (var p = file; p !== root; p = PATH.dirname(p)) paths.unshift(p);
    var fail = function (why) { err("settings: " + file + " could not be kept: " + why); };
    IDBFS.getDB(root, function (e, db) {
      if (e) return fail(e);
      try {
        var transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
        var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        transaction.oncomplete = function () {
          err("settings: " + file + " kept, " + ++orreryconfig.kept + " so far");
        };
        transaction.onerror = function (event) {
          fail(transaction.error);
          event.preventDefault();
        };
        paths.forEach(function (p) {
          IDBFS.loadLocalEntry(p, function (missing, entry) {
            if (missing) store.delete(p);
            else store.put(entry, p);
          });
        });
        // Committed now rather than once the page next idles: a page that saves as it closes
        // (a program's suspend()) is gone before then, and its save with it
        if (transaction.commit) transaction.commit();
      } catch (e) {
        fail(e);
      }
    });
  },
});
