#pragma once

#include <QStringList>

// The program's command line as paths and options, and the console the batch mode writes to.

// The arguments after the program's name: the file system's bytes on Unix (see NativePath.h),
// the command line's UTF-16 on Windows.
QStringList programArguments(int argc, char** argv);

// What is left of the arguments once the application has taken Qt's own options (-platform,
// -style, ...) out of argv. Needs the application.
QStringList argumentsLeftByQt(int argc, char** argv);

// For the batch mode, help and version. On Windows the program is a windowed one, which the
// system starts without a console: it writes to the console of the program that started it
// (folioscope.com, a command prompt, PowerShell), where its output has not been sent elsewhere,
// and its standard streams carry bytes as they are, as on Unix. Elsewhere nothing changes.
void useStartingConsole();
