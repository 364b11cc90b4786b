#include "output/ResultsExport.h"

#include "core/ErrorReport.h"
#include "tests/output/RecordingSpreadsheet.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

namespace
{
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
    EXPECT_EQ(exportResults(threeRows(), sheet, steps), 0);
    EXPECT_TRUE(prompts.asked().empty());
    EXPECT_EQ(log.calls,
        (QStringList { "add", "cell 1 1", "cell 1 2", "cell 1 3", "cell 2 1", "cell 2 2",
            "cell 2 3", "cell 4 1", "cell 4 2", "cell 4 3", "fit", "show" }));
    // Headers and paths keep their "=", property values lose every one.
    EXPECT_EQ(cell(log, 2, 1), "/a=b.pdf");
    EXPECT_EQ(cell(log, 2, 2), "x1");
    EXPECT_EQ(cell(log, 2, 3), "SUM(A1)");
    EXPECT_EQ(cell(log, 4, 2), "abc");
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
    EXPECT_EQ(exportResults(data, sheet, steps), 0);
    EXPECT_EQ(
        log.calls, (QStringList { "add", "cell 1 1", "cell 1 2", "cell 1 3", "fit", "show" }));
}

TEST(ResultsExport, FirstFailureIsReportedOnceAndEndsTheExport)
{
    const std::vector<std::pair<QString, int>> failures { { "add", 104 }, { "cell 1 1", 116 },
        { "cell 1 2", 120 }, { "cell 4 1", 142 }, { "cell 2 3", 146 }, { "fit", 156 },
        { "show", 158 } };
    for (const auto& [call, line] : failures) {
        ScriptedPrompts prompts;
        Steps steps(prompts, QStringLiteral("Form1.PushButton13_Click"));
        SpreadsheetLog log;
        RecordingSpreadsheet sheet(log);
        sheet.failAt = call;
        EXPECT_EQ(exportResults(threeRows(), sheet, steps), std::nullopt) << call.toStdString();
        ASSERT_EQ(prompts.errors().size(), 1) << call.toStdString();
        EXPECT_TRUE(prompts.errors().front().startsWith("refused: " + call));
        EXPECT_TRUE(prompts.errors().front().contains(QStringLiteral("at line %1\r\r").arg(line)));
        EXPECT_EQ(log.calls.last(), call);
    }
}

TEST(ResultsExport, CountsValuesCutToFit)
{
    ScriptedPrompts prompts;
    Steps steps(prompts, QStringLiteral("Form1.PushButton13_Click"));
    SpreadsheetLog log;
    RecordingSpreadsheet sheet(log);
    sheet.cellLimit = 6;
    // "Filename", "/a=b.pdf" and "SUM(A1)" are longer than six; the unticked row is not written.
    EXPECT_EQ(exportResults(threeRows(), sheet, steps), 3);
    EXPECT_TRUE(prompts.asked().empty());
}

// A page count and a file date go in as a number and a time where their text reads as one, else
// as text.
TEST(ResultsExport, CountsAndDatesAreTypedWhereTheyReadAsSuch)
{
    ScriptedPrompts prompts;
    Steps steps(prompts, QStringLiteral("Form1.PushButton13_Click"));
    SpreadsheetLog log;
    RecordingSpreadsheet sheet(log);
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 30));
    ResultsData data { { "Filename", "Number Of Pages", "Date Modified", "Title" }, {} };
    data.rows.push_back(
        { { "/a.pdf", "12", QLocale().toString(when, QLocale::ShortFormat), "7" }, true });
    data.rows.push_back({ { "/b.pdf", "", "not a date", "" }, true });
    EXPECT_EQ(exportResults(data, sheet, steps), 0);
    EXPECT_EQ(log.calls.mid(5, 6),
        (QStringList { "cell 2 1", "number 2 2", "time 2 3", "cell 2 4", "cell 3 1", "cell 3 2" }));
    EXPECT_EQ(cell(log, 2, 2), "12");
    EXPECT_EQ(cell(log, 2, 3), when.toString(Qt::ISODate));
    EXPECT_EQ(cell(log, 3, 3), "not a date");
}
