// The run without a window: file details and dump program are stand-ins here.
#include "extract/ExtractionRun.h"
#include "core/Failure.h"
#include "core/SettingsStore.h"
#include "extract/FileDetails.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ResultsTable.h"
#include "extract/ToolRunner.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace
{
// A folder of items whose details are set per item; counts how often folders are listed.
class FakeDetails : public FileDetails
{
public:
    QStringList columns = defaultColumns();
    QMap<QString, QStringList> itemsOf; // folder -> item names
    QMap<QString, QStringList> details; // item name -> detail texts
    QStringList openedFolders;
    QStringList detailsAsked;

    static QStringList defaultColumns()
    {
        QStringList names(kColumns, QStringLiteral("Others"));
        names[2] = "Title";
        names[3] = "Date Modified";
        names[5] = "Author";
        return names;
    }

    DetailFolder openFolder(const QString& folder) override
    {
        openedFolders.append(folder);
        if (!itemsOf.contains(folder))
            throw Failure("No such file or directory");
        return { columns, itemsOf.value(folder) };
    }
    QStringList detailsOf(const QString&, const QString& item) override
    {
        detailsAsked.append(item);
        return details.value(item, QStringList(kColumns));
    }
};

// Writes the dump prepared for the file into the dump path.
class FakeTool : public ToolRunner
{
public:
    QMap<QString, QByteArray> dumps; // input path -> dump
    std::vector<QStringList> calls;

    int run(const QString&, const QStringList& arguments) override
    {
        calls.push_back(arguments);
        const QString input = arguments.first();
        if (dumps.contains(input)) {
            QFile out(arguments.last());
            if (out.open(QIODevice::WriteOnly))
                out.write(dumps.value(input));
        }
        return 0;
    }
};

QStringList detailTexts(std::initializer_list<std::pair<int, QString>> entries)
{
    QStringList texts(FileDetails::kColumns);
    for (const auto& [column, text] : entries)
        texts[column] = text;
    return texts;
}
} // namespace

class HeadlessRun : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    SettingsStore settings { temp.filePath("settings.ini") };
    ScriptedPrompts prompts;
    FakePointer pointer;
    ResultsTable table;
    FakeDetails details;
    FakeTool tool;
    std::vector<int> progress;

    std::vector<RunFailure> run(const QStringList& paths)
    {
        ExtractionRun extraction({ paths, table, settings, prompts, pointer,
            [this](int value) { progress.push_back(value); }, [] { return false; },
            "/opt/folioscope", details, tool });
        extraction.run();
        return extraction.failures();
    }
    QString cell(int row, const QString& header) const
    {
        return table.contents().cell(row, table.subItemIndexOf(header));
    }
    void showOnly(const QStringList& headers)
    {
        for (const Property& p : kPropertyCatalogue)
            settings.writeSetting(p.key, headers.contains(p.header) ? "1" : "0");
    }
};

TEST_F(HeadlessRun, RecentFoldersAreKeptButNotEveryFolderOfALongRun)
{
    showOnly({ "Title" });
    QStringList paths;
    for (int i = 0; i < 20; ++i) {
        const QString folder = QStringLiteral("/f%1/").arg(i);
        details.itemsOf[folder] = QStringList { "a.pdf" };
        paths.append(folder + "a.pdf");
    }
    // Back to a folder used a moment ago, then to the first one, long out of use.
    paths.append("/f18/a.pdf");
    paths.append("/f0/a.pdf");
    run(paths);

    EXPECT_EQ(details.openedFolders.size(), 21);
    EXPECT_EQ(details.openedFolders.count("/f18/"), 1);
    EXPECT_EQ(details.openedFolders.count("/f0/"), 2);
    EXPECT_EQ(table.rowCount(), 22);
}

TEST_F(HeadlessRun, EachFolderIsListedOnceAndItemsMatchIgnoringCase)
{
    showOnly({ "Title", "Author", "Date Modified" });
    details.itemsOf["/docs/"] = QStringList { "b.pdf", "a.pdf", "A.PDF", "c.pdf" };
    details.itemsOf["/other/"] = QStringList { "d.pdf" };
    details.details["A.PDF"] = detailTexts({ { 2, "upper" }, { 5, "Ann" } });
    details.details["a.pdf"] = detailTexts({ { 2, "lower" } });
    details.details["b.pdf"] = detailTexts({ { 3, "1/2/24 10:00" } });
    run({ "/docs/A.pdf", "/docs/b.pdf", "/other/d.pdf", "/docs/c.pdf" });

    EXPECT_EQ(details.openedFolders, (QStringList { "/docs/", "/other/" }));
    // Both items named like the file are used, in listing order; an empty detail clears nothing.
    EXPECT_EQ(details.detailsAsked, (QStringList { "A.PDF", "a.pdf", "b.pdf", "d.pdf", "c.pdf" }));
    EXPECT_EQ(cell(0, "Title"), "lower");
    EXPECT_EQ(cell(0, "Author"), "Ann");
    EXPECT_EQ(cell(1, "Date Modified"), "1/2/24 10:00");
    EXPECT_EQ(progress, (std::vector<int> { 25, 50, 75, 100, 0 }));
    EXPECT_TRUE(prompts.errors().isEmpty());
    EXPECT_EQ(prompts.notices(), QStringList { "Done." });
}

TEST_F(HeadlessRun, DetailColumnNamesMustMatchExactlyAndLaterColumnsWin)
{
    details.columns[7] = "date modified";
    details.columns[9] = "Title";
    details.itemsOf["/d/"] = QStringList { "a.pdf" };
    details.details["a.pdf"] = detailTexts({ { 2, "first" }, { 7, "never" }, { 9, "second" } });
    run({ "/d/a.pdf" });
    EXPECT_EQ(cell(0, "Title"), "second");
    EXPECT_EQ(cell(0, "Date Modified"), "");
}

TEST_F(HeadlessRun, ToolValuesFollowFileDetailsAndDumpFailuresComeAsData)
{
    showOnly({ "Title", "Author", "Producer" });
    details.itemsOf["/d/"] = QStringList { "a.pdf", "b.pdf" };
    details.details["a.pdf"] = detailTexts({ { 2, "from details" }, { 5, "Ann" } });
    tool.dumps["/d/a.pdf"] = "InfoKey: Title\r\nInfoValue: from dump\r\nInfoKey: Producer";
    run({ "/d/a.pdf", "/gone/b.pdf" });

    EXPECT_EQ(cell(0, "Title"), "from dump");
    EXPECT_EQ(cell(0, "Author"), "Ann");
    EXPECT_EQ(cell(0, "Producer"), "");
    // The tool runs for every file; the dump path is the same private file for all.
    ASSERT_EQ(tool.calls.size(), 2u);
    EXPECT_EQ(tool.calls.at(0).last(), tool.calls.at(1).last());
    EXPECT_TRUE(tool.calls.at(0).last().endsWith("/result.txt"));
    EXPECT_FALSE(QFile::exists(tool.calls.at(0).last()));

    ExtractionRun again({ { "/gone/b.pdf" }, table, settings, prompts, pointer, [](int) {},
        [] { return false; }, "/opt", details, tool });
    again.run();
    ASSERT_EQ(again.failures().size(), 1u);
    EXPECT_EQ(again.failures().front().path, "/gone/b.pdf");
    EXPECT_EQ(again.failures().front().step, 164);
    EXPECT_EQ(again.failures().front().message, "No such file or directory");
}

TEST_F(HeadlessRun, TableIsLockedOnlyWhileTheRunWrites)
{
    bool lockedDuringTool = false;
    class ObservingTool : public ToolRunner
    {
    public:
        std::function<void()> during;
        int run(const QString&, const QStringList&) override
        {
            during();
            return 0;
        }
    } observing;
    observing.during = [&] { lockedDuringTool = table.isLocked() && !table.removeAllRows(); };
    details.itemsOf["/d/"] = QStringList { "a.pdf" };
    ExtractionRun extraction({ { "/d/a.pdf" }, table, settings, prompts, pointer, [](int) {},
        [] { return false; }, "/opt", details, observing });
    extraction.run();
    EXPECT_TRUE(lockedDuringTool);
    EXPECT_FALSE(table.isLocked());
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_TRUE(table.contents().rows.front().ticked);
    EXPECT_EQ(
        pointer.history, (std::vector<PointerKind> { PointerKind::Busy, PointerKind::Default }));
}
