#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The passwords of a password file (--password-file), one a line: each is tried in turn on every
// file that needs a password, in the order of the lines. A line "PATH<Tab>PASSWORD" gives a
// password for the file the run names PATH alone, tried on it before the others (the path cannot
// hold a Tab; the password may). Empty lines are skipped and a CR before the line end dropped;
// anything else, spaces too, is part of the password.
class PasswordList
{
public:
    PasswordList() = default;
    explicit PasswordList(const QByteArray& text);
    // The passwords are wiped from memory when the list goes.
    ~PasswordList();
    PasswordList(const PasswordList&) = delete;
    PasswordList& operator=(const PasswordList&) = delete;
    PasswordList(PasswordList&&) = default;

    // Takes one line of the file, without its line end.
    void addLine(QByteArray line);

    // The password to try on the file after `refused` of its passwords did not open it; nothing
    // once every one was tried. A password is tried once on a file, however often it is listed.
    std::optional<QString> next(const QString& path, int refused) const;

private:
    QStringList m_everyFile;
    QHash<QString, QStringList> m_ownOf;
};
