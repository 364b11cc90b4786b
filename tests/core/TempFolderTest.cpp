/*
 * Tests privateTempFolder by pointing TEMP, TMPDIR, XDG_RUNTIME_DIR and XDG_CACHE_HOME at folders
 * with chosen modes and owners. EnvironmentValue sets a variable for its scope and restores it, so
 * a later value shadows an earlier one until the objects end in reverse order. As the tests show,
 * TEMP (or TMPDIR when TEMP is unset) is taken when it is private or sticky. Failing that, a
 * private runtime folder is taken, and then the cache folder, which is made if missing. A folder
 * owned by another user is taken only when it is root's and sticky.
 */
#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// Sets an environment variable for as long as it lives, then puts the old value back.
class EnvironmentValue
{
public:
    // A null QString unsets the variable, while an empty non-null one sets it to empty text.
    EnvironmentValue(const char* name, const QString& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~EnvironmentValue()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // Copying is barred, since each copy would restore the variable again when destroyed.
    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class TempFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    // Makes the folder and its parents, then sets its mode with chmod, since a mode given at
    // creation is cut by the umask. A failed chmod fails the test, but the path is still returned.
    QString folder(const char* name, mode_t mode)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }
};

TEST_F(TempFolderTest, TempIsTakenWhenOnlyItsOwnerOrTheStickyBitGuardsIt)
{
    const QString own = folder("own", 0700);
    const EnvironmentValue temp("TEMP", own);
    EXPECT_EQ(privateTempFolder(), own);

    // 01777 lets anyone write, but the sticky bit keeps others from removing or renaming what this
    // user makes.
    const QString sticky = folder("sticky", 01777);
    // This shadows the first TEMP; at the end it restores that value, and the first object then
    // restores the original.
    const EnvironmentValue stickyTemp("TEMP", sticky);
    EXPECT_EQ(privateTempFolder(), sticky);
}

TEST_F(TempFolderTest, FolderOthersMayWriteIsRefusedForTheRuntimeFolder)
{
    // 0777 without the sticky bit lets anyone rename or remove files in it, so TEMP is passed
    // over.
    const QString shared = folder("shared", 0777);
    const QString runtime = folder("runtime", 0700);
    const EnvironmentValue temp("TEMP", shared);
    const EnvironmentValue runtimeFolder("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(privateTempFolder(), runtime);
}

TEST_F(TempFolderTest, WithoutARuntimeFolderTheUsersCacheFolderIsTaken)
{
    const QString shared = folder("shared", 0777);
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const EnvironmentValue temp("TEMP", shared);
    // With the runtime folder unset, the next choice is the cache folder, which does not exist
    // yet.
    const EnvironmentValue runtimeFolder("XDG_RUNTIME_DIR", QString());
    const EnvironmentValue cacheHome("XDG_CACHE_HOME", cache);
    // Comparing as QDir lets the returned path differ in form from the one given.
    EXPECT_EQ(QDir(privateTempFolder()), QDir(cache));
    EXPECT_TRUE(QDir(cache).exists());

    // A runtime folder others may write into is no better.
    const EnvironmentValue sharedRuntime("XDG_RUNTIME_DIR", folder("runtime", 0777));
    EXPECT_EQ(QDir(privateTempFolder()), QDir(cache));
}

TEST_F(TempFolderTest, SystemTemporaryFolderIsCheckedWhenTempIsUnset)
{
    const QString shared = folder("shared", 0777);
    const QString runtime = folder("runtime", 0700);
    // With TEMP unset, TMPDIR is the candidate, and it is refused for being shared.
    const EnvironmentValue temp("TEMP", QString());
    const EnvironmentValue tmpdir("TMPDIR", shared);
    const EnvironmentValue runtimeFolder("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(privateTempFolder(), runtime);
}

// Whoever owns a folder may rename what is made in it, whatever its modes: a folder of another
// user's is taken only when it is root's and sticky.
TEST_F(TempFolderTest, AFolderOfAnotherUsersIsTakenOnlyWhenItIsRootsAndSticky)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const QString runtime = folder("runtime", 0700);
    const EnvironmentValue runtimeFolder("XDG_RUNTIME_DIR", runtime);
    const struct
    {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool taken;
    } cases[] = {
        { "nobodys", 65534, 0755, false },
        { "nobodys-sticky", 65534, 01777, false },
        { "roots-sticky", 0, 01777, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder(c.name, c.mode);
        // The folder gets the case's owner and group 0; only root may do this, hence the skip
        // above.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.owner, 0), 0);
        const EnvironmentValue temp("TEMP", path);
        // A refused folder falls back to the private runtime folder.
        EXPECT_EQ(privateTempFolder(), c.taken ? path : runtime);
    }
}
