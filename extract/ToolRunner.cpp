#include "extract/ToolRunner.h"

#include "extract/ToolCommand.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>

QString toolFailureReason(const ToolResult& result)
{
    const auto withMessage = [&](const QString& ending) {
        return result.message.isEmpty() ? ending
                                        : QStringLiteral("%1 (%2)").arg(ending, result.message);
    };
    switch (result.ending) {
    case ToolResult::Ending::TimedOut:
        return withMessage(
            QStringLiteral("the metadata program was stopped after %1").arg(result.limit));
    case ToolResult::Ending::Crashed:
        if (result.signalNumber > 0)
            return withMessage(
                QStringLiteral("the metadata program ended by signal %1").arg(result.signalNumber));
        return result.message.isEmpty() ? QStringLiteral("the metadata program ended abnormally")
                                        : result.message;
    case ToolResult::Ending::NotStarted:
        return result.message.isEmpty()
            ? QStringLiteral("the metadata program could not be started")
            : result.message;
    case ToolResult::Ending::Failed:
        return result.message.isEmpty() ? QStringLiteral("the dump was lost") : result.message;
    case ToolResult::Ending::Exited:
        break;
    }
    return result.message.isEmpty()
        ? QStringLiteral("the metadata program ended with status %1").arg(result.exitCode)
        : result.message;
}

ToolResult ProcessToolRunner::run(const ToolRequest& request)
{
    return WaitForTool(*StartTool(m_program, request, m_limits));
}

int RunAndWait(const QString& program, const QStringList& arguments, ProcessLimits limits)
{
    const std::unique_ptr<ToolProcess> tool = StartTool(program, arguments, {}, limits);
    return WaitForTool(*tool).exitCode;
}

std::unique_ptr<ToolProcess> StartTool(const QString& program, const QStringList& arguments,
    const QByteArray& input, ProcessLimits limits)
{
    auto tool = std::make_unique<ToolProcess>(limits);
    // A program that asks for a password on its console would otherwise wait for ever.
    if (input.isEmpty())
        tool->process().setStandardInputFile(QProcess::nullDevice());
    tool->process().setStandardOutputFile(QProcess::nullDevice());
    tool->start(program, arguments);
    if (!input.isEmpty()) {
        tool->process().write(input);
        tool->process().closeWriteChannel();
    }
    return tool;
}

std::unique_ptr<ToolProcess> StartTool(
    const QString& program, const ToolRequest& request, ProcessLimits limits)
{
    return StartTool(program, toolArguments(request.path, request.password, request.dumpPath),
        toolInput(request.password), limits);
}

ToolResult WaitForTool(ToolProcess& tool)
{
    QProcess& process = tool.process();
    if (tool.isRunning()) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        while (tool.isRunning())
            loop.exec();
    }
    tool.stop();
    ToolResult result = EndingOf(tool);
    const QByteArray errors = process.readAllStandardError().trimmed();
    result.message = QString::fromUtf8(errors.split('\n').constFirst()).trimmed();
    return result;
}

ToolResult EndingOf(const ToolProcess& tool)
{
    const QProcess& process = tool.process();
    ToolResult result;
    if (tool.timedOut()) {
        result.ending = ToolResult::Ending::TimedOut;
        result.exitCode = -1;
        result.limit = tool.limits().timeoutText();
    } else if (process.error() == QProcess::FailedToStart) {
        result.ending = ToolResult::Ending::NotStarted;
        result.exitCode = kStartErrorBase + int(QProcess::FailedToStart);
    } else if (process.exitStatus() != QProcess::NormalExit) {
        result.ending = ToolResult::Ending::Crashed;
        result.exitCode = -1;
        // For a program ended by a signal, Qt gives the signal as the exit code.
        result.signalNumber = process.exitCode();
    } else {
        result.exitCode = process.exitCode();
    }
    return result;
}

void DeleteFileQuietly(const QString& path)
{
    QFile::remove(path);
}
