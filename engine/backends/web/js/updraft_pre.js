// Runs inside the program's script before main() (--pre-js): mounts the saves folder on the
// browser's IndexedDB and fills it from there, holding main() back until that is done, so
// the settings store opens on the player's saved file. Where IndexedDB is unavailable (some
// private modes) or fails, main() still runs and the saves live in memory for the page.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  Module['updraftSavesReady'] = false;
  if (typeof indexedDB === 'undefined' || indexedDB === null) return;
  try {
    FS.mkdir('/saves');
    FS.mount(IDBFS, {}, '/saves');
  } catch (e) {
    console.warn('Updraft: no storage folder:', e);
    return;
  }
  addRunDependency('updraft-saves');
  try {
    FS.syncfs(true, function(err) {
      if (err) console.warn('Updraft: the browser\'s storage cannot be read:', err);
      Module['updraftSavesReady'] = !err;
      removeRunDependency('updraft-saves');
    });
  } catch (e) {
    console.warn('Updraft: the browser\'s storage cannot be read:', e);
    removeRunDependency('updraft-saves');
  }
});
