/*
 * Tests XlsxSpreadsheet by driving it the way its callers do (addWorkbook, then cells in row
 * order, then fitColumns and makeVisible) and then reading the written file back with readSheet or
 * unzipEntry. The FakeDesktop records which URLs makeVisible asked to open and can be told to
 * refuse them. Each test gets a fresh temporary folder from the fixture. The Unix-only tests
 * redirect the error stream or change the umask around the calls they check. The full-disk test
 * mounts a small tmpfs and skips itself when mounting is not allowed.
 */
#include "output/XlsxSpreadsheet.h"

#include "core/Failure.h"
#include "tests/output/SheetReader.h"
#include "tests/support/Fakes.h"
#include "tests/support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
class XlsxSpreadsheetTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    FakeDesktop desktop;

    // Lists regular files only, so the tests count workbooks and not folders.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files); }
};
} // namespace

TEST_F(XlsxSpreadsheetTest, WritesTextCellsAndOpensTheNewFile)
{
    XlsxSpreadsheet sheet(desktop, folder.path());
    sheet.addWorkbook();
    EXPECT_TRUE(sheet.setCellText(1, 1, "Filename"));
    EXPECT_TRUE(sheet.setCellText(1, 2, "Pages"));
    EXPECT_TRUE(sheet.setCellText(2, 1, "/docs/a & <b>.pdf"));
    // Kept as text, so the leading zeros must come back unchanged.
    EXPECT_TRUE(sheet.setCellText(2, 2, "0012"));
    // Newline, tab, a control character and trailing spaces must all survive the round trip.
    EXPECT_TRUE(sheet.setCellText(4, 2, "line one\nline two\ttab \x01 end  "));
    EXPECT_TRUE(sheet.setCellText(4, 3, QStringLiteral("r\u00e9sum\u00e9 \U0001F600")));
    // Twelve UTF-16 units with a NUL in the middle; the NUL is dropped and "beforeafter" is read
    // back.
    EXPECT_TRUE(sheet.setCellText(4, 4, QString::fromUtf16(u"before\0after", 12)));
    sheet.fitColumns();
    sheet.makeVisible();

    ASSERT_EQ(desktop.opened.size(), 1);
    const QString path = desktop.opened.front().toLocalFile();
    EXPECT_EQ(path, sheet.path());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_TRUE(path.endsWith(".xlsx"));

    const SheetContents contents = readSheet(path);
    const std::map<std::pair<int, int>, QString> expected { { { 1, 1 }, "Filename" },
        { { 1, 2 }, "Pages" }, { { 2, 1 }, "/docs/a & <b>.pdf" }, { { 2, 2 }, "0012" },
        { { 4, 2 }, "line one\nline two\ttab \x01 end  " },
        { { 4, 3 }, QStringLiteral("r\u00e9sum\u00e9 \U0001F600") }, { { 4, 4 }, "beforeafter" } };
    EXPECT_EQ(contents.cells, expected);
    // Every cell is text, none a number.
    EXPECT_FALSE(contents.cellTypes.contains(QStringLiteral("n")));
    EXPECT_FALSE(contents.cellTypes.contains(QString()));
    // Columns fitted to their longest text, a line break starting a new line.
    ASSERT_EQ(contents.widths.size(), 4u);
    // Column 1's longest text, "/docs/a & <b>.pdf", has 17 characters.
    EXPECT_GT(contents.widths.at(1), 17);
    // Column 2's longest line, "line two\ttab \x01 end  ", has 20 characters, while the whole text
    // has 29. A width between 20 and 30 shows that only the longest line was measured.
    EXPECT_GT(contents.widths.at(2), 20);
    EXPECT_LT(contents.widths.at(2), 30);
}

TEST_F(XlsxSpreadsheetTest, TwoWorkbooksAreTwoFiles)
{
    // Each sheet is destroyed at the end of its pass, so the second workbook must get its own name
    // in the same folder.
    for (int i = 0; i < 2; ++i) {
        XlsxSpreadsheet sheet(desktop, folder.path());
        sheet.addWorkbook();
        sheet.setCellText(1, 1, QString::number(i));
        sheet.fitColumns();
        sheet.makeVisible();
    }
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_NE(desktop.opened.at(0), desktop.opened.at(1));
    EXPECT_EQ(readSheet(desktop.opened.at(0).toLocalFile()).cells.at({ 1, 1 }), "0");
    EXPECT_EQ(readSheet(desktop.opened.at(1).toLocalFile()).cells.at({ 1, 1 }), "1");
}

TEST_F(XlsxSpreadsheetTest, LongTextIsCutToWhatACellHolds)
{
    XlsxSpreadsheet sheet(desktop, folder.path());
    sheet.addWorkbook();
    // Exactly kCellLimit characters fit, so the call reports true.
    EXPECT_TRUE(sheet.setCellText(1, 1, QString(XlsxSpreadsheet::kCellLimit, QLatin1Char('a'))));
    // 40000 characters are cut to kCellLimit, and the false return reports the cut.
    EXPECT_FALSE(sheet.setCellText(2, 1, QString(40000, QLatin1Char('b'))));
    // A surrogate pair straddling the limit is dropped whole.
    const QString pairs
        = QString(XlsxSpreadsheet::kCellLimit - 1, QLatin1Char('c')) + QStringLiteral("\U0001F600");
    EXPECT_FALSE(sheet.setCellText(3, 1, pairs));
    sheet.makeVisible();
    const SheetContents contents = readSheet(sheet.path());
    EXPECT_EQ(contents.cells.at({ 1, 1 }).size(), XlsxSpreadsheet::kCellLimit);
    EXPECT_EQ(contents.cells.at({ 2, 1 }), QString(XlsxSpreadsheet::kCellLimit, QLatin1Char('b')));
    EXPECT_EQ(
        contents.cells.at({ 3, 1 }), QString(XlsxSpreadsheet::kCellLimit - 1, QLatin1Char('c')));
}

// Without an application for workbooks the file is kept and its place told. Numbers and times go
// in as such; the header row is bold, stays in view and carries a filter.
TEST_F(XlsxSpreadsheetTest, AWorkbookNoApplicationShowsIsKeptWithTypedCellsAndAHeaderRow)
{
    // openUrl now returns false, so makeVisible must keep the file and report its path through
    // keptUnshown instead of throwing.
    desktop.openSucceeds = false;
    XlsxSpreadsheet sheet(desktop, folder.path());
    sheet.addWorkbook();
    sheet.setCellText(1, 1, "Pages");
    sheet.setCellText(1, 2, "Date Modified");
    sheet.setCellNumber(2, 1, 12);
    sheet.setCellTime(2, 2, QDateTime(QDate(2026, 12, 8), QTime(7, 17, 24)));
    sheet.fitColumns();
    EXPECT_NO_THROW(sheet.makeVisible());
    EXPECT_EQ(sheet.keptUnshown(), sheet.path());
    ASSERT_TRUE(QFileInfo::exists(sheet.path()));
    const SheetContents contents = readSheet(sheet.path());
    EXPECT_EQ(contents.cells.at({ 2, 1 }), "12");
    // Days since 1899-12-30, and the time of day.
    EXPECT_NEAR(contents.cells.at({ 2, 2 }).toDouble(), 46364.30375, 1e-5);
    const QByteArray xml = unzipEntry(sheet.path(), QStringLiteral("xl/worksheets/sheet1.xml"));
    // The filter covers both written columns and both rows.
    EXPECT_TRUE(xml.contains("<autoFilter ref=\"A1:B2\"/>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("state=\"frozen\"")) << xml.toStdString();
    EXPECT_TRUE(unzipEntry(sheet.path(), QStringLiteral("xl/styles.xml")).contains("<b/>"));
}

TEST_F(XlsxSpreadsheetTest, FolderThatCannotHoldAWorkbookIsReported)
{
    // The folder does not exist, so every later call must throw as well and nothing is opened.
    XlsxSpreadsheet sheet(desktop, folder.filePath("missing"));
    EXPECT_THROW(sheet.addWorkbook(), Failure);
    EXPECT_THROW(sheet.setCellText(1, 1, "x"), Failure);
    EXPECT_THROW(sheet.makeVisible(), Failure);
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(XlsxSpreadsheetTest, CellsOutsideTheSheetOrOutOfOrderAreRefused)
{
    XlsxSpreadsheet sheet(desktop, folder.path());
    sheet.addWorkbook();
    sheet.setCellText(3, 1, "x");
    // Rows may only go forward: after row 3, row 2 is refused.
    EXPECT_THROW(sheet.setCellText(2, 1, "earlier row"), Failure);
    EXPECT_THROW(sheet.setCellText(XlsxSpreadsheet::kRowLimit + 1, 1, "x"), Failure);
    EXPECT_THROW(sheet.setCellText(4, XlsxSpreadsheet::kColumnLimit + 1, "x"), Failure);
    // The limit itself is still a valid row.
    EXPECT_NO_THROW(sheet.setCellText(XlsxSpreadsheet::kRowLimit, 1, "last row"));
}

TEST_F(XlsxSpreadsheetTest, AnUnfinishedWorkbookLeavesNoFile)
{
    {
        XlsxSpreadsheet sheet(desktop, folder.path());
        sheet.addWorkbook();
        sheet.setCellText(1, 1, "x");
        // The file is on disk as soon as a cell is written.
        EXPECT_EQ(files().size(), 1);
    }
    // Destroying the sheet without makeVisible removes the file.
    EXPECT_TRUE(files().isEmpty());
}

#ifdef Q_OS_UNIX
namespace
{
// Collects what the process writes on its error stream while it lives.
class ErrorStreamCapture
{
public:
    explicit ErrorStreamCapture(const QString& file)
        : m_file(file)
    {
        // Flushes first, so output buffered earlier goes to the real stream and not into the
        // capture file.
        std::fflush(stderr);
        // Keeps the original descriptor so that restore can put it back.
        m_saved = ::dup(STDERR_FILENO);
        const int fd
            = ::open(QFile::encodeName(file).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~ErrorStreamCapture() { restore(); }

    QByteArray text()
    {
        // Restores first so all captured writes are flushed before the file is read. The m_saved
        // guard in restore makes the destructor's later call do nothing.
        restore();
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_file;
    int m_saved = -1;
};
} // namespace

TEST_F(XlsxSpreadsheetTest, LibraryFailuresComeAsOurMessageWithTheSystemsReason)
{
    XlsxSpreadsheet sheet(desktop, folder.path());
    sheet.addWorkbook();
    sheet.setCellText(1, 1, "Filename");
    // Where the workbook is to be written, a folder now stands.
    ASSERT_TRUE(QFile::remove(sheet.path()));
    // A folder at the workbook's path makes the final write fail with EISDIR.
    ASSERT_TRUE(QDir().mkdir(sheet.path()));
    QString message;
    ErrorStreamCapture errors(folder.filePath(QStringLiteral("stderr.txt")));
    try {
        sheet.makeVisible();
    } catch (const Failure& e) {
        message = QString::fromUtf8(e.what());
    }
    const QByteArray printed = errors.text();
    // The library must print nothing itself; its error has to arrive only inside the Failure's
    // message.
    EXPECT_TRUE(printed.isEmpty()) << printed.toStdString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("The workbook could not be written to ")));
    EXPECT_TRUE(message.endsWith(QStringLiteral(": Is a directory"))) << message.toStdString();
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(XlsxSpreadsheetTest, NewWorkbookGetsTheUsualPermissions)
{
    // Mask 027 takes group write and all of others' bits from 0666, giving 0640. It is restored
    // before the check so that later tests are unaffected.
    const mode_t mask = ::umask(027);
    XlsxSpreadsheet sheet(desktop, folder.path());
    sheet.addWorkbook();
    sheet.setCellText(1, 1, "Filename");
    sheet.makeVisible();
    ::umask(mask);
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(sheet.path()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}
#endif

// A disk without room for the workbook, full from the start or filled by its rows, fails it with
// the system's reason, and leaves no file behind.
TEST_F(XlsxSpreadsheetTest, AFullDiskGivesTheSystemsReason)
{
    // One case has no room before the first byte; the other runs out of room partway through the
    // rows.
    const struct
    {
        const char* name;
        bool fullAtStart;
        int rows;
    } cases[] = {
        { "full from the start", true, 3 },
        { "filled by the rows", false, 20000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 64 KiB of room: 20000 rows of about 22 characters exceed it even after compression.
        SmallFileSystem disk(64 << 10);
        if (!disk.mounted())
            GTEST_SKIP() << "no file system can be mounted here";
        const QString sheets = disk.filePath(QStringLiteral("sheets"));
        ASSERT_TRUE(QDir().mkdir(sheets));
        if (c.fullAtStart)
            disk.fill();
        QString message;
        QString reason;
        try {
            XlsxSpreadsheet sheet(desktop, sheets);
            sheet.addWorkbook();
            for (int row = 1; row <= c.rows; ++row)
                sheet.setCellText(row, 1, QStringLiteral("row %1 of the results").arg(row));
            sheet.makeVisible();
        } catch (const WorkbookFailure& e) {
            message = QString::fromUtf8(e.what());
            reason = e.reason();
        }
        EXPECT_EQ(reason, "No space left on device") << message.toStdString();
        EXPECT_TRUE(message.startsWith("The workbook could not be written to " + sheets + "/"))
            << message.toStdString();
        // The failed workbook leaves nothing behind in the folder.
        EXPECT_TRUE(QDir(sheets).isEmpty());
        EXPECT_TRUE(desktop.opened.empty());
    }
}
