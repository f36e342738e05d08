# Toolchain of the `web` preset: emscripten's own, found through the emcc on the PATH (or the
# EMSCRIPTEN variable), with Node as the runner of test programs. The libraries the web build
# links come from scripts/build-web (cmake/dependencies_web.cmake finds them).
if(DEFINED ENV{EMSCRIPTEN} AND NOT "$ENV{EMSCRIPTEN}" STREQUAL "")
  set(updraft_em_root "$ENV{EMSCRIPTEN}")
else()
  find_program(updraft_emcc emcc REQUIRED)
  file(REAL_PATH "${updraft_emcc}" updraft_emcc_real)
  get_filename_component(updraft_em_root "${updraft_emcc_real}" DIRECTORY)
endif()
if(NOT EXISTS "${updraft_em_root}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "No emscripten toolchain under ${updraft_em_root} (scripts/install-deps installs Debian's emscripten)")
endif()

# Node 18+ would fetch() the .wasm by its file path and fail; read it from disk instead.
find_program(updraft_node NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${updraft_node};--no-experimental-fetch" CACHE STRING "Runs wasm programs")

include("${updraft_em_root}/cmake/Modules/Platform/Emscripten.cmake")

# Emscripten's link step needs Node's acorn; Debian installs Node modules here.
set(updraft_node_path "$ENV{NODE_PATH}")
if(updraft_node_path STREQUAL "")
  set(updraft_node_path /usr/share/nodejs)
endif()
set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${updraft_node_path}")
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=${updraft_node_path}")
