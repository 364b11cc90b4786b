/*
 * Tests parseXmp by building XMP packets from small byte-string helpers and comparing each
 * resulting XmpDetails with an expected value, one table row per case. packet wraps schema
 * descriptions the way producers do, dc wraps properties in one Dublin Core description, and alt
 * and li build language alternatives and list items. The first table covers well-formed, odd and
 * broken packets. The second covers packets beyond nesting, attribute and namespace-declaration
 * limits, plus one with a document type declaration; all of these must come back refused.
 */
#include "extract/XmpMetadata.h"

#include <gtest/gtest.h>

// Shows the details in a failure message.
void PrintTo(const XmpDetails& details, std::ostream* out)
{
    *out << '{' << details.title.toStdString() << " | " << details.author.toStdString() << " | "
         << details.subject.toStdString() << " | " << details.keywords.toStdString() << '}';
}

namespace
{
// A packet as producers write it: the xpacket wrapper around x:xmpmeta, rdf:RDF and one
// description per schema.
QByteArray packet(const QByteArray& descriptions)
{
    // The packet closes after 200 spaces of padding, so every case built with it carries that
    // trailing whitespace inside the xpacket wrapper.
    return "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        + descriptions + " </rdf:RDF>\n</x:xmpmeta>\n" + QByteArray(200, ' ')
        + "\n<?xpacket end=\"w\"?>";
}

// The description has an empty rdf:about and declares the dc prefix itself, so the properties
// given need no namespace declarations of their own.
QByteArray dc(const QByteArray& properties)
{
    return "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        + properties + "\n  </rdf:Description>\n";
}

// For example, alt("title", li("T")) gives <dc:title><rdf:Alt> then a newline, a space and
// <rdf:li>T</rdf:li>, closed by </rdf:Alt></dc:title>.
QByteArray alt(const char* property, const QByteArray& items)
{
    return QByteArray("<dc:") + property + "><rdf:Alt>" + items + "</rdf:Alt></dc:" + property
        + ">";
}

QByteArray li(const char* text, const char* language = nullptr)
{
    // With no language the item gets no xml:lang attribute at all. Each item starts with a newline
    // and a space, so lists also carry whitespace between their items.
    const QByteArray lang = language ? QByteArray(" xml:lang=\"") + language + "\"" : "";
    return "\n <rdf:li" + lang + ">" + text + "</rdf:li>";
}

// What a packet that is refused or not well-formed gives.
XmpDetails refused()
{
    // Every field but readable keeps its default, so a refused packet must also give empty texts.
    XmpDetails details;
    details.readable = false;
    return details;
}

// The details with only the language.
XmpDetails inLanguage(const char* language)
{
    XmpDetails details;
    details.language = QString::fromLatin1(language);
    return details;
}

// The name is streamed after a failing EXPECT_EQ, which tells the rows of a table apart.
struct XmpCase
{
    const char* name;
    QByteArray packet;
    XmpDetails expected;
};

} // namespace

TEST(Xmp, PacketsGiveTitleAuthorSubjectAndKeywords)
{
    const QByteArray pdfKeywords
        = "  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
          "   <pdf:Keywords>  maps; rivers </pdf:Keywords>\n  </rdf:Description>\n";
    // The title has x-default second, so "Maps" must win over the first item. The two creators are
    // joined as "Ann; Bo & Cy", with the entity decoded. The description has no x-default, so its
    // first item "Rivers" is used. The keywords come from a separate pdf description, and "  maps;
    // rivers " is trimmed to "maps; rivers".
    const QByteArray full = packet(
        dc(alt("title", li("Karten", "de") + li("Maps", "x-default")) + "<dc:creator><rdf:Seq>"
            + li("Ann") + li("Bo &amp; Cy") + "</rdf:Seq></dc:creator>"
            + alt("description", li("Rivers", "en") + li("Fl\xc3\xbcsse", "de")))
        + pdfKeywords);
    // Expected details are listed as title, author, subject, keywords. {} is a default XmpDetails,
    // which unrelated schemas, an empty description and an empty packet must each give.
    const XmpCase cases[] = {
        { "full", full, { "Maps", "Ann; Bo & Cy", "Rivers", "maps; rivers" } },
        // Padding or junk after the packet's outermost element is no part of it.
        { "junk after the packet", full + QByteArray(3, '\0') + "</x:xmpmeta>",
            { "Maps", "Ann; Bo & Cy", "Rivers", "maps; rivers" } },
        { "junk that is no UTF-8 after the packet", full + "\xff\xfe\x80 junk",
            { "Maps", "Ann; Bo & Cy", "Rivers", "maps; rivers" } },
        { "bytes that are no UTF-8 in the packet", packet(dc(alt("title", li("A\xff")))) + "\xff",
            refused() },
        { "no wrapper",
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                + dc(alt("title", li("Bare"))) + "</rdf:RDF>",
            { "Bare", "", "", "" } },
        // The namespaces count, not the prefixes.
        { "other prefixes",
            "<r:RDF xmlns:r=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><r:Description "
            "xmlns:d=\"http://purl.org/dc/elements/1.1/\" xmlns:p=\"http://ns.adobe.com/pdf/1.3/\" "
            "p:Keywords=\"a, b\"><d:title><r:Alt><r:li xml:lang=\"x-default\">T</r:li></r:Alt>"
            "</d:title><d:creator><r:Bag><r:li>X</r:li><r:li>Y</r:li></r:Bag></d:creator>"
            "</r:Description></r:RDF>",
            { "T", "X; Y", "", "a, b" } },
        { "same names in other schemas",
            packet("  <rdf:Description rdf:about=\"\" xmlns:o=\"http://example.org/o/\">"
                   "<o:title>Not this</o:title><o:Keywords>nor this</o:Keywords>"
                   "</rdf:Description>\n"),
            {} },
        // A text where an array belongs, as some producers write it.
        { "simple creator", packet(dc("<dc:creator> Ann Smith </dc:creator>")),
            { "", "Ann Smith", "", "" } },
        { "alternatives without x-default",
            packet(dc(alt("title", li("Erste", "de") + li("First", "en")))),
            { "Erste", "", "", "" } },
        { "empty description", packet(dc("")), {} },
        // The first language of the bag, or a simple property's text.
        { "languages",
            packet(dc("<dc:language><rdf:Bag>" + li(" de-CH ") + li("en")
                + "</rdf:Bag>"
                  "</dc:language>")),
            inLanguage("de-CH") },
        { "simple language", packet(dc("<dc:language>fr</dc:language>")), inLanguage("fr") },
        { "broken", packet(dc(alt("title", li("Cut", "x-default")) + "<dc:creator>")), refused() },
        { "unclosed", full.left(full.indexOf("</rdf:RDF>")), refused() },
        { "not xml", "%PDF-1.4 binary \x01\x02", refused() },
        { "empty", "", {} },
    };
    // Each row is checked on its own, so one failing case does not hide the others.
    for (const XmpCase& xmpCase : cases)
        EXPECT_EQ(parseXmp(xmpCase.packet), xmpCase.expected) << xmpCase.name;
}

TEST(Xmp, PacketsBeyondTheLimitsGiveNoDetails)
{
    // The text sits under the given number of nested <b> elements inside one language item.
    const auto nested = [](int levels) {
        return "<rdf:li xml:lang=\"x-default\">" + QByteArray("<b>").repeated(levels) + "Deep"
            + QByteArray("</b>").repeated(levels) + "</rdf:li>";
    };
    // For example, attributes(2, "a") gives ' a0="v" a1="v"'.
    const auto attributes = [](int count, const char* prefix) {
        QByteArray list;
        for (int i = 0; i < count; ++i)
            list += ' ' + QByteArray(prefix) + QByteArray::number(i) + "=\"v\"";
        return list;
    };
    // The pdf keywords attribute is the one detail a description built here can yield, so "K"
    // shows the packet was read.
    const QByteArray keywords = " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" pdf:Keywords=\"K\"";
    const auto description = [&](const QByteArray& extra) {
        return packet("<rdf:Description rdf:about=\"\"" + keywords + extra + "/>");
    };
    // Ten elements of 500 declarations each.
    QByteArray declarations;
    // No single element goes past the 500 attributes accepted below, so refusing this packet means
    // declarations are counted across the whole packet.
    for (int i = 0; i < 10; ++i)
        declarations += "<rdf:Description" + attributes(500, "xmlns:n") + "/>";
    const XmpCase cases[] = {
        // The item lies 6 levels deep, its text 50 levels further.
        { "nesting within the limit", packet(dc(alt("title", nested(50)))),
            { "Deep", "", "", "" } },
        { "100,000 nested elements", packet(dc(alt("title", nested(100000)))), refused() },
        { "attributes within the limit", description(attributes(500, "a")), { "", "", "", "K" } },
        { "200,000 attributes", description(attributes(200000, "a")), refused() },
        { "5,000 namespace declarations", packet(declarations + dc(alt("title", li("T")))),
            refused() },
        { "document type declaration",
            "<!DOCTYPE x:xmpmeta [<!ENTITY e \"T\">]>" + packet(dc(alt("title", li("&e;")))),
            refused() },
    };
    // Within-limit rows prove the limits are not set so low that ordinary depth or width is
    // refused.
    for (const XmpCase& xmpCase : cases)
        EXPECT_EQ(parseXmp(xmpCase.packet), xmpCase.expected) << xmpCase.name;
}
