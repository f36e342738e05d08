// Test pictures for the renderer tests: generated textures with a known layout, sprites made
// from them, and colour comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "engine/scene/sprite.h"

namespace eng::test {

constexpr Color kRed{255, 0, 0, 255};
constexpr Color kBlue{0, 0, 255, 255};
constexpr Color kGreen{0, 255, 0, 255};
constexpr Color kBlack{0, 0, 0, 255};

// size x size red square whose top-left corner (corner x corner pixels) is blue.
inline Ptr<Texture> cornerTexture(int size = 64, int corner = 16) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Color c = (x < corner && y < corner) ? kBlue : kRed;
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return make<Texture>(size, size, std::move(px), "corner");
}

inline Ptr<Sprite> spriteOf(Ptr<Texture> t) {
    SpriteFrame f;
    f.rect = {0, 0, t->size().width, t->size().height};
    f.originalSize = t->size();
    f.texture = std::move(t);
    return Sprite::create(std::move(f));
}

inline ::testing::AssertionResult near(Color got, Color want, int tolerance = 6) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b)) {
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
               << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace eng::test
