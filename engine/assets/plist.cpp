/*
 * Turns XML text into a tree of PlistValue objects and answers typed lookups on it. loadPlist
 * reads a file and hands its text to parsePlist, which runs a one-shot Reader: pugixml builds a
 * document, then value() walks it, calling dict() and array(), which call value() again for their
 * children. The first fault stops the walk: it is kept in error_ while false travels up to run(),
 * which returns it. The finished tree owns copies of its strings, so it outlives both the document
 * and the source text.
 */
#include "engine/assets/plist.h"

#include <algorithm>
#include <charconv>
#include <pugixml.hpp>
#include <unordered_set>

#include "engine/assets/file_system.h"
#include "engine/core/from_chars.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "PLIST";
// Deep enough for any real property list, shallow enough that the recursive walk below
// cannot exhaust the stack on hostile input.
constexpr int kMaxDepth = 128;

// The result is a view into the same characters, so it lives no longer than s does; blank text
// gives an empty view.
std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Text between elements; whitespace-only text (kept by parse_ws_pcdata_single) is layout.
bool isStrayText(const pugi::xml_node& n) {
    if (n.type() != pugi::node_pcdata && n.type() != pugi::node_cdata) return false;
    return !trim(n.value()).empty();
}

// Holds views of the XML and the name, so both must stay alive until run() returns.
class Reader {
public:
    Reader(std::string_view xml, std::string_view name) : xml_(xml), name_(name) {}

    Result<PlistValue> run() {
        pugi::xml_document doc;
        // parse_ws_pcdata_single keeps a whitespace-only <string> </string>.
        unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
        pugi::xml_parse_result pr = doc.load_buffer(xml_.data(), xml_.size(), options);
        if (!pr) {
            return fail(pr.offset, std::string("not XML (") + pr.description() + ")");
        }
        pugi::xml_node root = doc.document_element();
        if (!root || std::string_view(root.name()) != "plist") {
            return makeError(kTag, name_, "no <plist> root element");
        }
        // Stays a null node, which tests false, until the first element is met; a second element
        // is then refused.
        pugi::xml_node first;
        for (pugi::xml_node n : root.children()) {
            if (n.type() == pugi::node_element) {
                if (first) return fail(n.offset_debug(), "<plist> holds more than one value");
                first = n;
            } else if (isStrayText(n)) {
                return fail(n.offset_debug(), "text directly inside <plist>");
            }
        }
        if (!first) return fail(root.offset_debug(), "<plist> holds no value");
        PlistValue out;
        // A false from value() means that setError() has filled error_, so it can be moved out
        // here.
        if (!value(first, 0, out)) return std::move(error_);
        return out;
    }

private:
    Error fail(std::ptrdiff_t offset, std::string_view what) const {
        return makeError(kTag, name_,
                         "line " + std::to_string(lineOf(offset)) + ": " + std::string(what));
    }

    int lineOf(std::ptrdiff_t offset) const {
        if (offset < 0) return 0;
        auto end = std::min(static_cast<size_t>(offset), xml_.size());
        int line = 1;
        for (size_t i = 0; i < end; ++i) line += xml_[i] == '\n';
        return line;
    }

    // Returns false so that a parsing step can record its fault and leave in one statement.
    bool setError(const pugi::xml_node& n, std::string_view what) {
        error_ = fail(n.offset_debug(), what);
        return false;
    }

    // The view points into the pugixml document, so text that must outlast run() has to be copied.
    // An element without text gives an empty view.
    static std::string_view textOf(const pugi::xml_node& n) { return n.child_value(); }

    // Picks the reading by element name. The root value has depth 0 and each container adds 1, so
    // depth 128 is still read and 129 is refused. out is assigned only on success.
    bool value(const pugi::xml_node& n, int depth, PlistValue& out) {
        if (depth > kMaxDepth) return setError(n, "values nested too deeply");
        std::string_view tag = n.name();
        if (tag == "dict") return dict(n, depth, out);
        if (tag == "array") return array(n, depth, out);
        if (tag == "string" || tag == "data" || tag == "date") {
            // <data> (base64) and <date> are rarely needed here; keeping their text is harmless.
            std::string_view t = textOf(n);
            // Blanks in a <string> are content and are kept; around <data> and <date> they are
            // layout and are cut off.
            out = PlistValue::makeString(tag == "string" ? std::string(t) : std::string(trim(t)));
            return true;
        }
        if (tag == "integer") {
            std::string_view t = trim(textOf(n));
            // std::from_chars does not take a leading plus sign, so "+5" is read as "5".
            if (!t.empty() && t.front() == '+') t.remove_prefix(1);
            std::int64_t v = 0;
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            // The number must fill the whole text: for "12px" parsing stops at 'p', short of the
            // end, and is refused. A value beyond 64 bits, such as 9223372036854775808, sets ec
            // and is refused too.
            if (t.empty() || ec != std::errc() || p != t.data() + t.size()) {
                return setError(n,
                                "bad number '" + std::string(trim(textOf(n))) + "' in <integer>");
            }
            out = PlistValue::makeInteger(v);
            return true;
        }
        if (tag == "real") {
            std::string_view t = trim(textOf(n));
            if (!t.empty() && t.front() == '+') t.remove_prefix(1);
            double v = 0;
            auto [p, ec] = eng::fromChars(t.data(), t.data() + t.size(), v);
            if (t.empty() || ec != std::errc() || p != t.data() + t.size()) {
                return setError(n, "bad number '" + std::string(trim(textOf(n))) + "' in <real>");
            }
            out = PlistValue::makeReal(v);
            return true;
        }
        if (tag == "true" || tag == "false") {
            out = PlistValue::makeBool(tag == "true");
            return true;
        }
        return setError(n, "unknown element <" + std::string(tag) + ">");
    }

    // Keys and values must alternate. pendingKey holds a key that still waits for its value:
    // <key>a</key> sets it, and the element after it becomes a's value and clears it.
    bool dict(const pugi::xml_node& n, int depth, PlistValue& out) {
        PlistValue::Dict entries;
        std::unordered_set<std::string_view> seen;  // views into the document, which outlives this
        pugi::xml_node pendingKey;
        for (pugi::xml_node c : n.children()) {
            if (isStrayText(c)) {
                return setError(c, "text directly inside <dict>");
            }
            if (c.type() != pugi::node_element) continue;
            if (std::string_view(c.name()) == "key") {
                if (pendingKey) {
                    return setError(pendingKey,
                                    "key '" + std::string(textOf(pendingKey)) + "' without value");
                }
                std::string_view key = textOf(c);
                // Recorded when the key is met, so a repeated key is refused before its value is
                // parsed.
                if (!seen.insert(key).second)
                    return setError(c, "duplicate key '" + std::string(key) + "'");
                pendingKey = c;
                continue;
            }
            if (!pendingKey)
                return setError(c, "<" + std::string(c.name()) + "> in <dict> without a key");
            PlistValue v;
            if (!value(c, depth + 1, v)) return false;
            entries.push_back(PlistEntry{std::string(textOf(pendingKey)), std::move(v)});
            // Without this reset, a second value after the same key would be accepted instead of
            // being reported as lacking one.
            pendingKey = pugi::xml_node();
        }
        // Catches a last key with nothing after it, which the loop can't notice because it checks
        // only when another key arrives.
        if (pendingKey) {
            return setError(pendingKey,
                            "key '" + std::string(textOf(pendingKey)) + "' without value");
        }
        out = PlistValue::makeDict(std::move(entries));
        return true;
    }

    bool array(const pugi::xml_node& n, int depth, PlistValue& out) {
        PlistValue::Array items;
        for (pugi::xml_node c : n.children()) {
            if (isStrayText(c)) {
                return setError(c, "text directly inside <array>");
            }
            if (c.type() != pugi::node_element) continue;
            // value() would refuse this as an unknown element; testing here gives a message that
            // names the real mistake.
            if (std::string_view(c.name()) == "key") return setError(c, "<key> inside <array>");
            PlistValue v;
            if (!value(c, depth + 1, v)) return false;
            items.push_back(std::move(v));
        }
        out = PlistValue::makeArray(std::move(items));
        return true;
    }

    std::string_view xml_;
    std::string_view name_;
    Error error_;
};

}  // namespace

PlistValue PlistValue::makeDict(Dict entries) { return PlistValue(Storage(std::move(entries))); }
PlistValue PlistValue::makeArray(Array items) { return PlistValue(Storage(std::move(items))); }
PlistValue PlistValue::makeString(std::string s) { return PlistValue(Storage(std::move(s))); }
// type() casts the variant's index to Type, so the order of Storage's alternatives must match the
// enum: an int64_t sits at index 3, which is Type::Integer.
PlistValue PlistValue::makeInteger(std::int64_t i) { return PlistValue(Storage(i)); }
PlistValue PlistValue::makeReal(double r) { return PlistValue(Storage(r)); }
PlistValue PlistValue::makeBool(bool b) { return PlistValue(Storage(b)); }

// The shared empty list keeps the returned reference valid for other types, so callers such as
// find() can loop without testing the type first.
const PlistValue::Dict& PlistValue::entries() const {
    static const Dict kEmpty;
    const Dict* d = std::get_if<Dict>(&v_);
    return d ? *d : kEmpty;
}

const PlistValue::Array& PlistValue::items() const {
    static const Array kEmpty;
    const Array* a = std::get_if<Array>(&v_);
    return a ? *a : kEmpty;
}

// The view points into this value's own string and ends with it, or when the value is reassigned.
std::optional<std::string_view> PlistValue::asString() const {
    if (const auto* s = std::get_if<std::string>(&v_)) return std::string_view(*s);
    return std::nullopt;
}

std::optional<std::int64_t> PlistValue::asInteger() const {
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    return std::nullopt;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992.
std::optional<double> PlistValue::asReal() const {
    if (const auto* r = std::get_if<double>(&v_)) return *r;
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<bool> PlistValue::asBool() const {
    if (const auto* b = std::get_if<bool>(&v_)) return *b;
    return std::nullopt;
}

// A linear search in file order. A dict built in code may repeat a key, and then the first entry
// wins. The pointer refers into this value's own list, so changing or destroying the value
// invalidates it.
const PlistValue* PlistValue::find(std::string_view key) const {
    for (const PlistEntry& e : entries()) {
        if (e.key == key) return &e.value;
    }
    return nullptr;
}

std::string PlistValue::getString(std::string_view key, std::string_view fallback) const {
    const PlistValue* v = find(key);
    auto s = v ? v->asString() : std::nullopt;
    return std::string(s ? *s : fallback);
}

// A real is not converted: a member stored as 5.0 gives the fallback, while getReal() does accept
// an integer member.
std::int64_t PlistValue::getInteger(std::string_view key, std::int64_t fallback) const {
    const PlistValue* v = find(key);
    auto i = v ? v->asInteger() : std::nullopt;
    return i ? *i : fallback;
}

double PlistValue::getReal(std::string_view key, double fallback) const {
    const PlistValue* v = find(key);
    auto r = v ? v->asReal() : std::nullopt;
    return r ? *r : fallback;
}

bool PlistValue::getBool(std::string_view key, bool fallback) const {
    const PlistValue* v = find(key);
    auto b = v ? v->asBool() : std::nullopt;
    return b ? *b : fallback;
}

std::string_view PlistValue::typeName(Type t) {
    switch (t) {
        case Type::Dict: return "dict";
        case Type::Array: return "array";
        case Type::String: return "string";
        case Type::Integer: return "integer";
        case Type::Real: return "real";
        case Type::Bool: return "bool";
    }
    // Reached only by a Type value outside the enumerators.
    return "?";
}

Result<PlistValue> parsePlist(std::string_view xml, std::string_view name) {
    return Reader(xml, name).run();
}

Result<PlistValue> loadPlist(const FileSystem& fs, std::string_view relPath) {
    auto text = fs.readText(relPath);
    if (!text) return text.error();
    return parsePlist(text.value(), relPath);
}

}  // namespace eng
