// Linked into the web build's programs that Node runs: they read their settings from the
// environment as on the desktop, so hand them Node's instead of emscripten's stand-in.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof process === 'object' && process.env) Object.assign(ENV, process.env);
});
