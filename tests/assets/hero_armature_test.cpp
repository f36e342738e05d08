// Data-level checks of the hero's armature and its sprite sheet: everything the game plays
// exists, every picture resolves to a frame, and the keyframes are well formed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the hero's armature JSON and sprite sheet from an asset folder and checks that the two
// agree. The folder is the one UPDRAFT_ASSETS names when it is set and not empty, otherwise assets
// under the source directory. The fixture loads both files afresh before each test, and a fatal
// failure there keeps the test body from running, so the tests can count on a "hero" armature with
// a bone array, a movement table and a sheet with frames. The tests then look up bones by name and
// compare picture names with the sheet's frames.
fs::path assetRoot() {
    if (const char* env = std::getenv("UPDRAFT_ASSETS"); env != nullptr && *env != '\0') {
        return env;
    }
    return fs::path(UPDRAFT_SOURCE_DIR) / "assets";
}

// A file that cannot be opened gives a JSON null, which is not an object, so SetUp's is_object
// check stops the test after the failure recorded here.
json loadArmatureFile() {
    std::ifstream in(assetRoot() / "common/hero.ExportJson");
    if (!in) {
        ADD_FAILURE() << "common/hero.ExportJson: cannot open";
        return {};
    }
    // With exceptions off, bad JSON comes back as a discarded value. That is not an object either,
    // so SetUp reports it.
    return json::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Value node that follows <key>name</key> in a property-list <dict>.
pugi::xml_node dictValue(pugi::xml_node dict, std::string_view name) {
    // Keys and values are siblings in a property list, so the loop steps from key to key and the
    // value is the node right after the match. A missing name gives a null node, on which further
    // pugixml lookups just yield empty results.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (k.text().as_string() == name) {
            return k.next_sibling();
        }
    }
    return {};
}

struct Sheet {
    std::set<std::string> frames;
    std::string texture;
    bool ok = false;
};

// ADD_FAILURE records the problem and still lets the function return a value, which an ASSERT
// macro could not do here. The caller learns of it through ok, which stays false.
Sheet loadSheet() {
    Sheet sheet;
    pugi::xml_document doc;
    const fs::path file = assetRoot() / "common/hero.plist";
    if (!doc.load_file(file.c_str())) {
        ADD_FAILURE() << "common/hero.plist: not a readable XML file";
        return sheet;
    }
    const pugi::xml_node root = doc.child("plist").child("dict");
    const pugi::xml_node frames = dictValue(root, "frames");
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        sheet.frames.insert(k.text().as_string());
    }
    // The nested lookup needs no checks between its steps: if either entry is missing, the text
    // comes out as an empty string.
    sheet.texture = dictValue(dictValue(root, "metadata"), "texture").text().as_string();
    sheet.ok = !sheet.frames.empty();
    return sheet;
}

class HeroArmature : public ::testing::Test {
protected:
    // The order matters: each ASSERT guards the lines below it. Indexing the non-const JSON with
    // an absent key adds a null instead of throwing, and the type checks then fail on that null.
    void SetUp() override {
        file_ = loadArmatureFile();
        ASSERT_TRUE(file_.is_object()) << "common/hero.ExportJson: not a JSON object";
        ASSERT_TRUE(file_["armatures"].contains("hero")) << "armature \"hero\" missing";
        hero_ = file_["armatures"]["hero"];
        ASSERT_TRUE(hero_["bones"].is_array());
        ASSERT_TRUE(hero_["movements"].is_object());
        // Indexes the bones by name for the keyframe test. A repeated name would overwrite the
        // earlier bone here, so duplicates are looked for in the array itself by another test.
        for (const json& bone : hero_["bones"]) {
            bones_[bone.at("name").get<std::string>()] = bone;
        }
        sheet_ = loadSheet();
        ASSERT_TRUE(sheet_.ok);
    }

    // Names of the bones that have a track in the movement. An unknown movement makes at() throw,
    // which GoogleTest reports as a failure of the test.
    std::set<std::string> trackedBones(const std::string& movement) const {
        std::set<std::string> out;
        for (const auto& [bone, keys] : hero_["movements"].at(movement)["tracks"].items()) {
            out.insert(bone);
        }
        return out;
    }

    // Gathers the pictures named by the keys of the movement's tracks. As a set it ignores timing,
    // order and repeats, and a bone's own rest picture is not included.
    std::set<std::string> displays(const std::string& movement) const {
        std::set<std::string> out;
        for (const auto& [bone, keys] : hero_["movements"].at(movement)["tracks"].items()) {
            for (const json& key : keys) {
                if (key.contains("display")) {
                    out.insert(key["display"].get<std::string>());
                }
            }
        }
        return out;
    }

    json file_;
    json hero_;
    std::map<std::string, json> bones_;
    Sheet sheet_;
};

TEST_F(HeroArmature, NamesItsSheetAndHasAContentSize) {
    EXPECT_EQ(file_["atlases"], json::array({"common/hero.plist"}));
    const json& size = hero_["size"];
    ASSERT_TRUE(size.is_array() && size.size() == 2);
    EXPECT_GT(size[0].get<double>(), 0);
    EXPECT_GT(size[1].get<double>(), 0);
    EXPECT_TRUE(fs::exists(assetRoot() / "common" / sheet_.texture)) << sheet_.texture;
}

// The parent is looked up before the bone itself is inserted, so a bone that names itself as
// parent fails, as does one listed ahead of its parent. An empty parent marks a root and an empty
// display a bone without a picture.
TEST_F(HeroArmature, BonesAreUniqueParentsFirstAndPicturesExist) {
    std::set<std::string> seen;
    for (const json& bone : hero_["bones"]) {
        const auto name = bone.at("name").get<std::string>();
        const auto parent = bone.value("parent", std::string{});
        EXPECT_TRUE(parent.empty() || seen.contains(parent)) << name << ": parent " << parent;
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
        const auto display = bone.value("display", std::string{});
        EXPECT_TRUE(display.empty() || sheet_.frames.contains(display)) << name << ": " << display;
    }
}

TEST_F(HeroArmature, HasEveryMovementTheGamePlays) {
    struct Case {
        std::string base;
        bool loop;
    };
    const Case cases[] = {
        {"ready", true}, {"fly", true}, {"skill", true}, {"fall", true}, {"die", false}};
    // Movement names are the base plus a role number from 1 to 5, such as "fly3", which makes 25
    // names for the five bases.
    for (const Case& c : cases) {
        for (int role = 1; role <= 5; ++role) {
            const std::string name = c.base + std::to_string(role);
            ASSERT_TRUE(hero_["movements"].contains(name)) << name;
            EXPECT_EQ(hero_["movements"][name].at("loop").get<bool>(), c.loop) << name;
        }
    }
    for (const char* effect : {"safe1", "shoe1", "prcht1"}) {
        ASSERT_TRUE(hero_["movements"].contains(effect)) << effect;
        EXPECT_TRUE(hero_["movements"][effect].at("loop").get<bool>()) << effect;
    }
}

// Both bounds are inclusive: a duration of exactly 0.5 or 1.0 passes.
TEST_F(HeroArmature, DeathCompletesInUnderASecond) {
    for (int role = 1; role <= 5; ++role) {
        const json& die = hero_["movements"]["die" + std::to_string(role)];
        EXPECT_FALSE(die.at("loop").get<bool>());
        EXPECT_GE(die.at("duration").get<double>(), 0.5);
        EXPECT_LE(die.at("duration").get<double>(), 1.0);
    }
}

TEST_F(HeroArmature, RolesLookDifferentAndEffectsShowOnlyOverlays) {
    for (const char* base : {"ready", "fly", "skill", "fall", "die"}) {
        for (int a = 1; a <= 5; ++a) {
            // Starting b at a + 1 compares each pair of roles once, ten pairs per base. Two roles
            // pass if at least one picture differs between their sets.
            for (int b = a + 1; b <= 5; ++b) {
                EXPECT_NE(displays(base + std::to_string(a)), displays(base + std::to_string(b)))
                    << base << a << " and " << base << b << " show the same pictures";
            }
        }
    }
    // The bones tracked by "ready1" stand for the hero's own body. An effect that tracked one of
    // them would fail, as effects may use only bones outside this set.
    const std::set<std::string> roleBones = trackedBones("ready1");
    for (const char* effect : {"safe1", "shoe1", "prcht1"}) {
        const std::set<std::string> bones = trackedBones(effect);
        EXPECT_FALSE(bones.empty()) << effect;
        for (const std::string& bone : bones) {
            EXPECT_FALSE(roleBones.contains(bone)) << effect << " shows the hero's " << bone;
        }
    }
}

TEST_F(HeroArmature, KeyframesAreWellFormed) {
    const std::set<std::string> eases = {"linear", "sineIn", "sineOut", "sineInOut"};
    for (const auto& [name, movement] : hero_["movements"].items()) {
        const double duration = movement.at("duration").get<double>();
        EXPECT_GT(duration, 0) << name;
        for (const auto& [bone, keys] : movement.at("tracks").items()) {
            const std::string where = name + "/" + bone;
            // This has to come before the bones_ lookup below, because operator[] on the map would
            // quietly add an empty bone for an unknown name.
            ASSERT_TRUE(bones_.contains(bone)) << where << ": no such bone";
            const json& rest = bones_[bone];
            const auto parent = rest.value("parent", std::string{});
            // An untracked bone is not drawn, so its tracked children would vanish with it.
            EXPECT_TRUE(parent.empty() || movement["tracks"].contains(parent))
                << where << ": parent " << parent << " has no track";
            ASSERT_TRUE(keys.is_array() && !keys.empty()) << where;
            EXPECT_EQ(keys[0].at("t").get<double>(), 0.0) << where;
            // Starting below zero lets the first key at 0 pass the strict comparison. After that,
            // two keys at the same time fail, while a key exactly at the duration is allowed.
            double previous = -1;
            for (const json& key : keys) {
                const double t = key.at("t").get<double>();
                EXPECT_GT(t, previous) << where << ": times not ascending";
                EXPECT_LE(t, duration) << where << ": key after the end";
                previous = t;
                if (key.contains("ease")) {
                    EXPECT_TRUE(eases.contains(key["ease"].get<std::string>())) << where;
                }
                if (key.contains("opacity")) {
                    EXPECT_GE(key["opacity"].get<double>(), 0.0) << where;
                    EXPECT_LE(key["opacity"].get<double>(), 1.0) << where;
                }
                if (key.contains("display")) {
                    const auto display = key["display"].get<std::string>();
                    EXPECT_TRUE(display.empty() || sheet_.frames.contains(display))
                        << where << ": frame " << display << " not in common/hero.plist";
                }
                // Scale keys are offsets: the resulting scale must stay positive (no flips).
                for (const char* axis : {"scaleX", "scaleY"}) {
                    if (key.contains(axis)) {
                        // The limit is 0.2 rather than zero. With a rest scale of 1.0, a key of
                        // -0.5 leaves 0.5 and passes, but a key of -0.9 leaves 0.1 and fails.
                        EXPECT_GT(rest.value(axis, 1.0) + key[axis].get<double>(), 0.2) << where;
                    }
                }
            }
        }
    }
}

}  // namespace
