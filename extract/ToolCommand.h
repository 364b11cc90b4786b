#pragma once

#include <QString>
#include <QStringList>

// The metadata dump program beside the executable.
QString toolProgram(const QString& programFolder);

// The dump program's arguments: the path, "dumpdata", "output" and the dump path; with a password
// the path is passed as A=path and the password as "input_pw" A=PROMPT, which has the program read
// it from its standard input (see toolInput), so it never shows in a process list.
QStringList toolArguments(const QString& path, const QString& password, const QString& dumpPath);

// What the dump program reads on its standard input: the password and a line end, or nothing.
QByteArray toolInput(const QString& password);
