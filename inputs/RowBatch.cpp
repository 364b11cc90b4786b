/*
 * Passes pending rows to the input list in one append, both from the pump's beforeEvents hook and
 * at destruction. The destructor removes the hook before its final flush.
 */
#include "inputs/RowBatch.h"

#include "core/EventPump.h"
#include "inputs/InputList.h"

RowBatch::RowBatch(InputList& list, EventPump& pump)
    : m_list(list)
    , m_pump(pump)
{
    m_pump.beforeEvents = [this] { flush(); };
}

RowBatch::~RowBatch()
{
    m_pump.beforeEvents = nullptr;
    flush();
}

void RowBatch::flush()
{
    if (m_pending.isEmpty())
        return;
    QStringList rows;
    rows.swap(m_pending);
    m_list.append(rows);
}
