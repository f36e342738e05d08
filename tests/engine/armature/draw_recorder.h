// Test canvas that keeps every quad drawn, for checking what an armature shows.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/scene/canvas.h"

namespace eng::test {

struct Quad {
    const Texture* texture = nullptr;
    Vertex v[4];  // lower-left, lower-right, upper-right, upper-left
    Blend blend = Blend::Alpha;
    Vec2 centre() const { return (v[0].pos + v[2].pos) / 2; }
};

class DrawRecorder final : public Canvas {
public:
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int>, Blend blend) override {
        for (std::size_t i = 0; i + 4 <= vertices.size(); i += 4) {
            Quad q;
            q.texture = texture;
            for (int k = 0; k < 4; ++k) q.v[k] = vertices[i + static_cast<std::size_t>(k)];
            q.blend = blend;
            quads.push_back(q);
        }
    }
    std::vector<Quad> quads;
};

}  // namespace eng::test
