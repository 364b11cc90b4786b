#pragma once

// Runs the built dump program as a separate process, in a folder of its own.
#include "tests/dumptool/TestDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

struct ToolRun
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

class DumpProgram : public ::testing::Test
{
protected:
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    std::string document(const char* name, const std::string& bytes) const
    {
        writeBytes(path(name), bytes);
        return path(name);
    }

    // Runs the program with the input on its standard input, which is then closed; with a
    // limit, the program's data segment (RLIMIT_DATA) may grow to that many bytes only.
    ToolRun run(const std::vector<std::string>& arguments, const QByteArray& input = {},
        rlim_t dataLimit = RLIM_INFINITY) const
    {
        QStringList list;
        for (const auto& argument : arguments)
            list << QString::fromStdString(argument);
        QProcess process;
        if (dataLimit != RLIM_INFINITY) {
            process.setChildProcessModifier([dataLimit] {
                const rlimit limit { dataLimit, dataLimit };
                ::setrlimit(RLIMIT_DATA, &limit);
            });
        }
        process.start(QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/pdftk"), list);
        EXPECT_TRUE(process.waitForStarted());
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(20000));
        return ToolRun { process.exitCode(), process.exitStatus() == QProcess::CrashExit,
            process.readAllStandardOutput(), process.readAllStandardError() };
    }

    QByteArray readResult() const
    {
        QFile dumpFile(QString::fromStdString(path("result.txt")));
        return dumpFile.open(QIODevice::ReadOnly) ? dumpFile.readAll() : QByteArray();
    }

    // Dumps to a file, as the extraction run does, and returns the file's text.
    QByteArray dump(const std::string& file, ToolRun* result = nullptr) const
    {
        QFile::remove(QString::fromStdString(path("result.txt")));
        const ToolRun done = run({ file, "dumpdata", "output", path("result.txt") });
        if (result)
            *result = done;
        return readResult();
    }

    QByteArray dumpWithPassword(
        const std::string& file, const std::string& password, ToolRun* result) const
    {
        const std::string out = path("result.txt");
        QFile::remove(QString::fromStdString(out));
        *result = run({ "A=" + file, "input_pw", "A=" + password, "dumpdata", "output", out });
        return readResult();
    }

    bool onlyResultLeft() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files).filter("result").size() <= 1;
    }

    QTemporaryDir m_dir;
};
