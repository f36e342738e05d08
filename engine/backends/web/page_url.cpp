/*
 * Accepts an address by its length, its characters, its scheme and the first character after that,
 * without parsing the rest.
 */
#include "engine/backends/web/page_url.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace eng {
namespace {

constexpr std::size_t kMaxUrl = 2048;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
        // The casts matter because std::tolower is undefined for a negative char.
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool isWebPageUrl(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrl) return false;
    // Printable ASCII only: spaces, control characters and raw non-ASCII bytes are refused
    // (a real address carries them percent-encoded).
    if (!std::all_of(url.begin(), url.end(), [](char c) { return c > 0x20 && c < 0x7f; }))
        return false;
    std::string_view rest;
    // At most one scheme can match, since after "http" one needs a colon and the other an s.
    for (std::string_view scheme : std::array<std::string_view, 2>{"http://", "https://"}) {
        if (startsWithNoCase(url, scheme)) rest = url.substr(scheme.size());
    }
    // Empty both when no scheme matched and when nothing follows it; front() below needs a
    // character.
    if (rest.empty()) return false;
    const char first = rest.front();
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':' &&
           first != '\\';
}

}  // namespace eng
