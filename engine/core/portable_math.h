// Elementary functions with the same result on every platform the game runs on. The C
// libraries (glibc on the desktop, musl under emscripten) round sin, cos, atan2 and pow
// differently in the last bit now and then, and a replayed session then drifts apart. These
// are built from IEEE-exact operations only (+ - * / sqrt, floor, ldexp, fmod), evaluated in
// double precision, so two builds that round each operation to nearest agree bit for bit. The
// float forms are the double result rounded once: within one float ulp of the true value.
// Arguments beyond about 1.6e6 radians lose accuracy (never the case in the game) but stay
// identical across platforms.
#pragma once

#include <span>

namespace eng::portable {

double sin(double x);
double cos(double x);
// sin(x) and cos(x), bit for bit, from one range reduction (for a turn's two of them).
struct SinCos {
    double sin, cos;
};
SinCos sinCos(double x);
double atan2(double y, double x);
// 2 to the power x.
double exp2(double x);

inline float sin(float x) { return static_cast<float>(sin(static_cast<double>(x))); }
inline float cos(float x) { return static_cast<float>(cos(static_cast<double>(x))); }
struct SinCosF {
    float sin, cos;
};
inline SinCosF sinCos(float x) {
    const SinCos r = sinCos(static_cast<double>(x));
    return {static_cast<float>(r.sin), static_cast<float>(r.cos)};
}
// sinCos of each of x into out (as many as the shorter holds), the same bits as one at a time,
// worked out side by side (faster for many: particles).
void sinCos(std::span<const float> x, std::span<SinCosF> out);
// The same without AVX2 (x86 builds take four doubles to a register where the processor has
// AVX2, two otherwise): the same bits, which the tests compare.
void sinCosWithoutAvx2(std::span<const float> x, std::span<SinCosF> out);
inline float atan2(float y, float x) {
    return static_cast<float>(atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float exp2(float x) { return static_cast<float>(exp2(static_cast<double>(x))); }

}  // namespace eng::portable
