#pragma once

#include <QElapsedTimer>

#include <functional>

// Lets pending window events run during a long loop on the user-interface thread, so the window
// repaints and takes commands. Calling it is cheap: events run only when the interval has passed
// since they last ran, so a loop may call it at every step.
class EventPump
{
public:
    // Uses the standard interval: 20 ms unless changed.
    EventPump();
    // A negative interval never lets events run.
    explicit EventPump(int intervalMilliseconds);

    // A pump for callers without a window: events never run.
    static EventPump never() { return EventPump(-1); }

    // Sets the interval of pumps made from now on without one of their own. Tests set 0, so that
    // events run at every call and commands can be issued in the middle of a short walk.
    static void setStandardInterval(int milliseconds);

    void operator()();
    // Runs pending events when the interval has passed, reading the clock at every call: for a
    // loop whose steps may each take long.
    void whenDue();
    // Runs pending events now, whatever the time.
    void pumpNow();

    // Called just before events run, for example to show what the loop has gathered so far.
    std::function<void()> beforeEvents;

private:
    int m_interval;
    unsigned m_calls = 0;
    QElapsedTimer m_sinceLast;
};
