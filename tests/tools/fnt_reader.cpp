/*
 * Splits BMFont text into lines, and each line into a tag and key=value fields, then sorts the
 * fields by tag into an FntFile. Header lines keep their values as text, while glyph and kerning
 * lines are turned into numbers. Malformed tokens, missing numeric keys and unknown tags are
 * recorded as test failures and reading goes on, so one run can show several faults.
 */
#include "tests/tools/fnt_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tools::test {

namespace {

std::map<std::string, std::string> fieldsOf(std::istringstream& in) {
    std::map<std::string, std::string> out;
    std::string token;
    while (in >> token) {
        const auto eq = token.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << "token without '=': " << token;
            continue;
        }
        std::string value = token.substr(eq + 1);
        // Quoted values may hold spaces.
        if (!value.empty() && value.front() == '"') {
            // The stream splits at spaces, so face="Quick Sand" arrives as two tokens and is
            // joined again here. The size test keeps a lone opening quote from counting as its own
            // closing one. A run of spaces inside the quotes comes back as a single space.
            while (value.size() < 2 || value.back() != '"') {
                std::string more;
                if (!(in >> more)) break;
                value += " " + more;
            }
            value = value.substr(1, value.size() - 2);
        }
        out[token.substr(0, eq)] = value;
    }
    return out;
}

// A missing key fails the test and yields 0, so reading can go on. Text that does not start with a
// number makes stoi throw.
int intOf(const std::map<std::string, std::string>& f, const std::string& key) {
    auto it = f.find(key);
    if (it == f.end()) {
        ADD_FAILURE() << "missing key " << key;
        return 0;
    }
    return std::stoi(it->second);
}

}  // namespace

FntFile readFnt(const std::string& text) {
    FntFile file;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string tag;
        in >> tag;
        const auto f = fieldsOf(in);
        if (tag == "info" || tag == "common" || tag == "page") {
            file.header[tag] = f;
        } else if (tag == "chars") {
            file.charsCount = intOf(f, "count");
        } else if (tag == "char") {
            file.chars.push_back({static_cast<char32_t>(intOf(f, "id")), intOf(f, "x"),
                                  intOf(f, "y"), intOf(f, "width"), intOf(f, "height"),
                                  intOf(f, "xoffset"), intOf(f, "yoffset"), intOf(f, "xadvance")});
            // Glyphs are accepted on page 0 only, matching fonts that have a single page.
            EXPECT_EQ(f.at("page"), "0");
        } else if (tag == "kernings") {
            file.kerningsCount = intOf(f, "count");
        } else if (tag == "kerning") {
            file.kernings.push_back({static_cast<char32_t>(intOf(f, "first")),
                                     static_cast<char32_t>(intOf(f, "second")),
                                     intOf(f, "amount")});
        } else {
            ADD_FAILURE() << "unknown line: " << line;
        }
    }
    return file;
}

}  // namespace tools::test
