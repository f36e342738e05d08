/*
 * Checks how exported armature JSON becomes ArmatureData, using a complete fixture file and small
 * documents built in the code. Text goes straight into ArmatureFile::parse along with a file name,
 * and comes back either as bones, movements and tracks linked by index or as an error message.
 * Each test first asserts which of the two it got, since the value and the error are read from
 * different outcomes. No stage, cache or texture takes part, so pictures appear here just as names
 * and indexes.
 */
#include "engine/armature/armature_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/file_system.h"

namespace eng {
namespace {

// A label for parse, not a file to open: the text comes from withMovements and the case table. The
// prefix expected in the error test spells the path out again and must change with it.
constexpr const char* kFile = "arm/t.ExportJson";

// One armature "a" with two bones, body and its child arm, and the given movements.
std::string withMovements(std::string_view movements) {
    // The caller passes just the members of "movements", and the tail closes the four braces
    // opened here. Body has to stay ahead of arm, because a parent must be listed before its
    // child.
    return R"({ "armatures": { "a": { "size": [10, 10], "bones": [
             { "name": "body", "display": "b.png" }, { "name": "arm", "parent": "body" } ],
             "movements": { )" +
           std::string(movements) + " } } } }";
}

// The expected values mirror the fixture, so an edit there must be matched here. Parts refer to
// each other by index: parent, drawOrder, trackOfBone and picture each hold a position in another
// list.
TEST(ArmatureDataRead, FixtureFileInFullDetail) {
    // Paths given to this file system, and the name passed to parse, are relative to the fixtures
    // folder.
    FileSystem fs({std::filesystem::path(UPDRAFT_TEST_DIR) / "fixtures"});
    auto text = fs.readText("arm/robot.ExportJson");
    ASSERT_TRUE(text.ok()) << text.error().message;
    auto r = ArmatureFile::parse(text.value(), "arm/robot.ExportJson");
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->atlases, std::vector<std::string>{"arm/robot.plist"});
    ASSERT_EQ(r->armatures.size(), 1u);
    const ArmatureData& a = r->armatures[0];
    EXPECT_EQ(a.name, "robot");
    EXPECT_EQ(a.file, "arm/robot.ExportJson");
    EXPECT_EQ(a.size, Size(40, 60));

    // Fatal, since the lines below index the bones directly.
    ASSERT_EQ(a.bones.size(), 4u);
    EXPECT_EQ(a.findBone("arm"), 1);
    EXPECT_EQ(a.findBone("nose"), -1);
    // A root bone has -1 here, the same value findBone returns for an unknown name.
    EXPECT_EQ(a.bones[0].parent, -1);
    EXPECT_EQ(a.bones[1].parent, 0);
    EXPECT_EQ(a.bones[3].parent, 0);
    EXPECT_EQ(a.bones[1].rest.pos, Vec2(10, 0));
    EXPECT_EQ(a.bones[1].anchor, Vec2(0, 0.5f));
    EXPECT_EQ(a.bones[0].anchor, Vec2(0.5f, 0.5f));  // default
    EXPECT_EQ(a.bones[0].rest.scale, Vec2(1, 1));
    // Bone indexes from back to front: bone 1, the arm, is drawn before bone 0, and bone 3 before
    // bone 2.
    EXPECT_EQ(a.drawOrder, (std::vector<int>{1, 0, 3, 2}));  // by z
    // Key pictures index this list, so its order matters: index 2 is robot_glow.png, which the
    // arm's key selects at the end of this test.
    EXPECT_EQ(a.pictureNames, (std::vector<std::string>{"robot_body.png", "robot_arm.png",
                                                        "robot_glow.png", "arm/loose.png"}));
    EXPECT_TRUE(a.pictures.empty());  // bound by the cache only

    const MovementData* idle = a.findMovement("idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->loop);
    EXPECT_FLOAT_EQ(idle->duration, 1.0f);
    // A negative value marks a movement without a blend of its own, which keeps it apart from an
    // explicit 0 as in glow.
    EXPECT_LT(idle->blend, 0);  // not given
    EXPECT_FLOAT_EQ(a.findMovement("glow")->blend, 0);
    EXPECT_EQ(a.findMovement("walk"), nullptr);

    const MovementData* die = a.findMovement("die");
    ASSERT_NE(die, nullptr);
    EXPECT_FALSE(die->loop);
    // Indexed by bone, giving a position in tracks: bone 3 uses track 2, while bone 2 has no track
    // in this movement and gets -1.
    EXPECT_EQ(die->trackOfBone, (std::vector<int>{0, 1, -1, 2}));
    const BoneTrack& body = die->tracks[0];
    ASSERT_EQ(body.keys.size(), 2u);
    EXPECT_EQ(body.keys[0].offset, Vec2(0, 0));
    EXPECT_FLOAT_EQ(body.keys[0].opacity, 1);
    EXPECT_EQ(body.keys[0].picture, 0);  // the bone's own picture until a key switches it
    EXPECT_EQ(body.keys[1].offset, Vec2(20, 0));
    EXPECT_FLOAT_EQ(body.keys[1].opacity, 0.5f);
    EXPECT_EQ(die->tracks[1].keys[0].picture, 2);  // arm switched to robot_glow.png
}

// The first key sets x, rotation, opacity, picture and ease, the second adds y and the third
// changes the picture. What a key leaves out comes from the key before it, except the ease.
TEST(ArmatureDataRead, OmittedKeyFieldsKeepThePreviousValueAndRotationsTurnClockwise) {
    auto r = ArmatureFile::parse(withMovements(R"("m": { "duration": 2, "tracks": { "body": [
        { "t": 0, "x": 5, "rotation": 30, "opacity": 0.25, "display": "c.png", "ease": "sineIn" },
        { "t": 1, "y": 2 }, { "t": 2, "display": "" } ] } })"),
                                 kFile);
    ASSERT_TRUE(r.ok()) << r.error().message;
    const ArmatureData& a = r->armatures[0];
    const auto& keys = a.findMovement("m")->tracks[0].keys;
    ASSERT_EQ(keys.size(), 3u);
    // x 5 is carried over from key 0 and y 2 is this key's own.
    EXPECT_EQ(keys[1].offset, Vec2(5, 2));
    // The sign turns once, when 30 is read; the inherited value stays -30 instead of flipping
    // back.
    EXPECT_FLOAT_EQ(keys[1].rotation, -30);  // counter-clockwise in the file
    EXPECT_FLOAT_EQ(keys[1].opacity, 0.25f);
    EXPECT_EQ(keys[0].ease, KeyEase::SineIn);
    EXPECT_EQ(keys[1].ease, KeyEase::Linear);  // eases are not inherited
    // Compared by name, so the check does not depend on where c.png lands in the list.
    EXPECT_EQ(a.pictureNames[static_cast<std::size_t>(keys[1].picture)], "c.png");
    EXPECT_EQ(keys[2].picture, kNoPicture);   // "" hides the picture
    EXPECT_FALSE(a.findMovement("m")->loop);  // default
}

// Keep each document sound up to its one fault, or an earlier check in the parser may answer first
// and hide the one under test.
TEST(ArmatureDataRead, BrokenInputNamesTheFileAndTheFault) {
    // The label is for failure output; the fault is a piece of the expected message, not the whole
    // of it.
    struct Case {
        const char* what;
        // Owns its text, because withMovements returns a temporary that a plain pointer would
        // outlive.
        std::string json;
        const char* fault;
    } const cases[] = {
        {"not json", "{ \"armatures\": ", "not JSON"},
        {"top level", "[1]", "top level is not an object"},
        {"no armatures", "{}", "missing 'armatures'"},
        {"atlases", R"({ "atlases": "x.plist", "armatures": {} })", "'atlases' is not an array"},
        {"duplicate key", R"({ "armatures": { "a": {}, "a": {} } })", "duplicate key 'a'"},
        {"no size", R"({ "armatures": { "a": { "bones": [], "movements": {} } } })",
         "armature 'a': missing 'size'"},
        {"bad size", R"({ "armatures": { "a": { "size": [1], "bones": [], "movements": {} } } })",
         "'size' is not a pair"},
        {"no bones", R"({ "armatures": { "a": { "size": [1, 1], "movements": {} } } })",
         "missing 'bones'"},
        {"unnamed bone",
         R"({ "armatures": { "a": { "size": [1, 1], "bones": [ {} ], "movements": {} } } })",
         "bone 0: missing 'name'"},
        {"duplicate bone",
         R"({ "armatures": { "a": { "size": [1, 1], "bones": [ {"name": "b"}, {"name": "b"} ], "movements": {} } } })",
         "bone 'b': duplicate bone name"},
        {"parent after child",
         R"({ "armatures": { "a": { "size": [1, 1], "bones": [ {"name": "c", "parent": "p"}, {"name": "p"} ],
              "movements": {} } } })",
         "bone 'c': parent 'p' is not a bone listed before it"},
        {"bone field type",
         R"({ "armatures": { "a": { "size": [1, 1], "bones": [ {"name": "b", "x": "3"} ], "movements": {} } } })",
         "bone 'b': 'x' is a string, expected a number"},
        {"fractional z",
         R"({ "armatures": { "a": { "size": [1, 1], "bones": [ {"name": "b", "z": 0.5} ], "movements": {} } } })",
         "'z' is not a whole number"},
        {"no duration", withMovements(R"("m": { "tracks": {} })"),
         "movement 'm': missing 'duration'"},
        {"zero duration", withMovements(R"("m": { "duration": 0, "tracks": {} })"),
         "'duration' 0 is not positive"},
        {"loop type", withMovements(R"("m": { "duration": 1, "loop": 1, "tracks": {} })"),
         "'loop' is not true or false"},
        {"negative blend", withMovements(R"("m": { "duration": 1, "blend": -1, "tracks": {} })"),
         "'blend' is negative"},
        {"no tracks", withMovements(R"("m": { "duration": 1 })"), "missing 'tracks'"},
        {"unknown bone",
         withMovements(R"("m": { "duration": 1, "tracks": { "leg": [ {"t": 0} ] } })"),
         "movement 'm': track 'leg': no such bone"},
        {"empty track", withMovements(R"("m": { "duration": 1, "tracks": { "body": [] } })"),
         "track 'body': is not a non-empty array"},
        {"first key late",
         withMovements(R"("m": { "duration": 1, "tracks": { "body": [ {"t": 0.5} ] } })"),
         "key 0: first key at t 0.5, expected 0"},
        {"keys out of order",
         withMovements(
             R"("m": { "duration": 1, "tracks": { "body": [ {"t": 0}, {"t": 0.5}, {"t": 0.5} ] } })"),
         "key 2: t 0.5 is not after the previous key's 0.5"},
        {"key past the end",
         withMovements(R"("m": { "duration": 1, "tracks": { "body": [ {"t": 0}, {"t": 1.5} ] } })"),
         "key 1: t 1.5 is past the duration 1"},
        {"key without time",
         withMovements(R"("m": { "duration": 1, "tracks": { "body": [ {"x": 1} ] } })"),
         "key 0: missing 't'"},
        {"unknown ease",
         withMovements(
             R"("m": { "duration": 1, "tracks": { "body": [ {"t": 0, "ease": "bounce"} ] } })"),
         "unknown ease 'bounce'"},
        {"opacity range",
         withMovements(
             R"("m": { "duration": 1, "tracks": { "body": [ {"t": 0, "opacity": 2} ] } })"),
         "'opacity' 2 is outside 0..1"},
        {"display type",
         withMovements(
             R"("m": { "duration": 1, "tracks": { "body": [ {"t": 0, "display": 3} ] } })"),
         "'display' is a number, expected a string"},
    };
    for (const Case& c : cases) {
        auto r = ArmatureFile::parse(c.json, kFile);
        // Fatal, as a document that parses has no error to read; the remaining cases are then not
        // run.
        ASSERT_FALSE(r.ok()) << c.what;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the message begins with this prefix.
        EXPECT_EQ(r.error().message.rfind("ARMATURE: arm/t.ExportJson: ", 0), 0u)
            << c.what << ": " << r.error().message;
        // A substring is enough, so a case may drop the path in front: the zero duration case does
        // not mention movement 'm'.
        EXPECT_NE(r.error().message.find(c.fault), std::string::npos)
            << c.what << ": " << r.error().message;
    }
}

}  // namespace
}  // namespace eng
