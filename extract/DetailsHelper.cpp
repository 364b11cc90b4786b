#include "extract/DetailsHelper.h"

#include "core/Failure.h"
#include "core/PathJoin.h"
#include "extract/DetailsProtocol.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ToolRunner.h"

#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <climits>
#include <utility>

namespace
{
constexpr qint64 kQuickWaitMs = 5;
constexpr int kStartWaitMs = 1000;
// The helper holds each request to its time limit itself; the program's own limit comes this
// much later, for a helper that cannot (stopped, stuck in the system), so that the helper's
// normally ends the request first.
constexpr qint64 kBackstopMs = 1000;
} // namespace

QString detailsHelperProgram(const QString& programFolder)
{
    return programInFolder(programFolder, QStringLiteral("folioscope-details"));
}

DetailsHelper::DetailsHelper(QString program, ProcessLimits limits)
    : m_program(std::move(program))
    , m_limits(limits)
{
    m_clock.start();
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, [this] { checkDeadline(); });
}

DetailsHelper::~DetailsHelper()
{
    stop();
}

void DetailsHelper::stop()
{
    m_sent.clear();
    m_answers.clear();
    m_partial.clear();
    m_partialTooLong = false;
    m_deadline.stop();
    if (!m_helper)
        return;
    // Told to go by the end of its input; killed with its group if it does not.
    m_helper->process().closeWriteChannel();
    m_helper->process().waitForFinished(100);
    m_helper.reset();
}

QHash<QString, QString> DetailsHelper::read(
    const QString& path, const QStringList& fields, const QString& password)
{
    // Requests sent ahead for other files are answered, in order, before this one.
    while (!m_sent.empty()
        && (m_sent.front().path != path || m_sent.front().fields != fields
            || m_sent.front().password != password)) {
        try {
            answer();
        } catch (const Failure&) {
            // That file's failure is no concern of this one.
        }
    }
    if (m_sent.empty())
        send(path, fields, password);
    return answer();
}

void DetailsHelper::readAhead(const QString& path, const QStringList& fields)
{
    send(path, fields);
}

void DetailsHelper::send(const QString& path, const QStringList& fields, const QString& password)
{
    if (m_sent.empty() && (!m_helper || !m_helper->isRunning())) {
        m_answers.clear();
        m_partial.clear();
        m_partialTooLong = false;
        m_helper = std::make_unique<ToolProcess>(m_limits);
        QProcess& process = m_helper->process();
        process.setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { takeOutput(); });
        m_helper->start(m_program, {}, false);
    }
    const Sent sent { m_nextId++, path, fields, password };
    const bool idle = unanswered() == 0;
    m_sent.push_back(sent);
    if (idle)
        startNext();
    if (m_helper->isRunning()) {
        QProcess& process = m_helper->process();
        process.write(
            DetailsProtocol::requestLine({ sent.id, fields, path, password, m_limits.timeoutMs }));
        // Handed over now rather than when events next run; a program just started takes it
        // once it runs.
        if (process.state() == QProcess::Starting)
            process.waitForStarted(kStartWaitMs);
        process.waitForBytesWritten(0);
    }
}

size_t DetailsHelper::pending()
{
    if (m_helper && m_helper->isRunning())
        m_helper->process().waitForReadyRead(0);
    return m_sent.size() - std::min(m_sent.size(), m_answers.size());
}

void DetailsHelper::startNext()
{
    m_busySince = m_clock.elapsed();
    if (unanswered() > 0 && m_limits.timeoutMs > 0)
        m_deadline.start(int(std::min<qint64>(backstopMs(), INT_MAX)));
    else
        m_deadline.stop();
}

// The program's limit has run out for the request under way, as far as events tell: what the
// helper has written meanwhile is taken first, and only a request that is still unanswered then
// ends the helper.
void DetailsHelper::checkDeadline()
{
    if (!m_helper || !m_helper->isRunning() || unanswered() == 0)
        return;
    // Nothing seen yet of the program's start either, when events were held off since.
    QProcess& process = m_helper->process();
    if (process.state() == QProcess::Starting)
        process.waitForStarted(0);
    process.waitForReadyRead(0);
    takeOutput();
    if (unanswered() == 0)
        return;
    // A request still on its way was held up here: the helper's time starts when it gets it.
    if (process.bytesToWrite() > 0) {
        process.waitForBytesWritten(0);
        startNext();
        return;
    }
    const qint64 left = m_busySince + backstopMs() - m_clock.elapsed();
    if (left > 0)
        m_deadline.start(int(std::min<qint64>(left, INT_MAX)));
    else
        m_helper->timeOut();
}

// Keeps each answer as it comes; the time limit then counts for the next request, if any.
void DetailsHelper::takeOutput()
{
    QProcess& process = m_helper->process();
    constexpr qint64 kPiece = 1 << 20;
    while (process.isOpen() && process.bytesAvailable() > 0)
        takeBytes(process.read(std::min(process.bytesAvailable(), kPiece)));
}

// Line ends are looked for in the new bytes only, so an answer costs its length, however many
// pieces it comes in.
void DetailsHelper::takeBytes(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (!m_partialTooLong) {
            if (m_partial.size() + piece.size() > DetailsProtocol::kMaxAnswerBytes) {
                m_partialTooLong = true;
                m_partial = QByteArray();
            } else {
                m_partial.append(piece);
            }
        }
        if (end < 0)
            return;
        bytes = bytes.sliced(end + 1);
        const qint64 now = m_clock.elapsed();
        m_answers.push_back({ std::exchange(m_partial, QByteArray()),
            std::exchange(m_partialTooLong, false), now - m_busySince });
        startNext();
    }
}

QHash<QString, QString> DetailsHelper::answer()
{
    ToolProcess& helper = *m_helper;
    QProcess& process = helper.process();
    // Most answers come within a millisecond: waited for without running events, the answer
    // costs no turn of the event loop. Events are held off for a few milliseconds at most.
    QElapsedTimer quick;
    quick.start();
    while (m_answers.empty() && helper.isRunning() && quick.elapsed() < kQuickWaitMs)
        process.waitForReadyRead(int(kQuickWaitMs - quick.elapsed()) + 1);
    // The limit is judged by the timer, which runs only with events.
    if (m_answers.empty() && helper.isRunning() && unanswered() > 0
        && m_clock.elapsed() - m_busySince >= backstopMs() && m_limits.timeoutMs > 0)
        checkDeadline();
    if (m_answers.empty() && helper.isRunning()) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        while (m_answers.empty() && helper.isRunning())
            loop.exec();
    }
    // What an ended helper wrote before it ended still counts.
    if (m_answers.empty())
        takeOutput();
    const Sent sent = m_sent.front();
    m_sent.pop_front();
    std::optional<DetailsProtocol::Answer> answer;
    const bool answered = !m_answers.empty();
    if (answered) {
        const Received received = std::move(m_answers.front());
        m_answers.pop_front();
        m_lastRequestMs = received.tookMs;
        if (received.tooLong)
            throw Failure(QStringLiteral("the file details program's answer was over %1 MiB")
                              .arg(DetailsProtocol::kMaxAnswerBytes >> 20));
        answer = DetailsProtocol::parseAnswer(received.line);
    } else {
        m_lastRequestMs = m_clock.elapsed() - m_busySince;
    }
    const bool outOfTime = answer && answer->outOfTime;
    if (outOfTime)
        // The whole limit, by the helper's clock, however it looked from here.
        m_lastRequestMs = std::max(m_lastRequestMs, m_limits.timeoutMs);
    if (!answer || answer->id != sent.id || outOfTime) {
        // This request's failure; the requests sent after it go to a fresh helper. One that ran
        // out of its time ended its helper, and reads as one the program stopped.
        helper.stop();
        const QString failure = outOfTime ? timedOut()
            : answered ? QStringLiteral("the file details program gave an unreadable answer")
                       : failureOf(helper);
        const std::deque<Sent> rest = std::move(m_sent);
        m_sent.clear();
        m_answers.clear();
        m_partial.clear();
        m_partialTooLong = false;
        m_deadline.stop();
        m_helper.reset();
        for (const Sent& again : rest)
            send(again.path, again.fields, again.password);
        throw Failure(failure);
    }
    if (!answer->ok && answer->outOfMemory)
        throw HelperOutOfMemory(answer->message);
    if (!answer->ok)
        throw Failure(answer->message);
    return answer->values;
}

QString DetailsHelper::failureOf(const ToolProcess& helper) const
{
    const ToolResult ending = endingOf(helper);
    switch (ending.ending) {
    case ToolResult::Ending::TimedOut:
        return timedOut();
    case ToolResult::Ending::Crashed:
        return ending.signalNumber > 0
            ? QStringLiteral("the file details program ended by signal %1").arg(ending.signalNumber)
            : QStringLiteral("the file details program ended abnormally");
    case ToolResult::Ending::NotStarted:
        return QStringLiteral("the file details program could not be started");
    case ToolResult::Ending::Exited:
        return QStringLiteral("the file details program ended with status %1").arg(ending.exitCode);
    case ToolResult::Ending::OutOfMemory:
    case ToolResult::Ending::Failed:
        break;
    }
    return QStringLiteral("the file details program ended without an answer");
}

qint64 DetailsHelper::backstopMs() const
{
    return m_limits.timeoutMs + kBackstopMs;
}

QString DetailsHelper::timedOut() const
{
    return QStringLiteral("the file details program was stopped after %1")
        .arg(m_limits.timeoutText());
}

DocumentInfo DetailsHelper::readDocumentInfo(const QString& path, const QStringList& fields)
{
    return DetailsProtocol::detailsOf(read(path, fields.isEmpty() ? documentFields() : fields));
}

void DetailsHelper::readDocumentInfoAhead(const QString& path, const QStringList& fields)
{
    readAhead(path, fields.isEmpty() ? documentFields() : fields);
}
