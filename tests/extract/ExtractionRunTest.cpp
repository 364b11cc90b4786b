// The run without a window, into the window's sink: file details and dump program are stand-ins
// here.
#include "extract/ExtractionRun.h"
#include "app/ResultsTable.h"
#include "app/TableSink.h"
#include "core/Failure.h"
#include "core/SettingsStore.h"
#include "extract/DetailsProtocol.h"
#include "extract/FileDetails.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ResultColumns.h"
#include "extract/ToolRunner.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>

namespace
{
// A folder of items whose details are set per item; counts how often folders are listed.
class FakeDetails : public FileDetails
{
public:
    QMap<QString, QStringList> itemsOf; // folder -> item names
    QMap<QString, ItemDetails> details; // item name -> details
    QStringList openedFolders;
    QStringList detailsAsked;

    // The call is recorded before the lookup, so a failed open still counts. An unknown folder
    // throws Failure, and its message reaches the file's failed step unchanged.
    DetailFolder openFolder(const QString& folder) override
    {
        openedFolders.append(folder);
        if (!itemsOf.contains(folder))
            throw Failure("No such file or directory");
        return { itemsOf.value(folder) };
    }
    // The folder argument is ignored, so items are looked up by name alone. Two folders listing
    // the same name would share details, and an unlisted name yields a default ItemDetails.
    ItemDetails detailsOf(const QString&, const QString& item) override
    {
        detailsAsked.append(item);
        return details.value(item);
    }
};

// Gives the summary or else the dump prepared for the file (an empty dump when none is), or fails
// as told.
class FakeTool : public ToolRunner
{
public:
    QMap<QString, DetailsProtocol::SummaryValues> summaries; // input path -> summary
    QMap<QString, QByteArray> dumps; // input path -> dump
    QMap<QString, ToolResult> failing; // input path -> how its run ends, without a dump
    std::vector<ToolRequest> calls;

    // Every request is appended to calls first, failing ones included. A prepared summary wins
    // over any dump. Without one, the dump is looked up, and a missing entry gives an empty
    // QByteArray, which the run must take as a dump holding no values.
    ToolResult run(const ToolRequest& request) override
    {
        calls.push_back(request);
        if (failing.contains(request.path))
            return failing.value(request.path);
        ToolResult result;
        if (summaries.contains(request.path))
            result.summary = summaries.value(request.path);
        else
            result.dump = dumps.value(request.path);
        return result;
    }
    // Goes through run, so a second read is also recorded in calls and gets the same answer.
    ToolResult readAgain(const ToolRequest& request) override { return run(request); }
};

// Keeps what passes to the window's sink.
class Recording : public RecordSink
{
public:
    explicit Recording(RecordSink& next)
        : m_next(next)
    { }
    std::vector<FileRecord> records;
    RunEnd ended;
    void begin(const QStringList& headers, int files) override { m_next.begin(headers, files); }
    // The copy is kept before the record is moved on, so tests can still inspect it after the
    // window's sink has consumed it.
    bool take(FileRecord record) override
    {
        records.push_back(record);
        return m_next.take(std::move(record));
    }
    // Only the latest end is kept; each run's end overwrites the previous one.
    void end(const RunEnd& end) override
    {
        ended = end;
        m_next.end(end);
    }

private:
    RecordSink& m_next;
};

// Only the document texts are set; dates, times and the rest stay default-constructed.
ItemDetails documentDetails(const QHash<QString, QString>& texts)
{
    ItemDetails details;
    details.document.texts = texts;
    return details;
}
} // namespace

class HeadlessRun : public ::testing::Test
{
protected:
    // Each test gets its own directory, so the settings file starts empty and earlier tests'
    // column choices cannot leak in.
    QTemporaryDir temp;
    SettingsStore settings { temp.filePath("settings.ini") };
    ScriptedPrompts prompts;
    FakePointer pointer;
    ResultsTable table;
    FakeDetails details;
    FakeTool tool;
    std::vector<int> progress;
    std::vector<FailedStep> ownFailures;
    // Members initialise in declaration order, so table, pointer and prompts exist before window,
    // and window before sink, which holds a reference to it. Progress is stored as a percentage:
    // done 1 of files 4 gives 1*100/4 = 25, and a zero file count records 0 instead of dividing by
    // zero.
    TableSink window { table, pointer, prompts, "Form1.PushButton3_Click",
        [this](int done, int files) { progress.push_back(files ? done * 100 / files : 0); } };
    // The sink handed to the run; it keeps each record and end, then passes everything on to
    // window.
    Recording sink { window };

    // It is built before any showOnly call, yet each test's choices take effect, so the headers
    // are read from the store when the run asks for them.
    StoredColumns columns { settings };

    ExtractionSetup setup(const QStringList& paths, ToolRunner& runner)
    {
        // The callback collects failures of the run itself, apart from those carried on file
        // records.
        return { paths, columns,
            [this](const FailedStep& failure) { ownFailures.push_back(failure); }, {}, details,
            runner, sink };
    }
    // Every failed step: the run's own, then each file's.
    std::vector<FailedStep> run(const QStringList& paths)
    {
        // The results are read straight after run() returns, so the run has ended by then.
        ExtractionRun extraction(setup(paths, tool));
        extraction.run();
        // The run's own failures come first, then each record's in record order; the tests index
        // into this order.
        std::vector<FailedStep> failed = ownFailures;
        for (const FileRecord& record : sink.records)
            failed.insert(failed.end(), record.failures.begin(), record.failures.end());
        return failed;
    }
    QString cell(int row, const QString& header) const
    {
        // The header is mapped to its column through the table, so tests need not know column
        // positions.
        return table.contents().cell(row, table.subItemIndexOf(header));
    }
    void showOnly(const QStringList& headers)
    {
        // A value is written for every catalogue property, so no column falls back to what an
        // empty store would show.
        for (const Property& p : kPropertyCatalogue)
            settings.writeSetting(p.key, headers.contains(p.header) ? "1" : "0");
    }
};

TEST_F(HeadlessRun, RecentFoldersAreKeptButNotEveryFolderOfALongRun)
{
    showOnly({ "Title" });
    QStringList paths;
    // Twenty distinct folders each holding a.pdf, so every path needs a folder not yet seen.
    for (int i = 0; i < 20; ++i) {
        const QString folder = QStringLiteral("/f%1/").arg(i);
        details.itemsOf[folder] = QStringList { "a.pdf" };
        paths.append(folder + "a.pdf");
    }
    // Back to a folder used a moment ago, then to the first one, long out of use.
    paths.append("/f18/a.pdf");
    // /f0 was last used nineteen folders earlier.
    paths.append("/f0/a.pdf");
    run(paths);

    // That is 20 opens for the distinct folders plus one more for /f0. /f18, used two folders
    // back, comes from what the run kept, so whatever it keeps reaches back two folders but not
    // across nineteen.
    EXPECT_EQ(details.openedFolders.size(), 21);
    EXPECT_EQ(details.openedFolders.count("/f18/"), 1);
    EXPECT_EQ(details.openedFolders.count("/f0/"), 2);
    // Every path gets its own row, repeats included: 20 + 2 = 22.
    EXPECT_EQ(table.rowCount(), 22);
}

TEST_F(HeadlessRun, EachFolderIsListedOnceAndItemsMatchIgnoringCase)
{
    showOnly({ "Title", "Author", "Date Modified" });
    details.itemsOf["/docs/"] = QStringList { "b.pdf", "a.pdf", "A.PDF", "c.pdf" };
    details.itemsOf["/other/"] = QStringList { "d.pdf" };
    details.details["A.PDF"] = documentDetails({ { "Title", "upper" }, { "Author", "Ann" } });
    details.details["a.pdf"] = documentDetails({ { "Title", "lower" } });
    // The time carries milliseconds. The short-format cell drops them, while the record's value
    // must still compare equal to the exact time.
    const QDateTime modified(QDate(2024, 1, 2), QTime(10, 0, 0, 5));
    details.details["b.pdf"].modified = modified;
    run({ "/docs/A.pdf", "/docs/b.pdf", "/other/d.pdf", "/docs/c.pdf" });

    // /docs/ is listed once though three paths use it, and folders are opened in order of first
    // use.
    EXPECT_EQ(details.openedFolders, (QStringList { "/docs/", "/other/" }));
    // Both items named like the file are used, in listing order; an empty detail clears nothing.
    EXPECT_EQ(details.detailsAsked, (QStringList { "A.PDF", "a.pdf", "b.pdf", "d.pdf", "c.pdf" }));
    // a.pdf's Title replaces A.PDF's. a.pdf has no Author, so A.PDF's Ann remains.
    EXPECT_EQ(cell(0, "Title"), "lower");
    EXPECT_EQ(cell(0, "Author"), "Ann");
    // A file's date shows in the locale's text, and its value is the time itself.
    EXPECT_EQ(cell(1, "Date Modified"), QLocale().toString(modified, QLocale::ShortFormat));
    EXPECT_EQ(sink.records.at(1).values.at(table.subItemIndexOf("Date Modified")), modified);
    // Four files give 25, 50, 75 and 100, then one last report of 0.
    EXPECT_EQ(progress, (std::vector<int> { 25, 50, 75, 100, 0 }));
    EXPECT_TRUE(prompts.errors().isEmpty());
    // With no unread files, the closing notice is just the word Done.
    EXPECT_EQ(prompts.notices(), QStringList { "Done." });
}

TEST_F(HeadlessRun, AnItemOfTheExactNameIsTheOnlyOneUsed)
{
    showOnly({ "Title" });
    details.itemsOf["/docs/"] = QStringList { "a.pdf", "A.pdf", "B.PDF" };
    details.details["A.pdf"] = documentDetails({ { "Title", "upper" } });
    details.details["a.pdf"] = documentDetails({ { "Title", "lower" } });
    details.details["B.PDF"] = documentDetails({ { "Title", "only" } });
    run({ "/docs/A.pdf", "/docs/a.pdf", "/docs/b.pdf" });
    // An exact name is used alone, even when another item matches it ignoring case. Each file asks
    // for exactly one item's details.
    EXPECT_EQ(cell(0, "Title"), "upper");
    EXPECT_EQ(cell(1, "Title"), "lower");
    // Without an item of its exact name, the one that differs in letter case stands in.
    EXPECT_EQ(cell(2, "Title"), "only");
    EXPECT_EQ(details.detailsAsked, (QStringList { "A.pdf", "a.pdf", "B.PDF" }));
}

TEST_F(HeadlessRun, FolderNamesAreTakenAsWrittenAndABareNameIsInTheCurrentFolder)
{
    showOnly({ "Title" });
    // The spaces around the folder part are kept; the folder string is neither trimmed nor
    // normalised.
    details.itemsOf[" d /"] = QStringList { "x.pdf" };
    details.itemsOf["./"] = QStringList { "y.pdf" };
    details.details["x.pdf"] = documentDetails({ { "Title", "spaced" } });
    details.details["y.pdf"] = documentDetails({ { "Title", "bare" } });
    // "y.pdf" has no folder part, and its folder is opened as "./".
    run({ " d /x.pdf", "y.pdf" });
    EXPECT_EQ(details.openedFolders, (QStringList { " d /", "./" }));
    EXPECT_EQ(cell(0, "Title"), "spaced");
    EXPECT_EQ(cell(1, "Title"), "bare");
    EXPECT_TRUE(prompts.errors().isEmpty());
}

TEST_F(HeadlessRun, ToolValuesFollowFileDetailsAndDumpFailuresComeAsData)
{
    showOnly({ "Title", "Author", "Producer" });
    details.itemsOf["/d/"] = QStringList { "a.pdf", "b.pdf" };
    details.details["a.pdf"]
        = documentDetails({ { "Title", "from details" }, { "Author", "Ann" } });
    // Lines end in CRLF, and the last key has no value line after it.
    tool.dumps["/d/a.pdf"] = "InfoKey: Title\r\nInfoValue: from dump\r\nInfoKey: Producer";
    run({ "/d/a.pdf", "/gone/b.pdf" });

    // The dump's Title replaces the one from details, Author is absent from the dump so it stays,
    // and Producer with no value line gives an empty cell.
    EXPECT_EQ(cell(0, "Title"), "from dump");
    EXPECT_EQ(cell(0, "Author"), "Ann");
    EXPECT_EQ(cell(0, "Producer"), "");
    // The tool runs for every file.
    ASSERT_EQ(tool.calls.size(), 2u);
    // The second file's record carries only its file details failure. Its empty dump adds no
    // failure of its own.
    const std::vector<FailedStep>& failed = sink.records.at(1).failures;
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().path, "/gone/b.pdf");
    EXPECT_EQ(failed.front().step, 164);
    EXPECT_EQ(failed.front().message, "No such file or directory");
}

TEST_F(HeadlessRun, TableIsLockedOnlyWhileTheRunWrites)
{
    bool lockedDuringTool = false;
    // Calls back while the run is inside its tool call, to look at the table between the run's
    // locking and unlocking it.
    class ObservingTool : public ToolRunner
    {
    public:
        std::function<void()> during;
        ToolResult run(const ToolRequest&) override
        {
            during();
            return {};
        }
        ToolResult readAgain(const ToolRequest& request) override { return run(request); }
    } observing;
    // Locked means isLocked reports true and removeAllRows refuses, returning false, so the lock
    // blocks changes and not just the flag.
    observing.during = [&] { lockedDuringTool = table.isLocked() && !table.removeAllRows(); };
    details.itemsOf["/d/"] = QStringList { "a.pdf" };
    // No showOnly here, so the columns an empty store gives are used.
    ExtractionRun extraction(setup({ "/d/a.pdf" }, observing));
    extraction.run();
    EXPECT_TRUE(lockedDuringTool);
    EXPECT_FALSE(table.isLocked());
    EXPECT_EQ(table.rowCount(), 1);
    // A new row comes ticked; the pointer shows busy for the run and returns to default
    // afterwards.
    EXPECT_TRUE(table.contents().rows.front().ticked);
    EXPECT_EQ(
        pointer.history, (std::vector<PointerKind> { PointerKind::Busy, PointerKind::Default }));
}

TEST_F(HeadlessRun, FilesTheToolCouldNotReadKeepTheirRowsAndAreNamedWithTheirReasons)
{
    showOnly({ "Title" });
    details.itemsOf["/d/"] = QStringList { "a.pdf", "b.pdf", "c.pdf", "d.pdf" };
    tool.dumps["/d/a.pdf"] = "InfoKey: Title\nInfoValue: read";
    // The program's own words, without the "program: file: " it puts before them.
    tool.failing["/d/b.pdf"]
        = { ToolResult::Ending::Exited, 3, "pdftk: /d/b.pdf: the document needs a password" };
    // A crash with no message; the run supplies its own wording for the reason.
    tool.failing["/d/c.pdf"] = { ToolResult::Ending::Crashed, -1, QString() };
    tool.failing["/d/d.pdf"] = { ToolResult::Ending::NotStarted, kStartErrorBase, QString() };
    run({ "/d/a.pdf", "/d/b.pdf", "/d/c.pdf", "/d/d.pdf" });

    ASSERT_EQ(sink.records.size(), 4u);
    EXPECT_EQ(sink.records.at(0).unread, "");
    EXPECT_EQ(sink.records.at(1).unread, "the document needs a password");
    // The notice is "Done.", a blank line, the count unread out of the total, then one line per
    // unread file with its reason. A crash and a failed start get fixed wordings.
    EXPECT_EQ(prompts.notices(),
        QStringList { "Done.\n\n3 of 4 files could not be read:\n"
                      "/d/b.pdf: the document needs a password\n"
                      "/d/c.pdf: the metadata program ended abnormally\n"
                      "/d/d.pdf: the metadata program could not be started" });
    // The rows stay, ticked, with empty cells; the reason is the tool tip of the file's name.
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(cell(0, "Title"), "read");
    EXPECT_EQ(cell(1, "Title"), "");
    EXPECT_TRUE(table.contents().rows.at(1).ticked);
    // An unread file's name cell shows its reason as tool tip; a read file's shows its path.
    EXPECT_EQ(
        table.data(table.index(1, 0), Qt::ToolTipRole).toString(), "the document needs a password");
    EXPECT_EQ(table.data(table.index(0, 0), Qt::ToolTipRole).toString(), "/d/a.pdf");
    // Not an error box: a file the program cannot read is not the window's failure.
    EXPECT_TRUE(prompts.errors().isEmpty());
}

TEST_F(HeadlessRun, EachRecordIsCompleteInListOrderAndAStoppedRunKeepsWhatItFinished)
{
    showOnly({ "Title", "Author" });
    details.itemsOf["/d/"] = QStringList { "a.pdf", "b.pdf", "c.pdf" };
    details.details["a.pdf"] = documentDetails({ { "Author", "Ann" } });
    tool.dumps["/d/a.pdf"] = "InfoKey: Title\nInfoValue: first";
    tool.dumps["/d/c.pdf"] = "InfoKey: Title\nInfoValue: third";
    QStringList seen;
    // Wraps FakeTool so the dumps above still apply, calling stop just before b.pdf is handed to
    // the tool.
    struct StopAtSecond : ToolRunner
    {
        FakeTool& inner;
        std::function<void()> stop;
        explicit StopAtSecond(FakeTool& tool)
            : inner(tool)
        { }
        ToolResult run(const ToolRequest& request) override
        {
            if (request.path == "/d/b.pdf")
                stop();
            return inner.run(request);
        }
        ToolResult readAgain(const ToolRequest& request) override
        {
            return inner.readAgain(request);
        }
    } stopping(tool);
    // Same wrapper, two passes: the first lets all three files finish, the second stops during
    // b.pdf.
    for (bool stop : { false, true }) {
        // The first pass's records are cleared, so the second pass's list holds only its own.
        sink.records.clear();
        ExtractionRun extraction(setup({ "/d/a.pdf", "/d/b.pdf", "/d/c.pdf" }, stopping));
        // Assigned after construction because the lambda needs the extraction it stops. stop is
        // the loop variable, captured by reference.
        stopping.stop = [&] {
            if (stop)
                extraction.stop();
        };
        extraction.run();
        seen.clear();
        for (const FileRecord& record : sink.records)
            seen.append(QString::number(record.position) + ":" + record.cells.join('|'));
        if (!stop) {
            EXPECT_EQ(seen,
                (QStringList { "0:/d/a.pdf|first|Ann", "1:/d/b.pdf||", "2:/d/c.pdf|third|" }));
            EXPECT_EQ(prompts.notices().back(), "Done.");
            continue;
        }
        // The file under way when the run was stopped gets no row, nor any file after it.
        EXPECT_EQ(seen, QStringList { "0:/d/a.pdf|first|Ann" });
        EXPECT_TRUE(sink.ended.stopped);
        // The count is of finished files: 1 of 3.
        EXPECT_EQ(prompts.notices().back(), "Stopped after 1 of 3 files.");
        // A single row after the second pass shows the first pass's three rows were not kept.
        EXPECT_EQ(table.rowCount(), 1);
        EXPECT_TRUE(table.contents().rows.at(0).ticked);
    }
}

TEST(ClosingNotice, NamesTheFirstTenAndCountsTheRest)
{
    std::vector<UnreadFile> unread;
    for (int i = 1; i <= 12; ++i)
        unread.push_back({ QStringLiteral("/f%1.pdf").arg(i), QStringLiteral("not a PDF file") });
    // Forty files, twelve of them unread.
    const QStringList lines = closingNotice({ 40, 40, false }, unread).split('\n');
    // That makes 14 lines: "Done.", a blank line, the count line, ten file lines, and one line for
    // the remaining two.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines.at(0), "Done.");
    EXPECT_EQ(lines.at(2), "12 of 40 files could not be read:");
    EXPECT_EQ(lines.at(12), "/f10.pdf: not a PDF file");
    // The rest are counted, not named: 12 - 10 = 2.
    EXPECT_EQ(lines.at(13), QString::fromUtf8("\u2026and 2 more."));
    // With no unread files, the notice is just "Done.", with no blank line.
    EXPECT_EQ(closingNotice({ 5, 5, false }, {}), "Done.");
}

TEST_F(HeadlessRun, FailedStepsSayWhichFileAndWhatWasBeingDone)
{
    showOnly({ "PDF Version" });
    // A stored column value other than the "0" or "1" showOnly writes; the run reports it as its
    // own failure, with no path.
    settings.writeSetting("Column3", "many");
    details.itemsOf["/d/"] = QStringList { "a.pdf" };
    // The folder listing finds a.pdf but not b.pdf's folder, and both files then fail reading
    // their PDF version.
    const std::vector<FailedStep> failed = run({ "/d/a.pdf", "/gone/b.pdf" });
    // One failure for the run, one for a.pdf and two for b.pdf; within a file, file details fail
    // before the PDF version.
    ASSERT_EQ(failed.size(), 4u);
    EXPECT_EQ(failed.at(0).step, 110);
    EXPECT_EQ(failed.at(0).source, "property selection");
    EXPECT_EQ(failed.at(0).path, "");
    EXPECT_EQ(failed.at(1).step, 320); // /d/a.pdf does not exist
    EXPECT_EQ(failed.at(1).source, "PDF version");
    EXPECT_EQ(failed.at(1).path, "/d/a.pdf");
    EXPECT_EQ(failed.at(2).step, 164);
    EXPECT_EQ(failed.at(2).source, "file details");
    EXPECT_EQ(failed.at(2).path, "/gone/b.pdf");
    EXPECT_EQ(failed.at(3).source, "PDF version");
}

// A time the document states arrives as the time itself: the cell shows it as a file date is
// shown, and the value keeps the document's offset, or its lack of one.
TEST_F(HeadlessRun, DocumentTimesShowInTheLocalesTextAndKeepTheirOffset)
{
    showOnly({ "Document Created" });
    // 3600 seconds puts the time one hour ahead of UTC.
    const QDateTime offset(QDate(2024, 3, 15), QTime(9, 30), Qt::OffsetFromUTC, 3600);
    // With no time spec given, the time is local.
    const QDateTime unstated(QDate(2024, 3, 15), QTime(9, 30));
    details.itemsOf["/d/"] = QStringList { "a.pdf", "b.pdf" };
    details.details["a.pdf"].document.times.insert("Document Created", offset);
    details.details["b.pdf"].document.times.insert("Document Created", unstated);
    run({ "/d/a.pdf", "/d/b.pdf" });
    ASSERT_EQ(sink.records.size(), 2u);
    // The offset time is converted to local before formatting, while the local time is formatted
    // as it is.
    EXPECT_EQ(cell(0, "Document Created"),
        QLocale().toString(offset.toLocalTime(), QLocale::ShortFormat));
    EXPECT_EQ(cell(1, "Document Created"), QLocale().toString(unstated, QLocale::ShortFormat));
    const QDateTime times[] = { offset, unstated };
    for (size_t i = 0; i < std::size(times); ++i) {
        // Index 1 because column 0 is the file name and Document Created is the only other column.
        const QDateTime value = sink.records.at(i).values.at(1).toDateTime();
        EXPECT_EQ(value, times[i]);
        // QDateTime equality compares instants only, so these checks catch a value that was
        // converted on the way.
        EXPECT_EQ(value.timeSpec(), times[i].timeSpec());
        EXPECT_EQ(value.offsetFromUtc(), times[i].offsetFromUtc());
    }
}

// The first eleven, which a fresh window shows, come from an empty store; the others only when
// chosen.
TEST(StoredColumns, PropertiesBeyondTheFirstElevenAreOptIn)
{
    QTemporaryDir temp;
    SettingsStore settings(temp.filePath("settings.ini"));
    Steps steps;
    const QStringList firstEleven = StoredColumns(settings).headers(steps);
    // Eleven catalogue properties plus the file name.
    EXPECT_EQ(firstEleven.size(), 12); // and the file name
    settings.writeSetting("Column16", "1");
    settings.writeSetting("Column12", "1");
    EXPECT_EQ(StoredColumns(settings).headers(steps),
        firstEleven + QStringList({ "Document Created", "Page Size" }));
    // A well-formed store records no failed steps.
    EXPECT_EQ(steps.failures(), 0);
}

TEST(ChosenColumns, FollowTheCatalogueOrderWhateverOrderTheyWereNamedIn)
{
    Steps steps;
    // The unknown name is dropped without a failure; Filename always comes first, and the rest
    // follow the catalogue's order, not the order given.
    EXPECT_EQ(ChosenColumns({ "Title", "Nonsense", "PDF Version" }).headers(steps),
        (QStringList { "Filename", "PDF Version", "Title" }));
    EXPECT_EQ(steps.failures(), 0);
}

// A value cut at its bound, by the file details helper or from a long dump, fails its source once
// for the file, and the row keeps every value, the cut one with its start.
TEST_F(HeadlessRun, AValueCutAtItsBoundFailsItsSourceAndTheRowKeepsTheRest)
{
    showOnly({ "Title", "Author", "Producer", "Creator" });
    const qsizetype bound = DetailsProtocol::kMaxValueChars;
    // bound + 5 'p' characters, so five past the bound.
    const QByteArray longProducer = "InfoKey: Producer\nInfoValue: " + QByteArray(bound + 5, 'p');
    // The leading newline lets it follow longProducer in one dump; bound + 1 'c' characters.
    const QByteArray longCreator = "\nInfoKey: Creator\nInfoValue: " + QByteArray(bound + 1, 'c');
    // A pair of surrogates across the bound is cut before it.
    const QByteArray pairAtBound = "InfoKey: Producer\nInfoValue: " + QByteArray(bound - 1, 'p')
        + QString::fromUcs4(U"\U0001F600").toUtf8();
    const QByteArray shortProducer = "InfoKey: Producer\nInfoValue: P";
    const QString byDetails = "file details: value cut at 1 MiB",
                  byDump = "metadata dump: value cut at 1 MiB";
    // dump.pdf cuts two values yet fails the dump once. both.pdf fails each source once. Only
    // Producer's length is checked per case.
    const struct
    {
        const char* file;
        // Joined names under DetailsProtocol::Cut; empty when details cut nothing.
        const char* cut; // the fields the details name as cut
        QByteArray dump;
        QStringList failures; // "source: message"
        qsizetype producer; // the length of the Producer cell
    } cases[] = {
        { "whole.pdf", "", shortProducer, {}, 1 },
        { "details.pdf", "Author", shortProducer, { byDetails }, 1 },
        { "dump.pdf", "", longProducer + longCreator, { byDump }, bound },
        { "both.pdf", "Title", longProducer, { byDetails, byDump }, bound },
        { "pair.pdf", "", pairAtBound, { byDump }, bound - 1 },
    };
    QStringList paths;
    for (const auto& c : cases) {
        details.itemsOf["/d/"].append(c.file);
        // Author is always Ann, so it must survive every kind of cut.
        details.details[c.file]
            = documentDetails({ { "Author", "Ann" }, { DetailsProtocol::Cut, c.cut } });
        tool.dumps[QStringLiteral("/d/") + c.file] = c.dump;
        paths.append(QStringLiteral("/d/") + c.file);
    }
    run(paths);

    ASSERT_EQ(sink.records.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        QStringList failures;
        for (const FailedStep& failure : sink.records.at(i).failures)
            failures.append(failure.source + ": " + failure.message);
        EXPECT_EQ(failures, cases[i].failures);
        EXPECT_EQ(cell(int(i), "Author"), "Ann");
        EXPECT_EQ(cell(int(i), "Producer").size(), cases[i].producer);
        // The record's value has the same cut length as the cell's text.
        EXPECT_EQ(sink.records.at(i).values.at(table.subItemIndexOf("Producer")).toString().size(),
            cases[i].producer);
    }
    // Creator, cut from bound + 1, keeps exactly bound characters.
    EXPECT_EQ(cell(2, "Creator"), QString(bound, 'c'));
}

// The helper's typed values fill the cells the dump's lines would, as the document holds them,
// and a value cut fails the dump at the step that writes it.
TEST_F(HeadlessRun, TypedValuesAreWrittenAsTheDocumentHoldsThem)
{
    showOnly({ "Producer", "Creator", "Title", "Number Of Pages" });
    // raw.pdf's Title keeps its spaces, tab and "&#9;" untouched. A missing page count gives an
    // empty cell, and 0 gives "0". Values named as cut still fill their cells.
    const struct
    {
        const char* file;
        QHash<QString, QString> info;
        std::optional<qint64> pages;
        QStringList cut;
        QStringList cells; // Producer, Creator, Title, Number Of Pages
        std::vector<int> failedSteps;
    } cases[] = {
        { "plain.pdf", { { "Producer", "P" }, { "Title", "T" } }, 3, {}, { "P", "", "T", "3" },
            {} },
        { "raw.pdf", { { "Title", " a\tb &#9; " } }, std::nullopt, {},
            { "", "", " a\tb &#9; ", "" }, {} },
        { "cut.pdf", { { "Creator", "C" }, { "Title", "T" } }, 1, { "Title", "Creator" },
            { "", "C", "T", "1" }, { 278 } },
        { "title.pdf", { { "Title", "T" } }, 0, { "Title" }, { "", "", "T", "0" }, { 294 } },
    };
    QStringList paths;
    for (const auto& c : cases) {
        details.itemsOf["/d/"].append(c.file);
        paths.append(QStringLiteral("/d/") + c.file);
        // With a summary set, FakeTool returns no dump for the path.
        tool.summaries[paths.last()] = { c.info, c.pages, c.cut };
    }
    run(paths);

    ASSERT_EQ(sink.records.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        const FileRecord& record = sink.records.at(i);
        // mid(1) drops the file name cell.
        EXPECT_EQ(record.cells.mid(1), cases[i].cells);
        // Index 3 is Title, after file name, Producer and Creator; the value's text matches the
        // cell.
        EXPECT_EQ(record.values.at(3).toString(), cases[i].cells.at(2));
        std::vector<int> steps;
        for (const FailedStep& failure : record.failures) {
            steps.push_back(failure.step);
            EXPECT_EQ(failure.source + ": " + failure.message, "metadata dump: value cut at 1 MiB");
        }
        // cut.pdf names two cut values but fails the dump at a single step.
        EXPECT_EQ(steps, cases[i].failedSteps);
        // A file answered by a summary counts as read.
        EXPECT_TRUE(record.unread.isEmpty());
    }
}
