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
