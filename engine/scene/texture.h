// Texture: an RGBA picture in memory, shared by sprites (Ptr). The asset module creates them
// from PNG files; renderers upload them lazily and keep their own handle in the slot below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ptr.h"

namespace eng {

class Texture final : public Ref {
public:
    // pixels: width * height * 4 bytes, RGBA, rows top to bottom, straight alpha.
    Texture(int width, int height, std::vector<std::uint8_t> pixels, std::string name);
    ~Texture() override;

    int width() const { return w_; }
    int height() const { return h_; }
    Size size() const { return {static_cast<float>(w_), static_cast<float>(h_)}; }
    const std::string& name() const { return name_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Every pixel has alpha 255 (worked out once, here): renderers may copy it instead of
    // blending.
    bool opaque() const { return opaque_; }

    // Renderer-owned upload of this texture (one renderer at a time). The deleter runs when the
    // texture dies or when another renderer replaces the handle.
    void* rendererHandle(const void* renderer) const {
        return renderer == handleOwner_ ? handle_ : nullptr;
    }
    void setRendererHandle(const void* renderer, void* handle,
                           std::function<void(void*)> deleter) const;

private:
    int w_, h_;
    std::vector<std::uint8_t> pixels_;
    std::string name_;
    bool opaque_ = false;
    mutable const void* handleOwner_ = nullptr;
    mutable void* handle_ = nullptr;
    mutable std::function<void(void*)> deleter_;
};

// A rectangle of a texture with its trim data: what a sprite shows.
struct SpriteFrame {
    Ptr<Texture> texture;
    Rect rect;          // in texture pixels, origin top-left of the picture
    Vec2 offset;        // centre of the trimmed rect minus centre of the original, y up
    Size originalSize;  // untrimmed size: the sprite's content size
};

}  // namespace eng
