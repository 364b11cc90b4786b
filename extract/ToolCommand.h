#pragma once

#include <QString>
#include <QStringList>

// The metadata dump program beside the executable.
QString toolProgram(const QString& programFolder);

// The dump program's arguments: the path, "dumpdata", "output" and the dump path; with a password
// the path and password are passed as A=path and "input_pw" A=password.
QStringList toolArguments(const QString& path, const QString& password, const QString& dumpPath);
