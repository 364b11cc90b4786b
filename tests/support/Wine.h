#pragma once

#ifdef _WIN32
#include <windows.h>

// True when the tests run under Wine, which keeps names on a Unix file system (no name that is
// not text) and holds a Job Object's programs to none of its limits.
inline bool underWine()
{
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}
#endif
