/*
 * Builds a name beside the given file from a UTC time stamp and probes the disk until one is free;
 * it only picks the name and moves nothing.
 */
#include "engine/storage/detail/aside_name.h"

#include <ctime>
#include <string>
#include <system_error>

namespace eng::detail {
namespace {

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

}  // namespace

std::filesystem::path asideName(const std::filesystem::path& file) {
    std::error_code ec;
    const std::string base = file.string() + ".broken-" + utcStamp();
    std::filesystem::path target = base;
    // Links are not followed, so a dangling one counts as taken.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n)
        target = base + "-" + std::to_string(n);
    return target;
}

}  // namespace eng::detail
