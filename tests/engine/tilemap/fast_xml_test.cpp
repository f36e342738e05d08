/*
 * Holds the small XML reader FastXml to pugixml: a document it takes must give the same tree and
 * the same lookups in both. Each tree goes through its own dump overload into text that can be
 * compared, and expectSameAsPugixml does this for one document, passing a refusal without further
 * checks. The table test therefore also fixes which documents are taken, while the other test
 * walks map files and fuzz seeds on disk and demands that the level maps are taken.
 */
#include "engine/tilemap/detail/fast_xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace eng::tmx {
namespace {

// The element tree as text: name, attributes in order, first text, children; the same for
// both readers when they read the same document alike.
std::string dump(const pugi::xml_node& n) {
    std::string out = std::string("<") + n.name();
    for (pugi::xml_attribute a : n.attributes())
        out += std::string(" ") + a.name() + "=[" + a.value() + "]";
    out += std::string(" text=[") + n.child_value() + "]";
    for (pugi::xml_node c : n.children()) {
        // pugixml lists text nodes among the children, so only elements are followed here, to
        // match what FastNode's children give. Text is compared through child_value alone: for
        // <map>one<a/>two</map> both sides print text=[one], and the second text is not looked at.
        if (c.type() == pugi::node_element) out += dump(c);
    }
    return out + ">";
}

std::string dump(const FastNode& n) {
    std::string out = std::string("<") + n.name();
    // Attributes come one call at a time in document order, repeats included: id="1" id="2" must
    // print twice, as pugixml's list does.
    n.eachAttribute([&](const char* name, const char* value) {
        out += std::string(" ") + name + "=[" + value + "]";
    });
    out += std::string(" text=[") + n.child_value() + "]";
    for (FastNode c : n.children()) out += dump(c);
    return out + ">";
}

// Whenever FastXml takes a document, pugixml (default options) reads the same tree from it,
// and the lookups the TMX reader uses agree.
void expectSameAsPugixml(const std::string& text, const std::string& label) {
    SCOPED_TRACE(label);
    FastXml fast;
    if (!fast.parse(text)) return;
    pugi::xml_document doc;
    // An assertion rather than an expectation, because everything below reads the pugixml tree.
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size(), pugi::parse_default))
        << "FastXml took a document pugixml refuses";
    const pugi::xml_node root = doc.document_element();
    ASSERT_TRUE(root);
    EXPECT_EQ(dump(fast.root()), dump(root));
    // The name "missing" covers the absent attribute: its value must be an empty string on both
    // sides, and only the conversion to bool tells it from an attribute that is present but empty.
    for (const char* name : {"id", "name", "value", "width", "missing"}) {
        EXPECT_STREQ(fast.root().attribute(name).value(), root.attribute(name).value());
        EXPECT_EQ(static_cast<bool>(fast.root().attribute(name)),
                  static_cast<bool>(root.attribute(name)));
    }
    for (const char* name : {"tileset", "layer", "properties", "missing"}) {
        EXPECT_EQ(static_cast<bool>(fast.root().child(name)), static_cast<bool>(root.child(name)));
        size_t fastCount = 0, pugiCount = 0;
        // Counting by the node's own truth value means that an empty handle yielded by the loop
        // would lower the count instead of passing as a match.
        for (FastNode c : fast.root().children(name)) fastCount += c ? 1 : 0;
        for (pugi::xml_node c : root.children(name)) pugiCount += c ? 1 : 0;
        EXPECT_EQ(fastCount, pugiCount) << name;
    }
}

struct Case {
    const char* label;
    const char* xml;
    bool taken;  // whether FastXml reads it (else the TMX reader uses pugixml)
};

// The refused rows include well-formed XML whose text pugixml changes while reading: it decodes
// entities, turns \r\n into \n, and turns a newline or tab in a value into a space. Other refused
// rows are malformed, such as a mismatched end tag or a second root.
const Case kCases[] = {
    {"declaration and blanks",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map a=\"1\">\n <b/>\n</map>\n", true},
    {"no declaration", "<map><layer name='x' id = \"2\"/></map>", true},
    {"text keeps its blanks", "<map><data>\n 1,2,\n3 </data></map>", true},
    {"text after a child", "<map><a/>  tail </map>", true},
    {"first of two texts", "<map>one<a/>two</map>", true},
    {"greater-than in text", "<map>a > b</map>", true},
    {"utf-8 in a value", "<map name=\"\xc3\xa9t\xc3\xa9\"/>", true},
    {"duplicate attribute", "<map id=\"1\" id=\"2\"/>", true},
    {"names with - . :", "<map><my-el.x a:b=\"1\"/></map>", true},
    {"end tag with blanks", "<map><a></a  ></map >", true},
    {"empty root", "<map/>", true},
    {"entity", "<map a=\"&amp;\"/>", false},
    {"entity in text", "<map>&lt;</map>", false},
    {"carriage return", "<map>\r\n<a/></map>", false},
    {"newline in a value", "<map a=\"x\ny\"/>", false},
    {"tab in a value", "<map a=\"x\ty\"/>", false},
    {"other quote inside", "<map a=\"it's\"/>", false},
    {"comment", "<map><!-- c --></map>", false},
    {"cdata", "<map><![CDATA[x]]></map>", false},
    {"doctype", "<!DOCTYPE map><map/>", false},
    {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><map/>", false},
    {"byte order mark", "\xef\xbb\xbf<map/>", false},
    {"leading blank", " <map/>", false},
    {"processing instruction", "<map><?pi x?></map>", false},
    {"mismatched end", "<map><a></b></map>", false},
    {"unclosed", "<map><a>", false},
    {"two roots", "<map/><map/>", false},
    {"text outside", "<map/>x", false},
    {"attributes run together", "<map a=\"1\"b=\"2\"/>", false},
    {"unquoted value", "<map a=1/>", false},
    {"non-ascii name", "<m\xc3\xa9/>", false},
    {"empty", "", false},
};

TEST(FastXml, ReadsWhatItTakesAsPugixmlDoesAndRefusesTheRest) {
    for (const Case& c : kCases) {
        FastXml fast;
        EXPECT_EQ(fast.parse(c.xml), c.taken) << c.label;
        expectSameAsPugixml(c.xml, c.label);
    }
}

TEST(FastXml, AgreesWithPugixmlOnEveryMapFixtureAndFuzzSeed) {
    namespace fs = std::filesystem;
    const fs::path source(UPDRAFT_SOURCE_DIR);
    int taken = 0, files = 0;
    for (const char* dir :
         {"assets/map", "tests/engine/tilemap/fixtures", "tests/engine/tilemap/fixtures/source",
          "fuzz/seeds/tmx", "fuzz/regressions/tmx", "tests/engine/tilemap/local_fixtures/map"}) {
        // The walk does not descend into subfolders, which is why fixtures/source is listed beside
        // fixtures. A folder that does not exist makes the iterator throw, and so fails the test.
        for (const auto& entry : fs::directory_iterator(source / dir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            ++files;
            FastXml fast;
            taken += fast.parse(text.str()) ? 1 : 0;
            expectSameAsPugixml(text.str(), entry.path().filename().string());
        }
    }
    // Without this bound, a walk that found hardly any files would pass with nothing compared.
    EXPECT_GT(files, 100);
    // Every level map as Tiled saved it is read the fast way.
    FastXml fast;
    for (int i = 0; i < 30; ++i) {
        std::ifstream in(source / "assets/map" / ("map" + std::to_string(i) + ".tmx"),
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // One reader serves all thirty maps, so each parse must start afresh. A map that cannot be
        // opened leaves the text empty, which the reader refuses, so a missing file fails here
        // too.
        EXPECT_TRUE(fast.parse(text.str())) << i;
    }
    EXPECT_GE(taken, 30);
}

}  // namespace
}  // namespace eng::tmx
