#pragma once

// The figures that the benchmarks of calls report: times in milliseconds,
// their mean and their percentiles.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace BenchFigures {

inline double Ms(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// The nearest-rank percentile (p in 0..100) of a non-empty sample.
inline double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

inline double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / static_cast<double>(values.size());
}

}  // namespace BenchFigures
