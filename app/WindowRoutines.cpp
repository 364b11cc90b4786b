/*
 * Small helpers for the window: a file presence test, centring, loading a style-sheet skin and a
 * cursor file, a one-in-a-hundred home page opening, and twip-to-pixel conversion. Each stands
 * alone, though loadCursorFile relies on FileExists.
 */
#include "app/WindowRoutines.h"
#include "inputs/AddFolder.h"

#include "core/Desktop.h"
#include "core/SupportAddress.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <cmath>

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

void CentreOnScreen(QWidget* window)
{
    // Falls back to the primary screen for a window not yet placed on one. It centres within the
    // full screen geometry using the frame size, so the title bar is counted.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    window->move(area.x() + (area.width() - size.width()) / 2,
        area.y() + (area.height() - size.height()) / 2);
}

bool ApplySkin(QWidget* window, const QString& programFolder)
{
    QFile skin(joinFolderAndName(programFolder, QStringLiteral("x/o.cjs")));
    if (!skin.open(QIODevice::ReadOnly))
        return false;
    window->setStyleSheet(QString::fromUtf8(skin.readAll()));
    return true;
}

bool HomePageChance(const std::function<double()>& random, Desktop& desktop)
{
    // n runs from 1 to 100, and only r in [0.06, 0.07) gives 7; for example, r = 0.065 gives
    // floor(6.5) + 1 = 7.
    const int n = int(std::floor(random() * 100)) + 1;
    if (n != 7)
        return false;
    desktop.openUrl(QUrl(kHomePage));
    return true;
}

std::optional<QCursor> loadCursorFile(const QString& path)
{
    if (!FileExists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes, "CUR") && !pixmap.loadFromData(bytes))
        return std::nullopt;
    // Qt reads the picture of a .cur file but not its hotspot, which the directory entry holds
    // at bytes 10 and 12.
    int hotX = -1;
    int hotY = -1;
    // Both fields are little-endian 16-bit values: if bytes 10 and 11 are 0x10 and 0x00, hotX is
    // 16. A file shorter than 14 bytes keeps -1, which QCursor takes as the pixmap's centre.
    if (bytes.size() >= 14) {
        const auto byte = [&](int i) { return int(uchar(bytes.at(i))); };
        hotX = byte(10) | (byte(11) << 8);
        hotY = byte(12) | (byte(13) << 8);
    }
    return QCursor(pixmap, hotX, hotY);
}

int twipsToPixels(const QWidget* widget, int twips)
{
    // Rounds to the nearest pixel: 300 twips at 96 dpi are 300 × 96 / 1440 = 20 pixels.
    return int(std::lround(double(twips) * widget->logicalDpiX() / 1440.0));
}
