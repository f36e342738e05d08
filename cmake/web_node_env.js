// Linked into the web build's programs that Node runs (tests, the command-line game): they see
// the host's folders at their own paths and Node's environment, as a desktop program would.
// The folders are NODEFS mounts on emscripten's in-memory root rather than NODERAWFS, whose
// standard streams cannot be duplicated (tests capture stderr through dup/dup2).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof process !== 'object' || !process.versions || !process.versions.node) return;
  var fs = require('fs');
  if (typeof ENV === 'object') {
    Object.assign(ENV, process.env);
    // getpid() is the same number in every WebAssembly process, so names made unique by it
    // are not: each process gets a temporary folder of its own instead, removed at exit.
    var os = require('os'), path = require('path');
    var tmp = fs.mkdtempSync(path.join(process.env.TMPDIR || os.tmpdir(), 'updraft-wasm-'));
    ENV['TMPDIR'] = tmp;
    process.on('exit', function () {
      fs.rmSync(tmp, { recursive: true, force: true });
    });
  }
  fs.readdirSync('/').forEach(function (name) {
    if (name === 'dev' || name === 'proc' || name === 'sys') return;
    var host = '/' + name;
    try {
      if (!fs.statSync(host).isDirectory()) return;
    } catch (e) {
      return;
    }
    try {
      FS.mkdir(host);
    } catch (e) {
      // already there (emscripten's own /tmp, /home): the mount covers it
    }
    FS.mount(NODEFS, { root: host }, host);
  });
  FS.chdir(process.cwd());
});
