#pragma once

// The figures the sales benchmarks print from their rounds.

#include <algorithm>
#include <vector>

// The middle time of the rounds (the upper one of an even count).
inline double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
