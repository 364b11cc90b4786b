#pragma once

#include <QString>
#include <QStringList>

// The open, save and folder dialogs, behind an interface so tests can script them.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // Multi-select open dialog. Empty when cancelled; one entry (the full path) when one file was
    // chosen; otherwise the folder followed by the chosen names, in the dialog's order.
    virtual QStringList openFiles(const QString& title, const QString& filter) = 0;
    // Save dialog; the chosen full path, or empty when cancelled. No extension is added and no
    // overwrite question is asked.
    virtual QString saveFile(
        const QString& title, const QString& initialName, const QString& filter)
        = 0;
    // Folder browser; the chosen folder without a trailing separator (except at the root), or
    // empty when cancelled.
    virtual QString browseFolder(const QString& title) = 0;
};
