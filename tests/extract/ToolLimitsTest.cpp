// The limits every program of a run is held to: time, memory, its process group; with the dump
// program's stand-in and the file details helper's stand-in.
#include "core/Failure.h"
#include "core/SettingsStore.h"
#include "extract/DetailsHelper.h"
#include "extract/DetailsProtocol.h"
#include "extract/ExtractionRun.h"
#include "extract/HelperToolRunner.h"
#include "extract/LocalFileDetails.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ReadAheadToolRunner.h"
#include "extract/ResultColumns.h"
#include "extract/ToolRunner.h"
#include "tests/dumptool/TestDocument.h"
#include "tests/support/Fakes.h"
#include "tests/support/TestPdf.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace
{
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process numbers a stand-in wrote into its log, one a line.
QList<qint64> loggedPids(const QString& log)
{
    QList<qint64> pids;
    for (const QByteArray& line : readAll(log).split('\n'))
        if (!line.isEmpty())
            pids.append(line.toLongLong());
    return pids;
}

// True while the process exists and has not ended (a zombie has ended).
bool isAlive(qint64 pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return false;
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z'
        && stat.at(close + 2) != 'X';
}

// Waits a little for killed processes to go: the kill is sent, the kernel takes a moment.
bool allGone(const QList<qint64>& pids)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        if (std::none_of(pids.begin(), pids.end(), isAlive))
            return true;
        QThread::msleep(20);
    }
    return false;
}

ProcessLimits halfSecond()
{
    ProcessLimits limits;
    limits.timeoutMs = 500;
    return limits;
}
} // namespace

class ToolLimits : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString program = dir.filePath("pdftk");

    void SetUp() override { ASSERT_TRUE(QFile::copy(TOOL_DOUBLE, program)); }

    QString input(const char* name, const char* behaviour = nullptr, const QByteArray& text = "")
    {
        const QString path = dir.filePath(name);
        writeBytes(path, "%PDF-1.4\n");
        if (behaviour)
            writeBytes(path + "." + behaviour, text);
        return path;
    }
    ToolResult runTool(const QString& path, ProcessLimits limits = halfSecond())
    {
        return DumpProgram(program, limits).run({ path, {} });
    }
};

TEST_F(ToolLimits, AProgramThatRunsOnIsStoppedAtItsLimitWithEverythingItStarted)
{
    // It starts a child of its own, then sleeps for an hour.
    const QString path = input("slow.pdf", "sleep");
    writeBytes(path + ".spawn", "");
    QElapsedTimer clock;
    clock.start();
    const ToolResult result = runTool(path);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(result.ending, ToolResult::Ending::TimedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(toolFailureReason(result), "the metadata program was stopped after 0.5 s");
    const QList<qint64> pids = loggedPids(dir.filePath("pids.log"));
    EXPECT_EQ(pids.size(), 2);
    EXPECT_TRUE(allGone(pids));
}

TEST_F(ToolLimits, WhatAProgramLeavesRunningIsKilledWhenItEnds)
{
    const QString path = input("ok.pdf", "spawn");
    EXPECT_TRUE(runTool(path).succeeded());
    const QList<qint64> pids = loggedPids(dir.filePath("pids.log"));
    ASSERT_EQ(pids.size(), 2);
    EXPECT_TRUE(allGone(pids));
}

TEST_F(ToolLimits, NoTimeLimitMeansTheRunWaitsAsLongAsTheProgramTakes)
{
    writeBytes(dir.filePath("sleep-ms"), "700");
    ProcessLimits limits = halfSecond();
    limits.timeoutMs = 0;
    EXPECT_TRUE(runTool(input("a.pdf"), limits).succeeded());
    EXPECT_EQ(ProcessLimits::withTimeoutSeconds(0).timeoutMs, 0);
    EXPECT_EQ(ProcessLimits::withTimeoutSeconds(-3).timeoutMs, 30000);
    EXPECT_EQ(ProcessLimits::withTimeoutSeconds(1.5).timeoutText(), "1.5 s");
}

TEST_F(ToolLimits, AProgramStartedAheadIsHeldToItsOwnLimitAndTheRunGoesOn)
{
    const QStringList paths { input("a.pdf"), input("b.pdf", "sleep"), input("c.pdf") };
    for (const QString& path : paths)
        writeBytes(path + ".dump", "NumberOfPages: 1\n");
    ReadAheadToolRunner runner(program, paths, 2, {}, halfSecond());
    QList<ToolResult> results;
    for (int i = 0; i < paths.size(); ++i)
        results.append(runner.run({ paths.at(i), {} }));
    EXPECT_TRUE(results.at(0).succeeded());
    EXPECT_EQ(results.at(1).ending, ToolResult::Ending::TimedOut);
    EXPECT_FALSE(results.at(1).dump);
    EXPECT_TRUE(results.at(2).succeeded());
    EXPECT_TRUE(allGone(loggedPids(dir.filePath("pids.log"))));
}

// The file details helper, with its stand-in.
class HelperLimits : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString program = dir.filePath("folioscope-details");

    void SetUp() override { ASSERT_TRUE(QFile::copy(DETAILS_HELPER_DOUBLE, program)); }

    QString file(const char* name, const QByteArray& firstLine)
    {
        writeBytes(dir.filePath(name), firstLine + "\n");
        return dir.filePath(name);
    }
    int starts() const { return int(loggedPids(dir.filePath("starts.log")).size()); }
    static void waitForAnswers(DetailsHelper& helper)
    {
        QElapsedTimer clock;
        clock.start();
        while (helper.pending() > 0 && clock.elapsed() < 5000)
            QThread::msleep(10);
    }
    QString failureOf(DetailsHelper& helper, const QString& path)
    {
        try {
            helper.readDocumentInfo(path);
        } catch (const Failure& failure) {
            return QString::fromStdString(failure.what());
        }
        return "<no failure>";
    }
};

TEST_F(HelperLimits, OneHelperServesFileAfterFileWhateverTheirNames)
{
    DetailsHelper helper(program, halfSecond());
    const char* names[]
        = { "a.pdf", "with space.pdf", "line\nbreak.pdf", "100% = 1,2.pdf", "Zürich – 東京.pdf" };
    for (const char* name : names) {
        const DocumentInfo info = helper.readDocumentInfo(file(name, "Title of it"));
        EXPECT_EQ(info.texts.value("Title"), "Title of it") << name;
        EXPECT_EQ(info.texts.value("Author"), QString::fromUtf8(name));
        EXPECT_EQ(info.texts.value("Subject"), "");
    }
    EXPECT_EQ(starts(), 1);
    // A field it does not know is left out of the answer.
    EXPECT_EQ(helper.read(dir.filePath("a.pdf"), { "Producer", DetailsProtocol::Title }).keys(),
        QStringList { DetailsProtocol::Title });
}

// However a program ends, the file's reason says what happened, the same for the dump program
// and the file details helper: its limit, its signal, or the parser's own words. A helper that
// overruns its time or dies costs only that file, the next goes to a fresh one; its own failure,
// or memory it was refused and recovered from, leaves it running.
TEST_F(HelperLimits, EveryEndingGivesItsReason)
{
    // No memory limit in a build with AddressSanitizer, whose shadow memory counts as data.
    const bool memoryLimited = ProcessLimits::defaultDataBytes() != 0;
    ProcessLimits limits = halfSecond();
    limits.dataBytes = memoryLimited ? 256 << 20 : 0;
    const QString tool = dir.filePath("pdftk");
    ASSERT_TRUE(QFile::copy(TOOL_DOUBLE, tool));
    struct Ending
    {
        const char* helperLine; // the helper stand-in's behaviour
        const char* toolFile; // the dump program stand-in's, a file beside the input
        QByteArray toolText;
        QString toolReason;
        QString helperReason;
        int starts; // of the helper, for the file and the next
    };
    const Ending endings[] = {
        { "alloc", "alloc", "", "out of memory (limit 256 MiB)", "out of memory (limit 256 MiB)",
            1 },
        { "signal 11", "signal", "11", "the metadata program ended by signal 11",
            "the file details program ended by signal 11", 2 },
        { "sleep", "sleep", "", "the metadata program was stopped after 0.5 s",
            "the file details program was stopped after 0.5 s", 2 },
        { "fail unable to find /Root dictionary", "exit", "unable to find /Root dictionary",
            "unable to find /Root dictionary", "unable to find /Root dictionary", 1 },
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.helperLine);
        if (QByteArray(ending.helperLine) == "alloc" && !memoryLimited)
            continue;
        // Only the program that runs on meets its time limit; the others have time enough to
        // reach their own ending on a busy machine.
        limits.timeoutMs = QByteArray(ending.helperLine) == "sleep" ? 500 : 20000;
        const int before = starts();
        DetailsHelper helper(program, limits);
        const QString path = file("file.pdf", ending.helperLine);
        for (const char* other : { "alloc", "signal", "sleep", "exit" })
            QFile::remove(path + "." + other);
        writeBytes(path + "." + ending.toolFile, ending.toolText);
        EXPECT_EQ(
            toolFailureReason(DumpProgram(tool, limits).run({ path, {} })), ending.toolReason);
        EXPECT_EQ(failureOf(helper, path), ending.helperReason);
        EXPECT_EQ(helper.readDocumentInfo(file("next.pdf", "Next")).texts.value("Title"), "Next");
        EXPECT_EQ(starts() - before, ending.starts);
        const QList<qint64> pids = loggedPids(dir.filePath("starts.log"));
        helper.stop();
        EXPECT_TRUE(allGone(pids));
    }
}

// Requests sent ahead are answered in turn, each held to the time limit from when the helper
// starts on it, however many were sent before it and whether or not their answers were taken; one
// the helper never finishes (slow, stopped) ends the helper, and the requests behind it go to a
// fresh one. Failures stay with their files.
TEST_F(HelperLimits, EveryRequestIsHeldToItsOwnLimit)
{
    const QString a = file("a.pdf", "A"), b = file("b.pdf", "B"), c = file("c.pdf", "C"),
                  slow = file("slow.pdf", "sleep");
    // Sent while earlier answers, come while no one waited for them, are waiting to be taken.
    {
        DetailsHelper helper(program, halfSecond());
        helper.readDocumentInfoAhead(a);
        helper.readDocumentInfoAhead(b);
        waitForAnswers(helper);
        helper.readDocumentInfoAhead(slow);
        helper.readDocumentInfoAhead(a);
        EXPECT_EQ(helper.readDocumentInfo(a).texts.value("Title"), "A");
        EXPECT_EQ(helper.readDocumentInfo(b).texts.value("Title"), "B");
        EXPECT_EQ(failureOf(helper, slow), "the file details program was stopped after 0.5 s");
        EXPECT_EQ(helper.readDocumentInfo(a).texts.value("Title"), "A");
        EXPECT_EQ(starts(), 2);
        // Answers to requests no one asks for any more are dropped.
        helper.readDocumentInfoAhead(a);
        helper.readDocumentInfoAhead(b);
        EXPECT_EQ(helper.readDocumentInfo(c).texts.value("Title"), "C");
        EXPECT_EQ(helper.readDocumentInfo(a).texts.value("Title"), "A");
        EXPECT_EQ(starts(), 2);
    }
    // A helper stopped by a signal before it starts on a request sent while an answer waits.
    {
        DetailsHelper helper(program, halfSecond());
        helper.readDocumentInfoAhead(a);
        waitForAnswers(helper);
        const qint64 stopped = loggedPids(dir.filePath("starts.log")).constLast();
        ::kill(pid_t(stopped), SIGSTOP);
        helper.readDocumentInfoAhead(b);
        helper.readDocumentInfoAhead(a);
        EXPECT_EQ(helper.readDocumentInfo(a).texts.value("Title"), "A");
        EXPECT_EQ(failureOf(helper, b), "the file details program was stopped after 0.5 s");
        EXPECT_EQ(helper.readDocumentInfo(a).texts.value("Title"), "A");
        EXPECT_TRUE(allGone({ stopped }));
    }
    // A program that was busy elsewhere for longer than the limit finds the answer, not a
    // helper stopped for a time it did not take.
    {
        DetailsHelper helper(program, halfSecond());
        helper.readDocumentInfoAhead(a);
        QThread::msleep(1200);
        QCoreApplication::processEvents();
        EXPECT_EQ(helper.readDocumentInfo(a).texts.value("Title"), "A");
    }
}

// The helper holds each request to the limit the request names, by itself: one that waits meets
// the alarm, one that spins with the alarm ignored its CPU-time limit, and either way the helper
// answers "time" and ends of its own accord; so it does, with its reason, when the mapped file is
// cut short. A request answered in time leaves no limit behind.
TEST_F(HelperLimits, TheHelperEndsARequestAtItsOwnLimit)
{
    using namespace DetailsProtocol;
    const auto nextAnswer = [](QProcess& helper) {
        while (!helper.canReadLine() && helper.waitForReadyRead(20000)) { }
        return parseAnswer(helper.readLine()).value_or(Answer {});
    };
    for (const auto& [firstLine, outOfTime] :
        { std::pair { "sleep", true }, { "spin", true }, { "bus", false }, { "A", false } }) {
        SCOPED_TRACE(firstLine);
        QProcess helper;
        helper.start(program, {});
        const QString path = file("f.pdf", firstLine);
        helper.write(requestLine({ 1, { Title }, path, {}, 500 }));
        const Answer answer = nextAnswer(helper);
        EXPECT_EQ(answer.outOfTime, outOfTime);
        if (firstLine == std::string_view("bus")) {
            EXPECT_FALSE(answer.ok);
            EXPECT_EQ(answer.message, "the document was cut short while it was read");
        }
        if (firstLine != std::string_view("A")) {
            EXPECT_TRUE(helper.waitForFinished(20000));
            continue;
        }
        QThread::msleep(1200);
        helper.write(requestLine({ 2, { Title }, path, {}, 500 }));
        EXPECT_EQ(nextAnswer(helper).values.value(Title), QString::fromLatin1(firstLine));
    }
}

// What one file may bring into the program is bounded: a value is cut, and the answer names it;
// an answer beyond its bound fails that file only.
TEST_F(HelperLimits, WhatAFileBringsIsBounded)
{
    DetailsHelper helper(program, ProcessLimits::withTimeoutSeconds(60));
    const DocumentInfo cut = helper.readDocumentInfo(file("long.pdf", "title 3"));
    EXPECT_EQ(cut.texts.value("Title"), QString(DetailsProtocol::kMaxValueChars, QChar(0x80)));
    EXPECT_EQ(cut.texts.value(DetailsProtocol::Cut), DetailsProtocol::Title);
    EXPECT_EQ(failureOf(helper, file("flood.pdf", "raw 130")),
        "the file details program's answer was over 128 MiB");
    EXPECT_EQ(helper.readDocumentInfo(file("a.pdf", "A")).texts.value("Title"), "A");
}

TEST_F(HelperLimits, AHelperThatCannotStartFailsEveryFileWithThatReason)
{
    DetailsHelper helper(dir.filePath("missing"), halfSecond());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(
            failureOf(helper, file("a.pdf", "A")), "the file details program could not be started");
}

TEST_F(HelperLimits, TheRealHelperReadsTheDocumentInformation)
{
    DetailsHelper helper(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/folioscope-details"));
    const QString path = dir.filePath("odd %20 name\n.pdf");
    writeTestPdf(path, { { "/Title", "Jahresbericht \xc3\xbc" }, { "/Keywords", "q1" } });
    const DocumentInfo info = helper.readDocumentInfo(path);
    EXPECT_EQ(info.texts.value("Title"), QString::fromUtf8("Jahresbericht \xc3\xbc"));
    EXPECT_EQ(info.texts.value("Keywords"), "q1");
    EXPECT_EQ(info.texts.value("Author"), "");
    writeBytes(dir.filePath("text.pdf"), "not a document");
    EXPECT_EQ(helper.readDocumentInfo(dir.filePath("text.pdf")).texts.value("Title"), "");
}

// Whatever allocator the real helper links, an allocation its limit refuses is the file's answer,
// not a crash of the helper, and the next file is read.
TEST_F(HelperLimits, TheRealHelperSaysItRanOutOfMemoryAndReadsOn)
{
    if (ProcessLimits::defaultDataBytes() == 0)
        GTEST_SKIP() << "no memory limit in a build with AddressSanitizer";
    ProcessLimits limits = ProcessLimits::withTimeoutSeconds(20);
    limits.dataBytes = 128 << 20;
    DetailsHelper helper(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/folioscope-details"), limits);
    const QString bomb = dir.filePath("bomb.pdf");
    writeBytes(bomb, QByteArray::fromStdString(objectStreamBomb(size_t(512) << 20)));
    const QString plain = dir.filePath("plain.pdf");
    writeTestPdf(plain, { { "/Title", "After" } });
    EXPECT_EQ(failureOf(helper, bomb), "out of memory (limit 128 MiB)");
    EXPECT_EQ(helper.readDocumentInfo(plain).texts.value("Title"), "After");
}

TEST(DetailsProtocol, RequestsAndAnswersSurviveAnyText)
{
    using namespace DetailsProtocol;
    const QString path = QString::fromUtf8("/a b/100%\n=,x\r\t\xc3\xbc.pdf");
    const std::optional<Request> request
        = parseRequest(requestLine({ 7, { Title, Author }, path, {}, 1500 }));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->id, 7u);
    EXPECT_EQ(request->fields, (QStringList { Title, Author }));
    EXPECT_EQ(request->path, path);
    EXPECT_EQ(request->timeoutMs, 1500);
    EXPECT_EQ(requestLine({ 7, { Title }, path }).count('\n'), 1);

    Answer answer;
    answer.id = 8;
    answer.ok = true;
    answer.values = { { Title, "a = b\nc" }, { Author, "" } };
    const std::optional<Answer> back = parseAnswer(answerLine(answer));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->ok);
    EXPECT_EQ(back->values, answer.values);
    const std::optional<Answer> failed = parseAnswer(answerLine({ 9, false, {}, "no such file" }));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->ok);
    EXPECT_EQ(failed->message, "no such file");
    for (const char* line : { "", "x ok", "1 maybe", "1 ok Title", "1 failed a b" })
        EXPECT_FALSE(parseAnswer(line)) << line;
    EXPECT_FALSE(parseRequest("1 Title"));
}

// A document's time travels as the time itself, its offset or its lack of one kept; a time field
// that reads as no time leaves the field unread, saying why.
TEST(DetailsProtocol, DocumentTimesArriveAsTimesWithTheirOffset)
{
    using namespace DetailsProtocol;
    const QDate day(2024, 3, 15);
    const QTime time(9, 30, 5);
    const QDateTime times[] = {
        QDateTime(day, time, Qt::OffsetFromUTC, 3600),
        QDateTime(day, time, Qt::OffsetFromUTC, -(4 * 60 + 30) * 60),
        QDateTime(day, time, Qt::OffsetFromUTC, (23 * 60 + 59) * 60),
        QDateTime(day, time, Qt::UTC),
        QDateTime(day, time, Qt::LocalTime),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::OffsetFromUTC, -5 * 3600),
        QDateTime(QDate(1969, 7, 20), QTime(20, 17), Qt::LocalTime),
    };
    for (const QDateTime& sent : times) {
        DocumentInfo details;
        details.texts.insert(Title, "T");
        details.times.insert("Document Modified", sent);
        const std::optional<Answer> answer
            = parseAnswer(answerLine({ 1, true, detailsValues(details), {} }));
        ASSERT_TRUE(answer);
        EXPECT_EQ(detailsOf(answer->values), details) << sent.toString(Qt::ISODate).toStdString();
    }
    const char* notTimes[] = { "", "x", "12@", "@60", "1@1440", "1@-1440", "+5", "1@+60", "1 2",
        "2024-03-15T09:30:00+01:00", "1234567890123", "1@12345", "--1" };
    for (const char* text : notTimes) {
        const DocumentInfo details
            = detailsOf({ { "Document Created", text }, { Unread, "Language: unreadable" } });
        EXPECT_TRUE(details.times.isEmpty()) << text;
        EXPECT_EQ(details.texts.value(Unread),
            QStringLiteral("Language: unreadable\nDocument Created: the file details program "
                           "gave no time but \"%1\"")
                .arg(QLatin1String(text)))
            << text;
    }
}

// A file the helper failed on keeps its row, and its details failure is one failed step.
TEST_F(HelperLimits, TheRunReportsAFailedFileAtTheDetailsStepAndGoesOn)
{
    SettingsStore settings(dir.filePath("settings.ini"));
    for (const Property& p : kPropertyCatalogue)
        settings.writeSetting(p.key, QString::fromLatin1(p.header) == "Title" ? "1" : "0");
    const StoredColumns columns(settings);
    DetailsHelper helper(program, halfSecond());
    LocalFileDetails details([&](const QString& path) { return helper.readDocumentInfo(path); });
    ASSERT_TRUE(QFile::copy(TOOL_DOUBLE, dir.filePath("pdftk")));
    ReadAheadToolRunner tool(dir.filePath("pdftk"), {}, 0, {}, halfSecond());
    const QStringList paths { file("a.pdf", "A"), file("slow.pdf", "sleep"), file("b.pdf", "B") };
    RecordsKept kept;
    ExtractionRun run({ paths, columns, {}, {}, details, tool, kept });
    run.run();
    ASSERT_EQ(kept.records.size(), 3u);
    EXPECT_EQ(kept.cell(0, "Title"), "A");
    EXPECT_EQ(kept.cell(1, "Title"), "");
    EXPECT_EQ(kept.cell(2, "Title"), "B");
    const std::vector<FailedStep>& failed = kept.records.at(1).failures;
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front().path, paths.at(1));
    EXPECT_EQ(failed.front().source, "file details");
    EXPECT_EQ(failed.front().message, "the file details program was stopped after 0.5 s");
}

// A file whose helper ran into its memory limit fails as such; the same reading is not tried
// again by the dump program.
TEST_F(HelperLimits, AFileOutOfMemoryInItsHelperIsNotReadAgain)
{
    if (ProcessLimits::defaultDataBytes() == 0)
        GTEST_SKIP() << "no memory limit in a build with AddressSanitizer";
    const QString tool = dir.filePath("pdftk");
    ASSERT_TRUE(QFile::copy(TOOL_DOUBLE, tool));
    const QString path = file("greedy.pdf", "alloc");
    // Time enough to reach the memory limit on a busy machine.
    ProcessLimits limits = ProcessLimits::withTimeoutSeconds(20);
    limits.dataBytes = 256 << 20;
    HelperToolRunner runner(program, tool, { path }, 1, {}, {}, limits);
    EXPECT_EQ(toolFailureReason(runner.run({ path, {} })), "out of memory (limit 256 MiB)");
    EXPECT_FALSE(QFile::exists(dir.filePath("calls.log")));
}
