#pragma once

#include "core/Failure.h"

// A failure that names the step of the run it happened in, for routines that cover several steps
// (opening, reading and parsing a file) and stop at the first that fails.
class StepFailure : public Failure
{
public:
    StepFailure(int step, const QString& message)
        : Failure(message)
        , m_step(step)
    { }

    int step() const { return m_step; }

private:
    int m_step;
};
