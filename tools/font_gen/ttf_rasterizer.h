// TtfRasterizer: renders single glyphs of a TrueType/OpenType font with SDL2_ttf as white
// pictures with alpha, optionally with an outline of a fixed colour baked in around them, and
// reports the metrics a bitmap font needs (line height, baseline, advance, kerning). Owns its
// SDL_ttf fonts; SDL_ttf must be initialised (TtfSession) while any rasterizer exists.
#pragma once

#include <memory>
#include <string>

#include "engine/core/result.h"
#include "tools/common/font_builder.h"
#include "tools/common/image.h"

namespace tools {

// Initialises SDL_ttf for its lifetime.
class TtfSession final {
public:
    TtfSession();
    ~TtfSession();
    TtfSession(const TtfSession&) = delete;
    TtfSession& operator=(const TtfSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

struct RasterOptions {
    int size = 32;    // pixel size
    int outline = 0;  // outline width in pixels; 0 for none
    Rgba outlineColor{0x1d, 0x2b, 0x53, 0xff};
};

class TtfRasterizer final {
public:
    static eng::Result<TtfRasterizer> open(const std::string& path, const RasterOptions& options);
    ~TtfRasterizer();
    TtfRasterizer(TtfRasterizer&&) noexcept;
    TtfRasterizer& operator=(TtfRasterizer&&) noexcept;

    // Face metrics with the outline included, ready for FontFace.
    FontFace face() const;
    bool hasGlyph(char32_t codePoint) const;
    // The glyph picture, trimmed, with offsets from the cursor and the line's top.
    eng::Result<GlyphBitmap> render(char32_t codePoint) const;
    // Extra advance between two glyphs from the font's kerning table (0 when none).
    int kerning(char32_t first, char32_t second) const;

private:
    struct Fonts;
    TtfRasterizer(std::unique_ptr<Fonts> fonts, std::string path, RasterOptions options);
    std::unique_ptr<Fonts> fonts_;
    std::string path_;
    RasterOptions options_;
};

}  // namespace tools
