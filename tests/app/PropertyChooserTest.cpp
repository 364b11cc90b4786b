/*
 * Checks the property chooser dialog against a settings store kept in a fresh temporary folder.
 * The tests cover how box numbers map to settings keys and captions, how stored values tick the
 * boxes, that each click is written back at once, where the boxes lie when the dialog opens, and
 * that Close ends it. Each test builds its own chooser over the fixture's store, so what one
 * chooser writes is what the next one reads.
 */
#include "app/PropertyChooser.h"
#include "app/WindowRoutines.h"
#include "core/SettingsStore.h"
#include "extract/PropertyCatalogue.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

class PropertyChooserTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Declared after dir, so the folder exists before the store's file path is taken from it. Each
    // test therefore starts with nothing stored.
    SettingsStore settings { dir.filePath(QStringLiteral("s.ini")) };
    ScriptedPrompts prompts;
};

TEST_F(PropertyChooserTest, BoxesStandForTheirKeys)
{
    // Box 12 stands for Column1, and boxes 1 to 10 stand for Column2 to Column11. Number 11 has
    // neither a key nor a box.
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
    // On an empty store every numbered box except 11 is ticked and written as 1.
    for (int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12 }) {
        EXPECT_TRUE(chooser.box(n)->isChecked()) << n;
        EXPECT_EQ(settings.readSetting(PropertyChooser::keyOfBox(n), QString()), "1") << n;
    }
}

TEST_F(PropertyChooserTest, OnlyTheExactTextOneTicksABox)
{
    // Values that only resemble 1 (a word, a decimal, a leading space) and the value 0 all leave
    // their box unticked.
    settings.writeSetting(QStringLiteral("Column5"), QStringLiteral("yes"));
    settings.writeSetting(QStringLiteral("Column2"), QStringLiteral("1.0"));
    settings.writeSetting(QStringLiteral("Column1"), QStringLiteral(" 1"));
    settings.writeSetting(QStringLiteral("Column3"), QStringLiteral("0"));
    PropertyChooser chooser(settings, prompts, std::nullopt);
    EXPECT_FALSE(chooser.box(4)->isChecked()); // Author, Column5
    EXPECT_FALSE(chooser.box(1)->isChecked()); // Producer, Column2
    EXPECT_FALSE(chooser.box(12)->isChecked()); // PDF Version, Column1
    EXPECT_FALSE(chooser.box(2)->isChecked()); // Creator, Column3
    // A key with nothing stored counts as ticked, as on a first opening.
    EXPECT_TRUE(chooser.box(3)->isChecked()); // Title, absent
    // Unticked boxes keep what was stored until clicked.
    EXPECT_EQ(settings.readSetting(QStringLiteral("Column5"), QString()), "yes");
}

TEST_F(PropertyChooserTest, EveryClickIsStoredAtOnce)
{
    settings.writeSetting(QStringLiteral("Column5"), QStringLiteral("yes"));
    PropertyChooser chooser(settings, prompts, std::nullopt);
    // A click on an unticked box writes 1 and a second click writes 0, both while the dialog stays
    // open.
    chooser.box(4)->click();
    EXPECT_EQ(settings.readSetting(QStringLiteral("Column5"), QString()), "1");
    chooser.box(4)->click();
    EXPECT_EQ(settings.readSetting(QStringLiteral("Column5"), QString()), "0");
    chooser.box(12)->click();
    EXPECT_EQ(settings.readSetting(QStringLiteral("Column1"), QString()), "0");

    // A second chooser over the same store reads the clicked values back.
    PropertyChooser reopened(settings, prompts, std::nullopt);
    EXPECT_FALSE(reopened.box(12)->isChecked());
    EXPECT_FALSE(reopened.box(4)->isChecked());
}

// As it opens, the dialog shows every property of the catalogue without being resized, within
// the screen: the first eleven and Close at their first places, the further ones beside them in
// their group, each unticked until chosen.
TEST_F(PropertyChooserTest, EveryPropertyIsInViewAsTheDialogOpens)
{
    PropertyChooser chooser(settings, prompts, std::nullopt);
    chooser.show();
    EXPECT_EQ(chooser.minimumSize(), chooser.maximumSize());
    const QRect screen = chooser.screen()->availableGeometry();
    EXPECT_LE(chooser.width(), screen.width());
    EXPECT_LE(chooser.height(), screen.height());
    const QRect first(
        QPoint(0, 0), QSize(twipsToPixels(&chooser, 3960), twipsToPixels(&chooser, 2880)));
    EXPECT_TRUE(first.contains(chooser.PushButton11->geometry()));
    std::vector<QRect> taken;
    for (const Property& property : kPropertyCatalogue) {
        const std::string key = property.key;
        QCheckBox* box = chooser.boxForKey(QString::fromLatin1(property.key));
        ASSERT_NE(box, nullptr) << key;
        EXPECT_EQ(box->text(), property.caption);
        EXPECT_TRUE(box->isVisible()) << key;
        const QRect place(box->mapTo(&chooser, QPoint(0, 0)), box->size());
        EXPECT_TRUE(chooser.rect().contains(place)) << key;
        // The first eleven stay in the first area; the further ones stand beside it, in a group.
        EXPECT_EQ(first.contains(place), property.chosenByDefault()) << key;
        EXPECT_EQ(chooser.moreProperties()->isAncestorOf(box), !property.chosenByDefault()) << key;
        // (The first layout's boxes overlap one another, as they were designed.)
        for (const QRect& other : taken)
            EXPECT_FALSE(!property.chosenByDefault() && other.intersects(place)) << key;
        taken.push_back(place);
    }
    // Column16 is outside the default set. It stays unticked and, unlike the defaults, is not
    // written to the store until it is clicked.
    QCheckBox* size = chooser.boxForKey("Column16");
    EXPECT_FALSE(size->isChecked());
    EXPECT_EQ(settings.readSetting("Column16", "unset"), "unset");
    size->click();
    EXPECT_EQ(settings.readSetting("Column16", QString()), "1");
}

TEST_F(PropertyChooserTest, CloseEndsTheDialog)
{
    PropertyChooser chooser(settings, prompts, std::nullopt);
    // The click is queued to run once exec has started its event loop, because exec blocks until
    // the dialog ends.
    QTimer::singleShot(0, chooser.PushButton11, &QPushButton::click);
    EXPECT_EQ(chooser.exec(), QDialog::Accepted);
    // Closing the dialog asks the user nothing.
    EXPECT_TRUE(prompts.asked().empty());
}
