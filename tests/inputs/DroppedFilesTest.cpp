/*
 * Tests addDroppedUrls and offersLocalFiles against real files built in a temporary tree. The
 * fixture's dropped helper passes a URL list to addDroppedUrls with a pump of interval 0. It
 * collects each added path and each skipped path with its reason, and turns both into
 * tree-relative form so the expectations read as short names. The tests cover dropped order,
 * folder expansion, tilde names, links, special files, and which mime data counts as a drop of
 * local files.
 */
#include "inputs/DroppedFiles.h"
#include "core/EventPump.h"
#include "core/NativePath.h"
#include "tests/inputs/TempTree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMimeData>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class DroppedFiles : public ::testing::Test
{
protected:
    TempTree tree;
    // An interval of 0, as the folder listing test uses, so the pump lets events run each time it
    // is called.
    EventPump pump { 0 };

    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(tree.path(relative)); }
    // Refilled by every call of dropped, so each expectation sees only the skips of its own drop.
    QStringList skipped; // "path: reason", relative to the tree

    QStringList dropped(const QList<QUrl>& urls)
    {
        QStringList paths;
        // Without this a second drop in the same test would also report the first drop's skips.
        skipped.clear();
        addDroppedUrls(
            urls, [&](const QString& path) { paths.append(path); }, pump,
            [&](const SkippedPath& skip) {
                // Each skipped path is made tree-relative on its own by wrapping it in a
                // one-element list and taking the single result back.
                skipped.append(tree.relative({ skip.path }).constFirst() + ": " + skip.reason);
            });
        return tree.relative(paths);
    }
};

TEST_F(DroppedFiles, MixtureKeepsTheDroppedOrder)
{
    // One name holds a non-ASCII letter and a space, so the URL round trip is exercised too.
    tree.make({ "one.pdf", "two.doc", "Folder/in.txt", "Folder/Sub/deep.pdf", "caf\u00e9 b.pdf" });
    // A name that is not UTF-8 comes as its bytes, percent-encoded, and is taken as them.
    const QByteArray old = QFile::encodeName(tree.path("old")) + "\xe9.pdf";
    // Created through POSIX open on the encoded bytes plus one extra byte, so the name on disk
    // holds exactly those bytes; the assertion stops the test if creation failed.
    ASSERT_EQ(::close(::open(old.constData(), O_CREAT | O_WRONLY, 0644)), 0);
    // Built by hand with the byte percent-encoded, because fromLocalFile takes a QString and could
    // not carry a byte that is not UTF-8.
    const QUrl oldUrl(QStringLiteral("file://") + tree.path("old") + QStringLiteral("%E9.pdf"));
    // The folder's files take the folder's place in the dropped order, its own file ahead of the
    // one in its subfolder; pathFromNative turns the raw name into the form the drop yields.
    EXPECT_EQ(
        dropped({ url("two.doc"), url("Folder"), url("one.pdf"), oldUrl, url("caf\u00e9 b.pdf") }),
        (QStringList { "two.doc", "Folder/in.txt", "Folder/Sub/deep.pdf", "one.pdf",
            pathFromNative("old\xe9.pdf"), "caf\u00e9 b.pdf" }));
    // Qt could not remove it by its decoded name.
    ::unlink(old.constData());
}

// Inside a dropped folder names starting with "~" (including "~$") are dropped while dot names
// stay; a "~" file dropped by itself is kept.
TEST_F(DroppedFiles, FolderContentsLeaveOutTildeNamesButADroppedTildeFileIsTaken)
{
    tree.make({ "F/~$draft.pdf", "F/report.pdf", "F/notes.txt", "F/.hidden", "~temp.pdf" });
    EXPECT_EQ(dropped({ url("F") }), (QStringList { "F/.hidden", "F/notes.txt", "F/report.pdf" }));
    EXPECT_EQ(dropped({ url("~temp.pdf") }), (QStringList { "~temp.pdf" }));
}

// Each folder's whole tree, subfolder included, comes before the next dropped folder, and an empty
// folder contributes nothing.
TEST_F(DroppedFiles, TwoFoldersComeOneTreeAfterTheOther)
{
    tree.make({ "B/b1.pdf", "B/Sub/b2.pdf", "A/a1.pdf", "A/Sub/a2.pdf", "Empty/" });
    EXPECT_EQ(dropped({ url("B"), url("Empty"), url("A") }),
        (QStringList { "B/b1.pdf", "B/Sub/b2.pdf", "A/a1.pdf", "A/Sub/a2.pdf" }));
    EXPECT_TRUE(dropped({ url("Empty") }).isEmpty());
}

// A missing file and a dangling link are both reported with the system's error text; a link to a
// folder is walked under the link's own name.
TEST_F(DroppedFiles, VanishedLinksAndRemotePathsAddNothing)
{
    tree.make({ "kept.pdf", "L/x.pdf" });
    // The first argument is the target and the second the link's name inside the tree.
    tree.link(tree.path("nowhere"), QStringLiteral("dangling.pdf"));
    tree.link(tree.path("L"), QStringLiteral("to-folder"));
    const QList<QUrl> urls { url("gone.pdf"), QUrl(QStringLiteral("https://example.com/a.pdf")),
        url("dangling.pdf"), url("to-folder"), url("kept.pdf") };
    EXPECT_EQ(dropped(urls), (QStringList { "to-folder/x.pdf", "kept.pdf" }));
    // Said, so that a drop or a start that brings nothing of a path does not do so unseen; a
    // remote address is no path of this machine and is passed over.
    EXPECT_EQ(skipped,
        (QStringList {
            "gone.pdf: No such file or directory", "dangling.pdf: No such file or directory" }));
}

// A named pipe exists on disk but is neither a regular file nor a directory, so it is the one path
// reported here.
TEST_F(DroppedFiles, WhatIsNeitherFileNorFolderIsSkippedWithItsReason)
{
    tree.make({ "kept.pdf" });
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("pipe.pdf")).constData(), 0600), 0);
    EXPECT_EQ(dropped({ url("pipe.pdf"), url("kept.pdf") }), QStringList { "kept.pdf" });
    EXPECT_EQ(skipped, QStringList { "pipe.pdf: neither a file nor a folder" });
}

// Plain text that looks like a path is not enough; one local file URL among remote ones is.
TEST(DroppedData, OnlyLocalFilesAreOffered)
{
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.pdf"));
    EXPECT_FALSE(offersLocalFiles(text));
    QMimeData remote;
    remote.setUrls({ QUrl(QStringLiteral("https://example.com/a.pdf")) });
    EXPECT_FALSE(offersLocalFiles(remote));
    QMimeData files;
    files.setUrls(
        { QUrl(QStringLiteral("https://example.com/a.pdf")), QUrl::fromLocalFile("/tmp/a.pdf") });
    EXPECT_TRUE(offersLocalFiles(files));
}
