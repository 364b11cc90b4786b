#pragma once

#include <QString>

#include <stdexcept>

// A failure that a handler's step reports to the user. It carries a readable message, preferably
// the platform's own text (QFile::errorString(), strerror, qpdf's message).
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& message)
        : std::runtime_error(message.toStdString())
    { }
};

// A failure that names the step it happened in, for routines that cover several steps (opening,
// reading and parsing a file) and stop at the first that fails.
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
