#include "engine/scene/texture.h"

#include <utility>

namespace eng {

Texture::Texture(int width, int height, std::vector<std::uint8_t> pixels, std::string name)
    : w_(width), h_(height), pixels_(std::move(pixels)), name_(std::move(name)) {}

Texture::~Texture() {
    if (handle_ && deleter_) deleter_(handle_);
}

void Texture::setRendererHandle(const void* renderer, void* handle, std::function<void(void*)> deleter) const {
    if (handle_ && deleter_) deleter_(handle_);
    handleOwner_ = renderer;
    handle_ = handle;
    deleter_ = std::move(deleter);
}

}  // namespace eng
