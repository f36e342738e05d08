// The headless back end's own PNG files read back by a standard reader (SDL_image on libpng).
#include "engine/backends/headless/png_writer.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;

fs::path tempFile(const char* name) { return fs::path(::testing::TempDir()) / name; }

// The RGBA rows of a PNG file as SDL_image decodes them.
std::vector<std::uint8_t> decoded(const fs::path& file, int& width, int& height) {
    std::vector<std::uint8_t> out;
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (s == nullptr) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    width = rgba->w;
    height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.insert(out.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return out;
}

// Every value in every channel, alpha included, and rows with padding behind them.
TEST(PngWriter, AStandardReaderGetsBackEveryByte) {
    struct Shape {
        int width, height, pitch;
    };
    for (Shape shape : {Shape{1, 1, 4}, Shape{7, 5, 32}, Shape{300, 200, 1200}}) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(shape.pitch * shape.height), 0xEE);
        std::vector<std::uint8_t> expected;
        for (int y = 0; y < shape.height; ++y)
            for (int x = 0; x < shape.width * 4; ++x) {
                const auto v = static_cast<std::uint8_t>((x * 7 + y * 13 + x * y) & 0xFF);
                bytes[static_cast<std::size_t>(y) * shape.pitch + x] = v;
                expected.push_back(v);
            }
        const fs::path file = tempFile("png_writer_shape.png");
        auto written = writePng({bytes, shape.width, shape.height, shape.pitch}, file);
        ASSERT_TRUE(written.ok()) << written.error().message;
        int w = 0, h = 0;
        EXPECT_EQ(decoded(file, w, h), expected) << shape.width << "x" << shape.height;
        EXPECT_EQ(w, shape.width);
        EXPECT_EQ(h, shape.height);
        EXPECT_FALSE(fs::exists(file.string() + ".part"));
    }
}

TEST(PngWriter, FaultsNameTheFileAndLeaveWhatWasThere) {
    const std::vector<std::uint8_t> pixels(16, 0x80);
    const fs::path missing = tempFile("no_such_folder") / "shot.png";
    auto r = writePng({pixels, 2, 2, 8}, missing);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "PNG: " + missing.string() + ": cannot write");

    // A folder of that name: refused, the folder as it was, no half file beside it.
    const fs::path folder = tempFile("png_writer_folder.png");
    fs::create_directories(folder / "inside");
    r = writePng({pixels, 2, 2, 8}, folder);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("PNG: " + folder.string() + ": cannot write"),
              std::string::npos)
        << r.error().message;
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_FALSE(fs::exists(folder.string() + ".part"));

    // Pictures that do not add up: nothing written.
    const fs::path odd = tempFile("png_writer_odd.png");
    fs::remove(odd);
    for (RgbaPicture bad : {RgbaPicture{pixels, 0, 2, 8}, RgbaPicture{pixels, 2, 2, 4},
                            RgbaPicture{pixels, 3, 2, 12}}) {
        r = writePng(bad, odd);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, "PNG: " + odd.string() + ": no pixels to write");
        EXPECT_FALSE(fs::exists(odd));
    }
}

}  // namespace
}  // namespace eng
