/*
 * Plays armatures on a stage and checks what they draw and which events they report. A test calls
 * play, moves time on with stage.advance and then reads the quads that a DrawRecorder collected,
 * or the events that the movement handler stored. ArmatureTest loads the robot fixture through the
 * shared cache, while the ease and blend tests parse small documents and bind a plain texture by
 * hand. Expected frame numbers rest on the stage running 60 frames per second of advanced time.
 */
#include "engine/armature/armature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/actions/easing.h"
#include "engine/armature/armature_data.h"
#include "engine/assets/assets.h"
#include "engine/assets/frame_cache.h"
#include "tests/engine/armature/draw_recorder.h"

namespace eng {
namespace {

using test::DrawRecorder;
using test::Quad;

// One call of the movement handler. Equality covers all three fields, so comparing whole vectors
// checks order, names and timing at once.
struct Event {
    MovementEvent event;
    std::string movement;
    std::uint64_t frame;  // 1-based number of the frame that delivered it
    bool operator==(const Event&) const = default;
};

// Lets a failed comparison print events in readable form. The names are indexed by the enum's
// value, so their order has to follow MovementEvent.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    const char* names[] = {"Start", "Complete", "LoopComplete"};
    return os << names[static_cast<int>(e.event)] << " " << e.movement << " @" << e.frame;
}

// Draws into a fresh recorder with no transform and full opacity, so quads come back in the
// armature's parent space and in drawing order. It does not advance time, and an armature that
// shows nothing gives an empty vector.
std::vector<Quad> drawn(const Armature& a) {
    DrawRecorder rec;
    a.draw(rec, Affine::identity(), 1.0f);
    return rec.quads;
}

// Both axes are checked even when the first is off. The label matters because a failure is
// reported at these lines and not at the caller's.
void expectNear(Vec2 got, Vec2 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// Holds a running scene with the robot in it and a log of its events. The order of the setup
// counts: search path, then cache, then the node, which is created by name from the cached data.
class ArmatureTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so tests can use arm
    // without checking it.
    void SetUp() override {
        files().setRoots({std::filesystem::path(UPDRAFT_TEST_DIR) / "fixtures"});
        auto added = armatureCache().addFile("arm/robot.ExportJson");
        ASSERT_TRUE(added.ok()) << added.error().message;
        stage.runWithScene(scene);
        arm = Armature::create("robot");
        ASSERT_TRUE(arm);
        // The node has to be in the running scene for stage.advance to update it.
        scene->addChild(arm);
        // The name is copied into a string so that the log does not rely on the view after the
        // call. The frame counter has not yet counted the frame in progress, hence the + 1.
        arm->setMovementHandler([this](Armature*, MovementEvent e, std::string_view m) {
            events.push_back({e, std::string(m), stage.frames() + 1});
        });
    }

    // Name of the picture a quad shows, found by texture and texture rectangle.
    std::string pictureOf(const Quad& q) const {
        // The left texture coordinate times the texture width gives the picture's left edge in
        // pixels, which is compared with the rectangle's. Only x is compared, so listed pictures
        // that share a texture need different left edges.
        for (const char* name :
             {"robot_body.png", "robot_arm.png", "robot_glow.png", "arm/loose.png"}) {
            auto f = findPicture(name);
            if (!f || f->texture.get() != q.texture) continue;
            if (std::abs(q.v[0].u * static_cast<float>(f->texture->width()) - f->rect.minX()) <
                0.01f)
                return name;
        }
        return "?";
    }

    // Names in drawing order, back to front; a quad that matches no listed picture appears as "?".
    std::vector<std::string> picturesDrawn() const {
        std::vector<std::string> out;
        for (const Quad& q : drawn(*arm)) out.push_back(pictureOf(q));
        return out;
    }

    // Takes the first quad showing the picture. If there is none, the test is marked failed and
    // goes on with (0, 0), so a second mismatch may follow from the first.
    Vec2 centreOf(std::string_view picture) const {
        for (const Quad& q : drawn(*arm))
            if (pictureOf(q) == picture) return q.centre();
        ADD_FAILURE() << picture << " not drawn";
        return {};
    }

    // Declared first, so it is constructed before the scene and the armature and destroyed after
    // them.
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    Ptr<Armature> arm;
    std::vector<Event> events;
};

// Movement names can be asked for before anything plays, as they come from the data.
TEST_F(ArmatureTest, SizeFromTheDataAndNothingShownBeforeAMovement) {
    EXPECT_EQ(arm->contentSize(), Size(40, 60));
    EXPECT_TRUE(drawn(*arm).empty());
    EXPECT_FALSE(arm->isPlaying());
    EXPECT_TRUE(arm->hasMovement("die"));
    EXPECT_FALSE(arm->hasMovement("walk"));
}

// No time is advanced: the first pose of a movement must be visible right after play with blend 0.
TEST_F(ArmatureTest, BonesDrawInZOrderOnlyWithATrackAndKeysSwitchPictures) {
    arm->play("idle", 0);
    EXPECT_EQ(picturesDrawn(), (std::vector<std::string>{"robot_arm.png", "robot_body.png"}));
    arm->play("die", 0);  // the arm's key switches it to the glow picture; the badge has a track
    EXPECT_EQ(picturesDrawn(),
              (std::vector<std::string>{"robot_glow.png", "robot_body.png", "arm/loose.png"}));
    arm->play("glow", 0);
    EXPECT_EQ(picturesDrawn(), (std::vector<std::string>{"robot_glow.png"}));
    // The 40x60 size puts the centre at (20, 30), and 20 further up gives (20, 50).
    expectNear(centreOf("robot_glow.png"), {20, 50}, "glow bone at (0, 20) from the centre");
}

TEST_F(ArmatureTest, BoneTransformsChainRestPoseAndOffsetsWithCounterClockwiseFileRotation) {
    // pose: body at (5, 0), turned 90 degrees counter-clockwise, scaleX 1 + 1; the arm hangs
    // at (10, 0) in the body and draws its 12x12 picture trimmed to 8x8 at offset (1, -1),
    // anchored at its left middle.
    arm->play("pose", 0);
    const std::vector<Quad> q = drawn(*arm);
    // Two bones have a track in this movement; the arm comes first because it is further back.
    ASSERT_EQ(q.size(), 2u);
    ASSERT_EQ(pictureOf(q[0]), "robot_arm.png");
    // The untrimmed picture spans x 0..12 and y -6..6 from its anchor; trimming leaves x 3..11, y
    // -5..3. The body's scale doubles x to 6..22, and the quarter turn maps (6, -5) to (5, 6). The
    // arm's joint lies at (20 + 5, 30 + 2 * 10) = (25, 50), so the corner ends at (30, 56).
    expectNear(q[0].v[0].pos, {30, 56}, "arm lower-left");
    expectNear(q[0].v[1].pos, {30, 72}, "arm lower-right");
    expectNear(q[0].v[2].pos, {22, 72}, "arm upper-right");
    expectNear(q[0].v[3].pos, {22, 56}, "arm upper-left");
    // Anchored in its middle, the body's picture keeps its centre at (20 + 5, 30) whatever its
    // turn and scale.
    expectNear(q[1].centre(), {25, 30}, "body");
    // The body's 16x16 picture is scaled along its own x, which now points up.
    EXPECT_NEAR(q[1].v[1].pos.y - q[1].v[0].pos.y, 32, 1e-3);
    // Height is not scaled, and the picture's own up direction now points left, hence -16.
    EXPECT_NEAR(q[1].v[3].pos.x - q[1].v[0].pos.x, -16, 1e-3);
}

TEST_F(ArmatureTest, ColourAndOpacityCascadeIntoBoneOpacity) {
    arm->play("die", 0);
    // Half a second is the whole length of "die", which brings the body to its last key with
    // opacity 0.5.
    stage.advance(0.5);
    arm->setColor({255, 128, 0, 255});
    DrawRecorder rec;
    // Called directly because drawn() passes full opacity.
    arm->draw(rec, Affine::identity(), 0.5f);
    ASSERT_EQ(pictureOf(rec.quads[1]), "robot_body.png");
    // 255 * 0.5 * 0.5 is 63.75, rounded to 64. The tint reaches red, green and blue unchanged by
    // the opacity.
    EXPECT_EQ(rec.quads[1].v[0].color, (Color{255, 128, 0, 64}));  // 0.5 node x 0.5 bone
    // The arm's bone is fully opaque here, so the node's half alone counts: 127.5 rounds to 128.
    EXPECT_EQ(rec.quads[0].v[0].color.a, 128);
}

// Builds one movement per ease, each moving y from 0 to 100 in a second, and compares the drawn
// height with the easing function itself.
TEST(ArmatureEase, KeyframesInterpolateWithTheirEase) {
    Stage stage;
    Ptr<Scene> scene = Scene::create();
    stage.runWithScene(scene);
    std::string moves;
    for (const char* e : {"linear", "sineIn", "sineOut", "sineInOut"}) {
        // Each string serves both as the movement's name and as the ease of its first key, which
        // shapes the way to the second key. The case table below must use the same names.
        moves += std::string(moves.empty() ? "" : ",") + "\"" + e +
                 R"(": { "duration": 1, "tracks": { "b": [
            { "t": 0, "ease": ")" +
                 e + R"(" }, { "t": 1, "y": 100 } ] } })";
    }
    auto file = ArmatureFile::parse(
        R"({ "armatures": { "e": { "size": [0, 0], "bones": [ { "name": "b", "display": "p" } ],
        "movements": { )" +
            moves + "} } } }",
        "e.json");
    ASSERT_TRUE(file.ok()) << file.error().message;
    // A copy that can be changed: parsing leaves pictures empty, so the test binds them itself.
    ArmatureData data = file->armatures[0];
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
    // Pictures pair with pictureNames by position, and "p" is the one name this file uses.
    data.pictures.push_back({make<Texture>(4, 4, pixels, "p"), Rect(0, 0, 4, 4), {}, Size(4, 4)});
    auto arm = make<Armature>(std::make_shared<const ArmatureData>(std::move(data)));
    scene->addChild(arm);

    struct Case {
        const char* ease;
        float (*f)(float);
    } const cases[] = {{"linear", easing::linear},
                       {"sineIn", easing::sineIn},
                       {"sineOut", easing::sineOut},
                       {"sineInOut", easing::sineInOut}};
    for (const Case& c : cases) {
        arm->play(c.ease, 0);
        // A quarter of the way tells the curves apart: linear gives 25 and sineIn about 7.6. Half
        // way, linear and sineInOut would both give 50.
        stage.advance(0.25);
        EXPECT_NEAR(drawn(*arm).at(0).centre().y, 100 * c.f(0.25f), 0.01) << c.ease;
        // Goes past the end, at 1.25 s of a one-second movement, so the last key must still be
        // held.
        stage.advance(1.0);
        EXPECT_NEAR(drawn(*arm).at(0).centre().y, 100, 1e-3) << c.ease << " holds its last key";
    }
}

// Cross-fades move the body's y between movements that hold it at 0 or 100.
class ArmatureBlend : public ::testing::Test {
protected:
    // Each movement has a single key and so holds one pose, which leaves the fade as the one cause
    // of change. With size [0, 0] the origin is the centre, and the drawn y equals the key's
    // offset.
    void SetUp() override {
        stage.runWithScene(scene);
        auto file = ArmatureFile::parse(R"({ "armatures": { "b": { "size": [0, 0],
            "bones": [ { "name": "b", "display": "p", "rotation": 10 } ], "movements": {
              "low": { "duration": 1, "loop": true, "tracks": { "b": [ { "t": 0, "y": 0 } ] } },
              "high": { "duration": 1, "loop": true, "tracks": { "b": [ { "t": 0, "y": 100, "rotation": -20 } ] } },
              "slow": { "duration": 1, "blend": 0.5, "tracks": { "b": [ { "t": 0, "y": 100 } ] } } } } } })",
                                        "b.json");
        ASSERT_TRUE(file.ok()) << file.error().message;
        ArmatureData data = file->armatures[0];
        std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
        data.pictures.push_back(
            {make<Texture>(4, 4, pixels, "p"), Rect(0, 0, 4, 4), {}, Size(4, 4)});
        arm = make<Armature>(std::make_shared<const ArmatureData>(std::move(data)));
        scene->addChild(arm);
    }
    // Uses at(), which throws if nothing is drawn instead of reading past the end.
    float y() const { return drawn(*arm).at(0).centre().y; }
    // Clockwise degrees of the bone, from its quad's bottom edge.
    float turn() const {
        // The bottom edge runs along the bone's x axis. atan2 measures counter-clockwise, so the
        // sign is turned to match the engine's clockwise rotation.
        const Quad q = drawn(*arm).at(0);
        const Vec2 e = q.v[1].pos - q.v[0].pos;
        return -std::atan2(e.y, e.x) * 180 / kPi;
    }

    Stage stage;
    Ptr<Scene> scene = Scene::create();
    Ptr<Armature> arm;
};

// Half of a 0.4 s fade from 0 to 100 gives 50. The second fade starts at that 50, so its half-way
// value is 25; starting from the 100 of "high" would give 50 again.
TEST_F(ArmatureBlend, CrossFadesFromThePoseAtTheCall) {
    arm->play("low", 0);
    stage.advance(0.1);
    arm->play("high", 0.4f);
    EXPECT_NEAR(y(), 0, 1e-3);  // nothing jumps at the call
    stage.advance(0.2);
    EXPECT_NEAR(y(), 50, 0.01);
    arm->play("low", 0.4f);  // from the half-way pose, not from "high"
    stage.advance(0.2);
    EXPECT_NEAR(y(), 25, 0.01);
    stage.advance(0.2);
    EXPECT_NEAR(y(), 0, 1e-3);
}

TEST_F(ArmatureBlend, DefaultBlendIsTheMovementsOwnElseATenthOfASecond) {
    arm->play("low", 0);
    stage.advance(0.1);
    // No blend argument and none in the file, so the fade takes 0.1 s and 0.05 s is half of it.
    arm->play("high");
    stage.advance(0.05);
    EXPECT_NEAR(y(), 50, 0.01);
    stage.advance(0.05);
    EXPECT_NEAR(y(), 100, 1e-3);
    arm->play("low", 0);
    EXPECT_NEAR(y(), 0, 1e-3);  // blend 0 shows the new movement at once
    arm->play("slow");          // its own 0.5 s
    stage.advance(0.25);
    EXPECT_NEAR(y(), 50, 0.01);
}

// Half way from -10 to 10 is 0; the long way round would pass through 180 instead.
TEST_F(ArmatureBlend, RotationFadesTheShortWay) {
    // rest -10 (clockwise), "high" adds +20 clockwise: the fade turns through 0, never the long
    // way.
    arm->play("low", 0);
    EXPECT_NEAR(turn(), -10, 1e-2);
    arm->play("high", 0.4f);
    stage.advance(0.2);
    EXPECT_NEAR(turn(), 0, 1e-2);
    stage.advance(0.2);
    EXPECT_NEAR(turn(), 10, 1e-2);
}

TEST_F(ArmatureTest, NonLoopingMovementReportsStartThenCompleteOnceAndHoldsItsLastPose) {
    arm->play("die");
    EXPECT_TRUE(events.empty());  // events come from update
    // Twice the length of "die": it ends at frame 30, and the 30 frames after that would reveal a
    // repeated Complete.
    stage.advance(1.0);
    EXPECT_EQ(events, (std::vector<Event>{{MovementEvent::Start, "die", 1},
                                          {MovementEvent::Complete, "die", 30}}));
    EXPECT_FALSE(arm->isPlaying());
    EXPECT_EQ(arm->currentMovement(), "die");
    // The centre (20, 30) plus the last key's offset (20, 0).
    expectNear(centreOf("robot_body.png"), {40, 30}, "body held at its last key");
}

TEST_F(ArmatureTest, LoopingMovementReportsEveryCycle) {
    arm->play("glow");
    stage.advance(1.0);
    // A cycle lasts 0.25 s, or 15 frames. Start is reported once, and a looping movement gives no
    // Complete.
    EXPECT_EQ(events, (std::vector<Event>{{MovementEvent::Start, "glow", 1},
                                          {MovementEvent::LoopComplete, "glow", 15},
                                          {MovementEvent::LoopComplete, "glow", 30},
                                          {MovementEvent::LoopComplete, "glow", 45},
                                          {MovementEvent::LoopComplete, "glow", 60}}));
    EXPECT_TRUE(arm->isPlaying());
}

TEST_F(ArmatureTest, HandlersMayPlayFromInsideAnEvent) {
    // Takes the place of the fixture's handler, so it has to log the events itself.
    arm->setMovementHandler([this](Armature* a, MovementEvent e, std::string_view m) {
        events.push_back({e, std::string(m), stage.frames() + 1});
        if (e == MovementEvent::Start && m == "idle") a->play("die", 0);
        if (e == MovementEvent::Complete && m == "die") a->play("glow", 0);
    });
    arm->play("idle", 0);
    // 48 frames reach the loop event at 46 and stop short of the next one at 61.
    stage.advance(0.8);
    // A movement started from a handler reports its Start on the next frame: "die" starts at 2,
    // ends 30 frames later at 31, and "glow" starts at 32. The replaced "idle" reports nothing
    // more.
    EXPECT_EQ(events, (std::vector<Event>{{MovementEvent::Start, "idle", 1},
                                          {MovementEvent::Start, "die", 2},
                                          {MovementEvent::Complete, "die", 31},
                                          {MovementEvent::Start, "glow", 32},
                                          {MovementEvent::LoopComplete, "glow", 46}}));
    EXPECT_EQ(arm->currentMovement(), "glow");
}

TEST_F(ArmatureTest, UnknownMovementIsLoggedOnceAndChangesNothing) {
    arm->play("idle", 0);
    stage.advance(0.3);
    const std::vector<Quad> before = drawn(*arm);
    testing::internal::CaptureStderr();
    arm->play("walk");
    arm->play("walk");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("'walk'"), std::string::npos) << log;
    // First and last occurrence coincide only if the name was logged once.
    EXPECT_EQ(log.find("'walk'"), log.rfind("'walk'")) << "logged twice: " << log;
    EXPECT_EQ(arm->currentMovement(), "idle");
    EXPECT_TRUE(arm->isPlaying());
    const std::vector<Quad> after = drawn(*arm);
    ASSERT_EQ(after.size(), before.size());
    // Exact comparison is fine, since no time passes between the two drawings.
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].centre(), before[i].centre());
}

TEST_F(ArmatureTest, PausingTheNodeStopsTheAnimationWhereItIs) {
    arm->play("glow");
    stage.advance(0.2);
    arm->play("idle", 0);
    stage.advance(0.25);
    const Vec2 body = centreOf("robot_body.png");
    // Drops the events from before the pause, so whatever is logged later belongs to the pause or
    // to what follows it.
    events.clear();
    arm->pause();
    stage.advance(2.0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(centreOf("robot_body.png"), body);
    arm->resume();
    stage.advance(0.75);  // the cycle ends after 1 s of unpaused play
    // The stage goes on counting while the node is paused, so the 120 frames of the pause are part
    // of the sum, 192. The idle cycle itself used 15 + 45 = 60.
    EXPECT_EQ(events,
              (std::vector<Event>{{MovementEvent::LoopComplete, "idle", 12 + 15 + 120 + 45}}));
}

// Unlike a pause, stopping ends the playback: isPlaying turns false, and no Complete is sent for
// the movement that was cut short.
TEST_F(ArmatureTest, StopAnimationHoldsThePoseAndReportsNothing) {
    arm->play("idle", 0);
    stage.advance(0.25);
    arm->stopAnimation();
    const Vec2 body = centreOf("robot_body.png");
    events.clear();
    stage.advance(2.0);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(arm->isPlaying());
    EXPECT_EQ(centreOf("robot_body.png"), body);
}

TEST_F(ArmatureTest, TheNodeMayBeRemovedFromInsideItsHandler) {
    arm->setMovementHandler([](Armature* a, MovementEvent e, std::string_view) {
        if (e == MovementEvent::Complete) a->removeFromParent();
    });
    // Used just to start the movement; it must not be touched after the advance, when the node has
    // left the scene.
    Armature* raw = arm.get();
    arm.reset();  // the scene holds the only reference
    raw->play("die");
    // Complete comes at frame 30, so the stage also runs 30 frames after the removal.
    stage.advance(1.0);
    EXPECT_EQ(scene->childCount(), 0u);
}

TEST_F(ArmatureTest, CacheRegistersTheAtlasesAndAcceptsAFileTwice) {
    // Nothing here loads the atlas separately; adding the armature file has to bring it in.
    EXPECT_NE(frameCache().find("robot_arm.png"), nullptr);
    const ArmatureData* first = armatureCache().find("robot");
    ASSERT_NE(first, nullptr);
    // Through the cache each picture name gets its bound picture, unlike after a bare parse.
    EXPECT_EQ(first->pictures.size(), first->pictureNames.size());
    auto again = armatureCache().addFile("arm/robot.ExportJson");
    EXPECT_TRUE(again.ok()) << again.error().message;
    // Looked up afresh instead of going through the pointer from before the second addFile.
    EXPECT_NE(armatureCache().find("robot"), nullptr);
    EXPECT_TRUE(arm->hasMovement("idle"));  // nodes keep the data they were made with
    EXPECT_EQ(armatureCache().find("lost"), nullptr);
}

TEST_F(ArmatureTest, CacheErrorsNameTheFileAndTheFault) {
    // A message must contain each of the parts, so the wording between them may change freely.
    struct Case {
        const char* file;
        std::vector<const char*> parts;
    } const cases[] = {
        {"arm/missing_frame.ExportJson",
         {"ARMATURE: arm/missing_frame.ExportJson: ", "movement 'm': track 'a': key 0",
          "'robot_nose.png' not found"}},
        {"arm/missing_atlas.ExportJson",
         {"ARMATURE: arm/missing_atlas.ExportJson: atlas 'arm/nothere.plist'"}},
        {"arm/nothere.ExportJson", {"arm/nothere.ExportJson", "not found"}},
    };
    for (const Case& c : cases) {
        auto r = armatureCache().addFile(c.file);
        ASSERT_FALSE(r.ok()) << c.file;
        for (const char* part : c.parts)
            EXPECT_NE(r.error().message.find(part), std::string::npos) << r.error().message;
    }
    EXPECT_EQ(armatureCache().find("lost"), nullptr);  // nothing of a failed file is registered
    testing::internal::CaptureStderr();
    // An unknown name gives a null pointer and a log line, not a crash or an empty node.
    EXPECT_FALSE(Armature::create("lost"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'lost'"), std::string::npos);
}

TEST(ArmatureAssets, TheHeroFileLoadsWithEveryMovementTheGameNames) {
    Stage stage;
    // The search path is left as it is here, and without the built file the test is skipped rather
    // than failed.
    if (!files().resolve("common/hero.ExportJson"))
        GTEST_SKIP() << "common/hero.ExportJson not built yet";
    auto r = armatureCache().addFile("common/hero.ExportJson");
    ASSERT_TRUE(r.ok()) << r.error().message;
    Ptr<Armature> hero = Armature::create("hero");
    ASSERT_TRUE(hero);
    for (const char* base : {"ready", "fly", "die", "skill", "fall"})
        for (int n = 1; n <= 5; ++n)
            EXPECT_TRUE(hero->hasMovement(base + std::to_string(n))) << base << n;
    for (const char* effect : {"safe1", "shoe1", "prcht1"})
        EXPECT_TRUE(hero->hasMovement(effect)) << effect;
    // These have to end by themselves, as a looping movement does not report Complete.
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(armatureCache().find("hero")->findMovement("die" + std::to_string(n))->loop);
    // The hero stands in its rest pose before the game plays a movement.
    const auto before = drawn(*hero);
    EXPECT_FALSE(before.empty());
    stage.advance(0.5);
    ASSERT_EQ(drawn(*hero).size(), before.size());
    EXPECT_FALSE(hero->isPlaying());
}

}  // namespace
}  // namespace eng
