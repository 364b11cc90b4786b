#pragma once

// A main window wired to scripted prompts, dialogs and desktop, with a private program folder
// and settings file, for tests that drive the window's handlers.

#include "app/MainWindow.h"
#include "core/EventPump.h"
#include "core/SettingsStore.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class WindowFixture : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    ScriptedPrompts prompts;
    ScriptedFileDialogs dialogs;
    FakeDesktop desktop;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<MainWindow> window;
    double nextRandom = 0.5;
    // What a results export writes into; set before makeWindow().
    std::function<std::unique_ptr<Spreadsheet>()> makeSpreadsheet;

    // The program folder the window looks in; empty of optional files until a test adds them.
    QString programFolder() const { return temp.filePath(QStringLiteral("program")); }

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        QDir().mkpath(programFolder());
        // The file details helper the window starts for an extraction run.
        QFile::link(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/folioscope-details"),
            programFolder() + QStringLiteral("/folioscope-details"));
        settings = std::make_unique<SettingsStore>(temp.filePath(QStringLiteral("settings.ini")));
        // Long loops let events run at every step, so a test can issue commands in the middle
        // of a short one.
        EventPump::setStandardInterval(0);
    }

    void TearDown() override { EventPump::setStandardInterval(20); }

    // Builds the window; start-up runs unless told otherwise. No splash is shown unless the
    // test put a picture into Splash/.
    MainWindow& makeWindow(bool startUp = true)
    {
        Services services { prompts, dialogs, desktop, *settings, programFolder(),
            [this] { return nextRandom; }, makeSpreadsheet };
        window = std::make_unique<MainWindow>(services);
        if (startUp)
            window->startUp();
        return *window;
    }

    // Writes a file below the program folder (folders made as needed).
    QString writeProgramFile(const QString& relative, const QByteArray& bytes)
    {
        const QString path = programFolder() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};
