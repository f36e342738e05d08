// Every level map survives the real Tiled editor: opened and re-saved by Tiled in each layer
// encoding it writes (CSV, base64 + zlib, base64 + gzip), it gives the game exactly the items
// the shipped map gives. Tiled's renderer draws every map as well. Skipped without Tiled.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/scene/stage.h"
#include "engine/tilemap/tile_map.h"
#include "game/world/MapData.h"
#include "tests/tools/tiled_roundtrip/layer_encoding.h"
#include "tests/tools/tiled_roundtrip/map_copy.h"
#include "tests/tools/tiled_roundtrip/program_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace tiledtest;

// A Tiled run takes a fraction of a second; the limit only keeps a hung one from stalling ctest.
constexpr auto kProgramLimit = std::chrono::seconds(180);
constexpr std::array kEncodings = {kCsv, kBase64Zlib, kBase64Gzip};

fs::path assetsRoot() { return fs::path(UPDRAFT_SOURCE_DIR) / "assets"; }

// N of every assets/map/mapN.tmx, ascending.
std::vector<int> mapIndices() {
    std::vector<int> indices;
    const std::regex pattern("map([0-9]+)\\.tmx");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(assetsRoot() / "map", ec)) {
        std::smatch m;
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, m, pattern)) indices.push_back(std::stoi(m[1]));
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

std::string mapAsset(int index) { return "map/map" + std::to_string(index) + ".tmx"; }

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ItemRecord {
    float px = 0, py = 0;
    int kind = 0;
    std::string img;
    bool operator==(const ItemRecord&) const = default;
};

std::string describe(const ItemRecord& r) {
    std::ostringstream s;
    s << "(" << r.px << ", " << r.py << ") kind " << r.kind << " '" << r.img << "'";
    return s.str();
}

struct Segment {
    std::string fault;
    eng::Size size;
    std::vector<ItemRecord> items;
};

// What the game reads for map `index` when its assets live under `root`.
Segment readAsTheGameDoes(const fs::path& root, int index) {
    eng::files().setRoots({root});
    Segment s;
    // MapData stands in an empty segment for a map it cannot read; the reader's error says why.
    if (auto map = eng::TileMap::load(eng::files(), mapAsset(index)); !map) {
        s.fault = map.error().message;
        return s;
    }
    MapData data;
    data.initMap(index);
    s.size = data.getCurMapContentSize();
    for (const auto& item : data.getItems())
        s.items.push_back({item->getPX(), item->getPY(), item->getItemType(), item->getImgName()});
    return s;
}

// Empty when both segments are the same, else the first difference.
std::string firstDifference(const Segment& want, const Segment& got) {
    if (!got.fault.empty()) return got.fault;
    std::ostringstream s;
    if (!(want.size == got.size)) {
        s << "size " << got.size.width << " x " << got.size.height << ", want " << want.size.width
          << " x " << want.size.height;
        return s.str();
    }
    for (std::size_t i = 0; i < want.items.size() && i < got.items.size(); ++i) {
        if (!(want.items[i] == got.items[i])) {
            s << "item " << i << ": " << describe(got.items[i]) << ", want "
              << describe(want.items[i]);
            return s.str();
        }
    }
    if (want.items.size() != got.items.size()) {
        s << got.items.size() << " items, want " << want.items.size();
        return s.str();
    }
    return {};
}

class TiledRoundTrip : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // One folder per test: ctest runs the tests of this program in parallel processes.
    static fs::path scratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("tiled_roundtrip_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        return fs::path(::testing::TempDir()) / name;
    }

    eng::Stage stage;
    const int index = GetParam();
    const fs::path dir = scratchFolder();
    const fs::path runtime = dir / "runtime";
};

TEST_P(TiledRoundTrip, ResavedByTiledInEveryEncodingGivesTheGameTheSameItems) {
    const fs::path tiled = findOnPath("tiled");
    if (tiled.empty())
        GTEST_SKIP() << "Tiled is not installed (no 'tiled' on PATH; Debian package tiled)";

    const Segment original = readAsTheGameDoes(assetsRoot(), index);
    ASSERT_EQ(original.fault, "");
    ASSERT_FALSE(original.items.empty()) << "an empty map would make the comparison prove nothing";
    const std::string xml = readText(assetsRoot() / mapAsset(index));

    std::vector<ProgramRun> runs;
    for (const LayerEncoding& how : kEncodings) {
        SCOPED_TRACE(how.label);
        auto copy = reencodedCopy(xml, mapAsset(index), assetsRoot() / "map", how);
        ASSERT_TRUE(copy.ok()) << copy.error().message;
        const fs::path in = dir / how.label / "copy" / mapAsset(index);
        const fs::path out = dir / how.label / "tiled" / mapAsset(index);
        fs::create_directories(in.parent_path());
        fs::create_directories(out.parent_path());
        std::ofstream(in, std::ios::binary) << *copy;
        // The copy itself must read as the original, so a difference below is Tiled's doing.
        ASSERT_EQ(firstDifference(original, readAsTheGameDoes(dir / how.label / "copy", index)),
                  "");
        runs.push_back({{tiled.string(), "--export-map", "tmx", in.string(), out.string()},
                        dir / how.label / "tiled.log"});
    }

    const std::vector<std::string> faults = runAll(runs, runtime, kProgramLimit);
    for (std::size_t i = 0; i < kEncodings.size(); ++i) {
        const LayerEncoding& how = kEncodings[i];
        SCOPED_TRACE(how.label);
        if (!faults[i].empty()) {
            ADD_FAILURE() << faults[i];
            continue;
        }
        // Tiled kept the encoding it read, so the game's decoder for it is what ran below.
        const fs::path saved = dir / how.label / "tiled" / mapAsset(index);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(saved.c_str())) << saved << " is not XML";
        const pugi::xpath_node_set data = doc.select_nodes("//layer/data");
        ASSERT_FALSE(data.empty()) << saved << " has no layer data";
        for (const pugi::xpath_node& d : data) {
            EXPECT_STREQ(d.node().attribute("encoding").value(), how.encoding);
            EXPECT_STREQ(d.node().attribute("compression").value(), how.compression);
        }
        EXPECT_EQ(firstDifference(original, readAsTheGameDoes(dir / how.label / "tiled", index)),
                  "");
    }
}

TEST_P(TiledRoundTrip, TmxrasterizerDrawsTheMapAtItsPixelSize) {
    const fs::path rasterizer = findOnPath("tmxrasterizer");
    if (rasterizer.empty())
        GTEST_SKIP()
            << "tmxrasterizer is not installed (no 'tmxrasterizer' on PATH; Debian package tiled)";

    auto map = eng::TileMap::load(eng::FileSystem({assetsRoot()}), mapAsset(index));
    ASSERT_TRUE(map.ok()) << map.error().message;
    const fs::path png = dir / ("map" + std::to_string(index) + ".png");
    const std::vector<ProgramRun> runs = {
        {{rasterizer.string(), (assetsRoot() / mapAsset(index)).string(), png.string()},
         dir / "tmxrasterizer.log"}};
    const std::vector<std::string> faults = runAll(runs, runtime, kProgramLimit);
    ASSERT_EQ(faults.front(), "");

    ASSERT_TRUE(fs::is_regular_file(png)) << png << " was not written";
    ASSERT_GT(fs::file_size(png), 0u);
    // The signature, then the IHDR chunk: length, type, big-endian width and height.
    std::ifstream in(png, std::ios::binary);
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    ASSERT_EQ(in.gcount(), 24) << png << " is too short for a PNG";
    const std::array<unsigned char, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_TRUE(std::equal(signature.begin(), signature.end(), head.begin()))
        << png << " is not a PNG";
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | head[at + 3];
    };
    EXPECT_EQ(be32(16), static_cast<std::uint32_t>(map->columns() * map->tileWidth()));
    EXPECT_EQ(be32(20), static_cast<std::uint32_t>(map->rows() * map->tileHeight()));
}

// The lower-case prefix lets `ctest -R tiled` pick these tests.
INSTANTIATE_TEST_SUITE_P(tiled_maps, TiledRoundTrip, ::testing::ValuesIn(mapIndices()),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "map" + std::to_string(p.param);
                         });

}  // namespace
