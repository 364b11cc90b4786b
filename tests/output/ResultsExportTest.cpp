/*
 * Checks exportResults, which writes a ResultsData table into a spreadsheet and reports any
 * failure through a Steps object built on scripted prompts. RecordingSpreadsheet logs each call as
 * text and each written cell under its (row, column) in a SpreadsheetLog, so the tests compare the
 * call sequence and read cells back with the local cell helper. Row 1 holds the headers plus one
 * extra column, and each ticked data row keeps sheet row index + 2, so an unticked row leaves a
 * blank sheet row. The tests cover that layout, the first failing call ending the export with one
 * report, the count of values cut to fit, and typed writes in the window's workbook.
 */
#include "output/ResultsExport.h"

#include "core/ErrorReport.h"
#include "tests/output/RecordingSpreadsheet.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <iterator>

namespace
{
// The first row has "=" in its path and in two values, the second is unticked so sheet row 3 stays
// blank, and the third has only two cells, so its Author is expected to be written as empty.
ResultsData threeRows()
{
    ResultsData data { { "Filename", "Title", "Author" }, {} };
    data.rows.push_back({ { "/a=b.pdf", "x=1", "=SUM(A1)" }, true });
    data.rows.push_back({ { "/b.pdf", "unticked", "u" }, false });
    data.rows.push_back({ { "/c.pdf", "a=b=c" }, true });
    return data;
}

QString cell(const SpreadsheetLog& log, int row, int column)
{
    const auto found = log.cells.find({ row, column });
    return found == log.cells.end() ? QStringLiteral("<none>") : found->second;
}
} // namespace

TEST(ResultsExport, LayoutAndOrderOfOperations)
{
    ScriptedPrompts prompts;
    Steps steps(prompts, QStringLiteral("Form1.PushButton13_Click"));
    SpreadsheetLog log;
    RecordingSpreadsheet sheet(log);
    // The return value is the number of values cut to fit, zero here; a successful export shows no
    // prompt.
    EXPECT_EQ(exportResults(threeRows(), sheet, steps), 0);
    EXPECT_TRUE(prompts.asked().empty());
    // Each written row gets one more cell than there are headers, row 3 is never touched, and fit
    // and then show come only after every cell.
    EXPECT_EQ(log.calls,
        (QStringList { "add", "cell 1 1", "cell 1 2", "cell 1 3", "cell 1 4", "cell 2 1",
            "cell 2 2", "cell 2 3", "cell 2 4", "cell 4 1", "cell 4 2", "cell 4 3", "cell 4 4",
            "fit", "show" }));
    // Headers and paths keep their "=", property values lose every one.
    EXPECT_EQ(cell(log, 2, 1), "/a=b.pdf");
    EXPECT_EQ(cell(log, 2, 2), "x1");
    EXPECT_EQ(cell(log, 2, 3), "SUM(A1)");
    EXPECT_EQ(cell(log, 4, 2), "abc");
    // The third row has no Author cell, yet that cell is still written, as empty text.
    EXPECT_EQ(cell(log, 4, 3), "");
    EXPECT_EQ(cell(log, 1, 3), "Author");
}

TEST(ResultsExport, HeaderRowEvenWhenNothingIsTicked)
{
    ScriptedPrompts prompts;
    Steps steps(prompts, QStringLiteral("Form1.PushButton13_Click"));
    SpreadsheetLog log;
    RecordingSpreadsheet sheet(log);
    ResultsData data = threeRows();
    for (ResultRow& row : data.rows)
        row.ticked = false;
    // With nothing ticked, only the header row and the closing fit and show remain, and the result
    // is still zero rather than a failure.
    EXPECT_EQ(exportResults(data, sheet, steps), 0);
    EXPECT_EQ(log.calls,
        (QStringList { "add", "cell 1 1", "cell 1 2", "cell 1 3", "cell 1 4", "fit", "show" }));
}

TEST(ResultsExport, FirstFailureIsReportedOnceAndEndsTheExport)
{
    // Each pair is the call made to fail and the number the report must give after "at line";
    // every pair gets a fresh prompt set, log and sheet.
    const std::vector<std::pair<QString, int>> failures { { "add", 104 }, { "cell 1 1", 116 },
        { "cell 1 2", 120 }, { "cell 4 1", 142 }, { "cell 2 3", 146 }, { "fit", 156 },
        { "show", 158 } };
    for (const auto& [call, line] : failures) {
        ScriptedPrompts prompts;
        Steps steps(prompts, QStringLiteral("Form1.PushButton13_Click"));
        SpreadsheetLog log;
        RecordingSpreadsheet sheet(log);
        sheet.failAt = call;
        // A failure returns no count at all (std::nullopt), not zero.
        EXPECT_EQ(exportResults(threeRows(), sheet, steps), std::nullopt) << call.toStdString();
        ASSERT_EQ(prompts.errors().size(), 1) << call.toStdString();
        EXPECT_TRUE(prompts.errors().front().startsWith("refused: " + call));
        EXPECT_TRUE(prompts.errors().front().contains(QStringLiteral("at line %1\r\r").arg(line)));
        // The failing call is the last one logged, so nothing after it, not even show, was
        // attempted.
        EXPECT_EQ(log.calls.last(), call);
    }
}

TEST(ResultsExport, CountsValuesCutToFit)
{
    ScriptedPrompts prompts;
    Steps steps(prompts, QStringLiteral("Form1.PushButton13_Click"));
    SpreadsheetLog log;
    RecordingSpreadsheet sheet(log);
    // With a six-character limit on the sheet, longer values are cut, and the export returns how
    // many were cut.
    sheet.cellLimit = 6;
    // "Filename", "/a=b.pdf" and "SUM(A1)" are longer than six; the unticked row is not written.
    EXPECT_EQ(exportResults(threeRows(), sheet, steps), 3);
    EXPECT_TRUE(prompts.asked().empty());
}

// The window's workbook gives counts as numbers and times as dates in local time (a document's
// offset applied), other values as shown without "="; the file's error closes each row.
TEST(ResultsExport, ValuesAreTypedInTheWindowsWorkbook)
{
    const QDateTime fileTime(QDate(2024, 3, 5), QTime(9, 30), Qt::UTC);
    // The same wall-clock day in UTC and at a one-hour offset; both are expected back as local ISO
    // text.
    const QDateTime documentTime(QDate(2024, 3, 5), QTime(14, 30), Qt::OffsetFromUTC, 3600);
    const struct
    {
        const char* header;
        QVariant value;
        QString shown;
        QString call;
        QString written;
    } columns[] = {
        { "Filename", "/a=b.pdf", "/a=b.pdf", "cell", "/a=b.pdf" },
        { "Number Of Pages", "12", "12", "number", "12" },
        { "Number Of Pages", "twelve", "twelve", "cell", "twelve" },
        { "Date Modified", fileTime, "5 Mar", "time",
            fileTime.toLocalTime().toString(Qt::ISODate) },
        { "Document Created", documentTime, "5 Mar", "time",
            documentTime.toLocalTime().toString(Qt::ISODate) },
        { "Title", "x=y", "x=y", "cell", "xy" },
        { "PDF Version", "PDF-1.4", "PDF-1.4", "cell", "PDF-1.4" },
    };
    ResultsData data;
    // The shown texts and the typed values run in parallel, one per header, and the row's error
    // text is written after them.
    ResultRow row { {}, true, {}, QStringLiteral("metadata dump: damaged") };
    for (const auto& column : columns) {
        data.headers.append(column.header);
        row.cells.append(column.shown);
        row.values.append(column.value);
    }
    data.rows.push_back(row);
    Steps steps;
    SpreadsheetLog log;
    RecordingSpreadsheet sheet(log);
    EXPECT_EQ(exportResults(data, sheet, steps), 0);
    // Seven headers take columns 1 to 7, so the error lands in column 8.
    const int errorColumn = int(std::size(columns)) + 1;
    EXPECT_EQ(cell(log, 1, errorColumn), "Error");
    EXPECT_EQ(cell(log, 2, errorColumn), "metadata dump: damaged");
    for (int c = 0; c < int(std::size(columns)); ++c) {
        const auto& column = columns[c];
        EXPECT_EQ(cell(log, 2, c + 1), column.written) << column.header;
        // The log names the kind of call (cell, number or time) with its row and column, which
        // shows how each value was written: "12" as a number, "twelve" falling back to text.
        const QString call = column.call + QStringLiteral(" 2 %1").arg(c + 1);
        EXPECT_TRUE(log.calls.contains(call)) << call.toStdString();
    }
}
