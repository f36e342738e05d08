#include "engine/core/portable_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace pm = eng::portable;

namespace {

// Reference values: the true results (200-bit arithmetic) rounded to nearest.
struct Unary {
    float x, sin, cos;
};
constexpr Unary kSinCos[] = {
    {0x1.99999ap-4f, 0x1.98eaeep-4f, 0x1.fd7130p-1f},
    {0x1.000000p-1f, 0x1.eaee88p-2f, 0x1.c15280p-1f},
    {0x1.000000p+0f, 0x1.aed548p-1f, 0x1.14a280p-1f},
    {0x1.921fb6p+0f, 0x1.000000p+0f, -0x1.777a5cp-25f},
    {0x1.000000p+1f, 0x1.d18f6ep-1f, -0x1.aa2266p-2f},
    {0x1.921fb6p+1f, -0x1.777a5cp-24f, -0x1.000000p+0f},
    {-0x1.800000p-1f, -0x1.5cffc2p-1f, 0x1.769fecp-1f},
    {0x1.000000p+2f, -0x1.837b9ep-1f, -0x1.4eaa60p-1f},
    {0x1.400000p+3f, -0x1.1689f0p-1f, -0x1.ad9ac8p-1f},
    {0x1.900000p+6f, -0x1.03425cp-1f, 0x1.b981dcp-1f},
    {-0x1.f50000p+7f, 0x1.78eceap-1f, 0x1.5a834ep-1f},
    {0x1.a36e2ep-14f, 0x1.a36e2ep-14f, 0x1.000000p+0f},
    {0x1.e00000p+2f, 0x1.e04188p-1f, 0x1.62f45ep-2f},
};
struct Binary {
    float y, x, angle;
};
constexpr Binary kAtan2[] = {
    {0x1.000000p+0f, 0x1.000000p+0f, 0x1.921fb6p-1f},
    {0x1.000000p-1f, -0x1.000000p+1f, 0x1.72c440p+1f},
    {-0x1.800000p+1f, 0x1.000000p-2f, -0x1.7cd6f6p+0f},
    {-0x1.000000p+0f, -0x1.000000p+0f, -0x1.2d97c8p+1f},
    {0x1.400000p+3f, 0x1.0624dep-10f, 0x1.921928p+0f},
    {0x1.333334p-2f, 0x1.99999ap-2f, 0x1.4978fap-1f},
    {-0x1.a36e2ep-14f, 0x1.400000p+2f, -0x1.4f8b58p-16f},
};
struct Power {
    float x, value;
};
constexpr Power kExp2[] = {
    {-0x1.400000p+3f, 0x1.000000p-10f}, {-0x1.e00000p+2f, 0x1.6a09e6p-8f},
    {-0x1.333334p-2f, 0x1.9fdf8cp-1f},  {0.0f, 1.0f},
    {0x1.000000p-2f, 0x1.306fe0p+0f},   {1.0f, 2.0f},
    {0x1.d9999ap+1f, 0x1.9fdf8cp+3f},   {0x1.3fae14p+3f, 0x1.fc769ap+9f},
};
struct DoubleUnary {
    double x, sin, cos;
};
constexpr DoubleUnary kSinCosDouble[] = {
    {0x1.3333333333333p-2, 0x1.2e9cd95baba33p-2, 0x1.e921dd42f09bap-1},
    {0x1.3c0ca428c58fcp+0, 0x1.e354b7e89cba2p-1, 0x1.51d8ed12b6638p-2},
    {-0x1.4p+1, -0x1.326af0dcfcab1p-1, -0x1.9a2f7ef858b7dp-1},
    {0x1.0a66666666666p+5, 0x1.e7148f79ab16dp-1, -0x1.3b92fe29aaf21p-2},
    {0x1.f41p+9, 0x1.c7f52cd39476p-1, 0x1.d1d15d1656482p-2},
};

std::uint32_t bits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
std::uint64_t bits(double d) {
    std::uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// Distance in units in the last place between two finite doubles of the same sign.
std::uint64_t ulps(double a, double b) {
    const std::uint64_t x = bits(a), y = bits(b);
    return x > y ? x - y : y - x;
}

}  // namespace

TEST(PortableMathTest, FloatResultsAreTheCorrectlyRoundedValues) {
    for (const Unary& c : kSinCos) {
        EXPECT_EQ(bits(pm::sin(c.x)), bits(c.sin)) << "sin " << c.x;
        EXPECT_EQ(bits(pm::cos(c.x)), bits(c.cos)) << "cos " << c.x;
    }
    for (const Binary& c : kAtan2)
        EXPECT_EQ(bits(pm::atan2(c.y, c.x)), bits(c.angle)) << c.y << ", " << c.x;
    for (const Power& c : kExp2) EXPECT_EQ(bits(pm::exp2(c.x)), bits(c.value)) << "exp2 " << c.x;
}

TEST(PortableMathTest, DoubleResultsAreWithinOneUlp) {
    for (const DoubleUnary& c : kSinCosDouble) {
        EXPECT_LE(ulps(pm::sin(c.x), c.sin), 1u) << "sin " << c.x;
        EXPECT_LE(ulps(pm::cos(c.x), c.cos), 1u) << "cos " << c.x;
    }
}

TEST(PortableMathTest, SpecialValuesFollowTheCLibrary) {
    const float inf = INFINITY;
    EXPECT_TRUE(std::signbit(pm::sin(-0.0f)));
    EXPECT_TRUE(std::isnan(pm::sin(inf)));
    EXPECT_TRUE(std::isnan(pm::cos(NAN)));
    struct {
        float y, x;
    } const edges[] = {{0.0f, -0.0f},  {-0.0f, -1.0f}, {0.0f, 1.0f}, {-0.0f, 0.0f}, {2.0f, 0.0f},
                       {-2.0f, -0.0f}, {inf, inf},     {-inf, -inf}, {1.0f, -inf},  {-inf, 3.0f}};
    for (const auto& e : edges) {
        EXPECT_EQ(bits(pm::atan2(e.y, e.x)), bits(std::atan2(e.y, e.x))) << e.y << ", " << e.x;
    }
    EXPECT_EQ(pm::exp2(2000.0f), inf);
    EXPECT_EQ(pm::exp2(-2000.0f), 0.0f);
    EXPECT_EQ(pm::exp2(-149.0f), 0x1p-149f);
}

// Over the ranges the game uses the results stay within one float ulp of the C library's
// (which are themselves within one of the truth), and the sweep's fingerprint is the same in
// every build: the desktop's and the WebAssembly one run this same test.
TEST(PortableMathTest, SweepMatchesTheCLibraryAndHasTheSameFingerprintEverywhere) {
    std::uint64_t fingerprint = 14695981039346656037ull;
    auto mix = [&fingerprint](std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            fingerprint = (fingerprint ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
        }
    };
    auto close = [](float a, float b) {
        return std::fabs(a - b) <= std::fabs(std::nextafter(b, 2.0f * b + 1.0f) - b);
    };
    int off = 0;
    for (int i = -20000; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * 0.00157f;  // about +-31 rad
        const float s = pm::sin(x), c = pm::cos(x), a = pm::atan2(x, 1.5f - x * 0.01f);
        const float e = pm::exp2(x * 0.5f);
        off += !close(s, std::sin(x)) + !close(c, std::cos(x)) +
               !close(a, std::atan2(x, 1.5f - x * 0.01f)) + !close(e, std::exp2(x * 0.5f));
        mix(bits(s));
        mix(bits(c));
        mix(bits(a));
        mix(bits(e));
        mix(bits(pm::sin(static_cast<double>(x) * 3.1)));
    }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(fingerprint, 0x971cd6c1c10d8b48ull) << std::hex << fingerprint;
}

// One reduction for both: the same bits as sin and cos on their own, in every quadrant, at
// the quadrants' edges, for huge arguments and special values, in double and float.
TEST(PortableMathTest, SinCosIsSinAndCosBitForBit) {
    std::vector<double> xs = {0.0,    -0.0, INFINITY, -INFINITY, NAN,    0x1p-1074,
                              1e-300, 2e6,  -3.5e6,   1e20,      -1e300, 0x1.921fb54442d18p-1};
    for (int i = -4000; i <= 4000; ++i) xs.push_back(i * 0.0123);
    // Both sides of every quadrant edge up to 40 pi.
    for (int k = -160; k <= 160; ++k) {
        const double edge = k * 0.7853981633974483;
        xs.insert(xs.end(),
                  {std::nextafter(edge, -INFINITY), edge, std::nextafter(edge, INFINITY)});
    }
    for (double x : xs) {
        const pm::SinCos d = pm::sinCos(x);
        EXPECT_EQ(bits(d.sin), bits(pm::sin(x))) << "sin " << x;
        EXPECT_EQ(bits(d.cos), bits(pm::cos(x))) << "cos " << x;
        const auto f = static_cast<float>(x);
        const pm::SinCosF s = pm::sinCos(f);
        EXPECT_EQ(bits(s.sin), bits(pm::sin(f))) << "sinf " << f;
        EXPECT_EQ(bits(s.cos), bits(pm::cos(f))) << "cosf " << f;
    }
}

// Both ways of working out a run (four doubles to a register where the processor has AVX2,
// two otherwise), each against one value at a time.
using RunFn = void (*)(std::span<const float>, std::span<pm::SinCosF>);
constexpr struct {
    const char* name;
    RunFn run;
} kRunPaths[] = {{"sinCos", &pm::sinCos}, {"sinCosWithoutAvx2", &pm::sinCosWithoutAvx2}};

TEST(PortableMathTest, SinCosOfARunIsEachOnItsOwn) {
    const std::vector<float> xs = {0.0f, -0.0f,  INFINITY,   NAN,         -INFINITY, 1e-40f,
                                   3e6f, -1e30f, 0.7853982f, -2.3561945f, 1.0f,      2.0f,
                                   3.0f, 4.0f,   5.0f,       6.0f,        7.0f,      -8.0f,
                                   9.5f, 12.25f, 0.001f,     100.0f,      -31.4f};
    // Runs of every length up to three blocks and more, starting anywhere in the list.
    for (const auto& path : kRunPaths) {
        for (std::size_t first = 0; first < 3; ++first) {
            for (std::size_t n = 0; first + n <= xs.size(); ++n) {
                std::vector<pm::SinCosF> out(n + 1, {-7.0f, -7.0f});
                path.run(std::span(xs).subspan(first, n), out);
                for (std::size_t i = 0; i < n; ++i) {
                    const pm::SinCosF one = pm::sinCos(xs[first + i]);
                    EXPECT_EQ(bits(out[i].sin), bits(one.sin))
                        << path.name << " sin " << xs[first + i];
                    EXPECT_EQ(bits(out[i].cos), bits(one.cos))
                        << path.name << " cos " << xs[first + i];
                }
                EXPECT_EQ(out[n].sin, -7.0f) << path.name << " wrote past the run";
            }
        }
    }
}

// Runs with no special value (each block worked out side by side): both sides of every
// quadrant edge, signed zeros, tiny values, a dense sweep and the ends of the plain range.
TEST(PortableMathTest, SinCosOfPlainRunsIsEachOnItsOwn) {
    std::vector<float> xs = {0.0f, -0.0f, 1e-40f, -1e-40f, 1e6f, -1e6f, 999999.94f, 5e5f};
    for (int k = -400; k <= 400; ++k) {
        const float edge = static_cast<float>(k) * 0.7853982f;
        xs.insert(xs.end(),
                  {std::nextafter(edge, -INFINITY), edge, std::nextafter(edge, INFINITY)});
    }
    for (int i = -30000; i <= 30000; ++i) xs.push_back(static_cast<float>(i) * 0.0071f);
    for (const auto& path : kRunPaths) {
        std::vector<pm::SinCosF> out(xs.size());
        path.run(xs, out);
        int differ = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const pm::SinCosF one = pm::sinCos(xs[i]);
            differ += bits(out[i].sin) != bits(one.sin) || bits(out[i].cos) != bits(one.cos);
        }
        EXPECT_EQ(differ, 0) << path.name;
    }
}
