// Helpers the fuzz targets share: splitting one input into several files, and checking the
// shape of a loader's error.
#pragma once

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
