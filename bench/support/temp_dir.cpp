/*
 * Holds a folder only if both the lookup and mkdtemp succeed; otherwise path_ stays empty and
 * nothing is removed.
 */
#include "bench/support/temp_dir.h"

#include <cstdlib>

#include <string>
#include <system_error>

namespace bench {

TempDir::TempDir() {
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (base / "updraft-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace bench
