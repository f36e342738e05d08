#include "engine/core/portable_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/lanes.h"

// Double4 (below) is passed by value only to functions that are always inlined, so GCC's note
// that such an argument is passed differently with AVX than without concerns no call.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace eng::portable {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoOverPi = 0.6366197723675814;
// pi/2 in three parts, the first two of 33 significant bits: n * part is exact for |n| < 2^20.
constexpr double kHalfPi1 = 1.5707963267341256;
constexpr double kHalfPi2 = 6.077100506303966e-11;
constexpr double kHalfPi3 = 2.0222662487959506e-21;
constexpr double kReduceLimit = 1.0e6;
constexpr double kLn2 = 0.6931471805599453;

// Taylor series on |r| <= pi/4: the first omitted terms are below 1e-19. For a double or for
// four side by side (Double4: each lane the same operations). Always inlined, so that a run of
// them (sinCos over a span) is compiled side by side.
template <class T>
[[gnu::always_inline]] inline T sinKernel(T r) {
    const T z = r * r;
    T p = T{} + 2.8114572543455206e-15;
    p = p * z - 7.647163731819816e-13;
    p = p * z + 1.6059043836821613e-10;
    p = p * z - 2.505210838544172e-08;
    p = p * z + 2.7557319223985893e-06;
    p = p * z - 0.0001984126984126984;
    p = p * z + 0.008333333333333333;
    p = p * z - 0.16666666666666666;
    return r + r * z * p;
}

template <class T>
[[gnu::always_inline]] inline T cosKernel(T r) {
    const T z = r * r;
    T p = T{} - 1.5619206968586225e-16;
    p = p * z + 4.779477332387385e-14;
    p = p * z - 1.1470745597729725e-11;
    p = p * z + 2.08767569878681e-09;
    p = p * z - 2.755731922398589e-07;
    p = p * z + 2.48015873015873e-05;
    p = p * z - 0.001388888888888889;
    p = p * z + 0.041666666666666664;
    return 1.0 - 0.5 * z + z * z * p;
}

// x = r + quadrant * pi/2 with |r| <= pi/4 (a little more for huge x).
double reduce(double x, int& quadrant) {
    if (std::fabs(x) > kReduceLimit) x = std::fmod(x, 4.0 * kHalfPi1);
    const double n = std::floor(x * kTwoOverPi + 0.5);
    quadrant = static_cast<int>(n) & 3;
    return ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
}

// atan on |x| <= 1: two half-angle steps bring |x| below tan(pi/16), then a Taylor series.
double atanUnit(double x) {
    for (int i = 0; i < 2; ++i) x = x / (1.0 + std::sqrt(1.0 + x * x));
    const double z = x * x;
    double p = -0.043478260869565216;
    p = p * z + 0.047619047619047616;
    p = p * z - 0.05263157894736842;
    p = p * z + 0.058823529411764705;
    p = p * z - 0.06666666666666667;
    p = p * z + 0.07692307692307693;
    p = p * z - 0.09090909090909091;
    p = p * z + 0.1111111111111111;
    p = p * z - 0.14285714285714285;
    p = p * z + 0.2;
    p = p * z - 0.3333333333333333;
    return 4.0 * (x + x * z * p);
}

// sin and cos of x from r and the quadrant: (sin r, cos r) turned by quadrant quarter turns.
// Chosen by index and signed by multiplying with +-1 (exact) rather than by a switch: particles
// spin through every quadrant, and a branch on it would be mispredicted about half the time.
constexpr double kSign[2] = {1.0, -1.0};

[[gnu::always_inline]] inline SinCos turned(double sinR, double cosR, int quadrant) {
    const double kernels[2] = {sinR, cosR};
    return {kernels[quadrant & 1] * kSign[(quadrant >> 1) & 1],
            kernels[(quadrant + 1) & 1] * kSign[((quadrant + 1) >> 1) & 1]};
}
SinCos turned(double r, int quadrant) { return turned(sinKernel(r), cosKernel(r), quadrant); }

}  // namespace

double sin(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;  // keeps the sign of zero
    int q = 0;
    const double r = reduce(x, q);
    return turned(r, q).sin;
}

double cos(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    int q = 0;
    const double r = reduce(x, q);
    return turned(r, q).cos;
}

SinCos sinCos(double x) {
    if (!std::isfinite(x)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    int q = 0;
    const double r = reduce(x, q);
    SinCos out = turned(r, q);
    if (x == 0.0) out.sin = x;  // keeps the sign of zero, as sin does
    return out;
}

namespace {

// Four values side by side (a double's four in two SSE registers or one AVX register; four lanes
// in turn where there is no SIMD), each lane's operations those of the scalar code above; the
// floats and 32-bit integers are lanes.h's.
using Double4 = double __attribute__((vector_size(32)));
using Long4 = std::int64_t __attribute__((vector_size(32)));

// reduce(), the series and turned() on four finite values within the reduction's plain range,
// then the float results. The floor comes from the truncation toward zero, exact for
// |t| < 2^31; the quadrant's choices are made lane by lane as turned() makes them.
[[gnu::always_inline]] inline void sinCosFour(const float* x, SinCosF* out) {
    Float4 xf;
    std::memcpy(&xf, x, sizeof xf);  // not loadFloat4: the AVX2 build of this must call nothing
    const Double4 v = __builtin_convertvector(xf, Double4);
    const Double4 t = v * kTwoOverPi + 0.5;
    const Double4 whole = __builtin_convertvector(__builtin_convertvector(t, Int4), Double4);
    const Double4 zero{}, one = zero + 1.0;
    const Double4 n = whole - (whole > t ? one : zero);
    const Long4 quadrant = __builtin_convertvector(__builtin_convertvector(n, Int4) & 3, Long4);
    const Double4 r = ((v - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
    const Double4 s = sinKernel(r), c = cosKernel(r);
    const Long4 odd = (quadrant & 1) != 0;
    const Double4 sinOut = (odd ? c : s) * ((quadrant & 2) != 0 ? -one : one);
    const Double4 cosOut = (odd ? s : c) * (((quadrant + 1) & 2) != 0 ? -one : one);
    // sin keeps the sign of zero.
    const Float4 sinF = xf == 0.0f ? xf : __builtin_convertvector(sinOut, Float4);
    const Float4 cosF = __builtin_convertvector(cosOut, Float4);
    const Float4 pairs[2] = {__builtin_shufflevector(sinF, cosF, 0, 4, 1, 5),
                             __builtin_shufflevector(sinF, cosF, 2, 6, 3, 7)};
    static_assert(sizeof pairs == 4 * sizeof(SinCosF));
    std::memcpy(out, pairs, sizeof pairs);
}

// Eight at a time: the eight series do not depend on each other, so the processor overlaps them
// instead of waiting for each one's chain of multiplications in turn.
[[gnu::always_inline]] inline void sinCosEight(const float* x, SinCosF* out) {
    sinCosFour(x, out);
    sinCosFour(x + 4, out + 4);
}

#if defined(__x86_64__) || defined(__i386__)
// The same on processors with AVX2, four doubles to a register. It calls nothing: a call from
// AVX code into SSE code that leaves the registers' upper halves in use stalls for long.
__attribute__((target("avx2"))) void sinCosEightAvx2(const float* x, SinCosF* out) {
    sinCosEight(x, out);
}
bool haveAvx2() { return __builtin_cpu_supports("avx2"); }
#else
void sinCosEightAvx2(const float* x, SinCosF* out) { sinCosEight(x, out); }
bool haveAvx2() { return false; }
#endif

// One value at a time where a value is not finite or needs the long reduction, else eight
// side by side; a last part block is worked out padded with zeros, which are dropped.
void sinCosRun(std::span<const float> x, std::span<SinCosF> out, bool avx2) {
    constexpr std::size_t kBlock = 8;
    const std::size_t n = std::min(x.size(), out.size());
    for (std::size_t first = 0; first < n; first += kBlock) {
        const std::size_t m = std::min(kBlock, n - first);
        float padded[kBlock] = {};
        SinCosF paddedOut[kBlock];
        const bool whole = m == kBlock;
        if (!whole) std::copy_n(x.data() + first, m, padded);
        const float* in = whole ? x.data() + first : padded;
        SinCosF* to = whole ? out.data() + first : paddedOut;
        bool plain = true;
        for (std::size_t i = 0; i < kBlock; ++i) plain = plain && std::fabs(in[i]) <= kReduceLimit;
        if (!plain) {
            for (std::size_t i = 0; i < m; ++i) to[i] = sinCos(in[i]);
        } else if (avx2) {
            sinCosEightAvx2(in, to);
        } else {
            sinCosEight(in, to);
        }
        if (!whole) std::copy_n(paddedOut, m, out.data() + first);
    }
}

}  // namespace

void sinCos(std::span<const float> x, std::span<SinCosF> out) { sinCosRun(x, out, haveAvx2()); }

void sinCosWithoutAvx2(std::span<const float> x, std::span<SinCosF> out) {
    sinCosRun(x, out, false);
}

double atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    if (y == 0.0) {
        // Signed zeros as the C library has them: atan2(+-0, -0 or negative) = +-pi.
        if (std::signbit(x)) return std::copysign(kPi, y);
        return y;
    }
    if (x == 0.0) return std::copysign(kHalfPi, y);
    if (std::isinf(x) || std::isinf(y)) {
        const double ax = std::isinf(x) ? 1.0 : 0.0, ay = std::isinf(y) ? 1.0 : 0.0;
        double a = ax == ay ? kPi / 4 : (ay > 0 ? kHalfPi : 0.0);
        if (std::signbit(x)) a = kPi - a;
        return std::copysign(a, y);
    }
    const double ax = std::fabs(x), ay = std::fabs(y);
    // The angle of (|x|, |y|) in [0, pi/2], from the ratio that is at most 1.
    double a = ay <= ax ? atanUnit(ay / ax) : kHalfPi - atanUnit(ax / ay);
    if (x < 0.0) a = kPi - a;
    return std::copysign(a, y);
}

double exp2(double x) {
    if (std::isnan(x)) return x;
    if (x > 1024.0) return std::numeric_limits<double>::infinity();
    if (x < -1100.0) return 0.0;
    const double n = std::floor(x);
    const double t = (x - n) * kLn2;  // exact split: x - n is exact for |x| < 2^52
    // e^t on [0, ln 2): Taylor series, the first omitted term below 1e-19.
    double p = 2.8114572543455206e-15;
    p = p * t + 4.779477332387385e-14;
    p = p * t + 7.647163731819816e-13;
    p = p * t + 1.1470745597729725e-11;
    p = p * t + 1.6059043836821613e-10;
    p = p * t + 2.08767569878681e-09;
    p = p * t + 2.505210838544172e-08;
    p = p * t + 2.755731922398589e-07;
    p = p * t + 2.7557319223985893e-06;
    p = p * t + 2.48015873015873e-05;
    p = p * t + 0.0001984126984126984;
    p = p * t + 0.001388888888888889;
    p = p * t + 0.008333333333333333;
    p = p * t + 0.041666666666666664;
    p = p * t + 0.16666666666666666;
    p = p * t + 0.5;
    p = p * t + 1.0;
    p = p * t + 1.0;
    return std::ldexp(p, static_cast<int>(n));
}

}  // namespace eng::portable
