#include "inputs/DroppedFiles.h"
#include "core/EventPump.h"
#include "tests/inputs/TempTree.h"

#include <gtest/gtest.h>

#include <QMimeData>

class DroppedFiles : public ::testing::Test
{
protected:
    TempTree tree;
    EventPump pump { 0 };

    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(tree.path(relative)); }
    QStringList dropped(const QList<QUrl>& urls)
    {
        QStringList paths;
        addDroppedUrls(
            urls, [&](const QString& path) { paths.append(path); }, pump);
        return tree.relative(paths);
    }
};

TEST_F(DroppedFiles, MixtureKeepsTheDroppedOrder)
{
    tree.make({ "one.pdf", "two.doc", "Folder/in.txt", "Folder/Sub/deep.pdf" });
    EXPECT_EQ(dropped({ url("two.doc"), url("Folder"), url("one.pdf") }),
        (QStringList { "two.doc", "Folder/in.txt", "Folder/Sub/deep.pdf", "one.pdf" }));
}

TEST_F(DroppedFiles, FolderContentsLeaveOutTildeNamesButADroppedTildeFileIsTaken)
{
    tree.make({ "F/~$draft.pdf", "F/report.pdf", "F/notes.txt", "F/.hidden", "~temp.pdf" });
    EXPECT_EQ(dropped({ url("F") }), (QStringList { "F/.hidden", "F/notes.txt", "F/report.pdf" }));
    EXPECT_EQ(dropped({ url("~temp.pdf") }), (QStringList { "~temp.pdf" }));
}

TEST_F(DroppedFiles, TwoFoldersComeOneTreeAfterTheOther)
{
    tree.make({ "B/b1.pdf", "B/Sub/b2.pdf", "A/a1.pdf", "A/Sub/a2.pdf", "Empty/" });
    EXPECT_EQ(dropped({ url("B"), url("Empty"), url("A") }),
        (QStringList { "B/b1.pdf", "B/Sub/b2.pdf", "A/a1.pdf", "A/Sub/a2.pdf" }));
    EXPECT_TRUE(dropped({ url("Empty") }).isEmpty());
}

TEST_F(DroppedFiles, VanishedLinksAndRemotePathsAddNothing)
{
    tree.make({ "kept.pdf", "L/x.pdf" });
    tree.link(tree.path("nowhere"), QStringLiteral("dangling.pdf"));
    tree.link(tree.path("L"), QStringLiteral("to-folder"));
    const QList<QUrl> urls { url("gone.pdf"), QUrl(QStringLiteral("https://example.com/a.pdf")),
        url("dangling.pdf"), url("to-folder"), url("kept.pdf") };
    EXPECT_EQ(dropped(urls), (QStringList { "to-folder/x.pdf", "kept.pdf" }));
}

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
