#include "core/SettingsStore.h"
#include "tests/support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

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
    EXPECT_EQ(store.readNumber(QStringLiteral("Check1"), 0), 0.0);
}

TEST_F(SettingsStoreTest, WritesAreSavedAtOnceUnderTheFolioscopeSection)
{
    SettingsStore store(path());
    store.writeSetting(QStringLiteral("Extension"), QStringLiteral("txt"));
    // Another reader sees it without the store being closed.
    QSettings raw(path(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Folioscope/Extension")).toString(), "txt");
    SettingsStore again(path());
    EXPECT_EQ(again.readSetting(QStringLiteral("Extension"), QString()), "txt");
}

TEST_F(SettingsStoreTest, LastWriteWinsAcrossTwoStores)
{
    SettingsStore first(path());
    SettingsStore second(path());
    first.writeSetting(QStringLiteral("Column2"), QStringLiteral("0"));
    second.writeSetting(QStringLiteral("Column2"), QStringLiteral("1"));
    EXPECT_EQ(first.readSetting(QStringLiteral("Column2"), QStringLiteral("x")), "1");
}

TEST_F(SettingsStoreTest, NumbersConvertAndNonNumbersAreReportedAsSuch)
{
    SettingsStore store(path());
    store.writeSetting(QStringLiteral("ShowAgain"), QStringLiteral(" 2 "));
    EXPECT_EQ(store.readNumber(QStringLiteral("ShowAgain"), 0), 2.0);
    store.writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("1.0"));
    EXPECT_EQ(store.readNumber(QStringLiteral("ShowAgain"), 0), 1.0);
    store.writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("yes"));
    EXPECT_FALSE(store.readNumber(QStringLiteral("ShowAgain"), 0).has_value());
    store.writeSetting(QStringLiteral("ShowAgain"), QString());
    EXPECT_FALSE(store.readNumber(QStringLiteral("ShowAgain"), 0).has_value());
}

TEST_F(SettingsStoreTest, DefaultStoreLivesInTheUsersConfigFolder)
{
    // The test main points XDG_CONFIG_HOME at a private folder, so this never touches the
    // user's own settings.
    SettingsStore store;
    store.writeSetting(QStringLiteral("Extension"), QStringLiteral("pdf"));
    const QString file
        = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quorvane/Folioscope.conf");
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Folioscope/Extension")).toString(), "pdf");
}

// A store whose file cannot be read gives the defaults, one whose file cannot be written keeps
// nothing, and either is said once, naming the file and the system's reason.
struct SettingsPlace
{
    QString folder;
    QString file;
    std::unique_ptr<SmallFileSystem> mount {};
};

struct StoreTrouble
{
    const char* name;
    // Makes the settings file's place; false when it cannot be made for this user here.
    std::function<bool(SettingsPlace& place)> make;
    const char* said; // the start of the one message; empty when none is said
    const char* reason;
};

class SettingsTrouble : public ::testing::TestWithParam<StoreTrouble>
{
};

TEST_P(SettingsTrouble, IsSaidOnceWithTheFileAndTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SettingsPlace place { dir.path(), QString() };
    if (!GetParam().make(place))
        GTEST_SKIP() << "cannot be made for this user here";
    const QString file = place.file;

    QStringList said;
    SettingsStore store(file);
    store.onTrouble([&](const QString& message) { said.append(message); });
    EXPECT_EQ(store.readSetting("Check1", "default"), "default");
    store.writeSetting("Check1", "1");
    store.writeSetting("Column2", "0");
    EXPECT_EQ(store.readSetting("Column3", "1"), "1");

    QFile written(file);
    const bool kept = written.open(QIODevice::ReadOnly) && written.readAll().contains("Check1=1");
    if (QString(GetParam().said).isEmpty()) {
        EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        EXPECT_TRUE(kept);
        return;
    }
    EXPECT_FALSE(kept);
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said.first().startsWith(GetParam().said + file + ": " + GetParam().reason + "."))
        << said.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsTrouble,
    ::testing::Values(StoreTrouble { "a file that can be used",
                          [](SettingsPlace& place) {
                              place.file = place.folder + "/Quorvane/Folioscope.conf";
                              return true;
                          },
                          "", "" },
        StoreTrouble { "a folder in the file's place",
            [](SettingsPlace& place) {
                place.file = place.folder + "/Folioscope.conf";
                return QDir(place.folder).mkdir("Folioscope.conf");
            },
            "Folioscope cannot read its settings from ", "Is a directory" },
        StoreTrouble { "a file that may not be read",
            [](SettingsPlace& place) {
                place.file = place.folder + "/Folioscope.conf";
                QFile made(place.file);
                if (!made.open(QIODevice::WriteOnly) || made.write("[Folioscope]\nCheck2=1\n") < 0)
                    return false;
                made.close();
                made.setPermissions({});
                // The superuser reads it all the same.
                return !made.open(QIODevice::ReadOnly);
            },
            "Folioscope cannot read its settings from ", "Permission denied" },
        StoreTrouble { "a file in the place of its folder",
            [](SettingsPlace& place) {
                QFile blocker(place.folder + "/Quorvane");
                place.file = place.folder + "/Quorvane/Folioscope.conf";
                return blocker.open(QIODevice::WriteOnly);
            },
            "Folioscope cannot keep its settings in ", "Not a directory" },
        StoreTrouble { "a read-only file system",
            [](SettingsPlace& place) {
                place.mount = std::make_unique<SmallFileSystem>(1 << 20, true);
                place.file = place.mount->filePath("Folioscope.conf");
                return place.mount->mounted();
            },
            "Folioscope cannot keep its settings in ", "Read-only file system" }),
    [](const auto& param) {
        return QString(param.param.name)
            .replace(QRegularExpression("[^A-Za-z]"), "_")
            .toStdString();
    });
