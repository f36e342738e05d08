// BitmapText: a node that shows one line (or a few lines split at '\n') of text in a bitmap
// font, tinted by the node colour. Its content size is the laid-out text; alignment places
// the lines within it. Glyphs missing from the font are skipped (their advance is a space).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/bitmap_font.h"
#include "engine/scene/node.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

class BitmapText : public Node {
public:
    static Ptr<BitmapText> create(Ptr<BitmapFont> font, std::string_view text = {});
    BitmapText(Ptr<BitmapFont> font, std::string_view text);

    const std::string& text() const { return text_; }
    void setText(std::string_view text);
    // Room for texts of up to `codePoints` characters on one line, so changing the text within
    // that (a count gaining a digit) allocates nothing.
    void reserve(std::size_t codePoints);
    void setAlign(TextAlign a);
    TextAlign align() const { return align_; }

    void draw(Canvas& canvas, const Affine& world, float opacity) const override;

private:
    void layout();
    Ptr<BitmapFont> font_;
    std::string text_;
    TextAlign align_ = TextAlign::Left;
    struct Glyph {
        Rect uv;
        Rect quad;  // in local space
    };
    std::vector<Glyph> glyphs_;
    // Scratch of layout(), kept so that relaying out allocates nothing once warmed up.
    struct Placed {
        std::size_t line;
        Glyph glyph;  // quad.origin = (x from the line start, y down from the line top to the glyph
                      // top)
    };
    std::vector<char32_t> codes_;
    std::vector<Placed> placed_;
    std::vector<float> widths_;
};

}  // namespace eng
