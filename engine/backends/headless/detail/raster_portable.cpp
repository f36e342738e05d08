// The portable fill path: plain C++, no SSE or AVX, the same bytes as the native one (the
// rasteriser's tests compare the two on x86). The only path where there is no SSE2 (wasm32).
#include "engine/backends/headless/detail/raster.h"

#define UPDRAFT_RASTER_SIMD 0
#define UPDRAFT_RASTER_AVX2 0
#define UPDRAFT_RASTER_FLAVOUR portable
#include "engine/backends/headless/detail/raster_shapes.h"

namespace eng::raster {
const FillPath& portablePath() { return portable::thisPath(); }
}  // namespace eng::raster
