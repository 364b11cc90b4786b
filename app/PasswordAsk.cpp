/*
 * Turns one password prompt of a run into a password, through the shared Prompts and the password
 * kept across files.
 */
#include "app/PasswordAsk.h"

#include "core/NativePath.h"
#include "core/Prompts.h"

std::optional<QString> askFilePassword(
    Prompts& prompts, const QString& path, int refused, std::optional<QString>& kept)
{
    // The kept password is offered only on a first try; after a refusal the user is asked again,
    // and kept stays as it was.
    if (kept && refused == 0)
        return kept;
    const QString file = shownPath(path);
    const QString question = refused == 0
        ? QStringLiteral("%1\r\nis protected by a password. Enter its password:").arg(file)
        : QStringLiteral("The password for %1\r\nis wrong. Enter its password again:").arg(file);
    const std::optional<PasswordAnswer> answer
        = prompts.askFilePassword(QStringLiteral("Input Password"), question);
    if (!answer)
        return QString();
    // A blank answer is never kept, so later files still ask.
    if (answer->forRemainingFiles && !answer->password.isEmpty())
        kept = answer->password;
    return answer->password;
}
