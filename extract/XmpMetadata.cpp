#include "extract/XmpMetadata.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

namespace
{
const QString kRdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
const QString kDc = QStringLiteral("http://purl.org/dc/elements/1.1/");
const QString kPdf = QStringLiteral("http://ns.adobe.com/pdf/1.3/");
const QString kXml = QStringLiteral("http://www.w3.org/XML/1998/namespace");

enum Property
{
    Title,
    Creator,
    Description,
    Keywords,
    kProperties,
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
    if (space == kDc) {
        if (name == QLatin1String("title"))
            return Title;
        if (name == QLatin1String("creator"))
            return Creator;
        if (name == QLatin1String("description"))
            return Description;
    }
    if (space == kPdf && name == QLatin1String("Keywords"))
        return Keywords;
    return kProperties;
}

class XmpReader
{
public:
    explicit XmpReader(const QByteArray& packet)
        : m_reader(packet)
    { }

    // False when the packet is not well-formed before its outermost element ends.
    bool read()
    {
        int depth = 0;
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                // An element read whole (an array item) is ended already.
                if (!startElement(depth + 1))
                    ++depth;
                break;
            case QXmlStreamReader::EndElement:
                if (m_property != kProperties && depth == m_propertyDepth)
                    m_property = kProperties;
                if (--depth == 0)
                    return true;
                break;
            case QXmlStreamReader::Characters:
                // A simple property's own text; blanks between an array's elements lie deeper.
                if (m_property != kProperties && depth == m_propertyDepth)
                    m_values[m_property].text += m_reader.text();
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
            m_values[Description].alternative(), m_values[Keywords].joined() };
    }

private:
    // Returns true when it read the element to its end.
    bool startElement(int depth)
    {
        if (m_property != kProperties) {
            // Inside a property: its array's items; an item's own structure is read as text.
            if (m_reader.namespaceUri() != kRdf || m_reader.name() != QLatin1String("li"))
                return false;
            const QString language
                = m_reader.attributes().value(kXml, QStringLiteral("lang")).toString();
            const QString text = m_reader.readElementText(QXmlStreamReader::IncludeChildElements);
            m_values[m_property].items.emplace_back(language, text);
            return true;
        }
        if (m_reader.namespaceUri() == kRdf && m_reader.name() == QLatin1String("Description")) {
            // A simple property may be written as an attribute of its description.
            const QStringView keywords
                = m_reader.attributes().value(kPdf, QStringLiteral("Keywords"));
            if (!keywords.isNull() && !m_values[Keywords].seen) {
                m_values[Keywords].seen = true;
                m_values[Keywords].text = keywords.toString();
            }
            return false;
        }
        const int property = propertyOf(m_reader);
        if (property != kProperties && !m_values[property].seen) {
            m_values[property].seen = true;
            m_property = property;
            m_propertyDepth = depth;
        }
        return false;
    }

    QXmlStreamReader m_reader;
    PropertyValue m_values[kProperties];
    int m_property = kProperties; // the property being read
    int m_propertyDepth = 0; // the depth of its element
};
} // namespace

XmpDetails parseXmp(const QByteArray& packet)
{
    XmpReader reader(packet);
    if (!reader.read())
        return {};
    return reader.details();
}
