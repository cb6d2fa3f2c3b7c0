#pragma once

#include <ctime>

// Milliseconds of CPU the test process has used since Start(). Limits on work that only
// computes (a decompression bomb stopped at its cap, a hostile document refused) are measured
// with it, so a machine busy with other processes does not fail them.
class TRelogioCpu
{
public:
    TRelogioCpu() { Start(); }
    void Start() { inicio_ = Agora(); }
    long long Elapsed() const { return (Agora() - inicio_) / 1000000; }

private:
    static long long Agora()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    }
    long long inicio_ = 0;
};
