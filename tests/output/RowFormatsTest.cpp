/*
 * Checks MachineRows, which turns a FileRecord into one line of TSV, CSV or JSON Lines ending with
 * an error field, and writes each format's header line. One table of texts pins how each format
 * escapes values, including how unpaired surrogates and NUL become U+FFFD so that every line is
 * valid UTF-8. Another table pins how a value is typed by its column's property: versions, counts,
 * yes/no flags, page sizes and times, with times in UTC or local style. Further tests cover the
 * CSV formula guard and records that are shorter than the header list.
 */
#include "output/RowFormats.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

namespace
{
// Filename and then Title, so each case's value lands in the Title column, whose JSON key is
// "title".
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

// Builds the text one UTF-16 unit at a time so that cases can hold NUL and lone surrogates.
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
        { "line feed", "two\nlines", "two\\nlines", "\"two\nlines\"", "\"two\\nlines\"" },
        { "CR LF", "a\r\nb", "a\\r\\nb", "\"a\r\nb\"", "\"a\\r\\nb\"" },
        { "tab", "Tab\there", "Tab\\there", "\"Tab\there\"", "\"Tab\\there\"" },
        { "other control characters", units({ u'x', 0x01, 0x1F, 0x7F, 0x08, 0x0C }),
            QByteArray("x\x01\x1F\x7F\x08\x0C", 6), QByteArray("\"x\x01\x1F\x7F\x08\x0C\"", 8),
            "\"x\\u0001\\u001f\\u007f\\b\\f\"" },
        { "NUL: an escape in tsv, none in csv", units({ u'a', 0x00, u'b' }), "a\\0b",
            "a\xEF\xBF\xBD"
            "b",
            "\"a\\u0000b\"" },
        { "backslash and slash", "C:\\docs/x", "C:\\\\docs/x", "C:\\docs/x", "\"C:\\\\docs/x\"" },
        { "a reference stays text", "&#9;", "&#9;", "&#9;", "\"&#9;\"" },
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
    };
}

// A record of a path and one value per header after "Filename".
FileRecord record(const QString& path, const QVariantList& values)
{
    FileRecord r;
    // The path is the first value, matching the Filename column, and the other values follow in
    // header order.
    r.values = QVariantList { path } + values;
    return r;
}

bool isValidUtf8(const QByteArray& bytes)
{
    // Stateless, so the whole line is judged in this one call and nothing is held back for a later
    // one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}
} // namespace

TEST(RowFormats, EachTextIsWrittenAsItsFormatWantsIt)
{
    const MachineRows rows(kHeaders, TimeStyle::Utc);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const FileRecord r = record("a.pdf", { c.value });
        // TSV and JSON lines end in LF and CSV lines in CR LF; an empty error gives an empty last
        // field, or null in JSON.
        EXPECT_EQ(rows.rowLine(RowFormat::Tsv, r, {}), "a.pdf\t" + c.tsv + "\t\n");
        EXPECT_EQ(rows.rowLine(RowFormat::Csv, r, {}), "a.pdf," + c.csv + ",\r\n");
        EXPECT_EQ(rows.rowLine(RowFormat::Jsonl, r, {}),
            "{\"path\":\"a.pdf\",\"title\":" + c.json + ",\"error\":null}\n");
        for (const RowFormat format : { RowFormat::Tsv, RowFormat::Csv, RowFormat::Jsonl })
            EXPECT_TRUE(isValidUtf8(rows.rowLine(format, r, {})));
    }
}

TEST(RowFormats, EveryJsonLineParsesBackToTheValue)
{
    const MachineRows rows(kHeaders, TimeStyle::Utc);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Quotes in the path and the error, plus a line feed in the error, check escaping in every
        // field, and the line must still hold only its final LF.
        const QByteArray line = rows.rowLine(
            RowFormat::Jsonl, record("dir/\"odd\".pdf", { c.value }), "cannot open: \"x\"\n");
        ASSERT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(line.count('\n'), 1);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        const QJsonObject object = document.object();
        EXPECT_EQ(object.size(), 3);
        EXPECT_EQ(object.value("path").toString(), "dir/\"odd\".pdf");
        EXPECT_EQ(object.value("error").toString(), "cannot open: \"x\"\n");
        // Unpaired surrogates cannot be written as UTF-8; they come back as U+FFFD.
        const QString expected = c.value.isValidUtf16() ? c.value : QString::fromUtf8(c.tsv);
        EXPECT_EQ(object.value("title").toString(), expected);
    }
}

TEST(RowFormats, ValuesAreTypedByTheirProperty)
{
    // The 900 ms are not written, because times are written to the second.
    const QDateTime time(QDate(2026, 12, 8), QTime(7, 17, 24, 900), Qt::UTC);
    struct Kind
    {
        const char* header;
        QVariant value;
        QByteArray text; // in tsv, csv and a workbook
        QByteArray json;
    };
    const Kind kinds[] = {
        { "PDF Version", QString("PDF-1.4"), "1.4", "\"1.4\"" },
        { "PDF Version", QString("PDF-2.0 with more"), "2.0", "\"2.0\"" },
        { "PDF Version", QString("PDF-x"), "", "null" },
        { "Number Of Pages", QString("12"), "12", "12" },
        { "Number Of Pages", QString("007"), "7", "7" },
        { "Number Of Pages", QString("twelve"), "", "null" },
        { "Title", QVariant(), "", "null" },
        { "Date Modified", time, "2026-12-08T07:17:24Z", "\"2026-12-08T07:17:24Z\"" },
        { "Date Modified", QString("8 Dec 2026 07:17"), "", "null" },
        { "File Size", QString("1085"), "1085", "1085" },
        { "Title", QString("  pad  "), "  pad  ", "\"  pad  \"" },
        { "Tagged", QString("yes"), "yes", "true" },
        { "Signed", QString("no"), "no", "false" },
        { "Page Size", QString("297 x 210 mm (A4)"), "297 x 210 mm (A4)",
            "\"297 x 210 mm (A4)\",\"page_width_mm\":297,\"page_height_mm\":210,"
            "\"page_size_name\":\"A4\"" },
        { "Page Size", QString("100 x 50 mm"), "100 x 50 mm",
            "\"100 x 50 mm\",\"page_width_mm\":100,\"page_height_mm\":50,"
            "\"page_size_name\":null" },
        { "Page Size", QVariant(), "",
            "null,\"page_width_mm\":null,\"page_height_mm\":null,\"page_size_name\":null" },
        // A time the document states is a point in time when it has an offset, and stays as the
        // document states it without one.
        { "Document Created", QDateTime::fromString("2024-03-15T09:30:00+01:00", Qt::ISODate),
            "2024-03-15T08:30:00Z", "\"2024-03-15T08:30:00Z\"" },
        { "Document Created", QDateTime::fromString("2024-03-15T09:30:00", Qt::ISODate),
            "2024-03-15T09:30:00", "\"2024-03-15T09:30:00\"" },
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(std::string(kind.header) + " " + kind.value.toString().toStdString());
        // Each kind gets its own two-column rows, so the header alone chooses the property that
        // types the value.
        const MachineRows rows({ "Filename", kind.header }, TimeStyle::Utc);
        const FileRecord r = record("a.pdf", { kind.value });
        EXPECT_EQ(rows.rowLine(RowFormat::Tsv, r, "bad"), "a.pdf\t" + kind.text + "\tbad\n");
        EXPECT_EQ(rows.rowLine(RowFormat::Csv, r, "bad"), "a.pdf," + kind.text + ",bad\r\n");
        // The JSON key comes from the property found by that header, not from the header text.
        const QByteArray key = propertyWithHeader(kind.header)->jsonKey;
        EXPECT_EQ(rows.rowLine(RowFormat::Jsonl, r, "bad"),
            "{\"path\":\"a.pdf\",\"" + key + "\":" + kind.json + ",\"error\":\"bad\"}\n");
    }

    // In local time the offset is written, and names the same instant.
    const QString local = machineTime(time, TimeStyle::Local);
    EXPECT_TRUE(QRegularExpression("^2026-12-0[78]T\\d\\d:\\d\\d:24[+-]\\d\\d:\\d\\d$")
                    .match(local)
                    .hasMatch())
        << local.toStdString();
    // Parsing the local text back gives the same instant, less the 900 ms that were not written.
    EXPECT_EQ(QDateTime::fromString(local, Qt::ISODate).toUTC(), time.addMSecs(-900));
    // A time the document states keeps its own offset rather than the local one.
    for (const char* stated : { "2024-03-15T09:30:00+05:30", "2024-03-15T09:30:00-04:00",
             "2024-03-15T09:30:00Z", "2024-03-15T09:30:00" })
        EXPECT_EQ(
            documentTime(QDateTime::fromString(stated, Qt::ISODate), TimeStyle::Local), stated);
}

TEST(RowFormats, TheFormulaGuardMarksOnlyCsvFieldsThatStartLikeAFormula)
{
    const struct
    {
        const char* value;
        QByteArray guarded;
    } cases[] = {
        { "=1+1", "'=1+1" },
        { "+49 30", "'+49 30" },
        { "-x", "'-x" },
        { "@SUM(A1)", "'@SUM(A1)" },
        { "\tx", "\"'\tx\"" },
        { "\rx", "\"'\rx\"" },
        { "a=b", "a=b" },
        { "", "" },
    };
    // The third argument turns the guard on: a CSV field that starts with =, +, -, @, Tab or CR
    // gets a leading apostrophe, and the field is quoted when its content needs quotes anyway; TSV
    // must come out the same as without the guard.
    const MachineRows guarded({ "Filename", "Title" }, TimeStyle::Utc, true);
    const MachineRows plain({ "Filename", "Title" }, TimeStyle::Utc);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const FileRecord r = record("a.pdf", { QString(c.value) });
        EXPECT_EQ(guarded.rowLine(RowFormat::Csv, r, {}), "a.pdf," + c.guarded + ",\r\n");
        EXPECT_EQ(plain.rowLine(RowFormat::Tsv, r, {}), guarded.rowLine(RowFormat::Tsv, r, {}));
    }
}

TEST(RowFormats, HeaderLinesNameTheColumnsAndTheError)
{
    const MachineRows rows({ "Filename", "Title", "Number Of Pages" }, TimeStyle::Utc);
    EXPECT_EQ(rows.headerLine(RowFormat::Tsv), "Filename\tTitle\tNumber Of Pages\tError\n");
    EXPECT_EQ(rows.headerLine(RowFormat::Csv), "Filename,Title,Number Of Pages,Error\r\n");
    // JSON Lines has no header line, because every row carries its own keys.
    EXPECT_EQ(rows.headerLine(RowFormat::Jsonl), "");
    // A record with fewer values than columns has the rest as none, never fewer fields.
    EXPECT_EQ(rows.rowLine(RowFormat::Jsonl, record("b.pdf", {}), {}),
        "{\"path\":\"b.pdf\",\"title\":null,\"pages\":null,\"error\":null}\n");
}
