/*
 * Derives summary figures from the list of runs and writes them, with the session's counters, into
 * one JSON object. Nothing is cached, so each call reflects the records as they stand.
 */
#include "sim/RunStats.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace sim {

// Sorts a copy, so the runs stay in playing order. Runs of 10, 40 and 20 s give 20; a fourth of 30
// s gives (20 + 30) / 2 = 25.
double RunStats::medianRunSeconds() const {
    if (runs.empty()) return 0;
    std::vector<double> s;
    for (const RunRecord& r : runs) s.push_back(r.seconds);
    std::sort(s.begin(), s.end());
    const std::size_t n = s.size();
    return n % 2 == 1 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

// The search starts at 0, which is also the answer without runs.
int RunStats::bestHeight() const {
    int best = 0;
    for (const RunRecord& r : runs) best = std::max(best, r.height);
    return best;
}

std::string RunStats::toJson() const {
    nlohmann::json j;
    j["runs"] = runs.size();
    j["medianRunSeconds"] = medianRunSeconds();
    j["bestHeight"] = bestHeight();
    j["deaths"] = {{"fall", fallDeaths}, {"spike", spikeDeaths}};
    j["revives"] = revives;
    j["replays"] = replays;
    nlohmann::json items = nlohmann::json::array();
    // Kinds never touched are left out, so a position in the list says nothing and each entry
    // carries its own kind number.
    for (std::size_t k = 0; k < touched.size(); ++k)
        if (touched[k] > 0)
            items.push_back(
                {{"kind", k}, {"name", std::string(ITEM_NAMES[k])}, {"count", touched[k]}});
    j["itemsTouched"] = items;
    // "placed" counts repeats of a map; "distinct" and "maps" come from the set, so each index
    // appears once, in ascending order.
    j["segments"] = {{"placed", segments}, {"distinct", maps.size()}, {"maps", maps}};
    j["frames"] = frames;
    j["gameSeconds"] = gameSeconds;
    j["wallSeconds"] = wallSeconds;
    nlohmann::json list = nlohmann::json::array();
    for (const RunRecord& r : runs) {
        list.push_back({{"seconds", r.seconds},
                        {"height", r.height},
                        {"score", r.score},
                        {"coins", r.coins},
                        {"money", r.money},
                        {"deaths", {{"fall", r.fallDeaths}, {"spike", r.spikeDeaths}}},
                        {"revives", r.revives},
                        {"segments", r.segments},
                        {"end", r.end}});
    }
    j["runList"] = list;
    j["faults"] = faults;
    return j.dump();
}

}  // namespace sim
