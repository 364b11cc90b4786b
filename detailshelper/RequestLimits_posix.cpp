#include "detailshelper/RequestLimits.h"

#include "extract/DetailsProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

std::uint64_t helperDataLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return std::uint64_t(limit.rlim_cur);
}

namespace
{
// The answers to give should the request under way be stopped, written by the signal handler,
// which may make system calls only: one for the alarm, one for the CPU-time limit, one for a file
// cut short while it is mapped (reading past its new end raises SIGBUS).
constexpr size_t kLineBytes = 256;
enum KeptAnswer
{
    OutOfTime,
    OutOfCpuTime,
    CutShort,
};
char g_keptAnswers[3][kLineBytes];
size_t g_keptAnswerSizes[3] = {};
int g_answerDescriptor = -1;

// The reader was stopped somewhere inside, so nothing it holds can be trusted: the helper gives
// the request's answer and ends. The program sends the requests behind it to a fresh helper.
void onStopped(int signalNumber)
{
    const int which = signalNumber == SIGXCPU ? OutOfCpuTime
        : signalNumber == SIGBUS              ? CutShort
                                              : OutOfTime;
    const char* at = g_keptAnswers[which];
    size_t left = g_keptAnswerSizes[which];
    while (left > 0) {
        const ssize_t written = ::write(g_answerDescriptor, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        at += written;
        left -= size_t(written);
    }
    ::_exit(1);
}

void keepAnswer(KeptAnswer which, quint64 id, const QString& message)
{
    DetailsProtocol::Answer answer;
    answer.id = id;
    answer.outOfTime = which != CutShort;
    answer.message = message;
    const QByteArray line = DetailsProtocol::answerLine(answer);
    g_keptAnswerSizes[which] = std::min(size_t(line.size()), kLineBytes);
    std::memcpy(g_keptAnswers[which], line.constData(), g_keptAnswerSizes[which]);
}

} // namespace

// An alarm at the limit, for a reader that waits or runs on, and a CPU-time limit (in the whole
// seconds the system counts) at the CPU time used so far plus the limit, for one that spins with
// the alarm held off.
struct RequestTimeLimit::State
{
    rlimit cpuBefore { RLIM_INFINITY, RLIM_INFINITY };
    bool armed = false;
};

RequestTimeLimit::RequestTimeLimit(std::FILE* out)
    : m_state(std::make_unique<State>())
{
    g_answerDescriptor = ::fileno(out);
    ::getrlimit(RLIMIT_CPU, &m_state->cpuBefore);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onStopped;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGALRM);
    sigaddset(&action.sa_mask, SIGXCPU);
    // Whatever the helper was started with, these two reach it.
    ::sigaction(SIGALRM, &action, nullptr);
    ::sigaction(SIGXCPU, &action, nullptr);
    ::sigprocmask(SIG_UNBLOCK, &action.sa_mask, nullptr);
    ::sigaction(SIGBUS, &action, nullptr);
}

RequestTimeLimit::~RequestTimeLimit() = default;

void RequestTimeLimit::arm(quint64 id, qint64 timeoutMs)
{
    keepAnswer(CutShort, id, QStringLiteral("the document was cut short while it was read"));
    m_state->armed = timeoutMs > 0;
    if (!m_state->armed)
        return;
    keepAnswer(OutOfTime, id, QStringLiteral("over its time limit"));
    keepAnswer(OutOfCpuTime, id, QStringLiteral("over its CPU-time limit"));
    rusage used {};
    ::getrusage(RUSAGE_SELF, &used);
    const double usedSeconds = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec)
        + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
    rlimit cpu = m_state->cpuBefore;
    const auto seconds = rlim_t(std::ceil(usedSeconds + double(timeoutMs) / 1000.0));
    if (cpu.rlim_max == RLIM_INFINITY || seconds < cpu.rlim_max)
        cpu.rlim_cur = seconds;
    ::setrlimit(RLIMIT_CPU, &cpu);
    itimerval alarm {};
    alarm.it_value.tv_sec = time_t(timeoutMs / 1000);
    alarm.it_value.tv_usec = suseconds_t(timeoutMs % 1000 * 1000);
    ::setitimer(ITIMER_REAL, &alarm, nullptr);
}

void RequestTimeLimit::disarm()
{
    if (!m_state->armed)
        return;
    const itimerval none {};
    ::setitimer(ITIMER_REAL, &none, nullptr);
    ::setrlimit(RLIMIT_CPU, &m_state->cpuBefore);
    m_state->armed = false;
}
