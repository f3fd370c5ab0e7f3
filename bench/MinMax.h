#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

inline double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
inline double Slowest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// Adds the fastest and the slowest repetition to the aggregates a run reports beside the median,
// so scripts/bench can print the spread.
inline void ReportMinMax(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ComputeStatistics("min", Fastest);
    benchmark->ComputeStatistics("max", Slowest);
}
