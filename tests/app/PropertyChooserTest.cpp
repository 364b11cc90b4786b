#include "app/PropertyChooser.h"
#include "core/SettingsStore.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

class PropertyChooserTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    SettingsStore settings { dir.filePath(QStringLiteral("s.ini")) };
    ScriptedPrompts prompts;
};

TEST_F(PropertyChooserTest, BoxesStandForTheirKeys)
{
    EXPECT_EQ(PropertyChooser::keyOfBox(12), "Column1");
    EXPECT_EQ(PropertyChooser::keyOfBox(1), "Column2");
    EXPECT_EQ(PropertyChooser::keyOfBox(7), "Column8");
    EXPECT_EQ(PropertyChooser::keyOfBox(10), "Column11");
    EXPECT_EQ(PropertyChooser::keyOfBox(11), "");
    PropertyChooser chooser(settings, prompts, std::nullopt);
    EXPECT_EQ(chooser.box(12)->text(), "PDF Version");
    EXPECT_EQ(chooser.box(1)->text(), "Producer");
    EXPECT_EQ(chooser.box(7)->text(), "Number of Pages");
    EXPECT_EQ(chooser.box(10)->text(), "Date Accessed");
    EXPECT_EQ(chooser.box(11), nullptr);
    EXPECT_EQ(chooser.windowTitle(), "PDF Properties");
    EXPECT_EQ(chooser.PushButton11->text(), "Close");
}

TEST_F(PropertyChooserTest, FirstOpeningOnAnEmptyStoreTicksAllAndStoresThem)
{
    PropertyChooser chooser(settings, prompts, std::nullopt);
    for (int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 }) {
        EXPECT_TRUE(chooser.box(n)->isChecked()) << n;
        EXPECT_EQ(settings.readSetting(PropertyChooser::keyOfBox(n), QString()), "1") << n;
    }
}

TEST_F(PropertyChooserTest, OnlyTheExactTextOneTicksABox)
{
    settings.writeSetting(QStringLiteral("Column5"), QStringLiteral("yes"));
    settings.writeSetting(QStringLiteral("Column2"), QStringLiteral("1.0"));
    settings.writeSetting(QStringLiteral("Column1"), QStringLiteral(" 1"));
    settings.writeSetting(QStringLiteral("Column3"), QStringLiteral("0"));
    PropertyChooser chooser(settings, prompts, std::nullopt);
    EXPECT_FALSE(chooser.box(4)->isChecked()); // Author, Column5
    EXPECT_FALSE(chooser.box(1)->isChecked()); // Producer, Column2
    EXPECT_FALSE(chooser.box(12)->isChecked()); // PDF Version, Column1
    EXPECT_FALSE(chooser.box(2)->isChecked()); // Creator, Column3
    EXPECT_TRUE(chooser.box(3)->isChecked()); // Title, absent
    // Unticked boxes keep what was stored until clicked.
    EXPECT_EQ(settings.readSetting(QStringLiteral("Column5"), QString()), "yes");
}

TEST_F(PropertyChooserTest, EveryClickIsStoredAtOnce)
{
    settings.writeSetting(QStringLiteral("Column5"), QStringLiteral("yes"));
    PropertyChooser chooser(settings, prompts, std::nullopt);
    chooser.box(4)->click();
    EXPECT_EQ(settings.readSetting(QStringLiteral("Column5"), QString()), "1");
    chooser.box(4)->click();
    EXPECT_EQ(settings.readSetting(QStringLiteral("Column5"), QString()), "0");
    chooser.box(12)->click();
    EXPECT_EQ(settings.readSetting(QStringLiteral("Column1"), QString()), "0");

    PropertyChooser reopened(settings, prompts, std::nullopt);
    EXPECT_FALSE(reopened.box(12)->isChecked());
    EXPECT_FALSE(reopened.box(4)->isChecked());
}

// The first layout at the first size; the further properties below it only once the dialog
// is enlarged, each unticked until chosen.
TEST_F(PropertyChooserTest, FurtherPropertiesShowOnlyInTheEnlargedDialog)
{
    PropertyChooser chooser(settings, prompts, std::nullopt);
    chooser.show();
    EXPECT_EQ(chooser.size(), chooser.minimumSize());
    EXPECT_FALSE(chooser.moreProperties()->isVisible());
    for (int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 })
        EXPECT_LE(chooser.box(n)->geometry().bottom(), chooser.PushButton11->geometry().top()) << n;

    chooser.resize(chooser.width(), chooser.height() * 2);
    EXPECT_TRUE(chooser.moreProperties()->isVisible());
    EXPECT_GE(
        chooser.moreProperties()->geometry().top(), chooser.PushButton11->geometry().bottom());
    QCheckBox* size = chooser.boxForKey("Column16");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), "Page Size");
    EXPECT_TRUE(chooser.moreProperties()->isAncestorOf(size));
    EXPECT_FALSE(size->isChecked());
    EXPECT_EQ(settings.readSetting("Column16", "unset"), "unset");
    size->click();
    EXPECT_EQ(settings.readSetting("Column16", QString()), "1");
}

TEST_F(PropertyChooserTest, CloseEndsTheDialog)
{
    PropertyChooser chooser(settings, prompts, std::nullopt);
    QTimer::singleShot(0, chooser.PushButton11, &QPushButton::click);
    EXPECT_EQ(chooser.exec(), QDialog::Accepted);
    EXPECT_TRUE(prompts.asked().empty());
}
