// Data-level checks of the particle emitter files: each parses as a property-list dictionary
// of known keys with the right value types, names a texture that exists, and is one-shot or
// continuous as the game expects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;

// Parses each listed emitter file into a map from key to XML value node and then tests those
// values. Loading already checks the structure, key names and value types, so the two tests that
// follow deal with the meaning of the values: texture, colours and space in one, timing, size and
// blending in the other. Keys that a file leaves out are read with a fallback supplied at the
// point of use. The table of cases at the end states for each file whether it is one-shot and
// whether it is additive.
fs::path assetRoot() {
    if (const char* env = std::getenv("UPDRAFT_ASSETS"); env != nullptr && *env != '\0') {
        return env;
    }
    return fs::path(UPDRAFT_SOURCE_DIR) / "assets";
}

// Value type of every key the emitter format knows.
const std::map<std::string, std::string>& keyTypes() {
    // The types are the property-list element names, except "bool", which stands for an element
    // named true or false. A key missing from this table makes loading fail, so a new emitter key
    // must be added here first.
    static const std::map<std::string, std::string> types = {
        {"texture", "string"},
        {"duration", "real"},
        {"emissionRate", "real"},
        {"maxParticles", "integer"},
        {"life", "real"},
        {"lifeVar", "real"},
        {"speed", "real"},
        {"speedVar", "real"},
        {"angle", "real"},
        {"angleVar", "real"},
        {"gravityX", "real"},
        {"gravityY", "real"},
        {"posVarX", "real"},
        {"posVarY", "real"},
        {"startSize", "real"},
        {"startSizeVar", "real"},
        {"endSize", "real"},
        {"endSizeVar", "real"},
        {"startSpin", "real"},
        {"endSpin", "real"},
        {"startColor", "string"},
        {"endColor", "string"},
        {"startColorVar", "string"},
        {"endColorVar", "string"},
        {"additive", "bool"},
        {"space", "string"},
    };
    return types;
}

// The nodes in values are handles into doc's memory and own nothing. They are valid only while doc
// lives and is not loaded again.
struct Emitter {
    std::map<std::string, pugi::xml_node> values;
    pugi::xml_document doc;

    double real(const std::string& key, double fallback) const {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second.text().as_double();
    }
    std::string text(const std::string& key, const std::string& fallback) const {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second.text().as_string();
    }
    bool flag(const std::string& key) const {
        auto it = values.find(key);
        // A property-list boolean is an empty element, so its value is the element's name and not
        // its text. An absent key reads as false.
        return it != values.end() && std::string(it->second.name()) == "true";
    }
};

// Reads the file's top-level dictionary; reports malformed structure as test failures.
void loadEmitter(const std::string& name, Emitter& out) {
    const fs::path file = assetRoot() / name;
    // A fatal assertion only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop their own test too.
    ASSERT_TRUE(out.doc.load_file(file.c_str())) << name << ": not a readable XML file";
    const pugi::xml_node dict = out.doc.child("plist").child("dict");
    ASSERT_TRUE(dict) << name << ": no <plist><dict>";
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        const std::string k = key.text().as_string();
        // If a key in the middle has no value, this picks up the next key element, whose name
        // "key" then fails the type check below.
        const pugi::xml_node value = key.next_sibling();
        ASSERT_TRUE(value) << name << ": key " << k << " has no value";
        auto type = keyTypes().find(k);
        ASSERT_NE(type, keyTypes().end()) << name << ": unknown key " << k;
        const std::string tag = value.name();
        if (type->second == "bool") {
            EXPECT_TRUE(tag == "true" || tag == "false") << name << ": " << k << " is " << tag;
        } else if (type->second == "real") {
            // A whole number may be written as an integer element, since as_double reads its text
            // just the same.
            EXPECT_TRUE(tag == "real" || tag == "integer") << name << ": " << k << " is " << tag;
        } else {
            EXPECT_EQ(tag, type->second) << name << ": " << k;
        }
        // The emplace does the actual storing as well as the check. It does not overwrite, so a
        // repeated key fails and the first value is kept.
        EXPECT_TRUE(out.values.emplace(k, value).second) << name << ": " << k << " twice";
    }
}

// Splits text such as "1,0.5,0,1" into four numbers. A part that is empty or not a number makes
// stod throw, which GoogleTest reports as a test failure.
std::vector<double> colour(const std::string& text) {
    std::vector<double> parts;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        parts.push_back(std::stod(item));
    }
    return parts;
}

struct Case {
    const char* file;
    bool oneShot;
    bool additive;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file; }

class ParticleFile : public ::testing::TestWithParam<Case> {};

TEST_P(ParticleFile, ParsesAndNamesAnExistingTexture) {
    const Case c = GetParam();
    Emitter e;
    ASSERT_NO_FATAL_FAILURE(loadEmitter(c.file, e));
    const std::string texture = e.text("texture", "");
    ASSERT_FALSE(texture.empty()) << c.file << ": texture missing";
    EXPECT_TRUE(fs::is_regular_file(assetRoot() / texture)) << c.file << ": " << texture;
    for (const char* key : {"startColor", "endColor", "startColorVar", "endColorVar"}) {
        // Colours are optional, but one that is present must have exactly four parts, each from 0
        // to 1.
        if (!e.values.contains(key)) {
            continue;
        }
        const std::vector<double> rgba = colour(e.text(key, ""));
        ASSERT_EQ(rgba.size(), 4u) << c.file << ": " << key;
        for (double v : rgba) {
            EXPECT_GE(v, 0.0) << c.file << ": " << key;
            EXPECT_LE(v, 1.0) << c.file << ": " << key;
        }
    }
    const std::string space = e.text("space", "parent");
    EXPECT_TRUE(space == "parent" || space == "local") << c.file << ": space " << space;
}

TEST_P(ParticleFile, EmitsVisibleParticlesForTheRightTime) {
    const Case c = GetParam();
    Emitter e;
    ASSERT_NO_FATAL_FAILURE(loadEmitter(c.file, e));
    // An emitter without a duration counts as -1, the value that stands for continuous emission
    // here.
    const double duration = e.real("duration", -1);
    if (c.oneShot) {
        EXPECT_GE(duration, 0.0) << c.file << " must end by itself";
        // Duration times rate must come to at least one particle. With the fallback rate of 10, a
        // duration of 0.1 gives 1 and passes, while 0.05 gives 0.5 and fails; a duration of 0
        // passes the line above but fails here.
        EXPECT_GE(duration * e.real("emissionRate", 10), 1.0) << c.file << " emits nothing";
    } else {
        EXPECT_EQ(duration, -1.0) << c.file << " must emit until hidden";
    }
    EXPECT_GT(e.real("life", 1), 0.0) << c.file;
    EXPECT_GT(e.real("maxParticles", 100), 0.0) << c.file;
    EXPECT_GT(e.real("startSize", 32), 0.0) << c.file;
    EXPECT_EQ(e.flag("additive"), c.additive) << c.file;
}

INSTANTIATE_TEST_SUITE_P(Game, ParticleFile,
                         ::testing::Values(Case{"particle/GOLD.plist", true, true},
                                           Case{"particle/SMOKE.plist", true, false},
                                           Case{"particle/smoke.plist", false, true},
                                           Case{"particle/stars.plist", false, true}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             // The stem drops folder and extension, so "particle/GOLD.plist"
                             // becomes "GOLD_oneShot". Slashes and dots are not allowed in test
                             // names.
                             std::string name = fs::path(param.param.file).stem().string();
                             return name + (param.param.oneShot ? "_oneShot" : "_continuous");
                         });

}  // namespace
