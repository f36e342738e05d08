/*
 * Turns script text into a time-ordered list of input events. loadInputScript reads the whole file
 * into memory and hands it to parseInputScript, which cuts it into lines, splits each line into
 * words and checks them against the command table and the key table. Parsing stops at the first
 * line that breaks a rule, so a caller gets either the complete script or one error naming the
 * line, never a partial list.
 */
#include "engine/backends/headless/input_script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/core/from_chars.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "SCRIPT";

// Searched in both directions, by name when parsing and by key when printing. Key::Unknown has no
// row, so a script cannot name it: the word "Unknown" ends in the same value as a misspelt key and
// is refused.
constexpr std::array<std::pair<Key, std::string_view>, 13> kKeyNames{{
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::A, "A"},
    {Key::D, "D"},
    {Key::M, "M"},
    {Key::P, "P"},
    {Key::Space, "Space"},
    {Key::Enter, "Enter"},
    {Key::Escape, "Escape"},
    {Key::Back, "Back"},
    {Key::F11, "F11"},
}};

// Folds only the ASCII letters A to Z, so the result does not depend on the locale; other bytes
// must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The returned views point into the characters behind the line, so that text must outlive them.
// Runs of spaces and tabs count as one separator: "1.5  tap 10 20" gives four words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        // After trailing blanks i and j both stand at the end of the line; the test keeps an empty
        // word from being added.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The word must be used up to its last character, so "1.5s" fails because parsing stops before the
// s. Infinity and NaN are refused too, which keeps the time comparisons in parseInputScript
// meaningful.
bool number(std::string_view word, double& out) {
    const char* end = word.data() + word.size();
    auto [p, ec] = eng::fromChars(word.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

struct Command {
    std::string_view name;
    ScriptEvent::Kind kind;
    int args;  // words after the command
};

// The args column is what makes the later reads of w[2] and w[3] valid: a position command has
// exactly two words after its name, the others one.
constexpr std::array<Command, 6> kCommands{{
    {"tap", ScriptEvent::Kind::Tap, 2},
    {"down", ScriptEvent::Kind::Down, 2},
    {"move", ScriptEvent::Kind::Move, 2},
    {"up", ScriptEvent::Kind::Up, 2},
    {"tilt", ScriptEvent::Kind::Tilt, 1},
    {"key", ScriptEvent::Kind::Key, 1},
}};

}  // namespace

Key keyFromName(std::string_view name) {
    for (auto& [key, n] : kKeyNames)
        if (equalsNoCase(n, name)) return key;
    return Key::Unknown;
}

std::string_view keyName(Key key) {
    for (auto& [k, n] : kKeyNames)
        if (k == key) return n;
    return "Unknown";
}

Result<InputScript> parseInputScript(std::string_view text, std::string_view file) {
    InputScript script;
    int lineNo = 0;
    double lastTime = 0;
    std::size_t pos = 0;
    // The bound is inclusive and pos moves one past each line end, so a last line without a
    // newline is still read; pos then becomes size + 1 and the loop ends. Empty text passes
    // through once as a blank line and gives an empty script.
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // Files with CRLF line ends leave a carriage return here. words() splits only at spaces
        // and tabs, so it would otherwise stick to the last word and spoil a number or key name.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A # starts a comment wherever it stands, even inside a word: "2 key M#pause" is read as
        // "2 key M".
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const auto w = words(line);
        if (w.empty()) continue;

        auto fail = [&](const std::string& what) {
            return makeError(kTag, file, "line " + std::to_string(lineNo) + ": " + what);
        };
        ScriptEvent ev;
        ev.line = lineNo;
        if (!number(w[0], ev.time) || ev.time < 0) {
            return fail("'" + std::string(w[0]) + "' is not a time in seconds (a number >= 0)");
        }
        // Equal times are allowed and keep their order in the file: 1.0 followed by 1.0 passes,
        // 1.0 followed by 0.9 fails.
        if (ev.time < lastTime) {
            return fail("time " + std::string(w[0]) +
                        " is earlier than the line before (commands go in time order)");
        }
        if (w.size() < 2) return fail("no command after the time");
        const Command* cmd = nullptr;
        // Command names must match exactly, so "Tap" is unknown, while key names ignore case.
        for (const Command& c : kCommands)
            if (c.name == w[1]) cmd = &c;
        if (cmd == nullptr) {
            return fail("unknown command '" + std::string(w[1]) +
                        "' (expected tap, down, move, up, tilt or key)");
        }
        // At least two words are certain here, so the subtraction cannot go below zero. "0.5 tap
        // 10" has three words, which leaves one argument where tap needs two.
        if (static_cast<int>(w.size()) - 2 != cmd->args) {
            const std::string wanted = cmd->kind == ScriptEvent::Kind::Key    ? "a key name"
                                       : cmd->kind == ScriptEvent::Kind::Tilt ? "one number (g)"
                                                                              : "two numbers (x y)";
            return fail(std::string(cmd->name) + " takes " + wanted + ", got " +
                        std::to_string(w.size() - 2) + " word(s)");
        }
        ev.kind = cmd->kind;
        if (cmd->kind == ScriptEvent::Kind::Tilt) {
            if (!number(w[2], ev.tilt))
                return fail("tilt '" + std::string(w[2]) + "' is not a number");
        } else if (cmd->kind == ScriptEvent::Kind::Key) {
            ev.key = keyFromName(w[2]);
            if (ev.key == Key::Unknown) return fail("unknown key '" + std::string(w[2]) + "'");
        } else {
            double x = 0, y = 0;
            if (!number(w[2], x) || !number(w[3], y)) {
                return fail("position '" + std::string(w[2]) + " " + std::string(w[3]) +
                            "' is not two numbers");
            }
            ev.point = {static_cast<float>(x), static_cast<float>(y)};
        }
        lastTime = ev.time;
        script.events.push_back(ev);
    }
    return script;
}

// The file is opened in binary so that the parser sees the line ends as they are stored and
// handles them itself. An empty file is no error and gives a script without events.
Result<InputScript> loadInputScript(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return makeError(kTag, file.string(), "not found (or not a file)");
    std::ifstream in(file, std::ios::binary);
    if (!in) return makeError(kTag, file.string(), "cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return makeError(kTag, file.string(), "read failed");
    return parseInputScript(text.str(), file.string());
}

}  // namespace eng
