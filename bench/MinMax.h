#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

// Adds the fastest and the slowest repetition to the aggregates a run reports beside the median,
// so scripts/bench can print the spread.
inline void ReportMinMax(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ComputeStatistics("min",
                                 [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    benchmark->ComputeStatistics("max",
                                 [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
