/*
 * Runs the benchmarks through a reporter that prints as usual while collecting times, then
 * compares those times with the goals. Every time is converted to nanoseconds on arrival, so
 * benchmarks with different display units can be compared. The goal table is printed after all
 * runs are done, and goals without a recorded time are left out. A benchmark error, unlike a
 * missed goal, changes the exit code.
 */
#include "bench/support/comparison_report.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace bench {
namespace {

// Keeps the console output and remembers each benchmark's time per iteration in ns.
class RecordingReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) {
                // A failed run leaves no time behind, only this flag, which turns the exit code
                // into 1.
                failed_ = true;
                continue;
            }
            // The adjusted time is in the benchmark's own unit: 2.5 in microseconds becomes 2500
            // ns.
            const double ns = r.GetAdjustedCPUTime() * toNs(r.time_unit);
            if (r.run_type == Run::RT_Aggregate) {
                // Other aggregates, such as mean and stddev, are dropped so that they don't pass
                // for single runs.
                if (r.aggregate_name == "median") medians_[r.run_name.str()] = ns;
            } else {
                singles_[r.run_name.str()].push_back(ns);
            }
        }
    }
    // Median aggregate if there is one, else the median of the single runs; < 0 when absent.
    double nsPerIteration(const std::string& name) const {
        if (auto it = medians_.find(name); it != medians_.end()) return it->second;
        auto it = singles_.find(name);
        if (it == singles_.end() || it->second.empty()) return -1;
        // Sorts a copy, as the method is const and the runs stay in arrival order.
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        // An even count takes the upper middle: 10, 20, 30, 40 gives index 2, so 30.
        return v[v.size() / 2];
    }
    bool failed() const { return failed_; }

private:
    static double toNs(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kSecond: return 1e9;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kMicrosecond: return 1e3;
            case benchmark::kNanosecond: return 1;
        }
        return 1;
    }
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> singles_;
    bool failed_ = false;
};

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

int runAndReport(int argc, char** argv, std::span<const RatioGoal> ratios,
                 std::span<const BudgetGoal> budgets) {
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so whatever is left is a usage
    // error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool printedHeader = false;
    auto header = [&] {
        if (printedHeader) return;
        std::printf("\n%-34s %14s %14s %10s %10s  %s\n", "goal", "ours ns", "peer ns", "ratio",
                    "goal", "verdict");
        printedHeader = true;
    };
    for (const RatioGoal& g : ratios) {
        const double ours = reporter.nsPerIteration(g.ours);
        const double peer = reporter.nsPerIteration(g.peer);
        if (ours <= 0 || peer <= 0) continue;  // filtered out on the command line
        header();
        // Above 1 means ours is faster: 50 ns against a peer's 200 ns gives 4.0x.
        const double ratio = peer / ours;
        std::printf("%-34s %14.1f %14.1f %9.1fx %9.0fx  %s\n", g.label.c_str(), ours, peer, ratio,
                    g.minRatio, verdict(ratio >= g.minRatio));
    }
    for (const BudgetGoal& g : budgets) {
        const double ns = reporter.nsPerIteration(g.name);
        if (ns <= 0) continue;
        header();
        std::printf("%-34s %14.1f %14s %10s %8.0fns  %s\n", g.label.c_str(), ns, "-", "-", g.maxNs,
                    verdict(ns <= g.maxNs));
    }
    std::fflush(stdout);
    return reporter.failed() ? 1 : 0;
}

}  // namespace bench
