// Segment: one level map read the way the game reads it (layer "itemground", each tile's
// "imgname"), with the static checks the game relies on: orthogonal, 540 points wide,
// 16 rows of 960 points in all, every used tile naming a known item, every item inside the
// screen. Each fault is one message "MAPCHECK: <file>: <fault>".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "tools/mapcheck/item_kind.h"

namespace eng {
class FileSystem;
}

namespace tools::mapcheck {

struct ItemSizes;

struct SegmentItem {
    Kind kind = Kind::Coin;
    std::string name;  // imgname
    int column = 0, row = 0;
    float px = 0, py = 0;  // lower-left corner of the picture, segment coordinates
    eng::Size image;       // picture size (unscaled)
};

struct Segment {
    std::string label;  // "map7"
    std::string file;   // asset path or file name, as messages name it
    int rows = 0;
    std::vector<SegmentItem> items;  // in the game's reading order: by column, then row
};

struct SegmentRead {
    std::optional<Segment> segment;     // empty when the file could not be read at all
    std::vector<std::string> problems;  // static faults; a segment with any is not climbed
};

// Reads relPath (asset path under fs) and checks it; `label` names it in the report.
SegmentRead readSegment(const eng::FileSystem& fs, std::string_view relPath, std::string_view label,
                        const ItemSizes& sizes);

}  // namespace tools::mapcheck
