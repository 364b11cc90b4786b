#pragma once

#include <QStringList>

class EventPump;
class InputList;

// Gathers the rows an adding operation produces and appends them to the input list in batches:
// whenever the pump is about to let events run (so the window shows the rows so far and a command
// run in between sees every row gathered before it), and at the end. Appending a batch at once
// spares the view one insertion per row; the rows keep their order.
class PendingInputRows
{
public:
    PendingInputRows(InputList& list, EventPump& pump);
    ~PendingInputRows();
    PendingInputRows(const PendingInputRows&) = delete;
    PendingInputRows& operator=(const PendingInputRows&) = delete;

    void add(const QString& path) { m_pending.append(path); }
    void flush();

private:
    InputList& m_list;
    EventPump& m_pump;
    QStringList m_pending;
};
