// Runs inside the game's script before main(): the player's folder (SDL keeps a game's files
// under /libsdl) is the browser's persistent storage, read in before the game starts and
// written back after every save (the store calls Module.persistFiles).
Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  FS.mkdir("/libsdl");
  FS.mount(IDBFS, {}, "/libsdl");
  addRunDependency("player-files");
  FS.syncfs(true, function (error) {
    if (error) console.warn("mainspring: the saved files could not be read: " + error);
    if (Module["onFilesLoaded"]) Module["onFilesLoaded"](FS);
    removeRunDependency("player-files");
  });
});

(function () {
  var writing = false;
  var again = false;
  // One copy at a time; a save made meanwhile is copied by a second one.
  Module["persistFiles"] = function () {
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) console.warn("mainspring: the saved files could not be stored: " + error);
      if (again) {
        again = false;
        Module["persistFiles"]();
      } else if (Module["onPersisted"]) {
        Module["onPersisted"]();
      }
    });
  };
})();
