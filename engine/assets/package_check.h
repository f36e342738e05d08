// The integrity of an asset package a build made (the browser's one file of assets): the build
// lists every file it packed with its size and CRC-32, and the program compares the files it
// finds with that list in one pass over their bytes, decoding nothing. A missing, cut or
// changed file is named; a file that passes holds exactly what the build packed, so decoding
// can wait until each asset is first needed.
// Reads through the given FileSystem only; no state of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/assets/file_system.h"

namespace eng {

struct PackedFile {
    std::string_view path;  // asset path, "common/help.png"
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;  // zlib's CRC-32 of the whole file
};

// At most this many faulty files are named one by one; the rest are counted in one more line.
inline constexpr int kNamedPackageFaults = 8;

// The CRC-32 (zlib's, as Python's zlib.crc32) of bytes.
std::uint32_t crc32Of(std::span<const std::byte> bytes);

// True when every listed file is there with its size and checksum. Otherwise *error (when
// given) receives one line per faulty file, e.g.
//   "ASSETS: map/map3.tmx: damaged (its contents differ from what the build packed)"
//   "ASSETS: common/help.png: 1200 bytes, the build packed 1300"
//   "FS: common/ready.png: not found in /assets"
// and, past kNamedPackageFaults files, "ASSETS: and N more damaged or missing files".
bool checkPackedFiles(const FileSystem& files, std::span<const PackedFile> packed,
                      std::string* error);

}  // namespace eng
