#include "engine/tilemap/detail/xml_values.h"

#include <charconv>
#include <cmath>

namespace eng::tmx {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::int64_t> parseInt(std::string_view text) {
    std::string_view t = trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view text) {
    std::string_view t = trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

Result<int> intAttribute(const pugi::xml_node& n, const char* name, int lo, int hi,
                         std::optional<int> fallback) {
    pugi::xml_attribute a = n.attribute(name);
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

Result<double> realAttribute(const pugi::xml_node& n, const char* name, double fallback) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return fallback;
    auto v = parseReal(a.value());
    if (!v)
        return Error{"<" + std::string(n.name()) + "> '" + name + "' = '" + a.value() +
                     "' is not a number"};
    return *v;
}

}  // namespace eng::tmx
