#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

// Lets pending window events run now and then during a long rendering or export, so the window
// repaints and stays responsive. Pumping goes by elapsed time rather than per cell: the clock is
// read only after a batch of work, and events run when the interval has passed since the last
// pump. The first check pumps at once.
//
// A default-made pump never pumps, for callers without a window.
class EventPump
{
public:
    EventPump() = default;
    static EventPump every(int intervalMs) { return EventPump(intervalMs); }
    // The interval the window's long operations use.
    static EventPump forWindow() { return EventPump(20); }

    // Counts one cell of `size` characters.
    void tick(qsizetype size = 0)
    {
        m_work += size + kCellCost;
        if (m_work >= kCheckEvery)
            check();
    }

private:
    explicit EventPump(int intervalMs)
        : m_interval(intervalMs)
    {
    }
    void check();

    static constexpr qsizetype kCellCost = 16;
    static constexpr qsizetype kCheckEvery = 8192;

    int m_interval = -1;
    qsizetype m_work = 0;
    QElapsedTimer m_sinceLast;
};
