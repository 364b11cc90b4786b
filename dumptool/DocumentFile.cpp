/*
 * Jumps from one '%' to the next with memchr and checks the four bytes after each, so the search
 * makes one pass over the window.
 */
#include "dumptool/DocumentFile.h"

#include <cstring>

size_t findPdfHeader(std::string_view bytes)
{
    const std::string_view window = bytes.substr(0, headerSearchLimit);
    const char* const end = window.data() + window.size();
    for (const char* at = window.data(); at < end;) {
        at = static_cast<const char*>(std::memchr(at, '%', size_t(end - at)));
        if (!at)
            break;
        // OR-ing 0x20 folds upper case to lower ('P' 0x50 becomes 'p' 0x70); end - at >= 5 keeps
        // at[4] inside the window.
        if (end - at >= 5 && (at[1] | 0x20) == 'p' && (at[2] | 0x20) == 'd' && (at[3] | 0x20) == 'f'
            && at[4] == '-')
            return size_t(at - window.data());
        ++at;
    }
    return std::string_view::npos;
}
