#pragma once

// The figures of a benchmark that alternates its two sides round by round: each side's median
// time and the rounds' median, least and greatest ratio, as Google Benchmark counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

// The middle value (the mean of the two middle ones of an even count); 0 for none.
inline double MedianaRodadas(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline void RegistraRodadasAlternadas(benchmark::State &state, const std::string &ladoA,
                                      const std::vector<double> &temposA, const std::string &ladoB,
                                      const std::vector<double> &temposB,
                                      const std::vector<double> &razoes)
{
    state.counters[ladoA] = MedianaRodadas(temposA);
    state.counters[ladoB] = MedianaRodadas(temposB);
    if (razoes.empty())
        return;
    state.counters["razao"] = MedianaRodadas(razoes);
    state.counters["razao_min"] = *std::min_element(razoes.begin(), razoes.end());
    state.counters["razao_max"] = *std::max_element(razoes.begin(), razoes.end());
}
