#include "app/ExtractionThread.h"

#include "extract/ExtractionRun.h"
#include "extract/FileReader.h"
#include "extract/ResultColumns.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutexLocker>

// Hands the run's records over to the window's thread. A batch is announced once: records that
// come while the window has not yet taken the last batch join it.
class ExtractionThread::QueueSink : public RecordSink
{
public:
    explicit QueueSink(ExtractionThread& thread)
        : m_thread(thread)
    { }

    // The window began its table when it started the run.
    void begin(const QStringList&, int) override { }

    bool take(FileRecord record) override
    {
        if (m_thread.m_stopping)
            return false;
        bool first = false;
        {
            QMutexLocker lock(&m_thread.m_mutex);
            first = m_thread.m_records.empty();
            m_thread.m_records.push_back(std::move(record));
        }
        if (first)
            Q_EMIT m_thread.recordsReady();
        return true;
    }

    void end(const RunEnd& end) override
    {
        {
            QMutexLocker lock(&m_thread.m_mutex);
            m_thread.m_end = end;
        }
        Q_EMIT m_thread.ended();
    }

private:
    ExtractionThread& m_thread;
};

ExtractionThread::ExtractionThread(Setup setup, QObject* parent)
    : QThread(parent)
    , m_setup(std::move(setup))
{ }

ExtractionThread::~ExtractionThread()
{
    if (!isRunning())
        return;
    abandon();
    stop();
    // A question the run is waiting on is answered with nothing (abandoned), so it can end.
    while (!wait(QDeadlineTimer(10)))
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    allowToolStarts();
}

void ExtractionThread::stop()
{
    if (m_stopping.exchange(true))
        return;
    // Whatever waits for a program returns at once, and nothing more is started for this run.
    stopAllTools();
}

std::vector<FileRecord> ExtractionThread::takeRecords()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_records, {});
}

RunEnd ExtractionThread::runEnd() const
{
    QMutexLocker lock(&m_mutex);
    return m_end;
}

void ExtractionThread::onWindowThread(const std::function<void()>& call)
{
    if (m_stopping)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, &call] {
            if (!m_abandoned)
                call();
        },
        Qt::BlockingQueuedConnection);
}

void ExtractionThread::run()
{
    FileReader reader(m_setup.programFolder, m_setup.paths, m_setup.jobs, m_setup.limits);
    const ChosenColumns columns(m_setup.headers);
    QueueSink sink(*this);
    const auto password = [this](const QString& path, int refused) {
        std::optional<QString> answer;
        onWindowThread([&] { answer = m_setup.password(path, refused); });
        return answer;
    };
    const auto report
        = [this](const FailedStep& step) { onWindowThread([&] { m_setup.report(step); }); };
    ExtractionRun run(
        { m_setup.paths, columns, report, password, reader.details(), reader.tool(), sink });
    run.run();
    allowToolStarts();
}
