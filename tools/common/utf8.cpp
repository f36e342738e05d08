/*
 * Decodes one sequence at a time: the lead byte gives the number of continuation bytes, which add
 * six bits each, and the finished value is range-checked before it is stored. The first malformed
 * sequence ends the work, so no partial string is returned.
 */
#include "tools/common/utf8.h"

namespace tools {

eng::Result<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string out;
    std::size_t i = 0;
    auto bad = [&](std::size_t at) {
        return eng::makeError("UTF8", "", "malformed UTF-8 at byte " + std::to_string(at));
    };
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return bad(i);
        }
        // A sequence cut off by the end of the text is reported at its lead byte: a three-byte
        // lead at 0 in a two-byte text gives 0 + 2 >= 2.
        if (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size()) return bad(i);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) return bad(i + static_cast<std::size_t>(k));
            cp = (cp << 6) | (c & 0x3F);
        }
        // Indexed by the continuation count: C0 80 would decode to 0, below the 0x80 that a
        // two-byte form must reach.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return bad(i);
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace tools
