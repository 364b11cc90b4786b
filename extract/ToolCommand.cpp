/*
 * Builds the dump program's path, arguments and standard input. A non-empty password switches the
 * arguments to the prompted form and supplies the password on standard input.
 */
#include "extract/ToolCommand.h"

#include "core/PathJoin.h"

QString toolProgram(const QString& programFolder)
{
    return programInFolder(programFolder, QStringLiteral("pdftk"));
}

QStringList toolArguments(const QString& path, const QString& password, const QString& dumpPath)
{
    if (password.isEmpty())
        return { path, QStringLiteral("dumpdata"), QStringLiteral("output"), dumpPath };
    return { QStringLiteral("A=") + path, QStringLiteral("input_pw"), QStringLiteral("A=PROMPT"),
        QStringLiteral("dumpdata"), QStringLiteral("output"), dumpPath };
}

QByteArray toolInput(const QString& password)
{
    // An empty password sends no input, matching the arguments that lack `input_pw`.
    return password.isEmpty() ? QByteArray() : password.toUtf8() + '\n';
}
