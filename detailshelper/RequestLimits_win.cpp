#include "detailshelper/RequestLimits.h"

#include "extract/DetailsProtocol.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <io.h>
#include <windows.h>

// On Windows a watchdog thread keeps each request's time: the reader cannot hold it off, so the
// time on the clock is the one limit, and the CPU time a request may use is bounded by it.

std::uint64_t helperDataLimit()
{
    // The limit of the job this helper was started in (see ToolProcess).
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    if (!::QueryInformationJobObject(
            nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr)
        || !(limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY))
        return 0;
    return std::uint64_t(limits.ProcessMemoryLimit);
}

namespace
{
HANDLE g_answerHandle = INVALID_HANDLE_VALUE;
// The answer for a file cut short while it is mapped; read by the exception handler.
QByteArray g_cutShortAnswer;

QByteArray answerLine(quint64 id, const QString& message, bool outOfTime)
{
    DetailsProtocol::Answer answer;
    answer.id = id;
    answer.outOfTime = outOfTime;
    answer.message = message;
    return DetailsProtocol::answerLine(answer);
}

// Gives the answer and ends the helper: the reader was stopped somewhere inside, so nothing it
// holds can be trusted. The program sends the requests behind it to a fresh helper.
[[noreturn]] void answerAndEnd(const QByteArray& line)
{
    DWORD written = 0;
    ::WriteFile(g_answerHandle, line.constData(), DWORD(line.size()), &written, nullptr);
    ::TerminateProcess(::GetCurrentProcess(), 1);
    for (;;) { }
}

// A mapped file cut short or gone under the reader (a network share that went away) makes the
// read fail with an in-page error.
LONG WINAPI onPageError(EXCEPTION_POINTERS* exception)
{
    if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_IN_PAGE_ERROR
        || g_cutShortAnswer.isEmpty())
        return EXCEPTION_CONTINUE_SEARCH;
    answerAndEnd(g_cutShortAnswer);
}
} // namespace

struct RequestTimeLimit::State
{
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    bool ending = false;
    std::chrono::steady_clock::time_point deadline;
    QByteArray outOfTime;
    std::thread watchdog;

    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!ending) {
            if (!armed) {
                changed.wait(lock);
            } else if (changed.wait_until(lock, deadline) == std::cv_status::timeout && armed
                && std::chrono::steady_clock::now() >= deadline) {
                // The lock is kept: the answer in time can no longer be written.
                answerAndEnd(outOfTime);
            }
        }
    }
};

RequestTimeLimit::RequestTimeLimit(std::FILE* out)
    : m_state(std::make_unique<State>())
{
    g_answerHandle = HANDLE(::_get_osfhandle(::_fileno(out)));
    ::AddVectoredExceptionHandler(1, onPageError);
    m_state->watchdog = std::thread([state = m_state.get()] { state->watch(); });
}

RequestTimeLimit::~RequestTimeLimit()
{
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->ending = true;
    }
    m_state->changed.notify_one();
    m_state->watchdog.join();
}

void RequestTimeLimit::arm(quint64 id, qint64 timeoutMs)
{
    g_cutShortAnswer
        = answerLine(id, QStringLiteral("the document was cut short while it was read"), false);
    const QByteArray outOfTime = answerLine(id, QStringLiteral("over its time limit"), true);
    {
        const std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->armed = timeoutMs > 0;
        m_state->outOfTime = outOfTime;
        m_state->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    m_state->changed.notify_one();
}

void RequestTimeLimit::disarm()
{
    const std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->armed = false;
}
