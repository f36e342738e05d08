/*
 * Writes a session log as lines of JSON and reads such a log back into an InputLog. For reading,
 * readInputLog loads the file whole and hands the text to parseInputLog, which cuts it into lines
 * and feeds them to a LogReader. The reader keeps what it has seen so far and insists on the
 * order: header, entries whose frame numbers do not fall, end line. Helpers signal a bad line by
 * throwing, and parseInputLog turns that into an Error with the line number, so a partly read log
 * is not returned.
 */
#include "sim/InputLog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "sim/CommonLogLines.h"
#include "sim/StateHash.h"

namespace sim {
namespace {

using nlohmann::json;

constexpr std::string_view kTag = "REPLAY";
constexpr const char* kMagic = "updraftInputLog";
// Design points beyond this are far outside any screen.
constexpr double kMaxPoint = 1e6;

// The order must match the numeric values of eng::TouchPhase: eventLine indexes this table with
// the enum and readEvent casts the index back, so swapping two names would change what existing
// logs mean.
constexpr std::array<std::string_view, 4> kPhases = {"began", "moved", "ended", "cancelled"};
// Serves both directions: keyName looks up the name to write, readEvent the key to restore. A key
// without a row here is logged as "unknown" and comes back as Key::Unknown.
constexpr std::array<std::pair<eng::Key, std::string_view>, 14> kKeys = {{
    {eng::Key::Unknown, "unknown"},
    {eng::Key::Left, "left"},
    {eng::Key::Right, "right"},
    {eng::Key::Up, "up"},
    {eng::Key::Down, "down"},
    {eng::Key::A, "a"},
    {eng::Key::D, "d"},
    {eng::Key::M, "m"},
    {eng::Key::P, "p"},
    {eng::Key::Space, "space"},
    {eng::Key::Enter, "enter"},
    {eng::Key::Escape, "escape"},
    {eng::Key::Back, "back"},
    {eng::Key::F11, "f11"},
}};

std::string_view keyName(eng::Key k) {
    for (const auto& [key, name] : kKeys)
        if (key == k) return name;
    return "unknown";
}

// Thrown inside the parser only, turned into an Error naming file and line.
struct Fault {
    std::string what;
};

// The result refers into j, so j must outlive it.
const json& field(const json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end()) throw Fault{std::string("\"") + name + "\" missing"};
    return *it;
}

double number(const json& j, const char* what, double limit) {
    if (!j.is_number()) throw Fault{std::string(what) + " is not a number"};
    const double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > limit)
        throw Fault{std::string(what) + " is out of range"};
    return v;
}

// The parser stores non-negative whole numbers as unsigned; a json built in code may hold them
// signed, hence the second test. So 5 passes, while -1 and 5.0 are refused.
std::uint64_t count(const json& j, const char* what) {
    if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<std::int64_t>() >= 0))
        throw Fault{std::string(what) + " is not a count"};
    return j.get<std::uint64_t>();
}

LoggedEvent readEvent(const json& j) {
    LoggedEvent e;
    e.frame = count(field(j, "f"), "\"f\"");
    // Counting the keys first lets the branches below test them in turn without hiding a second
    // one: an entry with both "tilt" and "key" gives 2 and is refused.
    const int kinds = int(j.contains("tilt")) + int(j.contains("touch")) + int(j.contains("key")) +
                      int(j.contains("clock"));
    if (kinds != 1)
        throw Fault{"an entry holds exactly one of \"tilt\", \"touch\", \"key\", \"clock\""};
    if (j.contains("tilt")) {
        const json& t = j["tilt"];
        if (!t.is_array() || t.size() != 3) throw Fault{"\"tilt\" is not [x, y, z]"};
        e.input.kind = eng::InputEvent::Kind::Acceleration;
        e.input.g = {number(t[0], "tilt x", kMaxLoggedG), number(t[1], "tilt y", kMaxLoggedG),
                     number(t[2], "tilt z", kMaxLoggedG)};
    } else if (j.contains("touch")) {
        const json& p = j["touch"];
        e.input.kind = eng::InputEvent::Kind::Touch;
        bool known = false;
        // The position in kPhases is the enum value: "ended" matches at i = 2 and becomes
        // TouchPhase 2. The is_string test comes first because get<std::string> throws on other
        // types.
        for (std::size_t i = 0; i < kPhases.size(); ++i)
            if (p.is_string() && p.get<std::string>() == kPhases[i]) {
                e.input.phase = static_cast<eng::TouchPhase>(i);
                known = true;
            }
        if (!known) throw Fault{"\"touch\" is not one of began, moved, ended, cancelled"};
        const json& id = field(j, "id");
        if (!id.is_number_integer()) throw Fault{"\"id\" is not an integer"};
        e.input.id = id.get<int>();
        e.input.point = {static_cast<float>(number(field(j, "x"), "\"x\"", kMaxPoint)),
                         static_cast<float>(number(field(j, "y"), "\"y\"", kMaxPoint))};
    } else if (j.contains("key")) {
        const json& k = j["key"];
        e.input.kind = eng::InputEvent::Kind::Key;
        bool known = false;
        for (const auto& [key, name] : kKeys)
            if (k.is_string() && k.get<std::string>() == name) {
                e.input.key = key;
                known = true;
            }
        if (!known) throw Fault{"\"key\" names no key"};
        const json& down = field(j, "down");
        if (!down.is_boolean()) throw Fault{"\"down\" is not true or false"};
        e.input.pressed = down.get<bool>();
    } else {
        const json& c = j["clock"];
        if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() ||
            !c[1].is_number_integer())
            throw Fault{"\"clock\" is not [seconds, microseconds]"};
        e.kind = LoggedEvent::Kind::Clock;
        e.clock = {c[0].get<std::int64_t>(), c[1].get<std::int64_t>()};
        // Microseconds run from 0 to 999999; a full million belongs in the seconds.
        if (e.clock.seconds < 0 || e.clock.microseconds < 0 || e.clock.microseconds >= 1'000'000)
            throw Fault{"\"clock\" is not a time of day"};
    }
    return e;
}

}  // namespace

std::string headerLine(double frameInterval,
                       const std::vector<std::pair<std::string, int>>& prefs) {
    // Starts as an object so that an empty list is written as {} and not null, which jsonLine
    // would refuse. If a key occurs twice, the later value wins.
    json p = json::object();
    for (const auto& [key, value] : prefs) p[key] = value;
    return json{{kMagic, InputLog::kVersion}, {"frameInterval", frameInterval}, {"prefs", p}}
        .dump();
}

std::string eventLine(const LoggedEvent& e) {
    json j{{"f", e.frame}};
    if (e.kind == LoggedEvent::Kind::Clock) {
        // A list of two numbers becomes a JSON array: 40000 s and 250 us in frame 12 give
        // {"clock":[40000,250],"f":12}.
        j["clock"] = {e.clock.seconds, e.clock.microseconds};
        return j.dump();
    }
    switch (e.input.kind) {
        case eng::InputEvent::Kind::Acceleration:
            j["tilt"] = {e.input.g.x, e.input.g.y, e.input.g.z};
            break;
        case eng::InputEvent::Kind::Touch:
            j["touch"] = kPhases[static_cast<std::size_t>(e.input.phase)];
            j["id"] = e.input.id;
            j["x"] = e.input.point.x;
            j["y"] = e.input.point.y;
            break;
        case eng::InputEvent::Kind::Key:
            j["key"] = keyName(e.input.key);
            j["down"] = e.input.pressed;
            break;
    }
    return j.dump();
}

// jsonLine takes the hash back just as 16 lowercase hex digits in a string, so hashHex must keep
// to that form.
std::string endLine(std::uint64_t frames, std::uint64_t hash) {
    return json{{"end", true}, {"frames", frames}, {"hash", hashHex(hash)}}.dump();
}

namespace {

// What the lines read so far have set; a line that does not fit throws a Fault.
struct LogReader {
    InputLog log;
    bool header = false;
    bool ended = false;
    std::uint64_t lastFrame = 0;

    // Equal frames are fine, since one frame can hold several events: 5, 5, 7 passes, 7 then 6
    // throws. Both ways of reading an entry end here, so the order is checked for either.
    void add(const LoggedEvent& e) {
        if (e.frame < lastFrame)
            throw Fault{"frame " + std::to_string(e.frame) + " comes after frame " +
                        std::to_string(lastFrame)};
        lastFrame = e.frame;
        log.events.push_back(e);
    }

    // Tries readCommonLine for entries between header and end line, and falls back to the JSON
    // parser when it declines. Outside that span jsonLine must see the line, as it holds the
    // checks for a missing header and for entries after the end.
    void line(std::string_view line) {
        LoggedEvent common;
        if (header && !ended && readCommonLine(line, common))
            add(common);
        else
            jsonLine(line);
    }

    // Any line, through a JSON document; out of line, so that the loop over the lines stays
    // small (V8 optimizes a function for its later calls only, and the loop is one call).
    [[gnu::noinline]] void jsonLine(std::string_view line) {
        const json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) throw Fault{"not a JSON object"};
        if (ended) throw Fault{"entries after the end line"};
        if (!header) {
            if (!j.contains(kMagic)) throw Fault{"not an input log (the header is missing)"};
            const json& v = j[kMagic];
            if (!v.is_number_integer() || v.get<std::int64_t>() != InputLog::kVersion)
                throw Fault{"format version " + v.dump() + " is not supported (this build reads " +
                            std::to_string(InputLog::kVersion) + ")"};
            log.frameInterval = number(field(j, "frameInterval"), "\"frameInterval\"", 1.0);
            if (log.frameInterval <= 0) throw Fault{"\"frameInterval\" is out of range"};
            const json& prefs = field(j, "prefs");
            if (!prefs.is_object()) throw Fault{"\"prefs\" is not an object"};
            for (const auto& [key, value] : prefs.items()) {
                if (!value.is_number_integer())
                    throw Fault{"prefs \"" + key + "\" is not an integer"};
                log.prefs.emplace_back(key, value.get<int>());
            }
            header = true;
            return;
        }
        if (j.contains("end")) {
            log.frames = count(field(j, "frames"), "\"frames\"");
            const json& h = field(j, "hash");
            const std::string hex = h.is_string() ? h.get<std::string>() : std::string();
            // Checked before std::stoull, whose exceptions parseInputLog does not catch. Sixteen
            // hex digits are exactly 64 bits, so the value cannot overflow.
            if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
                throw Fault{"\"hash\" is not 16 hex digits"};
            log.hash = std::stoull(hex, nullptr, 16);
            // An entry may carry the frame count itself, as it was logged after that many frames
            // had run: with 100 frames, 100 passes and 101 is refused.
            if (!log.events.empty() && lastFrame > log.frames)
                throw Fault{"the log has entries for frame " + std::to_string(lastFrame) +
                            " but only " + std::to_string(log.frames) + " frames"};
            ended = true;
            return;
        }
        add(readEvent(j));
    }
};

}  // namespace

eng::Result<InputLog> parseInputLog(std::string_view text, std::string_view file) {
    LogReader reader;
    // A line holds at most one entry: room for all of them once, not copied as the list grows.
    reader.log.events.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    // Counts blank lines too, so that error messages match an editor's numbering.
    std::size_t lineNo = 0;
    try {
        while (!text.empty()) {
            const std::size_t eol = text.find('\n');
            // Without a newline eol is npos, and substr and the next line take the rest of the
            // text, so the last line needs no newline.
            std::string_view line = text.substr(0, eol);
            text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            reader.line(line);
        }
    } catch (const Fault& f) {
        return eng::makeError(kTag, file, "line " + std::to_string(lineNo) + ": " + f.what);
    } catch (const json::exception& e) {
        return eng::makeError(kTag, file, "line " + std::to_string(lineNo) + ": " + e.what());
    }
    if (!reader.header) return eng::makeError(kTag, file, "empty: not an input log");
    if (!reader.ended)
        return eng::makeError(kTag, file, "the log ends without its end line (cut short?)");
    // A member of a local is not moved implicitly, so without std::move the event list would be
    // copied.
    return std::move(reader.log);
}

eng::Result<InputLog> readInputLog(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return eng::makeError(kTag, file.string(), "cannot read");
    // In large blocks: a stream copied through its buffer goes a character at a time, which
    // took longer than parsing the hour-long log it read.
    std::string text;
    // The error_code overload reports failure without throwing. The size is just a hint for
    // reserve; when it is unknown, the string grows as it is filled.
    std::error_code sizeUnknown;
    if (const auto size = std::filesystem::file_size(file, sizeUnknown); !sizeUnknown)
        text.reserve(static_cast<std::size_t>(size));
    std::array<char, 1 << 16> block{};
    // A short last block sets the fail state yet still delivers bytes, so gcount is asked as well.
    // A file of 100000 bytes comes as 65536, then 34464, then 0, which ends the loop.
    while (in.read(block.data(), block.size()) || in.gcount() > 0)
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return eng::makeError(kTag, file.string(), "cannot read");
    return parseInputLog(text, file.string());
}

}  // namespace sim
