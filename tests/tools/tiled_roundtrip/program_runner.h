// Runs the Tiled command-line programs the test drives (tiled, tmxrasterizer): found on PATH,
// started together without a display (Qt's offscreen platform), each writing its output to
// its own log. Arguments are passed as an argument vector, never through a shell.
#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tiledtest {

// The path of an executable file of that name in a PATH folder; empty when there is none.
std::filesystem::path findOnPath(std::string_view program);

struct ProgramRun {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::filesystem::path log;      // receives its standard output and error
};

// Starts every run at once and waits for them all. Each gets QT_QPA_PLATFORM=offscreen and
// XDG_RUNTIME_DIR=runtimeDir (Qt wants a private one). Returns each run's fault, empty when
// it exited with status 0: it could not start, exited otherwise, died of a signal, or was
// still running after `limit` (then it is killed). A fault quotes the run's log.
std::vector<std::string> runAll(std::span<const ProgramRun> runs,
                                const std::filesystem::path& runtimeDir,
                                std::chrono::seconds limit);

}  // namespace tiledtest
