#include "core/TempFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

// Sets an environment variable for as long as it lives, then puts the old value back.
class EnvironmentValue
{
public:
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

    const QString sticky = folder("sticky", 01777);
    const EnvironmentValue stickyTemp("TEMP", sticky);
    EXPECT_FALSE(openToOthers(sticky));
    EXPECT_EQ(privateTempFolder(), sticky);
}

TEST_F(TempFolderTest, FolderOthersMayWriteIsRefusedForTheRuntimeFolder)
{
    const QString shared = folder("shared", 0777);
    const QString runtime = folder("runtime", 0700);
    const EnvironmentValue temp("TEMP", shared);
    const EnvironmentValue runtimeFolder("XDG_RUNTIME_DIR", runtime);
    EXPECT_TRUE(openToOthers(shared));
    EXPECT_EQ(privateTempFolder(), runtime);
}

TEST_F(TempFolderTest, WithoutARuntimeFolderTheUsersCacheFolderIsTaken)
{
    const QString shared = folder("shared", 0777);
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const EnvironmentValue temp("TEMP", shared);
    const EnvironmentValue runtimeFolder("XDG_RUNTIME_DIR", QString());
    const EnvironmentValue cacheHome("XDG_CACHE_HOME", cache);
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
    const EnvironmentValue temp("TEMP", QString());
    const EnvironmentValue tmpdir("TMPDIR", shared);
    const EnvironmentValue runtimeFolder("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(privateTempFolder(), runtime);
}
