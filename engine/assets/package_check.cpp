/*
 * Compares listed files with the size and CRC-32 recorded for them and gathers the faults as lines
 * of text. checkPackedFiles walks the list and asks faultOf about each entry; an empty answer
 * means the file matched, so the fault text doubles as the verdict. Files are read whole, one at a
 * time, and the size is compared before the checksum, so a cut file is reported with both sizes
 * rather than as damaged.
 */
#include "engine/assets/package_check.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "engine/core/log.h"

namespace eng {
namespace {

constexpr std::string_view kTag = "ASSETS";

// zlib takes lengths as uInt: long spans go in slices.
constexpr std::size_t kCrcSlice = std::numeric_limits<uInt>::max();

void addLine(std::string* error, std::string_view line) {
    if (error == nullptr) return;
    if (!error->empty()) error->push_back('\n');
    error->append(line);
}

// The fault of one file, or "" when it is what the build packed.
std::string faultOf(const FileSystem& files, const PackedFile& f) {
    Result<std::vector<std::byte>> bytes = files.readBytes(f.path);
    if (!bytes) return bytes.error().message;
    const std::vector<std::byte>& b = bytes.value();
    if (b.size() != f.size) {
        return makeError(kTag, f.path,
                         log::format("%zu bytes, the build packed %llu", b.size(),
                                     static_cast<unsigned long long>(f.size)))
            .message;
    }
    if (crc32Of(b) != f.crc32)
        return makeError(kTag, f.path, "damaged (its contents differ from what the build packed)")
            .message;
    return {};
}

}  // namespace

std::uint32_t crc32Of(std::span<const std::byte> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // An empty span skips the loop and yields 0, the start value zlib gives.
    for (std::size_t at = 0; at < bytes.size(); at += kCrcSlice) {
        const std::size_t n = std::min(kCrcSlice, bytes.size() - at);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at), static_cast<uInt>(n));
    }
    return static_cast<std::uint32_t>(crc);
}

bool checkPackedFiles(const FileSystem& files, std::span<const PackedFile> packed,
                      std::string* error) {
    int faults = 0;
    for (const PackedFile& f : packed) {
        const std::string fault = faultOf(files, f);
        if (fault.empty()) continue;
        // Counting goes on past the limit: with 10 faulty files, 8 are named and the closing line
        // says 2 more.
        if (++faults <= kNamedPackageFaults) addLine(error, fault);
    }
    if (faults > kNamedPackageFaults)
        addLine(error, makeError(kTag, "",
                                 log::format("and %d more damaged or missing files",
                                             faults - kNamedPackageFaults))
                           .message);
    return faults == 0;
}

}  // namespace eng
