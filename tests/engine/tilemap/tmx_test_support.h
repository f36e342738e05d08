// Builders for TMX test input: layer data in every encoding Tiled writes, produced here with
// the same libraries so each case is independent of a fixture file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng::tmxtest {

std::string base64(std::string_view bytes);
std::string littleEndian(const std::vector<std::uint32_t>& cells);
std::string zlibCompress(std::string_view raw);
std::string gzipCompress(std::string_view raw);
std::string zstdCompress(std::string_view raw);
std::string csv(const std::vector<std::uint32_t>& cells, int columns);
std::string xmlTiles(const std::vector<std::uint32_t>& cells);

}  // namespace eng::tmxtest
