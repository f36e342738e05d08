// The page's side of engine/backends/web/web_page.h, linked with --js-library. The page's own
// script (web/page/loader.js) puts its user-facing hooks on Module.updraftPage; without a page
// (Node) the calls fall back to the console or do nothing. The saves folder is mounted and
// filled by updraft_pre.js before main() runs.
mergeInto(LibraryManager.library, {
  updraft_page_saves_ready: function() {
    return Module['updraftSavesReady'] ? 1 : 0;
  },

  updraft_page_sync_saves: function(done, arg) {
    var finish = function(ok) {
      {{{ makeDynCall('vii', 'done') }}}(ok ? 1 : 0, arg);
    };
    try {
      FS.syncfs(false, function(err) {
        if (err) console.warn('Updraft: saving to the browser\'s storage failed:', err);
        finish(!err);
      });
    } catch (e) {
      console.warn('Updraft: saving to the browser\'s storage failed:', e);
      // Asynchronously, like a real sync, so the caller's state is consistent.
      setTimeout(function() { finish(false); }, 0);
    }
  },

  updraft_page_on_leave: function(fn, arg) {
    var call = function() { {{{ makeDynCall('vi', 'fn') }}}(arg); };
    window.addEventListener('pagehide', call);
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') call();
    });
  },

  updraft_page_apple_mobile: function() {
    if (typeof navigator === 'undefined') return 0;
    var ua = navigator.userAgent || '';
    // iPadOS reports itself as a Mac; a Mac has no touch screen.
    var ipad = /Macintosh/.test(ua) && navigator.maxTouchPoints > 1;
    return (/iPhone|iPad|iPod/.test(ua) || ipad) ? 1 : 0;
  },

  updraft_page_screen_angle: function() {
    if (typeof screen !== 'undefined' && screen.orientation &&
        typeof screen.orientation.angle === 'number') {
      return screen.orientation.angle;
    }
    if (typeof window !== 'undefined' && typeof window.orientation === 'number') {
      return window.orientation;  // older Safari
    }
    return 0;
  },

  updraft_page_query: function(name) {
    if (typeof location === 'undefined') return 0;
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var p = _malloc(size);
    stringToUTF8(value, p, size);
    return p;
  },
  updraft_page_query__deps: ['malloc'],

  updraft_page_open: function(url) {
    // noopener: the new page gets no handle on the game's window.
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
  },

  updraft_page_notice: function(text) {
    var page = Module['updraftPage'];
    if (page && page.notice) page.notice(UTF8ToString(text));
    else console.log(UTF8ToString(text));
  },

  updraft_page_fatal: function(text) {
    var page = Module['updraftPage'];
    if (page && page.fatal) page.fatal(UTF8ToString(text));
    else console.error(UTF8ToString(text));
  },

  // SDL's Web Audio back end calls emscripten's autoResumeAudioContext and dynCall from its own JS, which
  // the linker cannot see: pull it in here.
  updraft_page_first_frame__deps: ['$autoResumeAudioContext', '$dynCall'],
  updraft_page_first_frame: function() {
    var page = Module['updraftPage'];
    if (page && page.firstFrame) page.firstFrame();
  },

  updraft_page_milestone: function(name) {
    var page = Module['updraftPage'];
    if (page && page.milestone) page.milestone(UTF8ToString(name));
  },

  updraft_page_motion: function(active) {
    var page = Module['updraftPage'];
    if (page && page.motion) page.motion(!!active);
  },
});
