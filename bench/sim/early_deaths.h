// StretchJudge: whose fault an early death is. From the segments a run placed and its greatest
// height it finds the stretch the hero could climb no higher in (the start of the run: the
// launch through its first three segments, or four when it got into the fourth; later, the seam
// into the segment it had reached)
// and asks the map checker whether a player can climb that stretch: when not, the map is at
// fault; when so, the bot made the mistake. Verdicts are kept per stretch.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/sim/segment_trail.h"

namespace bench {

struct DeathCause {
    bool mapAtFault = false;
    std::string stretch;  // "start any -> map14 -> map12", "seam map3 -> map9"
    std::string why;      // the checker's reason when the map is at fault
};

class StretchJudge final {
public:
    // Reads the game's maps (map/map0.tmx ... map/map29.tmx) and item sizes; null with `error`.
    static std::unique_ptr<StretchJudge> load(std::string& error);
    ~StretchJudge();

    DeathCause judge(const std::vector<PlacedSegment>& placed, int greatestHeight);

private:
    struct Maps;
    explicit StretchJudge(std::unique_ptr<Maps> maps);
    std::unique_ptr<Maps> maps_;
    std::map<std::string, DeathCause> known_;
};

}  // namespace bench
