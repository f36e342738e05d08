// DesktopOptions: the command line of the updraft program, parsed and checked.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/backends/headless/headless_runner.h"
#include "engine/core/math.h"

namespace updraft {

struct DesktopOptions {
    bool fullscreen = false;
    std::optional<eng::Size> window;  // --window WxH
    std::optional<std::filesystem::path> dataDir;
    bool mute = false;
    std::optional<std::filesystem::path> assetsDir;
    bool headless = false;
    std::optional<double> seconds;  // game seconds to run (headless default: kHeadlessSeconds)
    std::vector<eng::Screenshot> screenshots;
    std::optional<std::filesystem::path> report;
    std::optional<std::filesystem::path> script;
    std::optional<std::string> moreGamesUrl;
    // The simulation tools (docs/sim.md): the bot and its limits, input logs.
    bool autopilot = false;
    std::optional<double> reaction;     // --reaction S
    std::optional<double> maxTilt;      // --max-tilt G
    std::optional<std::string> policy;  // --policy revive|replay|mixed
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;

    static constexpr double kHeadlessSeconds = 10;
    double headlessSeconds() const { return seconds.value_or(kHeadlessSeconds); }
};

// What to do after reading the command line: run with `options`, or exit with `exitCode`
// after printing `message` (help or version to stdout when exitCode is 0, else the error to
// stderr).
struct CommandLine {
    std::optional<DesktopOptions> options;
    int exitCode = 0;
    std::string message;
};

// args: the program's arguments, argv[0] first.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Whether a --more-games-url value may be handed to the desktop's opener: http(s) only, no
// spaces or control characters (it must never be taken for an option or a local file).
bool isOpenableUrl(std::string_view url);

}  // namespace updraft
