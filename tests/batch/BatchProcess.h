#pragma once

// Runs the built `folioscope --batch` as its own process, as a user would from a shell.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

struct BatchResult
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

struct BatchProcess
{
    // The folder it starts in; the test's own when empty.
    QString workingFolder;
    // Changes to the environment it inherits.
    std::function<void(QProcessEnvironment&)> environment;
    // Run as an unprivileged user (nobody), so that permissions apply even when the tests run
    // as root.
    bool unprivileged = false;
    // Where its standard output goes instead of the pipe the result reads.
    QString outputFile;
    // What it reads on its standard input.
    QByteArray input;
    // Another program to start in its place (one that runs the batch mode itself).
    QString program;
};

// True when the tests run as root, which reads any folder whatever its permissions.
inline bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

inline BatchResult runFolioscope(const QStringList& arguments, const BatchProcess& how = {})
{
    QProcess process;
    // No display of any kind: the batch mode must not need one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : { "QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY" })
        environment.remove(QString::fromLatin1(name));
    if (how.environment)
        how.environment(environment);
    process.setProcessEnvironment(environment);
    if (!how.workingFolder.isEmpty())
        process.setWorkingDirectory(how.workingFolder);
    if (!how.outputFile.isEmpty())
        process.setStandardOutputFile(how.outputFile);
    const QString program = how.program.isEmpty()
        ? QStringLiteral(FOLIOSCOPE_RUNTIME_DIR "/folioscope")
        : how.program;
    if (how.unprivileged && runningAsRoot())
        process.start(QStringLiteral("setpriv"),
            QStringList { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                QStringLiteral("--clear-groups"), program }
                + arguments);
    else
        process.start(program, arguments);
    process.write(how.input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    BatchResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// The error stream of a run without the summary line that ends it ("3 files, 1 could not be
// read, 0.4 s", what else it counts before the time), which must be there; its counts are checked
// when given.
inline QString beforeSummary(const QString& err, int files = -1, int failed = -1)
{
    static const QRegularExpression summary(QStringLiteral(
        "(^|\n)(\\d+) files?, (\\d+) could not be read(, [^\n]+)?, \\d+\\.\\d s\n$"));
    const QRegularExpressionMatch match = summary.match(err);
    EXPECT_TRUE(match.hasMatch()) << err.toStdString();
    if (!match.hasMatch())
        return err;
    if (files >= 0) {
        EXPECT_EQ(match.captured(2).toInt(), files) << err.toStdString();
    }
    if (failed >= 0) {
        EXPECT_EQ(match.captured(3).toInt(), failed) << err.toStdString();
    }
    return err.left(match.capturedStart() + match.captured(1).size());
}
