#pragma once

#include <QCursor>
#include <QString>

#include <functional>
#include <optional>

class Desktop;
class QWidget;

// True when the file system can tell the path's last-modified time; never reports anything.
bool FileExists(const QString& path);

// Centres the window on its screen.
void CentreOnScreen(QWidget* window);

// Applies the skin file x/o.cjs beside the program, a Qt style sheet, when it exists. Returns
// whether a skin was applied.
bool ApplySkin(QWidget* window, const QString& programFolder);

// One start in a hundred opens the maker's home page: n = floor(r * 100) + 1 for r drawn from
// [0, 1), and n = 7 opens it. Returns whether it did.
bool HomePageChance(const std::function<double()>& random, Desktop& desktop);

// Loads a .cur cursor file with its hotspot; nullopt when the file is missing or not a cursor.
std::optional<QCursor> loadCursorFile(const QString& path);

// Converts twips (1/1440 inch) to pixels at the widget's logical resolution.
int twipsToPixels(const QWidget* widget, int twips);
