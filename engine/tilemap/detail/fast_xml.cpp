#include "engine/tilemap/detail/fast_xml.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace eng::tmx {
namespace {

// Character classes, one bit each.
constexpr std::uint8_t kBlank = 1;      // ' ' \t \r \n
constexpr std::uint8_t kNameStart = 2;  // [A-Za-z_:]
constexpr std::uint8_t kName = 4;       // [A-Za-z0-9_:.-]
constexpr std::uint8_t kQuote = 16;     // " '
constexpr std::uint8_t kNotValue = 8;   // what an attribute value this reader takes may not
                                        // hold (pugixml would turn blanks to spaces): < \n \t,
                                        // and the NUL after the text

constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t v = 0;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') v |= kBlank;
        if (letter || c == '_' || c == ':') v |= kNameStart | kName;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') v |= kName;
        if (c == '<' || c == '\n' || c == '\t' || c == '\0') v |= kNotValue;
        if (c == '"' || c == '\'') v |= kQuote;
        t[static_cast<size_t>(c)] = v;
    }
    return t;
}
constexpr auto kClasses = makeClasses();

std::uint8_t classOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

bool isBlank(char c) { return (classOf(c) & kBlank) != 0; }

bool isNameStart(char c) { return (classOf(c) & kNameStart) != 0; }

// The scans below need no bound: the copy ends with the NUL std::string keeps after its
// text, which is no blank, no name character and ends a value; the text itself holds no NUL.
char* skipBlanks(char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// Name at p, or p itself when none starts there.
char* nameEnd(char* p) {
    if (!isNameStart(*p)) return p;
    ++p;
    while ((classOf(*p) & kName) != 0) ++p;
    return p;
}

// A leading "<?xml ...?>" that names no encoding or UTF-8. Returns the position after it,
// p itself when there is none, or null when it is one this reader does not take.
char* declarationEnd(char* p, const char* end) {
    static constexpr std::string_view kOpen = "<?xml";
    if (static_cast<size_t>(end - p) < kOpen.size() + 1 ||
        std::string_view(p, kOpen.size()) != kOpen || !isBlank(p[kOpen.size()]))
        return p;
    const std::string_view rest(p, static_cast<size_t>(end - p));
    const size_t close = rest.find("?>");
    if (close == std::string_view::npos) return nullptr;
    const std::string_view decl = rest.substr(0, close);
    if (decl.find("encoding") != std::string_view::npos &&
        decl.find("encoding=\"UTF-8\"") == std::string_view::npos)
        return nullptr;
    return p + close + 2;
}

}  // namespace

bool FastXml::parse(std::string_view input) {
    nodes_.clear();
    attributes_.clear();
    // Left to pugixml: a byte order mark or anything else before the first tag (encodings,
    // UTF-16 without a mark), NULs, and entity references and carriage returns anywhere (its
    // conversions).
    if (input.empty() || input.front() != '<') return false;
    for (char c : {'\0', '&', '\r'}) {
        if (std::memchr(input.data(), c, input.size()) != nullptr) return false;
    }
    text_.assign(input);
    char* p = text_.data();
    char* const end = p + text_.size();
    // Tiled's files hold about one element per 30 bytes and one attribute per 15.
    nodes_.reserve(input.size() / 24 + 4);
    attributes_.reserve(input.size() / 12 + 4);

    p = declarationEnd(p, end);
    if (p == nullptr) return false;
    p = skipBlanks(p);
    std::int32_t open = -1;  // innermost open element
    // Per open element, outermost first: its index and its last child so far.
    std::vector<std::pair<std::int32_t, std::int32_t>> stack;
    while (p < end) {
        if (*p != '<') {
            // A text run up to the next tag.
            char* start = p;
            p = skipBlanks(p);
            if (p < end && *p == '<') continue;  // blanks between tags are no text
            auto* lt = static_cast<char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
            p = lt != nullptr ? lt : end;
            if (open < 0 || p == end) return false;  // text outside the root
            Element& e = nodes_[static_cast<size_t>(open)];
            *p = '\0';  // p held '<': the tag is read below knowing that
            if (e.text == nullptr) e.text = start;
        }
        // A tag at p ('<').
        char* q = p + 1;
        if (q == end) return false;
        if (*q == '/') {
            if (open < 0) return false;
            char* nameStart = q + 1;
            char* nameStop = nameEnd(nameStart);
            const char* openName = nodes_[static_cast<size_t>(open)].name;
            const auto len = static_cast<size_t>(nameStop - nameStart);
            if (len == 0 || std::strlen(openName) != len ||
                std::memcmp(openName, nameStart, len) != 0)
                return false;
            q = skipBlanks(nameStop);
            if (q == end || *q != '>') return false;
            p = q + 1;
            stack.pop_back();
            if (stack.empty()) return skipBlanks(p) == end;  // the root has closed
            open = stack.back().first;
            continue;
        }
        if (!isNameStart(*q)) return false;  // comments, CDATA, PIs, DOCTYPE...
        char* nameStart = q;
        char* nameStop = nameEnd(q);
        if (nameStop == end) return false;
        const auto index = static_cast<std::int32_t>(nodes_.size());
        nodes_.push_back({nameStart, static_cast<std::uint32_t>(attributes_.size()),
                          static_cast<std::uint32_t>(attributes_.size())});
        if (open >= 0) {
            std::int32_t& last = stack.back().second;
            if (last < 0) {
                nodes_[static_cast<size_t>(open)].firstChild = index;
            } else {
                nodes_[static_cast<size_t>(last)].nextSibling = index;
            }
            last = index;
        }
        char c = *nameStop;
        *nameStop = '\0';
        q = nameStop;
        // Attributes: each after at least one blank.
        while (true) {
            if (isBlank(c)) {
                q = skipBlanks(q + 1);
                if (q == end) return false;
                c = *q;
                if (!isNameStart(c)) continue;
                char* attrName = q;
                char* attrStop = nameEnd(q);
                char* eq = skipBlanks(attrStop);
                if (eq == end || *eq != '=') return false;
                char* quote = skipBlanks(eq + 1);
                if (quote == end || (*quote != '"' && *quote != '\'')) return false;
                const char mark = *quote;
                char* value = quote + 1;
                char* v = value;
                while ((classOf(*v) & (kNotValue | kQuote)) == 0) ++v;
                // The other quote inside a value is left to pugixml too.
                if (v == end || *v != mark) return false;
                *attrStop = '\0';
                *v = '\0';
                attributes_.push_back({attrName, value});
                nodes_.back().endAttribute = static_cast<std::uint32_t>(attributes_.size());
                q = v + 1;
                if (q == end) return false;
                c = *q;
                if (!isBlank(c) && c != '/' && c != '>') return false;
                continue;
            }
            break;
        }
        if (c == '/') {
            if (q + 1 == end || q[1] != '>') return false;
            p = q + 2;
            if (open < 0) return skipBlanks(p) == end;  // the root was empty
            continue;
        }
        if (c != '>') return false;
        p = q + 1;
        stack.emplace_back(index, -1);
        open = index;
    }
    return false;  // ended inside an element
}

}  // namespace eng::tmx
