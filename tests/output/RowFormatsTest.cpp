#include "output/RowFormats.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace
{
const QStringList kHeaders { "Filename", "Title" };

// One value and how each format writes it as the Title of a row whose Filename is "a.pdf".
struct Case
{
    const char* what;
    QString value;
    QByteArray tsv;
    QByteArray csv;
    QByteArray json; // the JSON string literal, quotes included
};

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t u : list)
        text += QChar(u);
    return text;
}

std::vector<Case> cases()
{
    return {
        { "plain", "Report", "Report", "Report", "\"Report\"" },
        { "empty", "", "", "", "\"\"" },
        { "comma", "a, b", "a, b", "\"a, b\"", "\"a, b\"" },
        { "double quotes", "say \"hi\"", "say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\"" },
        { "line feed", "two\nlines", "two&#10;lines", "\"two\nlines\"", "\"two\\nlines\"" },
        { "CR LF", "a\r\nb", "a&#13;&#10;b", "\"a\r\nb\"", "\"a\\r\\nb\"" },
        { "tab", "Tab\there", "Tab&#9;here", "Tab\there", "\"Tab\\there\"" },
        { "other control characters", units({ u'x', 0x01, 0x1F, 0x7F, 0x08, 0x0C }),
            "x&#1;&#31;&#127;&#8;&#12;", QByteArray("x\x01\x1F\x7F\x08\x0C", 6),
            "\"x\\u0001\\u001f\\u007f\\b\\f\"" },
        { "NUL", units({ u'a', 0x00, u'b' }), "a&#0;b", QByteArray("a\0b", 3), "\"a\\u0000b\"" },
        { "backslash and slash", "C:\\docs/x", "C:\\docs/x", "C:\\docs/x", "\"C:\\\\docs/x\"" },
        { "non-ASCII", QString::fromUtf8("Zürich – 東京"), "Zürich – 東京", "Zürich – 東京",
            "\"Zürich – 東京\"" },
        { "non-BMP", QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x90\x8D\x88"),
            "\xF0\x9F\x98\x80 \xF0\x90\x8D\x88", "\xF0\x9F\x98\x80 \xF0\x90\x8D\x88",
            "\"\xF0\x9F\x98\x80 \xF0\x90\x8D\x88\"" },
        { "line separators", units({ 0x2028, 0x2029 }), "\xE2\x80\xA8\xE2\x80\xA9",
            "\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\"" },
        { "lone high surrogate", units({ u'a', 0xD83D, u'b' }),
            "a\xEF\xBF\xBD"
            "b",
            "a\xEF\xBF\xBD"
            "b",
            "\"a\xEF\xBF\xBD"
            "b\"" },
        { "lone low surrogate at the end", units({ u'a', 0xDE00 }), "a\xEF\xBF\xBD",
            "a\xEF\xBF\xBD", "\"a\xEF\xBF\xBD\"" },
        { "lone high surrogate before a quote", units({ 0xD83D, u'"' }), "\xEF\xBF\xBD\"",
            "\"\xEF\xBF\xBD\"\"\"", "\"\xEF\xBF\xBD\\\"\"" },
        { "surrogates the wrong way round", units({ 0xDE00, 0xD83D }), "\xEF\xBF\xBD\xEF\xBF\xBD",
            "\xEF\xBF\xBD\xEF\xBF\xBD", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"" },
    };
}

bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}
} // namespace

TEST(RowFormats, EachValueIsWrittenAsItsFormatWantsIt)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const QStringList cells { "a.pdf", c.value };
        EXPECT_EQ(renderRowLine(RowFormat::Tsv, kHeaders, cells), "a.pdf\t" + c.tsv + "\n");
        EXPECT_EQ(renderRowLine(RowFormat::Csv, kHeaders, cells), "a.pdf," + c.csv + "\r\n");
        const QByteArray json = renderRowLine(RowFormat::Jsonl, kHeaders, cells);
        EXPECT_EQ(json, "{\"Filename\":\"a.pdf\",\"Title\":" + c.json + "}\n");
        for (const RowFormat format : { RowFormat::Tsv, RowFormat::Csv, RowFormat::Jsonl })
            EXPECT_TRUE(isValidUtf8(renderRowLine(format, kHeaders, cells)));
    }
}

TEST(RowFormats, EveryJsonLineParsesBackToTheValue)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const QByteArray line = renderRowLine(
            RowFormat::Jsonl, kHeaders, { "dir/\"odd\".pdf", c.value }, "cannot open: \"x\"\n");
        ASSERT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(line.count('\n'), 1);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const QJsonObject object = document.object();
        EXPECT_EQ(object.size(), 3);
        EXPECT_EQ(object.value("Filename").toString(), "dir/\"odd\".pdf");
        EXPECT_EQ(object.value("error").toString(), "cannot open: \"x\"\n");
        // Unpaired surrogates cannot be written as UTF-8; they come back as U+FFFD, as in tsv.
        const QString expected = c.value.isValidUtf16() ? c.value : QString::fromUtf8(c.tsv);
        EXPECT_EQ(object.value("Title").toString(), expected);
    }
}

TEST(RowFormats, HeaderLinesAndShortRows)
{
    const QStringList headers { "Filename", "Title", "Number Of Pages" };
    EXPECT_EQ(renderHeaderLine(RowFormat::Tsv, headers), "Filename\tTitle\tNumber Of Pages\n");
    EXPECT_EQ(renderHeaderLine(RowFormat::Csv, headers), "Filename,Title,Number Of Pages\r\n");
    EXPECT_EQ(renderHeaderLine(RowFormat::Jsonl, headers), "");

    // A row whose later cells no source filled has them empty, never fewer fields.
    const QStringList shortRow { "b.pdf" };
    EXPECT_EQ(renderRowLine(RowFormat::Tsv, headers, shortRow), "b.pdf\t\t\n");
    EXPECT_EQ(renderRowLine(RowFormat::Csv, headers, shortRow), "b.pdf,,\r\n");
    EXPECT_EQ(renderRowLine(RowFormat::Jsonl, headers, shortRow),
        "{\"Filename\":\"b.pdf\",\"Title\":\"\",\"Number Of Pages\":\"\"}\n");
    // "error" only for a file that could not be read, and only in jsonl.
    EXPECT_EQ(renderRowLine(RowFormat::Jsonl, headers, shortRow, "metadata dump: bad"),
        "{\"Filename\":\"b.pdf\",\"Title\":\"\",\"Number Of Pages\":\"\","
        "\"error\":\"metadata dump: bad\"}\n");
    EXPECT_EQ(
        renderRowLine(RowFormat::Tsv, headers, shortRow, "metadata dump: bad"), "b.pdf\t\t\n");
}
