#include "extract/ToolRunner.h"

#include "core/NativePath.h"
#include "core/PathJoin.h"
#include "core/TempFolder.h"
#include "dumptool/DumpError.h"
#include "extract/DetailsProtocol.h"
#include "extract/ToolCommand.h"

#include "core/Failure.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <climits>
#include <csignal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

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
    case ToolResult::Ending::OutOfMemory:
        return result.message;
    case ToolResult::Ending::Exited:
        break;
    }
    return result.message.isEmpty()
        ? QStringLiteral("the metadata program ended with status %1").arg(result.exitCode)
        : result.message;
}

bool needsPassword(const ToolResult& result)
{
    return result.ending == ToolResult::Ending::Exited && result.exitCode == DumpPasswordRequired;
}

DumpProgram::DumpProgram(QString program, ProcessLimits limits)
    : m_program(std::move(program))
    , m_limits(limits)
{ }

DumpProgram::~DumpProgram() = default;

// The dumps go into a folder of the run's own that only this user can enter, so no one else can
// plant or link a file where a dump is read. The program is given a path into it, which it
// resolves itself; this process reads and removes the dumps only through the folder's
// descriptor. The path is checked to lead to that folder before each program starts and before
// its dump is read back, so a folder renamed away and another put in its place costs its files
// their dumps and is never read from. What remains: a folder swapped between these checks and
// put back has that one file's dump written into the other folder, never read from it. Only
// someone who may rename entries of a folder above ours could do that: privateTempFolder() takes
// no folder where another user could, but the folders above it are not looked at.
QString DumpProgram::dumpPath(int slot, QString& failure)
{
    if (!m_folder && m_folderFailure.isEmpty()) {
        const QString base = privateTempFolder();
        m_folder
            = std::make_unique<GuardedTemporaryDir>(base + QStringLiteral("/folioscope-XXXXXX"));
        if (!m_folder->isValid()) {
            m_folderFailure = QStringLiteral("no folder for the dump in %1: %2")
                                  .arg(base, m_folder->errorString());
            m_folder.reset();
        }
    }
    if (m_folder && !m_folder->stillAtItsPath())
        m_folderFailure = movedFolder();
    failure = m_folderFailure;
    return failure.isEmpty() ? m_folder->filePath(dumpName(slot)) : QString();
}

QString DumpProgram::dumpName(int slot)
{
    return QString::number(slot) + QStringLiteral(".txt");
}

QString DumpProgram::movedFolder() const
{
    return QStringLiteral("the folder for the dumps, %1, was moved or replaced")
        .arg(m_folder->path());
}

void DumpProgram::removeDump(const QString& dumpPath)
{
    if (m_folder)
        m_folder->removeFile(QFileInfo(dumpPath).fileName());
}

// A program's arguments are handed over as text, which cannot hold a name's bytes that are not
// text: such a file is given by a link in the dump folder, which holds its bytes.
QString DumpProgram::givenPath(const QString& path, const QString& dumpPath) const
{
    if (!holdsRawBytes(path) || !m_folder)
        return path;
    QString target = path;
#ifdef Q_OS_UNIX
    if (!QDir::isAbsolutePath(target)) {
        char folder[PATH_MAX];
        if (::getcwd(folder, sizeof folder))
            target = joinFolderAndName(pathFromNative(folder), path);
    }
#endif
    const QString link = QFileInfo(dumpPath).completeBaseName() + QStringLiteral(".pdf");
    return m_folder->makeLink(link, nativePath(target)) ? m_folder->filePath(link) : path;
}

std::unique_ptr<ToolProcess> DumpProgram::start(const QString& path, const QString& dumpPath)
{
    removeDump(dumpPath);
    return startTool(
        m_program, toolArguments(givenPath(path, dumpPath), QString(), dumpPath), {}, m_limits);
}

ToolResult DumpProgram::finish(
    ToolProcess& started, const QString& dumpPath, const ToolRequest& request)
{
    ToolResult result = waitForTool(started);
    if (needsPassword(result) && !request.password.isEmpty()) {
        removeDump(dumpPath);
        result = waitForTool(*startTool(m_program,
            toolArguments(givenPath(request.path, dumpPath), request.password, dumpPath),
            toolInput(request.password), m_limits, m_spentMs + started.elapsedMs()));
    }
    return take(std::move(result), dumpPath);
}

ToolResult DumpProgram::run(const ToolRequest& request, bool passwordFirst, qint64 spentMs)
{
    QString failure;
    const QString dump = dumpPath(-1, failure);
    if (dump.isEmpty())
        return noFolder(1);
    if (passwordFirst && !request.password.isEmpty()) {
        removeDump(dump);
        ToolResult result = waitForTool(*startTool(m_program,
            toolArguments(givenPath(request.path, dump), request.password, dump),
            toolInput(request.password), m_limits, spentMs));
        return take(std::move(result), dump);
    }
    m_spentMs = spentMs;
    removeDump(dump);
    std::unique_ptr<ToolProcess> started = startTool(m_program,
        toolArguments(givenPath(request.path, dump), QString(), dump), {}, m_limits, spentMs);
    ToolResult result = finish(*started, dump, request);
    m_spentMs = 0;
    return result;
}

// Reads the dump the program left, if any, and removes it: the next file never finds it.
ToolResult DumpProgram::take(ToolResult result, const QString& dumpPath)
{
    if (!m_folder)
        return noFolder(result.exitCode);
    const QString name = QFileInfo(dumpPath).fileName();
    if (!m_folder->stillAtItsPath()) {
        m_folder->removeFile(name);
        m_folderFailure = movedFolder();
        return noFolder(result.exitCode);
    }
    try {
        result.dump = m_folder->readFile(name, DetailsProtocol::kMaxDumpBytes,
            QStringLiteral("the dump is over %1 MiB").arg(DetailsProtocol::kMaxDumpBytes >> 20));
    } catch (const Failure& e) {
        result = { ToolResult::Ending::Failed, result.exitCode, QString::fromUtf8(e.what()) };
    }
    m_folder->removeFile(name);
    return result;
}

ToolResult DumpProgram::noFolder(int exitCode) const
{
    ToolResult result { ToolResult::Ending::Failed, exitCode, m_folderFailure };
    result.ofTheRun = true;
    return result;
}

std::unique_ptr<ToolProcess> startTool(const QString& program, const QStringList& arguments,
    const QByteArray& input, ProcessLimits limits, qint64 spentMs)
{
    auto tool = std::make_unique<ToolProcess>(limits);
    tool->spendBeforeStart(spentMs);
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

ToolResult waitForTool(ToolProcess& tool)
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
    // A program that was never started (the run stopped, its time used up) said nothing.
    const QByteArray errors
        = process.isOpen() ? process.readAllStandardError().trimmed() : QByteArray();
    const qsizetype end = errors.indexOf('\n');
    return endingWithMessage(
        tool, QString::fromUtf8(end < 0 ? errors : errors.first(end)).trimmed());
}

ToolResult endingWithMessage(const ToolProcess& tool, const QString& message)
{
    ToolResult result = endingOf(tool);
    result.message = message;
    const bool saysSo = message.endsWith(QStringLiteral("out of memory"))
        || (result.ending == ToolResult::Ending::Crashed && result.signalNumber == SIGABRT
            && message.contains(QStringLiteral("std::bad_alloc")));
    if (saysSo && result.ending != ToolResult::Ending::TimedOut && !result.succeeded()) {
        result.ending = ToolResult::Ending::OutOfMemory;
        result.message = outOfMemoryReason(tool.limits().dataBytes);
    }
    return result;
}

ToolResult endingOf(const ToolProcess& tool)
{
    const QProcess& process = tool.process();
    ToolResult result;
    if (tool.timedOut()) {
        result.ending = ToolResult::Ending::TimedOut;
        result.exitCode = -1;
        result.limit = tool.limits().timeoutText();
    } else if (tool.refused() || process.error() == QProcess::FailedToStart) {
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
