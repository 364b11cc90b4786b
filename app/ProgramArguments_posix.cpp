/*
 * Decodes each argument after the program's name from the file system's bytes; on Unix the console
 * needs no setup.
 */
#include "app/ProgramArguments.h"

#include "core/NativePath.h"

QStringList programArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(pathFromNative(argv[i]));
    return arguments;
}

QStringList argumentsLeftByQt(int argc, char** argv)
{
    return programArguments(argc, argv);
}

void useStartingConsole()
{ }
