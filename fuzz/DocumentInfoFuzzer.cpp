// The document information reader over arbitrary bytes taken as a PDF file. Inputs of odd length
// are opened with the samples' password.
#include "extract/DetailsProtocol.h"
#include "extract/PdfDocumentInfo.h"
#include "extract/PropertyCatalogue.h"
#include "fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
[[noreturn]] void fail(const char* what, const QString& field)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(field));
    std::abort();
}

// Every entry is a document field with a value, or the fields left unread, one a line with why;
// a field left unread has no value.
void checkEntries(const DocumentInfo& info, const QStringList& fields)
{
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        if (it.value().isEmpty())
            fail("an empty value", it.key());
        if (it.key() == DetailsProtocol::Unread)
            continue;
        if (!fields.contains(it.key()))
            fail("not a document field", it.key());
    }
    for (const QString& line :
        info.value(DetailsProtocol::Unread).split(u'\n', Qt::SkipEmptyParts)) {
        const QString field = line.section(QStringLiteral(": "), 0, 0);
        if (!fields.contains(field) || info.contains(field))
            fail("left unread, yet not a field without a value", line);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = QString::fromStdString(FuzzFile::write(data, size));
    const QString password = size % 2 == 1 ? QStringLiteral("folio") : QString();
    static const QStringList fields = documentFields();
    try {
        // A readable regular file never fails: what cannot be read has no value.
        const DocumentInfo info = readDocumentInfo(path, {}, password);
        checkEntries(info, fields);
        // Each field is read from its own sources: asked alone, a field has the value it has
        // among all of them.
        const QString field = fields.at(qsizetype(size / 2 % size_t(fields.size())));
        const DocumentInfo alone = readDocumentInfo(path, { field }, password);
        checkEntries(alone, fields);
        if (alone.value(field) != info.value(field))
            fail("a value that differs when asked alone", field);
        for (auto it = alone.cbegin(); it != alone.cend(); ++it) {
            if (it.key() != field && it.key() != DetailsProtocol::Unread)
                fail("a value not asked for", it.key());
        }
    } catch (const std::bad_alloc&) {
        // A document whose reading ran out of memory: the reader says so and ends.
    }
    return 0;
}
