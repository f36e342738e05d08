#include "engine/core/portable_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// Taylor series on |r| <= pi/4: the first omitted terms are below 1e-19. Always inlined, so
// that a run of them (sinCos over a span) is compiled side by side, two to a vector register
// where there are such (the same operations on each lane).
[[gnu::always_inline]] inline double sinKernel(double r) {
    const double z = r * r;
    double p = 2.8114572543455206e-15;
    p = p * z - 7.647163731819816e-13;
    p = p * z + 1.6059043836821613e-10;
    p = p * z - 2.505210838544172e-08;
    p = p * z + 2.7557319223985893e-06;
    p = p * z - 0.0001984126984126984;
    p = p * z + 0.008333333333333333;
    p = p * z - 0.16666666666666666;
    return r + r * z * p;
}

[[gnu::always_inline]] inline double cosKernel(double r) {
    const double z = r * r;
    double p = -1.5619206968586225e-16;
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

SinCos turned(double sinR, double cosR, int quadrant) {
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

void sinCos(std::span<const float> x, std::span<SinCosF> out) {
    // Eight at a time: each value's reduction and series are the ones above, but the eight
    // series do not depend on each other, so the processor overlaps them instead of waiting
    // for each one's chain of multiplications in turn.
    constexpr std::size_t kBlock = 8;
    const std::size_t n = std::min(x.size(), out.size());
    for (std::size_t first = 0; first < n; first += kBlock) {
        const std::size_t m = std::min(kBlock, n - first);
        double r[kBlock] = {};  // the block's end beyond m is worked out from 0 and dropped
        int q[kBlock] = {};
        for (std::size_t i = 0; i < m; ++i) {
            const double v = x[first + i];
            if (std::isfinite(v)) r[i] = reduce(v, q[i]);
        }
        double s[kBlock], c[kBlock];
        for (std::size_t i = 0; i < kBlock; ++i) {
            s[i] = sinKernel(r[i]);
            c[i] = cosKernel(r[i]);
        }
        for (std::size_t i = 0; i < m; ++i) {
            const float v = x[first + i];
            if (!std::isfinite(v)) {
                out[first + i] = {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::quiet_NaN()};
                continue;
            }
            const SinCos t = turned(s[i], c[i], q[i]);
            // sin keeps the sign of zero.
            out[first + i] = {v == 0.0f ? v : static_cast<float>(t.sin), static_cast<float>(t.cos)};
        }
    }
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
