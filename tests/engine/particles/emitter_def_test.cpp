/*
 * Tests how EmitterDef::parse turns plist text into particle settings. The helpers wrap a few
 * entries into a whole document, so each test writes just the keys it is about. Good input is
 * checked field by field, first with every optional key left out and then with every key given.
 * Broken input must come back as an error whose message names the file and, where one key is to
 * blame, that key.
 */
#include "engine/particles/emitter_def.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

// `entries` goes in as raw XML, unescaped, so a caller can also pass values of the wrong type.
std::string plist(std::string_view entries) {
    return "<plist version=\"1.0\"><dict>" + std::string(entries) + "</dict></plist>";
}

// The one key without a default: parse fails when it is missing, so any document meant to get past
// that check has to include it.
std::string texture() { return "<key>texture</key><string>fx/dot.png</string>"; }

TEST(EmitterDefRead, EveryOmittedKeyTakesItsDefault) {
    auto r = EmitterDef::parse(plist(texture()), "fx/t.plist");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const EmitterDef& d = r.value();
    EXPECT_EQ(d.file, "fx/t.plist");
    EXPECT_EQ(d.texture, "fx/dot.png");
    EXPECT_EQ(d.duration, -1);
    // A duration of -1 means emission without end, so such an emitter is not a one-shot.
    EXPECT_FALSE(d.isOneShot());
    EXPECT_EQ(d.emissionRate, 10);
    EXPECT_EQ(d.maxParticles, 100);
    EXPECT_EQ(d.life, 1);
    EXPECT_EQ(d.lifeVar, 0);
    EXPECT_EQ(d.speed, 100);
    EXPECT_EQ(d.speedVar, 0);
    EXPECT_EQ(d.angle, 90);
    EXPECT_EQ(d.angleVar, 0);
    EXPECT_EQ(d.gravity, Vec2(0, 0));
    EXPECT_EQ(d.posVar, Vec2(0, 0));
    EXPECT_EQ(d.startSize, 32);
    EXPECT_EQ(d.startSizeVar, 0);
    EXPECT_EQ(d.endSize, 32);
    EXPECT_EQ(d.endSizeVar, 0);
    EXPECT_EQ(d.startSpin, 0);
    EXPECT_EQ(d.endSpin, 0);
    EXPECT_EQ(d.startColor, (ColorF{1, 1, 1, 1}));
    EXPECT_EQ(d.endColor, (ColorF{1, 1, 1, 1}));
    EXPECT_EQ(d.startColorVar, (ColorF{0, 0, 0, 0}));
    EXPECT_EQ(d.endColorVar, (ColorF{0, 0, 0, 0}));
    EXPECT_FALSE(d.additive);
    EXPECT_EQ(d.space, ParticleSpace::Parent);
    // parse only records the texture's name. The picture stays empty until the emitter cache loads
    // it or a test fills it in by hand.
    EXPECT_FALSE(d.picture.texture);
}

// Each value here differs from its default, so a key that was skipped or misspelt in the reader
// would show up as a failed comparison. Numbers come as both integer and real, and the colour
// lists come with and without spaces after the commas, since both forms must be read.
TEST(EmitterDefRead, EveryKeyIsRead) {
    auto r = EmitterDef::parse(plist(texture() + R"(
        <key>duration</key><real>0.5</real> <key>emissionRate</key><integer>40</integer>
        <key>maxParticles</key><real>50</real> <key>life</key><real>2</real> <key>lifeVar</key><real>0.5</real>
        <key>speed</key><real>-20</real> <key>speedVar</key><real>5</real>
        <key>angle</key><real>270</real> <key>angleVar</key><real>15</real>
        <key>gravityX</key><real>3</real> <key>gravityY</key><real>-9</real>
        <key>posVarX</key><real>4</real> <key>posVarY</key><real>6</real>
        <key>startSize</key><real>12</real> <key>startSizeVar</key><real>2</real>
        <key>endSize</key><real>0</real> <key>endSizeVar</key><real>1</real>
        <key>startSpin</key><real>-45</real> <key>endSpin</key><real>720</real>
        <key>startColor</key><string>1, 0.5, 0.25, 1</string> <key>startColorVar</key><string>0,0,0.1,0</string>
        <key>endColor</key><string>0,0,0,0</string> <key>endColorVar</key><string>0.2,0.2,0.2,0.2</string>
        <key>additive</key><true/> <key>space</key><string>local</string>)"),
                               "fx/t.plist");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const EmitterDef& d = r.value();
    EXPECT_EQ(d.duration, 0.5f);
    // Any emission time other than -1 has an end; here it comes after half a second.
    EXPECT_TRUE(d.isOneShot());
    EXPECT_EQ(d.emissionRate, 40);
    EXPECT_EQ(d.maxParticles, 50);  // a whole-number real still counts
    EXPECT_EQ(d.life, 2);
    EXPECT_EQ(d.lifeVar, 0.5f);
    // A base speed may be negative, while a negative speedVar is refused, as the broken input
    // below shows.
    EXPECT_EQ(d.speed, -20);
    EXPECT_EQ(d.speedVar, 5);
    EXPECT_EQ(d.angle, 270);
    EXPECT_EQ(d.angleVar, 15);
    EXPECT_EQ(d.gravity, Vec2(3, -9));
    EXPECT_EQ(d.posVar, Vec2(4, 6));
    EXPECT_EQ(d.startSize, 12);
    EXPECT_EQ(d.startSizeVar, 2);
    // An end size of zero is valid, so a particle can shrink away to nothing; only life has to be
    // above zero.
    EXPECT_EQ(d.endSize, 0);
    EXPECT_EQ(d.endSizeVar, 1);
    EXPECT_EQ(d.startSpin, -45);
    EXPECT_EQ(d.endSpin, 720);
    EXPECT_EQ(d.startColor, (ColorF{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(d.startColorVar, (ColorF{0, 0, 0.1f, 0}));
    EXPECT_EQ(d.endColor, (ColorF{0, 0, 0, 0}));
    EXPECT_EQ(d.endColorVar, (ColorF{0.2f, 0.2f, 0.2f, 0.2f}));
    EXPECT_TRUE(d.additive);
    EXPECT_EQ(d.space, ParticleSpace::Local);
}

// The end values follow what the file gives for the start, not the fixed defaults: with startSize
// 7 and no endSize, the end is 7 and not 32. An emitter that sets only its start values therefore
// keeps its size and colour through a particle's life.
TEST(EmitterDefRead, EndValuesDefaultToTheStartValues) {
    auto r = EmitterDef::parse(plist(texture() + "<key>startSize</key><real>7</real>"
                                                 "<key>startColor</key><string>0,1,0,0.5</string>"),
                               "fx/t.plist");
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->endSize, 7);
    EXPECT_EQ(r->endColor, (ColorF{0, 1, 0, 0.5f}));
}

TEST(EmitterDefRead, BrokenInputNamesTheFileAndTheKey) {
    struct Case {
        // A complete document, since the first two cases are broken outside the dict and cannot be
        // built with plist().
        std::string xml;
        // Searched for as a part of the message, so a case may leave out the prefix or the end of
        // the text. The wording is matched exactly, including "a integer", so changing a message
        // in the reader means changing it here as well.
        const char* fault;
    } const cases[] = {
        {"<plist><dict>", "PLIST: fx/t.plist"},
        {"<plist version=\"1.0\"><array/></plist>",
         "PARTICLE: fx/t.plist: top-level value is not a dict"},
        {plist("<key>life</key><real>1</real>"), "PARTICLE: fx/t.plist: missing 'texture'"},
        {plist("<key>texture</key><integer>3</integer>"),
         "PARTICLE: fx/t.plist: 'texture' is a integer, expected a string"},
        {plist("<key>texture</key><string></string>"), "PARTICLE: fx/t.plist: 'texture' is empty"},
        {plist(texture() + "<key>life</key><string>long</string>"),
         "PARTICLE: fx/t.plist: 'life' is a string, expected a number"},
        {plist(texture() + "<key>life</key><real>0</real>"),
         "PARTICLE: fx/t.plist: 'life' 0 is not positive"},
        {plist(texture() + "<key>gravityY</key><true/>"),
         "PARTICLE: fx/t.plist: 'gravityY' is a bool, expected a number"},
        {plist(texture() + "<key>emissionRate</key><real>-1</real>"),
         "PARTICLE: fx/t.plist: 'emissionRate' -1 is negative"},
        {plist(texture() + "<key>speedVar</key><real>-3</real>"),
         "PARTICLE: fx/t.plist: 'speedVar' -3 is negative"},
        {plist(texture() + "<key>duration</key><real>-2</real>"),
         "PARTICLE: fx/t.plist: 'duration' -2 is neither >= 0 nor -1"},
        {plist(texture() + "<key>maxParticles</key><real>2.5</real>"),
         "PARTICLE: fx/t.plist: 'maxParticles' is a real, expected a whole number"},
        {plist(texture() + "<key>maxParticles</key><integer>0</integer>"),
         "PARTICLE: fx/t.plist: 'maxParticles' 0 is outside 1..10000"},
        {plist(texture() + "<key>maxParticles</key><integer>99999999</integer>"),
         "'maxParticles' 99999999 is outside"},
        {plist(texture() + "<key>startColor</key><string>1,1,1</string>"),
         "PARTICLE: fx/t.plist: 'startColor' is not four numbers"},
        {plist(texture() + "<key>endColor</key><string>1,1,1,1,1</string>"),
         "PARTICLE: fx/t.plist: 'endColor' is not four numbers"},
        {plist(texture() + "<key>startColorVar</key><string>a,b,c,d</string>"),
         "'startColorVar' is not four numbers"},
        {plist(texture() + "<key>endColorVar</key><string>0,0,0,2</string>"),
         "PARTICLE: fx/t.plist: 'endColorVar' has a channel outside 0..1"},
        {plist(texture() + "<key>startColor</key><integer>1</integer>"),
         "PARTICLE: fx/t.plist: 'startColor' is a integer"},
        {plist(texture() + "<key>additive</key><string>yes</string>"),
         "PARTICLE: fx/t.plist: 'additive' is a string, expected true or false"},
        {plist(texture() + "<key>space</key><string>world</string>"),
         "PARTICLE: fx/t.plist: 'space' is 'world', expected 'parent' or 'local'"},
    };
    for (const Case& c : cases) {
        auto r = EmitterDef::parse(c.xml, "fx/t.plist");
        // The next line reads the error, which is there only when parsing failed, so the test has
        // to stop here if it succeeded.
        ASSERT_FALSE(r.ok()) << c.xml;
        EXPECT_NE(r.error().message.find(c.fault), std::string::npos) << r.error().message;
    }
}

}  // namespace
}  // namespace eng
