#pragma once

#include "core/ErrorReport.h"
#include "extract/FileRecord.h"
#include "extract/ToolProcess.h"

#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

// An extraction run on a thread of its own, so that the window answers at once whatever the run
// does. The run's programs and waits live on that thread; its records come back to the window's
// thread in batches (recordsReady, then takeRecords), and what the run asks the user (a password,
// a failed step of its own) is asked on the window's thread while the run waits for the answer.
class ExtractionThread : public QThread
{
    Q_OBJECT

public:
    struct Setup
    {
        QStringList paths;
        QStringList headers; // "Filename" first, then the chosen properties
        QString programFolder;
        ProcessLimits limits;
        int jobs = 1;
        // Called on the window's thread.
        std::function<std::optional<QString>(const QString& path, int refused)> password;
        Steps::Sink report;
    };

    explicit ExtractionThread(Setup setup, QObject* parent = nullptr);
    ~ExtractionThread() override;

    // Ends the run as soon as it can: its programs are ended, the file under way gets no record.
    // From any thread.
    void stop();
    // From now on, nothing is asked of the window's thread (it is going away): questions are
    // answered with nothing. Call on the window's thread.
    void abandon() { m_abandoned = true; }

    // The records handed over since the last call, in list order.
    std::vector<FileRecord> takeRecords();
    // How the run ended; valid once `ended` was emitted.
    RunEnd runEnd() const;

Q_SIGNALS:
    // Emitted from the run's thread; connected receivers on the window's thread get them queued.
    void recordsReady(); // once for each batch that starts when the last was taken
    void ended();

protected:
    void run() override;

private:
    class QueueSink;
    // Runs `call` on the window's thread and waits for it; nothing once abandoned.
    void onWindowThread(const std::function<void()>& call);

    Setup m_setup;
    std::atomic<bool> m_stopping { false };
    bool m_abandoned = false; // read and written on the window's thread only
    mutable QMutex m_mutex;
    std::vector<FileRecord> m_records; // under m_mutex
    RunEnd m_end; // under m_mutex
};
