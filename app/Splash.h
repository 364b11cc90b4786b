#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class SettingsStore;

// The start-up picture: the first file of Splash/ beside the program, shown for four seconds in
// a borderless framed window, with a box to switch it off for later starts ("ShowAgain").
class Splash : public QWidget
{
    Q_OBJECT

public:
    Splash(SettingsStore& settings, QString programFolder, QWidget* parent = nullptr);

    // The picture to show, or nullopt when no splash is due: "ShowAgain" is not the number 0,
    // the folder holds no file, or the first file is not a picture that loads.
    std::optional<QString> pictureToShow() const;

    // Shows the splash for the given time and hides it again; returns at once when none is due.
    void SplashShow(int milliseconds = 4000);

    QCheckBox* Check1 = nullptr;
    QLabel* Image1 = nullptr;

private:
    void Check1_Click();

    SettingsStore& m_settings;
    QString m_programFolder;
};

// Lets the window system deliver events for the given time without burning a core.
void waitMilliseconds(int milliseconds);
