// The stage whose services the asset functions use. Calling them without a live stage is a
// programming error: it is reported and the program stops, rather than crashing later.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/scene/stage.h"

namespace eng::detail {

inline Stage& liveStage(std::string_view caller) {
    Stage* s = Stage::current();
    if (s == nullptr) {
        log::error("assets", std::string(caller) + " needs a live Stage");
        std::abort();
    }
    return *s;
}

}  // namespace eng::detail
