// BMFontData: the contents of an AngelCode BMFont text file (.fnt) with a single page, read
// and checked but not yet bound to a texture. Pixel values are those of the page PNG
// (top-left origin, y down). Keys may come in any order and values may be quoted; unknown
// tags and keys are ignored. Errors are "FONT: <file>: line <n>: <fault>".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/result.h"

namespace eng {

class FileSystem;

struct BMGlyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
};

struct BMFontData {
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;  // page texture size
    std::string pagePath;        // asset path, resolved against the .fnt's folder
    std::map<char32_t, BMGlyph> glyphs;
    std::map<std::pair<char32_t, char32_t>, int> kerning;  // (first, second) -> amount

    // Glyph of a code point; null when the font lacks it.
    const BMGlyph* glyph(char32_t codePoint) const;
    // Extra advance between two code points (0 when no pair is listed).
    int kerningAmount(char32_t first, char32_t second) const;

    // `name` is the .fnt's asset path: it anchors pagePath and names errors.
    static Result<BMFontData> parse(std::string_view text, std::string_view name);
    static Result<BMFontData> load(const FileSystem& fs, std::string_view relPath);
};

}  // namespace eng
