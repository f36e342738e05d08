// How widgets hold their own pictures: as child nodes below every other child (z = kLookZ,
// in the order they were added), stretched to the widget's content size.
#pragma once

#include <limits>

#include "engine/scene/node.h"

namespace eng::detail {

inline constexpr int kLookZ = std::numeric_limits<int>::min();

// Places `picture` at the widget's lower-left corner and scales it to cover `box`.
inline void stretchTo(Node& picture, Size box) {
    const Size own = picture.contentSize();
    picture.setAnchor({0, 0});
    picture.setPosition({0, 0});
    picture.setScale(own.width > 0 ? box.width / own.width : 1.0f,
                     own.height > 0 ? box.height / own.height : 1.0f);
}

}  // namespace eng::detail
