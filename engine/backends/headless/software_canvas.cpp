/*
 * Draws indexed triangles into a caller's pixel buffer. beginFrame prepares the counters and marks
 * rows as uncleared, drawTriangles maps vertices to buffer pixels and passes shapes to the chosen
 * fill path, and endFrame clears the rows still marked and publishes the counts. The three must
 * run in that order, as renderStage does, because drawTriangles hands the fill path the row flags
 * and clear colour that beginFrame sets up. Textures' premultiplied copies are kept between frames
 * until nothing else holds the texture.
 */
#include "engine/backends/headless/software_canvas.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/backends/headless/detail/raster.h"
#include "engine/core/log.h"
#include "engine/scene/stage.h"
#include "engine/scene/texture.h"
#include "engine/scene/view_fit.h"

namespace eng {
namespace {

using raster::Corner;

// x / 255 rounded, for x in [0, 255 * 255].
int div255(int x) { return ((x + 128) * 257) >> 16; }

// Requires exactly four bytes per texel, 16384 for a 64 x 64 texture, so that sampling by width
// and height stays within the pixel data.
bool usable(const Texture& t) {
    return t.width() > 0 && t.height() > 0 &&
           t.pixels().size() ==
               static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height()) * 4;
}

// A vertex in buffer pixels (exact fit, y down) and texels.
[[gnu::always_inline]] inline Corner cornerOf(const Vertex& v, const Texture* texture, Size design,
                                              Vec2 scale) {
    const Vec2 p = designToLogical(v.pos, design);
    Corner c{p.x * scale.x, p.y * scale.y, 0, 0, v.color};
    if (texture != nullptr) {
        auto unit = [](float f) { return f > 0 ? (f < 1 ? f : 1.0f) : 0.0f; };  // NaN too
        // Clamped coordinates become texel positions: with a width of 64, 0.5 gives 32 and 1 gives
        // 64, the right edge of the last texel. Without a texture both stay 0.
        c.u = unit(v.u) * static_cast<float>(texture->width());
        c.v = unit(v.v) * static_cast<float>(texture->height());
    }
    return c;
}

}  // namespace

// The native path and AVX2, where present, are the defaults. The target must be set before
// setDesignSize runs, since the scale is worked out from its width and height.
SoftwareCanvas::SoftwareCanvas(PixelBuffer target, Size design)
    : target_(target), path_(&raster::nativePath()), avx2_(raster::nativePath().hasAvx2()) {
    setDesignSize(design);
}

// A request for AVX2 on a processor without it leaves it off. The answer concerns the native path
// even while the portable one is selected.
bool SoftwareCanvas::allowAvx2(bool allowed) {
    avx2_ = allowed && raster::nativePath().hasAvx2();
    return avx2_;
}

void SoftwareCanvas::usePortablePath(bool portable) {
    path_ = portable ? &raster::portablePath() : &raster::nativePath();
}

// Visible area and scale both follow from the design size, so they are renewed together; cornerOf
// uses design_ and scale_ as a pair.
void SoftwareCanvas::setDesignSize(Size design) {
    design_ = design;
    setVisibleArea(Rect{0, 0, design.width, design.height});  // the picture is the design area
    scale_ =
        exactFit({static_cast<float>(target_.width), static_cast<float>(target_.height)}, design)
            .scale;
}

// The counters start again here, but drawCalls() and triangles() keep answering for the previous
// frame until endFrame.
void SoftwareCanvas::beginFrame(Color clear) {
    batchTexture_ = nullptr;
    batchOpen_ = false;
    drawCalls_ = 0;
    triangles_ = 0;
    // Rows are cleared when first drawn on (or at the end): a row that an opaque picture
    // covers first is never cleared at all.
    uncleared_.assign(static_cast<std::size_t>(std::max(0, target_.height)), 1);
    clearRow_.resize(static_cast<std::size_t>(std::max(0, target_.width)) * 4);
    for (std::size_t i = 0; i < clearRow_.size(); i += 4) {
        clearRow_[i] = clear.r;
        clearRow_[i + 1] = clear.g;
        clearRow_[i + 2] = clear.b;
        clearRow_[i + 3] = clear.a;
    }
}

// y must be a row of the target. Only width * 4 bytes are written, so padding in a wider pitch
// keeps its content.
void SoftwareCanvas::clearRow(int y) {
    uncleared_[static_cast<std::size_t>(y)] = 0;
    std::memcpy(target_.pixels + static_cast<std::ptrdiff_t>(y) * target_.pitch, clearRow_.data(),
                clearRow_.size());
}

// Looks the texture up by address. That is sound because each entry holds a reference, so the
// address cannot pass to another texture while the entry exists.
const std::uint8_t* SoftwareCanvas::premultiplied(const Texture& texture) {
    for (const Premultiplied& p : premultiplied_)
        if (p.texture.get() == &texture) return p.pixels.data();
    const std::vector<std::uint8_t>& px = texture.pixels();
    std::vector<std::uint8_t> out(px.size());
    for (std::size_t i = 0; i + 4 <= px.size(); i += 4) {
        const int a = px[i + 3];
        // A channel of 200 at alpha 128 is stored as 100, the rounded value of 200 * 128 / 255.
        out[i] = static_cast<std::uint8_t>(div255(px[i] * a));
        out[i + 1] = static_cast<std::uint8_t>(div255(px[i + 1] * a));
        out[i + 2] = static_cast<std::uint8_t>(div255(px[i + 2] * a));
        out[i + 3] = static_cast<std::uint8_t>(a);
    }
    // Textures are not const objects; only the Canvas interface hands them out as const.
    premultiplied_.push_back({Ptr<Texture>(const_cast<Texture*>(&texture)), std::move(out)});
    return premultiplied_.back().pixels.data();
}

void SoftwareCanvas::endFrame() {
    // Rows that no shape touched still hold the previous picture and get the clear colour now.
    for (int y = 0; y < static_cast<int>(uncleared_.size()); ++y)
        if (uncleared_[static_cast<std::size_t>(y)]) clearRow(y);
    // A texture only this cache still holds is gone from the scene: so is its copy.
    std::erase_if(premultiplied_,
                  [](const Premultiplied& p) { return p.texture->refCount() == 1; });
    lastDrawCalls_ = drawCalls_;
    lastTriangles_ = triangles_;
}

void SoftwareCanvas::renderStage(const Stage& stage, Color clear) {
    beginFrame(clear);
    stage.render(*this);
    endFrame();
}

void SoftwareCanvas::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                   std::span<const int> indices, Blend blend) {
    if (vertices.empty() || indices.size() < 3) return;
    if (texture != nullptr && !usable(*texture)) {
        if (!badTextureReported_) {
            badTextureReported_ = true;
            log::warn(
                "Canvas",
                log::format(
                    "texture %s (%dx%d): pixel data does not match its size; drawn as nothing "
                    "(reported once)",
                    texture->name().c_str(), texture->width(), texture->height()));
        }
        return;
    }
    // A new draw call is counted only when texture or blend mode differs from the previous call:
    // two calls with one texture and mode, then one with another texture, count as two.
    if (!batchOpen_ || texture != batchTexture_ || blend != batchBlend_) {
        ++drawCalls_;
        batchOpen_ = true;
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
    const raster::Frame frame{target_, uncleared_.data(), clearRow_.data(), clearRow_.size(),
                              avx2_};
    raster::Paint paint{texture, blend, nullptr, this};
    // The lambda captures nothing and receives the canvas through owner. Passing it as a callback
    // means the premultiplied copy is made only when the fill path asks for it.
    paint.premultiplied = [](void* owner, const Texture& t) {
        return static_cast<SoftwareCanvas*>(owner)->premultiplied(t);
    };
    auto corner = [&](const Vertex& v) { return cornerOf(v, texture, design_, scale_); };
    const int count = static_cast<int>(vertices.size());
    auto valid = [count](int i) { return i >= 0 && i < count; };
    // Indices left over after the last full triangle are ignored: of 8 only the first 6 are used.
    const std::size_t n = indices.size() - indices.size() % 3;
    for (std::size_t i = 0; i < n;) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // An index outside the vertices drops its own triangle and the rest are still drawn.
        if (!valid(a) || !valid(b) || !valid(c)) {
            i += 3;
            continue;
        }
        // The two triangles a-b-c and a-c-d of a sprite's quad: one shape, when it is a
        // parallelogram of one colour.
        if (i + 6 <= n && indices[i + 3] == a && indices[i + 4] == c && valid(indices[i + 5])) {
            // Indices 0 1 2 0 2 3 match the pattern, with vertex 3 as the fourth corner. If the
            // colour or shape test fails, only the first triangle is drawn below and the next turn
            // of the loop takes the second.
            const Corner q[4] = {corner(vertices[a]), corner(vertices[b]), corner(vertices[c]),
                                 corner(vertices[indices[i + 5]])};
            if (raster::sameColour(q, 4) && raster::parallelogram(q[0], q[1], q[2], q[3])) {
                path_->parallelogram(frame, paint, q);
                // Counts two, so the total is the same whether a quad is filled as one shape or as
                // separate triangles.
                triangles_ += 2;
                i += 6;
                continue;
            }
        }
        const Corner t[3] = {corner(vertices[a]), corner(vertices[b]), corner(vertices[c])};
        path_->triangle(frame, paint, t);
        ++triangles_;
        i += 3;
    }
}

}  // namespace eng
