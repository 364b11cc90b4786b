#include "extract/PdfDocumentInfo.h"

#include "core/Failure.h"
#include "core/NativePath.h"
#include "dumptool/DocumentInfo.h"
#include "dumptool/DocumentSummary.h"
#include "dumptool/PageSize.h"
#include "dumptool/PdfObjects.h"
#include "extract/DocumentDates.h"
#include "extract/PdfVersion.h"
#include "extract/RegularFile.h"
#include "extract/XmpMetadata.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QFile>

#include <cmath>
#include <new>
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
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

// One document as its fields are read: the information dictionary and the XMP packet are each
// looked up once, when a field first needs them.
class DocumentReading
{
public:
    explicit DocumentReading(const OpenDocument& document)
        : m_document(document)
    { }

    QPDF& pdf() const { return *m_document.pdf; }
    bool locked() const { return m_document.locked; }

    // The text of the information dictionary's entry (see entryText); nothing without one.
    std::optional<QString> infoText(const char* key)
    {
        if (!m_infoRead) {
            m_infoRead = true;
            try {
                m_info = findDocumentInfo(pdf(), m_document.bytes);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception&) {
                // Damaged beyond what qpdf repairs on its way: the XMP may still give the details.
            }
        }
        return entryText(m_info, key);
    }

    const XmpDetails& xmp()
    {
        if (!m_xmp)
            m_xmp = xmpOf(pdf());
        return *m_xmp;
    }

    // The information dictionary's date, else the XMP one, as ISO 8601 text.
    QString date(const char* infoKey, QString XmpDetails::*xmpDate)
    {
        const QString fromInfo = isoOfPdfDate(infoText(infoKey).value_or(QString()));
        return fromInfo.isEmpty() ? isoOfXmpDate(xmp().*xmpDate) : fromInfo;
    }

private:
    const OpenDocument& m_document;
    bool m_infoRead = false;
    QPDFObjectHandle m_info;
    std::optional<XmpDetails> m_xmp;
};

// The encryption method of an encryption dictionary of the standard security handler, or
// nothing for one it does not know.
QString standardMethod(QPDFObjectHandle encrypt)
{
    QPDFObjectHandle version = entryOf(encrypt, "/V");
    const long long v = version.isInteger() ? version.getIntValue() : 0;
    QPDFObjectHandle length = entryOf(encrypt, "/Length");
    const long long bits = length.isInteger() ? length.getIntValue() : 40;
    if (v == 1)
        return QStringLiteral("RC4 40-bit");
    if (v == 2 || v == 3)
        return QStringLiteral("RC4 %1-bit").arg(bits);
    if (v == 4 || v == 5) {
        // The method of the filter that strings and streams use.
        QPDFObjectHandle filterName = entryOf(encrypt, "/StmF");
        QPDFObjectHandle filter = filterName.isName()
            ? entryOf(entryOf(encrypt, "/CF"), filterName.getName())
            : QPDFObjectHandle::newNull();
        QPDFObjectHandle method = entryOf(filter, "/CFM");
        if (method.isNameAndEquals("/AESV3"))
            return QStringLiteral("AES-256");
        if (method.isNameAndEquals("/AESV2"))
            return QStringLiteral("AES-128");
        if (method.isNameAndEquals("/V2")) {
            QPDFObjectHandle filterLength = entryOf(filter, "/Length");
            // Given in bytes by the filter, though some writers give bits.
            long long filterBits = filterLength.isInteger() ? filterLength.getIntValue() * 8 : 128;
            if (filterBits > 256)
                filterBits /= 8;
            return QStringLiteral("RC4 %1-bit").arg(filterBits);
        }
        if (v == 5)
            return QStringLiteral("AES-256");
    }
    return {};
}

// "AES-256; user password", "RC4 40-bit; owner password only", "certificate"; nothing for a
// document without encryption. A document has a user password when it could not be opened
// without one, or when the password it was opened with is its user password.
QString encryptionOf(DocumentReading& document)
{
    QPDFObjectHandle encrypt = entryOf(document.pdf().getTrailer(), "/Encrypt");
    if (!encrypt.isDictionary())
        return {};
    if (!entryOf(encrypt, "/Filter").isNameAndEquals("/Standard"))
        return QStringLiteral("certificate");
    QString method = standardMethod(encrypt);
    if (method.isEmpty())
        method = QStringLiteral("unknown method");
    return method
        + (document.locked() || !document.pdf().getTrimmedUserPassword().empty()
                ? QStringLiteral("; user password")
                : QStringLiteral("; owner password only"));
}

// The sizes the page size is named after, in millimetres, portrait.
struct NamedSize
{
    const char* name;
    double width;
    double height;
};
constexpr NamedSize kNamedSizes[] = {
    { "A0", 841, 1189 },
    { "A1", 594, 841 },
    { "A2", 420, 594 },
    { "A3", 297, 420 },
    { "A4", 210, 297 },
    { "A5", 148, 210 },
    { "A6", 105, 148 },
    { "B4", 250, 353 },
    { "B5", 176, 250 },
    { "Letter", 215.9, 279.4 },
    { "Legal", 215.9, 355.6 },
    { "Tabloid", 279.4, 431.8 },
    { "Executive", 184.15, 266.7 },
};
constexpr double kNamedSizeTolerance = 2; // millimetres, either way

// "210 x 297 mm (A4)", "297 x 210 mm (A4)" when turned, "100 x 100 mm"; "; sizes vary" after it
// when a page differs from the first.
QString pageSizeOf(DocumentReading& document)
{
    const std::optional<PageSizes> sizes = readPageSizes(document.pdf());
    if (!sizes)
        return {};
    const double width = sizes->first.width * 25.4 / 72;
    const double height = sizes->first.height * 25.4 / 72;
    QString text = QStringLiteral("%1 x %2 mm").arg(qRound64(width)).arg(qRound64(height));
    for (const NamedSize& named : kNamedSizes) {
        const auto near
            = [](double a, double b) { return std::fabs(a - b) <= kNamedSizeTolerance; };
        if ((near(width, named.width) && near(height, named.height))
            || (near(width, named.height) && near(height, named.width))) {
            text += QStringLiteral(" (%1)").arg(QLatin1String(named.name));
            break;
        }
    }
    if (sizes->vary)
        text += QStringLiteral("; sizes vary");
    return text;
}

// "PDF/A-2b", "PDF/A-4": the part the XMP claims, with its conformance level in lower case.
QString pdfaClaim(DocumentReading& document)
{
    const XmpDetails& xmp = document.xmp();
    if (xmp.pdfaPart.isEmpty())
        return {};
    return QStringLiteral("PDF/A-") + xmp.pdfaPart + xmp.pdfaConformance.toLower();
}

QString pdfuaClaim(DocumentReading& document)
{
    const QString part = document.xmp().pdfuaPart;
    return part.isEmpty() ? QString() : QStringLiteral("PDF/UA-") + part;
}

// The version the XMP names, else the information dictionary's /GTS_PDFXVersion ("PDF/X-1:2001").
QString pdfxClaim(DocumentReading& document)
{
    const QString fromXmp = document.xmp().pdfxVersion;
    return fromXmp.isEmpty() ? document.infoText("/GTS_PDFXVersion").value_or(QString()).trimmed()
                             : fromXmp;
}

QString yesOrNo(bool yes)
{
    return yes ? QStringLiteral("yes") : QStringLiteral("no");
}

QPDFObjectHandle catalogEntry(DocumentReading& document, const char* key)
{
    return entryOf(document.pdf().getTrailer().getKey("/Root"), key);
}

// A name tree of the catalog's /Names with any entry or branch.
bool hasNames(DocumentReading& document, const char* tree)
{
    QPDFObjectHandle root = entryOf(catalogEntry(document, "/Names"), tree);
    return itemCount(entryOf(root, "/Names")) > 0 || itemCount(entryOf(root, "/Kids")) > 0;
}

QString taggedOf(DocumentReading& document)
{
    QPDFObjectHandle marked = entryOf(catalogEntry(document, "/MarkInfo"), "/Marked");
    return yesOrNo(marked.isBool() && marked.getBoolValue());
}

QString linearizedOf(DocumentReading& document)
{
    return yesOrNo(document.pdf().isLinearized());
}

// The form says it holds signatures (/SigFlags bit 1).
QString signedOf(DocumentReading& document)
{
    QPDFObjectHandle flags = entryOf(catalogEntry(document, "/AcroForm"), "/SigFlags");
    return yesOrNo(flags.isInteger() && (flags.getIntValue() & 1) != 0);
}

QString formsOf(DocumentReading& document)
{
    QPDFObjectHandle form = catalogEntry(document, "/AcroForm");
    return yesOrNo(itemCount(entryOf(form, "/Fields")) > 0 || !entryOf(form, "/XFA").isNull());
}

QString attachmentsOf(DocumentReading& document)
{
    return yesOrNo(hasNames(document, "/EmbeddedFiles"));
}

// Document-level scripts, or a script run when the document opens.
QString javaScriptOf(DocumentReading& document)
{
    QPDFObjectHandle opening = catalogEntry(document, "/OpenAction");
    return yesOrNo(
        hasNames(document, "/JavaScript") || entryOf(opening, "/S").isNameAndEquals("/JavaScript"));
}

// The code that reads each document field, by the header of its property in the catalogue.
struct FieldReader
{
    const char* field;
    QString (*read)(DocumentReading& document);
    // Read from the trailer alone, so also of a document opened locked.
    bool fromTrailer = false;
};

const FieldReader kFieldReaders[] = {
    { "Title", [](DocumentReading& d) { return d.infoText("/Title").value_or(d.xmp().title); } },
    { "Author", [](DocumentReading& d) { return d.infoText("/Author").value_or(d.xmp().author); } },
    { "Subject",
        [](DocumentReading& d) { return d.infoText("/Subject").value_or(d.xmp().subject); } },
    { "Keywords",
        [](DocumentReading& d) { return d.infoText("/Keywords").value_or(d.xmp().keywords); } },
    { "Document Created",
        [](DocumentReading& d) { return d.date("/CreationDate", &XmpDetails::createDate); } },
    { "Document Modified",
        [](DocumentReading& d) { return d.date("/ModDate", &XmpDetails::modifyDate); } },
    { "Encryption", encryptionOf, true },
    { "Page Size", pageSizeOf },
    { "PDF/A", pdfaClaim },
    { "PDF/UA", pdfuaClaim },
    { "PDF/X", pdfxClaim },
    { "Tagged", taggedOf },
    { "Linearized", linearizedOf },
    { "Signed", signedOf },
    { "Forms", formsOf },
    { "Attachments", attachmentsOf },
    { "JavaScript", javaScriptOf },
};

} // namespace

DocumentInfo readDocumentInfo(const OpenDocument& document, const QStringList& fields)
{
    DocumentReading reading(document);
    DocumentInfo read;
    for (const FieldReader& reader : kFieldReaders) {
        const QString field = QString::fromLatin1(reader.field);
        if ((!fields.isEmpty() && !fields.contains(field))
            || (document.locked && !reader.fromTrailer))
            continue;
        QString value;
        try {
            value = reader.read(reading);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // Objects damaged beyond what qpdf repairs fail only the values read from them.
        }
        if (!value.isEmpty())
            read.insert(field, value);
    }
    return read;
}

DocumentInfo readDocumentInfo(
    const QString& path, const QStringList& fields, const QString& password)
{
    {
        QFile file;
        openRegularFile(file, path);
    }
    const std::string input = nativePath(path).toStdString();
    try {
        // Opened and its information dictionary found as the dump program does, so both read
        // the same documents the same way.
        const QByteArray given = password.toUtf8();
        return readDocumentInfo(
            openDocument(input, password.isEmpty() ? nullptr : given.constData()), fields);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Not a PDF, or not one qpdf can open without a password: at most what the trailer tells.
    }
    try {
        if (std::optional<OpenDocument> locked = openLocked(input))
            return readDocumentInfo(*locked, fields);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) { }
    return {};
}
