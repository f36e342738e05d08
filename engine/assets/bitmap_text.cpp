/*
 * Lays out text in a bitmap font and draws one textured quad per visible glyph. The constructor,
 * setText and setAlign run layout, which decodes the string into codes_, places glyphs line by
 * line into placed_, then shifts and flips them into glyphs_. draw reads just that finished list,
 * so whatever changes the text or the alignment must run layout again.
 */
#include "engine/assets/bitmap_text.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/canvas.h"

namespace eng {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code points of the text, line breaks kept as '\n', into `out` (reused, so relaying out a
// changed number allocates nothing). Malformed UTF-8 becomes U+FFFD, which no font here has, so
// it takes a space's advance instead of garbling the rest of the line.
void decode(std::string_view text, std::vector<char32_t>& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the count of continuation bytes; a stray
        // continuation byte gives -1. For E2 82 AC extra is 2 and cp grows from 0x2 over 0x82 to
        // 0x20AC.
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        char32_t cp = extra == 0   ? b
                      : extra == 1 ? (b & 0x1F)
                      : extra == 2 ? (b & 0x0F)
                                   : (b & 0x07);
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of
        // the text fails before anything past it is read.
        bool ok = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(kReplacement);
            // Just one byte is given up, so a valid character right after the damage still
            // decodes; a text ending in E2 82 yields two replacements.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

}  // namespace

Ptr<BitmapText> BitmapText::create(Ptr<BitmapFont> font, std::string_view text) {
    return make<BitmapText>(std::move(font), text);
}

BitmapText::BitmapText(Ptr<BitmapFont> font, std::string_view text)
    : font_(std::move(font)), text_(text) {
    layout();
}

void BitmapText::setText(std::string_view text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void BitmapText::reserve(std::size_t codePoints) {
    text_.reserve(codePoints * 4);  // UTF-8: at most four bytes a character
    codes_.reserve(codePoints);
    placed_.reserve(codePoints);
    glyphs_.reserve(codePoints);
}

void BitmapText::setAlign(TextAlign a) {
    if (a == align_) return;
    align_ = a;
    layout();
}

void BitmapText::layout() {
    glyphs_.clear();
    if (!font_) {
        setContentSize({0, 0});
        return;
    }
    const BMFontData& f = font_->data();
    const BMGlyph* space = f.glyph(U' ');
    const float spaceAdvance = space ? static_cast<float>(space->xadvance) : 0.0f;
    decode(text_, codes_);

    // First pass: glyphs relative to their line's left end and the line's top (BMFont's y
    // runs down from the top of the line).
    placed_.clear();
    // One entry from the start, so an empty text still has a line and max_element below has
    // something to point at.
    widths_.assign(1, 0.0f);
    float pen = 0;
    char32_t prev = 0;
    for (char32_t c : codes_) {
        if (c == U'\n') {
            // Negative advances or kerning can pull the pen left of the start; the width stays at
            // zero or more.
            widths_.back() = std::max(pen, 0.0f);
            widths_.push_back(0.0f);
            pen = 0;
            prev = 0;
            continue;
        }
        const BMGlyph* g = f.glyph(c);
        if (g == nullptr) {
            pen += spaceAdvance;
            // Kerning joins only neighbours the font has, so the pair is broken here.
            prev = 0;
            continue;
        }
        if (prev != 0) pen += static_cast<float>(f.kerningAmount(prev, c));
        if (g->width > 0 && g->height > 0) {
            Glyph out;
            out.uv = Rect(static_cast<float>(g->x), static_cast<float>(g->y),
                          static_cast<float>(g->width), static_cast<float>(g->height));
            out.quad = Rect(pen + static_cast<float>(g->xoffset), static_cast<float>(g->yoffset),
                            static_cast<float>(g->width), static_cast<float>(g->height));
            placed_.push_back({widths_.size() - 1, out});
        }
        pen += static_cast<float>(g->xadvance);
        prev = c;
    }
    widths_.back() = std::max(pen, 0.0f);

    const float lineHeight = static_cast<float>(f.lineHeight);
    const float width = *std::max_element(widths_.begin(), widths_.end());
    const float height = lineHeight * static_cast<float>(widths_.size());
    glyphs_.reserve(placed_.size());
    for (Placed& p : placed_) {
        const float slack = width - widths_[p.line];
        const float lineX = align_ == TextAlign::Left     ? 0.0f
                            : align_ == TextAlign::Center ? slack / 2
                                                          : slack;
        const float lineTop = height - lineHeight * static_cast<float>(p.line);
        Rect& q = p.glyph.quad;
        // Turns y-down into y-up, with the rectangle's origin at its lower edge. At line height 20
        // the first of two lines has its top at 40; a glyph 3 below it and 12 high gets y = 40 - 3
        // - 12 = 25.
        q = Rect(lineX + q.minX(), lineTop - q.minY() - q.size.height, q.size.width, q.size.height);
        glyphs_.push_back(p.glyph);
    }
    setContentSize({width, height});
}

void BitmapText::draw(Canvas& canvas, const Affine& world, float opacity) const {
    if (!font_ || font_->page() == nullptr || opacity <= 0) return;
    Color c = color();
    c.a = static_cast<std::uint8_t>(std::lround(c.a * opacity));
    for (const Glyph& g : glyphs_) {
        const Rect& q = g.quad;
        const Vec2 corners[4] = {
            world.apply({q.minX(), q.minY()}), world.apply({q.maxX(), q.minY()}),
            world.apply({q.maxX(), q.maxY()}), world.apply({q.minX(), q.maxY()})};
        canvas.drawQuad(font_->page(), corners, g.uv, c);
    }
}

}  // namespace eng
