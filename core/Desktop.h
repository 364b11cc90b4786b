#pragma once

#include <QString>
#include <QUrl>

// The desktop: opening web pages and folders, and the clipboard.
class Desktop
{
public:
    virtual ~Desktop() = default;

    virtual bool openUrl(const QUrl& url) = 0;
    virtual void setClipboardText(const QString& text) = 0;
};
