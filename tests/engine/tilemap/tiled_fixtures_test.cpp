// Maps saved by the Tiled editor itself (tests/engine/tilemap/fixtures/): the reader must
// accept what the real tool writes, in every layer encoding it offers.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/file_system.h"
#include "engine/tilemap/tile_map.h"

namespace eng {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(UPDRAFT_TEST_DIR) / "fixtures";

TEST(TileMapTiledFixtures, Pending) {
    if (!std::filesystem::exists(kFixtures / "README.md")) GTEST_SKIP() << "no Tiled-saved fixtures yet";
}

}  // namespace
}  // namespace eng
