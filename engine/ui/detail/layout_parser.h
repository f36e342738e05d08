// Reading a layout file's JSON into a LayoutDesc, checking every field's type.
#pragma once

#include <string_view>

#include "engine/core/result.h"
#include "engine/ui/detail/layout_desc.h"

namespace eng::detail {

// Deepest accepted nesting of widgets.
inline constexpr int kMaxLayoutDepth = 64;

// `file` names errors: "LAYOUT: <file>: <fault>". Unknown keys are warned about and ignored.
Result<LayoutDesc> parseLayout(std::string_view json, std::string_view file);

}  // namespace eng::detail
