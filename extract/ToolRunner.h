#pragma once

#include "extract/ToolProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the dump program is asked for one file: the document, its password (empty for none) and
// where the dump goes.
struct ToolRequest
{
    QString path;
    QString password;
    QString dumpPath;
};

// How one run of the dump program ended.
struct ToolResult
{
    enum class Ending
    {
        Exited,
        Crashed,
        NotStarted,
        // The program ran, but what it wrote was lost on the way; the message says how.
        Failed,
        // The time limit ran out and the program was killed.
        TimedOut,
    };
    Ending ending = Ending::Exited;
    // The exit code; for a program that could not be started, the code RunAndWait gives.
    int exitCode = 0;
    // The first line the program wrote on its standard error, if any.
    QString message;
    // For Crashed: the signal that ended the program, when known.
    int signalNumber = 0;
    // For TimedOut: the limit, as text ("30 s").
    QString limit {};
    // The dump, when the runner read it in hand rather than through the program: then nothing
    // is written at the request's dump path.
    std::optional<QByteArray> dump {};

    bool succeeded() const { return ending == Ending::Exited && exitCode == 0; }
};

// Why a run that did not succeed read nothing: a program stopped by its time limit or ended by a
// signal says so, with its own message, if any, in brackets; otherwise the program's own message
// when it gave one, else what is known of its end.
QString toolFailureReason(const ToolResult& result);

// Runs the metadata dump program for one file. Tests and benchmarks pass their own.
class ToolRunner
{
public:
    virtual ~ToolRunner() = default;

    // Runs the program for the request and returns when it has ended.
    virtual ToolResult run(const ToolRequest& request) = 0;
};

// The real runner: the program started with the request's arguments under the limits, waited for
// as RunAndWait waits.
class ProcessToolRunner : public ToolRunner
{
public:
    explicit ProcessToolRunner(QString program, ProcessLimits limits = {})
        : m_program(std::move(program))
        , m_limits(limits)
    { }

    ToolResult run(const ToolRequest& request) override;

private:
    QString m_program;
    ProcessLimits m_limits;
};

// The value RunAndWait adds to a start error's number.
inline constexpr int kStartErrorBase = -2147221504; // 0x80040000

// Starts the program with an argument list (no shell, nothing re-parsed), its input the null
// device and its output discarded, as a ToolProcess under the limits, and waits in a local event
// loop until it ends or its time runs out. Window events are delivered meanwhile, so the caller
// must be ready for commands to run inside this call. Returns the exit code, or kStartErrorBase
// plus the error's number when the program could not be started. Reports nothing.
int RunAndWait(const QString& program, const QStringList& arguments, ProcessLimits limits = {});

// RunAndWait in two halves, for callers that start several programs before waiting: the program
// started as RunAndWait starts it, its standard error kept, and the wait for it. Given `input`,
// the program reads it on its standard input, which is closed after it. Whatever the program
// started in its group is killed once it has ended.
std::unique_ptr<ToolProcess> StartTool(const QString& program, const QStringList& arguments,
    const QByteArray& input = {}, ProcessLimits limits = {});
// The dump program started for a request.
std::unique_ptr<ToolProcess> StartTool(
    const QString& program, const ToolRequest& request, ProcessLimits limits = {});
ToolResult WaitForTool(ToolProcess& tool);

// How a process ended, for a ToolResult: exited, crashed (with the signal), timed out or not
// started.
ToolResult EndingOf(const ToolProcess& tool);

// Deletes the file; every failure is ignored.
void DeleteFileQuietly(const QString& path);
