#pragma once

#include <QString>

#include <optional>

// What a file's password question was answered with.
struct PasswordAnswer
{
    QString password;
    // "Use this password for the remaining files" was ticked.
    bool forRemainingFiles = false;
};

// Every question and notice the program shows goes through this interface, so tests answer them
// without opening a real dialog. Boxes without a title of their own show "Folioscope".
class Prompts
{
public:
    virtual ~Prompts() = default;

    // A plain notice: OK only, no icon, the application's title.
    virtual void notify(const QString& text) = 0;
    // A plain notice with a "Show Details..." part holding a longer text.
    virtual void notify(const QString& text, const QString& details) = 0;
    // A warning box with an OK button and the given title.
    virtual void warn(const QString& title, const QString& text) = 0;
    // A Yes/No question without icon, the application's title. True means Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // An input box; nullopt when cancelled. An empty title means the application's title.
    virtual std::optional<QString> askText(
        const QString& title, const QString& prompt, const QString& defaultText)
        = 0;
    // Like askText, but the typed text is masked.
    virtual std::optional<QString> askPassword(const QString& title, const QString& prompt) = 0;
    // A file's password: a masked line and the check box "Use this password for the remaining
    // files"; nullopt when cancelled. Where no box with the check box is offered, the masked
    // input box asks, and the password is for this file only.
    virtual std::optional<PasswordAnswer> askFilePassword(
        const QString& title, const QString& prompt)
    {
        std::optional<QString> password = askPassword(title, prompt);
        if (!password)
            return std::nullopt;
        return PasswordAnswer { *password, false };
    }
};
