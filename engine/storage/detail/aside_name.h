// Where a file found unusable is moved aside: file.broken-<UTC timestamp>, with -2, -3, ...
// added when that name is taken. Used only by engine/storage.
#pragma once

#include <filesystem>

namespace eng::detail {

std::filesystem::path asideName(const std::filesystem::path& file);

}  // namespace eng::detail
