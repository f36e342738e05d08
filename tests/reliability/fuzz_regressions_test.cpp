// Replays every saved fuzz input (fuzz/regressions: inputs that once broke a loader;
// fuzz/seeds: the corpus the fuzzers start from) through the same checks the fuzzers make,
// so a fixed fault stays fixed in every build, not only in the clang fuzz build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/targets/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

struct SavedInput {
    const fuzz::Target* target;
    fs::path file;
    std::string label;  // test name: <target>_<folder>_<file>, letters and digits only
    bool open = false;  // a finding not fixed yet (regressions/<target>/open)
};

// Names the case by its label in test listings (not the default byte dump).
void PrintTo(const SavedInput& in, std::ostream* os) { *os << in.label; }

std::vector<SavedInput> savedInputs() {
    std::vector<SavedInput> out;
    const fs::path root = fs::path(UPDRAFT_SOURCE_DIR) / "fuzz";
    for (const fuzz::Target& t : fuzz::targets()) {
        for (const char* folder : {"regressions", "regressions/open", "seeds"}) {
            const bool open = std::string_view(folder).ends_with("/open");
            const fs::path dir =
                open ? root / "regressions" / t.name / "open" : root / folder / t.name;
            if (!fs::is_directory(dir)) continue;
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(dir)) {
                if (e.is_regular_file() && e.path().filename() != "README.md")
                    files.push_back(e.path());
            }
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files) {
                std::string label =
                    std::string(t.name) + "_" + folder + "_" + f.filename().string();
                std::replace_if(
                    label.begin(), label.end(),
                    [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                out.push_back({&t, f, std::move(label), open});
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SavedFuzzInput : public testing::TestWithParam<SavedInput> {};

TEST_P(SavedFuzzInput, KeepsEveryLoaderPromise) {
    const SavedInput& in = GetParam();
    // Replaying an open finding would crash the sanitizer builds; it is listed, not run.
    if (in.open) GTEST_SKIP() << "open finding, not fixed yet: " << in.file;
    ASSERT_TRUE(fs::is_regular_file(in.file)) << in.file;
    const std::vector<std::uint8_t> bytes = readAll(in.file);
    EXPECT_EQ(in.target->run(bytes), "") << in.file;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, SavedFuzzInput, testing::ValuesIn(savedInputs()),
                         [](const testing::TestParamInfo<SavedInput>& i) { return i.param.label; });

// Every target has a corpus to start from, so no fuzzer starts blind.
TEST(FuzzSeeds, EveryTargetHasSeeds) {
    for (const fuzz::Target& t : fuzz::targets()) {
        const fs::path dir = fs::path(UPDRAFT_SOURCE_DIR) / "fuzz" / "seeds" / t.name;
        EXPECT_TRUE(fs::is_directory(dir) && !fs::is_empty(dir)) << dir;
    }
}

}  // namespace
