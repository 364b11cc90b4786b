// The dump program's reading of a document over qpdf, and the dump it writes, for arbitrary
// bytes taken as a PDF file. Inputs of odd length are opened with the samples' password.
#include "dumptool/DocumentSummary.h"
#include "dumptool/DumpError.h"
#include "fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = FuzzFile::write(data, size);
    std::optional<std::string> password;
    if (size % 2 == 1)
        password = "folio";
    try {
        const DocumentSummary summary = readDocumentSummary(path, password);
        const std::string dump = formatDump(summary);
        // One value per line: every control character in a value is written as a reference.
        size_t lines = 0;
        for (const char c : dump) {
            if (c == '\n')
                ++lines;
            else if ((unsigned char)c < 0x20 || c == 0x7F)
                std::abort();
        }
        // The page count's line is there when the count is known.
        if (lines
            != 3 * summary.info.size() + size_t(bool(summary.ids[0])) + size_t(bool(summary.ids[1]))
                + size_t(bool(summary.pageCount)))
            std::abort();
        if (summary.pageCount && *summary.pageCount < 0)
            std::abort();
    } catch (const DumpError&) {
    } catch (const std::bad_alloc&) {
        // A document whose reading ran out of memory: the program says so and ends.
    }
    return 0;
}
