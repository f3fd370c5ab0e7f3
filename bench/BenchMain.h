#pragma once

#include "support/TempCacheFolder.h"
#include "support/TempUserPlaces.h"

#include <benchmark/benchmark.h>

// BENCHMARK_MAIN with a cache folder of the run's own: the keys of the files a benchmark opens
// never reach the user's cache.
#define CARDIVEX_BENCHMARK_MAIN()                                                                                      \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        /* Home, XDG and data folders of the run's own, before anything looks for them; static, so they */             \
        /* outlive the running-copy lock a run holds to its end. */                                                    \
        static const TempUserPlaces places;                                                                            \
        const TempCacheFolder cache;                                                                                   \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                        \
            return 1;                                                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
