#pragma once

#include <functional>
#include <memory>

#ifdef _WIN32
class QWinEventNotifier;
#else
class QSocketNotifier;
#endif

// What SIGINT, SIGTERM and SIGHUP do to a batch run (on Windows: Ctrl+C, Ctrl+Break, and the
// console window closed, the user logging off or the system shutting down). Once handled
// (handleStopSignals()), a signal kills the programs the run started, removes its private folders
// and ends the program at once, with exit status 4. While a RunStop exists, the first signal
// instead asks the run to stop: the run ends its programs, keeps the files it finished and writes
// their rows, and ends with the same status; a second signal ends it at once as before.
class RunStop
{
public:
    static constexpr int kExitStatus = 4;

    // Replaces what the signals do for the rest of the program's life.
    static void handleStopSignals();

    RunStop();
    ~RunStop();
    RunStop(const RunStop&) = delete;
    RunStop& operator=(const RunStop&) = delete;

    // Called from the event loop when a signal asks the run to stop, also for one that came
    // before; nothing to forget it.
    void whenAsked(std::function<void()> stop);
    // True once a signal asked the run to stop.
    bool asked() const;
    // A descriptor that becomes readable when a signal asks the run to stop (-1 when there is
    // none, as on Windows), for what waits outside the event loop.
    static int wakeDescriptor();

private:
    std::function<void()> m_stop;
#ifdef _WIN32
    std::unique_ptr<QWinEventNotifier> m_notifier;
#else
    std::unique_ptr<QSocketNotifier> m_notifier;
#endif
};
