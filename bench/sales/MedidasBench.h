#pragma once

// The figures the sales benchmarks print from their rounds.

#include <algorithm>
#include <cstdlib>
#include <vector>

// The middle time of the rounds (the upper one of an even count).
inline double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The rounds a benchmark runs: ORVALEK_BENCH_ROUNDS (at least 3), else its default.
inline int RodadasBench(int padrao)
{
    const char *r = std::getenv("ORVALEK_BENCH_ROUNDS");
    return r ? std::max(3, std::atoi(r)) : padrao;
}
