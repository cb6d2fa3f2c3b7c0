#pragma once

// The figures of a benchmark that alternates its two sides round by round: each side's median
// time and the rounds' median, least and greatest ratio, as Google Benchmark counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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

// Runs two sides round by round, each press timed alone, the side that goes first changing every
// round (a change of the machine's load weighs on one round's pair, not on every figure of one
// side); each round on stderr, then the figures above under ladoA + "_ms" and ladoB + "_ms". A
// benchmark using it runs with UseManualTime (each round counts its two presses).
inline void ExecutaRodadasAlternadas(benchmark::State &state, const std::string &ladoA,
                                     const std::function<void()> &a, const std::string &ladoB,
                                     const std::function<void()> &b)
{
    std::vector<double> tempos[2];
    std::vector<double> razoes;
    int rodada = 0;
    for (auto _ : state) {
        double tempo[2] = {0, 0};
        for (int passo = 0; passo < 2; ++passo) {
            const int lado = rodada % 2 == 0 ? passo : 1 - passo;
            const auto t0 = std::chrono::steady_clock::now();
            (lado == 0 ? a : b)();
            tempo[lado] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        }
        tempos[0].push_back(tempo[0]);
        tempos[1].push_back(tempo[1]);
        razoes.push_back(tempo[0] / tempo[1]);
        std::fprintf(stderr, "rodada %d: %s %.2f ms, %s %.2f ms, %.2fx\n", rodada + 1,
                     ladoA.c_str(), tempo[0], ladoB.c_str(), tempo[1], razoes.back());
        state.SetIterationTime((tempo[0] + tempo[1]) / 1000.0);
        ++rodada;
    }
    RegistraRodadasAlternadas(state, ladoA + "_ms", tempos[0], ladoB + "_ms", tempos[1], razoes);
}
