// The rows of an earlier run (--skip-done) over arbitrary bytes: every byte is a whole line or
// the cut one, and a line past its bound is refused, never read.
#include "batch/DoneRows.h"
#include "core/Failure.h"
#include "fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const DoneRows done(QString::fromStdString(FuzzFile::write(data, size)));
        if (done.fileSize() != qint64(size) || done.wholeLinesSize() > done.fileSize())
            std::abort();
        (void)done.holds(QStringLiteral("/a.pdf"));
    } catch (const Failure&) { }
    return 0;
}
