/*
 * Tests ListFilesInFolder and listFolderFiles on a temporary tree. Only entries that are not
 * folders and match the wildcard are returned, as bare names, with letter case ignored and in the
 * order sortAsListed gives. Links count as their targets, an unreadable or missing folder yields
 * an empty list, and passing an EventPump lets queued events run while the listing goes on.
 */
#include "inputs/FolderListing.h"
#include "core/EventPump.h"
#include "inputs/AddFolder.h"
#include "tests/inputs/TempTree.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

class FolderListing : public ::testing::Test
{
protected:
    TempTree tree;
};

TEST_F(FolderListing, ListsMatchingFilesInListingOrderNeverFolders)
{
    // "sub.pdf/" makes a folder whose name matches the pattern, and it must still be left out;
    // tilde and dot names are listed here.
    tree.make({ "b.pdf", "A.PDF", "c.txt", "~draft.pdf", ".hidden.pdf", "sub.pdf/", "sub/x.pdf" });
    EXPECT_EQ(ListFilesInFolder(tree.root(), QStringLiteral("*.pdf")),
        (QStringList { ".hidden.pdf", "A.PDF", "b.pdf", "~draft.pdf" }));
    // A trailing slash on the folder is accepted, and "*.*" takes every name with a dot, so c.txt
    // joins the list.
    EXPECT_EQ(ListFilesInFolder(tree.root() + QLatin1Char('/'), QStringLiteral("*.*")),
        (QStringList { ".hidden.pdf", "A.PDF", "b.pdf", "c.txt", "~draft.pdf" }));
    // The splash picture's listing leaves hidden files out.
    EXPECT_EQ(listFolderFiles(tree.root(), QStringLiteral("*.pdf"), Hidden::Excluded),
        (QStringList { "A.PDF", "b.pdf", "~draft.pdf" }));
    // No match gives an empty list, not an error.
    EXPECT_TRUE(ListFilesInFolder(tree.root(), QStringLiteral("*.doc")).isEmpty());
}

// Only the link to a file counts; the link to a folder, the dangling link, the two links pointing
// at each other and the pipe all have matching names but are left out.
TEST_F(FolderListing, LinksCountAsWhatTheyPointTo)
{
    tree.make({ "real.pdf", "folder/" });
    tree.link(tree.path("real.pdf"), QStringLiteral("to-file.pdf"));
    tree.link(tree.path("folder"), QStringLiteral("to-folder.pdf"));
    tree.link(tree.path("missing"), QStringLiteral("dangling.pdf"));
    tree.link(tree.path("loop-b.pdf"), QStringLiteral("loop-a.pdf"));
    tree.link(tree.path("loop-a.pdf"), QStringLiteral("loop-b.pdf"));
    ASSERT_EQ(mkfifo(tree.path("pipe.pdf").toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(ListFilesInFolder(tree.root(), QStringLiteral("*.pdf")),
        (QStringList { "real.pdf", "to-file.pdf" }));
}

// A missing path, a path to a file and an empty string each give an empty list.
TEST_F(FolderListing, FolderThatCannotBeReadGivesNothing)
{
    tree.make({ "file.pdf" });
    EXPECT_TRUE(ListFilesInFolder(tree.path("missing"), QStringLiteral("*.*")).isEmpty());
    EXPECT_TRUE(ListFilesInFolder(tree.path("file.pdf"), QStringLiteral("*.*")).isEmpty());
    EXPECT_TRUE(ListFilesInFolder(QString(), QStringLiteral("*.*")).isEmpty());
}

// Names with quotes, a newline, a tab, a backslash, a leading dash and non-ASCII letters must come
// back unchanged.
TEST_F(FolderListing, OddNamesComeThroughExactly)
{
    const QStringList odd { "with space.pdf", "quote\"d'.pdf", "new\nline.pdf", "naïve – ü.pdf",
        "-dash.pdf", "日本.pdf", "tab\there.pdf", "back\\slash.pdf" };
    tree.make(odd);
    QStringList expected = odd;
    // The expectation is put into the listing's own order, so only the names themselves are
    // compared.
    sortAsListed(expected);
    EXPECT_EQ(ListFilesInFolder(tree.root(), QStringLiteral("*.pdf")), expected);
}

// A zero-interval timer fires only when events are processed, so its count shows whether the
// listing let them run.
TEST_F(FolderListing, ListingLetsEventsRunWhenGivenAPump)
{
    tree.make({ "a.pdf", "b.pdf" });
    EventPump pump(0);
    int fired = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start(0);
    EXPECT_EQ(ListFilesInFolder(tree.root(), QStringLiteral("*.pdf")).size(), 2);
    // Without a pump the listing never returns to the event loop.
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(ListFilesInFolder(tree.root(), QStringLiteral("*.pdf"), &pump).size(), 2);
    EXPECT_GT(fired, 0);
}
