// TimeSpread: frame times taken one by one (steady clock), summed up as median, p99 and max,
// because a mean hides the frames a player feels. The clock read itself costs some tens of ns,
// which is part of every sample.
#pragma once

#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

namespace bench {

struct Spread {
    double medianNs = 0, p99Ns = 0, maxNs = 0, meanNs = 0;
    std::size_t samples = 0;
};

class TimeSpread final {
public:
    explicit TimeSpread(std::size_t reserve = 0) { ns_.reserve(reserve); }
    // Times fn() once.
    template <class Fn>
    void time(Fn&& fn) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const auto t1 = std::chrono::steady_clock::now();
        ns_.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    }
    void add(double ns) { ns_.push_back(ns); }
    Spread spread() const;
    // Counts the samples above `ns`.
    std::size_t over(double ns) const;

private:
    std::vector<double> ns_;
};

// The value at quantile q (0..1) of `values`, as Spread takes its median and p99: the one at
// index floor(q * n) once sorted. 0 for none.
double quantile(std::vector<double> values, double q);

// One line: label, median, p99, max and mean in µs (or ns when `nanoseconds`).
void printSpread(std::string_view label, const Spread& s, bool nanoseconds = false);

}  // namespace bench
