/*
 * Exercises the texture cache end to end: each test makes an AssetStage, puts PNG files into its
 * temporary folder and loads them back through textureCache() by asset path. The cache is shared
 * state that outlives a single call, so the tests check what is kept, what remove() forgets and
 * what counts against the budget. Successful loads are judged by raw RGBA bytes, refusals by the
 * text of the error. Pictures that no encoder would write are put together byte by byte with
 * pngHeader().
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/texture_cache.h"
#include "tests/engine/assets/asset_test_support.h"

namespace eng {
namespace {

using test::AssetStage;
using test::containsAll;

TEST(TextureCache, DecodesRgbaRowsTopDownWithStraightAlphaWithoutSdlInit) {
    AssetStage s;
    // Red carries the column and green the row, so a flipped, swapped or shifted picture gives
    // other numbers. Column 0 is fully transparent and the rest half transparent.
    s.temp.writePng("pics/quad.png", 3, 2, [](int x, int y) {
        return Color{static_cast<std::uint8_t>(200 + x), static_cast<std::uint8_t>(100 + y), 50,
                     static_cast<std::uint8_t>(x == 0 ? 0 : 128)};
    });
    // A mask of 0 asks for all subsystems. If one were already up before the load, the same check
    // after it would prove nothing.
    ASSERT_EQ(SDL_WasInit(0), 0u);
    auto t = textureCache().load("pics/quad.png");
    ASSERT_TRUE(t.ok()) << t.error().message;
    EXPECT_EQ(SDL_WasInit(0), 0u);  // decoding needed no SDL subsystem
    const Texture& tex = *t.value();
    EXPECT_EQ(tex.width(), 3);
    EXPECT_EQ(tex.height(), 2);
    EXPECT_EQ(tex.name(), "pics/quad.png");
    ASSERT_EQ(tex.pixels().size(), 3u * 2u * 4u);
    // Row 1, column 2: not premultiplied, so colour survives half alpha.
    const std::uint8_t* p = tex.pixels().data() + (1 * 3 + 2) * 4;
    // The offset is (1 * 3 + 2) * 4 = 20 bytes, and the colour is 200 + 2, 100 + 1, 50.
    // Premultiplied by 128/255 it would be about 101, 50, 25 instead.
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{202, 101, 50, 128}));
    const std::uint8_t* q = tex.pixels().data();
    // The colour has to survive even under alpha 0, where premultiplying would have turned it into
    // 0, 0, 0.
    EXPECT_EQ((std::vector<int>{q[0], q[1], q[2], q[3]}), (std::vector<int>{200, 100, 50, 0}));
}

TEST(TextureCache, DecodesPaletteAndOpaquePicturesToRgba) {
    AssetStage s;
    // IMG_SavePNG creates no folders, so the target folder has to exist before the pictures are
    // saved.
    std::filesystem::create_directories(s.temp.root() / "pics");
    SDL_Surface* pal = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 8, SDL_PIXELFORMAT_INDEX8);
    const SDL_Color colors[2] = {{255, 0, 0, 255}, {0, 255, 0, 100}};
    SDL_SetPaletteColors(pal->format->palette, colors, 0, 2);
    // The indices run against the palette order (1, then 0), so the expected pixels are entry 1,
    // green with alpha 100, followed by entry 0, opaque red. The palette's own alpha must come
    // through too.
    static_cast<std::uint8_t*>(pal->pixels)[0] = 1;
    static_cast<std::uint8_t*>(pal->pixels)[1] = 0;
    ASSERT_EQ(IMG_SavePNG(pal, (s.temp.root() / "pics/pal.png").string().c_str()), 0);
    SDL_FreeSurface(pal);
    // This format has no alpha channel, so the decoder has to supply 255 itself: 10, 20, 30
    // becomes 10, 20, 30, 255.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 24, SDL_PIXELFORMAT_RGB24);
    auto* px = static_cast<std::uint8_t*>(rgb->pixels);
    px[0] = 10, px[1] = 20, px[2] = 30;
    ASSERT_EQ(IMG_SavePNG(rgb, (s.temp.root() / "pics/rgb.png").string().c_str()), 0);
    SDL_FreeSurface(rgb);

    auto p = textureCache().load("pics/pal.png");
    ASSERT_TRUE(p.ok()) << p.error().message;
    EXPECT_EQ(p.value()->pixels(), (std::vector<std::uint8_t>{0, 255, 0, 100, 255, 0, 0, 255}));
    auto o = textureCache().load("pics/rgb.png");
    ASSERT_TRUE(o.ok()) << o.error().message;
    EXPECT_EQ(o.value()->pixels(), (std::vector<std::uint8_t>{10, 20, 30, 255}));  // opaque
}

TEST(TextureCache, CachesByNormalisedPathUntilRemoved) {
    AssetStage s;
    s.temp.writePng("pics/a.png", 2, 2);
    auto first = textureCache().load("pics/a.png");
    // Different spellings of one path have to meet in one cache entry. Here it is "./", and below
    // it is a doubled slash.
    auto again = textureCache().load("pics/./a.png");
    ASSERT_TRUE(first.ok() && again.ok());
    EXPECT_EQ(first.value().get(), again.value().get());
    EXPECT_TRUE(textureCache().contains("pics//a.png"));
    // The old texture stays held in `first` past the removal. If it were freed, the new one could
    // land at the same address and comparing the pointers would say nothing.
    textureCache().remove("pics/a.png");
    EXPECT_FALSE(textureCache().contains("pics/a.png"));
    auto fresh = textureCache().load("pics/a.png");
    ASSERT_TRUE(fresh.ok());
    EXPECT_NE(fresh.value().get(), first.value().get());
}

// The cache holds at most its budget of pixels: a picture that would pass it is refused by
// name from its header, and room made by removing one is room again.
TEST(TextureCache, RefusesPicturesPastItsBudget) {
    AssetStage s;
    s.temp.writePng("pics/a.png", 4, 4);
    s.temp.writePng("pics/b.png", 4, 4);
    textureCache().setBudgetBytes(100);  // one 4x4 picture is 64 bytes
    ASSERT_TRUE(textureCache().load("pics/a.png").ok());
    // The budget covers the sum of the loaded pictures: 64 bytes are taken and 64 more would make
    // 128, which is over 100, though b.png alone would fit.
    auto refused = textureCache().load("pics/b.png");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "IMG: pics/b.png: a 4x4 picture would take the loaded pictures past their budget "
              "of 100 bytes");
    textureCache().remove("pics/a.png");
    // The earlier refusal must not stick to the path: with a.png gone, the same 64 bytes fit.
    EXPECT_TRUE(textureCache().load("pics/b.png").ok());
}

// Gives the first 33 bytes of a PNG: the signature, the IHDR length and type, the two sizes, five
// format bytes and a checksum. The literals are built with explicit lengths because they contain
// zero bytes, at which a plain C string would end.
std::string pngHeader(unsigned w, unsigned h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    s += std::string("\0\0\0\x0dIHDR", 8);
    for (unsigned v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    // Eight bits per channel with colour type 6 (RGBA), so the format itself is acceptable and
    // only the size or the missing data can be at fault.
    s += std::string("\x08\x06\0\0\0", 5);
    s += std::string("\0\0\0\0", 4);  // CRC (wrong on purpose for the decode case)
    return s;
}

struct BrokenPicture {
    const char* name;
    const char* path;
    std::string contents;  // written unless empty
    // Each fragment must occur somewhere in the message; their order is not checked.
    std::vector<std::string_view> expected;
};

TEST(TextureCache, RefusesBrokenPicturesNamingTheFileAndTheFault) {
    // A side of 100000 or 0 fails on its own, while 8192 x 8192 has acceptable sides but 67108864
    // pixels, four times the limit. The corrupt case has a reasonable size, so it gets past the
    // header checks and fails in the decoder.
    const std::vector<BrokenPicture> cases = {
        {"missing", "pics/none.png", "", {"IMG: pics/none.png: ", "not found"}},
        {"not a png",
         "pics/text.png",
         "hello, not a picture",
         {"IMG: pics/text.png: ", "not a PNG"}},
        {"truncated header",
         "pics/cut.png",
         std::string("\x89PNG\r\n\x1a\n\0\0", 10),
         {"IMG: pics/cut.png: ", "truncated"}},
        {"huge size",
         "pics/huge.png",
         pngHeader(100000, 1),
         {"IMG: pics/huge.png: ", "100000x1", "outside"}},
        {"zero size", "pics/zero.png", pngHeader(0, 5), {"IMG: pics/zero.png: ", "0x5"}},
        // Each side allowed, the area not: refused before any pixel is allocated.
        {"area too large",
         "pics/wide.png",
         pngHeader(8192, 8192),
         {"IMG: pics/wide.png: ", "8192x8192", "above the limit of 16777216 pixels"}},
        {"corrupt data",
         "pics/bad.png",
         pngHeader(4, 4) + "garbage",
         {"IMG: pics/bad.png: ", "cannot decode"}},
        {"climbs out", "../secret.png", "", {"IMG: ../secret.png: ", "not a valid asset path"}},
    };
    AssetStage s;
    for (const BrokenPicture& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases with empty contents rely on there being no file: one path does not exist and the
        // other is refused as a path.
        if (!c.contents.empty()) s.temp.write(c.path, c.contents);
        auto t = textureCache().load(c.path);
        ASSERT_FALSE(t.ok());
        // Fragments are checked one by one, so a failure points at the one that is absent and the
        // others are still tested.
        for (std::string_view e : c.expected) EXPECT_TRUE(containsAll(t.error().message, {e}));
        // A failed load must leave no entry behind, or a later lookup would take the broken
        // picture for a loaded one.
        EXPECT_FALSE(textureCache().contains(c.path));
    }
}

}  // namespace
}  // namespace eng
