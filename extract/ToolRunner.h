#pragma once

#include "extract/DetailsProtocol.h"
#include "extract/ToolProcess.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the dump program is asked for one file: the document and its password (empty for none).
// The password is offered only to a document that asks for one.
struct ToolRequest
{
    QString path;
    QString password;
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
        // The program ran into its memory limit and gave up; the message says which limit.
        OutOfMemory,
    };
    Ending ending = Ending::Exited;
    // The exit code; for a program that could not be started, kStartErrorBase plus the
    // error's number.
    int exitCode = 0;
    // The first line the program wrote on its standard error, if any.
    QString message;
    // For Crashed: the signal that ended the program, when known.
    int signalNumber = 0;
    // For TimedOut: the limit, as text ("30 s").
    QString limit {};
    // The dump, when the program gave one.
    std::optional<QByteArray> dump {};
    // In place of a dump: the dump's values as a file details helper read them, typed.
    std::optional<DetailsProtocol::SummaryValues> summary {};
    // The document details (by DetailsProtocol field: title, author, subject, keywords, dates)
    // read with the password of a file read again with it (ToolRunner::readAgain); the details
    // taken before the file's turn had none of a protected document.
    DocumentInfo details {};
    // The header's version text, read by a file details helper from the bytes it read the
    // document from, or why the header holds none (versionFailure); neither when the result does
    // not say, and the run reads the header itself.
    std::optional<QString> version {};
    QString versionFailure {};
    // For Failed: the reason is the run's, not the file's (the dump program has no folder to
    // write into), and every file from here on gets the same.
    bool ofTheRun = false;

    bool succeeded() const { return ending == Ending::Exited && exitCode == 0; }
};

// Why a run that did not succeed read nothing: a program stopped by its time limit or ended by a
// signal says so, with its own message, if any, in brackets; one that ran out of memory says that
// and its limit, whatever it said; otherwise the program's own message when it gave one, else what
// is known of its end.
QString toolFailureReason(const ToolResult& result);

// Reads the metadata dump of one file. Tests and benchmarks pass their own.
class ToolRunner
{
public:
    virtual ~ToolRunner() = default;

    // Reads the file's dump and returns when it is done.
    virtual ToolResult run(const ToolRequest& request) = 0;

    // Reads a file that said it needs a password again, with the request's password: its dump and
    // its document details (ToolResult::details), both read with it. The file is not counted as
    // the next one of the run, and what was started ahead for the next files goes on.
    virtual ToolResult readAgain(const ToolRequest& request) = 0;
};

class GuardedTemporaryDir;

// The dump program run for one file at a time, its dump written into a private folder of its own
// (made when first needed, removed with this object) and read back into the result, through
// the folder's descriptor and only while the folder's path still leads to it. The one
// place that offers a password: a file is dumped without it first, and again with it when the
// program says the document needs one.
class DumpProgram
{
public:
    DumpProgram(QString program, ProcessLimits limits);
    ~DumpProgram();
    DumpProgram(const DumpProgram&) = delete;
    DumpProgram& operator=(const DumpProgram&) = delete;

    const QString& program() const { return m_program; }

    // Where the dump of a file started as `slot` goes; empty, with `failure` set, when there is no
    // private folder or its path leads elsewhere.
    QString dumpPath(int slot, QString& failure);
    // The program started for a file without its password, writing to `dumpPath`.
    std::unique_ptr<ToolProcess> start(const QString& path, const QString& dumpPath);
    // Waits for a program from start(), runs it again with the request's password when the
    // document asks for one, and takes its dump; a dump longer than
    // DetailsProtocol::kMaxDumpBytes is not read. Both runs share the file's time limit.
    ToolResult finish(ToolProcess& started, const QString& dumpPath, const ToolRequest& request);
    // start() and finish() for one file; with `passwordFirst`, the password is offered at once.
    // `spentMs` of the file's time limit were already used on it elsewhere: its runs here share
    // the rest.
    ToolResult run(const ToolRequest& request, bool passwordFirst = false, qint64 spentMs = 0);
    // Removes a dump that will not be read, through the private folder.
    void discard(const QString& dumpPath) { removeDump(dumpPath); }

private:
    ToolResult take(ToolResult result, const QString& dumpPath);
    // The run's failure for want of a folder, for a file whose program ended with `exitCode`.
    ToolResult noFolder(int exitCode) const;
    static QString dumpName(int slot);
    QString movedFolder() const;
    void removeDump(const QString& dumpPath);
    QString givenPath(const QString& path, const QString& dumpPath) const;

    QString m_program;
    ProcessLimits m_limits;
    std::unique_ptr<GuardedTemporaryDir> m_folder;
    QString m_folderFailure;
    qint64 m_spentMs = 0; // of the file under way, before its first run here
};

// True when the dump program says that the document needs a password it was not given.
bool needsPassword(const ToolResult& result);

// The value a ToolResult's exit code adds to a start error's number.
inline constexpr int kStartErrorBase = -2147221504; // 0x80040000

// Starts the program with an argument list (no shell, nothing re-parsed), its input the null
// device and its output discarded, as a ToolProcess under the limits; its standard error is kept.
// Given `input`, the program reads it on its standard input, which is closed after it. Whatever
// the program started in its group is killed once it has ended. `spentMs` of the time limit were
// already used on the same file (see ToolProcess::spendBeforeStart). waitForTool waits in a local
// event loop until it ends or its time runs out; window events are delivered meanwhile, so the
// caller must be ready for commands to run inside that call.
std::unique_ptr<ToolProcess> startTool(const QString& program, const QStringList& arguments,
    const QByteArray& input = {}, ProcessLimits limits = {}, qint64 spentMs = 0);
ToolResult waitForTool(ToolProcess& tool);

// How a process ended, for a ToolResult: exited, crashed (with the signal), timed out or not
// started.
ToolResult endingOf(const ToolProcess& tool);
// The ending with the program's first line on standard error: a program that ends saying it is
// out of memory, or by std::terminate for a refused allocation, ran out of memory under its
// limit.
ToolResult endingWithMessage(const ToolProcess& tool, const QString& message);
