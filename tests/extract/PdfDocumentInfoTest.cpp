#include "extract/PdfDocumentInfo.h"
#include "core/Failure.h"

#include "tests/support/TestPdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <map>
#include <optional>

namespace
{
const char* const kXmpTitleAndAuthor
    = "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">XMP title</rdf:li></rdf:Alt></dc:title>"
      "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

const char* const kXmpSubjectAndKeywords
    = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Keywords=\"XMP keywords\">"
      "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">XMP subject</rdf:li></rdf:Alt>"
      "</dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";

// The bytes of a string literal, NULs included.
template <size_t N> std::string raw(const char (&text)[N])
{
    return std::string(text, N - 1);
}

struct Source
{
    std::map<std::string, std::string> info; // raw string bytes; no dictionary when empty
    std::optional<QByteArray> xmp;
    bool compressXmp = false;
};

// A one-page PDF made with qpdf, streams written as they are given.
QByteArray makePdf(const Source& source)
{
    QPDF pdf;
    pdf.emptyPDF();
    if (!source.info.empty()) {
        QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
        for (const auto& [key, bytes] : source.info)
            info.replaceKey(key, QPDFObjectHandle::newString(bytes));
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    }
    if (source.xmp) {
        QByteArray data = *source.xmp;
        QPDFObjectHandle filter = QPDFObjectHandle::newNull();
        if (source.compressXmp) {
            data = qCompress(data).mid(4); // the zlib stream after Qt's length
            filter = QPDFObjectHandle::newName("/FlateDecode");
        }
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf, data.toStdString());
        stream.replaceStreamData(data.toStdString(), filter, QPDFObjectHandle::newNull());
        // qpdf's writer stores a stream typed /Metadata uncompressed.
        if (!source.compressXmp)
            stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        pdf.getRoot().replaceKey("/Metadata", stream);
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(
        reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// The four text details; empty for none.
struct TextDetails
{
    QString title;
    QString author;
    QString subject;
    QString keywords;
};

struct InfoCase
{
    const char* name;
    QByteArray bytes;
    TextDetails expected;
};

void expectInfo(const DocumentInfo& info, const TextDetails& expected, const char* name)
{
    EXPECT_EQ(info.value("Title"), expected.title) << name;
    EXPECT_EQ(info.value("Author"), expected.author) << name;
    EXPECT_EQ(info.value("Subject"), expected.subject) << name;
    EXPECT_EQ(info.value("Keywords"), expected.keywords) << name;
}
} // namespace

TEST(PdfDocumentInfo, InfoDictionaryFirstThenXmp)
{
    const std::map<std::string, std::string> allInfo { { "/Title", "Info title" },
        { "/Author", "Info author" }, { "/Subject", "Info subject" },
        { "/Keywords", "Info keywords" } };
    const TextDetails fromInfo { "Info title", "Info author", "Info subject", "Info keywords" };
    const QByteArray plain = makePdf({ allInfo, {} });
    const QByteArray compressed = makePdf({ {}, QByteArray(kXmpTitleAndAuthor), true });
    ASSERT_FALSE(compressed.contains("XMP title")); // the stream stayed compressed
    QByteArray lowerCase = plain;
    lowerCase.replace(0, 5, "%pdf-");
    // The trailer names the dictionary with a wrong generation number.
    QByteArray wrongGeneration = plain;
    const QRegularExpression reference(QStringLiteral("/Info (\\d+) 0 R"));
    const QRegularExpressionMatch match = reference.match(QString::fromLatin1(plain));
    ASSERT_TRUE(match.hasMatch());
    wrongGeneration.replace(match.capturedStart(), match.capturedLength(),
        QStringLiteral("/Info %1 3 R").arg(match.captured(1)).toLatin1());
    // The dictionary is stored under another generation than the trailer names.
    QByteArray storedGeneration = plain;
    storedGeneration.replace("\n" + match.captured(1).toLatin1() + " 0 obj",
        "\n" + match.captured(1).toLatin1() + " 1 obj");
    ASSERT_NE(storedGeneration, plain);

    // The broken stream below gets its filter written in.
    ASSERT_TRUE(
        makePdf({ { { "/Title", "Info title" } }, QByteArray("x") }).contains("/Subtype /XML"));
    const InfoCase cases[] = {
        { "info only", plain, fromInfo },
        { "info before xmp", makePdf({ allInfo, QByteArray(kXmpTitleAndAuthor) }), fromInfo },
        { "xmp only", makePdf({ {}, QByteArray(kXmpTitleAndAuthor) }),
            { "XMP title", "Ann; Bo", "", "" } },
        { "compressed xmp", compressed, { "XMP title", "Ann; Bo", "", "" } },
        // Only an entry that is missing (or null) is taken from the XMP; an empty one is empty.
        { "empty entry", makePdf({ { { "/Title", "" } }, QByteArray(kXmpTitleAndAuthor) }),
            { "", "Ann; Bo", "", "" } },
        { "null entry",
            makePdf({ { { "/Title", "xxxx" }, { "/Author", "" } }, QByteArray(kXmpTitleAndAuthor) })
                .replace("/Title (xxxx)", "/Title null  "),
            { "XMP title", "", "", "" } },
        { "xmp subject and keywords",
            makePdf({ { { "/Title", "Info title" } }, QByteArray(kXmpSubjectAndKeywords) }),
            { "Info title", "", "XMP subject", "XMP keywords" } },
        { "broken xmp",
            makePdf({ { { "/Author", "Info author" } }, QByteArray(kXmpTitleAndAuthor).left(300) }),
            { "", "Info author", "", "" } },
        // A metadata stream that inflates beyond 4 MiB is not read; the Info still counts.
        { "inflating xmp",
            makePdf({ { { "/Author", "Info author" } },
                QByteArray(kXmpTitleAndAuthor) + QByteArray(4 << 20, ' '), true }),
            { "", "Info author", "", "" } },
        { "broken compressed xmp",
            makePdf({ { { "/Title", "Info title" } }, QByteArray("x\x9c garbage"), false })
                .replace("/Subtype /XML", "/Filter /FlateDecode /Subtype /XML"),
            { "Info title", "", "", "" } },
        // Text strings: UTF-16BE, UTF-16LE, UTF-8 with their marks, PDFDocEncoding.
        { "encodings",
            makePdf({ { { "/Title", raw("\xfe\xff\x00\xdc\x00-\x4e\x2d") },
                          { "/Author", raw("\xff\xfeL\0i\0s\0\x20\x20") },
                          { "/Subject", "\xef\xbb\xbf\xc3\xa4-\xe2\x82\xac" },
                          { "/Keywords", "\xe4\xa0" } },
                {} }),
            { QString::fromUtf8("\xc3\x9c-\xe4\xb8\xad"), QString::fromUtf8("Lis\xe2\x80\xa0"),
                QString::fromUtf8("\xc3\xa4-\xe2\x82\xac"),
                QString::fromUtf8("\xc3\xa4\xe2\x82\xac") } },
        // Bytes before the header, within the first kilobyte.
        { "byte-order mark", "\xef\xbb\xbf" + plain, fromInfo },
        { "mail header", "Content-Type: application/pdf\r\n\r\n" + plain, fromInfo },
        { "lower-case header", lowerCase, fromInfo },
        { "wrong generation", wrongGeneration, fromInfo },
        { "stored generation", storedGeneration, fromInfo },
        { "header after 1,100 bytes of junk", QByteArray(1100, ' ') + plain, fromInfo },
        // A damaged trailer chain fails the Info, not the XMP.
        { "earlier section beyond the end",
            makePdf({ {}, QByteArray(kXmpTitleAndAuthor) })
                .replace("trailer << ", "trailer << /Prev 99999 "),
            { "XMP title", "Ann; Bo", "", "" } },
        { "not a pdf", "Title (Info title)", {} },
        { "empty", "", {} },
    };
    QTemporaryDir dir;
    for (const InfoCase& infoCase : cases) {
        const QString path = dir.filePath(QString::fromLatin1(infoCase.name) + ".pdf");
        writeBytes(path, infoCase.bytes);
        expectInfo(readDocumentInfo(path), infoCase.expected, infoCase.name);
    }
}

TEST(PdfDocumentInfo, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    writeTestPdf(dir.filePath("a.pdf"), { { "/Title", "Linked" } });
    ASSERT_TRUE(QFile::link(dir.filePath("a.pdf"), dir.filePath("link.pdf")));
    EXPECT_EQ(readDocumentInfo(dir.filePath("link.pdf")).value("Title"), "Linked");

    const QString fifo = dir.filePath("fifo.pdf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.pdf")));
    for (const QString& path : { fifo, dir.filePath("zero.pdf"), dir.path() }) {
        try {
            readDocumentInfo(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const Failure& e) {
            EXPECT_STREQ(e.what(), "not a regular file");
        }
    }
    EXPECT_THROW(readDocumentInfo(dir.filePath("missing.pdf")), Failure);
}
