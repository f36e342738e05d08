#include "engine/scene/canvas.h"

#include <algorithm>

#include "engine/scene/texture.h"

namespace eng {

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
    const Vertex v[4] = {{corners[0], color, u0, v1},
                         {corners[1], color, u1, v1},
                         {corners[2], color, u1, v0},
                         {corners[3], color, u0, v0}};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(texture, v, kIdx, blend);
}

void Canvas::fillRect(Rect r, Color color) {
    const Vec2 c[4] = {
        {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    drawQuad(nullptr, c, {}, color);
}

}  // namespace eng
