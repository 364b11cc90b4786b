// The files and folders the program is started with ("Open With" in a file manager).
#include "inputs/InputList.h"
#include "tests/support/WindowFixture.h"

#include <QDir>
#include <QFile>

class StartPaths : public WindowFixture
{
protected:
    QTemporaryDir tree;

    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(tree.isValid());
    }

    void make(const QStringList& relatives)
    {
        for (const QString& relative : relatives) {
            const QString full = tree.filePath(relative);
            QDir().mkpath(QFileInfo(full).absolutePath());
            QFile file(full);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        }
    }

    // The input list's rows relative to the tree.
    QStringList rows() const
    {
        QStringList result;
        for (const QString& path : window->inputList().paths())
            result.append(QDir(tree.path()).relativeFilePath(path));
        return result;
    }
};

TEST_F(StartPaths, FilesAndFoldersLandInTheInputListAsADropAddsThem)
{
    make({ "one.pdf", "~draft.pdf", "Reports/2023.pdf", "Reports/notes.txt", "Reports/~lock.pdf",
        "Reports/Old/2019.pdf", "Other/x.pdf" });
    makeWindow();
    window->addStartPaths({ tree.filePath("Reports"), tree.filePath("one.pdf"),
        tree.filePath("missing.pdf"), tree.filePath("~draft.pdf") });
    // A named file as it is (even with "~"), a folder with its whole tree level by level and
    // without "~" names, in the order given; what does not exist adds nothing, and is said once
    // the rows are in.
    EXPECT_EQ(rows(),
        (QStringList { "Reports/2023.pdf", "Reports/notes.txt", "Reports/Old/2019.pdf", "one.pdf",
            "~draft.pdf" }));
    for (const QString& path : window->inputList().paths())
        EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();
    EXPECT_EQ(prompts.notices(),
        QStringList { "1 folder or file was skipped:\n" + tree.filePath("missing.pdf")
            + ": No such file or directory" });
    EXPECT_EQ(window->kind(), PointerKind::Default);
}

TEST_F(StartPaths, RelativePathsAreTakenFromTheCurrentFolder)
{
    make({ "Reports/2023.pdf", "Reports/Old/2019.pdf", "one.pdf" });
    makeWindow();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tree.filePath("Reports")));
    window->addStartPaths({ QStringLiteral("Old/"), QStringLiteral("../one.pdf") });
    QDir::setCurrent(before);
    EXPECT_EQ(window->inputList().paths(),
        (QStringList { tree.filePath("Reports/Old/2019.pdf"), tree.filePath("one.pdf") }));
}
