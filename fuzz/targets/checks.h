// Helpers the fuzz targets share: splitting one input into several files, and checking the
// shape of a loader's error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"
#include "fuzz/targets/fuzz_targets.h"

namespace fuzz {

// Splits input into the map and its .tsx files (and other several-file inputs).
inline constexpr char kPartSeparator = '\0';

std::string_view asText(Input input);

// The parts of text between separators; always at least one (possibly empty) part.
std::vector<std::string_view> splitParts(std::string_view text, char separator);

// Empty when the error reads "<tag>: <file>: <fault>" with a non-empty fault, for one of
// the given tags, else a description of what is wrong with it.
Verdict checkError(const eng::Error& error, std::initializer_list<std::string_view> tags,
                   std::string_view file);

// A folder of this process for targets that need files, below $UPDRAFT_FUZZ_TMPDIR (a tmpfs,
// set by scripts/fuzz) or the system's temporary folder; removed with its contents at exit.
class TempDir final {
public:
    explicit TempDir(std::string_view prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Replaces the file's contents with bytes, creating its folders.
void writeFile(const std::filesystem::path& file, std::string_view bytes);

// Collects the first broken promise of a run.
class Checker final {
public:
    // Records `what` when cond is false (only the first failure is kept).
    void expect(bool cond, std::string_view what);
    void add(Verdict v);
    bool failed() const { return !verdict_.empty(); }
    Verdict take() { return std::move(verdict_); }

private:
    Verdict verdict_;
};

}  // namespace fuzz
