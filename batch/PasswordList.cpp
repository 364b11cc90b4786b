/*
 * Parses a password file into passwords for every file and passwords keyed by path, and wipes them
 * all when the list is destroyed.
 */
#include "batch/PasswordList.h"

#include "batch/InputLines.h"
#include "core/NativePath.h"

PasswordList::PasswordList(const QByteArray& text)
{
    for (const QByteArray& line : text.split('\n'))
        addLine(line);
}

PasswordList::~PasswordList()
{
    for (QString& password : m_everyFile)
        wipe(password);
    for (QStringList& passwords : m_ownOf)
        for (QString& password : passwords)
            wipe(password);
}

void PasswordList::addLine(QByteArray line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return;
    const qsizetype tab = line.indexOf('\t');
    if (tab < 0) {
        m_everyFile.append(QString::fromUtf8(line));
    } else if (tab + 1 < line.size()) {
        // The path is matched as the run names its files, which keeps the bytes of a name that
        // is not UTF-8.
        m_ownOf[pathFromNative(line.first(tab))].append(
            QString::fromUtf8(QByteArrayView(line).sliced(tab + 1)));
    }
    wipe(line);
}

std::optional<QString> PasswordList::next(const QString& path, int refused) const
{
    // The file's own passwords come first. Own x with every-file y and x gives x, y once
    // duplicates go, so refused 0 gives x, 1 gives y and 2 gives nothing.
    QStringList passwords = m_ownOf.value(path) + m_everyFile;
    passwords.removeDuplicates();
    if (refused < 0 || refused >= passwords.size())
        return std::nullopt;
    return passwords.at(refused);
}
