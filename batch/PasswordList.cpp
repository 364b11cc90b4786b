#include "batch/PasswordList.h"

#include "core/NativePath.h"

PasswordList::PasswordList(const QByteArray& text)
{
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) {
            m_everyFile.append(QString::fromUtf8(line));
            continue;
        }
        // The path is matched as the run names its files, which keeps the bytes of a name that
        // is not UTF-8.
        const QString password = QString::fromUtf8(line.mid(tab + 1));
        if (!password.isEmpty())
            m_ownOf[pathFromNative(line.first(tab))].append(password);
    }
}

std::optional<QString> PasswordList::next(const QString& path, int refused) const
{
    QStringList passwords = m_ownOf.value(path) + m_everyFile;
    passwords.removeDuplicates();
    if (refused < 0 || refused >= passwords.size())
        return std::nullopt;
    return passwords.at(refused);
}
