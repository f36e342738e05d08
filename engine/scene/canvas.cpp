/*
 * Turns quads into indexed triangles for a canvas that implements only drawTriangles. fillRect,
 * drawQuad and the quadRoom/quadsWritten pair end in drawQuads, which cuts long runs into chunks
 * sharing one index table built at compile time. quadRoom keeps its texture and blend in the
 * canvas, so the matching quadsWritten has to come before the next quadRoom.
 */
#include "engine/scene/canvas.h"

#include <algorithm>
#include <array>

#include "engine/scene/texture.h"

namespace eng {
namespace {

// The index list of drawQuads for up to kChunkQuads quads; longer runs go in chunks.
constexpr std::size_t kChunkQuads = 128;
constexpr std::array<int, kChunkQuads* 6> kQuadIndices = [] {
    std::array<int, kChunkQuads * 6> out{};
    for (std::size_t q = 0; q < kChunkQuads; ++q) {
        const int b = static_cast<int>(q * 4);
        const int quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(quad, quad + 6, out.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    return out;
}();

}  // namespace

void Canvas::drawQuads(const Texture* texture, std::span<const Vertex> vertices, Blend blend) {
    // The division drops an incomplete last quad. Indices count from the start of each chunk, so
    // the same table serves them all: 300 quads go out as 128, 128 and 44.
    for (std::size_t quads = vertices.size() / 4; quads > 0;) {
        const std::size_t n = std::min(quads, kChunkQuads);
        drawTriangles(texture, vertices.first(n * 4), std::span(kQuadIndices).first(n * 6), blend);
        vertices = vertices.subspan(n * 4);
        quads -= n;
    }
}

std::span<Vertex> Canvas::quadRoom(const Texture* texture, Blend blend, std::size_t quads) {
    if (room_.size() < quads * 4) room_.resize(quads * 4);
    roomTexture_ = texture;
    roomBlend_ = blend;
    return std::span(room_).first(quads * 4);
}

void Canvas::quadsWritten(std::size_t quads) {
    if (quads == 0) return;  // the room's texture may be gone by now
    drawQuads(roomTexture_, std::span<const Vertex>(room_).first(std::min(quads * 4, room_.size())),
              roomBlend_);
}

void Canvas::drawQuad(const Texture* texture, const Vec2 corners[4], Rect uvPixels, Color color,
                      Blend blend) {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (texture != nullptr && texture->width() > 0 && texture->height() > 0) {
        const float tw = static_cast<float>(texture->width());
        const float th = static_cast<float>(texture->height());
        u0 = std::clamp(uvPixels.minX() / tw, 0.0f, 1.0f);
        u1 = std::clamp(uvPixels.maxX() / tw, 0.0f, 1.0f);
        v0 = std::clamp(uvPixels.minY() / th, 0.0f, 1.0f);
        v1 = std::clamp(uvPixels.maxY() / th, 0.0f, 1.0f);
    }
    // Corners start at the lower left while v grows downwards, so the lower two take v1. On a
    // texture 64 pixels wide, a rect from x 16 to 48 gives u 0.25 to 0.75.
    const Vertex v[4] = {{corners[0], color, u0, v1},
                         {corners[1], color, u1, v1},
                         {corners[2], color, u1, v0},
                         {corners[3], color, u0, v0}};
    drawQuads(texture, v, blend);
}

void Canvas::fillRect(Rect r, Color color) {
    const Vec2 c[4] = {
        {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    drawQuad(nullptr, c, {}, color);
}

}  // namespace eng
