#include "extract/DetailsHelper.h"

#include "core/Failure.h"
#include "core/PathJoin.h"
#include "extract/DetailsProtocol.h"
#include "extract/ToolRunner.h"

#include <QElapsedTimer>
#include <QEventLoop>

namespace
{
constexpr qint64 kQuickWaitMs = 5;
}

QString detailsHelperProgram(const QString& programFolder)
{
#ifdef Q_OS_WIN
    return joinFolderAndName(programFolder, QStringLiteral("folioscope-details.exe"));
#else
    return joinFolderAndName(programFolder, QStringLiteral("folioscope-details"));
#endif
}

DetailsHelper::DetailsHelper(QString program, ProcessLimits limits)
    : m_program(std::move(program))
    , m_limits(limits)
{ }

DetailsHelper::~DetailsHelper()
{
    stop();
}

void DetailsHelper::stop()
{
    if (!m_helper)
        return;
    // Told to go by the end of its input; killed with its group if it does not.
    m_helper->process().closeWriteChannel();
    m_helper->process().waitForFinished(100);
    m_helper.reset();
}

QHash<QString, QString> DetailsHelper::read(const QString& path, const QStringList& fields)
{
    if (!m_helper || !m_helper->isRunning()) {
        m_helper = std::make_unique<ToolProcess>(m_limits);
        m_helper->process().setStandardErrorFile(QProcess::nullDevice());
        m_helper->start(m_program, {}, false);
    }
    ToolProcess& helper = *m_helper;
    QProcess& process = helper.process();
    const quint64 id = m_nextId++;
    helper.startDeadline();
    if (helper.isRunning()) {
        process.write(DetailsProtocol::requestLine({ id, fields, path }));
        // Handed over now rather than when events next run.
        process.waitForBytesWritten(0);
    }
    // Most answers come within a millisecond: waited for without running events, the answer
    // costs no turn of the event loop. Events are held off for a few milliseconds at most.
    QElapsedTimer quick;
    quick.start();
    while (helper.isRunning() && !process.canReadLine() && quick.elapsed() < kQuickWaitMs)
        process.waitForReadyRead(int(kQuickWaitMs - quick.elapsed()) + 1);
    if (helper.isRunning() && !process.canReadLine()) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        while (helper.isRunning() && !process.canReadLine())
            loop.exec();
    }
    helper.stopDeadline();
    std::optional<DetailsProtocol::Answer> answer;
    const bool answered = process.canReadLine();
    if (answered)
        answer = DetailsProtocol::parseAnswer(process.readLine());
    if (!answer || answer->id != id) {
        helper.stop();
        const QString failure = answered
            ? QStringLiteral("the file details program gave an unreadable answer")
            : failureOf(helper);
        m_helper.reset();
        throw Failure(failure);
    }
    if (!answer->ok)
        throw Failure(answer->message);
    return answer->values;
}

QString DetailsHelper::failureOf(const ToolProcess& helper) const
{
    const ToolResult ending = EndingOf(helper);
    switch (ending.ending) {
    case ToolResult::Ending::TimedOut:
        return QStringLiteral("the file details program was stopped after %1").arg(ending.limit);
    case ToolResult::Ending::Crashed:
        return ending.signalNumber > 0
            ? QStringLiteral("the file details program ended by signal %1").arg(ending.signalNumber)
            : QStringLiteral("the file details program ended abnormally");
    case ToolResult::Ending::NotStarted:
        return QStringLiteral("the file details program could not be started");
    case ToolResult::Ending::Exited:
        return QStringLiteral("the file details program ended with status %1").arg(ending.exitCode);
    case ToolResult::Ending::Failed:
        break;
    }
    return QStringLiteral("the file details program ended without an answer");
}

DocumentInfo DetailsHelper::readDocumentInfo(const QString& path)
{
    using namespace DetailsProtocol;
    const QHash<QString, QString> values = read(path, { Title, Author, Subject, Keywords });
    return { values.value(Title), values.value(Author), values.value(Subject),
        values.value(Keywords) };
}
