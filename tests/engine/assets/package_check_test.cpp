// The package check: files as the build packed them pass; a missing, cut or changed file is
// named with its fault, and a package damaged all over is named in a few lines, not hundreds.
#include "engine/assets/package_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/assets/asset_test_support.h"

namespace eng {
namespace {

using test::TempAssets;

// CRC-32's published check value: the CRC of the nine bytes "123456789".
constexpr std::string_view kCheckText = "123456789";
constexpr std::uint32_t kCheckCrc = 0xcbf43926u;

TEST(PackageCheck, TheCrcIsZlibsCrc32) {
    EXPECT_EQ(crc32Of(std::as_bytes(std::span(kCheckText))), kCheckCrc);
    EXPECT_EQ(crc32Of({}), 0u);
}

TEST(PackageCheck, EachFaultyFileIsNamedWithItsFault) {
    struct Case {
        const char* what;
        std::string_view written;  // the file's contents on disk; empty: not there at all
        std::string expected;      // the error, "" when the file passes
    };
    const Case cases[] = {
        {"as packed", kCheckText, ""},
        {"missing", {}, "FS: maps/a.tmx: not found in "},
        {"cut short", "12345", "ASSETS: maps/a.tmx: 5 bytes, the build packed 9"},
        {"grown", "1234567890", "ASSETS: maps/a.tmx: 10 bytes, the build packed 9"},
        {"same size, one byte changed", "123456780",
         "ASSETS: maps/a.tmx: damaged (its contents differ from what the build packed)"},
    };
    const PackedFile packed[] = {{"maps/a.tmx", kCheckText.size(), kCheckCrc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempAssets root;
        if (!c.written.empty()) root.write("maps/a.tmx", c.written);
        const FileSystem files({root.root()});
        std::string error;
        EXPECT_EQ(checkPackedFiles(files, packed, &error), c.expected.empty());
        if (c.expected.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << error;
        }
    }
}

TEST(PackageCheck, APackageDamagedAllOverNamesAFewFilesAndCountsTheRest) {
    TempAssets root;
    std::vector<std::string> names;
    for (int i = 0; i < kNamedPackageFaults + 3; ++i) names.push_back(log::format("f%02d", i));
    std::vector<PackedFile> packed;
    for (const std::string& n : names) {
        root.write(n, "damaged!!");  // nine bytes like kCheckText, other contents
        packed.push_back({n, kCheckText.size(), kCheckCrc});
    }
    root.write("good", kCheckText);
    packed.push_back({"good", kCheckText.size(), kCheckCrc});
    const FileSystem files({root.root()});

    std::string error;
    EXPECT_FALSE(checkPackedFiles(files, packed, nullptr));
    EXPECT_FALSE(checkPackedFiles(files, packed, &error));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= error.size();) {
        const std::size_t eol = std::min(error.find('\n', at), error.size());
        lines.push_back(error.substr(at, eol - at));
        at = eol + 1;
    }
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kNamedPackageFaults) + 1) << error;
    EXPECT_EQ(lines.front().rfind("ASSETS: f00: damaged", 0), 0u) << lines.front();
    EXPECT_EQ(lines.back(), "ASSETS: and 3 more damaged or missing files");
}

}  // namespace
}  // namespace eng
