#pragma once

// The figures of a benchmark that alternates its two sides round by round: each side's median
// time and the rounds' median, least and greatest ratio, as Google Benchmark counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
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

// The rounds of a benchmark that alternates two sides: side A first on the even rounds, side B
// first on the odd ones, each timed alone in milliseconds, so that a change of the machine's
// load weighs on one round's pair rather than on every figure of one side. Each round is printed
// on stderr with its ratio A / B and sets the iteration's time (the two sides together);
// Registra gives the medians and the ratios' range as counters.
class TRodadasAlternadas
{
public:
    TRodadasAlternadas(std::string nomeA, std::string nomeB)
        : nomeA_(std::move(nomeA)), nomeB_(std::move(nomeB))
    {
    }

    template <class LadoA, class LadoB>
    void Rodada(benchmark::State &state, LadoA &&ladoA, LadoB &&ladoB)
    {
        Rodada(state, ladoA, ladoB, [] {});
    }

    // As above, with `preparo` run untimed before each side (e.g. undoing what the other side
    // wrote).
    template <class LadoA, class LadoB, class Preparo>
    void Rodada(benchmark::State &state, LadoA &&ladoA, LadoB &&ladoB, Preparo &&preparo)
    {
        Rodada(state, ladoA, ladoB, preparo, preparo);
    }

    // As above, with each side's own untimed preparation.
    template <class LadoA, class LadoB, class PreparoA, class PreparoB>
    void Rodada(benchmark::State &state, LadoA &&ladoA, LadoB &&ladoB, PreparoA &&preparoA,
                PreparoB &&preparoB)
    {
        double tempo[2] = {0, 0};
        for (int passo = 0; passo < 2; ++passo) {
            const int lado = rodada_ % 2 == 0 ? passo : 1 - passo;
            if (lado == 0)
                preparoA();
            else
                preparoB();
            const auto t0 = std::chrono::steady_clock::now();
            if (lado == 0)
                ladoA();
            else
                ladoB();
            tempo[lado] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
        }
        temposA_.push_back(tempo[0]);
        temposB_.push_back(tempo[1]);
        razoes_.push_back(tempo[0] / tempo[1]);
        std::fprintf(stderr, "rodada %d: %s %.1f ms, %s %.1f ms, %.2fx\n", rodada_ + 1,
                     nomeA_.c_str(), tempo[0], nomeB_.c_str(), tempo[1], razoes_.back());
        state.SetIterationTime((tempo[0] + tempo[1]) / 1000.0);
        ++rodada_;
    }

    void Registra(benchmark::State &state) const
    {
        RegistraRodadasAlternadas(state, nomeA_ + "_ms", temposA_, nomeB_ + "_ms", temposB_,
                                  razoes_);
    }

private:
    std::string nomeA_;
    std::string nomeB_;
    std::vector<double> temposA_;
    std::vector<double> temposB_;
    std::vector<double> razoes_;
    int rodada_ = 0;
};
