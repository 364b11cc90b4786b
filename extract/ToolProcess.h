#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

// How long a program the run starts may take and how much memory its data may grow to. A file
// the program reads can be made to take any time or memory; these keep one file from stopping or
// swamping a run.
struct ProcessLimits
{
    // 0 for no limit.
    qint64 timeoutMs = 30000;
    // RLIMIT_DATA: the heap and private writable mappings, not the mapped document; 0 for none.
    std::uint64_t dataBytes = defaultDataBytes();

    // 1 GiB; none in a build with AddressSanitizer, whose shadow memory counts as data.
    static std::uint64_t defaultDataBytes();
    // The default limits with a time limit in seconds (the "ToolTimeout" setting, --timeout); a
    // negative or unreadable value gives the default time, 0 none.
    static ProcessLimits withTimeoutSeconds(double seconds);
    // The time limit as text, for messages: "30 s", "1.5 s".
    QString timeoutText() const;
};

// Why a program that ran into its memory limit read nothing: "out of memory (limit 1 GiB)";
// "out of memory" when there was no limit. The same words whichever program it was.
QString outOfMemoryReason(std::uint64_t dataBytes);

// The default for ToolTimeout and --timeout.
inline constexpr double kDefaultTimeoutSeconds = 30;

// One program run by the extraction: started without a shell in a process group of its own,
// with its data limited, and killed together with everything it started when its time runs out,
// when it is stopped or destroyed, and when the batch mode is ended by a signal. The time limit
// is kept by a timer, so it counts whenever events are delivered, whoever waits. On Windows the
// group is a Job Object, which also holds the program to its memory and to the time limit in CPU
// time, and kills what it holds when its last handle closes, so that nothing outlives the program
// that started it.
class ToolProcess
{
public:
    explicit ToolProcess(ProcessLimits limits = {});
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;

    // The process, for its channels; set them up before start().
    QProcess& process() { return m_process; }
    const QProcess& process() const { return m_process; }
    const ProcessLimits& limits() const { return m_limits; }

    // Starts the program; the time limit counts from here unless `timed` is false. A program
    // that serves one request after another keeps the time of each itself and ends it with
    // timeOut().
    void start(const QString& program, const QStringList& arguments, bool timed = true);
    // Of the time limit, `spentMs` was already used on the same file elsewhere: this program gets
    // the rest. With none left, start() starts nothing and the program counts as timed out. Set
    // before start().
    void spendBeforeStart(qint64 spentMs) { m_spentMs = spentMs; }
    // Kills the process group as a program that overran its time.
    void timeOut();
    // Milliseconds since start().
    qint64 elapsedMs() const;
    // Kills the process group and waits until the program has ended.
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // True once the time limit has stopped the program.
    bool timedOut() const;
    // True when start() was refused because every program was being stopped.
    bool refused() const { return m_refused; }

private:
    // Readies a start: nothing where no program is to start (`held`: every start is refused; or
    // the file's time is used up), else the milliseconds the program may take, the clock started.
    std::optional<qint64> beginStart(bool held, bool timed);
    // The time limit counts from now, when the start is timed.
    void armDeadline(bool timed, qint64 allowedMs);
    void killGroup();

    ProcessLimits m_limits;
    QProcess m_process;
    QTimer m_deadline;
    QElapsedTimer m_clock;
    qint64 m_spentMs = 0;
    qint64 m_group = 0;
#ifdef Q_OS_WIN
    void* m_job = nullptr; // the Job Object that bounds the program and what it starts
    qint64 m_cpuLimit = 0; // the job's CPU time in 100 ns units; 0 for none
#endif
    bool m_timedOut = false;
    bool m_refused = false;
};

// Kills every running ToolProcess's group at once, and has every ToolProcess started from now on
// fail to start (as a program that cannot be started) until allowToolStarts(): for a run that is
// stopped, so that whatever waits for a program returns at once and nothing new begins.
void stopAllTools();
void allowToolStarts();

// A private temporary folder: made by mkdtemp (only this user may enter it) from a template
// ending in XXXXXX, held by a descriptor for as long as it lives, and removed with what it holds
// when destroyed or when the batch mode is ended by a signal. Files in it are opened and removed
// through the descriptor without following links, so a folder renamed away and another put in
// its place never has its files read or removed. On Windows the folder is made in the user's own
// temporary folder and held open without leave to rename or remove it, so its path keeps naming
// it; files in it that are links are neither read nor followed. Programs given a path into it
// resolve that path themselves: stillAtItsPath() tells whether it still leads here.
class GuardedTemporaryDir
{
public:
    explicit GuardedTemporaryDir(const QString& templatePath);
    ~GuardedTemporaryDir();
    GuardedTemporaryDir(const GuardedTemporaryDir&) = delete;
    GuardedTemporaryDir& operator=(const GuardedTemporaryDir&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Why the folder could not be made: the system's reason.
    const QString& errorString() const { return m_error; }
    const QString& path() const { return m_path; }
    QString filePath(const QString& name) const;

    // True when the folder's path names this very folder (its device and inode).
    bool stillAtItsPath() const;
    // The file's bytes, read through the folder's descriptor; nothing when there is no such file.
    // Throws Failure when it is not a regular file, holds more than `maxBytes` (with
    // `tooLarge` as the reason) or cannot be read.
    std::optional<QByteArray> readFile(
        const QString& name, qint64 maxBytes, const QString& tooLarge) const;
    // Removes the file through the folder's descriptor; a missing one is no failure.
    void removeFile(const QString& name) const;
    // Puts a link of that name in the folder (replacing one there) that leads to the target's
    // bytes; false when it cannot be made.
    bool makeLink(const QString& name, const QByteArray& target) const;

private:
    QString m_path;
    QString m_error;
    int m_descriptor = -1;
    int m_slot = -1;
#ifdef Q_OS_WIN
    void* m_handle = nullptr; // the folder, held open so that it cannot be renamed or removed
#endif
};

// On SIGINT, SIGTERM and SIGHUP: kills every running ToolProcess's group, removes every
// GuardedTemporaryDir (they hold only files), and ends the program by the same signal. For the
// batch mode; the window leaves these signals to Qt.
void installTerminationCleanup();
// What that cleanup does, without ending the program: kills every running ToolProcess's group and
// removes every GuardedTemporaryDir. Safe in a signal handler, for a program that handles the
// signals itself.
void cleanUpForTermination();
