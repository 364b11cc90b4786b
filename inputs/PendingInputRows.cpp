/*
 * Holds paths added one at a time and passes them to the input list in a single append. This
 * happens from the pump's beforeEvents hook and once more when the object is destroyed.
 */
#include "inputs/PendingInputRows.h"

#include "core/EventPump.h"
#include "inputs/InputList.h"

PendingInputRows::PendingInputRows(InputList& list, EventPump& pump)
    : m_list(list)
    , m_pump(pump)
{
    m_pump.beforeEvents = [this] { flush(); };
}

PendingInputRows::~PendingInputRows()
{
    // The hook is cleared first, so the pump is not left holding a callback into a destroyed
    // object.
    m_pump.beforeEvents = nullptr;
    flush();
}

void PendingInputRows::flush()
{
    if (m_pending.isEmpty())
        return;
    QStringList rows;
    // Swapping empties m_pending before the list is touched, so a row added afterwards starts a
    // new batch and no row is appended twice.
    rows.swap(m_pending);
    m_list.append(rows);
}
