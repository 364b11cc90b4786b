/*
 * Checks that saveTargetOf follows a link only when it is allowed to. Inside a sticky folder that
 * others may write, a link owned by neither the current user nor the folder's owner makes it throw
 * a Failure with a fixed message. Otherwise it returns the link's target. Running as root, the
 * test builds one folder per case and sets its mode, its owner and the link's owner. Each case
 * then expects either the path of end.txt or the refusal.
 */
#include "core/SaveTarget.h"

#include "core/Failure.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// A link in a sticky folder that others may write into is followed only when it is ours or the
// folder owner's, as the system's fs.protected_symlinks has it.
TEST(SaveTarget, LinksOfOtherUsersInSharedFoldersAreRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder or a link to another user";
    constexpr uid_t nobody = 65534;
    QTemporaryDir dir;
    const QString end = dir.filePath(QStringLiteral("end.txt"));
    // Only the first case is refused. In the second the link is root's own, in the third it
    // belongs to the folder's owner, the fourth folder has no sticky bit, and the fifth is sticky
    // but others may not write to it.
    const struct
    {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool refused;
    } cases[] = {
        { "another's link, shared folder", 01777, 0, nobody, true },
        { "our link, shared folder", 01777, nobody, 0, false },
        { "the folder owner's link", 01777, nobody, nobody, false },
        { "another's link, folder without sticky bit", 0777, 0, nobody, false },
        { "another's link, folder others may not write", 01755, 0, nobody, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder named after it, and every link points to the same end.txt.
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray link = QFile::encodeName(folder + QStringLiteral("/out.txt"));
        ASSERT_EQ(::symlink(QFile::encodeName(end).constData(), link.constData()), 0);
        ASSERT_EQ(::lchown(link.constData(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        try {
            // Reaching the next line means no Failure was thrown, which must match the case.
            EXPECT_EQ(saveTargetOf(QFile::decodeName(link)).path, end);
            EXPECT_FALSE(c.refused);
        } catch (const Failure& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(std::string(e.what()),
                "refusing to follow a link in a shared folder that another user owns: "
                    + link.toStdString());
        }
    }
}
