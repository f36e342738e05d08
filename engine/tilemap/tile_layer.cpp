/*
 * Stores a layer's cells row by row and reads them with bounds checks.
 */
#include "engine/tilemap/tile_layer.h"

namespace eng {

TileLayer::TileLayer(std::string name, int id, int columns, int rows,
                     std::vector<std::uint32_t> cells)
    : name_(std::move(name)), id_(id), columns_(columns), rows_(rows), cells_(std::move(cells)) {}

std::uint32_t TileLayer::rawAt(int col, int row) const {
    if (col < 0 || row < 0 || col >= columns_ || row >= rows_) return 0;
    // In a layer 10 columns wide, column 3 of row 2 is index 23.
    size_t i = static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(col);
    return i < cells_.size() ? cells_[i] : 0;
}

}  // namespace eng
