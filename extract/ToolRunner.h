#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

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
    };
    Ending ending = Ending::Exited;
    // The exit code; for a program that could not be started, the code RunAndWait gives.
    int exitCode = 0;
    // The first line the program wrote on its standard error, if any.
    QString message;

    bool succeeded() const { return ending == Ending::Exited && exitCode == 0; }
};

// Why a run that did not succeed read nothing: the program's own message when it gave one,
// otherwise what is known of its end.
QString toolFailureReason(const ToolResult& result);

// Runs the metadata dump program for one file. Tests and benchmarks pass their own.
class ToolRunner
{
public:
    virtual ~ToolRunner() = default;

    // Runs the program for the request and returns when it has ended.
    virtual ToolResult run(const ToolRequest& request) = 0;
};

// The real runner: the program started with the request's arguments, waited for with RunAndWait.
class ProcessToolRunner : public ToolRunner
{
public:
    explicit ProcessToolRunner(QString program)
        : m_program(std::move(program))
    { }

    ToolResult run(const ToolRequest& request) override;

private:
    QString m_program;
};

// The value RunAndWait adds to a start error's number.
inline constexpr int kStartErrorBase = -2147221504; // 0x80040000

// Starts the program with an argument list (no shell, nothing re-parsed), its input the null
// device and its output discarded, and waits in a local event loop until it ends, however long
// that takes. Window events are delivered meanwhile, so the caller must be ready for commands to
// run inside this call. Returns the exit code, or kStartErrorBase plus the error's number when the
// program could not be started. Reports nothing.
int RunAndWait(const QString& program, const QStringList& arguments);

// RunAndWait in two halves, for callers that start several programs before waiting: the program
// started as RunAndWait starts it, its standard error kept, and the wait for it. Given `input`,
// the program reads it on its standard input, which is closed after it.
std::unique_ptr<QProcess> StartTool(
    const QString& program, const QStringList& arguments, const QByteArray& input = {});
// The dump program started for a request.
std::unique_ptr<QProcess> StartTool(const QString& program, const ToolRequest& request);
ToolResult WaitForTool(QProcess& process);

// Deletes the file; every failure is ignored.
void DeleteFileQuietly(const QString& path);
