/*
 * Checks the reading of XML property lists into a tree of PlistValue nodes, the typed getters with
 * their fallbacks, and the errors for malformed input. Most tests pass a body through wrap(),
 * which adds the XML header and the plist root; cases about the root element or line numbers write
 * their own text. Syntax and structure faults begin with "PLIST:", while a file that cannot be
 * found keeps the "FS:" message of the file system.
 */
#include "engine/assets/plist.h"

#include <gtest/gtest.h>

#include "engine/assets/file_system.h"

namespace eng {
namespace {

std::string wrap(std::string_view body) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
)") + std::string(body) +
           "\n</plist>\n";
}

TEST(PlistRead, EveryValueTypeInFileOrder) {
    auto r = parsePlist(wrap(R"(<dict>
  <!-- a comment is no value -->
  <key>zeta</key><string>a &amp; b</string>
  <key>count</key><integer>-42</integer>
  <key>big</key><integer>9000000000</integer>
  <key>ratio</key><real>0.25</real>
  <key>exp</key><real>-1.5e3</real>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>blank</key><string> </string>
  <key>empty</key><string/>
  <key>list</key><array><integer>1</integer><string>two</string><dict/></array>
  <key>blob</key><data>
    AAEC
  </data>
</dict>)"),
                        "t.plist");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const PlistValue& v = r.value();
    ASSERT_TRUE(v.isDict());
    std::vector<std::string> keys;
    // Entries keep the order of the file, so the keys are compared as a sequence and not as a set.
    for (const auto& e : v.entries()) keys.push_back(e.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "count", "big", "ratio", "exp", "on", "off",
                                              "blank", "empty", "list", "blob"}));
    EXPECT_EQ(v.getString("zeta"), "a & b");
    EXPECT_EQ(v.getInteger("count"), -42);
    // This value exceeds the 32-bit range, so it would be damaged if integers passed through an
    // int.
    EXPECT_EQ(v.getInteger("big"), 9000000000);
    EXPECT_DOUBLE_EQ(v.getReal("ratio"), 0.25);
    EXPECT_DOUBLE_EQ(v.getReal("exp"), -1500.0);
    EXPECT_DOUBLE_EQ(v.getReal("count"), -42.0);  // integers read as reals too
    EXPECT_TRUE(v.getBool("on"));
    // The fallback is true, so a false result can only come from the file.
    EXPECT_FALSE(v.getBool("off", true));
    // A string of blanks alone keeps its content, although whitespace between elements is ignored.
    EXPECT_EQ(v.getString("blank"), " ");
    // An empty string is a present value, so the fallback is not used.
    EXPECT_EQ(v.getString("empty", "fallback"), "");
    // The text of a data element comes back undecoded, with the surrounding line breaks and spaces
    // removed.
    EXPECT_EQ(v.getString("blob"), "AAEC");
    const PlistValue* list = v.find("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items().size(), 3u);
    EXPECT_EQ(list->items()[0].asInteger(), 1);
    EXPECT_EQ(list->items()[1].asString(), "two");
    EXPECT_TRUE(list->items()[2].isDict());
}

TEST(PlistRead, GettersFallBackOnMissingKeysAndOtherTypes) {
    auto r = parsePlist(
        wrap("<dict><key>n</key><integer>3</integer><key>s</key><string>x</string></dict>"), "t");
    ASSERT_TRUE(r.ok());
    const PlistValue& v = r.value();
    EXPECT_EQ(v.find("absent"), nullptr);
    EXPECT_EQ(v.getInteger("absent", 7), 7);
    // A key with a value of another type acts like a missing key. Nothing is converted: the
    // integer 3 is not offered as the string "3" or as a bool.
    EXPECT_EQ(v.getInteger("s", 7), 7);
    EXPECT_EQ(v.getString("n", "dflt"), "dflt");
    EXPECT_EQ(v.getBool("n", true), true);
    EXPECT_DOUBLE_EQ(v.getReal("s", 1.5), 1.5);
    EXPECT_EQ(v.find("n")->find("x"), nullptr);  // lookups on a non-dict are empty
    EXPECT_TRUE(v.find("n")->items().empty());
}

TEST(PlistRead, TopLevelMayBeAnyValue) {
    auto r = parsePlist(wrap("<array><real>1</real></array>"), "t");
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->isArray());
    auto s = parsePlist(wrap("<string>hello</string>"), "t");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->asString(), "hello");
}

struct BrokenCase {
    const char* label;
    std::string xml;
    // Searched for anywhere in the message, so a case need not know the line number in front of
    // it.
    const char* fault;
};

TEST(PlistRead, BrokenInputNamesFileAndFault) {
    // A number must use up its whole text, so "12px" and "1.2.3" fail instead of giving 12 or 1.2.
    // The overflow case has 20 digits, while the largest 64-bit signed integer has 19. A repeated
    // key is an error even when the values differ, so neither entry silently wins.
    const BrokenCase cases[] = {
        {"not xml", "this is not xml", "not XML"},
        {"unclosed", "<plist><dict><key>a</key>", "not XML"},
        {"empty file", "", "not XML"},
        {"other root", "<html/>", "no <plist> root element"},
        {"no value", wrap(""), "<plist> holds no value"},
        {"two values", wrap("<string/><string/>"), "more than one value"},
        {"unknown element", wrap("<dict><key>a</key><float>1</float></dict>"),
         "unknown element <float>"},
        {"bad integer", wrap("<dict><key>a</key><integer>12px</integer></dict>"),
         "bad number '12px' in <integer>"},
        {"empty integer", wrap("<integer/>"), "bad number '' in <integer>"},
        {"integer overflow", wrap("<integer>99999999999999999999</integer>"), "bad number"},
        {"bad real", wrap("<dict><key>a</key><real>1.2.3</real></dict>"),
         "bad number '1.2.3' in <real>"},
        {"duplicate key", wrap("<dict><key>a</key><true/><key>a</key><false/></dict>"),
         "duplicate key 'a'"},
        {"key without value", wrap("<dict><key>a</key><true/><key>b</key></dict>"),
         "key 'b' without value"},
        {"key after key", wrap("<dict><key>a</key><key>b</key><true/></dict>"),
         "key 'a' without value"},
        {"value without key", wrap("<dict><true/></dict>"), "<true> in <dict> without a key"},
        {"text in dict", wrap("<dict>stray<key>a</key><true/></dict>"),
         "text directly inside <dict>"},
        {"key in array", wrap("<array><key>a</key></array>"), "<key> inside <array>"},
    };
    for (const auto& c : cases) {
        auto r = parsePlist(c.xml, "ui/broken.plist");
        ASSERT_FALSE(r.ok()) << c.label;
        const std::string& m = r.error().message;
        EXPECT_EQ(m.rfind("PLIST: ui/broken.plist: ", 0), 0u) << c.label << ": " << m;
        EXPECT_NE(m.find(c.fault), std::string::npos) << c.label << ": " << m;
    }
}

TEST(PlistRead, FaultsCarryTheirLineNumber) {
    auto r = parsePlist("<plist>\n<dict>\n<key>a</key>\n<integer>x</integer>\n</dict>\n</plist>",
                        "p.plist");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "PLIST: p.plist: line 4: bad number 'x' in <integer>");
}

TEST(PlistRead, HostileNestingIsAnErrorNotACrash) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    // The closing tags make the text well formed, which leaves the depth as its only fault.
    // Without a limit, a reader that recurses once per level could run out of stack.
    for (int i = 0; i < 5000; ++i) deep += "</array>";
    auto r = parsePlist(wrap(deep), "deep.plist");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("nested too deeply"), std::string::npos);
}

TEST(PlistRead, EveryTruncationFailsCleanly) {
    std::string xml =
        wrap("<dict><key>a</key><array><integer>1</integer><real>2.5</real></array></dict>");
    // Tries each cut from 0 bytes to one short of the whole. The last one loses only the final
    // line break and leaves a complete document, which is why a successful parse is accepted.
    for (size_t n = 0; n < xml.size(); ++n) {
        auto r = parsePlist(std::string_view(xml).substr(0, n), "cut.plist");
        if (!r.ok()) {
            EXPECT_EQ(r.error().message.rfind("PLIST: cut.plist: ", 0), 0u) << n;
        }
    }
}

TEST(PlistLoad, ReadsThroughTheFileSystem) {
    FileSystem files({std::filesystem::path(UPDRAFT_TEST_DIR) / "reader_fixtures"});
    auto r = loadPlist(files, "common/sheet.plist");
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_NE(r->find("frames"), nullptr);
    auto missing = loadPlist(files, "common/none.plist");
    ASSERT_FALSE(missing.ok());
    // The file system's error arrives with its own prefix, and the list of searched folders after
    // "in" is left out because it depends on the machine.
    EXPECT_EQ(missing.error().message.rfind("FS: common/none.plist: not found in ", 0), 0u);
}

}  // namespace
}  // namespace eng
