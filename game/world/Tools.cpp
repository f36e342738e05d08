#include "game/world/Tools.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/scene/stage.h"

namespace {

constexpr int kCandidateCount = 20;
constexpr int kStackPool = 64;
constexpr float kTwoPow31 = 2147483648.0f;

// The generator's next 31-bit output as a float in [0, 1). Outputs within 64 of 2^31 round
// up to 2^31 in single precision; they are held just below 1 so no draw reaches past its
// range.
float nextUniform() {
    const float u = static_cast<float>(lrand48()) / kTwoPow31;
    return u < 1.0f ? u : std::nextafter(1.0f, 0.0f);
}

}  // namespace

int Tools::clockSeed() {
    eng::WallTime t{};
    if (eng::Stage* stage = eng::Stage::current()) t = stage->wallClock().now();
    // Wraps like the 32-bit arithmetic it models: the low 32 bits of the millisecond clock.
    const auto ms = static_cast<std::uint64_t>(t.seconds) * 1000u +
                    static_cast<std::uint64_t>(t.microseconds / 1000);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void Tools::getRandomArray(int low, int highExclusive, int* out, int count) {
    srand48(clockSeed());
    const float span = static_cast<float>(highExclusive - low);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<int>(nextUniform() * span + static_cast<float>(low));
}

int Tools::getRandomWithTime(int low, int high) {
    srand48(clockSeed());
    int candidates[kCandidateCount] = {};
    getRandomArray(low, high + 1, candidates, kCandidateCount);
    const int i = static_cast<int>(nextUniform() * static_cast<float>(kCandidateCount));
    return candidates[i];
}

int* Tools::getRandomArrayInArray(int* values, int count) {
    if (values == nullptr || count <= 0) return values;
    // The pool of values not drawn yet; on the stack for any count the game uses, so a
    // reshuffle allocates nothing.
    std::array<int, kStackPool> onStack{};
    std::vector<int> onHeap;
    int* pool = onStack.data();
    if (count > kStackPool) {
        onHeap.resize(static_cast<std::size_t>(count));
        pool = onHeap.data();
    }
    for (int k = 0; k < count; ++k) {
        pool[k] = values[k];
        values[k] = 0;
    }
    int n = count;
    for (int i = 0; i < count; ++i) {
        const int r = getRandomWithTime(0, n - 1);
        const int v = pool[r];
        values[i] = v;
        // Removal is by value, in place and in order; a repeated value leaves zeros at the end
        // of the pool.
        int kept = 0;
        for (int k = 0; k < n; ++k)
            if (pool[k] != v && kept < n - 1) pool[kept++] = pool[k];
        for (int k = kept; k < n - 1; ++k) pool[k] = 0;
        n -= 1;
    }
    return values;
}
