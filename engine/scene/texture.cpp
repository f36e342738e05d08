/*
 * Works out once whether a picture is fully opaque, and releases a renderer's handle through its
 * deleter on replacement or destruction.
 */
#include "engine/scene/texture.h"

#include <utility>

namespace eng {

Texture::Texture(int width, int height, std::vector<std::uint8_t> pixels, std::string name)
    : w_(width), h_(height), pixels_(std::move(pixels)), name_(std::move(name)) {
    const bool sized =
        w_ > 0 && h_ > 0 &&
        pixels_.size() == static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) * 4;
    bool solid = sized;
    // Alpha is every fourth byte (3, 7, 11); the scan stops at the first that is not 255. A
    // wrongly sized buffer counts as not opaque.
    for (std::size_t i = 3; solid && i < pixels_.size(); i += 4) solid = pixels_[i] == 255;
    opaque_ = solid;
}

Texture::~Texture() {
    if (handle_ && deleter_) deleter_(handle_);
}

void Texture::setRendererHandle(const void* renderer, void* handle,
                                std::function<void(void*)> deleter) const {
    if (handle_ && deleter_) deleter_(handle_);
    handleOwner_ = renderer;
    handle_ = handle;
    deleter_ = std::move(deleter);
}

}  // namespace eng
