/*
 * Shows a start-up picture in a frameless white window, with a checkbox below it, for a set time
 * and then hides it. SplashShow first asks pictureToShow whether a picture is due. pictureToShow
 * reads the HideSplash setting and takes the first file of the Splash folder beside the program.
 * Each click on the checkbox writes its state back to that same setting, so ticking it stops the
 * picture at the next start. waitMilliseconds keeps events flowing while the window is up.
 */
#include "app/Splash.h"

#include "app/WindowRoutines.h"
#include "app/WindowSettings.h"
#include "core/SettingsStore.h"
#include "inputs/AddFolder.h"
#include "inputs/FolderListing.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

Splash::Splash(SettingsStore& settings, QString programFolder, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_settings(settings)
    , m_programFolder(std::move(programFolder))
{
    // The white palette is only painted when the widget fills its own background, so both steps
    // are needed.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    Image1 = new QLabel(this);
    Check1 = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    Check1->setFont(font);
    connect(Check1, &QCheckBox::clicked, this, &Splash::Check1_Click);
}

std::optional<QString> Splash::pictureToShow() const
{
    const std::optional<double> showAgain = m_settings.read(WindowSettings::HideSplash);
    // A missing setting also means no splash; only a stored 0 lets the picture through.
    if (!showAgain || *showAgain != 0)
        return std::nullopt;
    const QString folder = joinFolderAndName(m_programFolder, QStringLiteral("Splash"));
    const QStringList names = listFolderFiles(folder, QStringLiteral("*.*"), Hidden::Excluded);
    if (names.isEmpty())
        return std::nullopt;
    const QString path = joinFolderAndName(folder, names.first());
    if (!FileExists(path) || !QImageReader(path).canRead())
        return std::nullopt;
    return path;
}

void Splash::SplashShow(int milliseconds)
{
    const std::optional<QString> path = pictureToShow();
    if (!path)
        return;
    const QPixmap picture(*path);
    if (picture.isNull())
        return;
    setWindowTitle(QStringLiteral("Folioscope"));
    Image1->setPixmap(picture);
    Image1->setGeometry(0, 0, picture.width(), picture.height());
    const int width = picture.width();
    // The window is 300 twips taller than the picture to make room for the checkbox strip; at 96
    // dpi that is 20 pixels.
    const int height = picture.height() + twipsToPixels(this, 300);
    setFixedSize(width, height);
    const int checkHeight = twipsToPixels(this, 375);
    Check1->setGeometry(twipsToPixels(this, 120), height - checkHeight - twipsToPixels(this, 20),
        twipsToPixels(this, 4215), checkHeight);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setGeometry(0, 0, width, height);
    // The box border covers the whole window, so it must let mouse clicks through to the checkbox
    // under it.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    show();
    CentreOnScreen(this);
    waitMilliseconds(milliseconds);
    hide();
}

void Splash::Check1_Click()
{
    m_settings.write(WindowSettings::HideSplash, Check1->isChecked());
}

void waitMilliseconds(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}
