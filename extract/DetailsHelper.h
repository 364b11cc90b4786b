#pragma once

#include "core/Failure.h"
#include "extract/PdfDocumentInfo.h"
#include "extract/ToolProcess.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

// A request the helper gave up on at its memory limit; the message says so, with the limit.
class HelperOutOfMemory : public Failure
{
public:
    using Failure::Failure;
};

// The file details helper beside the executable ("folioscope-details").
QString detailsHelperProgram(const QString& programFolder);

// Reads documents in the file details helper, a process of its own, so that no document is ever
// parsed in the program itself: whatever a file does to the reader (take for ever, exhaust
// memory, crash it) costs only that file's details. One helper serves file after file (see
// DetailsProtocol); each request runs under the time limit, the helper's data under the memory
// limit, in its own process group. The helper holds each request to the time limit itself and
// ends when one runs over it; a helper that cannot (stopped, stuck) is killed with its group
// shortly after the limit. Either way, and for a helper that dies or stops answering, the
// request fails, and the requests sent after it go to a fresh helper.
//
// The helper's answers are taken as they come, each byte looked at once, and an answer longer
// than DetailsProtocol::kMaxAnswerBytes fails its request without being kept.
//
// Waits in a local event loop, like waitForTool: window events are delivered meanwhile.
//
// A caller that knows the next files may send their requests ahead (readAhead), so the helper
// reads them while the caller does other work; read() then takes the answer sent ahead. The time
// limit counts for each request from when the helper starts on it.
class DetailsHelper
{
public:
    explicit DetailsHelper(QString program, ProcessLimits limits = {});
    ~DetailsHelper();
    DetailsHelper(const DetailsHelper&) = delete;
    DetailsHelper& operator=(const DetailsHelper&) = delete;

    // The values of the named fields the helper has for the file; a field without a value is
    // absent. Throws Failure when the helper could not answer: "the file details program was
    // stopped after 30 s", "… ended by signal 11", "… could not be started", or the helper's own
    // message; HelperOutOfMemory for a request that ran into the memory limit. Answers to
    // requests sent ahead for other files are dropped. A protected document is opened with the
    // password, when one is given; it goes to the helper with the request, on its input.
    QHash<QString, QString> read(
        const QString& path, const QStringList& fields, const QString& password = {});

    // Sends the request now, without waiting for its answer.
    void readAhead(const QString& path, const QStringList& fields);

    // read() in two halves, for callers that keep several helpers at work: the request handed
    // over now (a helper started if none runs), and the wait for the answer to the oldest
    // request not yet taken.
    void send(const QString& path, const QStringList& fields, const QString& password = {});
    QHash<QString, QString> receive() { return answer(); }
    // The requests sent that the helper has not answered yet, as far as can be seen without
    // waiting.
    size_t pending();
    // How long the helper worked on the request last received, answered or not, in milliseconds.
    qint64 lastRequestMs() const { return m_lastRequestMs; }

    // The named document fields of the file (every one when none are named), read by the
    // helper; a DocumentReader for LocalFileDetails.
    DocumentInfo readDocumentInfo(const QString& path, const QStringList& fields = {});
    void readDocumentInfoAhead(const QString& path, const QStringList& fields = {});

    // Ends the helper, if one runs.
    void stop();

private:
    struct Sent
    {
        quint64 id = 0;
        QString path;
        QStringList fields;
        QString password;
    };
    struct Received
    {
        QByteArray line; // without its end
        bool tooLong = false;
        qint64 tookMs = 0;
    };

    void takeOutput();
    void takeBytes(QByteArrayView bytes);
    // The helper begins the next request now, if it has one; the time limit counts for it.
    void startNext();
    void checkDeadline();
    size_t unanswered() const { return m_sent.size() - std::min(m_sent.size(), m_answers.size()); }
    // The answer to the oldest request sent; throws Failure as read() does.
    QHash<QString, QString> answer();
    QString failureOf(const ToolProcess& helper) const;
    // Why a request that ran over its time limit failed: "… was stopped after 30 s".
    QString timedOut() const;
    // When the program stops a request the helper has not answered, in milliseconds from its start.
    qint64 backstopMs() const;

    QString m_program;
    ProcessLimits m_limits;
    std::unique_ptr<ToolProcess> m_helper;
    quint64 m_nextId = 1;
    std::deque<Sent> m_sent; // not yet taken by read(), oldest first
    std::deque<Received> m_answers; // answers received, oldest first
    QByteArray m_partial; // the answer being received
    bool m_partialTooLong = false;
    // When the helper began the oldest request it has not answered, on m_clock.
    QElapsedTimer m_clock;
    qint64 m_busySince = 0;
    QTimer m_deadline;
    qint64 m_lastRequestMs = 0;
};
