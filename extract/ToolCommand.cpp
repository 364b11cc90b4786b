#include "extract/ToolCommand.h"

namespace
{
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
} // namespace

QString toolProgram(const QString& programFolder)
{
#ifdef Q_OS_WIN
    return joined(programFolder, QStringLiteral("pdftk.exe"));
#else
    return joined(programFolder, QStringLiteral("pdftk"));
#endif
}

QStringList toolArguments(const QString& path, const QString& password, const QString& dumpPath)
{
    if (password.isEmpty())
        return { path, QStringLiteral("dumpdata"), QStringLiteral("output"), dumpPath };
    return { QStringLiteral("A=") + path, QStringLiteral("input_pw"),
        QStringLiteral("A=") + password, QStringLiteral("dumpdata"), QStringLiteral("output"),
        dumpPath };
}

QString toolCommandLine(const QString& programFolder, const QString& path, const QString& password,
    const QString& dumpPath)
{
    QString line = quoted(toolProgram(programFolder));
    if (password.isEmpty())
        line += QLatin1Char(' ') + quoted(path);
    else
        line += QStringLiteral(" A=") + quoted(path) + QStringLiteral(" input_pw A=")
            + quoted(password);
    return line + QStringLiteral(" dumpdata output ") + quoted(dumpPath);
}
