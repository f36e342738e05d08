/*
 * Reads one map into a list of placed items, checking its shape against the screen and its tiles
 * against the known item names and sizes. Problems are collected instead of ending the read, so
 * one run can report many. A map that does not load or has no itemground layer gives no segment;
 * otherwise the segment is returned even when there are problems, so a caller has to look at both.
 */
#include "tools/mapcheck/segment.h"

#include "engine/core/log.h"
#include "engine/tilemap/tile_map.h"
#include "tools/mapcheck/game_rules.h"
#include "tools/mapcheck/item_sizes.h"

namespace tools::mapcheck {
namespace {

constexpr std::string_view kTag = "MAPCHECK";
constexpr std::string_view kItemLayer = "itemground";
constexpr std::string_view kImgName = "imgname";

// Seventeen rows of 60 make 1020 points and get the first ending; fifteen make 900 and get the
// second.
std::string heightFault(int rows, int tileHeight) {
    const int height = rows * tileHeight;
    std::string what = eng::log::format(
        "map is %d rows of %d (%d points); the game expects %d rows (%d points): ", rows,
        tileHeight, height, rules::kMapRows, rules::kScreenHeight);
    // The next segment is placed once this one's height has been climbed, with its top row
    // one screen above the view.
    if (height > rules::kScreenHeight)
        what += "its rows below the 16th would appear inside the visible screen when it is placed";
    else
        what += "the next segment would be placed over its upper rows";
    return what;
}

}  // namespace

SegmentRead readSegment(const eng::FileSystem& fs, std::string_view relPath, std::string_view label,
                        const ItemSizes& sizes) {
    SegmentRead out;
    // Puts the tag and the map's path into each message, so the callers below pass just the text
    // of the problem.
    auto fault = [&](std::string_view what) {
        out.problems.push_back(eng::makeError(kTag, relPath, what).message);
    };
    auto map = eng::TileMap::load(fs, relPath);
    if (!map) {
        out.problems.push_back(std::string(kTag) + ": " + map.error().message);
        return out;
    }
    const eng::TileLayer* layer = map->layer(kItemLayer);
    if (layer == nullptr) {
        fault("layer itemground not found");
        return out;
    }
    const int columns = map->columns();
    const int rows = map->rows();
    const int tw = map->tileWidth();
    const int th = map->tileHeight();
    // The product is what counts: 9 columns of 60 give 540. A wrong shape does not stop the read,
    // so the tiles are still checked.
    if (columns * tw != rules::kScreenWidth)
        fault(eng::log::format("map is %d columns of %d (%d points wide); the screen is %d",
                               columns, tw, columns * tw, rules::kScreenWidth));
    if (rows * th != rules::kScreenHeight || rows != rules::kMapRows) fault(heightFault(rows, th));

    Segment seg;
    seg.label = std::string(label);
    seg.file = std::string(relPath);
    seg.rows = rows;
    // Items are stored column by column, and from the top row down within a column.
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const std::uint32_t gid = layer->gidAt(c, r);
            // A gid of 0 marks an empty cell.
            if (gid == 0) continue;
            const std::string where = eng::log::format("tile (%d, %d)", c, r);
            const eng::Properties* props = map->properties(gid);
            // A tile may have no properties at all, so the pointer is tested before the search.
            const eng::Property* prop = props ? props->find(kImgName) : nullptr;
            if (prop == nullptr || prop->type != eng::PropertyType::String || prop->text.empty()) {
                fault(where + " has no imgname");
                continue;
            }
            const std::string& name = prop->text;
            const auto kind = kindFromName(name);
            const eng::Size* size = sizes.find(name);
            // Both lookups go through kItemNames, so they accept the same names.
            if (!kind || size == nullptr) {
                fault(where + eng::log::format(" names '%s', which is no item", name.c_str()));
                continue;
            }
            SegmentItem item;
            item.kind = *kind;
            item.name = name;
            item.column = c;
            item.row = r;
            item.px = static_cast<float>(c * tw);
            // Heights grow upwards while rows count down: with tiles of 60, row 0 is at 960 and
            // row 15 at 60.
            item.py = rules::kMapTop - static_cast<float>(r * th);
            item.image = *size;
            // px is the left edge. In column 8 it is 480, so a picture 60 wide just fits and one
            // of 70 reaches 550. The item is reported but still kept, unlike the tiles skipped
            // above.
            if (item.px + size->width > rules::kScreenWidth)
                fault(where +
                      eng::log::format(
                          ": %s is %g points wide and sticks out of the screen (%g + %g > %d)",
                          name.c_str(), static_cast<double>(size->width),
                          static_cast<double>(item.px), static_cast<double>(size->width),
                          rules::kScreenWidth));
            seg.items.push_back(std::move(item));
        }
    }
    out.segment = std::move(seg);
    return out;
}

}  // namespace tools::mapcheck
