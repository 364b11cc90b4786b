/*
 * Tests how folders are collected and walked for adding files. CollectSubfolders extends a list of
 * folders level by level, and addFolderTree walks a root, calling back with each matching file
 * and, optionally, with each path it skips and why. The fixture gives every test a fresh TempTree
 * and one EventPump; its helpers turn results into tree-relative paths so expectations stay short.
 * Further tests cover odd and undecodable names, joining folder and file names, and the folder
 * dialog request.
 */
#include "inputs/AddFolder.h"
#include "core/EventPump.h"
#include "core/NativePath.h"
#include "inputs/DirectoryReader.h"
#include "tests/inputs/TempTree.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class AddFolder : public ::testing::Test
{
protected:
    TempTree tree;
    // Every scan in these tests is handed this one pump; WalkLetsEventsRun checks that timers fire
    // while a walk runs.
    EventPump pump { 0 };

    // The start folder is put in the list first, so it also appears in the result, as "" for the
    // root.
    QStringList subfolders(const QString& start, bool recurse = true)
    {
        QStringList folders { start };
        CollectSubfolders(folders, recurse, pump);
        return tree.relative(folders);
    }

    // Rows keep the order in which the walk called back, which is the order the expectations
    // check.
    QStringList walk(const QString& pattern)
    {
        QStringList rows;
        addFolderTree(
            tree.root(), pattern, [&](const QString& p) { rows.append(p); }, pump);
        return tree.relative(rows);
    }
};

TEST_F(AddFolder, SubfoldersComeLevelByLevel)
{
    tree.make({ "1.pdf", "B/3.pdf", "A/2.pdf", "A/Sub/4.pdf", "B/X/Y/", "a2/" });
    const QString root = tree.root() + QLatin1Char('/');
    // Folders come level by level. Within a level, "A/", "a2/" and "B/" sort without regard to
    // case, since a case-sensitive order would put "B/" before "a2/".
    EXPECT_EQ(
        subfolders(root), (QStringList { "", "A/", "a2/", "B/", "A/Sub/", "B/X/", "B/X/Y/" }));
    // Without recursion only the start and its direct subfolders are listed.
    EXPECT_EQ(subfolders(root, false), (QStringList { "", "A/", "a2/", "B/" }));
    // Earlier entries stay first, and each is extended in turn.
    QStringList two { tree.path("B/"), tree.path("A/") };
    // Two starts are extended together, level by level, and neither is moved from its place.
    CollectSubfolders(two, true, pump);
    EXPECT_EQ(tree.relative(two), (QStringList { "B/", "A/", "B/X/", "A/Sub/", "B/X/Y/" }));
}

TEST_F(AddFolder, HiddenFoldersAreNeverEnteredButTheStartIsAlwaysScanned)
{
    tree.make({ ".git/x.pdf", "A/.cache/y.pdf", "A/z.pdf", ".start/B/w.pdf", ".start/v.pdf" });
    // ".git/" and "A/.cache/" are hidden, so neither they nor their files appear.
    EXPECT_EQ(subfolders(tree.path("")), (QStringList { "", "A/" }));
    const QString start = tree.path(".start/");
    // A hidden start is still scanned and its visible subfolder entered.
    EXPECT_EQ(subfolders(start), (QStringList { ".start/", ".start/B/" }));
    QStringList rows;
    addFolderTree(
        start, QStringLiteral("*.pdf"), [&](const QString& p) { rows.append(p); }, pump);
    // Files in the start folder come before those one level down.
    EXPECT_EQ(tree.relative(rows), (QStringList { ".start/v.pdf", ".start/B/w.pdf" }));
}

TEST_F(AddFolder, TreeWalkGivesLevelOrderSkipsTildeAndMatchesAnyCase)
{
    tree.make({ "1.pdf", "A/2.PDF", "B/3.pdf", "A/Sub/4.pdf", "A/~draft.pdf", ".hidden.pdf",
        "notes.txt", "A/sub.pdf/inner.pdf" });
    // ".hidden.pdf" is listed because only hidden folders are skipped, not hidden files. "A/2.PDF"
    // matches "*.pdf" despite its case, and "~draft.pdf" is left out. "A/sub.pdf/" is a folder, so
    // it is entered rather than listed.
    EXPECT_EQ(walk(QStringLiteral("*.pdf")),
        (QStringList {
            ".hidden.pdf", "1.pdf", "A/2.PDF", "B/3.pdf", "A/Sub/4.pdf", "A/sub.pdf/inner.pdf" }));
    EXPECT_EQ(walk(QStringLiteral("*.txt")), (QStringList { "notes.txt" }));
    EXPECT_EQ(walk(QStringLiteral("*..pdf")), QStringList());
}

TEST_F(AddFolder, LinkedFoldersAreFollowedOnceAndLoopsEnd)
{
    TempTree outside;
    outside.make({ "o.pdf" });
    tree.make({ "A/a.pdf", "B/b.pdf" });
    tree.link(tree.root(), QStringLiteral("A/up")); // a loop back to the start
    tree.link(tree.path("A"), QStringLiteral("B/again")); // A a second time
    tree.link(tree.path("B/again"), QStringLiteral("C")); // a chain of links to A
    tree.link(outside.root(), QStringLiteral("D")); // a folder elsewhere
    tree.link(tree.path("nowhere"), QStringLiteral("E")); // dangling
    tree.link(tree.path("F2"), QStringLiteral("F1")); // looping
    tree.link(tree.path("F1"), QStringLiteral("F2"));
    // A, B and D are each walked once. The up, again and C links lead to folders already walked,
    // and the dangling E and the looping F1 and F2 add nothing.
    EXPECT_EQ(walk(QStringLiteral("*.pdf")), (QStringList { "A/a.pdf", "B/b.pdf", "D/o.pdf" }));
}

TEST_F(AddFolder, WalkSaysEachThingItLeavesOutByItsRulesOnce)
{
    tree.make({ "A/a.pdf", "~draft.pdf", "A/~$lock.pdf", "~notes.txt" });
    tree.link(tree.root(), QStringLiteral("A/up"));
    tree.link(tree.path("nowhere.pdf"), QStringLiteral("gone.pdf"));
    tree.link(tree.path("round2.pdf"), QStringLiteral("round1.pdf"));
    tree.link(tree.path("round1.pdf"), QStringLiteral("round2.pdf"));
    tree.link(tree.path("nowhere.txt"), QStringLiteral("gone.txt"));
    const QString root = tree.root() + QLatin1Char('/');
    // Each row pairs a pattern with every report the walk must make for it, in order.
    const struct
    {
        const char* pattern;
        QStringList said;
    } cases[] = {
        { "*.pdf",
            { "A/up/: already walked as " + root + " (left out)",
                "gone.pdf: a link that leads nowhere (left out)",
                "round1.pdf: a link that leads round in a circle (left out)",
                "round2.pdf: a link that leads round in a circle (left out)",
                "~draft.pdf: the name begins with \"~\" (left out)",
                "A/~$lock.pdf: the name begins with \"~\" (left out)" } },
        // Only what matches the pattern is the walk's business.
        { "*.txt",
            { "A/up/: already walked as " + root + " (left out)",
                "gone.txt: a link that leads nowhere (left out)",
                "~notes.txt: the name begins with \"~\" (left out)" } },
    };
    // What a walk reports, "path: reason" relative to the tree, "(left out)" after what it left
    // out by its rules.
    for (const auto& [pattern, said] : cases) {
        QStringList reported;
        addFolderTree(
            tree.root(), QString::fromLatin1(pattern), [](const QString&) {}, pump,
            [&](const SkippedPath& skip) {
                // Reports are made relative so the root's temporary location drops out, except
                // where the reason itself names the folder walked first.
                reported.append(tree.relative({ skip.path }).constFirst() + ": " + skip.reason
                    + (skip.leftOut ? " (left out)" : ""));
            });
        EXPECT_EQ(reported.join('\n').toStdString(), said.join('\n').toStdString());
    }
    // The window's notice lists only what could not be read.
    SkippedPaths kept;
    addFolderTree(
        tree.root(), QStringLiteral("*.pdf"), [](const QString&) {}, pump, kept.report());
    EXPECT_TRUE(kept.empty());
}

TEST_F(AddFolder, FolderThatVanishesMidWalkAddsNothing)
{
    tree.make({ "1.pdf", "A/2.pdf", "A/Deep/3.pdf", "B/4.pdf" });
    QStringList rows;
    addFolderTree(
        tree.root(), QStringLiteral("*.pdf"),
        [&](const QString& p) {
            rows.append(p);
            // A is removed right after the first file, "1.pdf", is added, so nothing from A or
            // A/Deep may appear, while B's file still does.
            if (rows.size() == 1)
                QDir(tree.path("A")).removeRecursively();
        },
        pump);
    EXPECT_EQ(tree.relative(rows), (QStringList { "1.pdf", "B/4.pdf" }));
    // A start that does not exist stays in the list unchanged, and nothing is added after it.
    QStringList missing { tree.path("gone/") };
    CollectSubfolders(missing, true, pump);
    EXPECT_EQ(missing, QStringList { tree.path("gone/") });
}

TEST_F(AddFolder, OddNamesComeThroughAsExactPaths)
{
    tree.make({ "sp ace/q\"uo'te.pdf", "nl\nfolder/-dash.pdf", "Ünï/~keep-out.pdf", "Ünï/ö.pdf",
        "wild?*/x.pdf" });
    // Spaces, quotes, a newline, a leading dash and wildcard characters all come through
    // unchanged. "Ünï/~keep-out.pdf" is still left out by the tilde rule.
    EXPECT_EQ(walk(QStringLiteral("*.*")),
        (QStringList {
            "nl\nfolder/-dash.pdf", "sp ace/q\"uo'te.pdf", "wild?*/x.pdf", "Ünï/ö.pdf" }));
}

#ifdef Q_OS_UNIX
// A file dialog decodes a name that is not text with U+FFFD; the path behind it is found again
// when only one entry decodes that way.
TEST_F(AddFolder, APathDecodedWithReplacementsLeadsBackToItsFile)
{
    tree.make({ "plain.pdf" });
    // Both the folder and the file names hold bytes that are not text, so decoding them with
    // QFile::decodeName yields replacement characters.
    const QByteArray folder = QFile::encodeName(tree.root()) + "/d\xff";
    const QByteArray file = folder + "/caf\xe9.pdf";
    const QByteArray twin = folder + "/caf\xe8.pdf";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::close(::open(file.constData(), O_CREAT | O_WRONLY, 0644)), 0);
    // While only one entry in the folder decodes to this name, the exact native path is found
    // again.
    EXPECT_EQ(pathBehindDecoded(QFile::decodeName(file)), pathFromNative(file));
    // A path that decodes without replacements comes back as it is.
    EXPECT_EQ(pathBehindDecoded(tree.path("plain.pdf")), tree.path("plain.pdf"));
    ASSERT_EQ(::close(::open(twin.constData(), O_CREAT | O_WRONLY, 0644)), 0);
    // Now two entries decode to the same name, so no single file can be chosen and the decoded
    // path is returned unchanged.
    EXPECT_EQ(pathBehindDecoded(QFile::decodeName(file)), QFile::decodeName(file));
    ::unlink(file.constData());
    ::unlink(twin.constData());
    ::rmdir(folder.constData());
}
#endif

TEST_F(AddFolder, WalkLetsEventsRun)
{
    tree.make({ "A/1.pdf", "B/2.pdf" });
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    // A zero-interval timer fires each time events are processed, so fired counts how often the
    // walk let them run.
    timer.start(0);
    walk(QStringLiteral("*.pdf"));
    EXPECT_GT(fired, 0);
}

TEST(FolderJoin, NeverDoublesTheSeparator)
{
    // The root "/" already ends in a separator, so none is added.
    EXPECT_EQ(joinFolderAndName("/", "a.pdf"), "/a.pdf");
    EXPECT_EQ(joinFolderAndName("/docs", "a.pdf"), "/docs/a.pdf");
    EXPECT_EQ(joinFolderAndName("/docs/", "a.pdf"), "/docs/a.pdf");
    // folderEntry adds a trailing separator only when the path lacks one.
    EXPECT_EQ(folderEntry("/"), "/");
    EXPECT_EQ(folderEntry("/docs"), "/docs/");
}

TEST(FolderBrowser, AsksTheDialogsWithTheTitle)
{
    ScriptedFileDialogs dialogs;
    // Answers are given out in order: the first call gets "/chosen", and the second an empty
    // answer, which comes back as "".
    dialogs.answer({ "/chosen" });
    dialogs.answer({});
    EXPECT_EQ(BrowseForFolder(dialogs, "Please select folder:"), "/chosen");
    EXPECT_EQ(BrowseForFolder(dialogs, "t"), "");
    // Both browses reach the dialogs, and each call is recorded as a folder request carrying its
    // title.
    ASSERT_EQ(dialogs.calls().size(), 2u);
    EXPECT_EQ(dialogs.calls().front().kind, "folder");
    EXPECT_EQ(dialogs.calls().front().title, "Please select folder:");
}
