/*
 * Reads a text BMFont description and its page picture, then measures and draws strings with them.
 * load fills the character and kerning maps line by line and fetches the page last; textWidth and
 * draw only read them. Both walk the text by the same rules, so the measured width matches the
 * distance the drawing cursor travels, and a change to one belongs in the other.
 */
#include "tools/layout_preview/bitmap_font.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/common/png_file.h"

namespace tools::preview {

namespace {

// key=value pairs of one line; quoted values lose their quotes.
std::map<std::string, std::string> fieldsOf(const std::string& line) {
    std::map<std::string, std::string> out;
    // Starts at the first space, past the line's tag; a line without a space gives an empty map.
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        const std::string key = line.substr(i, eq - i);
        std::size_t end;
        std::string value;
        if (eq + 1 < line.size() && line[eq + 1] == '"') {
            // A quoted value may hold spaces, as in file="ui font.png". Without a closing quote
            // the rest of the line is taken and the loop ends.
            end = line.find('"', eq + 2);
            value =
                line.substr(eq + 2, end == std::string::npos ? std::string::npos : end - eq - 2);
            i = end == std::string::npos ? end : end + 1;
        } else {
            end = line.find(' ', eq + 1);
            value =
                line.substr(eq + 1, end == std::string::npos ? std::string::npos : end - eq - 1);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

int toInt(const std::map<std::string, std::string>& f, const char* key) {
    // A missing field, or one that does not start with a number, counts as 0.
    auto it = f.find(key);
    return it == f.end() ? 0 : static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
}

}  // namespace

eng::Result<BitmapFont> BitmapFont::load(const std::string& assetRoot, const std::string& fntPath) {
    const std::filesystem::path full = std::filesystem::path(assetRoot) / fntPath;
    std::ifstream in(full);
    if (!in) return eng::makeError("FONT", fntPath, "cannot open");
    BitmapFont font;
    std::string line, pageFile;
    while (std::getline(in, line)) {
        const auto f = fieldsOf(line);
        // rfind from position 0 tests only the start of the line. The space after each tag
        // matters: it keeps a "chars count=95" line from passing as "char " and "kernings" from
        // passing as "kerning ".
        if (line.rfind("common ", 0) == 0) {
            font.lineHeight_ = toInt(f, "lineHeight");
        } else if (line.rfind("page ", 0) == 0) {
            pageFile = f.count("file") ? f.at("file") : "";
        } else if (line.rfind("char ", 0) == 0) {
            BMFontChar c{static_cast<char32_t>(toInt(f, "id")),
                         toInt(f, "x"),
                         toInt(f, "y"),
                         toInt(f, "width"),
                         toInt(f, "height"),
                         toInt(f, "xoffset"),
                         toInt(f, "yoffset"),
                         toInt(f, "xadvance")};
            font.chars_[c.id] = c;
        } else if (line.rfind("kerning ", 0) == 0) {
            font.kerning_[{static_cast<char32_t>(toInt(f, "first")),
                           static_cast<char32_t>(toInt(f, "second"))}] = toInt(f, "amount");
        }
    }
    if (pageFile.empty()) return eng::makeError("FONT", fntPath, "no page file");
    // The page name is relative to the .fnt file's own directory, not to assetRoot.
    auto page = loadPng((full.parent_path() / pageFile).string());
    if (!page) return page.error();
    font.page_ = std::move(*page);
    return font;
}

int BitmapFont::textWidth(const std::u32string& text) const {
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto it = chars_.find(text[i]);
        // A character the font lacks adds no width and no kerning.
        if (it == chars_.end()) continue;
        width += it->second.xadvance;
        // Kerning belongs to a pair, so the last character adds none: advances 20 and 18 with
        // kerning -3 give 35.
        if (i + 1 < text.size()) {
            if (auto k = kerning_.find({text[i], text[i + 1]}); k != kerning_.end())
                width += k->second;
        }
    }
    return width;
}

void BitmapFont::draw(Image& dst, const std::u32string& text, float x, float y, Tint tint) const {
    float cursor = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto it = chars_.find(text[i]);
        if (it == chars_.end()) continue;
        const BMFontChar& c = it->second;
        // Characters such as the space may have no pixels; they skip drawing but still move the
        // cursor.
        if (c.width > 0 && c.height > 0) {
            const Image glyph = crop(page_, {c.x, c.y, c.width, c.height});
            drawPicture(dst, glyph, cursor + c.xoffset, y + c.yoffset, static_cast<float>(c.width),
                        static_cast<float>(c.height), tint);
        }
        cursor += c.xadvance;
        if (i + 1 < text.size()) {
            if (auto k = kerning_.find({text[i], text[i + 1]}); k != kerning_.end())
                cursor += k->second;
        }
    }
}

}  // namespace tools::preview
