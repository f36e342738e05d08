/*
 * Tests the TMX map reader from XML text to cells, tilesets and typed properties, and the exact
 * wording of its errors. Most inputs come from one small map that mapXml assembles around a data
 * element and a list of tilesets; the tests vary the encoding, swap the tilesets or damage one
 * spot with replaced. External tilesets are served from memory by TsxStore, which also records the
 * paths asked for, while the TileMapLoad tests go through a real FileSystem. The last tests cover
 * size bounds, and cut or altered input.
 */
#include "engine/tilemap/tile_map.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "engine/assets/file_system.h"
#include "tests/engine/tilemap/tmx_test_support.h"

namespace eng {
namespace {

using namespace tmxtest;

// Flip flags share a cell's 32-bit number with the tile id, so tests build a flipped cell with an
// or: H | 2 is tile 2 with the horizontal flag.
constexpr std::uint32_t H = TileFlags::kFlipHorizontal;
constexpr std::uint32_t V = TileFlags::kFlipVertical;
constexpr std::uint32_t D = TileFlags::kFlipDiagonal;

// 3 columns x 2 rows; row 0 is the top row. Two tilesets, flipped cells, empty cells.
const std::vector<std::uint32_t> kCells = {1, 0, H | 2, 0, V | D | 5, 4};

// The first set covers ids 1 to 4 and the second 5 and 6, so 7 is the first id that nobody owns. A
// tile's id inside its set is the cell's id less firstgid: cell 2 is tile 1 of items, which
// carries one property of each type. Many broken maps replace text found in here, so changing an
// attribute can make replaced throw or hit another spot.
constexpr const char* kTilesets = R"(
 <tileset firstgid="1" name="items" tilewidth="60" tileheight="60" tilecount="4" columns="4">
  <image source="items.png" width="240" height="60"/>
  <tile id="0"><properties><property name="imgname" value="smallmoney"/></properties></tile>
  <tile id="1" type="coin">
   <properties>
    <property name="imgname" value="bigmoney"/>
    <property name="worth" type="int" value="-5"/>
    <property name="scale" type="float" value="1.5"/>
    <property name="solid" type="bool" value="true"/>
    <property name="tint" type="color" value="#ff00ff00"/>
    <property name="sound" type="file" value="../music/coin.ogg"/>
    <property name="target" type="object" value="12"/>
    <property name="note">first line
second line</property>
    <property name="spawn" type="class" propertytype="Spawn">
     <properties><property name="delay" type="float" value="0.5"/></properties>
    </property>
   </properties>
  </tile>
 </tileset>
 <tileset firstgid="5" name="hazards" tilewidth="60" tileheight="60" tilecount="2" columns="2">
  <image source="../art/hazards.png" width="120" height="60"/>
  <tile id="0"><properties><property name="imgname" value="dici1"/></properties></tile>
 </tileset>)";

// An empty encoding or compression leaves the attribute out altogether, which is not the same as
// writing it with an empty value. With both empty the body is expected to hold <tile> elements.
std::string dataElement(std::string_view encoding, std::string_view compression,
                        std::string_view body) {
    std::string attrs;
    if (!encoding.empty()) attrs += " encoding=\"" + std::string(encoding) + "\"";
    if (!compression.empty()) attrs += " compression=\"" + std::string(compression) + "\"";
    return "<data" + attrs + ">" + std::string(body) + "</data>";
}

// The data goes into the layer itemground. The layer clouds is fixed, and its last cell holds tile
// 1, so a map that should be read needs a tileset owning id 1 whatever its data says. The segment
// property, the group and the object layer are there for the tests on map properties, nesting and
// skipped layers.
std::string mapXml(std::string_view data, std::string_view tilesets = kTilesets) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="60" tileheight="60" infinite="0" nextlayerid="4" nextobjectid="2">
 <properties><property name="segment" type="int" value="7"/></properties>)") +
           std::string(tilesets) + R"(
 <group id="2" name="decor">
  <layer id="3" name="clouds" width="3" height="2" visible="0" opacity="0.5">
   <data encoding="csv">0,0,0,0,0,1</data>
  </layer>
 </group>
 <layer id="1" name="itemground" width="3" height="2">
  )" + std::string(data) +
           R"(
 </layer>
 <objectgroup id="4" name="notes"><object id="1" x="0" y="0"/></objectgroup>
</map>
)";
}

struct Encoding {
    const char* label;
    std::string data;
};

// The same cells written in every way the reader knows. The binary forms start from four
// little-endian bytes a cell, 24 bytes for the six cells of kCells, and are wrapped in line breaks
// and blanks that the reader has to skip. The order matters: the test for builds without zstd
// picks the last entry by its index, 5.
std::vector<Encoding> allEncodings(const std::vector<std::uint32_t>& cells, int columns) {
    const std::string raw = littleEndian(cells);
    return {
        {"xml", dataElement("", "", xmlTiles(cells))},
        {"csv", dataElement("csv", "", csv(cells, columns))},
        {"base64", dataElement("base64", "", "\n   " + base64(raw) + "\n  ")},
        {"base64+zlib",
         dataElement("base64", "zlib", "\n   " + base64(zlibCompress(raw)) + "\n  ")},
        {"base64+gzip",
         dataElement("base64", "gzip", "\n   " + base64(gzipCompress(raw)) + "\n  ")},
        {"base64+zstd",
         dataElement("base64", "zstd", "\n   " + base64(zstdCompress(raw)) + "\n  ")},
    };
}

// Changes the first occurrence only. Throwing when the text is absent keeps a broken-map case from
// quietly testing the intact map after the template was edited.
std::string replaced(std::string s, std::string_view from, std::string_view to) {
    size_t at = s.find(from);
    if (at == std::string::npos) throw std::logic_error("test input lacks: " + std::string(from));
    return s.replace(at, from.size(), to);
}

TEST(TileMapRead, EveryEncodingYieldsTheSameCells) {
    for (const Encoding& e : allEncodings(kCells, 3)) {
#ifndef UPDRAFT_HAVE_ZSTD
        if (std::string_view(e.label) == "base64+zstd") continue;
#endif
        // The second argument is the map's asset path. It opens every error message and is the
        // base for relative paths, so it matters even though nothing is read from disk here.
        auto r = TileMap::parse(mapXml(e.data), "map/seg.tmx");
        ASSERT_TRUE(r.ok()) << e.label << ": " << r.error().message;
        const TileLayer* l = r->layer("itemground");
        ASSERT_NE(l, nullptr) << e.label;
        // The raw cells are compared with their flag bits still in place, so an encoding path that
        // dropped the flags would show up here.
        EXPECT_EQ(std::vector<std::uint32_t>(l->cells().begin(), l->cells().end()), kCells)
            << e.label;
    }
}

#ifndef UPDRAFT_HAVE_ZSTD
// Entry 5 of allEncodings is the zstd one. The message has to name the lacking support, so that a
// valid map is not reported as a damaged stream.
TEST(TileMapRead, ZstdDataWithoutZstdSupportIsAClearError) {
    auto r = TileMap::parse(mapXml(allEncodings(kCells, 3)[5].data), "map/seg.tmx");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("no zstd support"), std::string::npos);
}
#endif

TEST(TileMapRead, SizesLayersAndFlipFlags) {
    auto r = TileMap::parse(mapXml(dataElement("csv", "", csv(kCells, 3))), "map/seg.tmx");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const TileMap& m = r.value();
    EXPECT_EQ(m.name(), "map/seg.tmx");
    EXPECT_EQ(m.columns(), 3);
    EXPECT_EQ(m.rows(), 2);
    EXPECT_EQ(m.tileWidth(), 60);
    EXPECT_EQ(m.tileHeight(), 60);
    EXPECT_EQ(m.mapProperties().getInt("segment"), 7);

    ASSERT_EQ(m.layers().size(), 2u);  // the group's layer first, in file order; objects skipped
    EXPECT_EQ(m.layers()[0].name(), "clouds");
    EXPECT_FALSE(m.layers()[0].visible);
    EXPECT_FLOAT_EQ(m.layers()[0].opacity, 0.5f);
    // An object group is no tile layer: looking it up by name gives null, just as an unknown name
    // does.
    EXPECT_EQ(m.layer("notes"), nullptr);
    EXPECT_EQ(m.layer("missing"), nullptr);

    const TileLayer& l = *m.layer("itemground");
    EXPECT_TRUE(l.visible);
    EXPECT_EQ(l.id(), 1);
    // Cells are stored row by row, so column 1 of row 1 is entry 1 * 3 + 1 = 4, the one with V | D
    // | 5. The id and the flags have to come apart cleanly. Coordinates outside the map must read
    // as empty: row 2 would otherwise begin at entry 6, just past the end of the six cells.
    struct Cell {
        int col, row;
        std::uint32_t gid, flags;
    } const cells[] = {
        {0, 0, 1, 0}, {1, 0, 0, 0},  {2, 0, 2, H}, {0, 1, 0, 0}, {1, 1, 5, V | D},
        {2, 1, 4, 0}, {-1, 0, 0, 0}, {3, 0, 0, 0}, {0, 2, 0, 0}, {0, -1, 0, 0},  // outside: empty
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(l.gidAt(c.col, c.row), c.gid) << c.col << "," << c.row;
        EXPECT_EQ(l.flagsAt(c.col, c.row), c.flags) << c.col << "," << c.row;
    }
}

TEST(TileMapRead, TilesetsAndTypedTileProperties) {
    auto r = TileMap::parse(mapXml(dataElement("csv", "", csv(kCells, 3))), "map/seg.tmx");
    ASSERT_TRUE(r.ok()) << r.error().message;
    const TileMap& m = r.value();
    ASSERT_EQ(m.tilesets().size(), 2u);
    const Tileset& items = m.tilesets()[0];
    EXPECT_EQ(items.name, "items");
    EXPECT_EQ(items.firstGid, 1u);
    EXPECT_EQ(items.tileCount, 4);
    EXPECT_EQ(items.columns, 4);
    EXPECT_EQ(items.image.source, "items.png");
    // Paths are resolved against the map's folder: items.png beside map/seg.tmx is map/items.png,
    // and ../art/hazards.png climbs out of map to art/hazards.png.
    EXPECT_EQ(items.image.path, "map/items.png");
    EXPECT_EQ(m.tilesets()[1].image.path, "art/hazards.png");
    // A set written inside the map has no source; only one read from a .tsx file does.
    EXPECT_TRUE(items.source.empty());
    EXPECT_EQ(items.tiles.at(1).type, "coin");

    // These are the edges of both ranges: 4 is the last tile of items, 5 the first of hazards, 6
    // its last and 7 beyond both. Flags are ignored, so H | 2 belongs to items, while H alone is
    // the empty cell 0 with a flag and belongs to no set.
    struct Owner {
        std::uint32_t gid;
        const char* tileset;
    } const owners[] = {{1, "items"},   {4, "items"}, {H | 2, "items"}, {5, "hazards"},
                        {6, "hazards"}, {0, nullptr}, {7, nullptr},     {H, nullptr}};
    for (const Owner& o : owners) {
        const Tileset* ts = m.tilesetFor(o.gid);
        if (o.tileset == nullptr) {
            EXPECT_EQ(ts, nullptr) << o.gid;
        } else {
            ASSERT_NE(ts, nullptr) << o.gid;
            EXPECT_EQ(ts->name, o.tileset);
        }
    }

    // Null means that there is nothing to look up, so callers have to test for it. It comes back
    // for the empty cell, for an id without an owner, and for a tile such as 3 that its set does
    // not describe.
    ASSERT_NE(m.properties(1), nullptr);
    EXPECT_EQ(m.properties(1)->getString("imgname"), "smallmoney");
    EXPECT_EQ(m.properties(V | D | 5)->getString("imgname"), "dici1");  // flags ignored
    EXPECT_EQ(m.properties(3), nullptr);                                // a tile without properties
    EXPECT_EQ(m.properties(0), nullptr);
    EXPECT_EQ(m.properties(99), nullptr);

    const Properties& p = *m.properties(H | 2);
    EXPECT_EQ(p.getString("imgname"), "bigmoney");
    EXPECT_EQ(p.getInt("worth"), -5);
    EXPECT_DOUBLE_EQ(p.getFloat("scale"), 1.5);
    // The conversion goes one way. A whole number can be read as a float, but getInt on the float
    // scale gives the fallback further down.
    EXPECT_DOUBLE_EQ(p.getFloat("worth"), -5.0);  // ints read as floats
    EXPECT_TRUE(p.getBool("solid"));
    EXPECT_EQ(p.getString("tint"), "#ff00ff00");
    EXPECT_EQ(p.find("tint")->type, PropertyType::Color);
    EXPECT_EQ(p.getString("sound"), "../music/coin.ogg");
    EXPECT_EQ(p.find("sound")->type, PropertyType::File);
    // An object reference holds the object's id and reads as a whole number.
    EXPECT_EQ(p.getInt("target"), 12);
    // This value is the element's text instead of a value attribute, which is how a string with a
    // line break is written, and the break must survive.
    EXPECT_EQ(p.getString("note"), "first line\nsecond line");
    const Property* spawn = p.find("spawn");
    ASSERT_NE(spawn, nullptr);
    // A class property keeps its fields in a nested set of properties behind a pointer. Both the
    // type and the pointer are asserted before it is followed.
    ASSERT_EQ(spawn->type, PropertyType::Class);
    ASSERT_NE(spawn->members, nullptr);
    EXPECT_DOUBLE_EQ(spawn->members->getFloat("delay"), 0.5);
    // Fallbacks for absent names and other types.
    EXPECT_EQ(p.getString("absent", "x"), "x");
    // Asking for the wrong type is no error and converts nothing: worth is the int -5, and
    // getString gives back the fallback instead of the text "-5".
    EXPECT_EQ(p.getString("worth", "x"), "x");
    EXPECT_EQ(p.getInt("imgname", 3), 3);
    EXPECT_EQ(p.getInt("scale", 3), 3);
    EXPECT_DOUBLE_EQ(p.getFloat("solid", 2.5), 2.5);
    EXPECT_FALSE(p.getBool("worth", false));
    // The nine are the tile's own properties. The delay inside spawn belongs to the nested set and
    // does not count.
    EXPECT_EQ(p.size(), 9u);
}

// In-memory .tsx files, keyed by asset path; records what was asked for.
struct TsxStore {
    // The transparent comparison lets find take the string_view path directly, without building a
    // string first.
    std::map<std::string, std::string, std::less<>> files;
    std::vector<std::string> requests;
    // The loader holds a pointer to this store, so the store must outlive every parse that uses
    // it. A path is recorded before the lookup, so requests that fail are kept as well. A missing
    // file gives an error in the form "FS: path: not found", which the reader puts behind its own
    // prefix.
    TsxLoader loader() {
        return [this](std::string_view path) -> Result<std::string> {
            requests.emplace_back(path);
            auto it = files.find(path);
            if (it == files.end()) return makeError("FS", path, "not found");
            return it->second;
        };
    }
};

// The file has no firstgid, because that belongs to the map that refers to it. Its three tiles
// have ids 0 to 2 and only the last has a property. With firstgid 7 they become 7 to 9, so cell 9
// is the one named xiangzi.
constexpr const char* kTsx = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="ext" tilewidth="60" tileheight="60" tilecount="3" columns="3">
 <image source="../art/ext.png" width="180" height="60"/>
 <tile id="2"><properties><property name="imgname" value="xiangzi"/></properties></tile>
</tileset>
)";

TEST(TileMapRead, ExternalTilesetRelativeToTheMap) {
    TsxStore store;
    store.files["tiles/ext.tsx"] = kTsx;
    // From map/seg.tmx, ../tiles/ext.tsx resolves to tiles/ext.tsx. That resolved path is what the
    // loader must be asked for, and only once.
    std::string tilesets = std::string(kTilesets) + R"(
 <tileset firstgid="7" source="../tiles/ext.tsx"/>)";
    auto r = TileMap::parse(mapXml(dataElement("", "", xmlTiles({9, 0, 1, 0, 0, H | 7})), tilesets),
                            "map/seg.tmx", store.loader());
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(store.requests, std::vector<std::string>{"tiles/ext.tsx"});
    const Tileset* ext = r->tilesetFor(9);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->name, "ext");
    EXPECT_EQ(ext->firstGid, 7u);
    EXPECT_EQ(ext->source, "tiles/ext.tsx");
    EXPECT_EQ(ext->image.path, "art/ext.png");  // relative to the .tsx, not the map
    EXPECT_EQ(r->properties(9)->getString("imgname"), "xiangzi");
    // Entry 5 of the data is H | 7, at column 2 of row 1. The flag must be gone from the id, which
    // is the first one the external set owns.
    EXPECT_EQ(r->layer("itemground")->gidAt(2, 1), 7u);
}

TEST(TileMapRead, TilesetsAreOrderedByFirstGid) {
    TsxStore store;
    store.files["map/ext.tsx"] = kTsx;
    // The external set is listed first but owns the higher ids.
    std::string tilesets = std::string(R"(
 <tileset firstgid="7" source="ext.tsx"/>)") +
                           kTilesets;
    // The cells use ids from both ends, 1 and 5 from the sets inside the map and 9 and 7 from the
    // external one. All must find their owner although the file lists the sets out of order.
    auto r = TileMap::parse(mapXml(dataElement("csv", "", "9,0,1,0,5,7"), tilesets), "map/seg.tmx",
                            store.loader());
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_EQ(r->tilesets().size(), 3u);
    EXPECT_EQ(r->tilesets()[0].firstGid, 1u);
    EXPECT_EQ(r->tilesets()[2].firstGid, 7u);
    EXPECT_EQ(r->tilesetFor(9)->name, "ext");
}

TEST(TileMapRead, ImageCollectionTileset) {
    // In a collection each tile has its own image, and the ids can have gaps. Here tilecount is 2
    // but the ids are 0 and 3, so cell 4 is valid although it lies beyond firstgid plus tilecount.
    // Ownership therefore has to follow the tiles listed, not the count.
    std::string tilesets = R"(
 <tileset firstgid="1" name="pics" tilewidth="64" tileheight="80" tilecount="2" columns="0">
  <grid orientation="orthogonal" width="1" height="1"/>
  <tile id="0"><image width="64" height="64" source="a.png"/></tile>
  <tile id="3"><properties><property name="imgname" value="san"/></properties><image width="64" height="80" source="b.png"/></tile>
 </tileset>)";
    auto ok = TileMap::parse(mapXml(dataElement("csv", "", "1,4,0,0,0,0"), tilesets), "m.tmx");
    ASSERT_TRUE(ok.ok()) << ok.error().message;
    EXPECT_TRUE(ok->tilesets()[0].isCollection());
    EXPECT_EQ(ok->properties(4)->getString("imgname"), "san");
    EXPECT_EQ(ok->tilesets()[0].tiles.at(3).image.path, "b.png");
    // Id 1 (gid 2) was deleted from the collection: no tile.
    auto bad = TileMap::parse(mapXml(dataElement("csv", "", "2,0,0,0,0,0"), tilesets), "m.tmx");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message.find("tile id 2 at column 0, row 0 belongs to no tileset"),
              std::string::npos);
}

TEST(TileMapLoad, ReadsMapAndTsxThroughTheFileSystem) {
    FileSystem files({std::filesystem::path(UPDRAFT_TEST_DIR) / "local_fixtures"});
    auto r = TileMap::load(files, "map/level.tmx");
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r->columns(), 9);
    EXPECT_EQ(r->rows(), 4);
    const TileLayer* items = r->layer("itemground");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(r->tilesets()[0].source, "tiles/items.tsx");
    std::vector<std::string> names;
    // The walk goes down each column before moving right, so the expected names are ordered by
    // column first and by row within it.
    for (int col = 0; col < r->columns(); ++col) {
        for (int row = 0; row < r->rows(); ++row) {
            // An empty cell gives 0 and is passed over, which matters because properties gives
            // null for it.
            if (std::uint32_t gid = items->gidAt(col, row)) {
                names.emplace_back(r->properties(gid)->getString("imgname"));
            }
        }
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"smallmoney", "dici1", "bigmoney", "taizi", "smallmoney"}));

    auto missing = TileMap::load(files, "map/absent.tmx");
    ASSERT_FALSE(missing.ok());
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // a prefix. What follows "not found in " is left open.
    EXPECT_EQ(missing.error().message.rfind("FS: map/absent.tmx: not found in ", 0), 0u);
    auto noTsx = TileMap::load(files, "map/missing_tsx.tmx");
    ASSERT_FALSE(noTsx.ok());
    // The message is nested: the map first, then the tileset it wanted, then the file system's own
    // error for that path.
    EXPECT_EQ(noTsx.error().message.rfind(
                  "TMX: map/missing_tsx.tmx: tileset tiles/none.tsx: FS: tiles/none.tsx: "
                  "not found in ",
                  0),
              0u)
        << noTsx.error().message;
}

// A name that is a folder or a pipe in the first root is no map there: the search goes on to
// the next root (and never waits on the pipe).
TEST(TileMapLoad, SkipsRootsWhereTheNameIsNoRegularFile) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    const fs::path dir =
        fs::temp_directory_path() / ("updraft_tmx_roots_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // This makes a directory that bears a map's name, so that the first root has an entry for it
    // which is not a file.
    fs::create_directories(dir / "first" / "map" / "folder.tmx");
    fs::create_directories(dir / "second" / "map");
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. A
    // search that opened the entry before checking its kind would hang the test instead of failing
    // it.
    ASSERT_EQ(::mkfifo((dir / "first" / "map" / "pipe.tmx").c_str(), 0600), 0);
    const std::string xml = mapXml(dataElement("csv", "", csv(kCells, 3)));
    for (const char* name : {"folder.tmx", "pipe.tmx"}) {
        // The stream is a temporary, closed at the end of the statement, so the whole map is on
        // disk before it is loaded.
        std::ofstream(dir / "second" / "map" / name, std::ios::binary) << xml;
    }
    // The roots are searched in this order, so the folder and the pipe are met before the real
    // maps.
    FileSystem files({dir / "first", dir / "second"});
    for (const char* name : {"map/folder.tmx", "map/pipe.tmx"}) {
        SCOPED_TRACE(name);
        auto r = TileMap::load(files, name);
        ASSERT_TRUE(r.ok()) << r.error().message;
        const TileLayer* items = r->layer("itemground");
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(std::vector<std::uint32_t>(items->cells().begin(), items->cells().end()), kCells);
    }
    // With no further root to turn to, the error has to say what stood in the way, and still
    // without opening the pipe.
    FileSystem firstOnly({dir / "first"});
    auto none = TileMap::load(firstOnly, "map/pipe.tmx");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message, "FS: map/pipe.tmx: is a named pipe, not a regular file");
    fs::remove_all(dir);
}

struct BrokenCase {
    const char* label;
    std::string xml;
    const char* fault;  // the message is "TMX: map/bad.tmx: " followed by this
};

// Each case starts from a map the reader accepts and damages one thing, so the expected message
// can only come from that fault. The messages are matched word for word and include positions and
// limits, which means that a change to the reader's wording or bounds has to be made here too.
std::vector<BrokenCase> brokenMaps() {
    // Cases on the map's size leave the layers at 3x2, so they also require the map's own limits
    // to be checked before the layers are compared with it. The cell limit is 4194304, or 2^22,
    // and 65536 x 65536 is 2^32. The pixel limit is 16777216, or 2^24: 512 rows of 32768 px would
    // meet it exactly, while 512 rows of 32769 px give 16777728 and pass it by 512.
    const std::string good = mapXml(dataElement("csv", "", csv(kCells, 3)));
    // Six cells make 24 bytes. The cases cut this string to get a given fault: 20 bytes are five
    // whole tiles and so too few, while 22 bytes do not divide by four and are refused as ragged
    // before tiles are counted.
    const std::string raw = littleEndian(kCells);
    // A zlib stream ends in a four-byte checksum, so taking six bytes off its end cuts into the
    // compressed data as well. Adding two bytes instead leaves a complete stream with something
    // behind it, which is a fault of its own.
    const std::string zlib = zlibCompress(raw);
    // The body goes in as it stands, already in base64 or deliberately not. In "AAAA*AAA" the bad
    // character is at offset 4, and in "AA==AA==" offset 4 is where data resumes after the
    // padding. An empty compression leaves the attribute out, which tests the base64 step alone.
    auto b64 = [&](std::string_view compression, std::string_view body) {
        return mapXml(dataElement("base64", compression, body));
    };
    // Some positions and sums in the messages, worked out: a 7 as the sixth value is entry 5,
    // which is column 5 % 3 = 2 and row 5 / 3 = 1. H | 9 is reported as tile 9, without its flag.
    // Moving hazards to firstgid 4 makes the sets overlap, since items runs up to 1 + 4 = 5. With
    // no tilesets at all the fault names clouds, not itemground, because the group comes first in
    // the file and its last cell holds tile 1.
    return {
        {"not xml", "definitely not xml", "not XML (line 1: "},
        {"unclosed tag", replaced(good, "</map>", ""), "not XML (line "},
        {"other root", "<tileset/>", "no <map> root element"},
        {"isometric", replaced(good, "orthogonal", "isometric"),
         "orientation 'isometric' is not supported (orthogonal maps only)"},
        {"infinite", replaced(good, "infinite=\"0\"", "infinite=\"1\""),
         "infinite maps are not supported (turn off 'Infinite' in the map properties)"},
        {"no width",
         replaced(good, " width=\"3\" height=\"2\" tilewidth", " height=\"2\" tilewidth"),
         "<map> lacks 'width'"},
        {"zero height", replaced(good, "height=\"2\" tilewidth", "height=\"0\" tilewidth"),
         "<map> 'height' = 0 is out of range [1, 65536]"},
        {"bad tile width",
         replaced(good, "tilewidth=\"60\" tileheight=\"60\" infinite",
                  "tilewidth=\"6o\" tileheight=\"60\" infinite"),
         "<map> 'tilewidth' = '6o' is not a whole number"},
        {"huge map",
         replaced(good, "width=\"3\" height=\"2\" tilewidth",
                  "width=\"65536\" height=\"65536\" tilewidth"),
         "map of 65536x65536 tiles is too large (more than 4194304 tiles)"},
        // Sizes whose product in pixels overflows an int (32768 x 65536 = 2^31).
        {"map wider than pixels can say",
         replaced(good, "width=\"3\" height=\"2\" tilewidth=\"60\"",
                  "width=\"32768\" height=\"2\" tilewidth=\"65536\""),
         "map of 32768 tiles of 65536 px is 2147483648 px wide, above the limit of 16777216 px"},
        {"map higher than pixels can say",
         replaced(good, "height=\"2\" tilewidth=\"60\" tileheight=\"60\"",
                  "height=\"512\" tilewidth=\"60\" tileheight=\"32769\""),
         "map of 512 tiles of 32769 px is 16777728 px high, above the limit of 16777216 px"},
        {"bad map property",
         replaced(good, "type=\"int\" value=\"7\"", "type=\"int\" value=\"seven\""),
         "map: property 'segment': bad int 'seven'"},
        {"layer size",
         replaced(good, "name=\"itemground\" width=\"3\"", "name=\"itemground\" width=\"4\""),
         "layer 'itemground': is 4x2 tiles, the map 3x2"},
        {"no data", replaced(good, dataElement("csv", "", csv(kCells, 3)), ""),
         "layer 'itemground': has no <data>"},
        {"chunked",
         mapXml("<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"3\" "
                "height=\"2\">1,0,0,0,0,0</chunk></data>"),
         "layer 'itemground': chunked data (an infinite map) is not supported"},
        {"unknown encoding", mapXml(dataElement("base32", "", "AAAA")),
         "layer 'itemground': unknown encoding 'base32'"},
        {"compressed csv", mapXml(dataElement("csv", "zlib", "1,0,0,0,0,0")),
         "layer 'itemground': compression 'zlib' needs base64 encoding"},
        {"bad csv value", mapXml(dataElement("csv", "", "1,0,x,0,0,0")),
         "layer 'itemground': bad CSV value 'x' at tile 2"},
        {"negative csv", mapXml(dataElement("csv", "", "1,0,-2,0,0,0")),
         "layer 'itemground': bad CSV value '-2' at tile 2"},
        {"empty csv value", mapXml(dataElement("csv", "", "1,,0,0,0,0")),
         "layer 'itemground': bad CSV value '' at tile 1"},
        {"short csv", mapXml(dataElement("csv", "", "1,0,0,0,0")),
         "layer 'itemground': data has 5 tiles, expected 6"},
        {"long csv", mapXml(dataElement("csv", "", "1,0,0,0,0,0,0")),
         "layer 'itemground': data has more than 6 tiles, expected 6"},
        {"empty csv", mapXml(dataElement("csv", "", "")),
         "layer 'itemground': data has 0 tiles, expected 6"},
        {"short xml", mapXml(dataElement("", "", xmlTiles({1, 0, 0}))),
         "layer 'itemground': data has 3 tiles, expected 6"},
        {"long xml", mapXml(dataElement("", "", xmlTiles({1, 0, 0, 0, 0, 0, 0}))),
         "layer 'itemground': data has more than 6 tiles, expected 6"},
        {"bad xml gid", mapXml(dataElement("", "", "<tile gid=\"one\"/>")),
         "layer 'itemground': bad gid 'one' in <tile> 0"},
        {"bad base64 char", b64("", "AAAA*AAA"),
         "layer 'itemground': bad base64: invalid character at offset 4"},
        {"bad base64 padding", b64("", "AAAAA"),
         "layer 'itemground': bad base64: truncated or mis-padded text"},
        {"base64 after padding", b64("", "AA==AA=="),
         "layer 'itemground': bad base64: data after '=' padding at offset 4"},
        {"base64 short", b64("", base64(raw.substr(0, 20))),
         "layer 'itemground': data has 5 tiles, expected 6"},
        {"base64 ragged", b64("", base64(raw.substr(0, 22))),
         "layer 'itemground': base64 data is 22 bytes, not whole 4-byte tiles"},
        {"unknown compression", b64("lz4", base64(raw)),
         "layer 'itemground': unknown compression 'lz4'"},
        {"zlib garbage", b64("zlib", base64("not a zlib stream at all")),
         "layer 'itemground': bad zlib stream: "},
        {"zlib truncated", b64("zlib", base64(zlib.substr(0, zlib.size() - 6))),
         "layer 'itemground': bad zlib stream: truncated"},
        {"zlib short", b64("zlib", base64(zlibCompress(raw.substr(0, 20)))),
         "layer 'itemground': zlib data decompresses to 20 bytes, expected 24"},
        {"zlib long", b64("zlib", base64(zlibCompress(raw + raw))),
         "layer 'itemground': zlib data decompresses to more than the layer's 24 bytes"},
        {"zlib trailing", b64("zlib", base64(zlib + "xx")),
         "layer 'itemground': bad zlib stream: trailing bytes after its end"},
        {"zlib as gzip", b64("gzip", base64(zlib)), "layer 'itemground': bad gzip stream: "},
        {"gzip truncated", b64("gzip", base64(gzipCompress(raw).substr(0, 12))),
         "layer 'itemground': bad gzip stream: truncated"},
#ifdef UPDRAFT_HAVE_ZSTD
        {"zstd garbage", b64("zstd", base64("not a zstd frame")),
         "layer 'itemground': bad zstd stream: "},
        {"zstd truncated", b64("zstd", base64(zstdCompress(raw).substr(0, 10))),
         "layer 'itemground': bad zstd stream: truncated"},
        {"zstd long", b64("zstd", base64(zstdCompress(raw + raw))),
         "layer 'itemground': zstd data decompresses to more than the layer's 24 bytes"},
        {"zstd short", b64("zstd", base64(zstdCompress(raw.substr(0, 8)))),
         "layer 'itemground': zstd data decompresses to 8 bytes, expected 24"},
#endif
        {"gid beyond tilesets", mapXml(dataElement("csv", "", "1,0,0,0,0,7")),
         "layer 'itemground': tile id 7 at column 2, row 1 belongs to no tileset"},
        {"flipped gid beyond tilesets",
         mapXml(dataElement("csv", "", std::to_string(H | 9) + ",0,0,0,0,0")),
         "layer 'itemground': tile id 9 at column 0, row 0 belongs to no tileset"},
        {"no tilesets", mapXml(dataElement("csv", "", "1,0,0,0,0,0"), ""),
         "layer 'clouds': tile id 1 at column 2, row 1 belongs to no tileset"},
        {"overlapping tilesets", replaced(good, "firstgid=\"5\"", "firstgid=\"4\""),
         "tilesets 'items' and 'hazards' overlap (firstgid 1 + 4 tiles > 4)"},
        {"firstgid zero", replaced(good, "firstgid=\"1\"", "firstgid=\"0\""),
         "<tileset> 'firstgid' = 0 is out of range"},
        {"tileset without tile width",
         replaced(good, "name=\"items\" tilewidth=\"60\"", "name=\"items\""),
         "tileset 'items': <tileset> lacks 'tilewidth'"},
        {"tileset bad tilecount", replaced(good, "tilecount=\"4\"", "tilecount=\"four\""),
         "tileset 'items': <tileset> 'tilecount' = 'four' is not a whole number"},
        {"tile listed twice", replaced(good, "<tile id=\"1\"", "<tile id=\"0\""),
         "tileset 'items': tile 0: listed twice"},
        {"tile without id", replaced(good, "<tile id=\"1\"", "<tile"),
         "tileset 'items': <tile> lacks 'id'"},
        {"duplicate property", replaced(good, "name=\"worth\"", "name=\"imgname\""),
         "tileset 'items': tile 1: duplicate property 'imgname'"},
        {"property without name", replaced(good, "name=\"worth\"", ""),
         "tileset 'items': tile 1: property without a name"},
        {"bad int property", replaced(good, "value=\"-5\"", "value=\"5.5\""),
         "tileset 'items': tile 1: property 'worth': bad int '5.5'"},
        {"bad float property", replaced(good, "value=\"1.5\"", "value=\"fast\""),
         "tileset 'items': tile 1: property 'scale': bad float 'fast'"},
        {"bad bool property",
         replaced(good, "type=\"bool\" value=\"true\"", "type=\"bool\" value=\"yes\""),
         "tileset 'items': tile 1: property 'solid': bad bool 'yes'"},
        {"unknown property type", replaced(good, "type=\"color\"", "type=\"vector\""),
         "tileset 'items': tile 1: property 'tint': unknown type 'vector'"},
        {"bad class member", replaced(good, "value=\"0.5\"", "value=\"soon\""),
         "tileset 'items': tile 1: property 'spawn': property 'delay': bad float 'soon'"},
        {"embedded image data", replaced(good, "<image source=\"items.png\"", "<image"),
         "tileset 'items': <image> lacks 'source' (embedded image data is not supported)"},
        {"tsx without loader",
         mapXml(dataElement("csv", "", "0,0,0,0,0,0"),
                "<tileset firstgid=\"1\" source=\"t.tsx\"/>"),
         "tileset map/t.tsx: external tileset, but no way to read it was given"},
        {"tsx escapes root",
         mapXml(dataElement("csv", "", "0,0,0,0,0,0"),
                "<tileset firstgid=\"1\" source=\"../../outside/t.tsx\"/>"),
         "tileset source '../../outside/t.tsx' leaves the asset root"},
        {"tsx absolute",
         mapXml(dataElement("csv", "", "0,0,0,0,0,0"),
                "<tileset firstgid=\"1\" source=\"/abs/t.tsx\"/>"),
         "tileset source '/abs/t.tsx' leaves the asset root"},
    };
}

TEST(TileMapRead, BrokenMapsNameFileAndFault) {
    for (const BrokenCase& c : brokenMaps()) {
        auto r = TileMap::parse(c.xml, "map/bad.tmx");
        // An assertion, since a map that was read has no error to look at. The label tells which
        // case it was.
        ASSERT_FALSE(r.ok()) << c.label;
        const std::string expected = std::string("TMX: map/bad.tmx: ") + c.fault;
        // A message shorter than expected makes substr return all of it, so the comparison fails
        // in the ordinary way and prints both texts.
        EXPECT_EQ(r.error().message.substr(0, expected.size()), expected) << c.label;
    }
}

TEST(TileMapRead, BrokenExternalTilesetsNameBothFiles) {
    TsxStore store;
    // Sources in the cases are relative to map/bad.tmx, so the files are stored under map/, and
    // the errors name them by that resolved path.
    store.files["map/notxml.tsx"] = "<tileset";
    store.files["map/wrongroot.tsx"] = "<map/>";
    store.files["map/badtile.tsx"] =
        "<tileset name=\"b\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\"><image "
        "source=\"b.png\"/>"
        "<tile id=\"0\"><properties><property name=\"n\" type=\"int\" "
        "value=\"x\"/></properties></tile></tileset>";
    // Each message must carry the map's path and then the tileset's. For a file that is not there,
    // the loader's own error follows unchanged.
    struct Case {
        const char* source;
        const char* fault;
    } const cases[] = {
        {"missing.tsx", "tileset map/missing.tsx: FS: map/missing.tsx: not found"},
        {"notxml.tsx", "tileset map/notxml.tsx: not XML (line 1: "},
        {"wrongroot.tsx", "tileset map/wrongroot.tsx: no <tileset> root element"},
        {"badtile.tsx", "tileset map/badtile.tsx: tileset 'b': tile 0: property 'n': bad int 'x'"},
    };
    for (const auto& c : cases) {
        std::string ts = std::string("<tileset firstgid=\"1\" source=\"") + c.source + "\"/>";
        // The cells of itemground are all empty, and the tileset is the only thing wrong, so the
        // error has to come from reading it and not from a cell.
        auto r = TileMap::parse(mapXml(dataElement("csv", "", "0,0,0,0,0,0"), ts), "map/bad.tmx",
                                store.loader());
        ASSERT_FALSE(r.ok()) << c.source;
        const std::string expected = std::string("TMX: map/bad.tmx: ") + c.fault;
        EXPECT_EQ(r.error().message.substr(0, expected.size()), expected) << r.error().message;
    }
}

TEST(TileMapRead, DecompressionBombIsCappedAtTheLayerSize) {
    // These are 32 MiB of zeros, which pack into a small fraction of that. The map's layer is 3x2
    // cells of four bytes, so the reader may accept no more than 24 bytes from the stream.
    const std::string zeros(size_t{32} << 20, '\0');
    for (auto [compression, packed] :
         {std::pair{"zlib", zlibCompress(zeros)}, std::pair{"gzip", gzipCompress(zeros)}
#ifdef UPDRAFT_HAVE_ZSTD
          ,
          std::pair{"zstd", zstdCompress(zeros)}
#endif
         }) {
        auto r = TileMap::parse(mapXml(dataElement("base64", compression, base64(packed))),
                                "map/bomb.tmx");
        ASSERT_FALSE(r.ok()) << compression;
        // The message says "more than" and gives no total, so the reader can stop at the bound
        // without unpacking the rest to learn its size.
        EXPECT_NE(r.error().message.find("decompresses to more than the layer's 24 bytes"),
                  std::string::npos)
            << r.error().message;
    }
}

// Layers that each pass the per-layer bound still may not add up to more cells than a map
// may hold; the refusal comes before the layer over the bound is decoded.
TEST(TileMapRead, CellsOfAllLayersTogetherAreBounded) {
    const std::string zeros(size_t{4} << 21, '\0');  // 2^21 empty cells
    // The data is packed once and shared by the layers, each of which matches the map: 2048 x 1024
    // is 2^21 cells, half of what is allowed.
    const std::string layer = dataElement("base64", "zlib", base64(zlibCompress(zeros)));
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" width="2048" height="1024" tilewidth="60" tileheight="60" infinite="0">)";
    for (int i = 0; i < 3; ++i) {
        xml += "<layer id=\"" + std::to_string(i + 1) + "\" name=\"l" + std::to_string(i) +
               "\" width=\"2048\" height=\"1024\">" + layer + "</layer>";
    }
    // Cutting at the last <layer leaves two layers, together 2 x 2^21 = 4194304 cells. That is
    // exactly the bound, and the bound itself is allowed.
    auto two = TileMap::parse(xml.substr(0, xml.rfind("<layer")) + "</map>", "map/big.tmx");
    ASSERT_TRUE(two.ok()) << two.error().message;
    auto three = TileMap::parse(xml + "</map>", "map/big.tmx");
    ASSERT_FALSE(three.ok());
    // Layers are numbered from 0, so l2 is the third, the first to take the sum over the bound.
    EXPECT_EQ(three.error().message,
              "TMX: map/big.tmx: layer 'l2': too many tiles in all layers together (more than "
              "4194304)");
}

// No particular fault is expected here, as damage can land anywhere, even where it does no harm.
// What must hold is that a refusal carries the map's name, and that a map which is accepted keeps
// the guarantees checked at the end.
TEST(TileMapRead, EveryTruncationOrCorruptedByteFailsCleanly) {
    for (const Encoding& e : allEncodings(kCells, 3)) {
        const std::string xml = mapXml(e.data);
        // The step of 3 samples the positions to limit the number of parses. The same n serves
        // twice, as the length of the cut text and as the index of the altered byte.
        for (size_t n = 0; n < xml.size(); n += 3) {
            auto cut = TileMap::parse(std::string_view(xml).substr(0, n), "map/cut.tmx");
            // A cut map can still be whole: when only the line break after </map> is lost, reading
            // it is right. So success is not counted as a failure.
            if (!cut.ok()) {
                EXPECT_EQ(cut.error().message.rfind("TMX: map/cut.tmx: ", 0), 0u)
                    << e.label << " " << n;
            }
            std::string flipped = xml;
            // An exclusive or with a value other than zero always changes the byte, so every round
            // really tests damaged input: the digit 0 becomes j, and a double quote becomes x.
            flipped[n] = static_cast<char>(flipped[n] ^ 0x5A);
            auto bad = TileMap::parse(flipped, "map/cut.tmx");
            // A changed byte can leave a valid map, for example when it falls on a letter in a
            // layer's name.
            if (!bad.ok()) {
                EXPECT_EQ(bad.error().message.rfind("TMX: map/cut.tmx: ", 0), 0u)
                    << e.label << " " << n;
            } else {
                // Whatever survived still honours the reader's promises.
                for (const TileLayer& l : bad->layers()) {
                    // The cell count must match the map's size even after damage, because a cell
                    // is found from its column and row. The product fits an int, as the reader
                    // admits at most 4194304 cells.
                    ASSERT_EQ(l.cells().size(), static_cast<size_t>(bad->columns() * bad->rows()));
                    for (std::uint32_t c : l.cells()) {
                        // The flags are masked out before testing for an empty cell, since an
                        // empty cell may still carry a flag and has no tileset. Any other cell
                        // must have an owner; tilesetFor ignores the flags itself, so the raw
                        // value can be passed.
                        if ((c & ~TileFlags::kAll) != 0) {
                            EXPECT_NE(bad->tilesetFor(c), nullptr);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace eng
