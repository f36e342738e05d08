// The address a web page may open for the player ("more games"): it comes from a build option
// or the page's query string, so anyone can put one in a link; only a plain http(s) address
// with a host is accepted (no javascript:, data:, blob: or file: that would run or read
// something in the game's origin, no spaces or control characters).
#pragma once

#include <string_view>

namespace eng {

// True for "http://host..." or "https://host..." (scheme in any case), at most 2048 bytes,
// printable ASCII only, a host that does not start with '/', '?', '#', '@' or ':'.
bool isWebPageUrl(std::string_view url);

}  // namespace eng
