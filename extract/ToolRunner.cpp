#include "extract/ToolRunner.h"

#include "extract/ToolCommand.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>

QString toolFailureReason(const ToolResult& result)
{
    if (!result.message.isEmpty())
        return result.message;
    switch (result.ending) {
    case ToolResult::Ending::NotStarted:
        return QStringLiteral("the metadata program could not be started");
    case ToolResult::Ending::Crashed:
        return QStringLiteral("the metadata program ended abnormally");
    case ToolResult::Ending::Failed:
        return QStringLiteral("the dump was lost");
    case ToolResult::Ending::Exited:
        break;
    }
    return QStringLiteral("the metadata program ended with status %1").arg(result.exitCode);
}

ToolResult ProcessToolRunner::run(const ToolRequest& request)
{
    return WaitForTool(*StartTool(m_program, request));
}

int RunAndWait(const QString& program, const QStringList& arguments)
{
    const std::unique_ptr<QProcess> process = StartTool(program, arguments);
    return WaitForTool(*process).exitCode;
}

std::unique_ptr<QProcess> StartTool(
    const QString& program, const QStringList& arguments, const QByteArray& input)
{
    auto process = std::make_unique<QProcess>();
    // A program that asks for a password on its console would otherwise wait for ever.
    if (input.isEmpty())
        process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!input.isEmpty()) {
        process->write(input);
        process->closeWriteChannel();
    }
    return process;
}

std::unique_ptr<QProcess> StartTool(const QString& program, const ToolRequest& request)
{
    return StartTool(program, toolArguments(request.path, request.password, request.dumpPath),
        toolInput(request.password));
}

ToolResult WaitForTool(QProcess& process)
{
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    while (process.state() != QProcess::NotRunning)
        loop.exec();
    ToolResult result;
    const QByteArray errors = process.readAllStandardError().trimmed();
    result.message = QString::fromUtf8(errors.split('\n').constFirst()).trimmed();
    if (process.error() == QProcess::FailedToStart) {
        result.ending = ToolResult::Ending::NotStarted;
        result.exitCode = kStartErrorBase + int(QProcess::FailedToStart);
    } else if (process.exitStatus() != QProcess::NormalExit) {
        result.ending = ToolResult::Ending::Crashed;
        result.exitCode = -1;
    } else {
        result.exitCode = process.exitCode();
    }
    return result;
}

void DeleteFileQuietly(const QString& path)
{
    QFile::remove(path);
}
