/*
 * Turns single glyphs into trimmed bitmaps placed relative to the cursor and the top of the line.
 * Opening a font creates one handle for the fill and, when an outline is wanted, a second one for
 * the ring; metrics and kerning come from the fill handle and are widened by the outline where
 * needed. Rendering draws the fill, lays it over the ring, crops the result and converts the crop
 * position into offsets. The handles are released through smart pointers, which must happen before
 * SDL_ttf shuts down.
 */
#include "tools/font_gen/ttf_rasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tools {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

std::string codePointName(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Converts into a new surface with bytes in R, G, B, A order on either endianness; the argument
// stays owned by the caller. A failed conversion gives an empty image.
Image toImage(SDL_Surface* surface) {
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return {};
    Image image(rgba->w, rgba->h);
    const auto rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
        // Copied row by row because a surface's pitch may be larger than width * 4, while the rows
        // of the image are packed without gaps.
        std::memcpy(image.bytes().data() + static_cast<std::size_t>(y) * rowBytes,
                    src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                    rowBytes);
    }
    return image;
}

}  // namespace

TtfSession::TtfSession() : ok_(TTF_Init() == 0) {}
TtfSession::~TtfSession() {
    // TTF_Init calls are counted, so a failed start must not be paired with a TTF_Quit.
    if (ok_) TTF_Quit();
}

struct TtfRasterizer::Fonts {
    FontPtr fill;
    FontPtr outline;  // null without an outline
};

TtfRasterizer::TtfRasterizer(std::unique_ptr<Fonts> fonts, std::string path, RasterOptions options)
    : fonts_(std::move(fonts)), path_(std::move(path)), options_(options) {}
// The destructor and the moves are defined here because unique_ptr needs the complete Fonts type
// to delete it, and the header only declares that type.
TtfRasterizer::~TtfRasterizer() = default;
TtfRasterizer::TtfRasterizer(TtfRasterizer&&) noexcept = default;
TtfRasterizer& TtfRasterizer::operator=(TtfRasterizer&&) noexcept = default;

eng::Result<TtfRasterizer> TtfRasterizer::open(const std::string& path,
                                               const RasterOptions& options) {
    if (options.size <= 0) return eng::makeError("FONT", path, "size must be positive");
    if (options.outline < 0) return eng::makeError("FONT", path, "outline must not be negative");
    auto fonts = std::make_unique<Fonts>();
    fonts->fill.reset(TTF_OpenFont(path.c_str(), options.size));
    if (!fonts->fill) {
        return eng::makeError("FONT", path, std::string("cannot open: ") + TTF_GetError());
    }
    if (options.outline > 0) {
        // The outline is a setting of the font handle, so the ring needs its own handle; set on
        // the fill font, it would change the fill's drawing and metrics too.
        fonts->outline.reset(TTF_OpenFont(path.c_str(), options.size));
        if (!fonts->outline) {
            return eng::makeError("FONT", path, std::string("cannot open: ") + TTF_GetError());
        }
        TTF_SetFontOutline(fonts->outline.get(), options.outline);
    }
    return TtfRasterizer(std::move(fonts), path, options);
}

FontFace TtfRasterizer::face() const {
    TTF_Font* f = fonts_->fill.get();
    FontFace face;
    const char* family = TTF_FontFaceFamilyName(f);
    const char* style = TTF_FontFaceStyleName(f);
    face.face = family ? family : "unknown";
    // The match is case-sensitive and finds the word inside longer style names such as "Bold
    // Italic"; a font without a style name counts as not bold.
    face.bold = style && std::strstr(style, "Bold") != nullptr;
    face.size = options_.size;
    face.outline = options_.outline;
    // The outline adds its width above and below the line but moves the baseline only by the upper
    // part: skip 40, ascent 30 and outline 3 give a line height of 46 and a base of 33.
    face.lineHeight = TTF_FontLineSkip(f) + 2 * options_.outline;
    face.base = TTF_FontAscent(f) + options_.outline;
    return face;
}

bool TtfRasterizer::hasGlyph(char32_t codePoint) const {
    return TTF_GlyphIsProvided32(fonts_->fill.get(), codePoint) != 0;
}

eng::Result<GlyphBitmap> TtfRasterizer::render(char32_t codePoint) const {
    TTF_Font* fill = fonts_->fill.get();
    // Checked first because SDL_ttf would otherwise draw the font's missing-glyph shape instead of
    // failing.
    if (!hasGlyph(codePoint)) {
        return eng::makeError("FONT", path_, "no glyph for " + codePointName(codePoint));
    }
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(fill, codePoint, &minX, &maxX, &minY, &maxY, &advance) != 0) {
        return eng::makeError("FONT", path_, "no metrics for " + codePointName(codePoint));
    }
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr fillSurface(TTF_RenderGlyph32_Blended(fill, codePoint, white));

    GlyphBitmap glyph;
    glyph.codePoint = codePoint;
    // Half the outline as extra spacing keeps outlined words as tight as plain ones while a
    // neighbour's ring rarely reaches into the previous letter's fill.
    glyph.xadvance = advance + (options_.outline + 1) / 2;
    // The advance is already set, so a glyph without a picture still moves the cursor.
    if (!fillSurface) return glyph;  // nothing to draw (a space)

    // SDL_ttf draws a glyph with its pen origin at x = max(0, -minX) and the baseline at
    // y = ascent; an outlined surface is the same drawing moved by the outline width.
    Image canvas = toImage(fillSurface.get());
    // With minX = -2 the pen sits at column 2 of the canvas, and an outline of 3 moves it to 5
    // below.
    int penX = std::max(0, -minX);
    if (fonts_->outline) {
        const SDL_Color ring{options_.outlineColor.r, options_.outlineColor.g,
                             options_.outlineColor.b, options_.outlineColor.a};
        SurfacePtr ringSurface(TTF_RenderGlyph32_Blended(fonts_->outline.get(), codePoint, ring));
        if (ringSurface) {
            Image ringImage = toImage(ringSurface.get());
            // The fill goes on top of the ring, shifted by the outline width, so the ring's colour
            // does not cover the letter.
            blendOver(ringImage, canvas, options_.outline, options_.outline);
            canvas = std::move(ringImage);
        } else {
            // Without a ring the fill still moves onto a canvas of the outlined size, so the
            // shifted pen position and the line top stay right: 10x20 with outline 3 becomes
            // 16x26.
            Image moved(canvas.width() + 2 * options_.outline,
                        canvas.height() + 2 * options_.outline);
            copyInto(moved, canvas, options_.outline, options_.outline);
            canvas = std::move(moved);
        }
        penX += options_.outline;
    }
    const PixelRect bounds = opaqueBounds(canvas);
    if (bounds.empty()) return glyph;
    glyph.image = crop(canvas, bounds);
    // Measured from the pen, so it can be negative: ink starting at column 0 with the pen at 5
    // gives -5.
    glyph.xoffset = bounds.x - penX;
    glyph.yoffset = bounds.y;  // the canvas's top is the line's top
    return glyph;
}

// Read from the fill font, so the outline does not affect the amount.
int TtfRasterizer::kerning(char32_t first, char32_t second) const {
    return TTF_GetFontKerningSizeGlyphs32(fonts_->fill.get(), first, second);
}

}  // namespace tools
