// Shapes: a triangle or parallelogram cut into rows and painted span by span, in named steps
// (corner order, rows, edge bounds, what it paints with, then the rows). Part of the fill code
// built twice (see raster.h): include only from raster_native.cpp and raster_portable.cpp.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/backends/headless/detail/raster_spans.h"
#include "engine/scene/texture.h"

namespace eng::raster::UPDRAFT_RASTER_FLAVOUR {

inline std::uint8_t channel(float f) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(f), 0L, 255L));
}

// The rows of a shape of one colour with a texture: what they share, and where each row's
// span lies.
struct RowJob {
    Bounds bounds;
    int rowFirst = 0, rowEnd = 0;
    std::uint8_t* pixels = nullptr;
    int pitch = 0, width = 0;
    std::uint8_t* uncleared = nullptr;    // per row: not yet cleared this frame
    const std::uint8_t* clear = nullptr;  // one row of the clear colour
    std::size_t clearBytes = 0;
    std::int64_t uTop = 0, vTop = 0, uDown = 0, vDown = 0;  // 16.16, see fill()
    int du = 0, dv = 0;
    bool rowFetch = false;
    Source src, from;  // from: the texels spans read (premultiplied for additive ones)
    Color colour;

    struct Row {
        std::uint8_t* d;
        int len, room, fu, fv;
        bool consecutive;  // the span's texels are consecutive ones of one row
    };

    // False when the row has no pixel of the shape.
    [[gnu::always_inline]] bool start(int row, Row& r) const {
        const float yc = static_cast<float>(row) + 0.5f;
        int first = 0, end = 0;
        bounds.span(yc, first, end);
        if (first >= end) return false;
        if (uncleared[row]) {
            uncleared[row] = 0;
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(row) * pitch, clear, clearBytes);
        }
        r.len = end - first;
        r.room = width - first;
        r.d = pixels + static_cast<std::ptrdiff_t>(row) * pitch + first * 4;
#if UPDRAFT_RASTER_SIMD
        // Small shapes land anywhere in a buffer larger than the cache: the row two below is
        // asked for ahead of its drawing.
        if (row + 2 < rowEnd) {
            const char* below = reinterpret_cast<const char*>(r.d) + 2 * pitch;
            _mm_prefetch(below, _MM_HINT_T0);
            _mm_prefetch(below + 4 * r.len - 1, _MM_HINT_T0);
        }
#endif
        const std::int64_t down = row - rowFirst;
        r.fu = static_cast<int>(uTop + down * uDown + std::int64_t{first} * du);
        r.fv = static_cast<int>(vTop + down * vDown + std::int64_t{first} * dv);
        // A row of consecutive texels must lie inside the rectangle (the ends do, then).
        r.consecutive =
            rowFetch && within(r.fu >> 16, src.uMin, src.uMax) &&
            within((r.fu >> 16) + static_cast<std::int64_t>(r.len) - 1, src.uMin, src.uMax) &&
            within(r.fv >> 16, src.vMin, src.vMax);
        return true;
    }
};

template <Blend kBlend, bool kTinted>
void paintRows(const RowJob& job, const SpanKit& kit) {
    const RowJob j = job;  // a local copy: the pixel stores cannot change it
    for (int row = j.rowFirst; row < j.rowEnd; ++row) {
        RowJob::Row r;
        if (!j.start(row, r)) continue;
        if (r.consecutive)
            texturedSpan<kBlend, kTinted, Fetch::Row>(r.d, r.len, r.room, j.from, r.fu, r.fv, j.du,
                                                      j.dv, j.colour, kit);
        else
            texturedSpan<kBlend, kTinted, Fetch::Clamped>(r.d, r.len, r.room, j.from, r.fu, r.fv,
                                                          j.du, j.dv, j.colour, kit);
    }
}

#if UPDRAFT_RASTER_AVX2
// A step of eight pixels waiting to be drawn: where, the texel coordinates of its first pixel
// and how many of the eight are the shape's.
struct Step {
    std::uint8_t* d;
    int fu, fv, count;
};

template <Blend kBlend, bool kTinted>
[[gnu::always_inline]] __attribute__((target("avx2"))) inline void drawSteps(const Step* steps,
                                                                             int n,
                                                                             const int* texels,
                                                                             const Avx2Kit& k8) {
    for (int q = 0; q < n; ++q)
        stepAvx2<kBlend, kTinted, Fetch::Clamped>(
            steps[q].d, _mm256_add_epi32(_mm256_set1_epi32(steps[q].fu), k8.uSteps),
            _mm256_add_epi32(_mm256_set1_epi32(steps[q].fv), k8.vSteps), steps[q].count, texels,
            nullptr, k8);
}

// paintRows with eight pixels a step, the spans' constants made once for all rows. For
// textures under 32768 texels wide. The steps of short rows (most of a small shape's) are
// queued and drawn in one run: the row walk then has no branch on a row's length, and the
// steps' texel fetches overlap. No pixel of a shape is drawn twice, so the order of its steps
// changes nothing.
template <Blend kBlend, bool kTinted>
__attribute__((target("avx2"))) void paintRowsAvx2(const RowJob& j, const SpanKit& kit) {
    // Read in place: a copy (against the pixel stores' aliasing) costs more per shape than the
    // reloads it saves.
    const Avx2Kit k8(kit, j.du, j.dv);
    const int* texels = reinterpret_cast<const int*>(j.from.texels);
    constexpr int kShortRow = 32;  // pixels: at most four steps
    constexpr int kQueue = 128;
    Step queue[kQueue];
    int queued = 0;
    // Texel coordinates wrap in 32 bits, as the steps' lanes do.
    const std::uint32_t du8 = static_cast<std::uint32_t>(j.du) * 8u,
                        dv8 = static_cast<std::uint32_t>(j.dv) * 8u;
    for (int row = j.rowFirst; row < j.rowEnd; ++row) {
        RowJob::Row r;
        if (!j.start(row, r)) continue;
        if (r.consecutive) {
            spanAvx2<kBlend, kTinted, Fetch::Row>(r.d, r.len, r.room, j.from, r.fu, r.fv, j.du,
                                                  j.dv, j.colour, kit, k8);
            continue;
        }
        if (r.len > kShortRow || r.len + 7 > r.room) {
            spanAvx2<kBlend, kTinted, Fetch::Clamped>(r.d, r.len, r.room, j.from, r.fu, r.fv, j.du,
                                                      j.dv, j.colour, kit, k8);
            continue;
        }
        // Four steps written, as many kept as the row has.
        for (int k = 0; k < 4; ++k) {
            const auto uk = static_cast<std::uint32_t>(k);
            queue[queued + k] = {
                r.d + 32 * k, static_cast<int>(static_cast<std::uint32_t>(r.fu) + uk * du8),
                static_cast<int>(static_cast<std::uint32_t>(r.fv) + uk * dv8), r.len - 8 * k};
        }
        queued += (r.len + 7) >> 3;
        if (queued > kQueue - 4) {
            drawSteps<kBlend, kTinted>(queue, queued, texels, k8);
            queued = 0;
        }
    }
    drawSteps<kBlend, kTinted>(queue, queued, texels, k8);
}
#endif

// A row's first drawing this frame starts from the clear colour.
inline void clearRowOf(const Frame& f, int row) {
    f.uncleared[row] = 0;
    std::memcpy(f.target.pixels + static_cast<std::ptrdiff_t>(row) * f.target.pitch, f.clearRow,
                f.clearBytes);
}

// The corners in the order for which the inside is on every edge's positive side (by the
// shoelace area); false for a shape of no area (NaN corners too).
template <int count>
bool orderCorners(const Corner* given, Corner* c) {
    float area2 = 0;
    for (int i = 0; i < count; ++i) {
        const Corner& p = given[i];
        const Corner& q = given[(i + 1) % count];
        area2 += p.x * q.y - q.x * p.y;
    }
    if (!(std::abs(area2) > 1e-6f)) return false;  // also drops NaN
    if (area2 > 0)
        std::copy(given, given + count, c);
    else
        std::reverse_copy(given, given + count, c);
    return true;
}

// The rows [first, end) a shape may cover.
struct Rows {
    int first = 0, end = 0;
};

// The rows between the shape's lowest and highest corner; false when that is none of the
// frame's (particles flown off it, the most common: the edges could only narrow them further).
template <int count>
bool rowsOf(const Corner* c, int height, Rows& rows) {
    float yMin = c[0].y, yMax = c[0].y;
    for (int i = 1; i < count; ++i) {
        yMin = std::min(yMin, c[i].y);
        yMax = std::max(yMax, c[i].y);
    }
    // Clamped in float first: far-off (or infinite) corners must not overflow int.
    const float rowLimit = static_cast<float>(height) + 1;
    rows.first = std::max(0, floorToInt(std::clamp(yMin, -1.0f, rowLimit)));
    rows.end = std::min(height, ceilToInt(std::clamp(yMax, -1.0f, rowLimit)) + 1);
    return rows.first < rows.end;
}

// Edges with the inside to their right bound spans from the left, the others from the right;
// level edges narrow the rows. Centres on an edge go to the shape whose edge takes ties. False
// when no row or no span is left.
template <int count>
bool boundsOf(const Corner* c, const PixelBuffer& target, Rows& rows, Bounds& bounds) {
    bounds.width = target.width;
    bounds.far = static_cast<float>(target.width) + 1;
    for (int i = 0; i < count; ++i) {
        const Edge e(c[i], c[(i + 1) % count]);
        if (e.a > 0) {
            bounds.lefts[bounds.leftCount++] = {e.bx, e.by, e.slope};
        } else if (e.a < 0) {
            bounds.rights[bounds.rightCount++] = {e.bx, e.by, e.slope};
        } else {
            // Inside where b * (y - by) > 0, and on the edge itself when it takes ties (b > 0).
            const int k =
                ceilToInt(std::clamp(e.by - 0.5f, -1.0f, static_cast<float>(target.height) + 1));
            if (e.b > 0)
                rows.first = std::max(rows.first, k);
            else
                rows.end = std::min(rows.end, k);
        }
    }
    if (rows.first >= rows.end || bounds.leftCount == 0 || bounds.rightCount == 0) return false;
    bounds.pad();
    return true;
}

// What a shape paints with: its colour (or the planes of colours that vary across it), the
// texels and texture planes, and whether its rows are plain copies of the picture's.
struct Look {
    bool oneColour = true;
    Color colour;
    Plane r, g, b, a;  // colours varying only
    Source src;
    Plane u, v;
    bool copyRows = false;
};

template <int count>
Look lookOf(const Corner* c, const Paint& paint) {
    Look look;
    look.oneColour = sameColour(c, count);
    look.colour = c[0].color;
    if (!look.oneColour) {
        look.r = planeOf(c, c[0].color.r, c[1].color.r, c[2].color.r);
        look.g = planeOf(c, c[0].color.g, c[1].color.g, c[2].color.g);
        look.b = planeOf(c, c[0].color.b, c[1].color.b, c[2].color.b);
        look.a = planeOf(c, c[0].color.a, c[1].color.a, c[2].color.a);
    }
    const Texture* texture = paint.texture;
    if (texture == nullptr) return look;
    look.u = planeOf(c, c[0].u, c[1].u, c[2].u);
    look.v = planeOf(c, c[0].v, c[1].v, c[2].v);
    float uLo = c[0].u, uHi = c[0].u, vLo = c[0].v, vHi = c[0].v;
    for (int i = 1; i < count; ++i) {
        uLo = std::min(uLo, c[i].u);
        uHi = std::max(uHi, c[i].u);
        vLo = std::min(vLo, c[i].v);
        vHi = std::max(vHi, c[i].v);
    }
    const int w = texture->width(), h = texture->height();
    Source& src = look.src;
    src.texels = texture->pixels().data();
    src.stride = w;
    src.uMin = texelIndex(uLo, 0, w - 1);
    src.uMax = std::max(src.uMin, texelIndex(static_cast<float>(ceilToInt(uHi) - 1), 0, w - 1));
    src.vMin = texelIndex(vLo, 0, h - 1);
    src.vMax = std::max(src.vMin, texelIndex(static_cast<float>(ceilToInt(vHi) - 1), 0, h - 1));
    // An opaque picture drawn untinted, one texel per pixel and upright is a copy.
    look.copyRows = paint.blend == Blend::Alpha && texture->opaque() && look.oneColour &&
                    look.colour == Color{} && std::abs(look.u.dx - 1) < kUnitStep &&
                    std::abs(look.u.dy) < kUnitStep && std::abs(look.v.dx) < kUnitStep &&
                    std::abs(look.v.dy - 1) < kUnitStep;
    return look;
}

// A textured shape of one colour (sprites, glyphs, particles: the common case), with all
// per-shape choices made once.
inline void paintTextured(const Frame& f, const Paint& paint, const Corner* c, const Rows& rows,
                          const Bounds& bounds, const Look& look) {
    const Source& src = look.src;
    const int du = fixed(look.u.dx), dv = fixed(look.v.dx);
    const SpanKit kit(src, du, dv, look.colour);
    // u and v at the centre of a row's pixel 0, in 16.16 and stepped row by row (wide: left of
    // the shape they may not fit 32 bits; inside it they do).
    auto wide = [](double x) { return roundToInt64(x * kFixedOne); };
    const float top = static_cast<float>(rows.first) + 0.5f;
    RowJob job;
    job.bounds = bounds;
    job.rowFirst = rows.first;
    job.rowEnd = rows.end;
    job.pixels = f.target.pixels;
    job.pitch = f.target.pitch;
    job.width = f.target.width;
    job.uncleared = f.uncleared;
    job.clear = f.clearRow;
    job.clearBytes = f.clearBytes;
    job.uTop = wide(look.u.at(0.5f, top, c[0]));
    job.vTop = wide(look.v.at(0.5f, top, c[0]));
    job.uDown = wide(look.u.dy);
    job.vDown = wide(look.v.dy);
    job.du = du;
    job.dv = dv;
    job.rowFetch = dv == 0 && du == static_cast<int>(kFixedOne);
    job.src = src;
    job.from = src;
    if (paint.blend == Blend::Additive)
        job.from.texels = paint.premultiplied(paint.owner, *paint.texture);
    job.colour = look.colour;
    auto paintAll = [&]<Blend kBlend, bool kTinted>() {
#if UPDRAFT_RASTER_AVX2
        if (f.avx2 && src.stride < 32768) {
            paintRowsAvx2<kBlend, kTinted>(job, kit);
            return;
        }
#endif
        paintRows<kBlend, kTinted>(job, kit);
    };
    if (paint.blend == Blend::Additive)
        paintAll.template operator()<Blend::Additive, true>();
    else if (look.colour == Color{})
        paintAll.template operator()<Blend::Alpha, false>();
    else
        paintAll.template operator()<Blend::Alpha, true>();
}

// A row whose colours vary across the shape (rare): worked out per pixel.
inline void paintVaryingRow(std::uint8_t* d, int len, float xc, float yc, const Corner* c,
                            const Look& look, const Paint& paint) {
    const Source& src = look.src;
    for (int i = 0; i < len; ++i, d += 4) {
        const float x = xc + static_cast<float>(i);
        int r = channel(look.r.at(x, yc, c[0])), g = channel(look.g.at(x, yc, c[0])),
            b = channel(look.b.at(x, yc, c[0])), a = channel(look.a.at(x, yc, c[0]));
        if (paint.texture != nullptr) {
            const int tx = texelIndex(look.u.at(x, yc, c[0]), src.uMin, src.uMax);
            const int ty = texelIndex(look.v.at(x, yc, c[0]), src.vMin, src.vMax);
            const std::uint8_t* t =
                src.texels + (static_cast<std::ptrdiff_t>(ty) * src.stride + tx) * 4;
            r = div255(t[0] * r);
            g = div255(t[1] * g);
            b = div255(t[2] * b);
            a = div255(t[3] * a);
        }
        if (a > 0) blendPixel(d, r, g, b, a, paint.blend);
    }
}

// A row of an opaque picture drawn one texel per pixel, copied; false (and the row cleared if
// it was not) when the row runs off the picture.
inline bool copyRow(const Frame& f, int row, std::uint8_t* d, int len, bool wholeRow, float u,
                    float v, const Source& src) {
    const int ty = texelIndex(v, src.vMin, src.vMax);
    const int tx = texelIndex(u, src.uMin - 1, src.uMax + 1);
    if (tx >= src.uMin && tx + len - 1 <= src.uMax) {
        if (wholeRow)
            f.uncleared[row] = 0;
        else if (f.uncleared[row])
            clearRowOf(f, row);
        std::memcpy(d, src.texels + (static_cast<std::ptrdiff_t>(ty) * src.stride + tx) * 4,
                    static_cast<std::size_t>(len) * 4);
        return true;
    }
    if (f.uncleared[row]) clearRowOf(f, row);
    return false;
}

// Every other shape, row by row: plain colours, colours varying across, and copies of opaque
// pictures (what a copy cannot take is blended as usual).
inline void paintEachRow(const Frame& f, const Paint& paint, const Corner* c, const Rows& rows,
                         const Bounds& bounds, const Look& look) {
    const PixelBuffer& target = f.target;
    for (int row = rows.first; row < rows.end; ++row) {
        const float yc = static_cast<float>(row) + 0.5f;
        int first = 0, end = 0;
        bounds.span(yc, first, end);
        if (first >= end) continue;
        const int len = end - first;
        std::uint8_t* d =
            target.pixels + static_cast<std::ptrdiff_t>(row) * target.pitch + first * 4;
        const float xc = static_cast<float>(first) + 0.5f;
        if (f.uncleared[row] && !look.copyRows) clearRowOf(f, row);

        if (paint.texture == nullptr && look.oneColour) {
            if (paint.blend == Blend::Additive)
                plainSpan<Blend::Additive>(d, len, look.colour);
            else
                plainSpan<Blend::Alpha>(d, len, look.colour);
            continue;
        }
        if (!look.oneColour) {
            paintVaryingRow(d, len, xc, yc, c, look, paint);
            continue;
        }
        const float u = look.u.at(xc, yc, c[0]), v = look.v.at(xc, yc, c[0]);
        if (look.copyRows &&
            copyRow(f, row, d, len, first == 0 && end == target.width, u, v, look.src))
            continue;
        const int fu = fixed(u), fv = fixed(v), du = fixed(look.u.dx), dv = fixed(look.v.dx);
        texturedSpan<Blend::Alpha, false, Fetch::Clamped>(d, len, target.width - first, look.src,
                                                          fu, fv, du, dv, look.colour,
                                                          SpanKit(look.src, du, dv, look.colour));
    }
}

// A triangle (3 corners) or a parallelogram (4), the count fixed so that the per-corner loops
// unroll.
template <int count>
void fill(const Frame& f, const Paint& paint, const Corner* given) {
    Corner c[kMaxCorners];
    if (!orderCorners<count>(given, c)) return;
    Rows rows;
    if (!rowsOf<count>(c, f.target.height, rows)) return;
    Bounds bounds;
    if (!boundsOf<count>(c, f.target, rows, bounds)) return;
    const Look look = lookOf<count>(c, paint);
    if (look.oneColour && look.colour.a == 0) return;  // blends to what is there, in both modes
    if (paint.texture != nullptr && look.oneColour && !look.copyRows)
        paintTextured(f, paint, c, rows, bounds, look);
    else
        paintEachRow(f, paint, c, rows, bounds, look);
}

inline const FillPath& thisPath() {
    static constexpr FillPath path{&fill<3>, &fill<4>, &hasAvx2};
    return path;
}

}  // namespace eng::raster::UPDRAFT_RASTER_FLAVOUR
