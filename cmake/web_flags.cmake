# Compile and link flags of the web build, included before the libraries built here
# (GoogleTest) so that everything uses one exception model. Every program is single-threaded
# with C++ exceptions and a growing heap.
#
# Exceptions are WebAssembly's own (-fwasm-exceptions): a call that may throw costs nothing
# until something throws. Emscripten's JavaScript-emulated kind (-fexceptions) sends every such
# call out through a JavaScript trampoline (docs/decisions.md); emscripten ships the system
# libraries built for native exceptions (libc++-except, libc++abi-except). Browsers have them
# since Chrome 95, Firefox 100 and Safari 15.2; the page says so to an older one.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
# Binaryen's optimizer would inline every function that has one caller, whatever its size: the
# start-up's loaders ended up in a few functions of 10-27 KB that run once, long enough for V8
# to compile them again with its optimizing tier, for nothing (no call comes after). Left
# apart, the start of a replay under Node costs 0.55 s instead of 0.71 s (docs/benchmarks.md).
add_link_options(-sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=0)

# Programs run by Node (tests, the command-line game) see the real file system and
# environment; a target with the property UPDRAFT_BROWSER set is a page's program instead and
# brings its own flags.
function(updraft_web_program_flags target)
  set(node_program "$<NOT:$<BOOL:$<TARGET_PROPERTY:UPDRAFT_BROWSER>>>")
  target_link_options(${target} INTERFACE
    "$<${node_program}:-lnodefs.js;-sFORCE_FILESYSTEM=1;-sEXIT_RUNTIME=1;--pre-js;${PROJECT_SOURCE_DIR}/cmake/web_node_env.js>")
endfunction()
