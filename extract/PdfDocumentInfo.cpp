#include "extract/PdfDocumentInfo.h"

#include "core/Failure.h"
#include "extract/PdfVersion.h"
#include "extract/RegularFile.h"
#include "extract/XmpMetadata.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QFile>

#include <cstdio>
#include <map>
#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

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

bool hasPdfHeader(QFile& file)
{
    return file.read(kPdfHeaderWindow).toLower().contains("%pdf-");
}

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

// The document information dictionary. Some producers refer to it with a generation number the
// object does not have (3 3 R for an object stored as 3 0 obj), which qpdf resolves to null; the
// object of that number is taken then.
QPDFObjectHandle infoOf(QPDF& pdf)
{
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    if (!info.isNull() || !info.isIndirect())
        return info;
    const int number = info.getObjectID();
    const std::map<QPDFObjGen, QPDFXRefEntry> table = pdf.getXRefTable();
    const auto entry = table.lower_bound(QPDFObjGen(number, 0));
    if (entry != table.end() && entry->first.getObj() == number)
        return pdf.getObject(entry->first);
    return info;
}

void open(QPDF& pdf, QFile& file, const QString& path)
{
#if defined(Q_OS_UNIX)
    // qpdf reads the very file that was checked.
    const int fd = ::dup(file.handle());
    FILE* stream = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (!stream) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot hand the file to qpdf");
    }
    std::rewind(stream);
    const QByteArray description = QFile::encodeName(path);
    pdf.processFile(description.constData(), stream, true);
#else
    Q_UNUSED(file);
    const QByteArray fileName = QFile::encodeName(path);
    pdf.processFile(fileName.constData());
#endif
}
} // namespace

DocumentInfo readDocumentInfo(const QString& path)
{
    QFile file;
    openRegularFile(file, path);
    // A large file that is not a PDF would make qpdf's recovery scan all of it.
    if (!hasPdfHeader(file))
        return {};
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        open(pdf, file, path);
        DocumentInfo document;
        QPDFObjectHandle info = infoOf(pdf);
        if (info.isDictionary())
            document = { textOf(info.getKey("/Title")), textOf(info.getKey("/Author")),
                textOf(info.getKey("/Subject")), textOf(info.getKey("/Keywords")) };
        QString* const texts[]
            = { &document.title, &document.author, &document.subject, &document.keywords };
        bool complete = true;
        for (const QString* text : texts)
            complete = complete && !text->isEmpty();
        if (complete)
            return document;
        const XmpDetails xmp = xmpOf(pdf);
        const QString* const fallbacks[] = { &xmp.title, &xmp.author, &xmp.subject, &xmp.keywords };
        for (int i = 0; i < 4; ++i)
            if (texts[i]->isEmpty())
                *texts[i] = *fallbacks[i];
        return document;
    } catch (const std::exception&) {
        return {};
    }
}
