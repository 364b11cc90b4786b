// The batch mode's reading in the file details helpers, against our dump program run per file.
#include "extract/HelperToolRunner.h"
#include "core/Failure.h"
#include "extract/DumpParser.h"
#include "extract/PdfVersion.h"

#include "tests/support/TestPdf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace
{
const QString kHelper = QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/folioscope-details");
const QString kDumpProgram = QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/pdftk");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// The header's version as the run reads it itself, or why there is none.
QString versionOrFailure(const QString& path)
{
    try {
        return readPdfVersion(path);
    } catch (const Failure& e) {
        return QString::fromUtf8(e.what());
    }
}

// The values a result gives the run's columns: from its dump as parsed, or from its summary.
QHash<QString, QString> columnValues(const ToolResult& result)
{
    QHash<QString, QString> values;
    if (result.dump)
        for (const DumpValue& value : parseDump(dumpLines(*result.dump)))
            values.insert(value.header, value.value.value_or("<none>"));
    if (result.summary) {
        for (const Property& property : kPropertyCatalogue) {
            const QString key = QLatin1String(property.dumpKey);
            if (property.dumpLine == DumpLine::KeyThenValue && result.summary->info.contains(key))
                values.insert(property.headerText(), result.summary->info.value(key));
        }
        if (result.summary->pages)
            values.insert("Number Of Pages", QString::number(*result.summary->pages));
    }
    return values;
}

} // namespace

class HelperRunner : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QStringList paths;
    QStringList events;
    QHash<QString, HelperToolRunner::Reading> readings;

    void SetUp() override
    {
        const auto add = [this](const char* name) {
            paths.append(dir.filePath(name));
            return paths.last();
        };
        writeTestPdf(add("a.pdf"),
            { { "/Title", "Alpha" }, { "/Author", "Ann" }, { "/Producer", "Maker 1.0" },
                { "/Creator", "Writer" }, { "/Titles", "no title" } });
        writeTestPdf(add("u.pdf"), { { "/Title", "Ünïcode" }, { "/Keywords", "one, two" } });
        writeTestPdf(add("locked.pdf"), { { "/Title", "Secret title" } }, "secret");
        writeBytes(add("broken.pdf"), "this is not a document");
        add("gone.pdf");
        writeTestPdf(add("z.pdf"), { { "/Subject", "Last" } });
        // A header the dump program finds, beyond the first kilobyte the version is taken from.
        QFile document(paths.first());
        ASSERT_TRUE(document.open(QIODevice::ReadOnly));
        writeBytes(add("late.pdf"), QByteArray(1100, ' ') + document.readAll());
    }

    HelperToolRunner runner(int jobs, const QString& helper = kHelper)
    {
        return HelperToolRunner(
            helper, kDumpProgram, paths, jobs,
            [this](const QString& path) { events.append("before " + path); },
            [this](const HelperToolRunner::Reading& reading) {
                events.append("after " + reading.path);
                readings.insert(reading.path, reading);
            });
    }

    // Each request's result and values through the runner equal our dump program's run per file;
    // `helped`: the helper read them, typed, and each file's version too, as the run would read
    // it, whether the document opened or not.
    void expectAsThePerFileProgram(
        ToolRunner& tool, const QStringList& order, const QString& password, bool helped = true)
    {
        DumpProgram perFile(kDumpProgram, {});
        for (const QString& path : order) {
            const ToolResult expected = perFile.run({ path, password });
            const ToolResult result = tool.run({ path, password });
            EXPECT_EQ(int(result.ending), int(expected.ending)) << path.toStdString();
            EXPECT_EQ(result.exitCode, expected.exitCode) << path.toStdString();
            EXPECT_EQ(result.message, expected.message) << path.toStdString();
            EXPECT_EQ(columnValues(result), columnValues(expected)) << path.toStdString();
            EXPECT_EQ(result.summary.has_value(), helped && expected.succeeded())
                << path.toStdString();
            const bool versionRead = result.version || !result.versionFailure.isEmpty();
            EXPECT_EQ(versionRead, helped && QFileInfo(path).isFile()) << path.toStdString();
            if (versionRead) {
                EXPECT_EQ(result.version.value_or(result.versionFailure), versionOrFailure(path))
                    << path.toStdString();
            }
        }
    }
};

TEST_F(HelperRunner, GivesTheDumpProgramsResultsAndDumpsAtAnyNumberOfJobs)
{
    for (int jobs : { 1, 2, 4 }) {
        for (const QString& password : { QString(), QStringLiteral("secret") }) {
            events.clear();
            readings.clear();
            {
                HelperToolRunner tool = runner(jobs);
                expectAsThePerFileProgram(tool, paths, password);
            }
            // The details of every file but the missing one come from the same reading, each
            // after its file was announced.
            EXPECT_EQ(readings.value(paths.at(0)).document.texts.value("Title"), "Alpha");
            EXPECT_EQ(readings.value(paths.at(0)).document.texts.value("Author"), "Ann");
            EXPECT_EQ(readings.value(paths.at(1)).document.texts.value("Keywords"), "one, two");
            EXPECT_EQ(readings.value(paths.at(5)).document.texts.value("Subject"), "Last");
            EXPECT_EQ(readings.size(), paths.size());
            for (const QString& path : paths) {
                EXPECT_TRUE(readings.value(path).failure.isEmpty()) << path.toStdString();
                const qsizetype before = events.indexOf("before " + path);
                EXPECT_GE(before, 0) << path.toStdString();
                EXPECT_GT(events.indexOf("after " + path), before) << path.toStdString();
            }
        }
    }
}

TEST_F(HelperRunner, ValuesAreTheTextTheDocumentHolds)
{
    // Where the dump writes references and trims, the summary keeps the text as it is.
    const QString path = dir.filePath("raw.pdf");
    writeTestPdf(path, { { "/Title", "\tTab and &#9; " }, { "/Author", "  " } });
    HelperToolRunner tool(kHelper, kDumpProgram, { path }, 1, {}, {});
    const ToolResult result = tool.run({ path, QString() });
    ASSERT_TRUE(result.summary);
    EXPECT_EQ(result.summary->info.value("Title"), "\tTab and &#9; ");
    EXPECT_EQ(result.summary->info.value("Author"), "  ");
    EXPECT_EQ(result.summary->pages, 0);
}

TEST_F(HelperRunner, FilesAskedForOutOfTheirOrderAreReadAsAsked)
{
    HelperToolRunner tool = runner(2);
    QStringList order = paths;
    std::reverse(order.begin(), order.end());
    order.append(paths.first());
    expectAsThePerFileProgram(tool, order, QString());
}

TEST_F(HelperRunner, AFileThatTheHelperFailsOnIsDumpedByTheProgram)
{
    // No helper at all: every file fails there and is dumped by the program itself.
    HelperToolRunner tool = runner(2, dir.filePath("no-such-helper"));
    expectAsThePerFileProgram(tool, paths, QStringLiteral("secret"), false);
    for (const QString& path : paths)
        EXPECT_EQ(readings.value(path).failure, "the file details program could not be started")
            << path.toStdString();
}

TEST(HelperRunnerLimits, AFileThatHangsCostsOnlyItsOwnDetails)
{
    // The helpers' stand-in, which knows no dump: each file is dumped by the program's stand-in.
    QTemporaryDir dir;
    const QString helper = dir.filePath("folioscope-details");
    const QString tool = dir.filePath("pdftk");
    ASSERT_TRUE(QFile::copy(DETAILS_HELPER_DOUBLE, helper));
    ASSERT_TRUE(QFile::copy(TOOL_DOUBLE, tool));
    writeBytes(dir.filePath("dump.txt"), "NumberOfPages: 1\n");
    const QStringList paths { dir.filePath("hangs.pdf"), dir.filePath("b.pdf"),
        dir.filePath("c.pdf"), dir.filePath("d.pdf") };
    writeBytes(paths.at(0), "sleep\n");
    for (int i = 1; i < paths.size(); ++i)
        writeBytes(paths.at(i), "Bee\n");
    QHash<QString, HelperToolRunner::Reading> readings;
    HelperToolRunner runner(
        helper, tool, paths, 2, {},
        [&](const HelperToolRunner::Reading& reading) { readings.insert(reading.path, reading); },
        ProcessLimits::withTimeoutSeconds(0.5));
    for (const QString& path : paths) {
        const ToolResult result = runner.run({ path, QString() });
        // The first file's time was used up by its helper: it is not read again.
        EXPECT_EQ(result.succeeded(), path != paths.at(0)) << path.toStdString();
        EXPECT_EQ(result.dump.has_value(), path != paths.at(0));
    }
    EXPECT_EQ(
        readings.value(paths.at(0)).failure, "the file details program was stopped after 0.5 s");
    // Answered while the first was waited for, or asked again of a fresh helper when they
    // were queued behind it: not held to the first one's time.
    for (int i = 1; i < paths.size(); ++i) {
        EXPECT_TRUE(readings.value(paths.at(i)).failure.isEmpty())
            << readings.value(paths.at(i)).failure.toStdString();
        EXPECT_EQ(readings.value(paths.at(i)).document.texts.value("Title"), "Bee");
    }
    // Two helpers, and one more for the one that was stopped; the other was kept.
    EXPECT_EQ(readAll(dir.filePath("starts.log")).count('\n'), 3);
}

TEST(DumpProgramKind, OnlyOurOwnIsTakenForOurs)
{
    EXPECT_TRUE(isOurDumpProgram(kDumpProgram));
    // The stand-in keeps its logs beside itself: a copy in a folder of the test's own.
    QTemporaryDir dir;
    const QString other = dir.filePath("pdftk");
    ASSERT_TRUE(QFile::copy(TOOL_DOUBLE, other));
    EXPECT_FALSE(isOurDumpProgram(other));
    EXPECT_FALSE(isOurDumpProgram(QStringLiteral("/no/such/program")));
}
