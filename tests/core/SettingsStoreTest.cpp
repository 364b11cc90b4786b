#include "core/SettingsStore.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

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
