#pragma once

// The program's allocator setting, called once at start-up before any thread: the heap keeps
// 16 MB of freed memory at its top instead of giving it back to the system after each large
// release. A signed document frees a few hundred KB at once; with the default the heap shrinks
// and grows again for every document (system calls and page faults that cost more the busier
// the machine). No effect off glibc.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

inline void ConfiguraAlocadorPrograma()
{
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
#endif
}
