/*
 * Compares the engine's own PNG decoder with SDL_image, which serves as the reference. The decoder
 * takes only common kinds of PNG and returns nothing for the rest, leaving those to SDL_image. One
 * test decodes the PNG files under the source assets both ways and wants identical bytes. The
 * other starts from one good file, then cuts, edits or relabels it and wants each result refused.
 */
#include "engine/assets/detail/png_common.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace eng::detail {
namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::byte> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> b(c.size());
    std::memcpy(b.data(), c.data(), c.size());
    return b;
}

// SDL_image's RGBA pixels of a file: what the decoder must give.
std::vector<std::uint8_t> sdlImagePixels(const std::vector<std::byte>& bytes) {
    // The stream reads straight from the caller's bytes without copying them. The 1 passed to
    // IMG_LoadTyped_RW makes that call close the stream, even when loading fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(IMG_LoadTyped_RW(rw, 1, "PNG"),
                                                           SDL_FreeSurface);
    // An empty result never equals a decoded picture, so a file SDL_image cannot read fails the
    // comparison.
    if (!s) return {};
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgba(
        SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    // Copied row by row because a surface's pitch may be larger than width * 4, while the
    // decoder's rows are packed tightly.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    return out;
}

// Every picture the game ships (RGBA and RGB, every filter the tools chose) decodes to SDL_image's
// very bytes.
TEST(CommonPng, TheGamesPicturesDecodeAsSdlImageDoes) {
    int n = 0;
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(UPDRAFT_SOURCE_DIR "/assets")) {
        if (e.path().extension() != ".png") continue;
        const std::vector<std::byte> bytes = readFile(e.path());
        const std::optional<std::vector<std::uint8_t>> pixels = decodeCommonPng(bytes);
        ASSERT_TRUE(pixels.has_value()) << e.path();
        // Comparing inside EXPECT_TRUE keeps a failure down to the file's path instead of a dump
        // of pixel values.
        EXPECT_TRUE(*pixels == sdlImagePixels(bytes)) << e.path();
        ++n;
    }
    // Without this count, a folder holding no pictures would let the test pass without checking
    // anything.
    EXPECT_GE(n, 10);
}

// Files it does not read, or that are damaged, go to SDL_image (no crash, nothing made up).
TEST(CommonPng, LeavesOtherAndDamagedFilesToSdlImage) {
    const std::vector<std::byte> good = readFile(UPDRAFT_SOURCE_DIR "/assets/common/item.png");
    // The untouched file must decode, or the refusals below would prove nothing about the damage.
    ASSERT_TRUE(decodeCommonPng(good).has_value());
    struct Case {
        const char* name;
        std::vector<std::byte> bytes;
    };
    const auto edited = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::byte> b = good;
        b[at] = std::byte{value};
        return b;
    };
    const auto cut = [&](std::size_t size) {
        return std::vector<std::byte>(good.begin(), good.begin() + static_cast<long>(size));
    };
    // The cuts follow the PNG layout: 8 bytes of signature, then the header chunk, whose data
    // starts at byte 16, so a cut at 20 keeps only the width. The closing IEND chunk is 12 bytes
    // long. Byte 24 is the bit depth, changed here without its checksum. The value 0x5a must
    // differ from the byte it replaces, or the file would still be whole.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"signature only", cut(8)},
        {"cut in the header", cut(20)},
        {"cut in the picture data", cut(good.size() / 2)},
        {"no end chunk", cut(good.size() - 12)},
        {"the header edited, its CRC not", edited(24, 16)},
        {"a byte of the picture data flipped (CRC)", edited(good.size() / 2, 0x5a)},
    };
    for (const Case& c : cases) EXPECT_FALSE(decodeCommonPng(c.bytes).has_value()) << c.name;

    // Other kinds of PNG, their header's CRC right: not ours.
    const auto kind = [&](std::uint8_t depth, std::uint8_t colour, std::uint8_t interlace) {
        std::vector<std::byte> b = good;
        b[24] = std::byte{depth};
        b[25] = std::byte{colour};
        b[28] = std::byte{interlace};
        // A chunk's checksum covers its type and data but not its length field: 4 + 13 = 17 bytes
        // from offset 12.
        const auto* header = reinterpret_cast<const Bytef*>(b.data() + 12);  // "IHDR" + 13 bytes
        const auto crc = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), header, 17));
        // The checksum is stored with its high byte first, in bytes 29 to 32: i = 0 writes bits 31
        // to 24, and i = 3 the lowest eight.
        for (int i = 0; i < 4; ++i)
            b[29 + i] = std::byte{static_cast<std::uint8_t>(crc >> (24 - 8 * i))};
        return b;
    };
    // Rewriting the header as 8-bit RGBA without interlacing must still decode. So the refusals
    // below come from the kind of picture, not from a wrong checksum.
    ASSERT_TRUE(decodeCommonPng(kind(8, 6, 0)).has_value());  // the CRC is written right
    const std::vector<Case> kinds = {{"palette", kind(8, 3, 0)},
                                     {"grey", kind(8, 0, 0)},
                                     {"grey and alpha", kind(8, 4, 0)},
                                     {"16 bits a channel", kind(16, 6, 0)},
                                     {"interlaced", kind(8, 6, 1)}};
    for (const Case& c : kinds) EXPECT_FALSE(decodeCommonPng(c.bytes).has_value()) << c.name;
}

}  // namespace
}  // namespace eng::detail
