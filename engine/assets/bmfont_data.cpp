/*
 * Parses the text form of a BMFont description into BMFontData and checks it on the way. run cuts
 * the text into lines, splitLine turns each into a tag with key/value views, and a handler per tag
 * checks numbers and fills font_. The first fault stops the run and comes back as the error.
 * Checks that span lines, such as the glyph count and the page bounds, wait for finish, because
 * lines may come in any order.
 */
#include "engine/assets/bmfont_data.h"

#include <charconv>
#include <optional>
#include <vector>

#include "engine/assets/file_system.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "FONT";
constexpr long kMaxCodePoint = 0x10FFFF;
constexpr long kMaxPixels = 1 << 16;

// Both views point into the parsed text, so a pair is usable only while that text lives.
struct Pair {
    std::string_view key;
    std::string_view value;
};

// One "tag key=value key="quoted value" ..." line.
struct Line {
    std::string_view tag;
    std::vector<Pair> pairs;

    // Searches in file order, so for a repeated key the first one wins.
    const std::string_view* find(std::string_view key) const {
        for (const Pair& p : pairs) {
            if (p.key == key) return &p.value;
        }
        return nullptr;
    }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line; returns a fault text on a malformed token.
std::optional<std::string> splitLine(std::string_view s, Line& out) {
    size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && isSpace(s[i])) ++i;
    };
    skip();
    size_t tagStart = i;
    while (i < s.size() && !isSpace(s[i])) ++i;
    out.tag = s.substr(tagStart, i - tagStart);
    while (true) {
        skip();
        // A line holding only a tag, or nothing at all, leaves here without a fault.
        if (i >= s.size()) return std::nullopt;
        size_t keyStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != '=') ++i;
        std::string_view key = s.substr(keyStart, i - keyStart);
        if (i >= s.size() || s[i] != '=' || key.empty()) {
            return "expected key=value, found '" +
                   std::string(key.empty() ? s.substr(keyStart, 1) : key) + "'";
        }
        ++i;  // '='
        std::string_view value;
        // Quotes let a value hold blanks and '='; there is no escape, so the next quote ends it.
        if (i < s.size() && s[i] == '"') {
            size_t close = s.find('"', i + 1);
            if (close == std::string_view::npos)
                return "unterminated quoted value of '" + std::string(key) + "'";
            value = s.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t valueStart = i;
            while (i < s.size() && !isSpace(s[i])) ++i;
            value = s.substr(valueStart, i - valueStart);
        }
        out.pairs.push_back(Pair{key, value});
    }
}

// Holds the state of one parse. run moves font_ or error_ out, so a Parser serves a single run;
// handlers report through fail, which fills error_ and returns false.
class Parser {
public:
    explicit Parser(std::string_view name) : name_(name) {}

    Result<BMFontData> run(std::string_view text) {
        // A UTF-8 byte order mark would otherwise become part of the first tag and hide it from
        // the comparisons below.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (text.substr(0, 3) == "BMF")
            return fail0("binary BMFont files are not supported; export as text");
        size_t firstChar = text.find_first_not_of(" \t\r\n");
        if (firstChar != std::string_view::npos && text[firstChar] == '<') {
            return fail0("XML BMFont files are not supported; export as text");
        }
        size_t pos = 0;
        // The <= is harmless for a last line without a newline; a text ending in one adds a final
        // empty line, which line() accepts. pos then passes the size and the loop stops.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            ++lineNo_;
            if (!line(text.substr(pos, end - pos))) return std::move(error_);
            pos = end + 1;
        }
        return finish();
    }

private:
    Error fail0(std::string_view what) const { return makeError(kTag, name_, what); }

    // Always returns false, so a handler can record the fault and leave in one statement. The
    // message takes whatever lineNo_ holds at that moment.
    bool fail(std::string_view what) {
        error_ =
            makeError(kTag, name_, "line " + std::to_string(lineNo_) + ": " + std::string(what));
        return false;
    }

    // Reads an integer value; absent -> fallback (nullopt means required).
    bool number(const Line& l, std::string_view key, long lo, long hi, long& out,
                std::optional<long> fallback = std::nullopt) {
        const std::string_view* v = l.find(key);
        if (v == nullptr) {
            if (fallback) {
                out = *fallback;
                return true;
            }
            return fail("'" + std::string(l.tag) + "' lacks '" + std::string(key) + "'");
        }
        std::string_view t = *v;
        // from_chars takes a minus sign but not a plus.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
        // Stopping short of the end is an error too, so 12px is refused instead of read as 12; a
        // value too large for long shows up in ec.
        if (t.empty() || ec != std::errc() || p != t.data() + t.size()) {
            return fail("bad number '" + std::string(*v) + "' for '" + std::string(key) + "'");
        }
        if (out < lo || out > hi) {
            return fail("'" + std::string(key) + "' = " + std::to_string(out) + " is out of range");
        }
        return true;
    }

    // Out of line, so that the loop over a file's lines stays small: V8 optimizes a function
    // for its later calls only, and the loop is one call.
    [[gnu::noinline]] bool line(std::string_view s) {
        Line l;
        if (auto fault = splitLine(s, l)) return fail(*fault);
        if (l.tag.empty() || l.tag == "info") return true;
        if (l.tag == "common") return common(l);
        if (l.tag == "page") return page(l);
        if (l.tag == "chars") return chars(l);
        if (l.tag == "char") return glyph(l);
        if (l.tag == "kernings") return true;
        if (l.tag == "kerning") return kerning(l);
        return true;  // other tags carry nothing we draw with
    }

    bool common(const Line& l) {
        if (haveCommon_) return fail("second 'common' line");
        haveCommon_ = true;
        long lh = 0, base = 0, w = 0, h = 0, pages = 0;
        // The || chain stops at the first bad value, so error_ names that one; only 'pages' may be
        // absent and then counts as 1.
        if (!number(l, "lineHeight", 1, kMaxPixels, lh) ||
            !number(l, "base", 0, kMaxPixels, base) || !number(l, "scaleW", 1, kMaxPixels, w) ||
            !number(l, "scaleH", 1, kMaxPixels, h) ||
            !number(l, "pages", 0, kMaxPixels, pages, 1)) {
            return false;
        }
        if (pages != 1)
            return fail("pages=" + std::to_string(pages) +
                        ": only single-page fonts are supported");
        font_.lineHeight = static_cast<int>(lh);
        font_.base = static_cast<int>(base);
        font_.scaleW = static_cast<int>(w);
        font_.scaleH = static_cast<int>(h);
        return true;
    }

    bool page(const Line& l) {
        if (havePage_) return fail("second 'page' line: only single-page fonts are supported");
        havePage_ = true;
        long id = 0;
        if (!number(l, "id", 0, kMaxPixels, id)) return false;
        if (id != 0)
            return fail("page id=" + std::to_string(id) + ": only single-page fonts are supported");
        const std::string_view* file = l.find("file");
        if (file == nullptr || file->empty()) return fail("'page' lacks 'file'");
        // The page file is resolved against name_, which is why parse needs the .fnt's asset path
        // even when the text is already in memory.
        auto path = FileSystem::siblingPath(name_, *file);
        if (!path) return fail("page file '" + std::string(*file) + "' leaves the asset root");
        font_.pagePath = *path;
        return true;
    }

    bool chars(const Line& l) {
        if (charsCount_) return fail("second 'chars' line");
        long count = 0;
        if (!number(l, "count", 0, kMaxCodePoint + 1, count)) return false;
        charsCount_ = count;
        return true;
    }

    bool glyph(const Line& l) {
        long id = 0, x = 0, y = 0, w = 0, h = 0, xo = 0, yo = 0, adv = 0, pg = 0;
        if (!number(l, "id", 0, kMaxCodePoint, id) || !number(l, "x", 0, kMaxPixels, x) ||
            !number(l, "y", 0, kMaxPixels, y) || !number(l, "width", 0, kMaxPixels, w) ||
            !number(l, "height", 0, kMaxPixels, h) ||
            !number(l, "xoffset", -kMaxPixels, kMaxPixels, xo) ||
            !number(l, "yoffset", -kMaxPixels, kMaxPixels, yo) ||
            !number(l, "xadvance", -kMaxPixels, kMaxPixels, adv) ||
            !number(l, "page", 0, kMaxPixels, pg, 0)) {
            return false;
        }
        if (pg != 0)
            return fail("char " + std::to_string(id) + " on page " + std::to_string(pg) +
                        ": only single-page fonts are supported");
        BMGlyph g{static_cast<int>(x),  static_cast<int>(y),  static_cast<int>(w),
                  static_cast<int>(h),  static_cast<int>(xo), static_cast<int>(yo),
                  static_cast<int>(adv)};
        // emplace keeps the earlier glyph and reports false for a repeated id, so a duplicate
        // surfaces here with its line rather than as a wrong count in finish.
        if (!font_.glyphs.emplace(static_cast<char32_t>(id), g).second) {
            return fail("duplicate char id=" + std::to_string(id));
        }
        // The page size may not be known yet, since 'common' can follow the chars; the line is
        // kept so finish can still point at it.
        glyphLines_.emplace_back(static_cast<char32_t>(id), lineNo_);
        return true;
    }

    bool kerning(const Line& l) {
        long first = 0, second = 0, amount = 0;
        if (!number(l, "first", 0, kMaxCodePoint, first) ||
            !number(l, "second", 0, kMaxCodePoint, second) ||
            !number(l, "amount", -kMaxPixels, kMaxPixels, amount)) {
            return false;
        }
        // A repeated pair overwrites the earlier amount, and neither code point has to have a
        // glyph.
        font_.kerning[{static_cast<char32_t>(first), static_cast<char32_t>(second)}] =
            static_cast<int>(amount);
        return true;
    }

    Result<BMFontData> finish() {
        if (!haveCommon_) return fail0("missing 'common' line");
        if (!havePage_) return fail0("missing 'page' line");
        if (!charsCount_) return fail0("missing 'chars' line");
        // A file cut off at a line end still parses line by line; the declared count is what gives
        // it away.
        if (static_cast<size_t>(*charsCount_) != font_.glyphs.size()) {
            return fail0("'chars count=" + std::to_string(*charsCount_) + "' but " +
                         std::to_string(font_.glyphs.size()) + " char lines (truncated file?)");
        }
        for (auto [id, lineNo] : glyphLines_) {
            const BMGlyph& g = font_.glyphs.at(id);
            // The far edge may touch the page edge: on a page 256 wide, x = 250 with width 6
            // passes and width 7 fails. The sums stay at or below 131072, well inside int.
            if (g.x + g.width > font_.scaleW || g.y + g.height > font_.scaleH) {
                // fail prints lineNo_, which by now stands at the last line, so it is set back to
                // the glyph's own line.
                lineNo_ = lineNo;
                fail("char " + std::to_string(id) + " lies outside the " +
                     std::to_string(font_.scaleW) + "x" + std::to_string(font_.scaleH) + " page");
                return std::move(error_);
            }
        }
        return std::move(font_);
    }

    std::string_view name_;
    BMFontData font_;
    Error error_;
    int lineNo_ = 0;
    bool haveCommon_ = false;
    bool havePage_ = false;
    // Empty until a 'chars' line is read, which tells a missing line from count=0.
    std::optional<long> charsCount_;
    std::vector<std::pair<char32_t, int>> glyphLines_;
};

}  // namespace

// The pointer leads into the glyphs map, so it is good only as long as this BMFontData and its
// entry.
const BMGlyph* BMFontData::glyph(char32_t codePoint) const {
    auto it = glyphs.find(codePoint);
    return it == glyphs.end() ? nullptr : &it->second;
}

int BMFontData::kerningAmount(char32_t first, char32_t second) const {
    auto it = kerning.find({first, second});
    return it == kerning.end() ? 0 : it->second;
}

Result<BMFontData> BMFontData::parse(std::string_view text, std::string_view name) {
    return Parser(name).run(text);
}

Result<BMFontData> BMFontData::load(const FileSystem& fs, std::string_view relPath) {
    auto text = fs.readText(relPath);
    if (!text) return text.error();
    return parse(text.value(), relPath);
}

}  // namespace eng
