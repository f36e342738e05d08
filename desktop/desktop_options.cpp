/*
 * Turns the program's arguments into checked options, or into an exit code with a message. CLI11
 * first fills a raw set of words and numbers, while plain flags go straight into the result. A
 * chain of checks then converts the raw values and stops at the first fault. Both the declarations
 * and the checks depend on their order, since later ones use what earlier ones stored.
 */
#include "desktop/desktop_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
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

// The whole text must be the number: 12a stops at the a, so p falls short of the end, and an empty
// text is an error.
bool parseInt(std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseNumber(std::string_view s, double& out) {
    auto [p, ec] = eng::fromChars(s.data(), s.data() + s.size(), out);
    // isfinite keeps out an infinity or NaN should the conversion accept one.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// 1280x720 splits at the first x into 1280 and 720. In 1280x720x2 the second part is 720x2, which
// parseInt refuses for its leftover text. A missing x, or a side outside 64 to 16384, also gives
// nothing.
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
    // Read as unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative and
    // caught by the 0x20 test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

namespace {

// The command line's words as CLI11 reads them, before they are checked and converted.
struct RawOptions {
    // An empty string counts as not given, and the checks then leave the matching option unset.
    std::string window, dataDir, assetsDir, report, script, url, policy, record, replay;
    std::vector<std::string> shots;
    double seconds = 0, reaction = 0, maxTilt = 0;
    // Set while declaring and asked for their count after parsing: the number alone cannot tell an
    // absent --reaction from --reaction 0, which is legal.
    CLI::Option* secondsOpt = nullptr;
    CLI::Option* reactionOpt = nullptr;
    CLI::Option* maxTiltOpt = nullptr;
};

// An empty answer means the step found nothing wrong.
using Fault = std::optional<std::string>;

// Takes the --headless option so that CLI11 itself refuses it together with a window size or
// fullscreen.
void declareWindowOptions(CLI::App& app, RawOptions& raw, DesktopOptions& o,
                          CLI::Option* headless) {
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen")->excludes(headless);
    app.add_option("--window", raw.window, "Window size in points (default: fitted to the display)")
        ->type_name("WxH")
        ->excludes(headless);
    app.add_option("--data-dir", raw.dataDir,
                   "Folder of the saved settings (default: ~/.local/share/updraft)")
        ->type_name("DIR");
    app.add_flag("--mute", o.mute, "Start with sound muted");
    app.add_option("--assets", raw.assetsDir,
                   "Folder of the game's assets (default: found next to the program)")
        ->type_name("DIR");
    app.add_option("--more-games-url", raw.url,
                   "Page the menu's \"more games\" button opens in the browser")
        ->type_name("URL");
}

void declareRunOptions(CLI::App& app, RawOptions& raw, CLI::Option* headless) {
    raw.secondsOpt = app.add_option("--seconds", raw.seconds,
                                    "Game seconds to run, then end (headless default: 10)")
                         ->type_name("N");
    // take_all keeps the value of each --screenshot given, so one run can save several pictures.
    app.add_option("--screenshot", raw.shots,
                   "Save a PNG of the screen at game time T (repeatable)")
        ->type_name("T:FILE.png")
        ->take_all();
    app.add_option("--report", raw.report,
                   "Write a JSON report of the run (frames, gameSeconds, wallSeconds)")
        ->type_name("FILE.json");
    app.add_option("--script", raw.script,
                   "Scripted input for a headless run (see docs/formats.md, Input scripts)")
        ->type_name("FILE")
        ->needs(headless);
}

void declareSimOptions(CLI::App& app, RawOptions& raw, DesktopOptions& o) {
    auto* autopilot = app.add_flag("--autopilot", o.autopilot,
                                   "Let the bot play (taps and tilt only; see docs/sim.md)");
    raw.reactionOpt = app.add_option("--reaction", raw.reaction,
                                     "The bot's reaction delay in seconds (default 0.15)")
                          ->type_name("S")
                          ->needs(autopilot);
    raw.maxTiltOpt =
        app.add_option("--max-tilt", raw.maxTilt, "The bot's greatest tilt in g (default 0.6)")
            ->type_name("G")
            ->needs(autopilot);
    // IsMember refuses other words while parsing, so checkNumbers can copy the policy as it is.
    app.add_option("--policy", raw.policy, "What the bot answers the revive dialog (default mixed)")
        ->type_name("revive|replay|mixed")
        ->check(CLI::IsMember({"revive", "replay", "mixed"}))
        ->needs(autopilot);
    auto* recordOpt =
        app.add_option("--record", raw.record,
                       "Record the session's input to FILE (docs/formats.md, Input logs)")
            ->type_name("FILE");
    // The recording supplies the input and the length of the run, so the bot, a script and
    // --seconds are refused beside it.
    app.add_option("--replay", raw.replay,
                   "Replay a recorded session and print its end state's hash")
        ->type_name("FILE")
        ->excludes(recordOpt)
        ->excludes(autopilot)
        ->excludes(raw.secondsOpt)
        ->excludes("--script");
    autopilot->excludes("--script");
}

void declareOptions(CLI::App& app, RawOptions& raw, DesktopOptions& o) {
    app.name("updraft");
    app.set_version_flag("--version", std::string("updraft ") + UPDRAFT_VERSION);
    auto* headless = app.add_flag(
        "--headless", o.headless,
        "Run without a window on a virtual clock, as fast as possible (no sound; settings "
        "kept in memory unless --data-dir is given)");
    // Keep this order: declareSimOptions uses secondsOpt and finds --script by name, and
    // declareRunOptions creates both.
    declareWindowOptions(app, raw, o, headless);
    declareRunOptions(app, raw, headless);
    declareSimOptions(app, raw, o);
}

// CLI11's own reading: an answer when the program ends here (help, version, a parse error).
std::optional<CommandLine> readWords(CLI::App& app, const std::vector<std::string>& args) {
    // These pointers borrow the strings in args, which must stay unchanged until the parse is
    // done.
    std::vector<const char*> argv;
    argv.reserve(args.size());
    for (const std::string& a : args) argv.push_back(a.c_str());
    try {
        // In CLI11 the help and version calls derive from ParseError, so they are caught ahead of
        // it; otherwise asking for help would end as a usage error with code 2.
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& e) {
        std::ostringstream out, err;
        const int code = app.exit(e, out, err);
        return CommandLine{std::nullopt, code, out.str()};
    } catch (const CLI::CallForVersion& e) {
        return CommandLine{std::nullopt, 0, std::string(e.what()) + "\n"};
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }
    return std::nullopt;
}

Fault checkWindow(const RawOptions& raw, DesktopOptions& o) {
    if (raw.window.empty()) return std::nullopt;
    o.window = parseWindow(raw.window);
    if (o.window) return std::nullopt;
    return "--window " + raw.window + ": expected WxH, each between " + std::to_string(kMinWindow) +
           " and " + std::to_string(kMaxWindow);
}

// Folders that must exist and files the run reads.
Fault checkPaths(const RawOptions& raw, DesktopOptions& o) {
    if (!raw.dataDir.empty()) o.dataDir = raw.dataDir;
    if (!raw.assetsDir.empty()) {
        // The error_code overload makes a file system error count as no such folder instead of
        // throwing.
        std::error_code ec;
        if (!std::filesystem::is_directory(raw.assetsDir, ec))
            return "--assets " + raw.assetsDir + ": no such folder";
        o.assetsDir = raw.assetsDir;
    }
    if (!raw.report.empty()) o.report = raw.report;
    if (!raw.script.empty()) o.script = raw.script;
    if (!raw.record.empty()) o.record = raw.record;
    if (!raw.replay.empty()) o.replay = raw.replay;
    return std::nullopt;
}

Fault checkNumbers(const RawOptions& raw, DesktopOptions& o) {
    // Without the option, o.seconds stays unset, which headlessSeconds() turns into 10 and a
    // windowed run takes as no end.
    if (raw.secondsOpt->count() > 0) {
        // Negated so that NaN, which fails every such comparison, is refused too; the range tests
        // below work the same way.
        if (!(raw.seconds > 0) || !std::isfinite(raw.seconds))
            return "--seconds: expected a positive number of seconds";
        o.seconds = raw.seconds;
    }
    if (raw.reactionOpt->count() > 0) {
        if (!(raw.reaction >= 0 && raw.reaction <= kMaxReaction))
            return "--reaction: expected 0 to 2 seconds";
        o.reaction = raw.reaction;
    }
    if (raw.maxTiltOpt->count() > 0) {
        if (!(raw.maxTilt > 0 && raw.maxTilt <= kMaxTilt))
            return "--max-tilt: expected more than 0 and at most 1 g";
        o.maxTilt = raw.maxTilt;
    }
    if (!raw.policy.empty()) o.policy = raw.policy;
    return std::nullopt;
}

Fault checkUrl(const RawOptions& raw, DesktopOptions& o) {
    if (raw.url.empty()) return std::nullopt;
    if (!isOpenableUrl(raw.url))
        return "--more-games-url " + raw.url + ": expected an http:// or https:// address";
    o.moreGamesUrl = raw.url;
    return std::nullopt;
}

bool endsWithPng(std::string_view file) {
    if (file.size() < 4) return false;
    std::string ext(file.substr(file.size() - 4));
    // tolower is undefined for negative values other than EOF, hence the cast; .PNG and .Png pass
    // as well.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

// After the numbers: a bounded run refuses a picture after its end.
Fault checkScreenshots(const RawOptions& raw, DesktopOptions& o) {
    // A replay runs as long as its recording.
    const bool bounded = !o.replay && (o.headless || o.seconds);
    // Headless without --seconds ends at 10, so 12:a.png is refused. A window without --seconds
    // has no end: the 0 here goes unused because bounded is false.
    const double end = o.headless ? o.headlessSeconds() : o.seconds.value_or(0);
    for (const std::string& s : raw.shots) {
        // Only the first colon splits, so 2.5:shots/a:b.png gives the time 2.5 and the file
        // shots/a:b.png.
        const std::size_t colon = s.find(':');
        eng::Screenshot shot;
        if (colon == std::string::npos ||
            !parseNumber(std::string_view(s).substr(0, colon), shot.time) || shot.time < 0 ||
            colon + 1 == s.size()) {
            return "--screenshot " + s + ": expected T:FILE.png with T the game time in seconds";
        }
        shot.file = s.substr(colon + 1);
        if (!endsWithPng(shot.file.string()))
            return "--screenshot " + s + ": the file name must end in .png (pictures are PNG)";
        // The small allowance lets a picture at exactly the end pass despite rounding.
        if (bounded && shot.time > end + 1e-9) {
            std::ostringstream at;
            at << end;
            return "--screenshot " + s + ": after the end of the run (" + at.str() + " s)";
        }
        o.screenshots.push_back(std::move(shot));
    }
    return std::nullopt;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    DesktopOptions o;
    RawOptions raw;
    CLI::App app{
        "Updraft: bounce upward off coins, springboards and power-ups; tilt (arrow keys, A/D or a "
        "gamepad stick) to steer. Mouse = touch, Esc = back/pause, M = sound on/off, "
        "F11 = fullscreen."};
    // CLI11 keeps references to the fields of raw and o and writes them during the parse, so both
    // must outlive it.
    declareOptions(app, raw, o);
    if (std::optional<CommandLine> ends = readWords(app, args)) return *ends;
    // checkScreenshots must come after checkPaths and checkNumbers, as it reads o.replay and
    // o.seconds. With --headless --seconds 5, a picture at 7 is refused only because the 5 is
    // already stored; earlier, it would be held against the default 10 and pass.
    for (auto step : {checkWindow, checkPaths, checkNumbers, checkUrl, checkScreenshots}) {
        if (Fault f = step(raw, o)) return fail(*f);
    }
    return {std::move(o), 0, {}};
}

}  // namespace updraft
