// Picture sizes from file headers: every format Tiled takes for a tileset, and the headers that
// must give no size rather than a wrong one.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/assets/image_header.h"

namespace eng {
namespace {

std::vector<std::byte> bytes(std::initializer_list<int> values) {
    std::vector<std::byte> out;
    for (int v : values) out.push_back(static_cast<std::byte>(v));
    return out;
}

const std::vector<std::byte> kPng =
    bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
           'I',  'H', 'D', 'R', 0,    0,    0x01, 0x2c, 0, 0, 0, 0xc8});
const std::vector<std::byte> kGif = bytes({'G', 'I', 'F', '8', '9', 'a', 0x40, 0x01, 0xf0, 0x00});
// BITMAPINFOHEADER with a negative (top-down) height.
const std::vector<std::byte> kBmp =
    bytes({'B', 'M', 0, 0, 0, 0,    0,    0, 0, 0,    0,    0,    0,
           0,   40,  0, 0, 0, 0x80, 0x02, 0, 0, 0x20, 0xfe, 0xff, 0xff});
// SOI, an APP0 segment of 16 bytes, then a baseline frame header of 100 x 50.
const std::vector<std::byte> kJpeg =
    bytes({0xff, 0xd8, 0xff, 0xe0, 0, 16,   'J',  'F', 'I', 'F', 0, 1,  1, 0,   0,
           1,    0,    1,    0,    0, 0xff, 0xc0, 0,   17,  8,   0, 50, 0, 100, 3});

TEST(ImageHeader, ReadsTheSizeOfEachFormat) {
    struct Case {
        const char* what;
        const std::vector<std::byte>& head;
        int width, height;
    } const cases[] = {
        {"png", kPng, 300, 200},
        {"gif", kGif, 320, 240},
        {"bmp", kBmp, 640, 480},
        {"jpeg", kJpeg, 100, 50},
    };
    for (const Case& c : cases) {
        auto size = imageSizeFromHeader(c.head);
        ASSERT_TRUE(size) << c.what;
        EXPECT_EQ(size->width, c.width) << c.what;
        EXPECT_EQ(size->height, c.height) << c.what;
    }
}

TEST(ImageHeader, GivesNoSizeForCutUnknownOrEmptyHeaders) {
    std::vector<std::byte> zeroWide = kPng;
    zeroWide[18] = zeroWide[19] = std::byte{0};
    std::vector<std::byte> huge = kPng;
    huge[16] = std::byte{0x7f};
    const std::vector<std::byte> cases[] = {
        {},
        std::vector<std::byte>(kPng.begin(), kPng.end() - 1),
        std::vector<std::byte>(kJpeg.begin(), kJpeg.end() - 4),
        std::vector<std::byte>(kGif.begin(), kGif.begin() + 8),
        bytes({'<', '?', 'x', 'm', 'l'}),
        zeroWide,
        huge,
    };
    for (const auto& head : cases)
        EXPECT_FALSE(imageSizeFromHeader(head)) << head.size() << " bytes";
}

}  // namespace
}  // namespace eng
