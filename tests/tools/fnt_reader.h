// A small reader of BMFont text files for the tests: it parses what the writer produced so
// the tests can compare it field by field, independent of the engine's own reader.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/common/bmfont_writer.h"

namespace tools::test {

struct FntFile {
    std::map<std::string, std::map<std::string, std::string>> header;  // info, common, page
    std::vector<BMFontChar> chars;
    std::vector<BMFontKerning> kernings;
    int charsCount = -1;
    int kerningsCount = -1;
};

// Fails the calling test (gtest ADD_FAILURE) on a line it cannot read.
FntFile readFnt(const std::string& text);

}  // namespace tools::test
