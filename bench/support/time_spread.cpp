/*
 * Summarises timing samples in nanoseconds as median, p99, maximum and mean, and prints them on
 * one line. Quantiles are picked from a sorted copy without interpolation, so each is a time that
 * was really measured.
 */
#include "bench/support/time_spread.h"

#include <algorithm>
#include <numeric>

namespace bench {
namespace {

double sortedQuantile(const std::vector<double>& sorted, double q) {
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

}  // namespace

Spread TimeSpread::spread() const {
    Spread s;
    s.samples = ns_.size();
    // Returns before back() and the division by the count.
    if (ns_.empty()) return s;
    std::vector<double> v = ns_;
    std::sort(v.begin(), v.end());
    s.medianNs = sortedQuantile(v, 0.5);
    s.p99Ns = sortedQuantile(v, 0.99);
    s.maxNs = v.back();
    s.meanNs = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    return s;
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return sortedQuantile(values, q);
}

std::size_t TimeSpread::over(double ns) const {
    return static_cast<std::size_t>(
        std::count_if(ns_.begin(), ns_.end(), [ns](double x) { return x > ns; }));
}

void printSpread(std::string_view label, const Spread& s, bool nanoseconds) {
    // Samples are in ns, so 1500 prints as 1.50 us.
    const double k = nanoseconds ? 1.0 : 1e-3;
    const char* unit = nanoseconds ? "ns" : "us";
    std::printf("%-44.*s median %9.2f %s  p99 %9.2f %s  max %10.2f %s  mean %9.2f %s  (%zu)\n",
                static_cast<int>(label.size()), label.data(), s.medianNs * k, unit, s.p99Ns * k,
                unit, s.maxNs * k, unit, s.meanNs * k, unit, s.samples);
}

}  // namespace bench
