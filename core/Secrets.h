#pragma once

// What a program does while it holds a password: it leaves no core file when it crashes, and
// no program of another user (nor one that is not its parent) may trace it or read its memory.
// Plain C++, so that the helpers without Qt use it too.

#include <cstddef>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

// From now until the program ends: a program started afterwards holds its own.
inline void holdSecrets()
{
#if defined(__linux__)
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

// Overwrites the bytes in a way the compiler does not leave out.
inline void wipeBytes(void* data, std::size_t size)
{
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}
