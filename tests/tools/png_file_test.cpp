/*
 * Checks PNG saving and loading through real files in the temporary folder. A small generated
 * picture must survive the round trip, two saves of it must give identical files, and a file that
 * cannot be read must be named in the error. The tests remove the files they wrote at their end.
 */
#include "tools/common/png_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tools {
namespace {

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("updraft_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + name))
        .string();
}

// Binary mode keeps line-end translation out of the comparison. A file that cannot be opened reads
// as empty, so the callers assert that the save worked first.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Width and height differ, so swapped axes would show. Pixels with alpha 0 keep their colour, as
// (1, 2) = {30, 100, 77, 0}, so a round trip that dropped hidden colour would fail.
Image sample() {
    Image image(7, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 50),
                            77, static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : 200)});
        }
    }
    return image;
}

TEST(PngFile, SavedPictureLoadsBackPixelForPixel) {
    const std::string path = tempPath("roundtrip.png");
    ASSERT_TRUE(savePng(sample(), path).ok());
    auto back = loadPng(path);
    ASSERT_TRUE(back.ok()) << back.error().message;
    EXPECT_EQ(back->width(), 7);
    EXPECT_EQ(back->height(), 5);
    EXPECT_EQ(back->bytes(), sample().bytes());
    std::filesystem::remove(path);
}

TEST(PngFile, SamePixelsGiveTheSameBytes) {
    const std::string a = tempPath("a.png"), b = tempPath("b.png");
    ASSERT_TRUE(savePng(sample(), a).ok());
    ASSERT_TRUE(savePng(sample(), b).ok());
    EXPECT_EQ(bytesOf(a), bytesOf(b));
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

TEST(PngFile, UnreadableFilesAreReportedByName) {
    const std::string notPng = tempPath("not.png");
    { std::ofstream(notPng) << "plain text"; }
    for (const std::string& path : {notPng, tempPath("missing.png")}) {
        auto image = loadPng(path);
        ASSERT_FALSE(image.ok()) << path;
        // rfind from position 0 is a test for the start of the message; the text after it is left
        // open.
        EXPECT_EQ(image.error().message.rfind("PNG: " + path + ": cannot read", 0), 0u)
            << image.error().message;
    }
    std::filesystem::remove(notPng);
}

}  // namespace
}  // namespace tools
