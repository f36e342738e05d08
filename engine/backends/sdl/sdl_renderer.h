// SdlRenderer: the Canvas on an SDL_Renderer. Nodes hand it triangles in design coordinates
// (y up); it converts them to the renderer's logical space (the design area, y down; the
// owner scales that to the output with SDL_RenderSetScale) and draws them with
// SDL_RenderGeometry.
//
// Promises:
//  - Consecutive triangles of one texture and blend mode go out as one SDL_RenderGeometry
//    call; drawCalls() counts those calls for the last finished frame.
//  - Textures are uploaded on first use and kept in the texture's renderer slot; an upload
//    lives until the texture dies or this renderer does, whichever comes first (either order
//    is safe). A texture that cannot be uploaded is reported once and drawn as nothing.
//  - Blend::Alpha is straight-alpha blending, Blend::Additive adds colour scaled by alpha.
// Does not own the SDL_Renderer, which must outlive it. Main thread only.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/canvas.h"

namespace eng {

class Stage;

class SdlRenderer final : public Canvas {
public:
    SdlRenderer(SDL_Renderer* renderer, Size design);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void setDesignSize(Size design);
    Size designSize() const { return design_; }

    // Clears to `clear` and starts counting a new frame.
    void beginFrame(Color clear = {0, 0, 0, 255});
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                       std::span<const int> indices, Blend blend) override;
    // The quads' index pattern is written as it is, with no list to check.
    void drawQuads(const Texture* texture, std::span<const Vertex> vertices, Blend blend) override;
    // Room in the batch itself (on SDL's software renderer with no batch sink, Canvas's own
    // buffer: its pairs are broken on the checked path).
    std::span<Vertex> quadRoom(const Texture* texture, Blend blend, std::size_t quads) override;
    void quadsWritten(std::size_t quads) override;
    // Sends what is batched; the caller presents (or reads back) afterwards.
    void endFrame();
    // beginFrame, the stage's scene, endFrame.
    void renderStage(const Stage& stage, Color clear = {0, 0, 0, 255});

    // Where finished batches go instead of SDL_RenderGeometry (null: to SDL, the default). For
    // measuring the renderer's own share of a frame apart from the SDL back end's; the
    // software renderer's pair breaking (see the .cpp) is left out then.
    using BatchSink = void (*)(void* context, SDL_Texture* texture,
                               std::span<const SDL_Vertex> vertices, std::span<const int> indices);
    void setBatchSink(BatchSink sink, void* context) {
        sink_ = sink;
        sinkContext_ = context;
    }

    // SDL_RenderGeometry calls and triangles of the last finished frame.
    int drawCalls() const { return lastDrawCalls_; }
    int triangles() const { return lastTriangles_; }
    // Textures currently uploaded by this renderer.
    std::size_t uploadedTextures() const;

private:
    struct Uploads;
    SDL_Texture* textureFor(const Texture& texture);
    // Makes (texture, blend) the batch being collected, sending the previous one if it differs;
    // false when the texture cannot be drawn.
    bool joinBatch(const Texture* texture, Blend blend);
    // Room for `count` more vertices at the batch's end.
    Vertex* vertexRoom(std::size_t count);
    // Appends the vertices in SDL's logical space; returns the index of the first.
    int appendVertices(std::span<const Vertex> vertices);
    // Room for `count` more indices at the batch's end.
    int* indexRoom(std::size_t count);
    void addQuads(int first, std::size_t quads);
    void flush();

    SDL_Renderer* renderer_;
    Size design_;
    std::shared_ptr<Uploads> uploads_;

    // The batch being collected.
    const Texture* batchTexture_ = nullptr;
    SDL_Texture* batchSdlTexture_ = nullptr;
    Blend batchBlend_ = Blend::Alpha;
    // The batch's vertices (in SDL's logical space: SDL's vertices) and indices: the first
    // vertexCount_ and indexCount_ of buffers kept between frames.
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    // The index list of quads 0, 1, 2, ... (each 0 1 2 0 2 3 from its first vertex), grown as
    // needed and kept: while the batch holds quads alone (onlyQuads_), its indices are the
    // list's first indexCount_, and indices_ holds none of them.
    std::vector<int> quadPattern_;
    bool onlyQuads_ = true;
    const int* batchIndices() const { return onlyQuads_ ? quadPattern_.data() : indices_.data(); }
    std::size_t vertexCount_ = 0;
    std::size_t indexCount_ = 0;

    BatchSink sink_ = nullptr;
    void* sinkContext_ = nullptr;
    int drawCalls_ = 0;
    int triangles_ = 0;
    int lastDrawCalls_ = 0;
    int lastTriangles_ = 0;
    bool drawFailureReported_ = false;
    bool roomInBatch_ = false;  // the last quadRoom is in the batch
    bool software_ = false;     // SDL's software renderer (see turnedAxisAligned)
};

}  // namespace eng
