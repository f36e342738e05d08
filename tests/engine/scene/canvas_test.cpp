#include "engine/scene/canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace eng {
namespace {

// Keeps every triangle it is handed, as its three vertices' positions, and each call's size.
class TriangleRecorder final : public Canvas {
public:
    void drawTriangles(const Texture*, std::span<const Vertex> vertices,
                       std::span<const int> indices, Blend blend) override {
        calls.push_back(indices.size() / 3);
        blends.push_back(blend);
        for (std::size_t i = 0; i + 3 <= indices.size(); i += 3)
            triangles.push_back({vertices[static_cast<std::size_t>(indices[i])].pos,
                                 vertices[static_cast<std::size_t>(indices[i + 1])].pos,
                                 vertices[static_cast<std::size_t>(indices[i + 2])].pos});
    }
    std::vector<std::array<Vec2, 3>> triangles;
    std::vector<std::size_t> calls;
    std::vector<Blend> blends;
};

// Quad q's corner k sits at (q, k): every corner of every quad is told apart.
std::vector<Vertex> quadsOf(std::size_t quads, std::size_t extraVertices) {
    std::vector<Vertex> out;
    for (std::size_t q = 0; q < quads; ++q)
        for (int k = 0; k < 4; ++k)
            out.push_back({{static_cast<float>(q), static_cast<float>(k)}, {}, 0, 0});
    for (std::size_t i = 0; i < extraVertices; ++i) out.push_back({{-1, -1}, {}, 0, 0});
    return out;
}

struct QuadRun {
    std::size_t quads, extraVertices;
};

class DrawQuadsByDefault : public ::testing::TestWithParam<QuadRun> {};

// Each quad is its triangles 0 1 2 and 0 2 3, in order; a last incomplete quad is left out;
// long runs go in several calls, none of them empty.
TEST_P(DrawQuadsByDefault, AreEachQuadsTwoTrianglesInOrder) {
    const QuadRun run = GetParam();
    TriangleRecorder canvas;
    canvas.drawQuads(nullptr, quadsOf(run.quads, run.extraVertices), Blend::Additive);
    ASSERT_EQ(canvas.triangles.size(), run.quads * 2);
    for (std::size_t q = 0; q < run.quads; ++q) {
        const auto x = static_cast<float>(q);
        const std::array<Vec2, 3> first{Vec2{x, 0}, Vec2{x, 1}, Vec2{x, 2}};
        const std::array<Vec2, 3> second{Vec2{x, 0}, Vec2{x, 2}, Vec2{x, 3}};
        EXPECT_EQ(canvas.triangles[2 * q], first) << "quad " << q;
        EXPECT_EQ(canvas.triangles[2 * q + 1], second) << "quad " << q;
    }
    for (std::size_t n : canvas.calls) EXPECT_GT(n, 0u);
    for (Blend b : canvas.blends) EXPECT_EQ(b, Blend::Additive);
}

INSTANTIATE_TEST_SUITE_P(Runs, DrawQuadsByDefault,
                         ::testing::Values(QuadRun{0, 0}, QuadRun{0, 3}, QuadRun{1, 0},
                                           QuadRun{1, 3}, QuadRun{127, 1}, QuadRun{128, 0},
                                           QuadRun{129, 2}, QuadRun{300, 0}));

TEST(DrawQuad, IsOneQuadWithItsPictureCorners) {
    TriangleRecorder canvas;
    const Vec2 corners[4] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    canvas.drawQuad(nullptr, corners, {}, {1, 2, 3, 4});
    ASSERT_EQ(canvas.triangles.size(), 2u);
    EXPECT_EQ(canvas.triangles[0], (std::array<Vec2, 3>{corners[0], corners[1], corners[2]}));
    EXPECT_EQ(canvas.triangles[1], (std::array<Vec2, 3>{corners[0], corners[2], corners[3]}));
}

}  // namespace
}  // namespace eng
