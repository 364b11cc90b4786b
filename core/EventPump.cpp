#include "core/EventPump.h"

#include <QCoreApplication>

namespace
{
int standardInterval = 20;
} // namespace

EventPump::EventPump()
    : EventPump(standardInterval)
{ }

void EventPump::setStandardInterval(int milliseconds)
{
    standardInterval = milliseconds;
}

EventPump::EventPump(int intervalMilliseconds)
    : m_interval(intervalMilliseconds)
{
    m_sinceLast.start();
}

void EventPump::operator()()
{
    if (m_interval < 0)
        return;
    // Reading the clock at every cell of a large table costs more than the cell; with an
    // interval, looking every few calls is as good.
    if (m_interval > 0 && (++m_calls & 15u) != 0)
        return;
    if (m_sinceLast.elapsed() >= m_interval)
        pumpNow();
}

void EventPump::whenDue()
{
    if (m_interval >= 0 && m_sinceLast.elapsed() >= m_interval)
        pumpNow();
}

void EventPump::pumpNow()
{
    if (m_interval < 0)
        return;
    if (beforeEvents)
        beforeEvents();
    QCoreApplication::processEvents();
    m_sinceLast.restart();
}
