/*
 * Checks the main window as it starts. The tests cover its captions and twip-based sizes and
 * places, its Tab order, and the optional program files (a style sheet and a hand cursor). They
 * also cover the restored password option, the random chance of opening the home page, the pointer
 * shown on hover, and whether the splash picture appears. Further tests check how the layout
 * shares out extra size, that the divider's position is kept, and how settings that cannot be read
 * or written are reported. The WindowFixture base supplies the window, the settings store and fake
 * prompts and desktop that the tests inspect.
 */
#include "app/PropertyChooser.h"
#include "app/ResultsTable.h"
#include "app/Splash.h"
#include "app/WindowRoutines.h"
#include "inputs/InputList.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Adds only a helper for following the Tab order to the shared window fixture.
class StartUp : public WindowFixture
{
protected:
    // The next control that Tab moves to.
    static QWidget* nextTab(QWidget* widget)
    {
        // Walks the focus chain, skipping widgets that do not take Tab focus. If none does, the
        // walk comes back round and returns the widget itself.
        QWidget* next = widget->nextInFocusChain();
        while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        return next;
    }
};

TEST_F(StartUp, WithoutOptionalFilesTheWindowIsPlainWhiteAndCaptioned)
{
    MainWindow& w = makeWindow();
    EXPECT_EQ(w.windowTitle(), "Folioscope");
    EXPECT_TRUE(w.styleSheet().isEmpty());
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(w.handCursor().has_value());
    EXPECT_FALSE(w.windowIcon().isNull());
    // One list column, 7000 twips wide.
    EXPECT_EQ(w.ListView1->model()->headerData(0, Qt::Horizontal).toString(), "PDF File(s)");
    // The input list's single column is 7000 twips wide.
    EXPECT_EQ(w.ListView1->header()->sectionSize(0), twipsToPixels(&w, 7000));
    // Long paths lose their middle, so the file names of one folder stay apart.
    EXPECT_EQ(w.ListView1->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(w.ListView2->textElideMode(), Qt::ElideMiddle);
    // The results table starts without columns and rows.
    EXPECT_EQ(w.resultsTable().columnCount(), 0);
    EXPECT_EQ(w.resultsTable().rowCount(), 0);
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(StartUp, ControlsHaveTheirCaptionsAndPlaces)
{
    MainWindow& w = makeWindow();
    // The window opens at 8040 by 8385 twips and cannot be made smaller than that.
    EXPECT_EQ(w.size(), QSize(twipsToPixels(&w, 8040), twipsToPixels(&w, 8385)));
    EXPECT_EQ(w.minimumSize(), w.size());
    EXPECT_EQ(w.PushButton3->text(), "3. Start Extracting");
    EXPECT_EQ(w.PushButton3->geometry(),
        QRect(twipsToPixels(&w, 120), twipsToPixels(&w, 3600), twipsToPixels(&w, 7800),
            twipsToPixels(&w, 405)));
    EXPECT_EQ(w.PushButton13->text(), "4. Save Results As Excel File");
    EXPECT_EQ(w.PushButton9->text(), "Load Sample/Example Files");
    EXPECT_EQ(w.Check1->text(), "Prompt for password because PDF files are password protected");
    EXPECT_EQ(w.PushButton4->font().family(), "Arial");
    EXPECT_TRUE(w.PushButton4->font().bold());
    EXPECT_DOUBLE_EQ(w.PushButton4->font().pointSizeF(), 11.25);
    EXPECT_DOUBLE_EQ(w.ListView1->font().pointSizeF(), 9);
    EXPECT_EQ(w.ListView2->toolTip(), "Move bar to right and out of window to reveal full names.");
    EXPECT_EQ(w.ProgressBar1->maximum(), 100);
    // Tab order runs from the input list to the sample button.
    EXPECT_EQ(nextTab(w.PushButton7), w.PushButton4);
    EXPECT_EQ(nextTab(w.PushButton4), w.PushButton6);
    EXPECT_EQ(nextTab(w.PushButton6), w.PushButton3);
    EXPECT_EQ(nextTab(w.PushButton3), w.ListView2);
    EXPECT_EQ(nextTab(w.PushButton13), w.Check1);
    EXPECT_EQ(nextTab(w.Check1), w.PushButton5);
    EXPECT_EQ(nextTab(w.PushButton5), w.PushButton2);
    EXPECT_EQ(nextTab(w.PushButton2), w.PushButton8);
    EXPECT_EQ(nextTab(w.PushButton8), w.PushButton9);
}

TEST_F(StartUp, SkinFileIsAppliedAsAStyleSheet)
{
    // The skin file's whole content becomes the window's style sheet unchanged.
    writeProgramFile(QStringLiteral("x/o.cjs"), "QWidget { background: #dde; }");
    MainWindow& w = makeWindow();
    EXPECT_EQ(w.styleSheet(), "QWidget { background: #dde; }");
}

TEST_F(StartUp, HandCursorComesFromTheShippedCursorFile)
{
    // The cursor file that ships with the program is copied into the test's program folder, since
    // makeWindow looks for it there.
    QFile shipped(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/HAND-M.CUR"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    writeProgramFile(QStringLiteral("HAND-M.CUR"), shipped.readAll());
    MainWindow& w = makeWindow();
    ASSERT_TRUE(w.handCursor().has_value());
    EXPECT_EQ(w.handCursor()->hotSpot(), QPoint(6, 0));
    EXPECT_FALSE(w.handCursor()->pixmap().isNull());
}

TEST_F(StartUp, BrokenCursorFileMeansNoCustomCursor)
{
    // Content that is not a cursor leaves the window without a custom cursor and does not stop it
    // from starting.
    writeProgramFile(QStringLiteral("HAND-M.CUR"), "not a cursor");
    MainWindow& w = makeWindow();
    EXPECT_FALSE(w.handCursor().has_value());
}

TEST_F(StartUp, PasswordOptionIsRestoredAndWritten)
{
    {
        MainWindow& w = makeWindow();
        // With nothing stored, the option starts unticked. Each click writes 1 or 0 at once, and
        // the next window reads that value back.
        EXPECT_FALSE(w.Check1->isChecked());
        w.Check1->click();
        EXPECT_EQ(settings->readSetting(QStringLiteral("Check1"), QString()), "1");
    }
    MainWindow& again = makeWindow();
    EXPECT_TRUE(again.Check1->isChecked());
    again.Check1->click();
    EXPECT_EQ(settings->readSetting(QStringLiteral("Check1"), QString()), "0");
}

TEST_F(StartUp, UnreadablePasswordOptionStartsUnticked)
{
    // A stored value other than 1 or 0 starts the option unticked.
    settings->writeSetting(QStringLiteral("Check1"), QStringLiteral("maybe"));
    MainWindow& w = makeWindow();
    EXPECT_FALSE(w.Check1->isChecked());
}

TEST_F(StartUp, HomePageOpensOnlyWhenTheDrawIsSeven)
{
    // Each r lies in the middle of the n-th hundredth of 0 to 1, so n = 7 gives 0.065. A fresh
    // desktop per draw keeps the counts from adding up across draws.
    for (int n = 1; n <= 100; ++n) {
        FakeDesktop drawDesktop;
        const double r = (n - 1) / 100.0 + 0.005;
        EXPECT_EQ(HomePageChance([r] { return r; }, drawDesktop), n == 7) << n;
        EXPECT_EQ(drawDesktop.opened.size(), n == 7 ? 1 : 0) << n;
    }
}

TEST_F(StartUp, HomePageChanceRunsOncePerStart)
{
    // The fixture's random source feeds the window as it is made. Exactly one opened URL shows
    // that the chance ran once during construction.
    nextRandom = 0.065; // n = 7
    makeWindow();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front().scheme(), "https");
}

TEST_F(StartUp, HoverShowsHandOverButtonsButNeverReplacesTheBusyPointer)
{
    MainWindow& w = makeWindow();
    QEvent enter(QEvent::Enter);
    // Entering a button shows the hand, entering the list shows the default pointer, and once busy
    // is set no hover changes it.
    QApplication::sendEvent(w.PushButton3, &enter);
    EXPECT_EQ(w.kind(), PointerKind::Hand);
    QApplication::sendEvent(w.ListView1->viewport(), &enter);
    EXPECT_EQ(w.kind(), PointerKind::Default);
    w.setKind(PointerKind::Busy);
    QApplication::sendEvent(w.PushButton3, &enter);
    EXPECT_EQ(w.kind(), PointerKind::Busy);
    QApplication::sendEvent(w.Frame1, &enter);
    EXPECT_EQ(w.kind(), PointerKind::Busy);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
}

class SplashDecision : public WindowFixture
{
protected:
    // Saves a blue picture, 40 by 30 pixels, in the program folder's Splash folder, creating the
    // folder if needed.
    QString writePicture(const QString& name)
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = programFolder() + QStringLiteral("/Splash/") + name;
        QDir().mkpath(programFolder() + QStringLiteral("/Splash"));
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

TEST_F(SplashDecision, FirstPictureIsShownWhenShowAgainIsZeroOrAbsent)
{
    writePicture(QStringLiteral("b.png"));
    // A.png is chosen even though it was written second, so the order of writing does not decide.
    const QString first = writePicture(QStringLiteral("A.png"));
    Splash splash(*settings, programFolder());
    EXPECT_EQ(splash.pictureToShow().value_or(QString()), first);
    settings->writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("0"));
    EXPECT_TRUE(splash.pictureToShow().has_value());
}

TEST_F(SplashDecision, NoSplashWhenSwitchedOffOrUnreadable)
{
    writePicture(QStringLiteral("a.png"));
    Splash splash(*settings, programFolder());
    // Only an absent value or 0 lets the splash show. The values 1, 2 and often all switch it off.
    settings->writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("1"));
    EXPECT_FALSE(splash.pictureToShow().has_value());
    settings->writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("2"));
    EXPECT_FALSE(splash.pictureToShow().has_value());
    settings->writeSetting(QStringLiteral("ShowAgain"), QStringLiteral("often"));
    EXPECT_FALSE(splash.pictureToShow().has_value());
}

TEST_F(SplashDecision, NoSplashWithoutFolderOrWithANonPicture)
{
    Splash splash(*settings, programFolder());
    EXPECT_FALSE(splash.pictureToShow().has_value());
    // The first entry is a text file, and no splash is shown even though z.png follows it.
    writeProgramFile(QStringLiteral("Splash/0-readme.txt"), "not a picture");
    writePicture(QStringLiteral("z.png"));
    EXPECT_FALSE(splash.pictureToShow().has_value());
}

TEST_F(SplashDecision, ShownSplashIsPictureSizedPlusBandAndTheBoxSwitchesItOff)
{
    writePicture(QStringLiteral("a.png"));
    Splash splash(*settings, programFolder());
    // The box is clicked 10 ms in, while SplashShow keeps the splash up for 50.
    QTimer::singleShot(10, [&] {
        EXPECT_TRUE(splash.isVisible());
        splash.Check1->click();
    });
    splash.SplashShow(50);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.width(), 40);
    // The window is as wide as the picture and 300 twips taller, for the band holding the box. The
    // box ends 20 twips above the bottom.
    EXPECT_EQ(splash.height(), 30 + twipsToPixels(&splash, 300));
    EXPECT_EQ(splash.Check1->geometry().bottom() + 1, splash.height() - twipsToPixels(&splash, 20));
    // Ticking the box stores 1, so the same splash no longer wants to show.
    EXPECT_EQ(settings->readSetting(QStringLiteral("ShowAgain"), QString()), "1");
    EXPECT_FALSE(splash.pictureToShow().has_value());
}

// A larger window gives most of its extra height to the results and its width to the lists;
// buttons grow only to half again their width; nothing overlaps; the first size brings the first
// places back. Dragging the bar between the lists moves the share, which the next start keeps.
TEST_F(StartUp, TheWindowGrowsMostlyIntoTheResults)
{
    MainWindow& w = makeWindow();
    w.show();
    const QSize first = w.size();
    const QRect list1 = w.ListView1->geometry(), list2 = w.ListView2->geometry();
    const QRect excel = w.PushButton13->geometry();
    const struct
    {
        QSize extra;
        bool filterShown;
    } sizes[] = { { { 0, 0 }, false }, { { 400, 300 }, true }, { { 1384, 521 }, true },
        { { 0, 30 }, false } };
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.extra.width() << "x" << size.extra.height());
        w.resize(first + size.extra);
        EXPECT_EQ(w.filterField->isVisible(), size.filterShown);
        const int grown1 = w.ListView1->height() - list1.height();
        const int grown2 = w.ListView2->height() - list2.height();
        // The results list must grow at least twice as much as the input list.
        EXPECT_GE(grown2, 2 * grown1);
        // The results take all the extra width.
        EXPECT_EQ(w.ListView2->width(), list2.width() + size.extra.width());
        EXPECT_LE(w.PushButton13->width(), excel.width() * 3 / 2);
        const QList<QWidget*> shown = { w.ListView1, w.PushButton7, w.PushButton4, w.PushButton8,
            w.PushButton9, w.PushButton6, w.PushButton3, static_cast<QWidget*>(w.Frame1),
            w.filterField, w.ListView2, w.PushButton1, w.PushButton13, w.PushButton2, w.PushButton5,
            static_cast<QWidget*>(w.ProgressBar1) };
        // Every visible control stays inside the window and overlaps no other visible control.
        for (QWidget* a : shown) {
            EXPECT_TRUE(w.rect().contains(a->geometry()) || !a->isVisible())
                << a->accessibleName().toStdString();
            for (QWidget* b : shown) {
                if (a != b && a->isVisible() && b->isVisible()) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                        << a->accessibleName().toStdString() << " / "
                        << b->accessibleName().toStdString();
                }
            }
        }
    }
    // Returning to the first size must restore the first places exactly.
    w.resize(first);
    EXPECT_EQ(w.PushButton13->geometry(), excel);
    EXPECT_EQ(w.ListView2->geometry(), list2);

    // The bar between the lists, dragged down, gives the input list more; kept across starts.
    w.resize(first + QSize(0, 400));
    // The probe point lies mid-width, 3 pixels below Frame1, where the divider sits.
    QWidget* bar = w.childAt(QPoint(w.width() / 2, w.Frame1->geometry().bottom() + 3));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->accessibleName(), "Divider between the lists");
    const int before = w.ListView1->height();
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 2));
    // The move event carries the held left button so that the bar treats it as a drag. Dragging
    // 200 pixels down gives the input list 200 more pixels, give or take one.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 202), bar->mapToGlobal(QPointF(5, 202)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(5, 202));
    EXPECT_NEAR(w.ListView1->height(), before + 200, 1);
    w.close();
    // A new window at the same size keeps the share that the drag set.
    MainWindow& again = makeWindow();
    again.resize(first + QSize(0, 400));
    EXPECT_NEAR(again.ListView1->height(), before + 200, 1);
}

// Settings that cannot be read or kept are said in a plain notice, at start when the file cannot
// be read, at the first change that cannot be kept otherwise; the window goes on with the
// defaults, whichever of its parts (the window, the chooser) meets the file. That the store says
// it only once is the store's own rule.
TEST_F(StartUp, SettingsTroubleIsSaidInANoticeAndTheWindowGoesOnWithTheDefaults)
{
    // A folder at the file's path makes reading fail, so the notice comes at start. A file in the
    // folder's place lets the start pass, and the notice comes at the first change.
    for (const bool unreadable : { true, false }) {
        SCOPED_TRACE(unreadable ? "unreadable" : "unwritable");
        const QString folder = temp.filePath(unreadable ? "unreadable" : "unwritable");
        const QString file = folder + QStringLiteral("/Folioscope.conf");
        window.reset();
        if (unreadable) {
            // A folder in the file's place.
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            // A file in the place of its folder.
            QFile blocker(folder);
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        settings = std::make_unique<SettingsStore>(file);
        // Notices are counted from here, so those from the earlier pass are not included.
        const qsizetype before = prompts.notices().size();
        const auto notices = [&] { return prompts.notices().mid(before); };
        MainWindow& w = makeWindow();
        EXPECT_EQ(notices().size(), unreadable ? 1 : 0);
        // Both the window and the chooser change a setting. Across the start and both changes,
        // exactly one notice is expected.
        w.Check1->click();
        PropertyChooser chooser(*settings, prompts, std::nullopt);
        chooser.findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
        w.close();
        ASSERT_EQ(notices().size(), 1) << notices().join('\n').toStdString();
#ifdef _WIN32
        // Windows gives no reason of its own for these: the notice names the file.
        const QString shown = QDir::toNativeSeparators(file);
        const QString said = unreadable ? "Folioscope cannot read its settings from " + shown + ": "
                                        : "Folioscope cannot keep its settings in " + shown + ": ";
#else
        // Outside Windows the notice ends with the system's reason.
        const QString said = unreadable
            ? "Folioscope cannot read its settings from " + file + ": Is a directory."
            : "Folioscope cannot keep its settings in " + file + ": Not a directory.";
#endif
        EXPECT_TRUE(notices().first().startsWith(said)) << notices().first().toStdString();
    }
}
