// Maps saved by the Tiled editor itself (fixtures/, see its README.md): the reader must accept
// what the real tool writes, in every layer encoding it offers, and give the same result.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/file_system.h"
#include "engine/tilemap/tile_map.h"

namespace eng {
namespace {

using Grid = std::vector<std::vector<std::uint32_t>>;  // [row][col], raw cells

// Builds a new file system on each call, with the fixture directory as its root, so the tests can
// name their maps by bare file name.
FileSystem fixtures() { return FileSystem({std::filesystem::path(UPDRAFT_TEST_DIR) / "fixtures"}); }

// Reads cells with rawAt(col, row) but stores them as [row][col], so a result lines up with grid
// literals written the way the map looks. Raw cells keep their flip flags, so an unexpected flag
// also makes a comparison with plain gids fail.
Grid gridOf(const TileLayer& l) {
    Grid g(static_cast<size_t>(l.rows()));
    for (int row = 0; row < l.rows(); ++row) {
        for (int col = 0; col < l.columns(); ++col)
            g[static_cast<size_t>(row)].push_back(l.rawAt(col, row));
    }
    return g;
}

// Three rows of four cells, where 0 is an empty cell. The tests below depend on these exact
// values, so the fixtures and these grids have to change together.
const Grid kItemground = {{1, 0, 2, 0}, {0, 3, 0, 4}, {2, 0, 0, 1}};
const Grid kDecor = {{0, 0, 0, 4}, {0, 0, 0, 0}, {3, 0, 0, 0}};

// The items tileset's tile properties, by gid.
void expectItemProperties(const TileMap& m, const std::string& label) {
    // These three tiles carry the same four properties. Gid 4 has a single property and is checked
    // separately after the loop.
    struct Row {
        std::uint32_t gid;
        const char* imgname;
        std::int64_t worth;
        double scale;
        bool solid;
    } const rows[] = {{1, "smallmoney", 1, 1.5, false},
                      {2, "taizi", 0, 0.75, true},
                      {3, "dici1", -35, 2.25, true}};
    for (const Row& r : rows) {
        const Properties* p = m.properties(r.gid);
        // ASSERT returns from this helper alone, not from the test that called it. It is needed
        // here because p is dereferenced right after.
        ASSERT_NE(p, nullptr) << label << " gid " << r.gid;
        EXPECT_EQ(p->getString("imgname"), r.imgname) << label;
        // The fallback 99 matches none of the expected worths, so a missing value cannot pass as
        // the real 0 of gid 2.
        EXPECT_EQ(p->getInt("worth", 99), r.worth) << label;
        EXPECT_DOUBLE_EQ(p->getFloat("scale"), r.scale) << label;
        // The fallback is the opposite of the expected value, so a property that is absent fails
        // for true and false alike.
        EXPECT_EQ(p->getBool("solid", !r.solid), r.solid) << label;
        // Counting the properties catches extra ones that the lookups by name above would not
        // notice.
        EXPECT_EQ(p->size(), 4u) << label;
    }
    // A tile with one property shows that values from neighbouring tiles do not spill over into
    // it.
    const Properties* lantern = m.properties(4);
    ASSERT_NE(lantern, nullptr) << label;
    EXPECT_EQ(lantern->getString("imgname"), "lantern") << label;
    EXPECT_EQ(lantern->size(), 1u) << label;
}

TEST(TileMapTiledFixtures, EveryEncodingGivesTheSameMap) {
    FileSystem files = fixtures();
    for (const char* name : {"xml.tmx", "csv.tmx", "base64.tmx", "base64_zlib.tmx",
                             "base64_gzip.tmx", "base64_zstd.tmx"}) {
        auto r = TileMap::load(files, name);
        // The value is read next, so a failed load has to end the test here. Encodings later in
        // the list are then not tried.
        ASSERT_TRUE(r.ok()) << r.error().message;
        const TileMap& m = r.value();
        EXPECT_EQ(m.columns(), 4) << name;
        EXPECT_EQ(m.rows(), 3) << name;
        EXPECT_EQ(m.tileWidth(), 60) << name;
        EXPECT_EQ(m.tileHeight(), 60) << name;
        EXPECT_EQ(m.mapProperties().getString("segment"), "fixture") << name;
        // The size is asserted before layers are indexed, since a shorter list would make
        // layers()[0] invalid.
        ASSERT_EQ(m.layers().size(), 2u) << name;
        EXPECT_EQ(m.layers()[0].name(), "decor") << name;
        EXPECT_EQ(m.layers()[0].properties.getString("note"), "drawn behind items") << name;
        // The lookup by name returns a pointer, and the next lines dereference it, so null must
        // stop the test first.
        ASSERT_NE(m.layer("itemground"), nullptr) << name;
        EXPECT_EQ(m.layer("itemground")->id(), 2) << name;
        EXPECT_EQ(gridOf(*m.layer("itemground")), kItemground) << name;
        EXPECT_EQ(gridOf(*m.layer("decor")), kDecor) << name;
        ASSERT_EQ(m.tilesets().size(), 1u) << name;
        EXPECT_EQ(m.tilesets()[0].name, "items");
        // Four tiles in two columns, which fits the gids 1 to 4 used by the two grids.
        EXPECT_EQ(m.tilesets()[0].tileCount, 4);
        EXPECT_EQ(m.tilesets()[0].columns, 2);
        EXPECT_EQ(m.tilesets()[0].image.path, "items.png");
        expectItemProperties(m, name);
    }
}

TEST(TileMapTiledFixtures, ItemsInTheGamesReadingOrder) {
    // The temporary FileSystem is destroyed at the end of this statement, so the loaded map must
    // be usable without it.
    auto r = TileMap::load(fixtures(), "base64_zlib.tmx");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const TileLayer& l = *r->layer("itemground");
    std::vector<std::string> names;
    // Columns are the outer loop, so cells are read top to bottom, then left to right. For
    // kItemground that gives 1, 2 from column 0, then 3, then 2, then 4, 1. Reading by rows would
    // give 1, 2, 3, 4, 2, 1 and swap the fourth and fifth names.
    for (int col = 0; col < r->columns(); ++col) {
        for (int row = 0; row < r->rows(); ++row) {
            // A gid of 0 is an empty cell and has no tile, so it is skipped before the properties
            // pointer is dereferenced.
            if (std::uint32_t gid = l.gidAt(col, row))
                names.emplace_back(r->properties(gid)->getString("imgname"));
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"smallmoney", "taizi", "dici1", "taizi", "lantern",
                                               "smallmoney"}));
}

TEST(TileMapTiledFixtures, ExternalTsxAndImageCollection) {
    auto r = TileMap::load(fixtures(), "external_tsx.tmx");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const TileMap& m = r.value();
    // Gids 5 and 6 come from the second tileset, the others from the first. One layer can thus mix
    // tiles of both.
    EXPECT_EQ(gridOf(*m.layer("itemground")), (Grid{{1, 5, 0, 4}, {0, 0, 6, 0}, {3, 0, 0, 2}}));
    EXPECT_EQ(gridOf(*m.layer("decor")), kDecor);
    ASSERT_EQ(m.tilesets().size(), 2u);
    // An external tileset keeps the name of its file in source, while the embedded one below
    // leaves it empty.
    EXPECT_EQ(m.tilesets()[0].source, "items.tsx");
    EXPECT_EQ(m.tilesets()[0].firstGid, 1u);
    const Tileset& extra = m.tilesets()[1];
    EXPECT_EQ(extra.name, "extra");
    EXPECT_TRUE(extra.source.empty());
    EXPECT_TRUE(extra.isCollection());
    // The first tileset starts at 1 and has four tiles, so the next free gid is 1 + 4 = 5.
    EXPECT_EQ(extra.firstGid, 5u);
    // Tiles are keyed by their id within the tileset, which is the gid minus firstGid: gid 5 is
    // tile 0 and gid 6 is tile 1. In a collection the image belongs to the tile, not to the
    // tileset.
    EXPECT_EQ(extra.tiles.at(0).image.path, "extra_star.png");
    EXPECT_EQ(extra.tiles.at(1).image.path, "extra_balloon.png");
    EXPECT_EQ(m.properties(5)->getString("imgname"), "bluestar");
    EXPECT_EQ(m.properties(6)->getString("imgname"), "qiqiu");
    // The items must have the same properties here, with their tileset in a separate file, as in
    // the maps of the first test.
    expectItemProperties(m, "external_tsx.tmx");
}

TEST(TileMapTiledFixtures, FlipFlagsAreSplitFromTheGid) {
    constexpr std::uint32_t H = TileFlags::kFlipHorizontal, V = TileFlags::kFlipVertical,
                            D = TileFlags::kFlipDiagonal;
    // The gids are those of kItemground with flags added. Gid 2 appears under two different flag
    // sets, one cell carries all three flags, one tile is unflipped, and the last two cells are
    // empty and must yield 0 for both parts.
    struct Cell {
        int col, row;
        std::uint32_t flags, gid;
    } const cells[] = {{0, 0, H, 1},     {2, 0, V, 2}, {1, 1, D, 3}, {3, 1, H | V | D, 4},
                       {0, 2, H | V, 2}, {3, 2, 0, 1}, {1, 0, 0, 0}, {2, 2, 0, 0}};
    for (const char* name : {"flipped.tmx", "flipped_base64_zlib.tmx"}) {
        auto r = TileMap::load(fixtures(), name);
        ASSERT_TRUE(r.ok()) << r.error().message;
        const TileLayer& l = *r->layer("itemground");
        for (const Cell& c : cells) {
            EXPECT_EQ(l.gidAt(c.col, c.row), c.gid) << name << " " << c.col << "," << c.row;
            EXPECT_EQ(l.flagsAt(c.col, c.row), c.flags) << name << " " << c.col << "," << c.row;
        }
        // A flipped cell still finds its tile's properties.
        EXPECT_EQ(r->properties(l.rawAt(3, 1))->getString("imgname"), "lantern") << name;
        // This layer has no flipped cells, so its raw values equal the plain gids.
        EXPECT_EQ(gridOf(*r->layer("decor")), kDecor) << name;
    }
}

TEST(TileMapTiledFixtures, EmptyAndTallMaps) {
    auto empty = TileMap::load(fixtures(), "empty_itemground.tmx");
    ASSERT_TRUE(empty.ok()) << empty.error().message;
    // An empty layer still has its full size: three rows of four zeros, not a grid without cells.
    EXPECT_EQ(gridOf(*empty->layer("itemground")), Grid(3, std::vector<std::uint32_t>(4, 0)));
    // The map's size in pixels: 4 columns of 60 make 240, and 3 rows of 60 make 180.
    EXPECT_EQ(empty->columns() * empty->tileWidth(), 240);
    EXPECT_EQ(empty->rows() * empty->tileHeight(), 180);

    auto tall = TileMap::load(fixtures(), "tall_64.tmx");
    ASSERT_TRUE(tall.ok()) << tall.error().message;
    EXPECT_EQ(tall->columns(), 4);
    EXPECT_EQ(tall->rows(), 21);
    EXPECT_EQ(tall->tileWidth(), 64);
    EXPECT_EQ(tall->tileHeight(), 64);
    ASSERT_EQ(tall->layers().size(), 1u);
    const TileLayer& l = *tall->layer("itemground");
    int used = 0;
    // Each comparison adds 0 or 1. Four used cells, together with the four positions checked
    // below, prove that the other 80 of the 84 cells are empty.
    for (std::uint32_t c : l.cells()) used += c != 0;
    EXPECT_EQ(used, 4);
    EXPECT_EQ(l.gidAt(3, 0), 1u);
    EXPECT_EQ(l.gidAt(3, 14), 2u);
    // Column 3, row 20 is the last cell of the layer, so an error in the row stride or the length
    // would show here.
    EXPECT_EQ(l.gidAt(3, 20), 3u);
    EXPECT_EQ(l.gidAt(0, 20), 4u);
}

TEST(TileMapTiledFixtures, BrokenFilesNameFileAndFault) {
    // Each fault is the start of a message. Some stop just before a line number, an offset or text
    // from a library, so those details may vary without breaking the test.
    struct Case {
        const char* file;
        const char* fault;  // after "TMX: <file>: "
    } const cases[] = {
        {"broken_truncated.tmx", "not XML (line "},
        {"broken_bad_base64.tmx", "layer 'itemground': bad base64: invalid character at offset "},
        {"broken_bad_zlib.tmx", "layer 'itemground': bad zlib stream: "},
        {"broken_csv_length.tmx", "layer 'itemground': data has 11 tiles, expected 12"},
        {"broken_base64_length.tmx", "layer 'itemground': data has 11 tiles, expected 12"},
        {"broken_missing_tsx.tmx", "tileset missing.tsx: FS: missing.tsx: not found in "},
        {"broken_gid_range.tmx",
         "layer 'itemground': tile id 9 at column 1, row 0 belongs to no tileset"},
        {"broken_isometric.tmx", "orientation 'isometric' is not supported (orthogonal maps only)"},
    };
    // One file system serves all the cases, so a failed load must not disturb the ones after it.
    FileSystem files = fixtures();
    for (const auto& c : cases) {
        auto r = TileMap::load(files, c.file);
        ASSERT_FALSE(r.ok()) << c.file;
        const std::string expected = std::string("TMX: ") + c.file + ": " + c.fault;
        // Just the prefix is compared. If the message is shorter than expected, substr returns all
        // of it and the comparison fails normally. The full message is printed because the
        // compared part is cut.
        EXPECT_EQ(r.error().message.substr(0, expected.size()), expected) << r.error().message;
    }
}

TEST(TileMapTiledFixtures, MapWithoutItemgroundLoadsButHasNoSuchLayer) {
    // Valid for Tiled; whether a missing item layer is fatal is the game's call.
    auto r = TileMap::load(fixtures(), "broken_no_itemground.tmx");
    ASSERT_TRUE(r.ok()) << r.error().message;
    // A lookup for an absent name gives null even though the map has a layer with the same cells
    // under another name.
    EXPECT_EQ(r->layer("itemground"), nullptr);
    ASSERT_NE(r->layer("items"), nullptr);
    EXPECT_EQ(gridOf(*r->layer("items")), kItemground);
}

// Older Tiled versions wrote neither tilecount nor the picture's size: the tiles are counted
// from the picture's own header, as Tiled does when it opens such a file.
TEST(TileMapTiledFixtures, OldTilesetsCountTheirTilesFromThePicture) {
    const std::filesystem::path dir(UPDRAFT_TEST_DIR);
    // Both directories are roots, so maps in one can refer to files kept in the other.
    FileSystem files({dir / "old_fixtures", dir / "fixtures"});
    for (const char* file : {"old_embedded.tmx", "old_external.tmx"}) {
        auto r = TileMap::load(files, file);
        ASSERT_TRUE(r.ok()) << r.error().message;
        ASSERT_EQ(r->tilesets().size(), 1u) << file;
        EXPECT_EQ(r->tilesets()[0].tileCount, 4) << file;
        // The column count has to come out right as well, since these two maps are expected to
        // match the newer fixtures.
        EXPECT_EQ(r->tilesets()[0].columns, 2) << file;
        EXPECT_EQ(gridOf(*r->layer("itemground")), kItemground) << file;
    }
    auto missing = TileMap::load(files, "old_missing_picture.tmx");
    ASSERT_FALSE(missing.ok());
    // The whole message is compared here, not a prefix. The load must fail instead of returning a
    // tileset with a count of zero.
    EXPECT_EQ(missing.error().message,
              "TMX: old_missing_picture.tmx: tileset 'items': has no tiles");
}

// The example of the installed Tiled editor that is written that way, where it is installed.
TEST(TileMapTiledFixtures, TiledsOwnOldExampleLoads) {
    const std::filesystem::path examples = "/usr/share/doc/tiled/examples";
    std::error_code ec;
    // The overload with an error code does not throw on a file system error. It returns false, and
    // the test is skipped.
    if (!std::filesystem::exists(examples / "perspective_walls.tmx", ec))
        GTEST_SKIP() << "Tiled's examples are not installed";
    auto r = TileMap::load(FileSystem({examples}), "perspective_walls.tmx");
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(r->tilesets().size(), 1u);
    EXPECT_EQ(r->tilesets()[0].tileCount, 16);  // a 256 x 256 picture of 64 x 64 tiles
}

}  // namespace
}  // namespace eng
