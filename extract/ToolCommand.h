#pragma once

#include <QString>
#include <QStringList>

// The metadata dump program beside the executable.
QString toolProgram(const QString& programFolder);

// The dump program's arguments: the path, "dumpdata", "output" and the dump path; with a password
// the path and password are passed as A=path and "input_pw" A=password.
QStringList toolArguments(const QString& path, const QString& password, const QString& dumpPath);

// The same call as one command-line text, each path and the password in double quotes, nothing
// escaped. It is for diagnostics only: the program is always started with the argument list, so a
// quote in a path or password cannot add or change arguments.
QString toolCommandLine(const QString& programFolder, const QString& path, const QString& password,
    const QString& dumpPath);
