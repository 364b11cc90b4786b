#include "extract/ToolRunner.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>

int ProcessToolRunner::run(const QString& program, const QStringList& arguments)
{
    return RunAndWait(program, arguments);
}

int RunAndWait(const QString& program, const QStringList& arguments, QByteArray* errorOutput)
{
    const std::unique_ptr<QProcess> process = StartTool(program, arguments, errorOutput != nullptr);
    return WaitForTool(*process, errorOutput);
}

std::unique_ptr<QProcess> StartTool(
    const QString& program, const QStringList& arguments, bool keepErrors)
{
    auto process = std::make_unique<QProcess>();
    // A program that asks for a password on its console would otherwise wait for ever.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    if (!keepErrors)
        process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    return process;
}

int WaitForTool(QProcess& process, QByteArray* errorOutput)
{
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    while (process.state() != QProcess::NotRunning)
        loop.exec();
    if (errorOutput)
        *errorOutput = process.readAllStandardError();
    if (process.error() == QProcess::FailedToStart)
        return kStartErrorBase + int(QProcess::FailedToStart);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void DeleteFileQuietly(const QString& path)
{
    QFile::remove(path);
}
