// Comparison report: runs the registered Google Benchmarks and then prints how ours compares
// with a peer (a speed ratio with its goal) or with an absolute budget, one line per goal.
//
// Times are CPU time per iteration, taken from the median aggregate when the run has
// repetitions (else from the single run). Both sides of a ratio run in the same process, so
// a noisy machine slows both. The exit code is 0 even when a goal is missed (a benchmark is a
// measurement, not a test); it is non-zero only when a benchmark failed or a name is missing.
#pragma once

#include <span>
#include <string>

namespace bench {

// `ours` should be at least `minRatio` times faster than `peer`.
struct RatioGoal {
    std::string label;
    std::string ours;  // full benchmark name, e.g. "BM_Ours/100"
    std::string peer;
    double minRatio;
};

// `name` should take at most `maxNs` nanoseconds per iteration.
struct BudgetGoal {
    std::string label;
    std::string name;
    double maxNs;
};

// Runs the benchmarks selected on the command line and prints the goals whose benchmarks ran.
int runAndReport(int argc, char** argv, std::span<const RatioGoal> ratios,
                 std::span<const BudgetGoal> budgets = {});

}  // namespace bench
