// UTF-8 to code points, for character lists given on a command line. Malformed input (bad
// lead or continuation bytes, overlong forms, surrogates, values past U+10FFFF) is an error
// naming the byte offset.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/result.h"

namespace tools {

eng::Result<std::u32string> decodeUtf8(std::string_view text);

}  // namespace tools
