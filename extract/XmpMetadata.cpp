#include "extract/XmpMetadata.h"

#include <QStringConverter>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

namespace
{
const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kPdf = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
const QString kXmp = QStringLiteral("http://ns.adobe.com/xap/1.0/");
const QString kPdfaId = QStringLiteral("http://www.aiim.org/pdfa/ns/id/");
const QString kPdfuaId = QStringLiteral("http://www.aiim.org/pdfua/ns/id/");
const QString kPdfxId = QStringLiteral("http://www.npes.org/pdfx/ns/id/");
const QString kPdfx = QStringLiteral("http://ns.adobe.com/pdfx/1.3/");
const QString kXml = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// The XML reader's work grows with the square of an element's attributes (each is checked
// against those before it) and with the namespace declarations in scope (each prefix is looked
// up among them); real packets stay far below these limits.
constexpr int kMaxDepth = 64;
constexpr int kMaxAttributes = 512; // on one element, namespace declarations included
constexpr int kMaxNamespaces = 256; // declarations in scope at once

// Whether the packet's markup stays within the limits above, and has no document type
// declaration: XMP has none, and its entities and default attributes would be work that the
// file sets. The text is looked at as the XML reader will see it, each character once; where
// the markup is not well-formed the reader stops anyway.
bool withinLimits(QStringView text)
{
    std::vector<int> declarations; // of each open element
    int inScope = 0;
    const qsizetype end = text.size();
    qsizetype at = 0;
    // Past the markup that opens with `open` at `at` and ends with the next `close` after that.
    const auto skipPast = [&](QStringView open, QStringView close) {
        const qsizetype found = text.indexOf(close, at + open.size());
        at = found < 0 ? end : found + close.size();
    };
    while ((at = text.indexOf(u'<', at)) >= 0) {
        const QStringView markup = text.mid(at);
        if (markup.startsWith(u"<!--")) {
            skipPast(u"<!--", u"-->");
        } else if (markup.startsWith(u"<![CDATA[")) {
            skipPast(u"<![CDATA[", u"]]>");
        } else if (markup.startsWith(u"<!")) {
            return false;
        } else if (markup.startsWith(u"<?")) {
            skipPast(u"<?", u"?>");
        } else if (markup.startsWith(u"</")) {
            if (!declarations.empty()) {
                inScope -= declarations.back();
                declarations.pop_back();
            }
            skipPast(u"</", u">");
        } else {
            // A start tag: an attribute for each '=' outside the quoted values.
            int attributes = 0;
            int declared = 0;
            QChar quote;
            for (++at; at < end && (!quote.isNull() || text[at] != u'>'); ++at) {
                const QChar c = text[at];
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    ++attributes;
                } else if (text[at - 1].isSpace() && text.mid(at).startsWith(u"xmlns")) {
                    ++declared;
                }
            }
            if (attributes > kMaxAttributes || inScope + declared > kMaxNamespaces)
                return false;
            if (at < end && text[at - 1] != u'/') {
                declarations.push_back(declared);
                inScope += declared;
                if (declarations.size() > size_t(kMaxDepth))
                    return false;
            }
        }
    }
    return true;
}

// The packet's text, decoded as the XML reader decodes it before it has read an encoding
// declaration. Other encodings the declaration may name keep ASCII, and so the markup, as is.
// Bytes that are no text in that encoding come out as U+FFFD, and set `undecodable`.
QString decoded(const QByteArray& packet, bool& undecodable)
{
    QStringDecoder decoder(
        QStringConverter::encodingForData(packet, u'<').value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(packet);
    undecodable = decoder.hasError();
    return text;
}

enum Property
{
    Title,
    Creator,
    Description,
    Keywords,
    CreateDate,
    ModifyDate,
    PdfaPart,
    PdfaConformance,
    PdfuaPart,
    PdfxVersion,
    PdfxOldVersion,
    Language,
    kProperties,
};

// The properties read, by their namespace and name, in the order of the enumeration above. A
// simple property may also be written as an attribute of its rdf:Description.
struct KnownProperty
{
    const QString& space;
    const char* name;
};
const KnownProperty kKnown[kProperties] = {
    { kDc, "title" },
    { kDc, "creator" },
    { kDc, "description" },
    { kPdf, "Keywords" },
    { kXmp, "CreateDate" },
    { kXmp, "ModifyDate" },
    { kPdfaId, "part" },
    { kPdfaId, "conformance" },
    { kPdfuaId, "part" },
    { kPdfxId, "GTS_PDFXVersion" },
    { kPdfx, "GTS_PDFXVersion" },
    { kDc, "language" },
};

// What the packet holds for one property: the items of its array (alternatives, a sequence or
// a bag), or its text when it is a simple property.
struct PropertyValue
{
    bool seen = false;
    std::vector<std::pair<QString, QString>> items; // language, text
    QString text;

    // The x-default alternative, else the first item, else the text without surrounding blanks.
    QString alternative() const
    {
        for (const auto& [language, item] : items)
            if (language.compare(QStringLiteral("x-default"), Qt::CaseInsensitive) == 0)
                return item;
        return items.empty() ? text.trimmed() : items.front().second;
    }

    // Every item in order, joined; else the text without surrounding blanks.
    QString joined() const
    {
        if (items.empty())
            return text.trimmed();
        QStringList texts;
        for (const auto& item : items)
            texts << item.second;
        return texts.join(QStringLiteral("; "));
    }
};

int propertyOf(const QXmlStreamReader& reader)
{
    const QStringView space = reader.namespaceUri();
    const QStringView name = reader.name();
    for (int property = 0; property < kProperties; ++property)
        if (space == kKnown[property].space && name == QLatin1String(kKnown[property].name))
            return property;
    return kProperties;
}

class XmpReader
{
public:
    explicit XmpReader(const QByteArray& packet)
        : m_reader(packet)
    { }
    // A packet decoded already: an encoding declaration in it is not followed.
    explicit XmpReader(const QString& text)
        : m_reader(text)
    { }

    // Where the outermost element ends, in characters of the text read; -1 before then.
    qint64 end() const { return m_end; }

    // False when the packet is not well-formed before its outermost element ends.
    bool read()
    {
        int depth = 0;
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (m_itemDepth == 0)
                    startElement(depth);
                break;
            case QXmlStreamReader::EndElement:
                if (depth == m_itemDepth) {
                    m_values[m_property].items.emplace_back(m_itemLanguage, m_itemText);
                    m_itemDepth = 0;
                }
                if (m_property != kProperties && depth == m_propertyDepth)
                    m_property = kProperties;
                if (--depth == 0) {
                    m_end = m_reader.characterOffset();
                    return true;
                }
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                if (m_itemDepth != 0) {
                    // An array item's text, with that of the structure inside it.
                    m_itemText += m_reader.text();
                } else if (m_property != kProperties && depth == m_propertyDepth
                    && m_reader.tokenType() == QXmlStreamReader::Characters) {
                    // A simple property's own text; blanks between an array's elements lie deeper.
                    m_values[m_property].text += m_reader.text();
                }
                break;
            default:
                break;
            }
        }
        return !m_reader.hasError();
    }

    XmpDetails details() const
    {
        return { m_values[Title].alternative(), m_values[Creator].joined(),
            m_values[Description].alternative(), m_values[Keywords].joined(),
            m_values[CreateDate].joined(), m_values[ModifyDate].joined(),
            m_values[PdfaPart].joined(), m_values[PdfaConformance].joined(),
            m_values[PdfuaPart].joined(),
            m_values[PdfxVersion].seen ? m_values[PdfxVersion].joined()
                                       : m_values[PdfxOldVersion].joined(),
            m_values[Language].items.empty() ? m_values[Language].text.trimmed()
                                             : m_values[Language].items.front().second.trimmed(),
            true };
    }

private:
    void startElement(int depth)
    {
        if (m_property != kProperties) {
            // Inside a property: its array's items; an item's own structure is read as text.
            if (m_reader.namespaceUri() == kRdf && m_reader.name() == QLatin1String("li")) {
                m_itemDepth = depth;
                m_itemLanguage
                    = m_reader.attributes().value(kXml, QStringLiteral("lang")).toString();
                m_itemText.clear();
            }
            return;
        }
        if (m_reader.namespaceUri() == kRdf && m_reader.name() == QLatin1String("Description")) {
            // A simple property may be written as an attribute of its description.
            const QXmlStreamAttributes attributes = m_reader.attributes();
            for (int property = 0; property < kProperties; ++property) {
                const QStringView value = attributes.value(
                    kKnown[property].space, QLatin1String(kKnown[property].name));
                if (!value.isNull() && !m_values[property].seen) {
                    m_values[property].seen = true;
                    m_values[property].text = value.toString();
                }
            }
            return;
        }
        const int property = propertyOf(m_reader);
        if (property != kProperties && !m_values[property].seen) {
            m_values[property].seen = true;
            m_property = property;
            m_propertyDepth = depth;
        }
    }

    QXmlStreamReader m_reader;
    qint64 m_end = -1;
    PropertyValue m_values[kProperties];
    int m_property = kProperties; // the property being read
    int m_propertyDepth = 0; // the depth of its element
    int m_itemDepth = 0; // the depth of the array item being read, 0 outside one
    QString m_itemLanguage;
    QString m_itemText;
};
} // namespace

XmpDetails parseXmp(const QByteArray& packet)
{
    // An empty stream says nothing, and is no damage.
    if (packet.trimmed().isEmpty())
        return {};
    XmpDetails unread;
    unread.readable = false;
    if (packet.size() > qsizetype(kMaxXmpPacket))
        return unread;
    bool undecodable = false;
    const QString text = decoded(packet, undecodable);
    if (!withinLimits(text))
        return unread;
    XmpReader reader(packet);
    if (reader.read())
        return reader.details();
    // The XML reader decodes every byte it is given before it reads the first, so bytes that are
    // no text fail the packet even where they lie after its end, in junk that is no part of it.
    // The text with those bytes replaced counts then, if none of them lies before that end.
    if (!undecodable)
        return unread;
    XmpReader again(text);
    if (!again.read() || text.left(again.end()).contains(QChar::ReplacementCharacter))
        return unread;
    return again.details();
}
