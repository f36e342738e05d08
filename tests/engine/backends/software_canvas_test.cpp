// Our own rasteriser: the same pictures as SDL's software renderer, edges shared by two
// triangles covered once, opaque pictures copied exactly, rows cleared every frame.
#include "engine/backends/headless/software_canvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/scene/stage.h"
#include "tests/engine/backends/any_offscreen.h"
#include "tests/engine/backends/render_fixtures.h"

namespace eng {
namespace {

using test::kBlack;
using test::kGreen;

// A picture with gradients, a soft alpha edge and clear corners, like sprite art. Smooth, so
// that samplers which round texel positions differently still agree.
Ptr<Texture> artTexture(int size = 48) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            const int dx = 2 * x - size, dy = 2 * y - size;
            const int r2 = dx * dx + dy * dy;
            p[0] = static_cast<std::uint8_t>(x * 255 / size);
            p[1] = static_cast<std::uint8_t>(y * 255 / size);
            p[2] = static_cast<std::uint8_t>((x + y) * 255 / (2 * size));
            p[3] =
                static_cast<std::uint8_t>(r2 >= size * size ? 0 : 255 - r2 * 200 / (size * size));
        }
    return make<Texture>(size, size, std::move(px), "art");
}

// An opaque picture: smooth gradients (where samplers that round differently agree) with a
// fine pattern in blue (to tell texels apart).
Ptr<Texture> opaqueTexture(int w, int h) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
            p[3] = 255;
        }
    return make<Texture>(w, h, std::move(px), "opaque");
}

// Triangles given directly in design points.
struct Shape final : Node {
    Shape(std::vector<Vertex> v, std::vector<int> i, Blend b, Ptr<Texture> t = {})
        : vertices(std::move(v)), indices(std::move(i)), blend(b), texture(std::move(t)) {}
    void draw(Canvas& canvas, const Affine&, float) const override {
        canvas.drawTriangles(texture.get(), vertices, indices, blend);
    }
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    Blend blend;
    Ptr<Texture> texture;
};

struct SoftwareCanvasTest : ::testing::Test {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    void SetUp() override { stage.runWithScene(scene); }

    std::unique_ptr<AnyOffscreen> drawn(Rasterizer r, Size pixels = {540, 960}) {
        auto made = AnyOffscreen::create(pixels, {540, 960}, r);
        EXPECT_TRUE(made.ok());
        auto out = std::move(made).value();
        out->draw(stage);
        return out;
    }
    // The stage drawn on every path (portable, SSE2, AVX2 where the processor has it): the
    // same bytes, and sprites in the picture.
    void expectSameOnEveryPath(int leastLit) {
        enum { kPortable, kSse2, kAvx2, kPaths };
        std::vector<std::uint8_t> pixels[kPaths];
        bool drawnOn[kPaths] = {};
        for (int path = 0; path < kPaths; ++path) {
            pixels[path].assign(540 * 960 * 4, 0);
            SoftwareCanvas canvas({pixels[path].data(), 540, 960, 540 * 4}, {540, 960});
            canvas.usePortablePath(path == kPortable);
            if (canvas.allowAvx2(path == kAvx2) != (path == kAvx2)) continue;  // no AVX2 here
            canvas.renderStage(stage);
            drawnOn[path] = true;
        }
        for (int path : {kSse2, kAvx2}) {
            if (!drawnOn[path]) continue;
            for (std::size_t i = 0; i < pixels[0].size(); ++i)
                ASSERT_EQ(pixels[path][i], pixels[kPortable][i])
                    << (path == kSse2 ? "SSE2" : "AVX2") << " pixel " << i / 4 % 540 << ", "
                    << i / 4 / 540 << " channel " << i % 4;
        }
        int lit = 0;
        for (std::size_t i = 0; i < pixels[0].size(); i += 4)
            lit += pixels[0][i] > 0 && pixels[0][i] < 255;
        EXPECT_GT(lit, leastLit);  // the sprites are there
    }
    Sprite* add(const Ptr<Texture>& t, Vec2 at, float rotation, float scale, float opacity,
                Color tint, Blend blend) {
        auto s = test::spriteOf(t);
        s->setPosition(at);
        s->setRotation(rotation);
        s->setScale(scale);
        s->setOpacity(opacity);
        s->setColor(tint);
        s->setBlend(blend);
        scene->addChild(s);
        return s.get();
    }
};

// A busy scene of turned, scaled, mirrored, tinted, faded and additive sprites over an opaque
// background: both rasterisers give the same picture, but for pixels along outlines (where
// coverage rounds differently) and a texel's step of the gradients (sampling rounds differently;
// SDL filters upright quads).
TEST_F(SoftwareCanvasTest, DrawsWhatSdlsSoftwareRendererDraws) {
    auto background = make<Texture>(2, 2,
                                    std::vector<std::uint8_t>{40, 60, 90, 255, 40, 60, 90, 255, 40,
                                                              60, 90, 255, 40, 60, 90, 255},
                                    "sky");
    add(background, {270, 480}, 0, 1, 1, {}, Blend::Alpha)->setScale(270, 480);
    auto art = artTexture();
    const float turns[] = {0, 90, 180, -90, 30, 45, 137, 200};
    int k = 0;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 6; ++col, ++k) {
            const float scale = 0.6f + 0.2f * static_cast<float>(k % 5);
            Sprite* s =
                add(art, {50.0f + 88 * col, 80.0f + 150 * row}, turns[k % 8], scale,
                    k % 3 == 0 ? 0.5f : 1.0f, k % 4 == 1 ? Color{255, 160, 60, 255} : Color{},
                    k % 5 == 2 ? Blend::Additive : Blend::Alpha);
            if (k % 7 == 3) s->setScale(-scale, scale);
        }
    for (Size pixels : {Size{540, 960}, Size{360, 640}}) {
        auto ours = drawn(Rasterizer::Own, pixels);
        auto sdl = drawn(Rasterizer::SdlSoftware, pixels);
        int differing = 0, far = 0;
        const int w = static_cast<int>(pixels.width), h = static_cast<int>(pixels.height);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Color a = ours->pixel(x, y), b = sdl->pixel(x, y);
                if (!test::near(a, b, 12)) ++differing;
                if (!test::near(a, b, 60)) ++far;
            }
        const int total = w * h;
        EXPECT_LT(differing, total / 50) << pixels.width << "x" << pixels.height;
        EXPECT_LT(far, total / 500) << pixels.width << "x" << pixels.height;
    }
}

// Two triangles sharing a slanted edge (a quad that is no parallelogram, so it is drawn as two
// triangles) and two turned quads sharing a side: additive at half strength, so a pixel covered
// twice would show brighter and one covered by neither would show black.
TEST_F(SoftwareCanvasTest, PixelsOnSharedEdgesAreCoveredOnce) {
    const Color half{0, 0, 255, 128};
    scene->addChild(make<Shape>(
        std::vector<Vertex>{
            {{100, 100}, half}, {{300, 120}, half}, {{280, 400}, half}, {{90, 330}, half}},
        std::vector<int>{0, 1, 2, 0, 2, 3}, Blend::Additive));
    // Two quads side by side, turned by 30 degrees about (400, 700).
    const float c = 0.8660254f, s = 0.5f;
    auto turned = [&](float x, float y) { return Vec2{400 + c * x + s * y, 700 - s * x + c * y}; };
    std::vector<Vertex> v;
    for (float x0 : {-60.0f, 0.0f}) {
        for (Vec2 p : {turned(x0, -50), turned(x0 + 60, -50), turned(x0 + 60, 50), turned(x0, 50)})
            v.push_back({p, half});
    }
    scene->addChild(
        make<Shape>(v, std::vector<int>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}, Blend::Additive));
    auto out = drawn(Rasterizer::Own);
    const Color once{0, 0, 128, 255};
    int inside = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x) {
            const Color p = out->pixel(x, y);
            if (p == kBlack) continue;
            ++inside;
            ASSERT_EQ(p, once) << "pixel " << x << ", " << y;
        }
    // No gaps: every pixel centre well inside the shapes is covered (sampled along lines).
    for (float t = 0.05f; t < 1; t += 0.01f) {
        EXPECT_EQ(out->pixelAtDesign({100 + t * 180, 100 + t * 300}), once) << "diagonal " << t;
        EXPECT_EQ(out->pixelAtDesign(turned(0, -45 + 90 * t)), once) << "shared side " << t;
    }
    EXPECT_GT(inside, 50000);
}

// An opaque picture drawn upright at one texel per pixel is its texels exactly; faded or
// tinted it still blends.
TEST_F(SoftwareCanvasTest, AnOpaquePictureIsCopiedExactlyAndStillFadesAndTints) {
    auto picture = opaqueTexture(200, 100);
    add(picture, {140, 860}, 0, 1, 1, {}, Blend::Alpha);  // top-left pixel (40, 50)
    scene->addChild(
        make<Shape>(
            std::vector<Vertex>{
                {{0, 0}, kGreen}, {{540, 0}, kGreen}, {{540, 400}, kGreen}, {{0, 400}, kGreen}},
            std::vector<int>{0, 1, 2, 0, 2, 3}, Blend::Alpha),
        -1);
    add(picture, {140, 200}, 0, 1, 0.5f, {}, Blend::Alpha);                    // faded, over green
    add(picture, {400, 200}, 0, 1, 1, Color{0, 255, 255, 255}, Blend::Alpha);  // no red
    auto out = drawn(Rasterizer::Own);
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 200; x += 3) {
            const std::uint8_t* t = &picture->pixels()[(static_cast<std::size_t>(y) * 200 + x) * 4];
            ASSERT_EQ(out->pixel(40 + x, 50 + y), (Color{t[0], t[1], t[2], 255})) << x << ", " << y;
        }
    const std::uint8_t* t = &picture->pixels()[static_cast<std::size_t>((50 * 200 + 100) * 4)];
    EXPECT_TRUE(test::near(
        out->pixelAtDesign({140, 200}),
        {static_cast<std::uint8_t>(t[0] / 2), static_cast<std::uint8_t>((t[1] + 255) / 2),
         static_cast<std::uint8_t>(t[2] / 2), 255},
        2));
    EXPECT_EQ(out->pixelAtDesign({400, 200}).r, 0);
}

// Additive drawing over white leaves white (those pixels are skipped), and beside it adds just
// as it does with no white there: the sprite straddles the edge of a white area that ends
// part-way through a step of four pixels.
TEST_F(SoftwareCanvasTest, AddingOverWhiteKeepsWhiteAndAddsBesideIt) {
    const Color white{255, 255, 255, 255};
    auto area = make<Shape>(
        std::vector<Vertex>{
            {{0, 0}, white}, {{201, 0}, white}, {{201, 960}, white}, {{0, 960}, white}},
        std::vector<int>{0, 1, 2, 0, 2, 3}, Blend::Alpha);
    scene->addChild(area, -1);
    add(test::cornerTexture(), {201, 480}, 30, 1, 0.5f, {}, Blend::Additive);
    auto withWhite = drawn(Rasterizer::Own);
    area->setVisible(false);
    auto alone = drawn(Rasterizer::Own);
    EXPECT_TRUE(test::near(alone->pixelAtDesign({190, 480}), {128, 0, 0, 255}));
    for (int y = 400; y < 560; ++y)
        for (int x = 140; x < 270; ++x) {
            const Color want = x < 201 ? white : alone->pixel(x, y);
            ASSERT_EQ(withWhite->pixel(x, y), want) << x << ", " << y;
        }
}

// The wider instructions change no pixel: sprites of many sizes and turns, additive and
// alpha-blended, tinted or not, over white and coloured areas and across the buffer's right
// edge (where a step of eight has no room), drawn with AVX2, with SSE2 only and portably.
TEST_F(SoftwareCanvasTest, ThePictureIsTheSameOnEveryPath) {
    const Color white{255, 255, 255, 255}, blue{20, 40, 200, 255};
    scene->addChild(
        make<Shape>(
            std::vector<Vertex>{
                {{0, 0}, white}, {{270, 0}, white}, {{270, 960}, blue}, {{0, 960}, blue}},
            std::vector<int>{0, 1, 2, 0, 2, 3}, Blend::Alpha),
        -1);
    auto art = artTexture(32);
    for (int k = 0; k < 160; ++k) {
        const float x = static_cast<float>((k * 97) % 560), y = static_cast<float>((k * 61) % 980);
        add(art, {x, y}, static_cast<float>(k * 23 % 360),
            0.2f + 0.05f * static_cast<float>(k % 19), k % 3 == 0 ? 0.6f : 1.0f,
            k % 4 == 1 ? Color{255, 200, 80, 255} : Color{},
            k % 5 == 4 ? Blend::Alpha : Blend::Additive);
    }
    expectSameOnEveryPath(10000);
}

// Upright sprites at their own size read their texels as consecutive ones of a row: spans of
// every length up to a few steps, some ending at the frame's right edge.
TEST_F(SoftwareCanvasTest, UprightSpritesAtTheirSizeAreTheSameOnEveryPath) {
    for (int size = 1; size <= 40; ++size) {
        auto art = artTexture(size);
        const float half = static_cast<float>(size) / 2;
        const float y = static_cast<float>(20 + 23 * size);
        const float xs[] = {half + static_cast<float>(size % 7), 270 + half,
                            540 - half - static_cast<float>(size % 3)};
        for (int k = 0; k < 3; ++k)
            add(art, {xs[k], y}, 0, 1, k == 1 ? 0.7f : 1.0f,
                size % 4 == 1 ? Color{255, 200, 80, 255} : Color{},
                (size + k) % 2 == 0 ? Blend::Alpha : Blend::Additive);
    }
    expectSameOnEveryPath(20000);
}

// Each frame starts from the clear colour, rows under an opaque picture included.
TEST_F(SoftwareCanvasTest, EveryFrameStartsCleared) {
    auto made = OffscreenCanvas::create({540, 960}, {540, 960});
    ASSERT_TRUE(made.ok());
    OffscreenCanvas& out = *made.value();
    Sprite* wall =
        add(opaqueTexture(540, 480), {270, 720}, 0, 1, 1, {}, Blend::Alpha);  // the top half
    Sprite* spot = add(artTexture(), {270, 200}, 0, 1, 1, {}, Blend::Alpha);
    out.draw(stage);
    EXPECT_NE(out.pixel(270, 100), kBlack);
    EXPECT_NE(out.pixelAtDesign({270, 200}), kBlack);
    wall->setVisible(false);
    spot->setVisible(false);
    out.draw(stage);
    for (int y = 0; y < 960; y += 5)
        for (int x = 0; x < 540; x += 5) ASSERT_EQ(out.pixel(x, y), kBlack) << x << ", " << y;
}

// Every kind of shape on every path: colours varying across a shape, plain colours, opaque
// pictures copied (and running off their picture or the frame), turned and stretched sprites
// with large texel steps, and vertices far off, infinite or not numbers.
TEST_F(SoftwareCanvasTest, ShapesOfEveryKindAreTheSameOnEveryPath) {
    const Color red{255, 0, 0, 255}, green{0, 255, 0, 128}, blue{0, 0, 255, 255};
    scene->addChild(
        make<Shape>(std::vector<Vertex>{{{10, 10}, red}, {{500, 40}, green}, {{260, 700}, blue}},
                    std::vector<int>{0, 1, 2}, Blend::Alpha));
    scene->addChild(make<Shape>(
        std::vector<Vertex>{
            {{300, 100}, green}, {{530, 100}, green}, {{530, 400}, green}, {{300, 400}, green}},
        std::vector<int>{0, 1, 2, 0, 2, 3}, Blend::Additive));
    auto picture = opaqueTexture(200, 100);
    add(picture, {140, 800}, 0, 1, 1, {}, Blend::Alpha);
    add(picture, {500, 600}, 0, 1, 1, {}, Blend::Alpha);  // across the right edge
    add(picture, {270, 300}, 0, 1, 0.5f, {}, Blend::Alpha);
    auto art = artTexture(24);
    add(art, {200, 500}, 33, 40, 1, {}, Blend::Additive);
    add(art, {420, 880}, -75, 0.05f, 1, {200, 100, 255, 255}, Blend::Alpha)->setScale(9, 0.3f);
    const float inf = std::numeric_limits<float>::infinity(),
                nan = std::numeric_limits<float>::quiet_NaN();
    for (const std::vector<Vec2>& corners : std::vector<std::vector<Vec2>>{
             {{-1e9f, -1e9f}, {1e9f, -1e9f}, {1e9f, 1e9f}, {-1e9f, 1e9f}},
             {{0, 0}, {inf, 0}, {inf, inf}, {0, inf}},
             {{nan, 0}, {100, 0}, {100, 100}, {0, 100}},
             {{100, 100}, {100.001f, 100}, {100.001f, 900}, {100, 900}}}) {
        std::vector<Vertex> v;
        v.reserve(corners.size());
        for (Vec2 p : corners) v.push_back({p, Color{90, 200, 60, 200}, 0.3f, 0.7f});
        v[1].u = 1;
        scene->addChild(make<Shape>(v, std::vector<int>{0, 1, 2, 0, 2, 3}, Blend::Additive, art));
    }
    expectSameOnEveryPath(20000);
}

// Vertices far off, infinite or not numbers, and shapes of no area: nothing drawn out of
// bounds (the address sanitizer build watches), and a sane shape after them still drawn.
TEST_F(SoftwareCanvasTest, OddVerticesDrawNothingWrong) {
    const float inf = std::numeric_limits<float>::infinity(),
                nan = std::numeric_limits<float>::quiet_NaN();
    const Color c{255, 0, 0, 255};
    const std::vector<std::vector<Vec2>> odd = {
        {{-1e9f, -1e9f}, {1e9f, -1e9f}, {1e9f, 1e9f}, {-1e9f, 1e9f}},  // far beyond every side
        {{0, 0}, {inf, 0}, {inf, inf}, {0, inf}},
        {{nan, 0}, {100, 0}, {100, 100}, {0, 100}},
        {{10, 10}, {10, 10}, {10, 10}, {10, 10}},    // a point
        {{10, 10}, {200, 10}, {400, 10}, {20, 10}},  // a line
    };
    auto art = artTexture();
    for (const auto& corners : odd) {
        std::vector<Vertex> v;
        v.reserve(corners.size());
        for (Vec2 p : corners) v.push_back({p, c, nan, inf});
        scene->addChild(
            make<Shape>(v, std::vector<int>{0, 1, 2, 0, 2, 3, 0, 1, 2}, Blend::Additive, art));
        scene->addChild(make<Shape>(v, std::vector<int>{0, 1, 2, 0, 2, 3}, Blend::Alpha));
    }
    add(art, {270, 480}, 0, 1, 1, {}, Blend::Alpha);
    auto out = drawn(Rasterizer::Own);
    EXPECT_NE(out->pixelAtDesign({270, 480}), out->pixelAtDesign({5, 955}));
}

}  // namespace
}  // namespace eng
