#include "extract/PdfDocumentInfo.h"

#include "core/Failure.h"
#include "dumptool/DocumentInfo.h"
#include "dumptool/DocumentSummary.h"
#include "extract/PdfVersion.h"
#include "extract/RegularFile.h"
#include "extract/XmpMetadata.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QFile>

#include <stdexcept>

namespace
{
// A decoded metadata stream larger than this is not read (a packet is some kilobytes, a few
// hundred with a thumbnail).
constexpr size_t kMaxPacket = 16 * 1024 * 1024;

// Collects a stream's decoded bytes, up to a limit.
class PacketBuffer : public Pipeline
{
public:
    PacketBuffer()
        : Pipeline("XMP packet", nullptr)
    { }

    void write(unsigned char const* data, size_t length) override
    {
        if (size_t(bytes.size()) + length > kMaxPacket)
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
    DocumentInfo read;
    try {
        QPDFObjectHandle info = findDocumentInfo(pdf, document.bytes);
        if (info.isDictionary())
            read = { textOf(info.getKey("/Title")), textOf(info.getKey("/Author")),
                textOf(info.getKey("/Subject")), textOf(info.getKey("/Keywords")) };
    } catch (const std::exception&) {
        // Damaged beyond what qpdf repairs on its way: the XMP may still give the details.
    }
    QString* const texts[] = { &read.title, &read.author, &read.subject, &read.keywords };
    bool complete = true;
    for (const QString* text : texts)
        complete = complete && !text->isEmpty();
    if (complete)
        return read;
    const XmpDetails xmp = xmpOf(pdf);
    const QString* const fallbacks[] = { &xmp.title, &xmp.author, &xmp.subject, &xmp.keywords };
    for (int i = 0; i < 4; ++i)
        if (texts[i]->isEmpty())
            *texts[i] = *fallbacks[i];
    return read;
}

DocumentInfo readDocumentInfo(const QString& path)
{
    {
        QFile file;
        openRegularFile(file, path);
    }
    try {
        // Opened and its information dictionary found as the dump program does, so both read
        // the same documents the same way.
        return readDocumentInfo(openDocument(QFile::encodeName(path).toStdString(), nullptr));
    } catch (const std::exception&) {
        // Not a PDF, or not one qpdf can open without a password: no document details.
        return {};
    }
}
