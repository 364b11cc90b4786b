#pragma once

#include "core/Desktop.h"
#include "core/FileDialogs.h"
#include "core/Prompts.h"

#include <memory>

class QDialog;
class QWidget;

// The real dialogs, boxes and desktop behind the program's interfaces.
class QtPrompts : public Prompts
{
public:
    void setOwner(QWidget* owner) { m_owner = owner; }

    void notify(const QString& text) override;
    void notify(const QString& text, const QString& details) override;
    void warn(const QString& title, const QString& text) override;
    bool askYesNo(const QString& text) override;
    std::optional<QString> askText(
        const QString& title, const QString& prompt, const QString& defaultText) override;
    std::optional<QString> askPassword(const QString& title, const QString& prompt) override;
    std::optional<PasswordAnswer> askFilePassword(
        const QString& title, const QString& prompt) override;

private:
    QWidget* m_owner = nullptr;
};

class QtFileDialogs : public FileDialogs
{
public:
    void setOwner(QWidget* owner) { m_owner = owner; }

    QStringList openFiles(const QString& title, const QString& filter) override;
    QString saveFile(
        const QString& title, const QString& initialName, const QString& filter) override;
    QString browseFolder(const QString& title) override;

private:
    QWidget* m_owner = nullptr;
};

class QtDesktop : public Desktop
{
public:
    bool openUrl(const QUrl& url) override;
    void setClipboardText(const QString& text) override;
};

// The notice with a "Show Details..." button that shows the longer text below it, in a box the user
// can enlarge (and the details with it), unlike the fixed message box. Not yet shown.
std::unique_ptr<QDialog> noticeWithDetails(
    QWidget* owner, const QString& text, const QString& details);

// A message as a box shows it: the program's messages break lines with CR alone as well as with
// CR LF, as the classic message boxes show them, while Qt's labels break only at LF.
QString messageForDisplay(QString text);

// Turns a filter in the "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|" form into Qt's
// "Text Files (*.txt);;All Files (*.*)" form, keeping the shown names.
QString qtFilter(const QString& filter);
