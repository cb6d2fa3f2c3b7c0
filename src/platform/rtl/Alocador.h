#pragma once

// The program's allocator setting, called once at start-up before any thread. A signed document,
// a report or a dataset reopened frees a few hundred KB to a few MB at once and takes them again
// at once for the next one; with glibc's defaults the heap gives them back to the system and
// asks for them again every time (system calls and page faults, which cost more the busier the
// machine). So:
// - the heap keeps 16 MB of freed memory at its top (M_TOP_PAD) and gives back only what
//   exceeds 64 MB there (M_TRIM_THRESHOLD);
// - blocks up to 32 MB come from the heap, not each from a mapping of its own made and undone
//   around every use (M_MMAP_THRESHOLD; any of these settings turns off glibc's own adjustment
//   of that threshold, which otherwise stays at 128 KB).
// The price is memory: a process keeps up to 64 MB it no longer uses. No effect off glibc.

// Any C library header defines __GLIBC__; without one before the test below, a file that
// includes this header first compiled the settings out.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

inline void ConfiguraAlocadorPrograma()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}
