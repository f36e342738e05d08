// Building widget trees from a LayoutDesc: pictures and fonts are looked up here, so a
// missing one is reported with the widget that names it.
#pragma once

#include <string_view>

#include "engine/core/result.h"
#include "engine/ui/detail/layout_desc.h"
#include "engine/ui/widget.h"

namespace eng::detail {

// Needs a live Stage (frame, texture and font caches). `file` names errors.
Result<Ptr<Widget>> buildLayout(const LayoutDesc& desc, std::string_view file);

}  // namespace eng::detail
