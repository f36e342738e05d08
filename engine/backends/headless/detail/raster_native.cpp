// The native fill path: SSE2 (and AVX2 where the processor has it) on x86. Without SSE2
// (wasm32) the portable path is the only one.
#include "engine/backends/headless/detail/raster.h"

#if defined(__SSE2__)
#define UPDRAFT_RASTER_SIMD 1
#define UPDRAFT_RASTER_FLAVOUR native
#if defined(__x86_64__) || defined(__i386__)
#define UPDRAFT_RASTER_AVX2 1
#else
#define UPDRAFT_RASTER_AVX2 0
#endif
#include "engine/backends/headless/detail/raster_shapes.h"

namespace eng::raster {
const FillPath& nativePath() { return native::thisPath(); }
}  // namespace eng::raster
#else
namespace eng::raster {
const FillPath& nativePath() { return portablePath(); }
}  // namespace eng::raster
#endif
