/*
 * Turns a run's counters into indented JSON text and writes it to a file, returning failures as a
 * Result.
 */
#include "engine/backends/headless/run_report.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace eng {

std::string RunReport::toJson() const {
    // Keeps the keys in the order they are added.
    nlohmann::ordered_json j;
    j["frames"] = frames;
    // A sum of frame steps: two seconds of frames read 2, not 1.9999999999999978.
    j["gameSeconds"] = std::round(gameSeconds * 1e9) / 1e9;
    j["wallSeconds"] = wallSeconds;
    return j.dump(2) + "\n";
}

Result<void> RunReport::write(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return makeError("REPORT", file.string(), "cannot open for writing");
    out << toJson();
    // Closing flushes buffered text, so a full disk may show only now; hence the check comes after
    // it.
    out.close();
    if (!out) return makeError("REPORT", file.string(), "cannot write");
    return {};
}

}  // namespace eng
