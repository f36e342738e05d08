// Helpers of the map checker tests: the game's picture sizes, and the fixture maps of
// fixtures/ (each .tmx shows its grid in a comment at the top).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/file_system.h"
#include "tools/mapcheck/item_sizes.h"
#include "tools/mapcheck/segment.h"

namespace tools::mapcheck::test {

// The sizes of the game's item sheet and hero armature.
inline ItemSizes gameSizes() {
    ItemSizes s;
    const eng::Size sizes[] = {{40, 40}, {56, 56},  {40, 40}, {56, 56}, {60, 52},
                               {60, 60}, {100, 40}, {60, 60}, {60, 60}, {60, 54},
                               {60, 58}, {60, 58},  {60, 60}, {60, 60}};
    for (std::size_t i = 0; i < kItemNames.size(); ++i) s.items[i] = sizes[i];
    s.hero = {100, 130};
    return s;
}

inline eng::FileSystem fixtureFiles() {
    return eng::FileSystem({std::string(UPDRAFT_TEST_DIR) + "/fixtures"});
}

// Reads fixtures/<name>.tmx; it must have no static fault.
inline Segment fixture(std::string_view name) {
    const std::string file = std::string(name) + ".tmx";
    SegmentRead r = readSegment(fixtureFiles(), file, name, gameSizes());
    EXPECT_TRUE(r.problems.empty())
        << file << ": " << (r.problems.empty() ? "" : r.problems.front());
    EXPECT_TRUE(r.segment.has_value()) << file;
    return r.segment ? std::move(*r.segment) : Segment{};
}

}  // namespace tools::mapcheck::test
