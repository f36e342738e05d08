// BeginEvent: one reported start of touching between the hero and an edge box.
#pragma once

#include <compare>
#include <vector>

namespace bench {

struct BeginEvent {
    long frame;
    int box;
    // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads the defaulted comparison
    auto operator<=>(const BeginEvent&) const = default;
};

using BeginLog = std::vector<BeginEvent>;

}  // namespace bench
