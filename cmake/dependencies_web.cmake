# The web build's libraries: compiled from Debian's sources by scripts/build-web into the user's
# cache folder (it writes the list of their folders this file reads), plus the header-only ones
# and GoogleTest from the installed Debian packages. Targets carry the desktop build's names, so
# the modules' CMakeLists need no web case.
if(DEFINED ENV{UPDRAFT_WEB_CACHE} AND NOT "$ENV{UPDRAFT_WEB_CACHE}" STREQUAL "")
  set(updraft_web_cache "$ENV{UPDRAFT_WEB_CACHE}")
elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(updraft_web_cache "$ENV{XDG_CACHE_HOME}/updraft-web")
else()
  set(updraft_web_cache "$ENV{HOME}/.cache/updraft-web")
endif()
set(UPDRAFT_WEB_DEPS_FILE "${updraft_web_cache}/web-deps-em${EMSCRIPTEN_VERSION}.cmake"
  CACHE FILEPATH "The list of the web build's library folders (written by scripts/build-web)")
if(NOT EXISTS "${UPDRAFT_WEB_DEPS_FILE}")
  message(FATAL_ERROR "${UPDRAFT_WEB_DEPS_FILE} is missing: run scripts/build-web --deps-only first")
endif()
include("${UPDRAFT_WEB_DEPS_FILE}")

# One static library from a folder scripts/build-web filled; deps are further targets.
function(updraft_web_library target prefix lib include_subdir)
  if(NOT EXISTS "${prefix}/lib/${lib}")
    message(FATAL_ERROR "${prefix}/lib/${lib} is missing: run scripts/build-web --deps-only")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include${include_subdir}"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

updraft_web_library(ZLIB::ZLIB "${UPDRAFT_WEB_ZLIB_PREFIX}" libz.a "")
updraft_web_library(PkgConfig::ZSTD "${UPDRAFT_WEB_LIBZSTD_PREFIX}" libzstd.a "")
updraft_web_library(SQLite::SQLite3 "${UPDRAFT_WEB_SQLITE3_PREFIX}" libsqlite3.a "")
updraft_web_library(pugixml::pugixml "${UPDRAFT_WEB_PUGIXML_PREFIX}" libpugixml.a "")
updraft_web_library(PkgConfig::SDL2 "${UPDRAFT_WEB_LIBSDL2_PREFIX}" libSDL2.a "/SDL2")
updraft_web_library(PkgConfig::SDL2_IMAGE "${UPDRAFT_WEB_LIBSDL2_IMAGE_PREFIX}" libSDL2_image.a "/SDL2"
  PkgConfig::SDL2)
updraft_web_library(PkgConfig::SDL2_MIXER "${UPDRAFT_WEB_LIBSDL2_MIXER_PREFIX}" libSDL2_mixer.a "/SDL2"
  PkgConfig::SDL2)

# Header-only libraries from their Debian packages: each gets a folder holding only its own
# headers, since /usr/include itself would put the host's C library before emscripten's.
function(updraft_web_headers target)
  set(dir "${PROJECT_BINARY_DIR}/host-headers/${target}")
  string(REPLACE "::" "_" dir "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  foreach(sub ${ARGN})
    if(NOT EXISTS "/usr/include/${sub}")
      message(FATAL_ERROR "/usr/include/${sub} is missing (scripts/install-deps installs it)")
    endif()
    file(CREATE_LINK "/usr/include/${sub}" "${dir}/${sub}" SYMBOLIC)
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${dir}")
endfunction()
updraft_web_headers(nlohmann_json::nlohmann_json nlohmann)
updraft_web_headers(CLI11::CLI11 CLI)

# Single-threaded: the page owns the only thread, and no SharedArrayBuffer is needed.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

if(UPDRAFT_BUILD_TESTS)
  # Debian's googletest package installs its sources; build them here with our compiler.
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${PROJECT_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  # (its CMakeLists defines the GTest:: names the tests link)
  include(GoogleTest)
endif()
