// Canvas: what a renderer offers to nodes that draw. Nodes describe textured triangles in
// design coordinates; the renderer batches and maps them to the screen. Drawing only reads
// node state.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Node;
class Texture;

enum class Blend { Alpha, Additive };

struct Vertex {
    Vec2 pos;            // design points
    Color color;         // tint and opacity (straight alpha)
    float u = 0, v = 0;  // texture coordinates in [0, 1], v down
};

// Where a drawing falls between the stage's last two fixed steps: nodes that moved in
// `newestStep` are drawn `fraction` of the way from where that step found them to where it
// left them (1 = where they are; see Node::skipInterpolation).
struct DrawMoment {
    static constexpr std::uint64_t kNoStep = UINT64_MAX;
    std::uint64_t newestStep = kNoStep;
    float fraction = 1;
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // Set by Stage::render before the scene is visited.
    void setDrawMoment(DrawMoment m) { moment_ = m; }
    const DrawMoment& drawMoment() const { return moment_; }
    // The part of design space this canvas shows, if it says (the design area: nothing beyond it
    // reaches a pixel). Drawing wholly outside it cannot show, and a node may leave it out.
    const std::optional<Rect>& visibleArea() const { return visible_; }
    // Called once per visible node, in drawing order, before its draw().
    virtual void beginNode(const Node&) {}
    // Triangles (indices into vertices, three per triangle); texture null = plain colour.
    virtual void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices, Blend blend) = 0;
    // Quads: four vertices each, around the quad (lower-left, lower-right, upper-right,
    // upper-left), each drawn as its triangles 0 1 2 and 0 2 3; a last incomplete quad is
    // ignored. The same picture as drawTriangles with those indices (what this default does);
    // a canvas may take quads faster, with no index list to check.
    virtual void drawQuads(const Texture* texture, std::span<const Vertex> vertices, Blend blend);
    // Room for up to `quads` quads of (texture, blend), for a caller that makes many to write
    // them in place: four vertices each, as drawQuads takes them. quadsWritten(n) then draws the
    // first n (n <= quads) as drawQuads would; it must follow before anything else is drawn. The
    // room is empty when nothing can be drawn with the texture (quadsWritten(0) still follows).
    // This default is a buffer of the canvas's own, handed to drawQuads; a canvas may give room
    // in its batch instead, saving a copy.
    virtual std::span<Vertex> quadRoom(const Texture* texture, Blend blend, std::size_t quads);
    virtual void quadsWritten(std::size_t quads);

    // Helpers built on drawTriangles.
    // A textured quad: `corners` lower-left, lower-right, upper-right, upper-left; uv rect in
    // texture pixels (top-left origin).
    void drawQuad(const Texture* texture, const Vec2 corners[4], Rect uvPixels, Color color,
                  Blend blend = Blend::Alpha);
    void fillRect(Rect r, Color color);

protected:
    void setVisibleArea(std::optional<Rect> area) { visible_ = area; }

private:
    DrawMoment moment_;
    std::optional<Rect> visible_;
    // quadRoom's buffer (it only grows) and what its quads are drawn with.
    std::vector<Vertex> room_;
    const Texture* roomTexture_ = nullptr;
    Blend roomBlend_ = Blend::Alpha;
};

// Canvas that draws nothing: used to walk the tree in drawing order (input priority).
class NullCanvas : public Canvas {
public:
    void drawTriangles(const Texture*, std::span<const Vertex>, std::span<const int>,
                       Blend) override {}
    // No room: nothing is written, and nothing allocated.
    std::span<Vertex> quadRoom(const Texture*, Blend, std::size_t) override { return {}; }
    void quadsWritten(std::size_t) override {}
};

}  // namespace eng
