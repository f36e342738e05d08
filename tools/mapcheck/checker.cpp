/*
 * Decides whether map segments can be climbed, alone, in ordered pairs and right after a launch,
 * and words the outcome as text. Each check builds a Stretch from its segments and runs
 * searchClimb for every phase of the game step, failing at the first phase without a way up.
 * checkAll lists all combinations, gives each its own slot in the report and lets worker threads
 * fill the slots; the passes are counted only once all workers have finished. The format functions
 * then turn the report into lines.
 */
#include "tools/mapcheck/checker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <thread>
#include <tuple>

#include "engine/core/log.h"
#include "tools/mapcheck/climb_search.h"
#include "tools/mapcheck/game_rules.h"
#include "tools/mapcheck/item_sizes.h"
#include "tools/mapcheck/segment.h"
#include "tools/mapcheck/stretch.h"

namespace tools::mapcheck {
namespace {

// How late a segment may land: a normal jump's eased move is fastest as it starts, at
// distance x pi/2 / its time a second; whatever the distance, that is about 126 points within
// one 0.1 s step (rounded up to a whole point), and half of it in between.
constexpr float kMostLate =
    static_cast<float>(static_cast<int>(std::numbers::pi / 2 * rules::kScreenHeight /
                                        rules::kSecondsPerScreen * rules::game::kTickSeconds) +
                       1);
// Zero has to stay first: checkClimb uses only the leading entry when there is a single segment.
constexpr float kLateShifts[] = {0, kMostLate / 2, kMostLate};
// The most forgiving way is looked for to this many seconds, each try within a budget of
// states: a try that runs out counts as no better way (the slack reported is then a floor).
constexpr double kSlackResolution = 0.01;
// Upper end of the bisection in checkClimb; no try asks for this much slack or more.
constexpr double kSlackCeiling = 4.0;
constexpr std::size_t kMeasureStates = 2000;
// A start that climbs does so within a few dozen states; a failing one would explore until its
// budget ends, and 150000 states of a start take about 10 GB: its budget is this, at most.
constexpr std::size_t kStartStates = 10000;

// The smallest slack along a way, with the height difference of the hop it belongs to.
struct Tight {
    double slack;
    float gap;
};

// The jump of a found way that leaves the least time.
Tight tightest(const std::vector<Hop>& path) {
    // Stays infinite when no hop has a finite slack, which formatSegment words as every jump met
    // while rising.
    Tight t{std::numeric_limits<double>::infinity(), 0};
    // Starts at 1 because a gap needs the hop before it. On equal slack the earlier hop is kept.
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i].slack < t.slack) t = {path[i].slack, path[i].height - path[i - 1].height};
    return t;
}

// "map21 row 6 col 0, 1, 2; map21 row 11 col 4", by segment and row.
std::string describeSpikes(const Stretch& stretch, std::vector<int> spikes) {
    // The tuple's order, segment then row then column, is also the sort order, which puts spikes
    // of one row next to each other for the grouping below.
    auto place = [&](int i) {
        const StretchItem& it = stretch.items()[static_cast<std::size_t>(i)];
        return std::tuple(it.segment, it.row, it.column);
    };
    std::sort(spikes.begin(), spikes.end(), [&](int a, int b) { return place(a) < place(b); });
    std::string out;
    // Start values that match no real place, so the first spike opens a group with its label and
    // row. Later spikes of the same row add only their column: columns 0, 1 and 2 of row 6 read
    // "row 6 col 0, 1, 2".
    int segment = -2, row = -1;
    for (int i : spikes) {
        const auto [seg, r, c] = place(i);
        if (seg != segment || r != row) {
            if (!out.empty()) out += "; ";
            out += stretch.segments()[static_cast<std::size_t>(seg)]->label +
                   eng::log::format(" row %d col %d", r, c);
            segment = seg;
            row = r;
        } else {
            out += eng::log::format(", %d", c);
        }
    }
    return out;
}

// Builds one line: the timing that failed, whether the state budget ran out, the highest item
// jumped off, then every reason the search recorded for getting no further. Several reasons can
// hold at once, as different ways up may end differently.
std::string describeFailure(const Stretch& stretch, const SearchResult& r, int phase, float shift) {
    std::string why;
    if (shift > 0)
        why +=
            eng::log::format("first segment placed %g points late, ", static_cast<double>(shift));
    why += eng::log::format("0.1 s step on frame %d of 6: ", phase);
    if (r.exhausted)
        why += eng::log::format("search gave up after %zu states (--max-states); ", r.states - 1);
    // A negative index means no item was ever jumped off, so there is no place to describe.
    if (r.highestItem < 0) return why + "no jump at all";
    why += "highest jump off " + stretch.describe(r.highestItem) + "; from there ";
    std::vector<std::string> ends;
    if (r.fellShort) ends.push_back("the fall ends before the next item is met");
    if (r.tooTight) ends.push_back("the next item comes too late");
    if (!r.killers.empty())
        ends.push_back(eng::log::format("spikes kill (no protection, fewer than %d coins",
                                        rules::kSpikePrice) +
                       std::string(r.enlarged ? ", the hero grown by a balloon" : "") +
                       "): " + describeSpikes(stretch, r.killers));
    if (ends.empty()) ends.push_back("nothing is met");
    for (std::size_t i = 0; i < ends.size(); ++i) why += (i ? "; " : "") + ends[i];
    return why;
}

SearchOptions searchOptions(const ItemSizes& sizes, const CheckOptions& options) {
    SearchOptions so;
    so.maxTilt = options.maxTilt;
    so.reaction = options.reaction;
    so.heroWidth = sizes.hero.width;
    so.heroHeight = sizes.hero.height;
    so.maxStates = options.maxStates;
    return so;
}

}  // namespace

// Every late shift is tried with every phase, and one failure settles the verdict, with that shift
// and phase in its text. With `measure` set, the slack reported is that of the worst timing, where
// each timing counts with the most forgiving way found for it.
ClimbVerdict checkClimb(std::span<const Segment* const> segments, const ItemSizes& sizes,
                        const CheckOptions& options, bool measure) {
    SearchOptions so = searchOptions(sizes, options);
    ClimbVerdict verdict;
    verdict.ok = true;
    verdict.slack = std::numeric_limits<double>::infinity();
    // A single segment is hardest placed on time (its target row is then farthest away).
    const std::span<const float> shifts = segments.size() > 1
                                              ? std::span<const float>(kLateShifts)
                                              : std::span<const float>(kLateShifts, 1);
    SearchSpace space;  // shared by the searches below
    for (float shift : shifts) {
        const Stretch stretch(segments, sizes, shift);
        for (int phase = 0; phase < rules::kTickFrames; ++phase) {
            so.phase = phase;
            // Reset for each phase, since the measuring below leaves its last trial value here.
            so.minSlack = 0;
            SearchResult r = searchClimb(stretch, so, space);
            if (!r.ok) {
                verdict.ok = false;
                verdict.why = describeFailure(stretch, r, phase, shift);
                return verdict;
            }
            if (!measure) continue;
            Tight best = tightest(r.path);
            // Bisects between the slack already reached and the ceiling. A success raises the
            // lower end to the found way's own tightest hop, which can lie above the midpoint; a
            // failure lowers hi. From slack 0, nine failures in a row narrow 4 s to about 0.008 s
            // and end the loop. An infinite slack, or one at the ceiling, skips it.
            double hi = kSlackCeiling;
            so.maxStates = std::min(options.maxStates, kMeasureStates);
            while (hi - best.slack > kSlackResolution) {
                so.minSlack = (best.slack + hi) / 2;
                SearchResult better = searchClimb(stretch, so, space);
                if (better.ok)
                    best = tightest(better.path);
                else
                    hi = so.minSlack;
            }
            // The full budget comes back for the next phase, whose first search decides between
            // pass and fail.
            so.maxStates = options.maxStates;
            // Keeps the minimum over all shifts and phases, together with its gap.
            if (best.slack < verdict.slack) {
                verdict.slack = best.slack;
                verdict.gap = best.gap;
            }
        }
    }
    return verdict;
}

// Like checkClimb, but without late shifts and without measuring, so one Stretch serves every
// phase and the verdict carries no measured slack.
ClimbVerdict checkStart(std::span<const Segment* const> segments, const ItemSizes& sizes,
                        const CheckOptions& options) {
    SearchOptions so = searchOptions(sizes, options);
    so.maxStates = std::min(options.maxStates, kStartStates);
    ClimbVerdict verdict;
    verdict.ok = true;
    SearchSpace space;
    // The launch places the segments after the first itself, as the game would at each phase.
    const Stretch stretch(segments, sizes, 0, StretchStart::Launch);
    for (int phase = 0; phase < rules::kTickFrames; ++phase) {
        so.phase = phase;
        const SearchResult r = searchClimb(stretch, so, space);
        if (!r.ok) {
            verdict.ok = false;
            verdict.why = describeFailure(stretch, r, phase, 0);
            return verdict;
        }
    }
    return verdict;
}

namespace {

bool outlastsLaunch(const SegmentItem& it) {
    return it.kind == Kind::Magnet || it.kind == Kind::Balloon;
}

}  // namespace

Segment launchedThrough(const Segment& s) {
    Segment kept{s.label, s.file, s.rows, {}};
    std::copy_if(s.items.begin(), s.items.end(), std::back_inserter(kept.items), outlastsLaunch);
    if (kept.items.empty()) kept = Segment{"any", "", s.rows, {}};
    return kept;
}

// `broken` needs one entry per segment, in the same order. Segments marked there are not searched;
// every combination that contains one gets a text saying so.
Report checkAll(std::span<const Segment> segments, const std::vector<bool>& broken,
                const ItemSizes& sizes, const CheckOptions& options) {
    Report report;
    // The column runs 29 regular maps in a shuffled order, map0, a new order, map0...: every
    // ordered pair of two different maps can meet.
    std::vector<std::pair<int, int>> pairs;
    const int n = static_cast<int>(segments.size());
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            if (a != b) pairs.emplace_back(a, b);
    // All report lines are created before the tasks start, in the order of pairs and starts. Each
    // task then writes only its own verdict through a reference, which needs no lock but forbids
    // resizing these vectors while workers run.
    for (const Segment& s : segments) report.segments.push_back({s.label, {}});
    for (auto [a, b] : pairs)
        report.seams.push_back({segments[static_cast<std::size_t>(a)].label,
                                segments[static_cast<std::size_t>(b)].label,
                                {}});
    // Starts: the first segment as the launch leaves it (-1: the empty stand-in).
    const Segment anyFirst{"any", "", rules::kMapRows, {}};
    std::vector<Segment> firsts;
    for (const Segment& s : segments) firsts.push_back(launchedThrough(s));
    std::vector<std::tuple<int, int, int>> starts;
    for (int f = -1; f < n; ++f) {
        if (f >= 0 && firsts[static_cast<std::size_t>(f)].items.empty()) continue;
        for (auto [a, b] : pairs)
            if (a != f && b != f) starts.emplace_back(f, a, b);
    }
    auto segmentAt = [&](int i) -> const Segment& {
        return i < 0 ? anyFirst : segments[static_cast<std::size_t>(i)];
    };
    // The search gets the thinned first segment, while the labels and the broken flag come from
    // the original at the same index.
    auto firstAt = [&](int i) -> const Segment& {
        return i < 0 ? anyFirst : firsts[static_cast<std::size_t>(i)];
    };
    for (auto [f, a, b] : starts)
        report.starts.push_back({segmentAt(f).label, segmentAt(a).label, segmentAt(b).label, {}});

    // One task per segment and per seam, shared out to worker threads.
    std::vector<std::function<void()>> tasks;
    tasks.reserve(segments.size() + pairs.size() + starts.size());
    for (int i = 0; i < n; ++i)
        tasks.push_back([&, i] {
            ClimbVerdict& v = report.segments[static_cast<std::size_t>(i)].verdict;
            if (broken[static_cast<std::size_t>(i)]) {
                v.why = "static faults (listed above)";
                return;
            }
            const Segment* one[] = {&segments[static_cast<std::size_t>(i)]};
            // Only single segments are measured; seams and starts just pass or fail, which saves
            // the repeated searches.
            v = checkClimb(one, sizes, options, true);
        });
    for (std::size_t k = 0; k < pairs.size(); ++k)
        tasks.push_back([&, k] {
            const auto [a, b] = pairs[k];
            ClimbVerdict& v = report.seams[k].verdict;
            for (int i : {a, b})
                if (broken[static_cast<std::size_t>(i)]) {
                    v.why = segments[static_cast<std::size_t>(i)].label + " has static faults";
                    return;
                }
            const Segment* two[] = {&segments[static_cast<std::size_t>(a)],
                                    &segments[static_cast<std::size_t>(b)]};
            v = checkClimb(two, sizes, options, false);
        });
    for (std::size_t k = 0; k < starts.size(); ++k)
        tasks.push_back([&, k] {
            const auto [f, a, b] = starts[k];
            ClimbVerdict& v = report.starts[k].verdict;
            for (int i : {f, a, b})
                if (i >= 0 && broken[static_cast<std::size_t>(i)]) {
                    v.why = segmentAt(i).label + " has static faults";
                    return;
                }
            const Segment* three[] = {&firstAt(f), &segmentAt(a), &segmentAt(b)};
            v = checkStart(three, sizes, options);
        });
    std::atomic<std::size_t> next{0};
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one
    // worker.
    unsigned workers =
        options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    {
        // Leaving this block joins the threads, so every verdict is written before the counting
        // below.
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < workers; ++t)
            pool.emplace_back([&] {
                // The atomic increment hands each index to exactly one worker, and a worker that
                // finishes early simply takes the next task.
                for (std::size_t k = next++; k < tasks.size(); k = next++) tasks[k]();
            });
    }
    for (const auto& s : report.segments) report.segmentsOk += s.verdict.ok ? 1 : 0;
    for (const auto& s : report.seams) report.seamsOk += s.verdict.ok ? 1 : 0;
    for (const auto& s : report.starts) report.startsOk += s.verdict.ok ? 1 : 0;
    return report;
}

std::string formatSegment(const SegmentLine& line) {
    const ClimbVerdict& v = line.verdict;
    if (!v.ok) return line.label + ": FAIL  " + v.why;
    // Infinity means no jump had a finite slack, so there is no tightest gap to print.
    if (std::isinf(v.slack)) return line.label + ": ok  every jump met while rising";
    return line.label + eng::log::format(": ok  tightest gap %.0f pt  slack %.2f s",
                                         static_cast<double>(v.gap), v.slack);
}

std::string formatSeam(const SeamLine& line) {
    const ClimbVerdict& v = line.verdict;
    return "seam " + line.from + " -> " + line.to + (v.ok ? ": ok" : ": FAIL  " + v.why);
}

std::string formatStart(const StartLine& line) {
    const ClimbVerdict& v = line.verdict;
    return "start " + line.first + " -> " + line.second + " -> " + line.third +
           (v.ok ? ": ok" : ": FAIL  " + v.why);
}

std::string formatSummary(const Report& report) {
    return eng::log::format("%d/%zu segments, %d/%zu seams, %d/%zu starts %s", report.segmentsOk,
                            report.segments.size(), report.seamsOk, report.seams.size(),
                            report.startsOk, report.starts.size(), report.ok() ? "ok" : "FAILED");
}

}  // namespace tools::mapcheck
