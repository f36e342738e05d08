// The page's own script: checks that this browser can run the game, downloads the program and
// the asset package with a progress bar, checks the package, starts the program, and shows
// readable messages instead of a blank canvas when something is missing or broken. It also
// does what only a page can: sound and motion permission on the first tap, the steering hint,
// the tilt-flip control, fullscreen with portrait lock.
(function () {
  'use strict';

  var PROGRAM = 'updraft.js';
  var WASM = 'updraft.wasm';
  var PACKAGE = 'updraft.data';

  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('canvas');
  var failed = false;

  // A readable message in place of the game; the first one stays (later ones are effects).
  function fail(text, fault) {
    if (failed) return;
    failed = true;
    $('loading').hidden = true;
    $('bar').hidden = true;
    canvas.hidden = true;
    $('error-text').textContent = text;
    $('error-fault').textContent = fault || '';
    $('error').hidden = false;
    window.updraftError = text + (fault ? '\n' + fault : '');
  }

  function status(text, fraction) {
    $('status').textContent = text;
    if (fraction !== undefined) {
      $('progress').firstElementChild.style.width = Math.round(Math.min(1, fraction) * 100) + '%';
    }
  }

  function webglWorks() {
    try {
      var c = document.createElement('canvas');
      return !!(window.WebGLRenderingContext &&
        (c.getContext('webgl') || c.getContext('experimental-webgl')));
    } catch (e) {
      return false;
    }
  }

  // WebGL is checked while everything else starts. A browser's first WebGL context starts its
  // GPU side, which takes a while (0.4-0.6 s in a fresh headless Chromium) and holds the thread
  // that asks: a worker asks with an OffscreenCanvas, so the page's thread downloads and starts
  // the program meanwhile, and the game's own context later finds the GPU side ready. Where
  // the worker cannot make one (no workers, no OffscreenCanvas, no WebGL in workers, a policy
  // refusing the worker), the page asks itself. A worker's yes is not the last word: Chromium
  // gives workers WebGL even where it is switched off for pages, and the program then refuses
  // to start without it (see fatal below). Resolves to whether WebGL works.
  function checkWebGL() {
    if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function' || !window.Blob ||
        !window.URL || !URL.createObjectURL) {
      return Promise.resolve().then(webglWorks);
    }
    return new Promise(function (resolve) {
      var url, worker, done = false;
      var answer = function (works) {
        if (done) return;
        done = true;
        if (worker) worker.terminate();
        if (url) URL.revokeObjectURL(url);
        resolve(works === true || webglWorks());
      };
      try {
        url = URL.createObjectURL(new Blob([
          'var works = false;' +
          'try { var c = new OffscreenCanvas(1, 1);' +
          ' works = !!(c.getContext("webgl") || c.getContext("experimental-webgl")); } catch (e) {}' +
          'postMessage(works);'], { type: 'text/javascript' }));
        worker = new Worker(url);
        worker.onmessage = function (e) { answer(e.data); };
        worker.onerror = function (e) {
          if (e && e.preventDefault) e.preventDefault();
          answer(false);
        };
      } catch (e) {
        answer(false);
      }
    });
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run the game: it has no WebAssembly.',
      'Use a current Chrome, Firefox, Safari or Edge (or turn WebAssembly back on).');
    return;
  }
  // The program uses WebAssembly's exception handling; a browser without it would call the
  // program damaged. The smallest module with a `try` block tells.
  var tryModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0,
    10, 7, 1, 5, 0, 6, 64, 11, 11]);
  if (!WebAssembly.validate(tryModule)) {
    fail('This browser is too old to run the game: its WebAssembly has no exception handling.',
      'Use Chrome or Edge 95 or later, Firefox 100 or later, or Safari 15.2 or later.');
    return;
  }
  // Downloads that a failed check makes useless are stopped.
  var stopDownloads = typeof AbortController === 'function' ? new AbortController() : null;
  var fetchOptions = { cache: 'no-cache' };
  if (stopDownloads) fetchOptions.signal = stopDownloads.signal;
  function noWebGL() {
    if (stopDownloads) stopDownloads.abort();
    fail('This browser cannot draw the game: WebGL is off or missing.',
      'Turn on hardware acceleration (or WebGL) in the browser\'s settings, or try another browser.');
  }

  // --- downloads with progress -------------------------------------------------------------
  var sizes = {}, loaded = {};
  function showProgress() {
    var got = 0, total = 0, known = true;
    for (var k in sizes) {
      got += loaded[k] || 0;
      if (sizes[k]) total += sizes[k]; else known = false;
    }
    var mb = (got / 1048576).toFixed(1);
    status(known && total ? 'Loading… ' + mb + ' MB of ' + (total / 1048576).toFixed(1) + ' MB'
                          : 'Loading… ' + mb + ' MB', known && total ? got / total : undefined);
  }

  function download(name) {
    sizes[name] = 0;
    loaded[name] = 0;
    return fetch(name, fetchOptions).then(function (response) {
      if (!response.ok) {
        throw new Error('Could not download ' + name + ' (HTTP ' + response.status + ' ' +
          response.statusText + ').');
      }
      var length = Number(response.headers.get('Content-Length')) || 0;
      // A compressed transfer's length is not the file's: show progress without a total.
      if (!response.headers.get('Content-Encoding')) sizes[name] = length;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer();
      }
      var reader = response.body.getReader(), chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var all = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            return all.buffer;
          }
          chunks.push(r.value);
          got += r.value.length;
          loaded[name] = got;
          showProgress();
          return pump();
        });
      }
      return pump();
    }, function (e) {
      throw new Error('Could not download ' + name + ' (' + (e && e.message || 'network error') + ').');
    });
  }

  // The program: compiled while it downloads where the browser can (its bytes counted on the
  // way for the progress bar), else compiled once it is all here.
  function downloadProgram() {
    sizes[WASM] = 0;
    loaded[WASM] = 0;
    return fetch(WASM, fetchOptions).then(function (response) {
      if (!response.ok) {
        throw new Error('Could not download ' + WASM + ' (HTTP ' + response.status + ' ' +
          response.statusText + ').');
      }
      if (!response.headers.get('Content-Encoding')) {
        sizes[WASM] = Number(response.headers.get('Content-Length')) || 0;
      }
      var damaged = function (e) {
        throw new Error(WASM + ' is damaged (' + (e && e.message || e) + ').');
      };
      if (typeof WebAssembly.compileStreaming !== 'function' || !response.body ||
          typeof ReadableStream !== 'function') {
        return response.arrayBuffer().then(function (bytes) {
          loaded[WASM] = bytes.byteLength;
          showProgress();
          return WebAssembly.compile(bytes).catch(damaged);
        });
      }
      var reader = response.body.getReader();
      var counted = new ReadableStream({
        pull: function (controller) {
          return reader.read().then(function (r) {
            if (r.done) { controller.close(); return; }
            loaded[WASM] += r.value.length;
            showProgress();
            controller.enqueue(r.value);
          });
        },
      });
      return WebAssembly.compileStreaming(
        new Response(counted, { headers: { 'Content-Type': 'application/wasm' } })).catch(damaged);
    }, function (e) {
      throw new Error('Could not download ' + WASM + ' (' + (e && e.message || 'network error') + ').');
    });
  }

  // --- what the program's C++ asks of the page (engine/backends/web/web_page.h) -------------
  var motionSeen = false, firstFrameAt = 0;
  // Milestones of the start, ms since navigation (read by the benchmarks).
  var times = window.updraftTimes = {};
  var page = {
    notice: function (text) {
      var n = $('notice');
      n.textContent = text;
      n.hidden = false;
    },
    fatal: function (text) {
      // A start that failed for want of WebGL (the program can reach its window before the
      // check answers, or past a worker's yes) says so in the page's words.
      if (!webglWorks()) {
        noWebGL();
        return;
      }
      fail('The game could not start.', text);
    },
    firstFrame: function () {
      firstFrameAt = performance.now();
      window.updraftFirstFrameMs = firstFrameAt;
      times.firstFrame = firstFrameAt;
      $('loading').hidden = true;
      canvas.focus();
      // No sensor after a moment (a desktop, a refused permission): say how to steer.
      setTimeout(function () { if (!motionSeen) showHint(); }, 2500);
    },
    milestone: function (name) {
      times[name] = performance.now();
    },
    motion: function (active) {
      motionSeen = motionSeen || active;
      $('hint').hidden = active;
      $('flip').hidden = !active;
    },
  };

  // The steering hint, for the device in hand; it steps aside after a while.
  function showHint() {
    var touchScreen = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
    var hint = $('hint');
    if (touchScreen) {
      hint.textContent = window.isSecureContext
        ? 'No tilt reached the page (motion not allowed?). Keys: \u2190 \u2192 or A / D.'
        : 'Tilt steering needs this page on HTTPS. Keys: \u2190 \u2192 or A / D.';
    }
    hint.hidden = false;
    setTimeout(function () { hint.hidden = true; }, 12000);
  }

  // --- the browser's rules: sound and motion only after a gesture ---------------------------
  function resumeSound() {
    var ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === 'suspended' && ctx.resume) ctx.resume();
  }
  ['pointerdown', 'pointerup', 'touchend', 'keydown'].forEach(function (type) {
    window.addEventListener(type, resumeSound, true);
  });
  // iOS asks for motion permission, and only from a tap's end or a click (not a pointer
  // event): asked once; a prompt the browser would not show is asked again on the next tap.
  var motionAsked = false;
  function askMotion() {
    if (motionAsked || !window.DeviceMotionEvent ||
        typeof DeviceMotionEvent.requestPermission !== 'function') return;
    motionAsked = true;
    DeviceMotionEvent.requestPermission().then(function (answer) {
      if (answer !== 'granted') showHint();
    }, function () {
      motionAsked = false;  // not allowed from this event: the next tap asks
    });
  }
  window.addEventListener('touchend', askMotion, true);
  window.addEventListener('click', askMotion, true);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // --- page controls ------------------------------------------------------------------------
  $('flip').addEventListener('click', function () {
    var flipped = Module._updraft_web_flip_tilt();
    $('flip').textContent = flipped ? 'Tilt flipped. Flip it back' : 'Tilt steers the wrong way? Flip it';
  });
  var root = document.documentElement;
  if (document.fullscreenEnabled && root.requestFullscreen) {
    $('fullscreen').hidden = false;
    $('fullscreen').addEventListener('click', function () {
      if (document.fullscreenElement) {
        document.exitFullscreen();
        return;
      }
      root.requestFullscreen().then(function () {
        // Portrait lock is only allowed in fullscreen, and not by every browser.
        if (screen.orientation && screen.orientation.lock) {
          screen.orientation.lock('portrait').catch(function () {});
        }
      }, function () {});
    });
  }

  // --- start --------------------------------------------------------------------------------
  // The program's script, fetched with the rest and run once they are here.
  function preloadProgramScript() {
    var link = document.createElement('link');
    if (!link.relList || !link.relList.supports || !link.relList.supports('preload')) return;
    link.rel = 'preload';
    link.as = 'script';
    link.href = PROGRAM;
    document.head.appendChild(link);
  }

  // SDL's Web Audio output takes the AudioContext it finds on Module.SDL2: made here while the
  // downloads run, since making one holds the thread a while (60 ms in a fresh Chromium).
  // Without one, SDL makes its own as before.
  function audioForSdl() {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (typeof Context !== 'function') return undefined;
    try {
      return { audioContext: new Context() };
    } catch (e) {
      return undefined;
    }
  }

  // Everything else of the start happens while the downloads run.
  status('Loading…', 0);
  var wasm = downloadProgram();
  var data = download(PACKAGE);
  preloadProgramScript();
  checkWebGL().then(function (works) {
    times.webglChecked = performance.now();
    if (!works) noWebGL();
  });
  var sound = audioForSdl();

  Promise.all([wasm, data]).then(function (got) {
    times.downloaded = performance.now();
    if (failed) return;
    var program = got[0], packageBytes = got[1];
    status('Starting…', 1);
    window.Module = {
      canvas: canvas,
      SDL2: sound,
      updraftPage: page,
      print: function (text) { console.log(text); },
      printErr: function (text) { console.warn(text); },
      locateFile: function (path) { return path; },
      instantiateWasm: function (imports, done) {
        WebAssembly.instantiate(program, imports).then(function (instance) {
          done(instance, program);
        }, function (e) {
          fail('The game could not start: ' + WASM + ' does not fit this page\'s ' + PROGRAM + '.',
            String(e && e.message || e));
        });
        return {};
      },
      // The asset package the program's loader would download: already here, and checked
      // against the size the program was built with.
      getPreloadedPackage: function (name, size) {
        if (name !== PACKAGE) {
          fail('The game could not start: it asked for ' + name + ' instead of ' + PACKAGE + '.');
          return new ArrayBuffer(0);
        }
        if (packageBytes.byteLength !== size) {
          fail('The game could not start: its asset package ' + PACKAGE + ' is damaged.',
            PACKAGE + ' has ' + packageBytes.byteLength + ' bytes; this version of the game needs ' +
            size + '. Reload the page; if this stays, the site has a broken copy.');
          throw new Error(PACKAGE + ': wrong size');
        }
        return packageBytes;
      },
      onRuntimeInitialized: function () { times.main = performance.now(); },
      onAbort: function (what) {
        fail('The game stopped because of an error.', String(what || ''));
      },
    };
    var script = document.createElement('script');
    script.src = PROGRAM;
    script.onerror = function () {
      fail('The game could not start.', 'Could not download ' + PROGRAM + '.');
    };
    document.body.appendChild(script);
  }).catch(function (e) {
    fail('The game could not start.', String(e && e.message || e));
  });
})();
