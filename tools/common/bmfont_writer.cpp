/*
 * Turns a filled font description into text in one pass, appending line after line to a single
 * string. Numbers go through num, and the face and page file names through withoutQuotes, so no
 * name can close its quoted field early. Entries are written in vector order exactly as given,
 * which leaves sorting and filtering to the caller.
 */
#include "tools/common/bmfont_writer.h"

#include <string_view>

namespace tools {

namespace {

// Drops double quotes instead of escaping them, so a face given as My "Big" Font is written as My
// Big Font.
std::string withoutQuotes(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != '"') out += c;
    }
    return out;
}

// The long long parameter lets int fields and char32_t code points share one helper; the code
// point of A prints as 65.
std::string num(long long v) { return std::to_string(v); }

}  // namespace

std::string writeBMFont(const BMFontDescription& f) {
    std::string out;
    out += "info face=\"" + withoutQuotes(f.face) + "\" size=" + num(f.size) +
           " bold=" + num(f.bold ? 1 : 0) + " italic=0 charset=\"\" unicode=1 stretchH=100" +
           " smooth=1 aa=1 padding=0,0,0,0 spacing=" + num(f.spacing) + "," + num(f.spacing) +
           " outline=" + num(f.outline) + "\n";
    out += "common lineHeight=" + num(f.lineHeight) + " base=" + num(f.base) +
           " scaleW=" + num(f.scaleW) + " scaleH=" + num(f.scaleH) + " pages=1 packed=0\n";
    out += "page id=0 file=\"" + withoutQuotes(f.pageFile) + "\"\n";
    out += "chars count=" + num(static_cast<long long>(f.chars.size())) + "\n";
    for (const BMFontChar& c : f.chars) {
        out += "char id=" + num(c.id) + " x=" + num(c.x) + " y=" + num(c.y) +
               " width=" + num(c.width) + " height=" + num(c.height) +
               " xoffset=" + num(c.xoffset) + " yoffset=" + num(c.yoffset) +
               " xadvance=" + num(c.xadvance) + " page=0 chnl=15\n";
    }
    // Without pairs the whole section is left out, while the chars count line is written even for
    // 0.
    if (!f.kernings.empty()) {
        out += "kernings count=" + num(static_cast<long long>(f.kernings.size())) + "\n";
        for (const BMFontKerning& k : f.kernings) {
            out += "kerning first=" + num(k.first) + " second=" + num(k.second) +
                   " amount=" + num(k.amount) + "\n";
        }
    }
    return out;
}

}  // namespace tools
