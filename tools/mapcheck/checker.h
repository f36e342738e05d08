// Checker: the map checker's verdicts. One segment alone, or two in the order the game may
// chain them, climbed at every phase of the game's 0.1 s step (which decides where the next
// segment lands) and, for seams, with the first segment placed late by up to one step of a
// fast jump. A climb passes only if it passes in every case.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace tools::mapcheck {

struct ItemSizes;
struct Segment;

struct CheckOptions {
    float maxTilt = 0.6f;
    double reaction = 0.15;
    std::size_t maxStates = 150000;
    unsigned threads = 0;  // 0: one per hardware thread
};

struct ClimbVerdict {
    bool ok = false;
    double slack = 0;  // ok and measured: least time left on the tightest jump of the best way
    float gap = 0;     // the height climbed by that jump
    std::string why;   // not ok: where the climb ends and what ends it
};

// Climbs `segments` (one, or two in order). With `measure`, also finds the most forgiving
// way (the one whose tightest jump leaves the most time) and reports its tightest jump.
ClimbVerdict checkClimb(std::span<const Segment* const> segments, const ItemSizes& sizes,
                        const CheckOptions& options, bool measure);

// A run's first segment as a launch through it leaves it: its magnets and balloons alone (their
// effects outlast the launch; everything else is left below, and its coins only add money,
// which never makes a climb harder). Labelled "any" when nothing is left: it then stands in for
// every such segment.
Segment launchedThrough(const Segment& s);

// Climbs the start of a run: the launch through `segments` (the run's first three, or four), to
// the bottom row of the segment after them, at every phase of the 0.1 s step.
ClimbVerdict checkStart(std::span<const Segment* const> segments, const ItemSizes& sizes,
                        const CheckOptions& options);

struct SegmentLine {
    std::string label;
    ClimbVerdict verdict;
};

struct SeamLine {
    std::string from, to;
    ClimbVerdict verdict;
};

// A run's start: its first segment ("any" for the stand-in: one whose launch leaves only money
// behind), then the two the launch lands in.
struct StartLine {
    std::string first, second, third;
    ClimbVerdict verdict;
};

struct Report {
    std::vector<SegmentLine> segments;
    std::vector<SeamLine> seams;
    std::vector<StartLine> starts;
    int segmentsOk = 0, seamsOk = 0, startsOk = 0;
    bool ok() const {
        return segmentsOk == static_cast<int>(segments.size()) &&
               seamsOk == static_cast<int>(seams.size()) &&
               startsOk == static_cast<int>(starts.size());
    }
};

// Every segment alone, every ordered pair of two different segments as a seam, and every start
// of a run: each ordered pair of two different segments after the launch, behind the stand-in
// first segment and behind each segment whose launch leaves an effect (a magnet or a balloon).
// Segments with static faults are marked in `broken` (by index) and fail without a climb.
Report checkAll(std::span<const Segment> segments, const std::vector<bool>& broken,
                const ItemSizes& sizes, const CheckOptions& options);

// "map7: ok  tightest gap 310 pt  slack 0.42 s" or "map7: FAIL  <why>".
std::string formatSegment(const SegmentLine& line);
std::string formatSeam(const SeamLine& line);
// "start any -> map14 -> map12: FAIL  <why>".
std::string formatStart(const StartLine& line);
std::string formatSummary(const Report& report);

}  // namespace tools::mapcheck
