// Reading and writing PNG files as tools::Image, through SDL2_image. Any picture format SDL2_image
// reads is accepted on input and converted to straight-alpha RGBA8; output is always PNG.
// Errors are "PNG: <file>: <fault>".
#pragma once

#include <string>

#include "engine/core/result.h"
#include "tools/common/image.h"

namespace tools {

eng::Result<Image> loadPng(const std::string& path);
eng::Result<void> savePng(const Image& image, const std::string& path);

}  // namespace tools
