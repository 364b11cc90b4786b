// "3. Start Extracting" on the window, with the dump program's stand-in beside it.
#include "app/ResultsTable.h"
#include "extract/PropertyCatalogue.h"
#include "inputs/InputList.h"
#include "output/ResultsText.h"
#include "tests/support/WindowFixture.h"

#include "tests/support/TestPdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace
{
// The processes this one started that are still there.
int ownChildren()
{
    int children = 0;
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold blanks, so count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1) == own)
            ++children;
    }
    return children;
}

const QStringList kAllHeaders { "Filename", "PDF Version", "Producer", "Creator", "Title", "Author",
    "Subject", "Keywords", "Number Of Pages", "Date Modified", "Date Created", "Date Accessed" };
} // namespace

class Extracting : public WindowFixture
{
protected:
    QString docs;
    QString tempBefore;

    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(QFile::copy(TOOL_DOUBLE, programFolder() + "/pdftk"));
        docs = temp.filePath("docs");
        QDir().mkpath(docs);
        QDir().mkpath(temp.filePath("tmp"));
        tempBefore = qEnvironmentVariable("TEMP");
        qputenv("TEMP", temp.filePath("tmp").toUtf8());
        // Like the real program, the stand-in writes a dump for every file it is given.
        setDump("");
        makeWindow();
    }
    void TearDown() override { qputenv("TEMP", tempBefore.toUtf8()); }

    QString doc(const QString& name) const { return docs + "/" + name; }
    void setDump(const QByteArray& dump) { writeBytes(programFolder() + "/dump.txt", dump); }
    void showOnly(const QStringList& headers)
    {
        for (const Property& p : kPropertyCatalogue)
            settings->writeSetting(p.key, headers.contains(p.header) ? "1" : "0");
    }
    void extract(const QStringList& paths)
    {
        window->inputList().append(paths);
        window->PushButton3_Click();
        window->waitForRun();
    }
    // The arguments of every call of the dump program for a file (not the run's question of
    // which program it is).
    std::vector<QStringList> calls() const
    {
        QFile log(programFolder() + "/calls.log");
        std::vector<QStringList> result;
        if (!log.open(QIODevice::ReadOnly))
            return result;
        QStringList current;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line == "--") {
                if (current != QStringList { "--version" })
                    result.push_back(current);
                current.clear();
            } else if (!line.isEmpty()) {
                current.append(QString::fromUtf8(line));
            }
        }
        return result;
    }
    const ResultsData& results() const { return window->resultsTable().contents(); }
    QString cell(int row, const QString& header) const
    {
        const int index = results().subItemIndexOf(header);
        return index > 0 ? results().cell(row, index) : QStringLiteral("<not shown>");
    }
    // The reasons the last run's notice holds in its details, as "path: reason": each failed file
    // named once, then its reasons in plain words.
    QStringList errorLines() const
    {
        QStringList lines;
        const std::vector<Question> notices = prompts.asked("notify");
        if (notices.empty())
            return lines;
        for (const QString& file : notices.back().details.split('\n', Qt::SkipEmptyParts)) {
            const QString path = file.section(": ", 0, 0);
            for (const QString& part : file.section(": ", 1).split("; "))
                lines.append(path + ": " + part);
        }
        return lines;
    }
};

TEST_F(Extracting, EmptyListOnlySaysSoAndKeepsTheResults)
{
    writeTestPdf(doc("a.pdf"));
    extract({ doc("a.pdf") });
    window->inputList().clear();
    const ResultsData before = results();
    window->PushButton3_Click();
    window->waitForRun();
    EXPECT_EQ(prompts.notices(), (QStringList { "Done.", "No files added." }));
    EXPECT_EQ(results().headers, before.headers);
    EXPECT_EQ(results().rowCount(), 1);
}

TEST_F(Extracting, FreshSelectionFillsEveryColumnFromTheThreeSources)
{
    writeTestPdf(doc("a.pdf"),
        { { "/Title", "Details title" }, { "/Author", "Ann" }, { "/Subject", "Sales" },
            { "/Keywords", "q1" } });
    setDump(
        "InfoBegin\r\nInfoKey: Title\r\nInfoValue: Dump title\r\nInfoKey: Producer\r\n"
        "InfoValue:  qpdf 11 \r\nInfoKey: Creator\r\nInfoValue: Writer\r\nNumberOfPages: 3\r\n");
    extract({ doc("a.pdf") });

    EXPECT_EQ(results().headers, kAllHeaders);
    ASSERT_EQ(results().rowCount(), 1);
    EXPECT_EQ(results().cell(0, 0), doc("a.pdf"));
    EXPECT_EQ(cell(0, "PDF Version"), "PDF-1.3");
    EXPECT_EQ(cell(0, "Producer"), "qpdf 11");
    EXPECT_EQ(cell(0, "Creator"), "Writer");
    EXPECT_EQ(cell(0, "Title"), "Dump title");
    EXPECT_EQ(cell(0, "Author"), "Ann");
    EXPECT_EQ(cell(0, "Subject"), "Sales");
    EXPECT_EQ(cell(0, "Keywords"), "q1");
    EXPECT_EQ(cell(0, "Number Of Pages"), "3");
    EXPECT_FALSE(cell(0, "Date Modified").isEmpty());
    EXPECT_FALSE(cell(0, "Date Accessed").isEmpty());
    EXPECT_TRUE(results().rows.front().ticked);
    EXPECT_EQ(prompts.notices(), QStringList { "Done." });
    EXPECT_TRUE(prompts.errors().isEmpty());
    EXPECT_EQ(window->kind(), PointerKind::Default);
    EXPECT_EQ(window->ProgressBar1->value(), 0);

    // The dump went to a private folder under TEMP, gone after the run.
    ASSERT_EQ(calls().size(), 1u);
    const QStringList args = calls().front();
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args.mid(0, 3), (QStringList { doc("a.pdf"), "dumpdata", "output" }));
    EXPECT_TRUE(args.at(3).startsWith(temp.filePath("tmp") + "/"));
    EXPECT_TRUE(args.at(3).endsWith(".txt"));
    EXPECT_TRUE(QDir(temp.filePath("tmp")).isEmpty());
}

TEST_F(Extracting, ColumnsFollowTheStoredSelection)
{
    writeTestPdf(doc("a.pdf"), { { "/Title", "T" }, { "/Author", "Ann" } });
    showOnly({});
    extract({ doc("a.pdf") });
    EXPECT_EQ(results().headers, QStringList { "Filename" });
    EXPECT_EQ(results().rows.front().cells, QStringList { doc("a.pdf") });
    EXPECT_EQ(calls().size(), 1u); // the tool runs whatever is shown

    showOnly(kAllHeaders);
    settings->writeSetting("Column4", "0");
    settings->writeSetting("Column2", "2");
    settings->writeSetting("Column9", "yes");
    window->PushButton3_Click();
    window->waitForRun();
    EXPECT_EQ(results().headers,
        (QStringList { "Filename", "PDF Version", "Creator", "Author", "Subject", "Keywords",
            "Number Of Pages", "Date Modified", "Date Created", "Date Accessed" }));
    EXPECT_EQ(results().subItemIndexOf("Author"), 3);
    EXPECT_EQ(cell(0, "Author"), "Ann");
    EXPECT_EQ(results().rowCount(), 1);
    ASSERT_EQ(prompts.errors().size(), 1);
    EXPECT_TRUE(prompts.errors().front().contains("Form1.PushButton3_Click at line 110\r\r"));
}

TEST_F(Extracting, DumpRulesDecideTheToolValues)
{
    showOnly({ "Title", "Creator", "Number Of Pages" });
    writeTestPdf(doc("a.pdf"), { { "/Title", "details" } });
    writeTestPdf(doc("b.pdf"));
    writeTestPdf(doc("c.pdf"));
    // LF line ends, the last occurrence wins, a key on the last line is reported where written.
    writeBytes(doc("a.pdf.dump"),
        "InfoKey: Title\nInfoValue: one\nInfoKey: Title\nInfoValue:  two \n"
        "NumberOfPages: 7\nInfoKey: Creator");
    // A key whose column is not shown is not reported.
    writeBytes(doc("b.pdf.dump"), "NumberOfPages: 2\r\nInfoKey: Producer");
    // No dump at all leaves the tool's cells as the details left them.
    extract({ doc("a.pdf"), doc("b.pdf"), doc("c.pdf") });

    EXPECT_EQ(cell(0, "Title"), "two");
    EXPECT_EQ(cell(0, "Number Of Pages"), "7");
    EXPECT_EQ(cell(0, "Creator"), "");
    EXPECT_EQ(cell(1, "Number Of Pages"), "2");
    EXPECT_EQ(cell(2, "Number Of Pages"), "");
    EXPECT_EQ(errorLines(),
        QStringList { doc("a.pdf") + ": The dump ends without a value for \"Creator\"" });
}

// With "Prompt for password…" ticked, only a file that needs a password is asked for one: again
// after a wrong one; Cancel or a blank answer leaves it unread, "no password given", and the run
// goes on. A password kept for the remaining files is tried first on each later one, which is
// asked for only where it does not open it. The details read with the password fill the file's row.
TEST_F(Extracting, PasswordsAreAskedOnlyForFilesThatNeedThem)
{
    showOnly({ "Subject" });
    const std::pair<const char*, const char*> files[] = { { "open.pdf", nullptr },
        { "a.pdf", "alpha" }, { "b.pdf", "beta" }, { "c.pdf", "gamma" }, { "d.pdf", "delta" },
        { "e.pdf", "delta" }, { "f.pdf", "phi" } };
    QStringList paths;
    for (const auto& [name, password] : files) {
        paths.append(doc(name));
        writeTestPdf(doc(name), { { "/Subject", std::string("About ") + name } }, password);
        if (password)
            writeBytes(doc(name) + ".needs-password", password);
    }
    window->Check1->setChecked(true);
    prompts.answerPassword("wrong"); // a.pdf, asked again
    prompts.answerPassword("alpha");
    prompts.answerPassword(std::nullopt); // b.pdf: Cancel
    prompts.answerPassword(QString()); // c.pdf: a blank answer
    prompts.answerPassword("delta", true); // d.pdf, kept for e.pdf and f.pdf
    prompts.answerPassword("phi"); // f.pdf, where the kept one fails
    extract(paths);

    QStringList asked;
    for (const Question& question : prompts.asked("file password")) {
        EXPECT_EQ(question.title, "Input Password");
        asked.append(question.text);
    }
    // The question names the file, and says so when the password given did not open it (f.pdf:
    // the kept one).
    const auto first = [&](const char* name) {
        return doc(name) + "\r\nis protected by a password. Enter its password:";
    };
    const auto again = [&](const char* name) {
        return "The password for " + doc(name) + "\r\nis wrong. Enter its password again:";
    };
    EXPECT_EQ(asked,
        (QStringList { first("a.pdf"), again("a.pdf"), first("b.pdf"), first("c.pdf"),
            first("d.pdf"), again("f.pdf") }));
    const QStringList subjects { "About open.pdf", "About a.pdf", "", "", "About d.pdf",
        "About e.pdf", "About f.pdf" };
    for (int row = 0; row < int(paths.size()); ++row)
        EXPECT_EQ(cell(row, "Subject"), subjects.at(row)) << row;
    EXPECT_EQ(prompts.notices(),
        QStringList { "Done.\n\n2 of 7 files could not be read:\n" + doc("b.pdf")
            + ": no password given\n" + doc("c.pdf") + ": no password given" });
}

TEST_F(Extracting, PasswordNeverShowsInTheProcessList)
{
    writeTestPdf(doc("locked.pdf"));
    const QByteArray password = "never-in-ps-4711";
    writeBytes(doc("locked.pdf") + ".needs-password", password);
    writeBytes(programFolder() + "/sleep-ms", "400");
    window->Check1->setChecked(true);
    prompts.answerPassword(QString::fromLatin1(password));
    // While the program runs, every process's command line is read, as any local user can.
    int seen = 0;
    int scans = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++scans;
        for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
            QFile cmdline("/proc/" + pid + "/cmdline");
            if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(password))
                ++seen;
        }
    });
    poll.start(20);
    extract({ doc("locked.pdf") });
    poll.stop();
    EXPECT_GT(scans, 5);
    EXPECT_EQ(seen, 0);
    // The program was given the password all the same: the file was read.
    EXPECT_EQ(prompts.notices(), QStringList { "Done." });
}

TEST_F(Extracting, UnreadableSourcesAreReportedOncePerFile)
{
    showOnly({ "PDF Version", "Title" });
    extract({ doc("missing.pdf"), temp.filePath("nofolder/a.pdf") });
    ASSERT_EQ(results().rowCount(), 2);
    EXPECT_EQ(results().cell(1, 0), temp.filePath("nofolder/a.pdf"));
    // Each file is named with its reason, said once though its folder and the file itself both
    // failed for it.
    EXPECT_EQ(errorLines(),
        (QStringList { doc("missing.pdf") + ": No such file or directory",
            temp.filePath("nofolder/a.pdf") + ": No such file or directory" }));
    EXPECT_EQ(calls().size(), 2u);
    EXPECT_EQ(prompts.notices(), QStringList { "Done." });
}

// A folder as people have them: one good file, one protected, one that is no PDF at all and one
// deleted after it was listed. The notice and the rows' tool tips say which could not be read and
// why; the reports name their files; the rows stay, ticked, so the outputs are what they were.
TEST_F(Extracting, FilesThatCouldNotBeReadAreNamedWithTheirReasons)
{
    showOnly({ "PDF Version", "Producer", "Number Of Pages" });
    setDump("InfoBegin\r\nInfoKey: Producer\r\nInfoValue: qpdf 11\r\nNumberOfPages: 3\r\n");
    const QString good = doc("Annual Report.pdf");
    const QString locked = doc("Locked.pdf");
    const QString notPdf = doc("Notes.pdf");
    const QString gone = doc("Gone.pdf");
    const QString empty = doc("Empty.pdf");
    writeTestPdf(good);
    writeTestPdf(locked);
    writeBytes(locked + ".needs-password", "");
    writeBytes(notPdf, "PK\x03\x04 a zipped folder, renamed");
    writeBytes(notPdf + ".exit", "not a PDF file\n");
    writeTestPdf(gone);
    // What the dump program says about a file that is not there.
    writeBytes(gone + ".exit", "cannot open: No such file or directory\n");
    writeBytes(empty, "");
    writeBytes(empty + ".exit", "the file is empty\n");
    window->inputList().append(QStringList { good, locked, notPdf, gone, empty });
    ASSERT_TRUE(QFile::remove(gone));
    window->PushButton3_Click();
    window->waitForRun();

    ASSERT_EQ(prompts.notices().size(), 1);
    EXPECT_EQ(prompts.notices().front(),
        "Done.\n\n4 of 5 files could not be read:\n" + locked + ": the document needs a password\n"
            + notPdf + ": not a PDF file\n" + gone + ": cannot open: No such file or directory\n"
            + empty + ": the file is empty");

    // The bar, back at 0, says what the run did.
    EXPECT_EQ(window->ProgressBar1->value(), 0);
    EXPECT_TRUE(window->ProgressBar1->format().startsWith("1 files read, 4 could not be read, "));
    const ResultsTable& table = window->resultsTable();
    const auto tip
        = [&](int row) { return table.data(table.index(row, 0), Qt::ToolTipRole).toString(); };
    EXPECT_EQ(tip(0), good); // a file that was read shows its path
    EXPECT_EQ(tip(1), "the document needs a password");
    // Every cell of a failed row says what failed in plain words, each reason once: an empty file
    // is empty to the dump program and to the version's reading alike.
    EXPECT_EQ(tip(2), "not a PDF file\nThe file's first 1024 bytes hold no PDF header");
    EXPECT_EQ(table.data(table.index(3, 2), Qt::ToolTipRole).toString(),
        "cannot open: No such file or directory\nNo such file or directory");
    EXPECT_EQ(tip(4), "the file is empty");

    // The details name each failed file once, then its reasons.
    EXPECT_EQ(errorLines(),
        (QStringList { locked + ": the document needs a password", notPdf + ": not a PDF file",
            notPdf + ": The file's first 1024 bytes hold no PDF header",
            gone + ": cannot open: No such file or directory", gone + ": No such file or directory",
            empty + ": the file is empty" }));
    EXPECT_FALSE(prompts.asked("notify").back().details.contains("Form1."));

    // The rows are there, ticked, with the cells no source could fill left empty, and the notes
    // go into no output.
    ResultsData expected;
    expected.headers = QStringList { "Filename", "PDF Version", "Producer", "Number Of Pages" };
    expected.rows = { { { good, "PDF-1.3", "qpdf 11", "3" }, true },
        { { locked, "PDF-1.3", "", "" }, true }, { { notPdf, "", "", "" }, true },
        { { gone, "", "", "" }, true }, { { empty, "", "", "" }, true } };
    ASSERT_EQ(results().rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_TRUE(results().rows.at(size_t(row)).ticked);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(results().cell(row, column), expected.cell(row, column))
                << row << ", " << column;
    }
    const QString saved = temp.filePath("output.txt");
    dialogs.answer({ saved });
    window->PushButton1_Click();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), renderFileLayout(expected));
    window->PushButton2_Click();
    EXPECT_EQ(desktop.clipboard, renderClipboardLayout(expected));
    // No box stopped the run for a file.
    EXPECT_TRUE(prompts.errors().isEmpty());
}

TEST_F(Extracting, VersionIsTheHeaderTextUpToTheLineEnd)
{
    showOnly({ "PDF Version" });
    writeBytes(doc("crlf.pdf"), "%PDF-1.7\r\n%\xe2\xe3\xcf\xd3\r\n");
    writeBytes(doc("lf.pdf"), "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    writeBytes(doc("nocomment.pdf"), "%PDF-1.5\n" + QByteArray(200000, 'x'));
    writeBytes(doc("double.pdf"), "%%pdf-1.4\n"); // no "%PDF-" header
    extract({ doc("crlf.pdf"), doc("lf.pdf"), doc("nocomment.pdf"), doc("double.pdf") });
    EXPECT_EQ(cell(0, "PDF Version"), "PDF-1.7");
    EXPECT_EQ(cell(1, "PDF Version"), "PDF-1.4");
    EXPECT_EQ(cell(2, "PDF Version"), "PDF-1.5");
    EXPECT_EQ(cell(3, "PDF Version"), "");
    EXPECT_EQ(errorLines(),
        QStringList { doc("double.pdf") + ": The file's first 1024 bytes hold no PDF header" });
}

TEST_F(Extracting, CommandsDuringTheRunCannotDisturbIt)
{
    for (const char* name : { "a.pdf", "b.pdf", "c.pdf" })
        writeTestPdf(doc(name), { { "/Title", name } });
    showOnly({ "Title" });
    window->Check1->setChecked(true);
    for (const char* name : { "a.pdf", "b.pdf", "c.pdf" }) {
        writeBytes(doc(name) + ".needs-password", "");
        prompts.answerPassword("any");
    }
    int interruptions = 0;
    const auto interrupt = [&] {
        if (!window->isExtracting())
            return;
        ++interruptions;
        EXPECT_EQ(window->kind(), PointerKind::Busy);
        // What would change the list, the choice or the results waits; Stop does not.
        for (QPushButton* button : { window->PushButton7, window->PushButton4, window->PushButton8,
                 window->PushButton9, window->PushButton6, window->PushButton5 })
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        EXPECT_TRUE(window->PushButton3->isEnabled());
        EXPECT_TRUE(window->ProgressBar1->format().contains(
            QRegularExpression("^\\d of 3 files( · [\\d.,]+ files/s · \\d+ s left)?$")))
            << window->ProgressBar1->format().toStdString();
        EXPECT_FALSE(window->resultsTable().removeAllRows());
        EXPECT_FALSE(window->resultsTable().removeRowAt(0));
        window->PushButton5_Click();
        window->PushButton8_Click();
        window->inputList().clear();
        window->inputList().append(doc("other.pdf"));
        if (window->resultsTable().rowCount() > 0)
            window->resultsTable().setTicked(0, false);
    };
    // From inside the password box, and from the event pumping while the tool runs.
    // The window is the user's again by the time the closing notice shows.
    prompts.onQuestion = [&](const Question& q) {
        if (q.kind == "file password")
            interrupt();
        if (q.kind == "notify") {
            EXPECT_EQ(window->PushButton3->text(), "3. Start Extracting");
            EXPECT_TRUE(window->PushButton8->isEnabled());
        }
    };
    writeBytes(programFolder() + "/sleep-ms", "50");
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, interrupt);
    timer.start(5);
    extract({ doc("a.pdf"), doc("b.pdf"), doc("c.pdf") });
    timer.stop();

    EXPECT_GT(interruptions, 3);
    ASSERT_EQ(results().rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(results().rows.at(size_t(row)).ticked);
        EXPECT_EQ(cell(row, "Title"), QString("abc"[row]) + ".pdf");
    }
    EXPECT_EQ(prompts.asked("file password").size(), 3u);
    EXPECT_EQ(calls().size(), 6u);
    EXPECT_EQ(prompts.notices().last(), "Done.");

    // Once the run is over, the table takes commands again.
    EXPECT_TRUE(window->resultsTable().removeRowAt(0));
}

// "Clear Results" asks before the results of a run go that were neither saved, exported nor
// copied; once they are kept somewhere, it clears at once. Cleared, the line under them is empty.
TEST_F(Extracting, ClearResultsAsksOnlyWhileTheResultsAreKeptNowhere)
{
    writeTestPdf(doc("a.pdf"));
    const struct
    {
        const char* keptBy;
        std::optional<bool> answer; // to the question, when one is asked
        int rowsAfter;
    } cases[] = {
        { "nothing, No", false, 1 },
        { "nothing, Yes", true, 0 },
        { "a copy", std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keptBy);
        window->inputList().clear();
        extract({ doc("a.pdf") });
        if (QString(c.keptBy) == "a copy")
            window->PushButton2->click();
        const size_t asked = prompts.asked("yesno").size();
        if (c.answer)
            prompts.answerYesNo(*c.answer);
        window->PushButton5->click();
        EXPECT_EQ(prompts.asked("yesno").size(), asked + (c.answer ? 1 : 0));
        EXPECT_EQ(results().rowCount(), c.rowsAfter);
        EXPECT_EQ(window->ProgressBar1->isTextVisible(), c.rowsAfter > 0);
    }
}

TEST_F(Extracting, AProgramThatRunsOnIsStoppedAfterToolTimeoutWhileTheWindowStaysLive)
{
    settings->writeSetting("ToolTimeout", "0.5");
    showOnly({ "Title" });
    writeTestPdf(doc("slow.pdf"), { { "/Title", "Slow" } });
    writeBytes(doc("slow.pdf") + ".sleep", "");
    writeTestPdf(doc("a.pdf"), { { "/Title", "A" } });
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    extract({ doc("slow.pdf"), doc("a.pdf") });
    timer.stop();

    // Events ran while the run waited out the limit.
    EXPECT_GT(ticks, 5);
    ASSERT_EQ(results().rowCount(), 2);
    EXPECT_EQ(cell(0, "Title"), "Slow");
    EXPECT_EQ(cell(1, "Title"), "A");
    EXPECT_EQ(prompts.notices().last(),
        "Done.\n\n1 of 2 files could not be read:\n" + doc("slow.pdf")
            + ": the metadata program was stopped after 0.5 s");
    EXPECT_TRUE(prompts.errors().isEmpty());
}

// Without a folder for the dumps, the closing notice says so once, with the files it cost; each
// row still has what needs no folder, and the reason in its note.
TEST_F(Extracting, ATemporaryFolderThatCannotBeUsedIsSaidOnceAtTheEnd)
{
    qputenv("TEMP", temp.filePath("missing").toUtf8());
    showOnly({ "Title" });
    for (const char* name : { "a.pdf", "b.pdf" })
        writeTestPdf(doc(name), { { "/Title", name } });
    extract({ doc("a.pdf"), doc("b.pdf") });
    const QString reason
        = "no folder for the dump in " + temp.filePath("missing") + ": No such file or directory";
    EXPECT_EQ(prompts.notices(),
        QStringList { "Done.\n\n2 of 2 files could not be read:\n2 files: " + reason });
    EXPECT_EQ(prompts.asked("notify").back().details, "");
    EXPECT_EQ(cell(1, "Title"), "b.pdf");
    const ResultsTable& table = window->resultsTable();
    EXPECT_EQ(table.data(table.index(1, 0), Qt::ToolTipRole).toString(), reason);
}

TEST_F(Extracting, AFileThatBreaksTheDetailsHelperIsReportedAndTheNextIsRead)
{
    QFile::remove(programFolder() + "/folioscope-details");
    ASSERT_TRUE(QFile::copy(DETAILS_HELPER_DOUBLE, programFolder() + "/folioscope-details"));
    showOnly({ "Title" });
    writeBytes(doc("a.pdf"), "signal 11\n");
    writeBytes(doc("b.pdf"), "Bee\n");
    extract({ doc("a.pdf"), doc("b.pdf") });
    ASSERT_EQ(results().rowCount(), 2);
    EXPECT_EQ(cell(0, "Title"), "");
    EXPECT_EQ(cell(1, "Title"), "Bee");
    EXPECT_EQ(errorLines(),
        QStringList { doc("a.pdf") + ": the file details program ended by signal 11" });
}

// A run is stopped by its button, by Escape, or by closing the window: the rows of the files it
// finished stay, nothing it started runs on, and its private folder is gone. Closing the window
// also ends the program.
TEST_F(Extracting, AStoppedRunKeepsItsFinishedRowsAndLeavesNothingBehind)
{
    QStringList paths;
    for (const char* name : { "a.pdf", "b.pdf", "c.pdf", "d.pdf", "e.pdf", "f.pdf" }) {
        writeTestPdf(doc(name), { { "/Title", name } });
        paths.append(doc(name));
    }
    showOnly({ "Title" });
    writeBytes(programFolder() + "/sleep-ms", "300");
    window->show();
    window->activateWindow();
    enum class How
    {
        Button,
        Escape,
        Close,
    };
    for (How how : { How::Button, How::Escape, How::Close }) {
        window->inputList().clear();
        window->inputList().append(paths);
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (results().rowCount() == 0)
                return;
            stopper.stop();
            EXPECT_EQ(window->PushButton3->text(), "Stop Extracting");
            if (how == How::Button)
                window->PushButton3->click();
            else if (how == How::Escape)
                QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
            else
                window->close();
        });
        stopper.start(5);
        if (how == How::Close) {
            QTimer::singleShot(0, window.get(), [&] { window->PushButton3_Click(); });
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [] {
                ADD_FAILURE() << "the program did not end";
                QCoreApplication::quit();
            });
            guard.start(20000);
            QApplication::exec();
            EXPECT_FALSE(window->isVisible());
        } else {
            window->PushButton3_Click();
            window->waitForRun();
            EXPECT_EQ(prompts.notices().last(),
                QStringLiteral("Stopped after %1 of 6 files.").arg(results().rowCount()));
        }
        const int rows = results().rowCount();
        EXPECT_GE(rows, 1);
        EXPECT_LT(rows, 6);
        EXPECT_EQ(cell(rows - 1, "Title"), QString("abcdef"[rows - 1]) + ".pdf");
        EXPECT_EQ(window->PushButton3->text(), "3. Start Extracting");
        EXPECT_EQ(ownChildren(), 0);
        EXPECT_TRUE(QDir(temp.filePath("tmp")).isEmpty());
    }
}
