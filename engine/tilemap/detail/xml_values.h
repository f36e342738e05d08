// Strict reading of numbers from TMX attributes and text: the whole text must be a number
// in range, unlike pugixml's lenient as_int(). Errors carry only the fault.
#pragma once

#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace eng::tmx {

std::optional<std::int64_t> parseInt(std::string_view text);
std::optional<double> parseReal(std::string_view text);

// Integer attribute in [lo, hi]; absent -> fallback, or an error when there is none. Node is
// pugi::xml_node or FastNode (fast_xml.h), as for every reader here.
template <class Node>
Result<int> intAttribute(const Node& n, const char* name, int lo, int hi,
                         std::optional<int> fallback = std::nullopt) {
    auto a = n.attribute(name);
    auto where = [&] { return "<" + std::string(n.name()) + "> "; };
    if (!a) {
        if (fallback) return *fallback;
        return Error{where() + "lacks '" + name + "'"};
    }
    auto v = parseInt(a.value());
    if (!v) return Error{where() + "'" + name + "' = '" + a.value() + "' is not a whole number"};
    if (*v < lo || *v > hi) {
        return Error{where() + "'" + name + "' = " + std::to_string(*v) + " is out of range [" +
                     std::to_string(lo) + ", " + std::to_string(hi) + "]"};
    }
    return static_cast<int>(*v);
}

// Real attribute; absent -> fallback.
template <class Node>
Result<double> realAttribute(const Node& n, const char* name, double fallback) {
    auto a = n.attribute(name);
    if (!a) return fallback;
    auto v = parseReal(a.value());
    if (!v)
        return Error{"<" + std::string(n.name()) + "> '" + name + "' = '" + a.value() +
                     "' is not a number"};
    return *v;
}

}  // namespace eng::tmx
