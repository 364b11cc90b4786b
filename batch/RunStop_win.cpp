#include "batch/RunStop.h"

#include "extract/ToolProcess.h"

#include <QWinEventNotifier>

#include <atomic>

#include <windows.h>

// The console's stops come to a handler on a thread of their own: the first Ctrl+C or Ctrl+Break
// that a run can take sets an event, which the event loop sees; any other ends the program at
// once.

namespace
{
HANDLE g_wake = nullptr;
std::atomic<bool> g_stoppable { false };
std::atomic<bool> g_asked { false };

BOOL WINAPI onConsoleStop(DWORD event)
{
    // A closed console, a logoff or a shutdown ends the program as soon as this returns: only a
    // key asks the run to stop.
    const bool key = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    if (key && g_stoppable.load() && !g_asked.exchange(true)) {
        ::SetEvent(g_wake);
        return TRUE;
    }
    cleanUpForTermination();
    ::ExitProcess(RunStop::kExitStatus);
}
} // namespace

void RunStop::handleStopSignals()
{
    if (!g_wake)
        g_wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::SetConsoleCtrlHandler(onConsoleStop, TRUE);
}

RunStop::RunStop()
{
    if (!g_wake)
        return;
    m_notifier = std::make_unique<QWinEventNotifier>(g_wake);
    // A stop that comes before the run can stop waits in the event until it can.
    m_notifier->setEnabled(false);
    QObject::connect(m_notifier.get(), &QWinEventNotifier::activated, [this] {
        if (!m_stop) {
            m_notifier->setEnabled(false);
            return;
        }
        ::ResetEvent(g_wake);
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
    return -1;
}
