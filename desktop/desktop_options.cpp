#include "desktop/desktop_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/from_chars.h"

namespace updraft {
namespace {

constexpr int kMinWindow = 64;
constexpr int kMaxWindow = 16384;
// A bot slower than this is not a player; a phone lying flat reads at most 1 g.
constexpr double kMaxReaction = 2;
constexpr double kMaxTilt = 1;

bool parseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseNumber(std::string_view s, double& out) {
    auto [p, ec] = eng::fromChars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

std::optional<eng::Size> parseWindow(std::string_view s) {
    const std::size_t x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    int w = 0, h = 0;
    if (!parseInt(s.substr(0, x), w) || !parseInt(s.substr(x + 1), h)) return std::nullopt;
    if (w < kMinWindow || h < kMinWindow || w > kMaxWindow || h > kMaxWindow) return std::nullopt;
    return eng::Size{static_cast<float>(w), static_cast<float>(h)};
}

CommandLine fail(const std::string& what) {
    return {std::nullopt, 2, "updraft: " + what + " (see --help)"};
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    const bool scheme = url.starts_with("https://") || url.starts_with("http://");
    if (!scheme || url.size() <= 8) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    DesktopOptions o;
    std::string window, dataDir, assetsDir, report, script, url;
    std::vector<std::string> shots;
    double seconds = 0;
    std::string policy, record, replay;
    double reaction = 0, maxTilt = 0;

    CLI::App app{
        "Updraft: bounce upward off coins, springboards and power-ups; tilt (arrow keys, A/D or a "
        "gamepad "
        "stick) to steer. Mouse = touch, Esc = back/pause, M = mute, F11 = fullscreen."};
    app.name("updraft");
    app.set_version_flag("--version", std::string("updraft ") + UPDRAFT_VERSION);
    auto* headless = app.add_flag(
        "--headless", o.headless,
        "Run without a window on a virtual clock, as fast as possible (no sound; settings "
        "kept in memory unless --data-dir is given)");
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen")->excludes(headless);
    app.add_option("--window", window, "Window size in points (default: fitted to the display)")
        ->type_name("WxH")
        ->excludes(headless);
    app.add_option("--data-dir", dataDir,
                   "Folder of the saved settings (default: ~/.local/share/updraft)")
        ->type_name("DIR");
    app.add_flag("--mute", o.mute, "Start with sound muted");
    app.add_option("--assets", assetsDir,
                   "Folder of the game's assets (default: found next to the program)")
        ->type_name("DIR");
    auto* secondsOpt =
        app.add_option("--seconds", seconds, "Game seconds to run, then end (headless default: 10)")
            ->type_name("N");
    app.add_option("--screenshot", shots, "Save a PNG of the screen at game time T (repeatable)")
        ->type_name("T:FILE.png")
        ->take_all();
    app.add_option("--report", report,
                   "Write a JSON report of the run (frames, gameSeconds, wallSeconds)")
        ->type_name("FILE.json");
    app.add_option("--script", script,
                   "Scripted input for a headless run (see docs/formats.md, Input scripts)")
        ->type_name("FILE")
        ->needs(headless);
    app.add_option("--more-games-url", url,
                   "Page the menu's \"more games\" button opens in the browser")
        ->type_name("URL");
    auto* autopilot = app.add_flag("--autopilot", o.autopilot,
                                   "Let the bot play (taps and tilt only; see docs/sim.md)");
    auto* reactionOpt =
        app.add_option("--reaction", reaction, "The bot's reaction delay in seconds (default 0.15)")
            ->type_name("S")
            ->needs(autopilot);
    auto* maxTiltOpt =
        app.add_option("--max-tilt", maxTilt, "The bot's greatest tilt in g (default 0.6)")
            ->type_name("G")
            ->needs(autopilot);
    app.add_option("--policy", policy, "What the bot answers the revive dialog (default mixed)")
        ->type_name("revive|replay|mixed")
        ->check(CLI::IsMember({"revive", "replay", "mixed"}))
        ->needs(autopilot);
    auto* recordOpt =
        app.add_option("--record", record,
                       "Record the session's input to FILE (docs/formats.md, Input logs)")
            ->type_name("FILE");
    app.add_option("--replay", replay, "Replay a recorded session and print its end state's hash")
        ->type_name("FILE")
        ->excludes(recordOpt)
        ->excludes(autopilot)
        ->excludes(secondsOpt)
        ->excludes("--script");
    autopilot->excludes("--script");

    std::vector<const char*> argv;
    argv.reserve(args.size());
    for (const std::string& a : args) argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& e) {
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        return {std::nullopt, code, out.str()};
    } catch (const CLI::CallForVersion& e) {
        return {std::nullopt, 0, std::string(e.what()) + "\n"};
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }

    if (!window.empty()) {
        o.window = parseWindow(window);
        if (!o.window) {
            return fail("--window " + window + ": expected WxH, each between " +
                        std::to_string(kMinWindow) + " and " + std::to_string(kMaxWindow));
        }
    }
    if (!dataDir.empty()) o.dataDir = dataDir;
    if (!assetsDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(assetsDir, ec))
            return fail("--assets " + assetsDir + ": no such folder");
        o.assetsDir = assetsDir;
    }
    if (secondsOpt->count() > 0) {
        if (!(seconds > 0) || !std::isfinite(seconds))
            return fail("--seconds: expected a positive number of seconds");
        o.seconds = seconds;
    }
    if (!report.empty()) o.report = report;
    if (!script.empty()) o.script = script;
    if (!url.empty()) {
        if (!isOpenableUrl(url))
            return fail("--more-games-url " + url + ": expected an http:// or https:// address");
        o.moreGamesUrl = url;
    }
    if (reactionOpt->count() > 0) {
        if (!(reaction >= 0 && reaction <= kMaxReaction))
            return fail("--reaction: expected 0 to 2 seconds");
        o.reaction = reaction;
    }
    if (maxTiltOpt->count() > 0) {
        if (!(maxTilt > 0 && maxTilt <= kMaxTilt))
            return fail("--max-tilt: expected more than 0 and at most 1 g");
        o.maxTilt = maxTilt;
    }
    if (!policy.empty()) o.policy = policy;
    if (!record.empty()) o.record = record;
    if (!replay.empty()) o.replay = replay;
    // A replay runs as long as its recording.
    const bool bounded = !o.replay && (o.headless || o.seconds);
    const double end = o.headless ? o.headlessSeconds() : o.seconds.value_or(0);
    for (const std::string& s : shots) {
        const std::size_t colon = s.find(':');
        eng::Screenshot shot;
        if (colon == std::string::npos ||
            !parseNumber(std::string_view(s).substr(0, colon), shot.time) || shot.time < 0 ||
            colon + 1 == s.size()) {
            return fail("--screenshot " + s +
                        ": expected T:FILE.png with T the game time in seconds");
        }
        if (bounded && shot.time > end + 1e-9) {
            std::ostringstream at;
            at << end;
            return fail("--screenshot " + s + ": after the end of the run (" + at.str() + " s)");
        }
        shot.file = s.substr(colon + 1);
        o.screenshots.push_back(std::move(shot));
    }
    return {std::move(o), 0, {}};
}

}  // namespace updraft
