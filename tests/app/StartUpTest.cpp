#include "app/PropertyChooser.h"
#include "app/Splash.h"
#include "app/WindowRoutines.h"
#include "extract/ResultsTable.h"
#include "inputs/InputList.h"
#include "tests/support/WindowFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

class StartUp : public WindowFixture
{
protected:
    // The next control that Tab moves to.
    static QWidget* nextTab(QWidget* widget)
    {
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
    writeProgramFile(QStringLiteral("x/o.cjs"), "QWidget { background: #dde; }");
    MainWindow& w = makeWindow();
    EXPECT_EQ(w.styleSheet(), "QWidget { background: #dde; }");
}

TEST_F(StartUp, HandCursorComesFromTheShippedCursorFile)
{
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
    writeProgramFile(QStringLiteral("HAND-M.CUR"), "not a cursor");
    MainWindow& w = makeWindow();
    EXPECT_FALSE(w.handCursor().has_value());
}

TEST_F(StartUp, PasswordOptionIsRestoredAndWritten)
{
    {
        MainWindow& w = makeWindow();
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
    settings->writeSetting(QStringLiteral("Check1"), QStringLiteral("maybe"));
    MainWindow& w = makeWindow();
    EXPECT_FALSE(w.Check1->isChecked());
}

TEST_F(StartUp, HomePageOpensOnlyWhenTheDrawIsSeven)
{
    for (int n = 1; n <= 100; ++n) {
        FakeDesktop drawDesktop;
        const double r = (n - 1) / 100.0 + 0.005;
        EXPECT_EQ(HomePageChance([r] { return r; }, drawDesktop), n == 7) << n;
        EXPECT_EQ(drawDesktop.opened.size(), n == 7 ? 1 : 0) << n;
    }
}

TEST_F(StartUp, HomePageChanceRunsOncePerStart)
{
    nextRandom = 0.065; // n = 7
    makeWindow();
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened.front().scheme(), "https");
}

TEST_F(StartUp, HoverShowsHandOverButtonsButNeverReplacesTheBusyPointer)
{
    MainWindow& w = makeWindow();
    QEvent enter(QEvent::Enter);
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
    writeProgramFile(QStringLiteral("Splash/0-readme.txt"), "not a picture");
    writePicture(QStringLiteral("z.png"));
    EXPECT_FALSE(splash.pictureToShow().has_value());
}

TEST_F(SplashDecision, ShownSplashIsPictureSizedPlusBandAndTheBoxSwitchesItOff)
{
    writePicture(QStringLiteral("a.png"));
    Splash splash(*settings, programFolder());
    QTimer::singleShot(10, [&] {
        EXPECT_TRUE(splash.isVisible());
        splash.Check1->click();
    });
    splash.SplashShow(50);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(splash.width(), 40);
    EXPECT_EQ(splash.height(), 30 + twipsToPixels(&splash, 300));
    EXPECT_EQ(splash.Check1->geometry().bottom() + 1, splash.height() - twipsToPixels(&splash, 20));
    EXPECT_EQ(settings->readSetting(QStringLiteral("ShowAgain"), QString()), "1");
    EXPECT_FALSE(splash.pictureToShow().has_value());
}

// A larger window gives the lists its extra height, half each, and stretches every control with
// its width; what lies below each list keeps its distance to it.
TEST_F(StartUp, TheWindowGrowsIntoItsLists)
{
    MainWindow& w = makeWindow();
    w.show();
    const QRect list1 = w.ListView1->geometry(), list2 = w.ListView2->geometry();
    const QRect start = w.PushButton3->geometry(), excel = w.PushButton13->geometry();
    const QRect progress = w.ProgressBar1->geometry();
    w.resize(w.width() + 400, w.height() + 300);
    EXPECT_EQ(w.ListView1->geometry(), list1.adjusted(0, 0, 400, 150));
    EXPECT_EQ(w.PushButton3->geometry(), start.adjusted(0, 150, 400, 150));
    EXPECT_EQ(w.ListView2->geometry(), list2.adjusted(0, 150, 400, 300));
    EXPECT_EQ(w.PushButton13->geometry(), excel.adjusted(200, 300, 400, 300));
    EXPECT_EQ(w.ProgressBar1->geometry(), progress.adjusted(0, 300, 400, 300));
    // Back to the smallest size, back to the first places.
    w.resize(w.minimumSize());
    EXPECT_EQ(w.PushButton13->geometry(), excel);
}

// Settings that cannot be read or kept are said in a plain notice, at start when the file cannot
// be read, at the first change that cannot be kept otherwise; the window goes on with the
// defaults, whichever of its parts (the window, the chooser) meets the file. That the store says
// it only once is the store's own rule.
TEST_F(StartUp, SettingsTroubleIsSaidInANoticeAndTheWindowGoesOnWithTheDefaults)
{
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
        const qsizetype before = prompts.notices().size();
        const auto notices = [&] { return prompts.notices().mid(before); };
        MainWindow& w = makeWindow();
        EXPECT_EQ(notices().size(), unreadable ? 1 : 0);
        w.Check1->click();
        PropertyChooser chooser(*settings, prompts, std::nullopt);
        chooser.findChild<QCheckBox*>(QStringLiteral("Check1"))->click();
        w.close();
        ASSERT_EQ(notices().size(), 1) << notices().join('\n').toStdString();
        const QString said = unreadable
            ? "Folioscope cannot read its settings from " + file + ": Is a directory."
            : "Folioscope cannot keep its settings in " + file + ": Not a directory.";
        EXPECT_TRUE(notices().first().startsWith(said)) << notices().first().toStdString();
    }
}
