/*
 * Runs pending events once the interval has passed, then restarts the clock. A negative interval
 * never pumps, and an unstarted clock pumps at once.
 */
#include "EventPump.h"

#include <QCoreApplication>

void EventPump::check()
{
    m_work = 0;
    if (m_interval < 0)
        return;
    if (m_sinceLast.isValid() && m_sinceLast.elapsed() < m_interval)
        return;
    QCoreApplication::processEvents();
    m_sinceLast.start();
}
