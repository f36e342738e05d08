#include "engine/backends/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/log.h"
#include "engine/scene/stage.h"
#include "engine/scene/texture.h"
#include "engine/scene/view_fit.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "SDL";

SDL_BlendMode sdlBlend(Blend b) {
    return b == Blend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Our vertex has SDL's layout (position, colour, texture coordinates): a batch is kept as our
// vertices, rewritten in place where SDL's differ (y and texture coordinates), and handed to SDL
// as its own.
static_assert(sizeof(Vertex) == sizeof(SDL_Vertex));
static_assert(offsetof(Vertex, pos) == offsetof(SDL_Vertex, position) &&
              offsetof(Vertex, color) == offsetof(SDL_Vertex, color) &&
              offsetof(Vertex, u) == offsetof(SDL_Vertex, tex_coord));
static_assert(std::is_trivially_copyable_v<Vertex> && std::is_trivially_copyable_v<SDL_Vertex>);

const SDL_Vertex* asSdl(const Vertex* v) { return reinterpret_cast<const SDL_Vertex*>(v); }

// SDL refuses texture coordinates outside [0, 1] (no wrapping). NaN becomes 0 (SDL would take it
// and sample nothing in particular). Written so that it compiles to one max and one min.
[[maybe_unused]] float unitClamped(float t) {
    const float low = t > 0.0f ? t : 0.0f;
    return low < 1.0f ? low : 1.0f;
}

// Vertices to SDL's logical space: design space is y up, the logical space y down
// (designToLogical).
void toLogical(std::span<Vertex> vertices, float height) {
#if defined(__SSE2__)
    // unitClamped on u and v side by side: max(t, 0) then min(t, 1) are its comparisons
    // (maxps gives its second operand for NaN: 0). The compiler's own vectorising of the
    // plain loop made six instructions of each of them.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    for (Vertex& v : vertices) {
        v.pos.y = height - v.pos.y;
        // u and v as one 8-byte load and store (which need no alignment).
        const __m128 uv = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.u)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&v.u),
                         _mm_castps_si128(_mm_min_ps(_mm_max_ps(uv, zero), one)));
    }
#else
    for (Vertex& v : vertices) {
        v.pos.y = height - v.pos.y;
        v.u = unitClamped(v.u);
        v.v = unitClamped(v.v);
    }
#endif
}

// SDL 2.26's software renderer turns pairs of triangles that form an axis-aligned rectangle
// into a flipped blit, and gets it wrong when the picture is turned a quarter (its x runs
// along the screen's y): the picture comes out mirrored instead of turned. Such a triangle is
// recognised here so that the pairing can be broken.
bool turnedAxisAligned(const Vertex& a, const Vertex& b, const Vertex& c) {
    constexpr float kFlat = 0.01f, kMoves = 1e-6f;
    auto turned = [](const Vertex& p, const Vertex& q) {
        const float dx = std::abs(p.pos.x - q.pos.x), dy = std::abs(p.pos.y - q.pos.y);
        if (dx < kFlat && dy >= kFlat) return std::abs(p.u - q.u) > kMoves;
        if (dy < kFlat && dx >= kFlat) return std::abs(p.v - q.v) > kMoves;
        return false;
    };
    return turned(a, b) || turned(b, c) || turned(c, a);
}

}  // namespace

// Shared between the renderer and the deleters it leaves in textures, so that whichever of a
// texture and the renderer dies first, each SDL texture is destroyed exactly once and never
// after its SDL_Renderer.
struct SdlRenderer::Uploads {
    std::unordered_map<const Texture*, SDL_Texture*> live;
    bool rendererAlive = true;
    // Handle stored for a texture whose upload failed, so it is not retried every frame.
    char failed = 0;
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Size design)
    : renderer_(renderer), uploads_(std::make_shared<Uploads>()) {
    setDesignSize(design);
    SDL_RendererInfo info{};
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The owner shows the design area and nothing else (a window's viewport, an offscreen picture).
void SdlRenderer::setDesignSize(Size design) {
    design_ = design;
    setVisibleArea(Rect{0, 0, design.width, design.height});
}

SdlRenderer::~SdlRenderer() {
    std::vector<const Texture*> owners;
    owners.reserve(uploads_->live.size());
    for (auto& [texture, handle] : uploads_->live) owners.push_back(texture);
    // Textures are not const objects; only the Canvas interface hands them out as const.
    for (const Texture* t : owners) t->setRendererHandle(nullptr, nullptr, {});
    uploads_->rendererAlive = false;
}

std::size_t SdlRenderer::uploadedTextures() const { return uploads_->live.size(); }

SDL_Texture* SdlRenderer::textureFor(const Texture& texture) {
    void* handle = texture.rendererHandle(this);
    if (handle == &uploads_->failed) return nullptr;
    if (handle != nullptr) return static_cast<SDL_Texture*>(handle);

    const int w = texture.width(), h = texture.height();
    SDL_Texture* sdl = nullptr;
    std::string fault;
    if (w <= 0 || h <= 0 ||
        texture.pixels().size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) {
        fault = "pixel data does not match its size";
    } else {
        sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (sdl == nullptr) {
            fault = SDL_GetError();
        } else if (SDL_UpdateTexture(sdl, nullptr, texture.pixels().data(), w * 4) != 0) {
            fault = SDL_GetError();
            SDL_DestroyTexture(sdl);
            sdl = nullptr;
        } else {
            SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
        }
    }
    if (sdl == nullptr) {
        log::warn(kTag, log::format("texture %s (%dx%d): cannot upload: %s", texture.name().c_str(),
                                    w, h, fault.c_str()));
    } else {
        uploads_->live[&texture] = sdl;
    }
    void* stored = sdl != nullptr ? static_cast<void*>(sdl) : static_cast<void*>(&uploads_->failed);
    texture.setRendererHandle(this, stored, [uploads = uploads_, key = &texture](void* gone) {
        if (gone != &uploads->failed && uploads->rendererAlive)
            SDL_DestroyTexture(static_cast<SDL_Texture*>(gone));
        uploads->live.erase(key);
    });
    return sdl;
}

void SdlRenderer::beginFrame(Color clear) {
    vertexCount_ = indexCount_ = 0;
    onlyQuads_ = true;
    batchTexture_ = nullptr;
    batchSdlTexture_ = nullptr;
    drawCalls_ = 0;
    triangles_ = 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

bool SdlRenderer::joinBatch(const Texture* texture, Blend blend) {
    SDL_Texture* sdl = texture != nullptr ? textureFor(*texture) : nullptr;
    if (texture != nullptr && sdl == nullptr) return false;
    if ((texture != batchTexture_ || blend != batchBlend_) && indexCount_ != 0) flush();
    batchTexture_ = texture;
    batchSdlTexture_ = sdl;
    batchBlend_ = blend;
    return true;
}

// Written in place into buffers that only grow (no push_back, no zeroing): this runs for every
// vertex and triangle drawn.
Vertex* SdlRenderer::vertexRoom(std::size_t count) {
    const std::size_t room = vertexCount_ + count;
    if (vertices_.size() < room) vertices_.resize(std::max(room, 2 * vertices_.size()));
    return vertices_.data() + vertexCount_;
}

int SdlRenderer::appendVertices(std::span<const Vertex> vertices) {
    const std::size_t first = vertexCount_;
    Vertex* out = vertexRoom(vertices.size());
    std::copy(vertices.begin(), vertices.end(), out);
    toLogical({out, vertices.size()}, design_.height);
    vertexCount_ += vertices.size();
    return static_cast<int>(first);
}

int* SdlRenderer::indexRoom(std::size_t count) {
    if (onlyQuads_) {
        // The batch leaves its quads' list: its indices so far become its own.
        onlyQuads_ = false;
        if (indices_.size() < indexCount_)
            indices_.resize(std::max(indexCount_, 2 * indices_.size()));
        std::copy_n(quadPattern_.data(), indexCount_, indices_.data());
    }
    const std::size_t room = indexCount_ + count;
    if (indices_.size() < room) indices_.resize(std::max(room, 2 * indices_.size()));
    return indices_.data() + indexCount_;
}

void SdlRenderer::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices, Blend blend) {
    if (vertices.empty() || indices.size() < 3) return;
    if (!joinBatch(texture, blend)) return;
    const int base = appendVertices(vertices);
    const int count = static_cast<int>(vertices.size());
    // SDL's software renderer's fault; a batch sink takes the triangles as they are.
    const bool breakPairs = software_ && batchSdlTexture_ != nullptr && sink_ == nullptr;
    // Room for every triangle, and for an empty one after each where pairs are broken.
    int* const first = indexRoom((breakPairs ? 2 : 1) * (indices.size() / 3 * 3));
    int* o = first;
    const Vertex* vs = vertices_.data();
    for (std::size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        *o++ = base + a;
        *o++ = base + b;
        *o++ = base + c;
        ++triangles_;
        if (breakPairs && turnedAxisAligned(vs[base + a], vs[base + b], vs[base + c])) {
            // An empty triangle in between: the rectangle is then drawn as the two triangles it is.
            *o++ = base + a;
            *o++ = base + a;
            *o++ = base + a;
        }
    }
    indexCount_ += static_cast<std::size_t>(o - first);
}

void SdlRenderer::drawQuads(const Texture* texture, std::span<const Vertex> vertices, Blend blend) {
    const std::size_t quads = vertices.size() / 4;
    if (quads == 0) return;
    // SDL's software renderer needs its pairs broken: the checked path does that.
    if (software_ && texture != nullptr && sink_ == nullptr) {
        Canvas::drawQuads(texture, vertices, blend);
        return;
    }
    if (!joinBatch(texture, blend)) return;
    addQuads(appendVertices(vertices.first(quads * 4)), quads);
}

std::span<Vertex> SdlRenderer::quadRoom(const Texture* texture, Blend blend, std::size_t quads) {
    roomInBatch_ = false;
    if (software_ && texture != nullptr && sink_ == nullptr)
        return Canvas::quadRoom(texture, blend, quads);  // drawn by drawQuads' checked path
    if (quads == 0 || !joinBatch(texture, blend)) return {};
    roomInBatch_ = true;
    return {vertexRoom(quads * 4), quads * 4};
}

void SdlRenderer::quadsWritten(std::size_t quads) {
    if (!roomInBatch_) {
        Canvas::quadsWritten(quads);
        return;
    }
    roomInBatch_ = false;
    if (quads == 0) return;
    toLogical({vertices_.data() + vertexCount_, quads * 4}, design_.height);
    const int first = static_cast<int>(vertexCount_);
    vertexCount_ += quads * 4;
    addQuads(first, quads);
}

// The indices of quads 0 1 2 0 2 3, 4 5 6 4 6 7, ... from `first` on, `quads` of them.
static void writeQuadIndices(int* o, int first, std::size_t quads) {
    for (std::size_t q = 0; q < quads; ++q, first += 4, o += 6) {
        o[0] = first;
        o[1] = first + 1;
        o[2] = first + 2;
        o[3] = first;
        o[4] = first + 2;
        o[5] = first + 3;
    }
}

// The indices of `quads` quads whose vertices start at `first`. A batch of quads alone (most
// are) has the indices of the quads' list kept between frames: nothing to write.
void SdlRenderer::addQuads(int first, std::size_t quads) {
    const std::size_t end = indexCount_ + quads * 6;
    if (onlyQuads_) {
        if (quadPattern_.size() < end) {
            const std::size_t had = quadPattern_.size() / 6;
            const std::size_t want = std::max(end, 2 * quadPattern_.size()) / 6;
            quadPattern_.resize(want * 6);
            writeQuadIndices(quadPattern_.data() + had * 6, static_cast<int>(had * 4), want - had);
        }
    } else {
        writeQuadIndices(indexRoom(quads * 6), first, quads);
    }
    indexCount_ = end;
    triangles_ += static_cast<int>(quads * 2);
}

void SdlRenderer::flush() {
    if (indexCount_ == 0) {
        vertexCount_ = 0;
        return;
    }
    if (sink_ != nullptr) {
        sink_(sinkContext_, batchSdlTexture_, {asSdl(vertices_.data()), vertexCount_},
              {batchIndices(), indexCount_});
    } else {
        if (batchSdlTexture_ != nullptr)
            SDL_SetTextureBlendMode(batchSdlTexture_, sdlBlend(batchBlend_));
        else
            SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(batchBlend_));
        if (SDL_RenderGeometry(renderer_, batchSdlTexture_, asSdl(vertices_.data()),
                               static_cast<int>(vertexCount_), batchIndices(),
                               static_cast<int>(indexCount_)) != 0 &&
            !drawFailureReported_) {
            drawFailureReported_ = true;
            log::warn(kTag, std::string("drawing failed (reported once): ") + SDL_GetError());
        }
    }
    ++drawCalls_;
    vertexCount_ = indexCount_ = 0;
    onlyQuads_ = true;
}

void SdlRenderer::endFrame() {
    flush();
    lastDrawCalls_ = drawCalls_;
    lastTriangles_ = triangles_;
}

void SdlRenderer::renderStage(const Stage& stage, Color clear) {
    beginFrame(clear);
    stage.render(*this);
    endFrame();
}

}  // namespace eng
