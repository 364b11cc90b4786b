/*
 * Checks SettingsStore against INI files it is pointed at: defaults for absent keys, writes that
 * reach the file at once and under the program's section, number parsing, and how an unusable file
 * is reported. The fixture tests give each store a file path in a fresh temporary folder. The
 * trouble test builds a different broken path for each case and collects messages through
 * onTrouble. Two stores on one path see each other's writes through the file.
 */
#include "core/SettingsStore.h"
#include "core/NativePath.h"
#include "tests/support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>

// Each test gets its own temporary folder, and the fixture makes no file in it, so the first read
// finds the file absent.
class SettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("settings.ini")); }
};

TEST_F(SettingsStoreTest, AbsentKeyGivesTheDefault)
{
    SettingsStore store(path());
    EXPECT_EQ(store.readSetting(QStringLiteral("Column3"), QStringLiteral("1")), "1");
    // readNumber yields an optional; an optional holding the default 0 compares equal to 0.0.
    EXPECT_EQ(store.readNumber(QStringLiteral("Check1"), 0), 0.0);
}

TEST_F(SettingsStoreTest, WritesAreSavedAtOnceUnderTheFolioscopeSection)
{
    SettingsStore store(path());
    store.writeSetting(QStringLiteral("Extension"), QStringLiteral("txt"));
    // Another reader sees it without the store being closed.
    QSettings raw(path(), QSettings::IniFormat);
    // QSettings names a key inside a section as "section/key", so this reads the key straight from
    // the program's section without going through the store.
    EXPECT_EQ(raw.value(QStringLiteral("Folioscope/Extension")).toString(), "txt");
    // A store made after the write still reads it, so the value came from the file and not from
    // the first store's memory.
    SettingsStore again(path());
    EXPECT_EQ(again.readSetting(QStringLiteral("Extension"), QString()), "txt");
}

TEST_F(SettingsStoreTest, LastWriteWinsAcrossTwoStores)
{
    SettingsStore first(path());
    SettingsStore second(path());
    first.writeSetting(QStringLiteral("Column2"), QStringLiteral("0"));
    second.writeSetting(QStringLiteral("Column2"), QStringLiteral("1"));
    // The first store reads "1", not its own "0", so its reads are not served from a copy it kept;
    // the "x" default would show the key missing.
    EXPECT_EQ(first.readSetting(QStringLiteral("Column2"), QStringLiteral("x")), "1");
}

TEST_F(SettingsStoreTest, NumbersConvertAndNonNumbersAreReportedAsSuch)
{
    SettingsStore store(path());
    // Spaces around the digits are accepted, so " 2 " reads as 2.
    store.writeSetting(QStringLiteral("ShowAgain"), QStringLiteral(" 2 "));
    EXPECT_EQ(store.readNumber(QStringLiteral("ShowAgain"), 0), 2.0);
    store.writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("1.0"));
    EXPECT_EQ(store.readNumber(QStringLiteral("ShowAgain"), 0), 1.0);
    store.writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("yes"));
    // Text that is no number gives an empty optional rather than the default 0, so a caller can
    // tell a bad value from a missing one.
    EXPECT_FALSE(store.readNumber(QStringLiteral("ShowAgain"), 0).has_value());
    // An empty value is no number either.
    store.writeSetting(QStringLiteral("ShowAgain"), QString());
    EXPECT_FALSE(store.readNumber(QStringLiteral("ShowAgain"), 0).has_value());
}

// A store whose file cannot be read gives the defaults, one whose file cannot be written keeps
// nothing, and either is said once, naming the file and the system's reason.
TEST(SettingsTrouble, IsSaidOnceWithTheFileAndTheReason)
{
    // Each case names the path below a fresh folder or the mount, the opening words of the
    // message, and the system's reason that must follow the file name; an empty reason means the
    // store must work and say nothing. The usable case uses a nested path, so the store must make
    // the missing folder itself.
    const struct
    {
        const char* name;
        const char* file; // below a fresh folder
        const char* said; // the start of the one message; empty when none is said
        const char* reason;
    } cases[] = {
        { "usable", "Quorvane/Folioscope.conf", "", "" },
        { "a folder in the file's place", "Folioscope.conf",
            "Folioscope cannot read its settings from ", "Is a directory" },
        { "a file in the place of its folder", "Quorvane/Folioscope.conf",
            "Folioscope cannot keep its settings in ", "Not a directory" },
        { "a pipe in the file's place", "Folioscope.conf",
            "Folioscope cannot read its settings from ", "it is not a regular file" },
        { "a file larger than any the program writes", "Folioscope.conf",
            "Folioscope cannot read its settings from ", "it is larger than 1 MiB" },
        { "a read-only file system", "Folioscope.conf", "Folioscope cannot keep its settings in ",
            "Read-only file system" },
        // Last, as the ones that cannot be made for every user everywhere.
        { "a file that may not be read", "Folioscope.conf",
            "Folioscope cannot read its settings from ", "Permission denied" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString reason = QString::fromLatin1(c.reason);
        std::unique_ptr<SmallFileSystem> mount;
        // Only the read-only case mounts a small file system. A skip ends the whole test, so the
        // case after it is skipped as well.
        if (reason == "Read-only file system") {
            mount = std::make_unique<SmallFileSystem>(1 << 20, true);
            if (!mount->mounted())
                GTEST_SKIP() << "no file system can be mounted here";
        }
        // The file lies in the mount for the read-only case and in the fresh folder otherwise.
        const QString file = mount ? mount->filePath(c.file) : dir.filePath(c.file);
        if (reason == "Is a directory") {
            // A folder at the file's own path makes reading fail with the system's "Is a
            // directory".
            ASSERT_TRUE(QDir().mkpath(file));
        } else if (reason == "it is not a regular file") {
            // A named pipe with mode 0600 stands where the file should be, and the store must
            // refuse it as not a regular file.
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (reason.startsWith("it is larger")) {
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            made.write("[Folioscope]\n");
            // Lines are added while the size is at most kFileLimit, so the loop stops at the first
            // size past the limit; with a limit of 1 MiB, that is any size above 1048576 bytes.
            for (int key = 0; made.size() <= SettingsStore::kFileLimit; ++key)
                made.write(QByteArray("k") + QByteArray::number(key) + "=\n");
        } else if (reason == "Not a directory") {
            // A plain file takes the name of the folder the path needs, so the store cannot make
            // that folder and gets "Not a directory".
            QFile blocker(dir.filePath("Quorvane"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        } else if (reason == "Permission denied") {
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            // The file holds a valid entry, so a store that read it anyway would not give the
            // default.
            made.write("[Folioscope]\nCheck2=1\n");
            made.close();
            made.setPermissions({});
            if (made.open(QIODevice::ReadOnly))
                GTEST_SKIP() << "the cases before it passed; the superuser reads a file "
                                "that may not be read all the same";
        }

        QStringList said;
        SettingsStore store(file);
        // The handler is set after the store is made and must still receive the one message raised
        // by the calls below. Four calls that could each fail must together say it only once.
        store.onTrouble([&](const QString& message) { said.append(message); });
        EXPECT_EQ(store.readSetting("Check1", "default"), "default");
        store.writeSetting("Check1", "1");
        store.writeSetting("Column2", "0");
        EXPECT_EQ(store.readSetting("Column3", "1"), "1");

        QFile written(file);
        // kept holds only when the path is a regular file that now contains the write; kindOfPath
        // rules out the folder and keeps a pipe from being opened.
        const bool kept = kindOfPath(file) == PathKind::File && written.open(QIODevice::ReadOnly)
            && written.readAll().contains("Check1=1");
        // Every failing case must leave no "Check1=1" readable at the path, so a store that could
        // not read a large file must not have replaced it with its own writes.
        EXPECT_EQ(kept, reason.isEmpty());
        // ASSERT rather than EXPECT, so a wrong count stops before first() is used.
        ASSERT_EQ(said.size(), reason.isEmpty() ? 0 : 1) << said.join('\n').toStdString();
        if (!said.isEmpty()) {
            // The message is the opening words, the full path, ": ", the reason and a full stop;
            // more may follow, since only the start is checked.
            EXPECT_TRUE(said.first().startsWith(c.said + file + ": " + reason + "."))
                << said.first().toStdString();
        }
    }
}
