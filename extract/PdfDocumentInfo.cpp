#include "extract/PdfDocumentInfo.h"

#include "core/Failure.h"
#include "core/NativePath.h"
#include "dumptool/DocumentInfo.h"
#include "dumptool/DocumentSummary.h"
#include "dumptool/PageCount.h"
#include "dumptool/PageSize.h"
#include "dumptool/PdfObjects.h"
#include "dumptool/SingleObjects.h"
#include "dumptool/WrittenNames.h"
#include "extract/DetailsProtocol.h"
#include "extract/DocumentDates.h"
#include "extract/PdfVersion.h"
#include "extract/RegularFile.h"
#include "extract/XmpMetadata.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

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

XmpDetails xmpOf(QPDFObjectHandle catalog)
{
    try {
        QPDFObjectHandle metadata = entryOf(catalog, "/Metadata");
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

// The names whose use JavaScript and Attachments look for: where the document writes none of
// them, its objects need not be searched.
enum SoughtName : unsigned
{
    JavaScriptName = 1u << 0,
    EmbeddedFilesName = 1u << 1,
    FileAttachmentName = 1u << 2,
};
const std::vector<std::string> kSoughtNames { "/JavaScript", "/EmbeddedFiles", "/FileAttachment" };

// What the pages hold that JavaScript and Attachments look for, found in one walk.
struct PageFindings
{
    bool script = false; // in a page's or an annotation's actions
    bool fileAttachment = false; // a FileAttachment annotation
};

PageFindings findOnPages(QPDF& pdf, SingleObjects& objects, bool seekScript, bool seekAttachment);

// One document as its fields are read: the information dictionary, the XMP packet, the names
// written and the pages' findings are each looked up once, when a field first needs them.
class DocumentReading
{
public:
    DocumentReading(const OpenDocument& document, const QStringList& fields)
        : m_document(document)
        , m_seekScript(fields.isEmpty() || fields.contains(QLatin1String("JavaScript")))
        , m_seekAttachment(fields.isEmpty() || fields.contains(QLatin1String("Attachments")))
    { }

    QPDF& pdf() const { return *m_document.pdf; }
    SingleObjects& objects() const { return *m_document.objects; }
    // The catalog, read once.
    QPDFObjectHandle catalog()
    {
        if (!m_catalog)
            m_catalog = objects().read(entryOf(pdf().getTrailer(), "/Root"));
        return *m_catalog;
    }
    const OpenDocument& document() const { return m_document; }
    bool locked() const { return m_document.locked; }

    // The text of the information dictionary's entry (see entryText); nothing without one.
    std::optional<QString> infoText(const char* key)
    {
        if (!m_infoRead) {
            m_infoRead = true;
            try {
                m_info = findDocumentInfo(pdf(), objects(), m_document.bytes);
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
            m_xmp = xmpOf(catalog());
        return *m_xmp;
    }

    // The information dictionary's date, else the XMP one. A date written in either that reads
    // as none, with no other to take its place, fails the field.
    QDateTime date(const char* infoKey, QString XmpDetails::*xmpEntry)
    {
        const QString infoDate = infoText(infoKey).value_or(QString()).trimmed();
        const QDateTime fromInfo = pdfDate(infoDate);
        if (fromInfo.isValid())
            return fromInfo;
        const QString xmpText = xmp().*xmpEntry;
        const QDateTime fromXmp = xmpDate(xmpText);
        if (fromXmp.isValid())
            return fromXmp;
        const QString unread = infoDate.isEmpty() ? xmpText.trimmed() : infoDate;
        if (!unread.isEmpty())
            throw std::runtime_error(
                QStringLiteral("\"%1\" is no date").arg(unread.left(64)).toStdString());
        return {};
    }

    // The text of the XMP's detail, failing the field when the packet could not be read.
    QString xmpText(QString XmpDetails::*detail)
    {
        if (!xmp().readable)
            throw std::runtime_error("the XMP metadata cannot be read");
        return xmp().*detail;
    }
    // The information dictionary's entry, else the XMP's.
    QString infoOrXmp(const char* infoKey, QString XmpDetails::*detail)
    {
        const std::optional<QString> fromInfo = infoText(infoKey);
        return fromInfo ? *fromInfo : xmpText(detail);
    }

    // Whether the document writes the name anywhere (see namesWritten).
    bool writes(SoughtName name) { return (names().found & name) != 0; }
    // The object stream the name was first found in, or -1.
    int firstObjectStream(SoughtName name)
    {
        for (size_t i = 0; i < kSoughtNames.size(); ++i)
            if (name == 1u << i)
                return names().firstObjectStream.at(i);
        return -1;
    }

    // One walk of the pages serves both fields that look for what they hold, each only where the
    // document writes the name it looks for.
    const PageFindings& pageFindings()
    {
        if (!m_pages)
            m_pages = findOnPages(pdf(), objects(), m_seekScript && writes(JavaScriptName),
                m_seekAttachment && writes(FileAttachmentName));
        return *m_pages;
    }

private:
    const OpenDocument& m_document;
    const bool m_seekScript;
    const bool m_seekAttachment;
    const WrittenNames& names()
    {
        if (!m_names)
            m_names = namesWritten(pdf(), objects(), m_document.bytes, kSoughtNames);
        return *m_names;
    }

    std::optional<QPDFObjectHandle> m_catalog;
    std::optional<WrittenNames> m_names;
    std::optional<PageFindings> m_pages;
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

// Whether opening the document needs a password: it could not be opened without one, or opened
// with its owner password its user password is not empty. The user password of the older methods
// is recovered from the owner password; that of AES-256 cannot be, so the document is tried
// without one.
bool needsUserPassword(const OpenDocument& document)
{
    QPDF& pdf = *document.pdf;
    if (document.locked)
        return true;
    int revision = 0;
    int permissions = 0;
    if (pdf.userPasswordMatched() || !pdf.isEncrypted(revision, permissions) || revision < 5)
        return !pdf.getTrimmedUserPassword().empty();
    try {
        QPDF unopened;
        unopened.setSuppressWarnings(true);
        unopened.processMemoryFile("document", document.bytes.data(), document.bytes.size(), "");
        return false;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return true;
    }
}

// "AES-256; user password", "RC4 40-bit; owner password only", "certificate"; nothing for a
// document without encryption.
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
        + (needsUserPassword(document.document()) ? QStringLiteral("; user password")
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

// "210 x 297 mm (A4)", "297 x 210 mm (A4)" when turned, "100 x 100 mm".
QString sizeText(const PageExtent& size)
{
    const double width = size.width * 25.4 / 72;
    const double height = size.height * 25.4 / 72;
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
    return text;
}

// The first page's size: the page readers name a document's size by.
QString pageSizeOf(DocumentReading& document)
{
    const std::optional<PageExtent> size = readFirstPageSize(document.pdf(), document.objects());
    if (!size)
        throw std::runtime_error("the first page has no size");
    return sizeText(*size);
}

// The distinct sizes listed; pages of further sizes are counted together.
constexpr size_t kPageSizesListed = 12;

QString pageCount(long long pages)
{
    return pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
}

// "210 x 297 mm (A4): 3 pages; 216 x 279 mm (Letter): 1 page", pages within a millimetre of
// each other counted as one size.
QString pageSizesOf(DocumentReading& document)
{
    const DistinctPageSizes distinct
        = readDistinctPageSizes(document.pdf(), document.objects(), kPageSizesListed);
    if (distinct.sizes.empty())
        throw std::runtime_error("no page has a size");
    QStringList sizes;
    for (const PageSizeCount& size : distinct.sizes)
        sizes << sizeText(size.size) + QStringLiteral(": ") + pageCount(size.pages);
    if (distinct.pagesOfOtherSizes > 0)
        sizes << QStringLiteral("other sizes: ") + pageCount(distinct.pagesOfOtherSizes);
    return sizes.join(QStringLiteral("; "));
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
    return document.objects().read(entryOf(document.catalog(), key));
}

// How many objects a search of the document's structure visits at most: a document that holds
// more is answered from what was seen.
constexpr int kObjectsSearched = 1 << 16;

// Visits objects once each, up to kObjectsSearched: a loop or a shared object costs one visit.
class Visits
{
public:
    // False for an object met before, or once the bound is reached.
    bool first(QPDFObjectHandle object)
    {
        if (++m_count > kObjectsSearched)
            return false;
        return !object.isIndirect() || m_seen.insert(object.getObjGen()).second;
    }

private:
    std::set<QPDFObjGen> m_seen;
    int m_count = 0;
};

// Whether a name tree holds an entry: a /Names array with a pair in a node reached through /Kids
// (without recursion, entering no node twice). A tree whose branches hold no entry, or lead back
// to themselves, holds none.
bool nameTreeHasEntry(QPDFObjectHandle root)
{
    Visits visits;
    std::vector<QPDFObjectHandle> nodes { root };
    while (!nodes.empty()) {
        QPDFObjectHandle node = nodes.back();
        nodes.pop_back();
        if (!node.isDictionary() || !visits.first(node))
            continue;
        if (itemCount(entryOf(node, "/Names")) >= 2)
            return true;
        QPDFObjectHandle kids = entryOf(node, "/Kids");
        for (int i = itemCount(kids) - 1; i >= 0; --i)
            nodes.push_back(kids.getArrayItem(i));
    }
    return false;
}

QPDFObjectHandle namesTree(DocumentReading& document, const char* tree)
{
    return entryOf(catalogEntry(document, "/Names"), tree);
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

// Walks the form's field tree (without recursion, entering no field twice): `visit(field,
// type)` with the field type it has or inherits returns true to end the walk, and so the result.
template <typename Visit> bool findField(DocumentReading& document, Visit visit)
{
    struct Field
    {
        QPDFObjectHandle field;
        QPDFObjectHandle type;
    };
    Visits visits;
    std::vector<Field> fields;
    SingleObjects& objects = document.objects();
    QPDFObjectHandle top = objects.read(entryOf(catalogEntry(document, "/AcroForm"), "/Fields"));
    for (int i = itemCount(top) - 1; i >= 0; --i)
        fields.push_back({ top.getArrayItem(i), QPDFObjectHandle::newNull() });
    while (!fields.empty()) {
        Field next = fields.back();
        fields.pop_back();
        QPDFObjectHandle read = objects.read(next.field);
        if (!read.isDictionary() || !visits.first(next.field))
            continue;
        next.field = read;
        QPDFObjectHandle type = entryOf(next.field, "/FT");
        if (type.isNull())
            type = next.type;
        if (visit(next.field, type))
            return true;
        QPDFObjectHandle kids = objects.read(entryOf(next.field, "/Kids"));
        for (int i = itemCount(kids) - 1; i >= 0; --i)
            fields.push_back({ kids.getArrayItem(i), type });
    }
    return false;
}

// A signature field that holds a signature (its value).
QString signedOf(DocumentReading& document)
{
    return yesOrNo(findField(document, [](QPDFObjectHandle field, QPDFObjectHandle type) {
        return type.isNameAndEquals("/Sig") && entryOf(field, "/V").isDictionary();
    }));
}

QString formsOf(DocumentReading& document)
{
    QPDFObjectHandle form = catalogEntry(document, "/AcroForm");
    return yesOrNo(itemCount(entryOf(form, "/Fields")) > 0 || !entryOf(form, "/XFA").isNull());
}

// Whether an action, or any action its /Next chain (one action or an array of them) leads to,
// runs a script.
bool runsScript(QPDFObjectHandle action, Visits& visits)
{
    std::vector<QPDFObjectHandle> actions { action };
    while (!actions.empty()) {
        QPDFObjectHandle next = actions.back();
        actions.pop_back();
        if (next.isArray()) {
            for (int i = itemCount(next) - 1; i >= 0; --i)
                actions.push_back(next.getArrayItem(i));
            continue;
        }
        if (!next.isDictionary() || !visits.first(next))
            continue;
        if (entryOf(next, "/S").isNameAndEquals("/JavaScript"))
            return true;
        actions.push_back(entryOf(next, "/Next"));
    }
    return false;
}

// Whether any action of an additional-actions dictionary (/AA) runs a script.
bool anyRunsScript(QPDFObjectHandle additional, Visits& visits)
{
    if (!additional.isDictionary())
        return false;
    for (auto& item : additional.ditems())
        if (runsScript(item.second, visits))
            return true;
    return false;
}

// A script anywhere a reader runs one: the document's scripts (its name tree), its opening
// action and its own actions, each form field's actions, each page's actions and each
// annotation's action and actions (a form field's widget among them), following /Next chains.
// A document that writes no /JavaScript has none, and is not searched.
QString javaScriptOf(DocumentReading& document)
{
    if (!document.writes(JavaScriptName))
        return yesOrNo(false);
    Visits visits;
    if (nameTreeHasEntry(namesTree(document, "/JavaScript"))
        || runsScript(catalogEntry(document, "/OpenAction"), visits)
        || anyRunsScript(catalogEntry(document, "/AA"), visits))
        return yesOrNo(true);
    if (findField(document, [&](QPDFObjectHandle field, QPDFObjectHandle) {
            return anyRunsScript(entryOf(field, "/AA"), visits)
                || runsScript(entryOf(field, "/A"), visits);
        }))
        return yesOrNo(true);
    return yesOrNo(document.pageFindings().script);
}

bool isFileAttachment(QPDFObjectHandle annotation)
{
    return entryOf(annotation, "/Subtype").isNameAndEquals("/FileAttachment");
}

// Whether the array lists the indirect object.
bool listsObject(QPDFObjectHandle array, QPDFObjectHandle object)
{
    if (!object.isIndirect())
        return false;
    for (int i = 0; i < itemCount(array); ++i)
        if (array.getArrayItem(i).getObjGen() == object.getObjGen())
            return true;
    return false;
}

// Whether the page lies in the page tree: each node from it up its /Parent chain is listed among
// its parent's /Kids, up to the root.
bool inPageTree(QPDF& pdf, SingleObjects& objects, QPDFObjectHandle page)
{
    QPDFObjectHandle root = pageTreeRoot(pdf, objects);
    Visits visits;
    for (QPDFObjectHandle node = page; node.isIndirect() && visits.first(node);) {
        if (root.isIndirect() && node.getObjGen() == root.getObjGen())
            return true;
        QPDFObjectHandle parent = entryOf(node, "/Parent");
        if (!listsObject(entryOf(parent, "/Kids"), node))
            return false;
        node = parent;
    }
    return false;
}

// Whether a page among the objects of the object stream, or the page a FileAttachment annotation
// among them names as its own (/P), lists such an annotation and lies in the page tree. Writers
// put a page beside its annotations, so the stream that writes the name usually tells, without a
// walk of every page.
bool attachedBeside(QPDF& pdf, SingleObjects& objects, int objectStream)
{
    std::vector<QPDFObjectHandle> pages;
    for (const auto& [object, entry] : objects.xref()) {
        if (entry.getType() != 2 || entry.getObjStreamNumber() != objectStream)
            continue;
        QPDFObjectHandle item = pdf.getObject(object);
        if (isFileAttachment(item))
            pages.push_back(entryOf(item, "/P"));
        else if (itemCount(entryOf(item, "/Annots")) > 0)
            pages.push_back(item);
    }
    for (QPDFObjectHandle page : pages) {
        QPDFObjectHandle annotations = entryOf(page, "/Annots");
        for (int i = 0; i < itemCount(annotations) && i < kObjectsSearched; ++i)
            if (isFileAttachment(annotations.getArrayItem(i)) && inPageTree(pdf, objects, page))
                return true;
    }
    return false;
}

// Files embedded in the document (its name tree) or attached to a page.
QString attachmentsOf(DocumentReading& document)
{
    if (document.writes(EmbeddedFilesName)
        && nameTreeHasEntry(namesTree(document, "/EmbeddedFiles")))
        return yesOrNo(true);
    if (!document.writes(FileAttachmentName))
        return yesOrNo(false);
    const int beside = document.firstObjectStream(FileAttachmentName);
    if (beside >= 0 && attachedBeside(document.pdf(), document.objects(), beside))
        return yesOrNo(true);
    return yesOrNo(document.pageFindings().fileAttachment);
}

PageFindings findOnPages(QPDF& pdf, SingleObjects& objects, bool seekScript, bool seekAttachment)
{
    PageFindings found;
    if (!seekScript && !seekAttachment)
        return found;
    QPDFObjectHandle root = pageTreeRoot(pdf, objects);
    const auto done = [&] {
        return (found.script || !seekScript) && (found.fileAttachment || !seekAttachment);
    };
    Visits actions;
    int annotations = 0;
    struct Nothing
    {
    };
    walkPages(
        objects, root, Nothing {}, [](Nothing, QPDFObjectHandle) { return Nothing {}; },
        [&](QPDFObjectHandle page, Nothing) {
            if (seekScript && !found.script)
                found.script = anyRunsScript(entryOf(page, "/AA"), actions);
            QPDFObjectHandle annots = entryOf(page, "/Annots");
            for (int i = 0; i < itemCount(annots) && !done(); ++i) {
                // Found within bounds: beyond them, what was not found is taken as none.
                if (++annotations > kObjectsSearched)
                    return false;
                QPDFObjectHandle annotation = annots.getArrayItem(i);
                if (seekAttachment && !found.fileAttachment)
                    found.fileAttachment = isFileAttachment(annotation);
                if (seekScript && !found.script)
                    found.script = runsScript(entryOf(annotation, "/A"), actions)
                        || anyRunsScript(entryOf(annotation, "/AA"), actions);
            }
            return !done();
        });
    return found;
}

// The catalog's /Lang, else the XMP's dc:language.
QString languageOf(DocumentReading& document)
{
    QPDFObjectHandle language = catalogEntry(document, "/Lang");
    if (language.isString())
        return textOf(language).trimmed();
    return document.xmpText(&XmpDetails::language);
}

// The first string of the trailer's /ID, in lower-case hexadecimal.
QString pdfIdOf(DocumentReading& document)
{
    QPDFObjectHandle id = entryOf(document.pdf().getTrailer(), "/ID");
    if (itemCount(id) == 0 || !id.getArrayItem(0).isString())
        return {};
    const std::string bytes = id.getArrayItem(0).getStringValue();
    return QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toHex());
}

// The code that reads each document field, by the header of its property in the catalogue: its
// text, or the time a document states.
struct FieldReader
{
    const char* field;
    QString (*read)(DocumentReading& document);
    QDateTime (*readTime)(DocumentReading& document) = nullptr;
    // Read from the trailer alone, so also of a document opened locked.
    bool fromTrailer = false;
};

const FieldReader kFieldReaders[] = {
    { "Title", [](DocumentReading& d) { return d.infoOrXmp("/Title", &XmpDetails::title); } },
    { "Author", [](DocumentReading& d) { return d.infoOrXmp("/Author", &XmpDetails::author); } },
    { "Subject", [](DocumentReading& d) { return d.infoOrXmp("/Subject", &XmpDetails::subject); } },
    { "Keywords",
        [](DocumentReading& d) { return d.infoOrXmp("/Keywords", &XmpDetails::keywords); } },
    { "Document Created", nullptr,
        [](DocumentReading& d) { return d.date("/CreationDate", &XmpDetails::createDate); } },
    { "Document Modified", nullptr,
        [](DocumentReading& d) { return d.date("/ModDate", &XmpDetails::modifyDate); } },
    { "Encryption", encryptionOf, nullptr, true },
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
    { "Page Sizes", pageSizesOf },
    { "Language", languageOf },
    { "PDF ID", pdfIdOf, nullptr, true },
};

} // namespace

bool DocumentInfo::operator==(const DocumentInfo& other) const
{
    if (texts != other.texts || times.size() != other.times.size())
        return false;
    for (auto time = times.cbegin(); time != times.cend(); ++time) {
        const QDateTime theirs = other.times.value(time.key());
        if (theirs != *time || theirs.timeSpec() != time->timeSpec()
            || theirs.offsetFromUtc() != time->offsetFromUtc())
            return false;
    }
    return true;
}

DocumentInfo readDocumentInfo(const OpenDocument& document, const QStringList& fields)
{
    DocumentReading reading(document, fields);
    DocumentInfo read;
    QStringList unread;
    for (const FieldReader& reader : kFieldReaders) {
        const QString field = QString::fromLatin1(reader.field);
        if ((!fields.isEmpty() && !fields.contains(field))
            || (document.locked && !reader.fromTrailer))
            continue;
        QString value;
        QDateTime time;
        try {
            if (reader.readTime)
                time = reader.readTime(reading);
            else
                value = reader.read(reading);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            // Objects damaged beyond what qpdf repairs fail only the values read from them.
            unread << field + QStringLiteral(": ") + QString::fromUtf8(e.what()).simplified();
        }
        if (!value.isEmpty())
            read.texts.insert(field, value);
        if (time.isValid())
            read.times.insert(field, time);
    }
    if (!unread.isEmpty())
        read.texts.insert(DetailsProtocol::Unread, unread.join(QLatin1Char('\n')));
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
