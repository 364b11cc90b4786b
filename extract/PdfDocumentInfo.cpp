#include "extract/PdfDocumentInfo.h"

#include "core/Failure.h"
#include "dumptool/DocumentInfo.h"
#include "dumptool/DocumentSummary.h"
#include "dumptool/PdfObjects.h"
#include "extract/PdfVersion.h"
#include "extract/RegularFile.h"
#include "extract/XmpMetadata.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QFile>

#include <algorithm>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace
{

// Collects a stream's decoded bytes, up to the largest packet read: decoding stops there.
class PacketBuffer : public Pipeline
{
public:
    PacketBuffer()
        : Pipeline("XMP packet", nullptr)
    { }

    void write(unsigned char const* data, size_t length) override
    {
        if (size_t(bytes.size()) + length > kMaxXmpPacket)
            throw std::length_error("the metadata stream is too large");
        bytes.append(reinterpret_cast<const char*>(data), qsizetype(length));
    }
    void finish() override { }

    QByteArray bytes;
};

// qpdf decodes UTF-16 with either mark (UTF-16LE is not allowed, but some producers write it),
// UTF-8 with its mark and PDFDocEncoding.
QString textOf(QPDFObjectHandle value)
{
    return value.isString() ? QString::fromStdString(value.getUTF8Value()) : QString();
}

// The text of the dictionary's entry for the key, or nothing where it has no entry: a null value
// (a reference to no object among them) is no entry. Where the entry holds an empty string or no
// string, its text is empty, and that is the document's value.
std::optional<QString> entryText(QPDFObjectHandle dictionary, const char* key)
{
    QPDFObjectHandle value = entryOf(dictionary, key);
    if (value.isNull())
        return std::nullopt;
    return textOf(value);
}

XmpDetails xmpOf(QPDF& pdf)
{
    try {
        QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
        if (!metadata.isStream())
            return {};
        PacketBuffer packet;
        bool filtered = false;
        if (!metadata.pipeStreamData(&packet, &filtered, 0, qpdf_dl_generalized, true))
            return {};
        return parseXmp(packet.bytes);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

DocumentInfo readDocumentInfo(const OpenDocument& document)
{
    QPDF& pdf = *document.pdf;
    const char* const keys[] = { "/Title", "/Author", "/Subject", "/Keywords" };
    std::optional<QString> entries[std::size(keys)];
    try {
        QPDFObjectHandle info = findDocumentInfo(pdf, document.bytes);
        for (size_t i = 0; i < std::size(keys); ++i)
            entries[i] = entryText(info, keys[i]);
    } catch (const std::exception&) {
        // Damaged beyond what qpdf repairs on its way: the XMP may still give the details.
    }
    XmpDetails xmp;
    if (std::any_of(std::begin(entries), std::end(entries), [](const auto& e) { return !e; }))
        xmp = xmpOf(pdf);
    const QString fallbacks[] = { xmp.title, xmp.author, xmp.subject, xmp.keywords };
    DocumentInfo read;
    QString* const texts[] = { &read.title, &read.author, &read.subject, &read.keywords };
    for (size_t i = 0; i < std::size(keys); ++i)
        *texts[i] = entries[i].value_or(fallbacks[i]);
    return read;
}

DocumentInfo readDocumentInfo(const QString& path, const QString& password)
{
    {
        QFile file;
        openRegularFile(file, path);
    }
    try {
        // Opened and its information dictionary found as the dump program does, so both read
        // the same documents the same way.
        const QByteArray given = password.toUtf8();
        return readDocumentInfo(openDocument(QFile::encodeName(path).toStdString(),
            password.isEmpty() ? nullptr : given.constData()));
    } catch (const std::exception&) {
        // Not a PDF, or not one qpdf can open without a password: no document details.
        return {};
    }
}
