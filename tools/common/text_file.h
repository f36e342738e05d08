// Whole-file text output for the tools. The file is written under a temporary name and then
// renamed, so a failed run never leaves a half-written asset behind.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace tools {

eng::Result<void> writeTextFile(const std::string& path, std::string_view text);

}  // namespace tools
