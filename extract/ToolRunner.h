#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

// Runs the metadata dump program. Tests and benchmarks pass their own.
class ToolRunner
{
public:
    virtual ~ToolRunner() = default;

    // Starts the program with the arguments and returns when it has ended: its exit code, or the
    // start error's code as RunAndWait gives it.
    virtual int run(const QString& program, const QStringList& arguments) = 0;
};

// The real runner: RunAndWait.
class ProcessToolRunner : public ToolRunner
{
public:
    int run(const QString& program, const QStringList& arguments) override;
};

// The value RunAndWait adds to a start error's number.
inline constexpr int kStartErrorBase = -2147221504; // 0x80040000

// Starts the program with an argument list (no shell, nothing re-parsed), its input the null
// device and its output discarded, and waits in a local event loop until it ends, however long
// that takes. Window events are delivered meanwhile, so the caller must be ready for commands to
// run inside this call. Returns the exit code, or kStartErrorBase plus the error's number when the
// program could not be started. Reports nothing. When `errorOutput` is given, it receives what
// the program wrote on its standard error.
int RunAndWait(
    const QString& program, const QStringList& arguments, QByteArray* errorOutput = nullptr);

// RunAndWait in two halves, for callers that start several programs before waiting: the program
// started as RunAndWait starts it (its standard error kept when asked), and the wait for it.
std::unique_ptr<QProcess> StartTool(
    const QString& program, const QStringList& arguments, bool keepErrors);
int WaitForTool(QProcess& process, QByteArray* errorOutput = nullptr);

// Deletes the file; every failure is ignored.
void DeleteFileQuietly(const QString& path);
