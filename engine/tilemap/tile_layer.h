// TileLayer: one tile layer of a Tiled map, a grid of columns x rows cells (row 0 is the top
// row, as Tiled draws it). Each cell holds a global tile id (0 = empty) plus Tiled's flip
// flags in the top four bits; gidAt() returns the id with the flags cleared, flagsAt() the
// flags alone. Cells outside the grid read as empty.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/tilemap/properties.h"

namespace eng {

// Bits Tiled stores above the tile id of a cell.
struct TileFlags {
    static constexpr std::uint32_t kFlipHorizontal = 0x80000000u;
    static constexpr std::uint32_t kFlipVertical = 0x40000000u;
    static constexpr std::uint32_t kFlipDiagonal = 0x20000000u;
    static constexpr std::uint32_t kRotateHex120 = 0x10000000u;  // hexagonal maps only
    static constexpr std::uint32_t kAll =
        kFlipHorizontal | kFlipVertical | kFlipDiagonal | kRotateHex120;
};

class TileLayer final {
public:
    // Contract: cells.size() == columns * rows.
    TileLayer(std::string name, int id, int columns, int rows, std::vector<std::uint32_t> cells);

    const std::string& name() const { return name_; }
    int id() const { return id_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }

    std::uint32_t gidAt(int col, int row) const { return rawAt(col, row) & ~TileFlags::kAll; }
    std::uint32_t flagsAt(int col, int row) const { return rawAt(col, row) & TileFlags::kAll; }
    std::uint32_t rawAt(int col, int row) const;
    // All cells, row by row from the top, flags included.
    std::span<const std::uint32_t> cells() const { return cells_; }

    bool visible = true;
    float opacity = 1.0f;
    Properties properties;

private:
    std::string name_;
    int id_ = 0;
    int columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> cells_;
};

}  // namespace eng
