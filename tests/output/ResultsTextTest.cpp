/*
 * Checks the two text layouts of the results table and the routines that save the file layout.
 * Both layouts write only ticked rows but let unticked rows widen the columns; the file layout
 * also counts the headers, writes them first, pads every cell, ends each line with a Tab and CR LF
 * and adds one empty line, while the clipboard layout has no header, pads no last cell, trims that
 * cell's trailing spaces and ends each line with CR LF. Control characters are turned into
 * character references before widths are measured, and widths are counted in UTF-16 units.
 * WriteResultsFile and writeFileLayout are checked for the Failure text they throw, for replacing
 * a file whole, for keeping it when a write fails, and for leaving links, pipes and devices as
 * they are.
 */
#include "output/ResultsText.h"

#include "core/Failure.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#endif

namespace
{
// Rows are ticked unless the caller says otherwise.
ResultRow row(QStringList cells, bool ticked = true)
{
    return ResultRow { std::move(cells), ticked };
}

ResultsData table(QStringList headers, std::vector<ResultRow> rows)
{
    return ResultsData { std::move(headers), std::move(rows) };
}

// The worked example: the third row is unticked but still widens the title column.
ResultsData workedExample()
{
    // Filename is 13 wide from "D:\\docs\\b.pdf" and Title is 29 wide from the unticked row, so
    // "Report" is followed by 23 spaces and the empty title by 29.
    return table({ "Filename", "Title" },
        { row({ "D:\\a.pdf", "Report" }), row({ "D:\\docs\\b.pdf", "" }),
            row({ "D:\\c.pdf", QString(29, QLatin1Char('T')) }, false) });
}

std::string spaces(int n)
{
    return std::string(size_t(n), ' ');
}

std::string fileText(const ResultsData& data)
{
    return renderFileLayout(data).toStdString();
}

std::string clipboardText(const ResultsData& data)
{
    // The clipboard text is a QString; it is turned into UTF-8 only to compare it with std::string
    // literals.
    return renderClipboardLayout(data).toUtf8().toStdString();
}

QStringList lines(const QString& text)
{
    // Splitting on CR LF leaves an empty last piece after the final line end.
    return text.split(QStringLiteral("\r\n"));
}
} // namespace

TEST(FileLayout, WorkedExample)
{
    EXPECT_EQ(fileText(workedExample()),
        "Filename" + spaces(5) + "\tTitle" + spaces(24)
            + "\t\r\n"
              "D:\\a.pdf"
            + spaces(5) + "\tReport" + spaces(23)
            + "\t\r\n"
              "D:\\docs\\b.pdf\t"
            + spaces(29)
            + "\t\r\n"
              "\r\n");
}

TEST(ClipboardLayout, WorkedExample)
{
    // Same widths as the file, but with no header line, without the unticked row and without
    // padding in the last column; the empty title leaves the line ending in the Filename column's
    // Tab.
    EXPECT_EQ(clipboardText(workedExample()),
        "D:\\a.pdf" + spaces(5)
            + "\tReport\r\n"
              "D:\\docs\\b.pdf\t\r\n");
}

TEST(FileLayout, EmptyTablesGiveTheHeaderLineAndTheFinalLineEnd)
{
    // With no headers and no rows, the file is just the end of an empty header line and the
    // closing line end.
    EXPECT_EQ(fileText(table({}, {})), "\r\n\r\n");
    EXPECT_EQ(fileText(table({ "Filename", "Title" }, {})), "Filename\tTitle\t\r\n\r\n");
    // Rows that are all unticked still size the columns.
    EXPECT_EQ(fileText(table({ "Filename", "Title" }, { row({ "/x/long.pdf", "T" }, false) })),
        "Filename   \tTitle\t\r\n\r\n");
}

TEST(ClipboardLayout, NoRowsLeavesTheClipboardAloneAndNoTickedRowsEmptiesIt)
{
    FakeDesktop desktop;
    desktop.clipboard = QStringLiteral("before");
    // A table with no rows at all does not touch the clipboard: no write is counted and the old
    // text stays.
    CopyResultsToClipboard(table({ "Filename" }, {}), desktop);
    EXPECT_EQ(desktop.clipboardWrites, 0);
    EXPECT_EQ(desktop.clipboard, QStringLiteral("before"));

    // A row that exists but is unticked still causes a write, of empty text.
    CopyResultsToClipboard(table({ "Filename" }, { row({ "/a.pdf" }, false) }), desktop);
    EXPECT_EQ(desktop.clipboardWrites, 1);
    EXPECT_EQ(desktop.clipboard, QString());
}

TEST(Layouts, HeadersWidenOnlyTheFileLayout)
{
    const ResultsData data
        = table({ "Filename", "Producer" }, { row({ "/a", "x" }), row({ "/bb", "y" }) });
    // In the file, headers widen the columns: Filename is eight wide although the widest path has
    // three characters.
    EXPECT_EQ(fileText(data),
        "Filename\tProducer\t\r\n"
        "/a      \tx       \t\r\n"
        "/bb     \ty       \t\r\n\r\n");
    // On the clipboard the first column is three wide, from "/bb", and the last column is
    // unpadded.
    EXPECT_EQ(clipboardText(data), "/a \tx\r\n/bb\ty\r\n");
}

TEST(Layouts, UntickedRowsWidenColumnsInBoth)
{
    const ResultsData data
        = table({ "F", "T" }, { row({ "/a", "b" }), row({ "/unticked/long", "cc" }, false) });
    // The unticked 14-character path widens the first column to 14 in both layouts, and "cc"
    // widens T to two in the file.
    EXPECT_EQ(fileText(data), "F             \tT \t\r\n/a            \tb \t\r\n\r\n");
    EXPECT_EQ(clipboardText(data), "/a            \tb\r\n");
}

TEST(Layouts, TrailingSpacesSurviveExceptInTheClipboardsLastCell)
{
    const ResultsData data
        = table({ "F", "A", "B" }, { row({ "/a", "x  ", "y  " }), row({ "/b", "", "  " }) });
    // A is three wide from "x  ", so the second row's empty A becomes three spaces and its "  " in
    // B is padded to three.
    EXPECT_EQ(fileText(data), "F \tA  \tB  \t\r\n/a\tx  \ty  \t\r\n/b\t   \t   \t\r\n\r\n");
    // An empty last cell leaves the row ending in the Tab of the cell before it.
    EXPECT_EQ(clipboardText(data), "/a\tx  \ty\r\n/b\t   \t\r\n");
}

TEST(ClipboardLayout, SingleColumn)
{
    const ResultsData data
        = table({ "Filename" }, { row({ "/a.pdf  " }), row({ "" }), row({ "/longer.pdf" }) });
    // The only column is also the last, so "/a.pdf  " loses its trailing spaces and the empty cell
    // gives an empty line.
    EXPECT_EQ(clipboardText(data), "/a.pdf\r\n\r\n/longer.pdf\r\n");
    EXPECT_EQ(
        fileText(data), "Filename   \t\r\n/a.pdf     \t\r\n           \t\r\n/longer.pdf\t\r\n\r\n");
}

TEST(Layouts, MissingCellsReadAsEmpty)
{
    const ResultsData data
        = table({ "F", "T", "A" }, { row({ "/a" }), row({ "/b", "t", "author" }) });
    // The first row has only a path, so its Title and Author are written as padding one and six
    // wide.
    EXPECT_EQ(fileText(data), "F \tT\tA     \t\r\n/a\t \t      \t\r\n/b\tt\tauthor\t\r\n\r\n");
}

TEST(Layouts, WidthsCountUtf16CodeUnitsAndTheFileIsUtf8WithoutMark)
{
    // "é" is one code unit (two UTF-8 bytes); the emoji is two code units (four bytes).
    const QString accent = QStringLiteral("/r\u00e9sum\u00e9.pdf"); // 11 units
    const QString emoji = QString::fromUtf8("/\xF0\x9F\x98\x80.pdf"); // 7 units
    const ResultsData data = table({ "F", "T" }, { row({ accent, "x" }), row({ emoji, "y" }) });
    // The first column is 11 units wide, so the 11-unit accent path gets no padding although it is
    // 13 UTF-8 bytes, and the 7-unit emoji path gets four spaces.
    EXPECT_EQ(fileText(data),
        "F" + spaces(10)
            + "\tT\t\r\n"
              "/r\xC3\xA9sum\xC3\xA9.pdf\tx\t\r\n"
              "/\xF0\x9F\x98\x80.pdf"
            + spaces(4) + "\ty\t\r\n\r\n");
    // The clipboard layout is compared as a QString and uses the same unit widths.
    EXPECT_EQ(renderClipboardLayout(data), accent + "\tx\r\n" + emoji + "    \ty\r\n");
}

TEST(Layouts, CellsLongerThanSixteenBitsArePaddedLikeAnyOther)
{
    const QString huge(40000, QLatin1Char('k'));
    const ResultsData data
        = table({ "F", "Keywords" }, { row({ "/a", huge }), row({ "/b", "short" }) });
    const QByteArray file = renderFileLayout(data);
    const QList<QByteArray> fileLines = file.split('\n');
    // Split on LF: the header, two rows, the empty line, and the empty piece after the last LF.
    ASSERT_EQ(fileLines.size(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(fileLines.at(i).size(), 2 + 1 + 40000 + 1 + 1) << i;
    // "short" is padded out to the full 40000-wide column.
    EXPECT_TRUE(fileLines.at(2).startsWith("/b\tshort     "));
}

TEST(Layouts, ControlCharactersBecomeCharacterReferences)
{
    // Tab, LF, CR, the codes 1, 31 and 127 and NUL become decimal references, while é and a bare
    // "&" pass through unchanged.
    EXPECT_EQ(escapeControlCharacters(u"a\tb\nc\r\nd\x01\x1f\x7f\u00e9"),
        QStringLiteral("a&#9;b&#10;c&#13;&#10;d&#1;&#31;&#127;\u00e9"));
    // The explicit length of one makes the view hold the NUL itself.
    EXPECT_EQ(escapeControlCharacters(QStringView(u"\0", 1)), QStringLiteral("&#0;"));
    EXPECT_EQ(escapeControlCharacters(u"plain & simple"), QStringLiteral("plain & simple"));
}

TEST(FileLayout, HeadersAreEscapedToo)
{
    // The header is escaped before widths are taken: "File&#10;name" is 13 units, so "/a" is
    // padded to 13.
    EXPECT_EQ(fileText(table({ "File\nname", "T" }, { row({ "/a", "b" }) })),
        "File&#10;name\tT\t\r\n/a           \tb\t\r\n\r\n");
}

TEST(Layouts, EveryRowIsOneLineWithOneTabPerColumn)
{
    const ResultsData data = table({ "Filename", "Title", "Author" },
        { row({ "/docs/new\nline.pdf", "a\tb", "x" }), row({ "/plain.pdf", "one\ntwo", "y" }),
            row({ "/c.pdf", "dos\r\nline", "z\r" }) });
    const QStringList fileLines = lines(QString::fromUtf8(renderFileLayout(data)));
    ASSERT_EQ(fileLines.size(), 6); // header, three rows, the empty line, and after the last CR LF
    for (int i = 0; i < 4; ++i) {
        // Three Tabs on each line, one after each column, show that no escaped Tab survives inside
        // a cell.
        EXPECT_EQ(fileLines.at(i).count(QLatin1Char('\t')), 3) << i;
        EXPECT_FALSE(fileLines.at(i).contains(QLatin1Char('\n'))
            || fileLines.at(i).contains(QLatin1Char('\r')));
    }
    // Widths are those of the text as written: "/docs/new&#10;line.pdf" is 22 units.
    EXPECT_EQ(fileLines.at(0).toStdString(),
        "Filename" + spaces(14) + "\tTitle" + spaces(12) + "\tAuthor\t");
    EXPECT_EQ(fileLines.at(1).toStdString(),
        "/docs/new&#10;line.pdf\ta&#9;b" + spaces(11) + "\tx" + spaces(5) + "\t");
    EXPECT_EQ(fileLines.at(2).toStdString(),
        "/plain.pdf" + spaces(12) + "\tone&#10;two" + spaces(6) + "\ty" + spaces(5) + "\t");
    // "dos&#13;&#10;line" and "z&#13;" are the widest texts in their columns (17 and 6 units), so
    // neither gets padding.
    EXPECT_EQ(
        fileLines.at(3).toStdString(), "/c.pdf" + spaces(16) + "\tdos&#13;&#10;line\tz&#13;\t");

    const QStringList clipLines = lines(renderClipboardLayout(data));
    // Three rows and the empty piece after the last CR LF; the clipboard has no header line.
    ASSERT_EQ(clipLines.size(), 4);
    EXPECT_EQ(clipLines.at(0).toStdString(), "/docs/new&#10;line.pdf\ta&#9;b" + spaces(11) + "\tx");
    EXPECT_EQ(clipLines.at(1).toStdString(),
        "/plain.pdf" + spaces(12) + "\tone&#10;two" + spaces(6) + "\ty");
    EXPECT_EQ(clipLines.at(2).toStdString(), "/c.pdf" + spaces(16) + "\tdos&#13;&#10;line\tz&#13;");
    EXPECT_EQ(clipLines.at(3), "");
}

TEST(Rendering, PumpsEventsOnlyWhenAskedTo)
{
    // The zero-delay timer can fire only while a renderer processes pending events; with no
    // EventPump neither renderer does so, and with EventPump(0) each one does.
    std::vector<ResultRow> rows(3000, row({ "/some/folder/file.pdf", "Title", "Author" }));
    const ResultsData data = table({ "Filename", "Title", "Author" }, rows);
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    renderFileLayout(data);
    renderClipboardLayout(data);
    EXPECT_FALSE(ran);
    renderFileLayout(data, EventPump(0));
    EXPECT_TRUE(ran);
    ran = false;
    // The timer is set again because the first one has already fired.
    QTimer::singleShot(0, [&] { ran = true; });
    renderClipboardLayout(data, EventPump(0));
    EXPECT_TRUE(ran);
}

namespace
{
// A device that accepts a number of bytes and then refuses, as a full disk does.
class FailingDevice : public QIODevice
{
public:
    // The device opens itself for writing at once, so writers can use it directly.
    explicit FailingDevice(qint64 room)
        : m_room(room)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write is accepted whole while it fits in the remaining room and refused whole once it does
    // not; for example, with 10 bytes of room a write of 4 leaves 6 and a following write of 7
    // fails.
    qint64 writeData(const char*, qint64 size) override
    {
        if (size > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= size;
        return size;
    }

private:
    qint64 m_room;
};

#ifdef Q_OS_UNIX
// Limits the size of files this process may write; writes beyond it fail with EFBIG.
class FileSizeLimit
{
public:
    // Only the soft limit is lowered, and SIGXFSZ is ignored so that a write past the limit fails
    // with EFBIG instead of ending the process; the old limit and handler are kept for the
    // destructor.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores the old limit and signal handler when the scope ends, so later tests are not
    // affected.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};
#endif

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A marker text instead of empty bytes keeps an unreadable file from matching an expected
    // empty text.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

ResultsData bigTable()
{
    // 40000 rows give a file far larger than the 64 KiB limits used below.
    std::vector<ResultRow> rows(
        40000, row({ "/some/folder/with/a/long/name/file.pdf", "A title" }));
    return table({ "Filename", "Title" }, rows);
}
} // namespace

TEST(ResultsFile, DeviceFailureIsThrownWithItsMessage)
{
    // Ten bytes of room are fewer than the worked example's text, so the write must fail, and the
    // device's own message is expected as the Failure text.
    FailingDevice device(10);
    try {
        writeFileLayout(workedExample(), device);
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_STREQ(e.what(), "No space left on device");
    }
}

TEST(ResultsFile, ReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("results")); // no extension is added
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // An old file longer than the new text shows whether any tail of it survives.
    old.write(QByteArray(5000, 'o'));
    old.close();
    WriteResultsFile(workedExample(), path);
    EXPECT_EQ(readAll(path), renderFileLayout(workedExample()));
    // Only the target is left in the folder: no temporary or backup file remains and no extension
    // was added.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "results" });
}

#ifdef Q_OS_UNIX
TEST(ResultsFile, FailedWriteLeavesTheExistingFileUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("output.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("what the user had");
    old.close();
    {
        // The limit holds only inside this block, so the reads that follow are not limited.
        FileSizeLimit limit(64 * 1024);
        try {
            WriteResultsFile(bigTable(), path);
            FAIL() << "no failure";
        } catch (const Failure& e) {
            // The message names the path after "Cannot save" and then gives a reason.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Cannot save " + path + ": "))
                << e.what();
        }
    }
    // The unchanged content and the single entry show that the failed save neither touched the
    // target nor left a temporary file behind.
    EXPECT_EQ(readAll(path), "what the user had");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "output.txt" });
}
#endif

#ifdef Q_OS_UNIX
TEST(ResultsFile, LinksDevicesAndPipesStayWhatTheyAre)
{
    QTemporaryDir dir;
    const QByteArray expected = renderFileLayout(workedExample());
    struct stat status
    {
    };

    // A link stays a link; the file it names gets the text.
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(QFile::link(target, link));
    WriteResultsFile(workedExample(), link);
    // lstat reports on the link itself, not on the file it names.
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(readAll(target), expected);

    // A pipe gets the text as it is written, and stays a pipe. Its reader is there first (the
    // text fits in the pipe), so a save that replaced the pipe would leave it without a word
    // rather than hang.
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening the read end without blocking returns at once even with no writer, so the same
    // thread can then write into the pipe.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    WriteResultsFile(workedExample(), fifo);
    // One byte more than expected is requested, so any extra byte would show up as a mismatch.
    QByteArray received(expected.size() + 1, '\0');
    const ssize_t got = ::read(reader, received.data(), size_t(received.size()));
    ::close(reader);
    // A failed read returns -1, which is clamped to an empty array rather than used as a size.
    received.resize(std::max<qsizetype>(got, 0));
    EXPECT_EQ(received, expected);
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // The link target, the link and the pipe; the save added nothing beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 3);

    // A device stays a device (a null device of our own: only root may make one).
    const QString device = dir.filePath(QStringLiteral("null"));
    // If mknod fails, the device check is left out rather than failed.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        WriteResultsFile(workedExample(), device);
        ASSERT_EQ(::lstat(QFile::encodeName(device).constData(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
}
#endif

TEST(ResultsFile, FolderThatCannotHoldTheFileIsReported)
{
    QTemporaryDir dir;
    // The folder in the path does not exist, so the save must throw and create nothing.
    const QString path = dir.filePath(QStringLiteral("missing/output.txt"));
    EXPECT_THROW(WriteResultsFile(workedExample(), path), Failure);
    EXPECT_FALSE(QFile::exists(path));
}

#ifdef Q_OS_LINUX
#include "tests/support/SmallFileSystem.h"

// A full disk is reported with the system's own words, for a new file as for a replaced one.
TEST(ResultsFile, AFullDiskGivesTheSystemsReason)
{
    // Runs once writing a new file and once replacing an existing one, each time on a fresh 64 KiB
    // file system.
    for (const bool replacing : { false, true }) {
        SmallFileSystem disk(64 << 10);
        // Where no file system can be mounted, the test is skipped rather than failed.
        if (!disk.mounted())
            GTEST_SKIP() << "no file system can be mounted here";
        const QString path = disk.filePath(QStringLiteral("results.txt"));
        if (replacing) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        try {
            WriteResultsFile(bigTable(), path);
            FAIL() << "no failure";
        } catch (const SaveFailure& e) {
            EXPECT_EQ(e.reason(), "No space left on device") << replacing;
        }
    }
}
#endif
