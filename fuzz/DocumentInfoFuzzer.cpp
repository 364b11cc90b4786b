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

// Every entry is a document field with a value (a text, or a time), or the fields left unread,
// one a line with why; a field left unread has no value.
void checkEntries(const DocumentInfo& info, const QStringList& fields)
{
    for (auto it = info.texts.cbegin(); it != info.texts.cend(); ++it) {
        if (it.value().isEmpty())
            fail("an empty value", it.key());
        if (it.key() == DetailsProtocol::Unread)
            continue;
        if (!fields.contains(it.key()))
            fail("not a document field", it.key());
    }
    for (auto it = info.times.cbegin(); it != info.times.cend(); ++it) {
        if (!it.value().isValid())
            fail("an invalid time", it.key());
        if (!fields.contains(it.key()) || info.texts.contains(it.key()))
            fail("a time that is no document time field", it.key());
    }
    for (const QString& line :
        info.texts.value(DetailsProtocol::Unread).split(u'\n', Qt::SkipEmptyParts)) {
        const QString field = line.section(QStringLiteral(": "), 0, 0);
        if (!fields.contains(field) || info.texts.contains(field) || info.times.contains(field))
            fail("left unread, yet not a field without a value", line);
    }
}

// The field's value alone: its text, or its time, with its offset.
DocumentInfo valueOf(const DocumentInfo& info, const QString& field)
{
    DocumentInfo value;
    if (info.texts.contains(field))
        value.texts.insert(field, info.texts.value(field));
    if (info.times.contains(field))
        value.times.insert(field, info.times.value(field));
    return value;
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
        if (!(valueOf(alone, field) == valueOf(info, field)))
            fail("a value that differs when asked alone", field);
        for (auto it = alone.texts.cbegin(); it != alone.texts.cend(); ++it) {
            if (it.key() != field && it.key() != DetailsProtocol::Unread)
                fail("a value not asked for", it.key());
        }
        for (auto it = alone.times.cbegin(); it != alone.times.cend(); ++it) {
            if (it.key() != field)
                fail("a value not asked for", it.key());
        }
    } catch (const std::bad_alloc&) {
        // A document whose reading ran out of memory: the reader says so and ends.
    }
    return 0;
}
