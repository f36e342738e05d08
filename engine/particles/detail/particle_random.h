// A small seeded generator per particle system (PCG32), so runs repeat exactly and the C
// library's global generator, which the game's own random helpers own, is never touched.
// Private to engine/particles.
#pragma once

#include <cstdint>

namespace eng::particles_detail {

class ParticleRandom final {
public:
    explicit ParticleRandom(std::uint64_t seed = 0) { reseed(seed); }

    void reseed(std::uint64_t seed) {
        state_ = 0;
        next();
        state_ += seed;
        next();
    }

    std::uint32_t next() {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto x = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<std::uint32_t>(old >> 59u);
        return (x >> rot) | (x << ((32u - rot) & 31u));
    }

    // Uniform in [-1, 1).
    float symmetric() { return static_cast<float>(next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }

private:
    std::uint64_t state_ = 0;
};

// Hands each new system of a stage its own seed: the n-th system of a run always gets the
// same one, so a replayed session emits the same particles.
struct ParticleSeeds final {
    std::uint64_t counter = 0;
    std::uint64_t next() {
        // splitmix64: neighbouring counters give unrelated seeds.
        std::uint64_t z = (counter++ + 1) * 0x9E3779B97F4A7C15ULL;
        z = (z ^ (z >> 30u)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27u)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31u);
    }
};

}  // namespace eng::particles_detail
