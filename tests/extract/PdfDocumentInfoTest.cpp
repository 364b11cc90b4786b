/*
 * Tests readDocumentInfo, which gives a PDF's text details and dates from its Info dictionary and
 * its XMP metadata. Test documents come two ways: makePdf writes one through qpdf from a Source of
 * Info strings and an optional metadata stream, while onePage, pageTree and withXmp assemble raw
 * object text for rawPdf. Each table row is written to a file of its own and read back. A value
 * that damage keeps from being read comes out empty, with the reason under
 * DetailsProtocol::Unread. Only regular files, or links to them, are read; anything else throws
 * Failure.
 */
#include "extract/PdfDocumentInfo.h"
#include "core/Failure.h"
#include "extract/DetailsProtocol.h"

#include "tests/dumptool/TestDocument.h"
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
// A full XMP packet in xpacket lines, with dc:title "XMP title" and a dc:creator sequence of two
// names that the rows below expect joined as "Ann; Bo".
const char* const kXmpTitleAndAuthor
    = "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">XMP title</rdf:li></rdf:Alt></dc:title>"
      "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
      "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

// A packet without xpacket lines: the subject is a dc:description element, the keywords a
// pdf:Keywords attribute on the description itself, so both forms must be read.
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
    // N counts the literal's closing NUL, so N - 1 bytes are taken. Building from a length keeps
    // embedded NULs, which the UTF-16 rows need; a plain const char* would end at the first one.
    return std::string(text, N - 1);
}

struct Source
{
    std::map<std::string, std::string> info; // raw string bytes; no dictionary when empty
    std::optional<QByteArray> xmp;
    // When set, the packet is deflated and its stream marked /FlateDecode, so its text cannot be
    // found in the written bytes.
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
        // The dictionary goes in as an indirect object, so the trailer refers to it as "/Info N 0
        // R", the form the generation rows search for and rewrite.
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
        // Passing the filter with the data tells qpdf the bytes are already encoded with it, so
        // they are stored as given and not compressed again.
        stream.replaceStreamData(data.toStdString(), filter, QPDFObjectHandle::newNull());
        // qpdf's writer stores a stream typed /Metadata uncompressed.
        if (!source.compressXmp)
            stream.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        // Every metadata stream gets /Subtype /XML; the broken compressed row finds this text to
        // put a /Filter in front of it.
        stream.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        pdf.getRoot().replaceKey("/Metadata", stream);
    }
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true);
    // No decoding and no compressing: each stream is written byte for byte as set above, so a
    // plain packet stays readable in the file and a deflated one stays hidden.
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

// QHash::value gives an empty string for a missing key, so an expected empty value passes whether
// the reader left the entry out or wrote it empty.
void expectInfo(const DocumentInfo& info, const TextDetails& expected, const char* name)
{
    EXPECT_EQ(info.texts.value("Title"), expected.title) << name;
    EXPECT_EQ(info.texts.value("Author"), expected.author) << name;
    EXPECT_EQ(info.texts.value("Subject"), expected.subject) << name;
    EXPECT_EQ(info.texts.value("Keywords"), expected.keywords) << name;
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
    // The header's first five bytes, "%PDF-", become lower case; the header must still be found.
    lowerCase.replace(0, 5, "%pdf-");
    // The trailer names the dictionary with a wrong generation number.
    QByteArray wrongGeneration = plain;
    // qpdf writes the trailer's reference with generation 0; the object number is captured to
    // rebuild it.
    const QRegularExpression reference(QStringLiteral("/Info (\\d+) 0 R"));
    const QRegularExpressionMatch match = reference.match(QString::fromLatin1(plain));
    ASSERT_TRUE(match.hasMatch());
    // Only the generation changes, for example "/Info 5 0 R" becomes "/Info 5 3 R", so the trailer
    // names a generation no object was written with.
    wrongGeneration.replace(match.capturedStart(), match.capturedLength(),
        QStringLiteral("/Info %1 3 R").arg(match.captured(1)).toLatin1());
    // The dictionary is stored under another generation than the trailer names.
    QByteArray storedGeneration = plain;
    // Here the object's own header moves to generation 1 while the trailer still says 0; the
    // ASSERT checks the header text was there to replace.
    storedGeneration.replace("\n" + match.captured(1).toLatin1() + " 0 obj",
        "\n" + match.captured(1).toLatin1() + " 1 obj");
    ASSERT_NE(storedGeneration, plain);

    // The broken stream below gets its filter written in.
    ASSERT_TRUE(
        makePdf({ { { "/Title", "Info title" } }, QByteArray("x") }).contains("/Subtype /XML"));
    // Info entries win field by field, and XMP fills only what Info lacks: "xmp subject and
    // keywords" takes its Title from Info and the rest from XMP. In "null entry", "/Title null  "
    // has the same thirteen bytes as "/Title (xxxx)", so every cross-reference offset stays right,
    // and the empty Author stays empty. XMP that is cut short, inflates beyond 4 MiB or cannot be
    // inflated leaves the Info values alone. "not a pdf" and "empty" give four empty texts without
    // throwing.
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
    // The rows from "byte-order mark" to "header after 1,100 bytes of junk" move the header or
    // damage the cross-references, and still read as the plain document; in "earlier section
    // beyond the end", a /Prev past the file's end must not stop the XMP from being read.
    QTemporaryDir dir;
    for (const InfoCase& infoCase : cases) {
        // Each file is named after its row, so a failure message points at that row.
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
    // A symbolic link to a regular PDF is followed and read like the file itself.
    EXPECT_EQ(readDocumentInfo(dir.filePath("link.pdf")).texts.value("Title"), "Linked");

    const QString fifo = dir.filePath("fifo.pdf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.pdf")));
    // A FIFO, a link to /dev/zero and a folder must each throw; reaching ADD_FAILURE means one of
    // them was read.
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

namespace
{
// A raw document of one Letter page (object 3) under the root (2), with further entries in the
// catalog (1) and the page, and further objects from 10 on.
std::string onePage(const std::string& catalog, const std::string& page = {},
    std::vector<std::pair<int, std::string>> more = {}, const std::string& trailer = {})
{
    // Objects 1 to 3 go in front of the caller's objects; the catalog and page text is spliced
    // inside their dictionaries, and the trailer text goes to rawPdf.
    more.insert(more.begin(),
        { { 1, "<< /Type /Catalog /Pages 2 0 R " + catalog + " >>" },
            { 2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>" },
            { 3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + page + " >>" } });
    return rawPdf(more, trailer);
}

// A raw document whose root (2) holds the pages and branches given as objects from 3 on.
std::string pageTree(const std::string& kids, std::vector<std::pair<int, std::string>> more)
{
    more.insert(more.begin(),
        { { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
            { 2, "<< /Type /Pages /Kids [" + kids + "] /Count 3 >>" } });
    return rawPdf(more);
}

std::string page(const char* box, const char* extra = "")
{
    // The page gets no /Parent; the box is four numbers in points, and any extra entries follow
    // it.
    return std::string("<< /Type /Page /MediaBox [") + box + "] " + extra + " >>";
}

std::string xmpPacket(const std::string& description)
{
    // No xpacket lines are written, so the reader must take a bare xmpmeta element.
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        + description + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

std::string withXmp(const std::string& packet, const std::string& catalog = {})
{
    // /Length is the packet's exact byte count, and the catalog's /Metadata entry points at object
    // 10.
    return onePage("/Metadata 10 0 R " + catalog, {},
        { { 10,
            "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size())
                + " >>\nstream\n" + packet + "\nendstream" } });
}

// A JavaScript action. The rows expect "yes" when it is reached from a page's /AA, along an
// annotation's /Next chain or from a field's /AA, and "no" where a /Next or a name tree's /Kids
// points back at itself, which must end rather than loop.
const char* const kScript = "<< /S /JavaScript /JS (app.alert(1)) >>";
} // namespace

// Each further value as the document states it, as readers see it; a value the document's damage
// keeps from being read is empty, and the details say why.
TEST(PdfDocumentInfo, FurtherValuesAsReadersSeeThem)
{
    // Encrypted with AES-256 and the user password "folio"; the rows open it once with "owner" and
    // once with "folio" and expect the same text either way.
    TestDocument aes256;
    aes256.encryption = TestDocument::Encryption::Aes256;
    aes256.userPassword = "folio";
    // A4 in points: 595.28 / 72 × 25.4 ≈ 210 mm, and 841.89 gives ≈ 297 mm. In "sizes" the page of
    // 595.5 by 841.6 also rounds to 210 x 297, so both A4 pages are counted together; 612 by 792
    // gives 216 x 279 mm, Letter.
    const std::string a4 = "0 0 595.28 841.89";
    // What a page holds, its objects compressed in an object stream.
    const std::string compressed = withObjectStreams(onePage("", "/Annots [10 0 R 11 0 R]",
        { { 10, "<< /Subtype /FileAttachment /FS << /F (a.txt) >> >>" },
            { 11, std::string("<< /Subtype /Link /A ") + kScript + " >>" } }));
    // Neither name appears in the written bytes, so the "compressed" rows find the attachment and
    // the script only by reading the object streams.
    ASSERT_EQ(compressed.find("FileAttachment"), std::string::npos);
    ASSERT_EQ(compressed.find("JavaScript"), std::string::npos);
    // A FileAttachment annotation beside a page that lists it but lies outside the page tree.
    const std::string besideNoPage = withObjectStreams(onePage("/Extra 12 0 R", {},
        { { 10, "<< /Subtype /FileAttachment /P 3 0 R >>" },
            { 12, "<< /Type /Page /Parent 2 0 R /Annots [10 0 R] >>" } }));
    // Subtype names written with # hex escapes must still count once unescaped; "names in a text"
    // shows that /JavaScript inside a string does not count.
    const std::string escaped = onePage(
        "", "/Annots [<< /Subtype /File#41ttachment >> << /A << /S /Java#53cript /JS (x) >> >>]");
    // The first page is reached through the first kid of each branch. In "first page", branch 3 is
    // empty and is passed over, and branch 4's kid 6 takes the inherited box of 419.53 by 595.28,
    // that is 148 x 210 mm or A5, not page 5's Letter box. A date offset of -4'00' reads as
    // -04:00. The /ID's first string comes out as lower-case hex. "attachment on no page" lists
    // its annotation only on a page outside the tree, which does not count.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* field;
        const char* value; // empty: none
        const char* unread = nullptr; // why there is none
        const char* password = "";
    } cases[] = {
        // The first page through the first kid of each branch, an empty branch passed over, the
        // boxes it inherits taken along; every page for "Page Sizes".
        { "first page",
            pageTree("3 0 R 4 0 R 5 0 R",
                { { 3, "<< /Type /Pages /Kids [] /Count 0 >>" },
                    { 4,
                        "<< /Type /Pages /MediaBox [0 0 419.53 595.28] /Kids [6 0 R] "
                        "/Count 1 >>" },
                    { 5, page("0 0 612 792") }, { 6, "<< /Type /Page >>" } }),
            "Page Size", "148 x 210 mm (A5)" },
        { "sizes",
            pageTree("3 0 R 4 0 R 5 0 R",
                { { 3, page(a4.c_str()) }, { 4, page("0 0 612 792") },
                    { 5, page("0 0 595.5 841.6") } }),
            "Page Sizes", "210 x 297 mm (A4): 2 pages; 216 x 279 mm (Letter): 1 page" },
        { "first page of sizes",
            pageTree("3 0 R 4 0 R", { { 3, page(a4.c_str()) }, { 4, page("0 0 612 792") } }),
            "Page Size", "210 x 297 mm (A4)" },
        { "rotation beyond 64 bits", onePage("", "/Rotate 123456789012345678901234567890"),
            "Page Size", "", "Page Size: " },
        { "no page",
            rawPdf({ { 1, "<< /Type /Catalog /Pages 2 0 R >>" },
                { 2, "<< /Type /Pages /Kids [] /Count 0 >>" } }),
            "Page Size", "", "Page Size: the first page has no size" },
        // What opening the document needs, whichever password opened it.
        { "aes 256 by its owner", aes256.bytes(), "Encryption", "AES-256; user password", nullptr,
            "owner" },
        { "aes 256 by its user", aes256.bytes(), "Encryption", "AES-256; user password", nullptr,
            "folio" },
        { "one-digit offset",
            onePage(
                "", {}, { { 10, "<< /CreationDate (D:20210425115750-4'00') >>" } }, "/Info 10 0 R"),
            "Document Created", "2021-04-25T11:57:50-04:00" },
        { "no date", onePage("", {}, { { 10, "<< /ModDate (Friday) >>" } }, "/Info 10 0 R"),
            "Document Modified", "", "Document Modified: \"Friday\" is no date" },
        // A signature field counts once it holds a signature; its type may be its parent's.
        { "empty signature field",
            onePage("/AcroForm << /Fields [<< /FT /Sig /T (s) >>] /SigFlags 3 >>"), "Signed",
            "no" },
        { "signature",
            onePage("/AcroForm << /Fields [10 0 R] >>", {},
                { { 10, "<< /FT /Sig /T (p) /Kids [11 0 R] >>" },
                    { 11, "<< /Parent 10 0 R /V << /Type /Sig >> >>" } }),
            "Signed", "yes" },
        // A script anywhere a reader runs one, through /Next chains too; loops end.
        { "page actions", onePage("", std::string("/AA << /O ") + kScript + " >>"), "JavaScript",
            "yes" },
        { "annotation action chain",
            onePage("", "/Annots [<< /Subtype /Link /A << /S /URI /URI (x) /Next [10 0 R] >> >>]",
                { { 10, std::string("<< /S /Named /N /NextPage /Next ") + kScript + " >>" } }),
            "JavaScript", "yes" },
        { "field action",
            onePage(
                std::string("/AcroForm << /Fields [<< /T (f) /AA << /K ") + kScript + " >> >>] >>"),
            "JavaScript", "yes" },
        { "action loop",
            onePage("/OpenAction 10 0 R", {}, { { 10, "<< /S /Named /Next 10 0 R >>" } }),
            "JavaScript", "no" },
        { "script tree looping",
            onePage("/Names << /JavaScript 10 0 R >>", {}, { { 10, "<< /Kids [10 0 R] >>" } }),
            "JavaScript", "no" },
        // Files embedded in the document or attached to a page.
        { "attached to a page",
            onePage("", "/Annots [<< /Subtype /FileAttachment /FS << /F (a.txt) >> >>]"),
            "Attachments", "yes" },
        { "embedded tree looping",
            onePage("/Names << /EmbeddedFiles 10 0 R >>", {}, { { 10, "<< /Kids [10 0 R] >>" } }),
            "Attachments", "no" },
        // Wherever the names are written, and however.
        { "compressed attachment", compressed, "Attachments", "yes" },
        { "compressed script", compressed, "JavaScript", "yes" },
        { "escaped attachment", escaped, "Attachments", "yes" },
        { "attachment on no page", besideNoPage, "Attachments", "no" },
        { "escaped script", escaped, "JavaScript", "yes" },
        { "names in a text", onePage("", "/Annots [<< /Contents (/JavaScript) >>]"), "JavaScript",
            "no" },
        { "language", onePage("/Lang (en-GB)"), "Language", "en-GB" },
        { "xmp language",
            withXmp(xmpPacket("<dc:language><rdf:Bag><rdf:li>de</rdf:li></rdf:Bag></dc:language>")),
            "Language", "de" },
        { "id", onePage("", {}, {}, "/ID [<0A1b2C> <ffff>]"), "PDF ID", "0a1b2c" },
        { "unreadable xmp", withXmp(xmpPacket("<dc:title>") + std::string(100, '<')), "Title", "",
            "Title: the XMP metadata cannot be read" },
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".pdf");
        writeBytes(path.toStdString(), c.bytes);
        const DocumentInfo info = readDocumentInfo(path, {}, QString::fromLatin1(c.password));
        // A time as ISO 8601 text with the document's offset.
        const QString value = info.times.contains(c.field)
            ? info.times.value(c.field).toString(Qt::ISODate)
            : info.texts.value(c.field);
        EXPECT_EQ(value, QString::fromUtf8(c.value)) << c.name;
        // Unread gathers the reason for each value that could not be read. A row with a reason
        // must find it there; any other row must not have its field named there at all, so a value
        // that was read is never also reported as unread.
        const QString unread = info.texts.value(DetailsProtocol::Unread);
        if (c.unread)
            EXPECT_TRUE(unread.contains(QString::fromUtf8(c.unread)))
                << c.name << ": " << unread.toStdString();
        else
            EXPECT_FALSE(unread.contains(QString::fromLatin1(c.field)))
                << c.name << ": " << unread.toStdString();
    }
}
