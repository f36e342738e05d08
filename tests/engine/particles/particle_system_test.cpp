/*
 * Runs particle systems on a real Stage and judges them by what they draw. Settings are written as
 * plist text, parsed into an EmitterDef and given to a ParticleSystem in the scene; the stage is
 * then stepped, and a Recorder canvas collects each particle as a Quad whose centre, width and
 * turn can be measured. The tests cover emission and lifetime, motion, looks, culling, repeatable
 * randomness, allocation in steady state, and loading through the emitter cache. Most expected
 * numbers rest on frames of 1/60 s, with the first particle born in the first frame.
 */
#include "engine/particles/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/particles/emitter_def.h"
#include "engine/scene/canvas.h"
#include "tests/support/alloc_counter.h"

namespace eng {
namespace {

// One particle as drawn. The corners go round the square from the start of its bottom edge, so 0
// and 1 span that edge and 0 and 2 are opposite each other.
struct Quad {
    Vertex v[4];
    Blend blend;
    // The middle of a diagonal, which stays the centre however the particle is turned.
    Vec2 centre() const { return (v[0].pos + v[2].pos) / 2; }
    // Measured along the particle's own bottom edge, so spin does not change it.
    float width() const { return (v[1].pos - v[0].pos).length(); }
    // Clockwise degrees of the bottom edge.
    float turn() const {
        // With y pointing up atan2 grows counterclockwise, hence the minus: an edge towards (1,
        // -1) has an angle of -45 and returns 45.
        const Vec2 e = v[1].pos - v[0].pos;
        return -std::atan2(e.y, e.x) * 180 / kPi;
    }
};

// Keeps a copy of everything drawn, because the spans handed to drawTriangles belong to the
// caller.
class Recorder final : public Canvas {
public:
    Recorder() = default;
    // Shows only `area`, as the screen's renderers do.
    explicit Recorder(Rect area) { setVisibleArea(area); }
    void drawTriangles(const Texture*, std::span<const Vertex> vertices,
                       std::span<const int> indices, Blend blend) override {
        // Two triangles for each particle: four corners and six indices.
        EXPECT_EQ(indices.size(), vertices.size() / 4 * 6);
        for (std::size_t i = 0; i + 4 <= vertices.size(); i += 4) {
            Quad q{{vertices[i], vertices[i + 1], vertices[i + 2], vertices[i + 3]}, blend};
            quads.push_back(q);
        }
    }
    std::vector<Quad> quads;
};

// std::to_string writes six decimals, so even a count such as maxParticles arrives as 1.000000.
// The reader accepts a real there as long as it is a whole number.
std::string real(const char* key, double v) {
    return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>";
}
std::string text(const char* key, const char* v) {
    return std::string("<key>") + key + "</key><string>" + v + "</string>";
}

// A system from inline settings, showing an 8x8 picture.
Ptr<ParticleSystem> makeSystem(const std::string& keys) {
    auto def = EmitterDef::parse(
        "<plist version=\"1.0\"><dict>" + text("texture", "dot") + keys + "</dict></plist>",
        "fx/t.plist");
    EXPECT_TRUE(def.ok()) << def.error().message;
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed parse is reported
    // above and ends here with null.
    if (!def) return nullptr;
    std::vector<std::uint8_t> pixels(8 * 8 * 4, 255);
    // parse leaves the picture empty, so it is filled in here, before the settings become const
    // and are shared with the system.
    def->picture = {make<Texture>(8, 8, pixels, "dot"), Rect(0, 0, 8, 8), {}, Size(8, 8)};
    return make<ParticleSystem>(std::make_shared<const EmitterDef>(std::move(def.value())));
}

// Still particles, one at a time.
std::string oneStill(double life = 10) {
    // At 60 a second the first frame already emits one particle, and the limit of one keeps others
    // out while it lives. The default life of 10 s outlasts the tests that use it, so they can
    // count on exactly one quad.
    return real("maxParticles", 1) + real("emissionRate", 60) + real("speed", 0) +
           real("life", life);
}

// Gives each test its own running stage and empty scene. Whatever a test adds shows up in
// rendered(), so loops over several cases take their system or layer out again before the next
// round.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override { stage.runWithScene(scene); }
    Ptr<ParticleSystem> add(const std::string& keys, Node* parent = nullptr) {
        Ptr<ParticleSystem> ps = makeSystem(keys);
        (parent != nullptr ? parent : scene.get())->addChild(ps);
        return ps;
    }
    std::vector<Quad> rendered() const {
        Recorder rec;
        stage.render(rec);
        return rec.quads;
    }
    // Same as rendered(), but on a canvas that shows only `area`, which lets the system leave out
    // particles that lie outside it.
    std::vector<Quad> renderedShowing(Rect area) const {
        Recorder rec(area);
        stage.render(rec);
        return rec.quads;
    }

    Stage stage;
    Ptr<Scene> scene = Scene::create();
};

// The steady system makes 60 a second for 60 frames, so 60 particles. The capped one would make
// about 17 a frame and reaches its limit of 20 in the second; its largest count is tracked after
// every frame so that even a brief overshoot is caught.
TEST_F(ParticleTest, EmitsAtItsRateUpToMaxParticles) {
    auto steady = add(real("emissionRate", 60) + real("life", 100) + real("maxParticles", 1000));
    auto capped = add(real("emissionRate", 1000) + real("life", 100) + real("maxParticles", 20));
    std::size_t most = 0;
    for (int f = 0; f < 60; ++f) {
        stage.stepFrame();
        most = std::max(most, capped->particleCount());
    }
    EXPECT_EQ(steady->particleCount(), 60u);
    EXPECT_EQ(most, 20u);
    EXPECT_EQ(capped->particleCount(), 20u);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLife) {
    auto ps = add(real("emissionRate", 60) + real("life", 0.5));
    stage.advance(2.0);
    // 60 a second living 0.5 s leaves 30 alive at a time; one either way allows for a birth or
    // death falling right on a frame's edge.
    EXPECT_GE(ps->particleCount(), 29u);
    EXPECT_LE(ps->particleCount(), 31u);
}

TEST_F(ParticleTest, OneShotFinishesAndAutoRemovesOnThatFrame) {
    // The same run with and without auto-remove: both finish at the same time, and only the first
    // leaves the scene by itself.
    for (bool autoRemove : {true, false}) {
        auto ps = add(real("duration", 0.1) + real("emissionRate", 100) + real("life", 0.5));
        ps->setAutoRemoveOnFinish(autoRemove);
        std::size_t most = 0;
        int frames = 0;
        // The frame limit keeps the test from hanging should the system never finish.
        while (!ps->isFinished() && frames < 600) {
            // Checked before each step: as long as the system is unfinished it must still be in
            // the scene, so removal can only come with the frame that finishes it.
            ASSERT_EQ(ps->parent(), scene.get()) << "removed before it finished";
            stage.stepFrame();
            ++frames;
            most = std::max(most, ps->particleCount());
            // Seven frames are 0.117 s, the first count that is clearly past the 0.1 s of
            // emission; six would land right on the edge.
            if (frames == 7) {
                EXPECT_FALSE(ps->isActiveEmitter()) << "emission lasts 0.1 s";
            }
        }
        // 100 a second for 0.1 s.
        EXPECT_EQ(most, 10u);
        EXPECT_GE(frames, 36);  // the last particle, born near 0.1 s, lives 0.5 s
        EXPECT_LE(frames, 37);
        EXPECT_EQ(ps->parent(), autoRemove ? nullptr : scene.get()) << autoRemove;
        ps->removeFromParent();
    }
}

TEST_F(ParticleTest, StopEndsEmissionAndResetStartsAgain) {
    auto ps = add(real("emissionRate", 60) + real("life", 0.5));
    ps->setAutoRemoveOnFinish(true);
    stage.advance(1.0);
    ps->stopSystem();
    EXPECT_FALSE(ps->isActiveEmitter());
    EXPECT_GT(ps->particleCount(), 0u);  // the live ones play out
    // Longer than the 0.5 s life, so even a particle born just before the stop is gone by now.
    stage.advance(0.6);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_TRUE(ps->isFinished());
    EXPECT_EQ(ps->parent(), nullptr);
    // Finishing took the system out of the scene, and `ps` alone keeps it alive. It has to go back
    // in before the stage can step it again.
    scene->addChild(ps);
    ps->resetSystem();
    EXPECT_TRUE(ps->isActiveEmitter());
    EXPECT_FALSE(ps->isFinished());
    stage.advance(0.5);
    // Half a second at 60 a second makes about 30, all still alive; the bound leaves room for
    // rounding.
    EXPECT_GT(ps->particleCount(), 20u);
}

TEST_F(ParticleTest, PausingTheNodeStopsEmissionAndMotion) {
    auto ps = add(real("emissionRate", 30) + real("life", 5) + real("speed", 50));
    stage.advance(0.5);
    const std::size_t count = ps->particleCount();
    const std::vector<Quad> before = rendered();
    ps->pause();
    // The stage itself keeps running for this second; only the paused node must stand still, in
    // its count and in where its particles are drawn.
    stage.advance(1.0);
    EXPECT_EQ(ps->particleCount(), count);
    const std::vector<Quad> after = rendered();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].centre(), before[i].centre());
    ps->resume();
    stage.advance(0.5);
    EXPECT_GT(ps->particleCount(), count);
}

TEST_F(ParticleTest, ParentSpaceParticlesStayWhereEmittedLocalOnesFollowTheEmitter) {
    struct Case {
        const char* space;
        // Where the particle should appear after the emitter has moved from x 100 to 200: at its
        // birthplace in parent space, along with the emitter in local space.
        float x;
    } const cases[] = {{"parent", 100}, {"local", 200}};
    for (const Case& c : cases) {
        Ptr<Node> layer = Node::create();  // a scrolling layer, like the game's item layer
        scene->addChild(layer);
        auto ps = add(oneStill() + text("space", c.space), layer);
        ps->setPosition(100, 100);
        stage.advance(0.1);
        ps->setPosition(200, 100);
        // Moves the parent after the birth. Both kinds of particle go with it, so y is 100 - 50 =
        // 50 in either case.
        layer->setPosition(0, -50);
        std::vector<Quad> q = rendered();
        ASSERT_EQ(q.size(), 1u) << c.space;
        EXPECT_NEAR(q[0].centre().x, c.x, 1e-3) << c.space;
        EXPECT_NEAR(q[0].centre().y, 50, 1e-3) << c.space << ": particles move with the parent";
        layer->removeFromParent();
    }
}

TEST_F(ParticleTest, SizeColourAndSpinGoFromStartToEnd) {
    // Equal distances from start to end make half-life easy to check: size 10 to 30 gives 20, spin
    // 0 to 90 gives 45, and a channel going between 0 and 255 gives 127.5, hence 128 give or take
    // 1. Green is 0 at both ends and must stay exactly 0.
    auto ps = add(oneStill(1) + real("startSize", 10) + real("endSize", 30) +
                  text("startColor", "1,0,0,1") + text("endColor", "0,0,1,0") +
                  real("startSpin", 0) + real("endSpin", 90));
    ps->setColor({255, 255, 255, 255});
    stage.advance(31.0 / 60);  // born in the first frame: half its life later
    std::vector<Quad> q = rendered();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].width(), 20, 1e-3);
    EXPECT_NEAR(q[0].turn(), 45, 1e-3);  // clockwise, like node rotation
    const Color c = q[0].v[0].color;
    EXPECT_NEAR(c.r, 128, 1);
    EXPECT_EQ(c.g, 0);
    EXPECT_NEAR(c.b, 128, 1);
    EXPECT_NEAR(c.a, 128, 1);
}

// A 10-point particle (an 8x8 picture at 1.25) at the emitter's position, the canvas showing
// 0..100 x 0..100.
struct ShowCase {
    const char* name;
    // The emitter's position, which is also the particle's centre, as it neither moves nor is
    // spread.
    Vec2 at;
    // `scale` applies to the whole node, `spin` turns the particle in clockwise degrees.
    float scale, spin;
    bool shown;
};

// Found by GoogleTest through the parameter's namespace; without it a failing case would be
// printed as raw bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class ParticlesShown : public ParticleTest, public ::testing::WithParamInterface<ShowCase> {};

// Left out only when no corner can reach what the canvas shows; what is drawn is drawn as on a
// canvas that shows everything.
TEST_P(ParticlesShown, OnlyWhenWhollyOutsideAreTheyLeftOut) {
    const ShowCase& c = GetParam();
    // Start and end values are equal, so size and spin do not depend on how old the particle is
    // when drawn.
    auto ps = add(oneStill() + real("startSize", 10) + real("endSize", 10) +
                  real("startSpin", c.spin) + real("endSpin", c.spin));
    ps->setPosition(c.at);
    ps->setScale(c.scale);
    stage.stepFrame();
    const std::vector<Quad> all = rendered();
    ASSERT_EQ(all.size(), 1u);
    const std::vector<Quad> shown = renderedShowing(Rect(0, 0, 100, 100));
    ASSERT_EQ(shown.size(), c.shown ? 1u : 0u);
    // `c.shown` is part of the condition because the list is empty for the cases left out, and
    // shown[0] would not exist.
    for (int k = 0; c.shown && k < 4; ++k) {
        // Compared exactly, not nearly: a limited view may drop a particle but must not change the
        // vertices of one it keeps.
        const Vertex &got = shown[0].v[k], &want = all[0].v[k];
        EXPECT_TRUE(got.pos == want.pos && got.color == want.color && got.u == want.u &&
                    got.v == want.v)
            << "corner " << k;
    }
}

// Half a side is 5 points. At x -6 an upright particle would end at -1, out of view, but turned by
// 45 degrees its corner reaches 7.07 from the centre, to 1.07. At scale 3 half a side is 15, so
// -14 reaches 1, while -40 stays outside even for a corner 21.2 away. The last argument names each
// test after its case, which is why the names hold only letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParticlesShown,
    ::testing::Values(ShowCase{"inside", {50, 50}, 1, 0, true},
                      ShowCase{"across_the_left_edge", {-3, 50}, 1, 0, true},
                      ShowCase{"turned_corner_across_the_left_edge", {-6, 50}, 1, 45, true},
                      ShowCase{"scaled_across_the_left_edge", {-14, 50}, 3, 0, true},
                      ShowCase{"left", {-12, 50}, 1, 0, false},
                      ShowCase{"right", {112, 50}, 1, 30, false},
                      ShowCase{"above", {50, 112}, 1, 0, false},
                      ShowCase{"below", {50, -12}, 1, 0, false},
                      ShowCase{"scaled_left", {-40, 50}, 3, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ParticleTest, SpeedAngleAndGravityMoveParticles) {
    struct Case {
        float angle;
        // The unit direction for the angle: counterclockwise from +x, with y up.
        Vec2 dir;
    } const cases[] = {{0, {1, 0}}, {90, {0, 1}}, {180, {-1, 0}}, {270, {0, -1}}};
    for (const Case& c : cases) {
        auto ps = add(real("maxParticles", 1) + real("emissionRate", 60) + real("life", 10) +
                      real("speed", 60) + real("angle", c.angle));
        stage.advance(31.0 / 60);  // 0.5 s old
        std::vector<Quad> q = rendered();
        ASSERT_EQ(q.size(), 1u);
        // 60 points a second for 0.5 s is 30 points along the direction.
        EXPECT_NEAR(q[0].centre().x, 30 * c.dir.x, 1e-2) << c.angle;
        EXPECT_NEAR(q[0].centre().y, 30 * c.dir.y, 1e-2) << c.angle;
        ps->removeFromParent();
    }
    auto falling = add(real("maxParticles", 1) + real("emissionRate", 60) + real("life", 10) +
                       real("speed", 60) + real("angle", 0) + real("gravityY", -120));
    stage.advance(31.0 / 60);
    // at() throws if nothing was drawn, where [] would read past the end of an empty list.
    const Vec2 p = rendered().at(0).centre();
    EXPECT_NEAR(p.x, 30, 1e-2);
    // The exact fall is 15 points. Thirty steps of 1/60 s that update speed before position give
    // 15.5, and the other order gives 14.5, so 0.6 admits both.
    EXPECT_NEAR(p.y, -0.5 * 120 * 0.25, 0.6);  // stepwise integration, within a point
}

TEST_F(ParticleTest, VariancesSpreadValuesWithinTheirRange) {
    // 12000 a second is 200 in a single frame, enough to fill the system in one step. With no
    // speed, only posVarX can move a particle sideways.
    auto ps = add(real("maxParticles", 200) + real("emissionRate", 12000) + real("life", 10) +
                  real("speed", 0) + real("startSize", 20) + real("startSizeVar", 5) +
                  real("posVarX", 10));
    ps->setPosition(100, 100);
    stage.stepFrame();
    std::vector<Quad> q = rendered();
    ASSERT_EQ(q.size(), 200u);
    float minW = 1e9f, maxW = 0, minX = 1e9f, maxX = 0;
    for (const Quad& x : q) {
        minW = std::min(minW, x.width());
        maxW = std::max(maxW, x.width());
        minX = std::min(minX, x.centre().x);
        maxX = std::max(maxX, x.centre().x);
        // No posVarY is given, so nothing may spread in y.
        EXPECT_NEAR(x.centre().y, 100, 1e-3);
    }
    EXPECT_GE(minW, 15 - 1e-3);
    EXPECT_LE(maxW, 25 + 1e-3);
    // The allowed ranges are 10 wide for size and 20 for x. Asking for more than 8 and 16 shows
    // that most of each range is used, on both sides of the base value.
    EXPECT_GT(maxW - minW, 8);
    EXPECT_GE(minX, 90 - 1e-3);
    EXPECT_LE(maxX, 110 + 1e-3);
    EXPECT_GT(maxX - minX, 16);
}

TEST_F(ParticleTest, AdditiveSettingChoosesTheBlend) {
    for (bool additive : {true, false}) {
        auto ps = add(oneStill() +
                      (additive ? "<key>additive</key><true/>" : "<key>additive</key><false/>"));
        stage.stepFrame();
        std::vector<Quad> q = rendered();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].blend, additive ? Blend::Additive : Blend::Alpha);
        ps->removeFromParent();
    }
}

// Positions of every particle of two systems after a second on a fresh stage.
std::vector<Vec2> runOnce(std::vector<Vec2>* second) {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    stage.runWithScene(scene);
    // The variances make every particle draw on random numbers. Without them both systems would
    // look alike and the test could not tell their sequences apart.
    const std::string keys = real("emissionRate", 50) + real("life", 2) + real("lifeVar", 1) +
                             real("speedVar", 40) + real("angleVar", 180) + real("posVarX", 5) +
                             real("startSizeVar", 4);
    auto a = makeSystem(keys);
    // Same settings as `a`, so a difference between the two can only come from their random
    // sequences.
    auto b = makeSystem(keys);
    scene->addChild(a);
    scene->addChild(b);
    stage.advance(1.0);
    std::vector<Vec2> out, other;
    Recorder ra, rb;
    // Each system is drawn by itself into its own recorder; rendering the stage would mix the two.
    a->draw(ra, Affine::identity(), 1);
    b->draw(rb, Affine::identity(), 1);
    for (const Quad& q : ra.quads) out.push_back(q.v[0].pos);
    for (const Quad& q : rb.quads) other.push_back(q.v[0].pos);
    if (second != nullptr) *second = other;
    return out;
}

TEST(ParticleDeterminism, SameRunSameParticlesAndEachSystemItsOwnSequence) {
    std::vector<Vec2> b1, b2;
    const std::vector<Vec2> a1 = runOnce(&b1);
    const std::vector<Vec2> a2 = runOnce(&b2);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(a1.empty());
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(b1, b2);
    EXPECT_NE(a1, b1);
}

// A canvas that takes the quads through Canvas's own room (which grows once) and drops them.
class Discard final : public Canvas {
public:
    void drawTriangles(const Texture*, std::span<const Vertex>, std::span<const int>,
                       Blend) override {}
};

TEST_F(ParticleTest, SteadyStateFramesDoNotAllocate) {
    // 120 a second living 0.5 s settles at about 60 particles, below the limit of 100, so births
    // and deaths go on in every measured frame.
    auto ps = add(real("emissionRate", 120) + real("life", 0.5) + real("maxParticles", 100) +
                  real("speedVar", 20));
    // Four lifetimes, so the count has levelled off before anything is measured.
    stage.advance(2.0);
    ASSERT_GT(ps->particleCount(), 50u);
    NullCanvas none;  // gives no room
    Discard some;
    ps->draw(some, Affine::identity(), 1);  // its room grows here
    // Counting covers only the loop, two seconds of updates and draws on both canvases. It is
    // switched off before the check, since the test framework may allocate as well.
    test::setCountingAllocations(true);
    for (int i = 0; i < 120; ++i) {
        ps->update(1.0f / 60);
        ps->draw(none, Affine::identity(), 1);
        ps->draw(some, Affine::identity(), 1);
    }
    test::setCountingAllocations(false);
    EXPECT_EQ(test::allocationsCounted(), 0);
}

TEST_F(ParticleTest, CacheLoadsOnceAndErrorsNameTheFile) {
    files().setRoots({std::filesystem::path(UPDRAFT_TEST_DIR) / "fixtures"});
    auto a = emitterCache().load("fx/dot.plist");
    ASSERT_TRUE(a.ok()) << a.error().message;
    // Unlike parse, load also fetches the texture and fills in the picture.
    EXPECT_TRUE(a.value()->picture.texture);
    auto b = emitterCache().load("fx/dot.plist");
    ASSERT_TRUE(b.ok());
    // The same object, not an equal one: emitters of one file share their settings.
    EXPECT_EQ(a.value().get(), b.value().get());

    // This plist exists but names a picture that does not, so the message has to give both.
    // Further down the plist itself is missing.
    auto lost = emitterCache().load("fx/lost.plist");
    ASSERT_FALSE(lost.ok());
    EXPECT_NE(
        lost.error().message.find("PARTICLE: fx/lost.plist: texture 'fx/nothere.png' not found"),
        std::string::npos)
        << lost.error().message;
    auto missing = emitterCache().load("fx/nothere.plist");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("fx/nothere.plist"), std::string::npos);

    // create returns null on failure and writes the reason to stderr, so the output is captured
    // around the call.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ParticleSystem::create("fx/lost.plist"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("fx/lost.plist"), std::string::npos);
    Ptr<ParticleSystem> ps = ParticleSystem::create("fx/dot.plist");
    ASSERT_TRUE(ps);
    EXPECT_TRUE(ps->isActiveEmitter());
}

TEST(ParticleAssets, TheGamesEmitterFilesLoadAndRun) {
    struct Case {
        const char* file;
        // Whether the emitter ends by itself. Two of the names differ only in case and expect
        // different answers, so a lookup that ignored case would fail here.
        bool oneShot;
    } const cases[] = {{"particle/GOLD.plist", true},
                       {"particle/SMOKE.plist", true},
                       {"particle/smoke.plist", false},
                       {"particle/stars.plist", false}};
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    stage.runWithScene(scene);
    for (const Case& c : cases) {
        // GTEST_SKIP returns from the whole test, so the first file that cannot be found also
        // leaves out those after it.
        if (!files().resolve(c.file)) GTEST_SKIP() << c.file << " not built yet";
        Ptr<ParticleSystem> ps = ParticleSystem::create(c.file);
        ASSERT_TRUE(ps) << c.file;
        ps->setAutoRemoveOnFinish(true);
        scene->addChild(ps, 30);
        stage.advance(0.2);
        EXPECT_GT(ps->particleCount(), 0u) << c.file;
        // Long enough for a one-shot to emit, die out and remove itself, while an endless emitter
        // must still be in the scene.
        stage.advance(5.0);
        EXPECT_EQ(ps->parent() == nullptr, c.oneShot) << c.file;
        ps->removeFromParent();
    }
}

}  // namespace
}  // namespace eng
