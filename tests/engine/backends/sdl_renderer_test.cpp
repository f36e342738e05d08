/*
 * Draws small scenes offscreen and reads pixels back to check how sprites are turned, scaled,
 * blended and tinted, mostly once with each of two rasterisers. RendererBase holds a stage, a
 * scene and the canvas: a test adds nodes to the scene, draws the stage, then looks up colours by
 * design point. The upload tests count the textures the SDL canvas holds while textures and
 * renderers die in either order. The batch tests work one level lower: they call SdlRenderer
 * directly within a frame, and BatchLog keeps the vertices and indices it hands on, so that
 * different ways of drawing the same quads can be compared.
 */
#include "engine/backends/sdl/sdl_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "engine/scene/stage.h"
#include "tests/engine/backends/any_offscreen.h"
#include "tests/engine/backends/render_fixtures.h"

namespace eng {
namespace {

using test::kBlack;
using test::kBlue;
using test::kGreen;
using test::kRed;

// A full-screen plain colour (drawn through the canvas without a texture).
struct Fill final : Node {
    explicit Fill(Color c, Blend b = Blend::Alpha) : colour(c), blend(b) {}
    // The transform and opacity are ignored: the corners are already design points covering 540 x
    // 960, so moving or fading this node changes nothing.
    void draw(Canvas& canvas, const Affine&, float) const override {
        const Vec2 c[4] = {{0, 0}, {540, 0}, {540, 960}, {0, 960}};
        canvas.drawQuad(nullptr, c, {}, colour, blend);
    }
    Color colour;
    Blend blend;
};

// The picture rules hold for both rasterisers of the offscreen canvas.
struct RendererBase {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    std::unique_ptr<AnyOffscreen> out;

    // An ASSERT leaves only the function it stands in. It still protects the tests, because start
    // runs from SetUp and GoogleTest skips the body after a fatal failure there, so no test
    // reaches a null canvas.
    void start(Rasterizer rasterizer) {
        stage.runWithScene(scene);
        // The surface has as many pixels as the design has points, so one point is one pixel and
        // the expected positions need no scaling.
        auto made = AnyOffscreen::create({540, 960}, {540, 960}, rasterizer);
        ASSERT_TRUE(made.ok()) << made.error().message;
        out = std::move(made).value();
    }
    // The returned pointer is borrowed: the scene keeps the sprite alive, so use it only while the
    // sprite is still a child there.
    Sprite* addSprite(Vec2 at, float rotation = 0, float scale = 1, float opacity = 1) {
        auto s = test::spriteOf(test::cornerTexture());
        s->setPosition(at);
        s->setRotation(rotation);
        s->setScale(scale);
        s->setOpacity(opacity);
        scene->addChild(s);
        return s.get();
    }
    // Design points have y up while pixel rows run down, so (100, 200) is looked up around row 960
    // - 200 = 760.
    Color at(float x, float y) const { return out->pixelAtDesign({x, y}); }
};

struct RendererTest : RendererBase, ::testing::TestWithParam<Rasterizer> {
    void SetUp() override { start(GetParam()); }
};

// The sprite is 64 x 64 around (100, 200); its blue corner is the picture's top-left 16 x 16,
// centred 24 points left of and above the centre when upright.
struct PoseCase {
    const char* name;
    // The rotation is in degrees, clockwise when positive: 90 moves the blue corner from up-left
    // (76, 224) to up-right (124, 224).
    float rotation, scaleX, scaleY;
    Vec2 blueAt;  // design points, y up
    Vec2 redAt;
    Vec2 emptyAt;  // background
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PoseCase. Failures then show the pose's name instead of its bytes.
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class SpritePose : public RendererBase,
                   public ::testing::TestWithParam<std::tuple<PoseCase, Rasterizer>> {
    void SetUp() override { start(std::get<1>(GetParam())); }
};

TEST_P(SpritePose, LandsWhereTheDesignSaysWithYUp) {
    const PoseCase& c = std::get<0>(GetParam());
    Sprite* s = addSprite({100, 200}, c.rotation);
    // Replaces the uniform scale of 1 from addSprite. Scale takes effect before rotation: in
    // mirrored_quarter_turn the blue corner goes from (-24, 24) to (24, 24) by mirroring, then to
    // (24, -24) by turning, which is (124, 176). The other order would put it at (76, 224), where
    // the case expects red.
    s->setScale(c.scaleX, c.scaleY);
    out->draw(stage);
    EXPECT_TRUE(test::near(at(c.blueAt.x, c.blueAt.y), kBlue)) << "blue corner";
    EXPECT_TRUE(test::near(at(c.redAt.x, c.redAt.y), kRed)) << "red body";
    EXPECT_TRUE(test::near(at(c.emptyAt.x, c.emptyAt.y), kBlack)) << "outside";
    EXPECT_TRUE(test::near(at(100, 200), kRed)) << "centre";
}

// Ten poses on two rasterisers make twenty tests. The points follow from the offset of 24: at
// double size blue lies 48 away, at (52, 248), and squashed it lies 12 left and 48 up, at (88,
// 248). Turned by 45 degrees it is 24 * 1.414 = 34 straight above the centre, and (76, 224) falls
// outside the diamond, since 24 + 24 exceeds its reach of 45.
INSTANTIATE_TEST_SUITE_P(
    Poses, SpritePose,
    ::testing::Combine(
        ::testing::Values(
            PoseCase{"upright", 0, 1, 1, {76, 224}, {124, 176}, {100, 240}},
            PoseCase{"quarter_turn_clockwise", 90, 1, 1, {124, 224}, {76, 224}, {140, 200}},
            PoseCase{"half_turn", 180, 1, 1, {124, 176}, {76, 224}, {60, 200}},
            PoseCase{"quarter_turn_anticlockwise", -90, 1, 1, {76, 176}, {124, 224}, {60, 200}},
            PoseCase{"eighth_turn", 45, 1, 1, {100, 232}, {100, 168}, {76, 224}},
            PoseCase{"mirrored", 0, -1, 1, {124, 224}, {76, 224}, {140, 200}},
            PoseCase{"mirrored_quarter_turn", 90, -1, 1, {124, 176}, {76, 224}, {140, 200}},
            PoseCase{"upside_down", 0, 1, -1, {76, 176}, {124, 224}, {100, 240}},
            PoseCase{"double_size", 0, 2, 2, {52, 248}, {148, 152}, {100, 270}},
            PoseCase{"squashed", 0, 0.5f, 2, {88, 248}, {110, 152}, {120, 200}}),
        ::testing::Values(Rasterizer::Own, Rasterizer::SdlSoftware)),
    [](const auto& p) {
        // Test names must be unique and may hold only letters, digits and underscores, so a new
        // pose name has to keep to those.
        return std::string(std::get<0>(p.param).name) + "_" + rasterizerName(std::get<1>(p.param));
    });

TEST_P(RendererTest, OpacityBlendsOverWhatIsBehind) {
    scene->addChild(make<Fill>(kGreen), -1);
    addSprite({100, 200}, 0, 1, 0.5f);
    out->draw(stage);
    // Half of red over green: 255 * 0.5 rounds to 128, and the green behind keeps the other half,
    // 127.
    EXPECT_TRUE(test::near(at(100, 200), {128, 127, 0, 255}));
    EXPECT_TRUE(test::near(at(300, 600), kGreen));
}

TEST_P(RendererTest, AdditiveBlendAddsScaledByAlpha) {
    scene->addChild(make<Fill>(kGreen), -1);
    Sprite* s = addSprite({100, 200}, 0, 1, 0.5f);
    s->setBlend(Blend::Additive);
    out->draw(stage);
    // Red arrives halved by the opacity, but the green behind stays at 255; ordinary alpha
    // blending would have lowered it to 127.
    EXPECT_TRUE(test::near(at(100, 200), {128, 255, 0, 255}));
}

TEST_P(RendererTest, TintMultipliesThePicture) {
    Sprite* s = addSprite({100, 200});
    s->setColor({128, 255, 255, 255});
    out->draw(stage);
    EXPECT_TRUE(test::near(at(100, 200), {128, 0, 0, 255}));
    // The tint lowers only red, so the blue corner has nothing to lose and keeps its colour.
    EXPECT_TRUE(test::near(at(76, 224), kBlue));
}

TEST_P(RendererTest, PictureIsNeitherBlankNorOneColour) {
    scene->addChild(make<Fill>(Color{30, 60, 90, 255}), -1);
    addSprite({270, 480});
    out->draw(stage);
    std::set<std::tuple<int, int, int>> colours;
    // A step of 8 is finer than the 16 x 16 blue corner, so the samples cannot miss it. The three
    // colours are the background, the red body and the corner.
    for (int y = 0; y < 960; y += 8)
        for (int x = 0; x < 540; x += 8) {
            const Color c = out->pixel(x, y);
            colours.insert({c.r, c.g, c.b});
        }
    EXPECT_GE(colours.size(), 3u);
}

TEST_P(RendererTest, DesignAreaFillsANon916SurfaceExactly) {
    scene->addChild(make<Fill>(kGreen), -1);
    auto s = test::spriteOf(test::cornerTexture());
    s->setPosition(100, 200);
    scene->addChild(s);
    // This test needs a surface of its own, as the fixture's has the design's proportions. An
    // offscreen canvas stretches to 800 x 600, whereas SdlWindow letterboxes that size.
    auto made = AnyOffscreen::create({800, 600}, {540, 960}, GetParam());
    ASSERT_TRUE(made.ok());
    auto& wide = *made.value();
    wide.draw(stage);
    // Every corner pixel is inside the design area: stretched, no border.
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}})
        EXPECT_TRUE(test::near(wide.pixel(x, y), kGreen));
    // The sprite centre: x scaled by 800/540, y flipped and scaled by 600/960.
    EXPECT_TRUE(test::near(wide.pixel(148, 475), kRed));
    // The same mapping through pixelAtDesign: x is 76 * 800 / 540, about 112, and y is (960 - 224)
    // * 600 / 960 = 460.
    EXPECT_TRUE(test::near(wide.pixelAtDesign({76, 224}), kBlue));
}

TEST_P(RendererTest, ConsecutiveTrianglesOfOneTextureAndBlendAreOneCall) {
    auto t1 = test::cornerTexture();
    auto t2 = test::cornerTexture();
    auto add = [&](const Ptr<Texture>& t, Blend b) {
        auto s = test::spriteOf(t);
        s->setBlend(b);
        scene->addChild(s);
    };
    add(t1, Blend::Alpha);
    add(t1, Blend::Alpha);
    add(t1, Blend::Alpha);
    out->draw(stage);
    EXPECT_EQ(out->drawCalls(), 1);
    // Three sprites of two triangles each.
    EXPECT_EQ(out->triangles(), 6);

    add(t2, Blend::Alpha);                // other texture
    add(t1, Blend::Alpha);                // back to the first
    add(t1, Blend::Additive);             // same texture, other blend
    scene->addChild(make<Fill>(kGreen));  // no texture
    out->draw(stage);
    // The counters cover one frame, so the earlier call is not added. The runs are t1, t2, t1, t1
    // additive and the fill. The fourth sprite cannot join the first three although it shares
    // their texture and blend, because t2 is drawn in between and the order must hold.
    EXPECT_EQ(out->drawCalls(), 5);
}

// The texture is held outside the inner block, so the first canvas dies while the texture still
// lives. The second canvas then has to make its own upload; a handle left over from the first
// would point into a destroyed renderer.
TEST(RendererUploads, ATextureOutlivingItsRendererIsReleasedAndReusable) {
    Stage stage;
    auto scene = Scene::create();
    stage.runWithScene(scene);
    auto texture = test::cornerTexture();
    auto s = test::spriteOf(texture);
    s->setPosition(100, 200);
    scene->addChild(s);
    {
        auto first = AnyOffscreen::create({540, 960}, {540, 960}, Rasterizer::SdlSoftware);
        ASSERT_TRUE(first.ok());
        first.value()->draw(stage);
        EXPECT_EQ(first.value()->sdlCanvas().uploadedTextures(), 1u);
        // The handle is asked for by canvas, since an upload belongs to the renderer that made it.
        EXPECT_NE(texture->rendererHandle(&first.value()->sdlCanvas()), nullptr);
    }
    auto second = AnyOffscreen::create({540, 960}, {540, 960}, Rasterizer::SdlSoftware);
    ASSERT_TRUE(second.ok());
    second.value()->draw(stage);
    EXPECT_TRUE(test::near(second.value()->pixelAtDesign({100, 200}), kRed));
}

TEST(RendererUploads, ATextureDyingFirstGivesUpItsUpload) {
    Stage stage;
    auto made = AnyOffscreen::create({540, 960}, {540, 960}, Rasterizer::SdlSoftware);
    ASSERT_TRUE(made.ok());
    AnyOffscreen& out = *made.value();
    {
        auto scene = Scene::create();
        scene->addChild(test::spriteOf(test::cornerTexture()));
        stage.runWithScene(scene);
        out.draw(stage);
        EXPECT_EQ(out.sdlCanvas().uploadedTextures(), 1u);
        // Both the stage and the local pointer hold the scene. Replacing it here drops one and the
        // end of the block the other; only then do the sprite and its texture die.
        stage.runWithScene(Scene::create());
    }
    // No frame is drawn in between, so the upload has to go when the texture dies, not at the next
    // draw.
    EXPECT_EQ(out.sdlCanvas().uploadedTextures(), 0u);
}

TEST_P(RendererTest, ABrokenTextureDrawsNothingAndTheRestStillDraws) {
    // A 4 x 4 picture needs 4 * 4 * 4 = 64 bytes and gets 7. It is added before the good sprite,
    // so a renderer that gave up at the first failure would lose that sprite too.
    auto broken = make<Texture>(4, 4, std::vector<std::uint8_t>(7), "broken");
    auto bad = test::spriteOf(broken);
    bad->setPosition(400, 800);
    scene->addChild(bad);
    addSprite({100, 200});
    out->draw(stage);
    out->draw(stage);  // reported once, not retried every frame
    EXPECT_TRUE(test::near(at(100, 200), kRed));
    EXPECT_TRUE(test::near(at(400, 800), kBlack));
}

// What SdlRenderer hands on for SDL_RenderGeometry, batch by batch.
struct BatchLog {
    struct Batch {
        SDL_Texture* texture;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Batch> batches;
    // The sink is a plain function with a context pointer, so the log travels as self. The data is
    // copied because a span owns nothing and the log is read after the frame has ended.
    static void take(void* self, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                     std::span<const int> indices) {
        static_cast<BatchLog*>(self)->batches.push_back(
            {texture, {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}});
    }
};

struct RendererBatches : ::testing::Test {
    void SetUp() override {
        auto made = SdlOffscreen::create({540, 960}, {540, 960});
        ASSERT_TRUE(made.ok()) << made.error().message;
        offscreen = std::move(made).value();
    }
    // Runs draw as one whole frame and returns its batches. The sink stays set through endFrame,
    // so a batch still open at that point is logged too, and is removed before returning because
    // it points at the local log.
    BatchLog frame(const std::function<void(SdlRenderer&)>& draw) {
        BatchLog log;
        SdlRenderer& r = offscreen->canvas();
        r.setBatchSink(&BatchLog::take, &log);
        r.beginFrame();
        draw(r);
        r.endFrame();
        r.setBatchSink(nullptr, nullptr);
        return log;
    }
    std::unique_ptr<SdlOffscreen> offscreen;
};

// Each vertex gets its own position and red value from its running number, so a swapped or shifted
// vertex shows up in a comparison. The points lie on one line, so the quads have no area: use them
// for batch data, not for pixels. Red holds the number itself, which fits a byte up to 64 quads.
std::vector<Vertex> someQuads(std::size_t quads) {
    std::vector<Vertex> out;
    for (std::size_t q = 0; q < quads; ++q)
        for (int k = 0; k < 4; ++k) {
            const auto f = static_cast<float>(q * 4 + static_cast<std::size_t>(k));
            out.push_back({{10 + f, 20 + 3 * f},
                           {static_cast<std::uint8_t>(f), 100, 200, 255},
                           k % 2 == 0 ? 0.25f : 0.75f,
                           k < 2 ? 0.5f : 1.0f});
        }
    return out;
}

// Nothing beyond the design area reaches a pixel, and both renderers say so (particles leave out
// what cannot show).
TEST(RendererArea, BothRenderersShowTheDesignArea) {
    auto sdl = SdlOffscreen::create({270, 480}, {540, 960});
    auto own = OffscreenCanvas::create({270, 480}, {540, 960});
    ASSERT_TRUE(sdl.ok() && own.ok());
    // The area is in design points, not pixels: the surface is only 270 x 480. It follows
    // setDesignSize at once, with no frame drawn.
    EXPECT_EQ(sdl.value()->canvas().visibleArea(), Rect(0, 0, 540, 960));
    EXPECT_EQ(own.value()->canvas().visibleArea(), Rect(0, 0, 540, 960));
    sdl.value()->setDesignSize({300, 400});
    own.value()->setDesignSize({300, 400});
    EXPECT_EQ(sdl.value()->canvas().visibleArea(), Rect(0, 0, 300, 400));
    EXPECT_EQ(own.value()->canvas().visibleArea(), Rect(0, 0, 300, 400));
}

TEST_F(RendererBatches, QuadsReachSdlAsTheTrianglesTheyAre) {
    auto texture = test::cornerTexture();
    const std::vector<Vertex> a = someQuads(3), b = someQuads(2);
    // Each quad is two triangles, 0 1 2 and 0 2 3, shifted by 4 per quad. Indices count from the
    // start of the vertices given in that call, so b uses the first 12 again even when it joins a
    // batch behind a.
    const int pattern[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    const BatchLog quads = frame([&](SdlRenderer& r) {
        r.drawQuads(texture.get(), a, Blend::Alpha);
        r.drawQuads(texture.get(), b, Blend::Alpha);  // joins the batch
        r.drawQuads(nullptr, b, Blend::Additive);
    });
    // Read now, because the next frame replaces the counters. The 14 triangles are 6 for a and 4
    // for each drawing of b.
    const int quadCalls = offscreen->drawCalls(), quadTriangles = offscreen->triangles();
    const BatchLog triangles = frame([&](SdlRenderer& r) {
        r.drawTriangles(texture.get(), a, pattern, Blend::Alpha);
        r.drawTriangles(texture.get(), b, std::span(pattern).first(12), Blend::Alpha);
        r.drawTriangles(nullptr, b, std::span(pattern).first(12), Blend::Additive);
    });
    EXPECT_EQ(offscreen->triangles(), 14);
    // Written in place, in room for more quads than were written.
    const BatchLog inPlace = frame([&](SdlRenderer& r) {
        auto write = [&r](const Texture* t, const std::vector<Vertex>& q, Blend blend) {
            // For a, 12 vertices are 3 quads, so 5 are asked for and 20 vertices come back. Only
            // the 3 reported by quadsWritten may reach the batch; the spare room must leave no
            // trace in vertices or indices.
            const std::span<Vertex> room = r.quadRoom(t, blend, q.size() / 4 + 2);
            ASSERT_EQ(room.size(), q.size() + 8);
            std::copy(q.begin(), q.end(), room.begin());
            r.quadsWritten(q.size() / 4);
        };
        write(texture.get(), a, Blend::Alpha);
        write(texture.get(), b, Blend::Alpha);
        write(nullptr, b, Blend::Additive);
    });
    EXPECT_EQ(offscreen->drawCalls(), 2);
    EXPECT_EQ(offscreen->triangles(), 14);
    EXPECT_EQ(quadCalls, 2);
    EXPECT_EQ(quadTriangles, 14);
    for (const BatchLog* other : {&triangles, &inPlace}) {
        ASSERT_EQ(quads.batches.size(), 2u);
        ASSERT_EQ(other->batches.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& q = quads.batches[i];
            const auto& t = other->batches[i];
            EXPECT_EQ(q.texture, t.texture);
            EXPECT_EQ(q.indices, t.indices);
            ASSERT_EQ(q.vertices.size(), t.vertices.size());
            // Comparing bytes is sound here: SDL_Vertex is two floats, four colour bytes and two
            // floats, with no padding between them.
            EXPECT_EQ(std::memcmp(q.vertices.data(), t.vertices.data(),
                                  q.vertices.size() * sizeof(SDL_Vertex)),
                      0)
                << "batch " << i;
        }
    }
}

// Quads before and after other triangles in one batch: the same indices as triangles alone.
TEST_F(RendererBatches, QuadsAndTrianglesShareABatch) {
    auto texture = test::cornerTexture();
    const std::vector<Vertex> a = someQuads(3), b = someQuads(2);
    const int pattern[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11};
    // Nine indices are no whole number of quads, and vertex 7 is never used. The quads that follow
    // must therefore be placed by the vertices so far, 12 + 8 = 20, and not by a count of indices.
    const int fan[] = {0, 1, 2, 0, 2, 3, 4, 5, 6};  // not a quads' list
    const BatchLog mixed = frame([&](SdlRenderer& r) {
        r.drawQuads(texture.get(), a, Blend::Alpha);
        r.drawTriangles(texture.get(), b, fan, Blend::Alpha);
        r.drawQuads(texture.get(), b, Blend::Alpha);
    });
    const BatchLog triangles = frame([&](SdlRenderer& r) {
        r.drawTriangles(texture.get(), a, pattern, Blend::Alpha);
        r.drawTriangles(texture.get(), b, fan, Blend::Alpha);
        r.drawTriangles(texture.get(), b, std::span(pattern).first(12), Blend::Alpha);
    });
    ASSERT_EQ(mixed.batches.size(), 1u);
    ASSERT_EQ(triangles.batches.size(), 1u);
    EXPECT_EQ(mixed.batches[0].indices, triangles.batches[0].indices);
    EXPECT_EQ(mixed.batches[0].indices.size(), 18u + 9u + 12u);
}

// A texture that cannot be uploaded gives no room, and what follows still draws.
TEST_F(RendererBatches, NoRoomForATextureThatCannotBeDrawn) {
    const std::vector<std::uint8_t> tooFew(4, 255);
    auto broken = make<Texture>(8, 8, tooFew, "broken");
    const std::vector<Vertex> q = someQuads(2);
    const BatchLog log = frame([&](SdlRenderer& r) {
        EXPECT_TRUE(r.quadRoom(broken.get(), Blend::Alpha, 2).empty());
        // Closes the request even though it gave no room. The next quadRoom must then work as
        // usual.
        r.quadsWritten(0);
        const std::span<Vertex> room = r.quadRoom(nullptr, Blend::Alpha, 2);
        ASSERT_EQ(room.size(), 8u);
        std::copy(q.begin(), q.end(), room.begin());
        r.quadsWritten(2);
    });
    ASSERT_EQ(log.batches.size(), 1u);
    EXPECT_EQ(log.batches[0].texture, nullptr);
    // Two quads of six indices; the refused texture leaves no batch behind, not even an empty one.
    EXPECT_EQ(log.batches[0].indices.size(), 12u);
}

struct CoordinateCase {
    float given, sent;
};

// RendererBatches is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TextureCoordinates : public RendererBatches,
                           public ::testing::WithParamInterface<CoordinateCase> {};

// SDL refuses a batch with a coordinate outside [0, 1]; NaN would sample anything.
TEST_P(TextureCoordinates, ReachSdlInsideTheUnitSquare) {
    const CoordinateCase c = GetParam();
    auto texture = test::cornerTexture();
    std::vector<Vertex> quad = someQuads(1);
    for (Vertex& v : quad) v.u = v.v = c.given;
    const BatchLog log =
        frame([&](SdlRenderer& r) { r.drawQuads(texture.get(), quad, Blend::Alpha); });
    ASSERT_EQ(log.batches.size(), 1u);
    for (const SDL_Vertex& v : log.batches[0].vertices) {
        // Compared exactly: values inside the range must pass unchanged, and those outside must
        // land on 0 or 1 themselves.
        EXPECT_EQ(v.tex_coord.x, c.sent);
        EXPECT_EQ(v.tex_coord.y, c.sent);
    }
    // Positions y down from the design area's top; colours as they were.
    const SDL_Vertex& first = log.batches[0].vertices[0];
    EXPECT_EQ(first.position.x, 10.0f);
    // The first vertex is at y = 20 in design points, so it is 960 - 20 = 940 from the top.
    EXPECT_EQ(first.position.y, 940.0f);
    EXPECT_EQ(first.color.g, 100);
    EXPECT_EQ(first.color.b, 200);
}

// NaN needs a case of its own: comparisons with it are false, so a clamp that only tests for below
// 0 and above 1 would let it through. Here it has to become 0.
INSTANTIATE_TEST_SUITE_P(Cases, TextureCoordinates,
                         ::testing::Values(CoordinateCase{0.25f, 0.25f}, CoordinateCase{0.0f, 0.0f},
                                           CoordinateCase{1.0f, 1.0f}, CoordinateCase{-0.5f, 0.0f},
                                           CoordinateCase{1.5f, 1.0f},
                                           CoordinateCase{INFINITY, 1.0f},
                                           CoordinateCase{-INFINITY, 0.0f},
                                           CoordinateCase{NAN, 0.0f}));

// A TEST_P runs only where its fixture is instantiated; this gives each RendererTest one run per
// rasteriser.
INSTANTIATE_TEST_SUITE_P(Rasterizers, RendererTest,
                         ::testing::Values(Rasterizer::Own, Rasterizer::SdlSoftware),
                         [](const auto& p) { return std::string(rasterizerName(p.param)); });

}  // namespace
}  // namespace eng
