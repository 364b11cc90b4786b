#include "batch/RunStop.h"

#include "extract/ToolProcess.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace
{
// The pipe a signal handler writes a byte into, to wake the event loop; made once.
int g_wake[2] = { -1, -1 };
// True while a RunStop takes the first signal.
std::atomic<bool> g_stoppable { false };
std::atomic<bool> g_asked { false };

void onStopSignal(int)
{
    const int savedErrno = errno;
    if (g_stoppable.load() && !g_asked.exchange(true)) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
        errno = savedErrno;
        return;
    }
    cleanUpForTermination();
    ::_exit(RunStop::kExitStatus);
}
} // namespace

void RunStop::handleStopSignals()
{
    if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wake[0] = g_wake[1] = -1;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onStopSignal;
    // A write the signal interrupts goes on: the rows under way are still written.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&action.sa_mask, signalNumber);
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction(signalNumber, &action, nullptr);
}

RunStop::RunStop()
{
    if (g_wake[0] < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_wake[0], QSocketNotifier::Read);
    // A signal that comes before the run can stop waits in the pipe until it can.
    m_notifier->setEnabled(false);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
        if (!m_stop) {
            m_notifier->setEnabled(false);
            return;
        }
        char bytes[16];
        while (::read(g_wake[0], bytes, sizeof bytes) > 0) { }
        m_stop();
    });
    g_stoppable.store(true);
}

RunStop::~RunStop()
{
    g_stoppable.store(false);
}

void RunStop::whenAsked(std::function<void()> stop)
{
    m_stop = std::move(stop);
    if (m_notifier)
        m_notifier->setEnabled(bool(m_stop));
}

bool RunStop::asked() const
{
    return g_asked.load();
}

int RunStop::wakeDescriptor()
{
    return g_wake[0];
}
