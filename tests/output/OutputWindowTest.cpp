#include "app/ResultsTable.h"
#include "output/ResultsText.h"
#include "output/XlsxSpreadsheet.h"
#include "tests/output/RecordingSpreadsheet.h"
#include "tests/output/SheetReader.h"
#include "tests/support/WindowFixture.h"

#include "tests/support/Wine.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

// A report's first line: the file, then the system's reason for a missing folder, which Windows
// words its own way (and names the file with its own separators).
static bool namesFileAndReason(const QString& line, const QString& file)
{
#ifdef _WIN32
    return (line.startsWith(file + QStringLiteral(": "))
               || line.startsWith(QDir::toNativeSeparators(file) + QStringLiteral(": ")))
        && line.size() > file.size() + 2;
#else
    return line == file + QStringLiteral(": No such file or directory");
#endif
}

namespace
{
class OutputWindowTest : public WindowFixture
{
protected:
    SpreadsheetLog sheetLog;
    int sheetsMade = 0;

    void SetUp() override
    {
        WindowFixture::SetUp();
        makeSpreadsheet = [this] {
            ++sheetsMade;
            return std::make_unique<RecordingSpreadsheet>(sheetLog);
        };
    }

    ResultsTable& results() { return window->resultsTable(); }

    // Columns "Filename", "Title"; rows as given, every one ticked.
    void fill(const std::vector<std::pair<QString, QString>>& rows)
    {
        results().removeAllColumns();
        results().addColumn(QStringLiteral("Filename"));
        results().addColumn(QStringLiteral("Title"));
        for (const auto& [path, title] : rows) {
            const int row = results().appendRow(path);
            results().setSubItem(row, 1, title);
        }
        results().tickAll();
    }

    // Enough rows for a rendering to pump events several times.
    void fillMany()
    {
        std::vector<std::pair<QString, QString>> rows;
        for (int i = 0; i < 3000; ++i)
            rows.emplace_back(
                QStringLiteral("/folder/file%1.pdf").arg(i), QStringLiteral("Title %1").arg(i));
        fill(rows);
    }

    void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(window->ListView2, &press);
    }

    void select(int row)
    {
        window->ListView2->selectionModel()->select(results().index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

const QString kCopied
    = QStringLiteral("Results have been copied to the clipboard.\r\r"
                     "Click a text area where you normally type and press Ctrl+V to "
                     "paste the clipboard.");
} // namespace

TEST_F(OutputWindowTest, SaveAsksWhereAndWritesTheFileLayout)
{
    makeWindow();
    fill({ { "/a.pdf", "Report" }, { "/docs/b.pdf", "x=y" } });
    results().setTicked(1, false);
    const QString path = temp.filePath(QStringLiteral("results"));
    dialogs.answer({ path });
    window->PushButton1->click();

    ASSERT_EQ(dialogs.calls().size(), 1u);
    const DialogCall& call = dialogs.calls().front();
    EXPECT_EQ(call.kind, "save");
    EXPECT_EQ(call.title, "Save");
    EXPECT_EQ(call.initialName, "output.txt");
    EXPECT_EQ(call.filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    EXPECT_EQ(readFile(path), "Filename   \tTitle \t\r\n/a.pdf     \tReport\t\r\n\r\n");
    EXPECT_TRUE(prompts.asked().empty());
    EXPECT_EQ(window->kind(), PointerKind::Default);
}

TEST_F(OutputWindowTest, SaveBeforeAnyExtractionWritesFourBytesAndCancelWritesNothing)
{
    makeWindow();
    const QStringList files = QDir(temp.path()).entryList(QDir::Files);
    dialogs.answer({});
    window->PushButton1_Click();
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), files);

    const QString path = temp.filePath(QStringLiteral("output.txt"));
    dialogs.answer({ path });
    window->PushButton1_Click();
    EXPECT_EQ(readFile(path), "\r\n\r\n");
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(OutputWindowTest, FailedSaveIsReportedAndThePointerRestored)
{
    makeWindow();
    fill({ { "/a.pdf", "Report" } });
    const QString path = temp.filePath(QStringLiteral("no/such/folder/output.txt"));
    dialogs.answer({ path });
    window->PushButton1_Click();
    ASSERT_EQ(prompts.errors().size(), 1);
    // The report names the file first, once, then the platform's reason.
    const QString report = prompts.errors().front();
    EXPECT_PRED2(namesFileAndReason, report.section(QStringLiteral("\r\n"), 0, 0), path);
    EXPECT_EQ(report.count(path), 1);
    EXPECT_TRUE(report.contains("Form1.PushButton1_Click at line 116\r\r"));
    EXPECT_EQ(window->kind(), PointerKind::Default);
}

TEST_F(OutputWindowTest, CopyPutsTheClipboardLayoutThereOrSaysThereIsNothingToCopy)
{
    makeWindow();
    desktop.clipboard = QStringLiteral("before");
    window->PushButton2->click();
    EXPECT_EQ(desktop.clipboard, QStringLiteral("before"));
    const QString nothing = QStringLiteral("There are no results to copy.");
    EXPECT_EQ(prompts.notices(), QStringList { nothing });

    fill({ { "/a.pdf", "Report  " }, { "/docs/b.pdf", "" } });
    window->PushButton2_Click();
    EXPECT_EQ(desktop.clipboard, QStringLiteral("/a.pdf     \tReport\r\n/docs/b.pdf\t\r\n"));
    EXPECT_EQ(prompts.notices(), (QStringList { nothing, kCopied }));
    ASSERT_EQ(prompts.asked().back().kind, "notify");
}

TEST_F(OutputWindowTest, ClearRemovesRowsButKeepsColumns)
{
    makeWindow();
    fill({ { "/a.pdf", "Report" }, { "/b.pdf", "B" } });
    window->PushButton5->click();
    EXPECT_EQ(results().rowCount(), 0);
    EXPECT_EQ(results().contents().headers, (QStringList { "Filename", "Title" }));
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(OutputWindowTest, DeleteRemovesTheSelectedRowWhateverTheModifiers)
{
    makeWindow();
    fill({ { "/a.pdf", "A" }, { "/b.pdf", "B" }, { "/c.pdf", "C" }, { "/d.pdf", "D" } });
    results().setTicked(3, false);

    pressKey(Qt::Key_Delete); // nothing selected
    EXPECT_EQ(results().rowCount(), 4);

    select(1);
    pressKey(Qt::Key_Backspace);
    EXPECT_EQ(results().rowCount(), 4);
    pressKey(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(results().rowCount(), 3);
    EXPECT_EQ(results().contents().cell(1, 0), "/c.pdf");
    // The others keep their ticks.
    EXPECT_TRUE(results().contents().rows.at(0).ticked);
    EXPECT_FALSE(results().contents().rows.at(2).ticked);

    select(0);
    results().setLocked(true);
    pressKey(Qt::Key_Delete);
    EXPECT_EQ(results().rowCount(), 3);
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(OutputWindowTest, ExportWritesTheSheetLayout)
{
    makeWindow();
    window->PushButton13->click(); // empty table: no spreadsheet at all
    EXPECT_EQ(sheetsMade, 0);

    fill({ { "/a=1.pdf", "a=b=c" }, { "/b.pdf", "skipped" }, { "/c.pdf", "=x" } });
    results().setTicked(1, false);
    window->PushButton13->click();
    EXPECT_EQ(sheetsMade, 1);
    EXPECT_EQ(sheetLog.calls,
        (QStringList { "add", "cell 1 1", "cell 1 2", "cell 1 3", "cell 2 1", "cell 2 2",
            "cell 2 3", "cell 4 1", "cell 4 2", "cell 4 3", "fit", "show" }));
    const std::map<std::pair<int, int>, QString> expected { { { 1, 1 }, "Filename" },
        { { 1, 2 }, "Title" }, { { 1, 3 }, "Error" }, { { 2, 1 }, "/a=1.pdf" }, { { 2, 2 }, "abc" },
        { { 2, 3 }, "" }, { { 4, 1 }, "/c.pdf" }, { { 4, 2 }, "x" }, { { 4, 3 }, "" } };
    EXPECT_EQ(sheetLog.cells, expected);
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(OutputWindowTest, ExportReportsAFailureOnceAndStops)
{
    makeSpreadsheet = [this] {
        auto sheet = std::make_unique<RecordingSpreadsheet>(sheetLog);
        sheet->failAt = QStringLiteral("add");
        return sheet;
    };
    makeWindow();
    fill({ { "/a.pdf", "A" }, { "/b.pdf", "B" } });
    window->PushButton13_Click();
    ASSERT_EQ(prompts.errors().size(), 1);
    EXPECT_TRUE(prompts.errors().front().contains("Form1.PushButton13_Click at line 104\r\r"));
    EXPECT_EQ(sheetLog.calls, QStringList { "add" });
}

// A row of a run carries its values and what failed: the workbook has the page count as a number
// and the file's error beside the values.
TEST_F(OutputWindowTest, ExportIntoARealWorkbook)
{
#ifdef _WIN32
    if (underWine())
        GTEST_SKIP() << "the workbook is read back with the unzip program, which Wine has not";
#endif
    const QString folder = temp.filePath(QStringLiteral("sheets"));
    QDir().mkpath(folder);
    makeSpreadsheet = [this, folder] { return std::make_unique<XlsxSpreadsheet>(desktop, folder); };
    makeWindow();
    results().setHeaders({ "Filename", "Title", "Number Of Pages" });
    results().appendRow(
        ResultRow { { "/a=1.pdf", "1=2", "12" }, false, { "/a=1.pdf", "1=2", "12" } }, {});
    results().appendRow(ResultRow { { "/b.pdf", "unticked" }, false }, {});
    results().appendRow(
        ResultRow { { "/c.pdf", "two\nlines", "" }, false, {}, "metadata dump: not a PDF file" },
        {});
    results().tickAll();
    results().setTicked(1, false);
    window->PushButton13_Click();
    window->PushButton13_Click();
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_NE(desktop.opened.at(0), desktop.opened.at(1));
    const SheetContents sheet = readSheet(desktop.opened.at(0).toLocalFile());
    const std::map<std::pair<int, int>, QString> expected { { { 1, 1 }, "Filename" },
        { { 1, 2 }, "Title" }, { { 1, 3 }, "Number Of Pages" }, { { 1, 4 }, "Error" },
        { { 2, 1 }, "/a=1.pdf" }, { { 2, 2 }, "12" }, { { 2, 3 }, "12" }, { { 4, 1 }, "/c.pdf" },
        { { 4, 2 }, "two\nlines" }, { { 4, 4 }, "metadata dump: not a PDF file" } };
    EXPECT_EQ(sheet.cells, expected);
    EXPECT_EQ(sheet.cellTypes.count(""), 1); // the page count: a number
    EXPECT_TRUE(prompts.asked().empty());
}

// A failure of the workbook's file names that file first: the folder when no workbook could be
// made there, else the workbook.
TEST_F(OutputWindowTest, WorkbookFailuresNameTheFile)
{
    QString folder = temp.filePath(QStringLiteral("no/such/folder"));
    makeSpreadsheet
        = [this, &folder] { return std::make_unique<XlsxSpreadsheet>(desktop, folder); };
    makeWindow();
    fill({ { "/a.pdf", "A" } });
    window->PushButton13_Click();
    ASSERT_EQ(prompts.errors().size(), 1);
    EXPECT_PRED2(
        namesFileAndReason, prompts.errors().at(0).section(QStringLiteral("\r\n"), 0, 0), folder);
    EXPECT_TRUE(prompts.errors().at(0).contains("Form1.PushButton13_Click at line 104\r\r"));
}

// Without an application for workbooks, a Save dialog asks where the workbook goes, opening in the
// folder results were last saved in; the notice then offers to open the workbook's folder.
// Cancel keeps nothing; a place that cannot be written is reported with its path.
TEST_F(OutputWindowTest, WithoutAnApplicationTheUserSavesTheWorkbook)
{
    const QString sheets = temp.filePath(QStringLiteral("sheets"));
    const QString kept = temp.filePath(QStringLiteral("kept"));
    QDir().mkpath(sheets);
    QDir().mkpath(kept);
    makeSpreadsheet = [this, sheets] { return std::make_unique<XlsxSpreadsheet>(desktop, sheets); };
    makeWindow();
    fill({ { "/a.pdf", "A" } });
    desktop.openSucceeds = false;
    const struct
    {
        QString chosen; // empty: Cancel
        std::optional<bool> openFolder; // the answer to the notice's question
        QString initialName;
        bool saved;
    } cases[] = {
        { kept + "/first.xlsx", true, "results.xlsx", true },
        { kept + "/second.xlsx", false, kept + "/results.xlsx", true },
        { QString(), std::nullopt, kept + "/results.xlsx", false },
        { kept + "/no/such/folder/third.xlsx", std::nullopt, kept + "/results.xlsx", false },
    };
    for (const auto& saving : cases) {
        const std::string what = saving.chosen.toStdString();
        desktop.opened.clear();
        dialogs.answer(saving.chosen.isEmpty() ? QStringList() : QStringList { saving.chosen });
        if (saving.openFolder)
            prompts.answerYesNo(*saving.openFolder);
        const size_t errors = size_t(prompts.errors().size());
        window->PushButton13_Click();
        EXPECT_EQ(dialogs.calls().back().initialName, saving.initialName) << what;
        EXPECT_EQ(dialogs.calls().back().filter, "Workbooks (*.xlsx)|*.xlsx|All Files (*.*)|*.*|");
        EXPECT_EQ(readFile(saving.chosen).startsWith("PK"), saving.saved) << what;
        // Nothing is left in the temporary folder.
        EXPECT_TRUE(QDir(sheets).entryList(QDir::Files).isEmpty()) << what;
        const QList<QUrl> folderOpened { QUrl::fromLocalFile(kept) };
        EXPECT_EQ(
            desktop.opened.mid(1), saving.openFolder.value_or(false) ? folderOpened : QList<QUrl>())
            << what;
        if (saving.openFolder) {
            EXPECT_EQ(prompts.asked().back().text,
                "The workbook is saved as " + saving.chosen + ".\r\rOpen its folder?");
        }
        const bool failed = saving.chosen.contains("no/such");
        ASSERT_EQ(size_t(prompts.errors().size()), errors + (failed ? 1 : 0)) << what;
        if (failed) {
            EXPECT_TRUE(prompts.errors().back().startsWith(saving.chosen + ": "));
            EXPECT_TRUE(prompts.errors().back().contains("Form1.PushButton13_Click at line 162"));
        }
    }
}

TEST_F(OutputWindowTest, ValuesCutToFitACellAreSaidOnce)
{
    makeSpreadsheet = [this] {
        auto sheet = std::make_unique<RecordingSpreadsheet>(sheetLog);
        sheet->cellLimit = 5;
        return sheet;
    };
    makeWindow();
    fill({ { "/a.pdf", "long title" }, { "/b.pdf", "short" } });
    window->PushButton13_Click();
    EXPECT_EQ(prompts.notices().size(), 1);
    EXPECT_TRUE(
        prompts.notices().front().startsWith("4 value(s)")); // "Filename", two paths, the title
    EXPECT_TRUE(prompts.errors().isEmpty());
}

// The outputs render the table as it was when they were asked for; commands that run while
// they pump events change the table but not what is being written.
TEST_F(OutputWindowTest, ClearingDuringASaveDoesNotDisturbIt)
{
    makeWindow();
    fillMany();
    const QByteArray before = renderFileLayout(results().snapshot());
    const QString path = temp.filePath(QStringLiteral("output.txt"));
    dialogs.answer({ path });
    bool cleared = false;
    PointerKind during = PointerKind::Default;
    QTimer::singleShot(0, [&] {
        during = window->kind();
        window->PushButton5_Click();
        cleared = true;
    });
    window->PushButton1_Click();
    EXPECT_TRUE(cleared);
    EXPECT_EQ(during, PointerKind::Busy);
    EXPECT_EQ(results().rowCount(), 0);
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(OutputWindowTest, DeletingDuringACopyDoesNotDisturbIt)
{
    makeWindow();
    fillMany();
    const QString before = renderClipboardLayout(results().snapshot());
    select(0);
    int deleted = 0;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < 5; ++i) {
            select(0);
            pressKey(Qt::Key_Delete);
            ++deleted;
        }
    });
    window->PushButton2_Click();
    EXPECT_EQ(deleted, 5);
    EXPECT_EQ(results().rowCount(), 2995);
    EXPECT_EQ(desktop.clipboard, before);
}

TEST_F(OutputWindowTest, ANewRunDuringAnExportDoesNotDisturbIt)
{
    makeWindow();
    fillMany();
    bool rebuilt = false;
    QTimer::singleShot(0, [&] {
        // What a new extraction does first: new columns, no rows.
        results().removeAllColumns();
        results().addColumn(QStringLiteral("Filename"));
        results().removeAllRows();
        rebuilt = true;
    });
    window->PushButton13_Click();
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(sheetLog.calls.size(), 1 + 3 + 3000 * 3 + 2);
    EXPECT_EQ(sheetLog.cells.at({ 3001, 2 }), "Title 2999");
    EXPECT_TRUE(prompts.asked().empty());
}

// Clicking a result column's header sorts by what the column holds (numbers, dates, text in the
// locale's order, empty cells last), a second click reverses, a third brings the list's order
// back; the outputs take the rows in the order shown. A row whose file failed carries a mark.
TEST_F(OutputWindowTest, HeaderClicksSortByWhatTheColumnHoldsAndTheOutputsFollow)
{
#ifdef _WIN32
    if (underWine())
        GTEST_SKIP() << "Wine's collation (Qt for Windows is built without ICU) orders the "
                        "texts otherwise";
#endif
    makeWindow();
    results().setHeaders({ "Filename", "Number Of Pages", "Date Modified", "Title" });
    const auto date = [](int day) {
        return QLocale().toString(
            QDateTime(QDate(2024, 1, day), QTime(10, 0)), QLocale::ShortFormat);
    };
    results().appendRow({ "/a.pdf", "10", date(3), "beta" }, QString());
    results().appendRow({ "/b.pdf", "9", date(12), "Alpha" }, QStringLiteral("not a PDF file"));
    results().appendRow({ "/c.pdf", "", date(1), "alpha 2" }, QString());
    // Ties with /a.pdf (title) and /b.pdf (pages): kept in the list's order either way.
    results().appendRow({ "/d.pdf", "9", "", "Beta" }, QString());
    results().tickAll();
    const auto copiedOrder = [&] {
        window->PushButton2_Click();
        QStringList paths;
        for (const QString& line :
            desktop.clipboard.value_or(QString()).split("\r\n", Qt::SkipEmptyParts))
            paths.append(line.section('\t', 0, 0).trimmed());
        return paths.join(' ');
    };
    QHeaderView* header = window->ListView2->header();
    const struct
    {
        int column;
        const char* ascending;
        const char* descending;
    } cases[] = {
        { 1, "/b.pdf /d.pdf /a.pdf /c.pdf", "/a.pdf /b.pdf /d.pdf /c.pdf" },
        { 2, "/c.pdf /a.pdf /b.pdf /d.pdf", "/b.pdf /a.pdf /c.pdf /d.pdf" },
        { 3, "/b.pdf /c.pdf /a.pdf /d.pdf", "/a.pdf /d.pdf /c.pdf /b.pdf" },
    };
    for (const auto& sorted : cases) {
        Q_EMIT header->sectionClicked(sorted.column);
        EXPECT_EQ(copiedOrder(), sorted.ascending) << sorted.column;
        Q_EMIT header->sectionClicked(sorted.column);
        EXPECT_EQ(copiedOrder(), sorted.descending) << sorted.column;
        Q_EMIT header->sectionClicked(sorted.column);
        EXPECT_EQ(copiedOrder(), "/a.pdf /b.pdf /c.pdf /d.pdf") << sorted.column;
    }
    const QAbstractItemModel* shown = window->ListView2->model();
    EXPECT_FALSE(shown->data(shown->index(0, 0), Qt::DecorationRole).isValid());
    EXPECT_TRUE(shown->data(shown->index(1, 0), Qt::DecorationRole).isValid());
}

// A cell is shown on one line, and cut in the middle when it is longer than any column shows: no
// value a file holds makes its row taller than the others.
TEST_F(OutputWindowTest, CellsAreShownOnOneLineAndLongOnesCutInTheMiddle)
{
    makeWindow();
    // The titles, and the texts shown; a cut is never between the halves of a surrogate pair.
    const std::vector<std::pair<QString, QString>> cases {
        { "plain", "plain" },
        { "two\nlines\r\tand\x7f", "two lines  and " },
        { "start" + QString(1 << 20, '\n') + "end",
            "start" + QString(2043, ' ') + "\u2026" + QString(2044, ' ') + "end" },
        { QString(2047, 'a') + "\U0001F600" + QString(5000, 'b'),
            QString(2047, 'a') + "\u2026" + QString(2047, 'b') },
        { "<b>Not bold</b> &amp;", "<b>Not bold</b> &amp;" },
    };
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& [title, shown] : cases)
        rows.emplace_back("/a.pdf", title);
    fill(rows);
    const QAbstractItemView* view = window->ListView2;
    const QAbstractItemModel* shown = view->model();
    for (int row = 0; row < int(cases.size()); ++row) {
        EXPECT_EQ(shown->data(shown->index(row, 1)).toString(), cases[row].second) << row;
        // A tool tip is taken for rich text when it looks like it, as QToolTip does.
        const QString tip = shown->data(shown->index(row, 1), Qt::ToolTipRole).toString();
        QTextDocument tipShows;
        if (Qt::mightBeRichText(tip))
            tipShows.setHtml(tip);
        else
            tipShows.setPlainText(tip);
        EXPECT_EQ(tipShows.toPlainText(), cases[row].second) << row;
        EXPECT_EQ(view->sizeHintForRow(row), view->sizeHintForRow(0)) << row;
    }
}

// What the user arranged stays: the widths given to result columns across runs and starts, the
// window's size, and the folder the results were last saved in.
TEST_F(OutputWindowTest, WhatTheUserArrangedIsKeptAcrossRunsAndStarts)
{
    makeWindow();
    window->show();
    const QStringList headers { "Filename", "Title" };
    results().setHeaders(headers);
    window->ListView2->header()->resizeSection(1, 333);
    results().setHeaders(headers); // as a run does
    EXPECT_EQ(window->ListView2->header()->sectionSize(1), 333);
    const QSize larger = window->size() + QSize(120, 80);
    window->resize(larger);
    QDir().mkpath(temp.filePath("kept"));
    dialogs.answer({ temp.filePath("kept/first.txt") });
    dialogs.answer({});
    window->PushButton1_Click();
    window->PushButton1_Click();
    EXPECT_EQ(dialogs.calls().back().initialName, temp.filePath("kept/output.txt"));
    window->close();

    makeWindow();
    window->show();
    EXPECT_EQ(window->size(), larger);
    results().setHeaders(headers);
    EXPECT_EQ(window->ListView2->header()->sectionSize(1), 333);
}
