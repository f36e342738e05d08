// What the store's tests share about files and builds: a file's bytes, and whether this build
// has threads (the browser's has none, so its stores never use the side file).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace test
