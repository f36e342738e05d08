/*
 * Turns base64 text into bytes with a 256-entry lookup table built at compile time. One pass skips
 * blanks, counts symbols and '=' signs and shifts six bits per symbol into an accumulator that
 * gives up a byte whenever eight are ready. The length and padding rules need the final counts, so
 * they are checked after the loop; empty text passes them and yields an empty vector.
 */
#include "engine/tilemap/detail/base64.h"

#include <array>
#include <cstdint>
#include <string>

namespace eng::tmx {
namespace {

constexpr std::uint8_t kNotBase64 = 0xFF;

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kNotBase64;
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return t;
}
constexpr auto kTable = makeTable();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

Result<std::vector<std::byte>> decodeBase64(std::string_view text) {
    std::vector<std::byte> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int bits = 0;
    size_t symbols = 0;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        std::uint8_t v = kTable[static_cast<unsigned char>(c)];
        // Once an '=' was seen, only more '=' or blanks may follow.
        if (v == kNotBase64 || padding > 0) {
            std::string what = v == kNotBase64 ? "invalid character" : "data after '=' padding";
            return Error{"bad base64: " + what + " at offset " + std::to_string(i)};
        }
        ++symbols;
        // Old bits shift out at the top harmlessly, since at most the lowest 12 are still needed.
        // For "QUI=", Q=16 and U=20 make 1044 with 12 bits; 1044 >> 4 is 65, and 4 bits wait for
        // I.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::byte>((acc >> bits) & 0xFF));
        }
    }
    // A lone symbol in the last group carries no whole byte; too much padding is malformed.
    if (symbols % 4 == 1 || padding > 2 || (padding > 0 && (symbols + padding) % 4 != 0)) {
        return Error{"bad base64: truncated or mis-padded text"};
    }
    return out;
}

}  // namespace eng::tmx
