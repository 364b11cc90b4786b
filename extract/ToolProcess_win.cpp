#include "extract/ToolProcess.h"

#include "core/Failure.h"

#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <climits>

#include <windows.h>

// How a program run by the extraction is bounded on Windows: a Job Object per program holds it
// and whatever it starts, limits each process's committed memory and the job's CPU time, turns a
// crash into an exit without an error report window, and kills what it holds when the last handle
// to it closes, also when this program dies without cleaning up.

namespace
{
// What a console stop (Ctrl+C, a closed console window, the end of the session) must clean up,
// kept in fixed arrays: the handler runs on a thread of its own.
constexpr int kJobs = 64;
std::atomic<HANDLE> g_jobs[kJobs];

std::atomic<bool> g_startsHeld { false };

constexpr int kFolders = 16;
constexpr int kFolderPathChars = 32768;
struct FolderSlot
{
    std::atomic<bool> used { false };
    wchar_t path[kFolderPathChars] = {};
};
FolderSlot g_folders[kFolders];

// The exit code QProcess::kill() gives, which QProcess reads as a crash.
constexpr UINT kKilledExitCode = 0xf291;

void addJob(HANDLE job)
{
    for (std::atomic<HANDLE>& slot : g_jobs) {
        HANDLE empty = nullptr;
        if (slot.compare_exchange_strong(empty, job))
            return;
    }
}

void removeJob(HANDLE job)
{
    for (std::atomic<HANDLE>& slot : g_jobs) {
        HANDLE expected = job;
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

const wchar_t* wide(const QString& text)
{
    return reinterpret_cast<const wchar_t*>(text.utf16());
}

QString systemReason(DWORD error)
{
    return qt_error_string(int(error));
}

int addFolder(const QString& path)
{
    if (path.size() >= kFolderPathChars)
        return -1;
    for (int i = 0; i < kFolders; ++i) {
        FolderSlot& slot = g_folders[i];
        if (slot.used.load())
            continue;
        std::copy_n(wide(path), path.size() + 1, slot.path);
        slot.used.store(true);
        return i;
    }
    return -1;
}

// The job for one program: its memory per process, its CPU time, no error report window for a
// crash, and the kill when the last handle closes. Null when the system makes none.
HANDLE newJob(std::uint64_t dataBytes, qint64 cpuLimit)
{
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
    DWORD& flags = limits.BasicLimitInformation.LimitFlags;
    flags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (dataBytes != 0) {
        flags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
        limits.ProcessMemoryLimit = SIZE_T(std::min<std::uint64_t>(dataBytes, SIZE_MAX));
    }
    if (cpuLimit > 0) {
        flags |= JOB_OBJECT_LIMIT_JOB_TIME;
        limits.BasicLimitInformation.PerJobUserTimeLimit.QuadPart = cpuLimit;
    }
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

// The CPU time the job's processes used in user mode, in 100 ns units.
qint64 userTimeOf(HANDLE job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION used {};
    if (!::QueryInformationJobObject(
            job, JobObjectBasicAccountingInformation, &used, sizeof used, nullptr))
        return 0;
    return used.TotalUserTime.QuadPart;
}

// An entry that is a file of its own, not a folder and not a link of any kind.
bool isPlainFile(DWORD attributes)
{
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

// Removes the files of a folder, then the folder. The folder is held open without leave to
// delete it, so it is removed only once no handle holds it.
void removeFlatFolder(const wchar_t* path)
{
    std::wstring pattern(path);
    pattern += L"\\*";
    WIN32_FIND_DATAW entry;
    HANDLE listing = ::FindFirstFileW(pattern.c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            if (isPlainFile(entry.dwFileAttributes)
                || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                ::DeleteFileW((std::wstring(path) + L"\\" + entry.cFileName).c_str());
        } while (::FindNextFileW(listing, &entry));
        ::FindClose(listing);
    }
    ::RemoveDirectoryW(path);
}

void cleanUp()
{
    for (std::atomic<HANDLE>& slot : g_jobs)
        if (HANDLE job = slot.load())
            ::TerminateJobObject(job, kKilledExitCode);
    // Wait until the programs are gone, so that none writes into a folder being removed.
    for (std::atomic<HANDLE>& slot : g_jobs) {
        HANDLE job = slot.load();
        for (int tries = 0; job && tries < 100; ++tries) {
            JOBOBJECT_BASIC_ACCOUNTING_INFORMATION used {};
            if (!::QueryInformationJobObject(
                    job, JobObjectBasicAccountingInformation, &used, sizeof used, nullptr)
                || used.ActiveProcesses == 0)
                break;
            ::Sleep(10);
        }
    }
    for (FolderSlot& slot : g_folders)
        if (slot.used.load())
            removeFlatFolder(slot.path);
}

BOOL WINAPI onConsoleStop(DWORD)
{
    cleanUp();
    // The system's own handler then ends the program.
    return FALSE;
}

// Opens a folder or file without following a link, for what it is; INVALID_HANDLE_VALUE when it
// cannot be.
HANDLE openEntry(const QString& path, DWORD access, DWORD share)
{
    return ::CreateFileW(wide(QDir::toNativeSeparators(path)), access, share, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool sameEntry(HANDLE a, HANDLE b)
{
    BY_HANDLE_FILE_INFORMATION first;
    BY_HANDLE_FILE_INFORMATION second;
    return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second)
        && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber
        && first.nFileIndexHigh == second.nFileIndexHigh
        && first.nFileIndexLow == second.nFileIndexLow;
}

// The template's trailing XXXXXX replaced by random letters and digits.
QString randomName(const QString& templatePath)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString path = templatePath;
    for (qsizetype i = path.size() - 1; i >= 0 && path.at(i) == QLatin1Char('X'); --i)
        path[i] = QLatin1Char(kLetters[QRandomGenerator::system()->bounded(36)]);
    return path;
}
} // namespace

void ToolProcess::start(const QString& program, const QStringList& arguments, bool timed)
{
    const std::optional<qint64> allowed = beginStart(g_startsHeld.load(), timed);
    if (!allowed)
        return;
    const qint64 allowedMs = *allowed;
    if (m_job) {
        // The job of an earlier start, with whatever it still holds.
        removeJob(m_job);
        ::CloseHandle(m_job);
    }
    // A program that serves several requests keeps their time itself: its job has no CPU limit.
    m_cpuLimit = timed && m_limits.timeoutMs > 0 ? allowedMs * 10000 : 0;
    m_job = newJob(m_limits.dataBytes, m_cpuLimit);
    // Started suspended and put in its job before it runs a single instruction.
    PROCESS_INFORMATION* created = nullptr;
    m_process.setCreateProcessArgumentsModifier([&created](QProcess::CreateProcessArguments* args) {
        args->flags |= CREATE_SUSPENDED;
        created = reinterpret_cast<PROCESS_INFORMATION*>(args->processInformation);
    });
    m_process.start(program, arguments);
    m_process.setCreateProcessArgumentsModifier({});
    if (created && m_process.state() == QProcess::Running) {
        if (m_job && ::AssignProcessToJobObject(m_job, created->hProcess)) {
            addJob(m_job);
        } else if (m_job) {
            ::CloseHandle(m_job);
            m_job = nullptr;
        }
        ::ResumeThread(created->hThread);
    }
    armDeadline(timed, allowedMs);
}

bool ToolProcess::timedOut() const
{
    return m_timedOut || (m_job && m_cpuLimit > 0 && userTimeOf(m_job) >= m_cpuLimit);
}

void ToolProcess::stop()
{
    m_deadline.stop();
    if (isRunning()) {
        killGroup();
        m_process.waitForFinished();
    }
    if (m_job) {
        m_timedOut = timedOut();
        // Whatever the program left running in its job goes with it.
        killGroup();
        removeJob(m_job);
        ::CloseHandle(m_job);
        m_job = nullptr;
    }
}

void ToolProcess::killGroup()
{
    if (m_job)
        ::TerminateJobObject(m_job, kKilledExitCode);
    else
        m_process.kill();
}

GuardedTemporaryDir::GuardedTemporaryDir(const QString& templatePath)
{
    QString path;
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < 100 && error == ERROR_ALREADY_EXISTS; ++attempt) {
        path = QDir::toNativeSeparators(randomName(templatePath));
        error = ::CreateDirectoryW(wide(path), nullptr) ? ERROR_SUCCESS : ::GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        m_error = systemReason(error);
        return;
    }
    // No one may rename or remove the folder while it is held, so its path keeps naming it.
    HANDLE held = openEntry(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE);
    BY_HANDLE_FILE_INFORMATION made;
    if (held == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(held, &made)
        || isPlainFile(made.dwFileAttributes)
        || (made.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        m_error = held == INVALID_HANDLE_VALUE
            ? systemReason(::GetLastError())
            : QStringLiteral("the new folder was replaced by another");
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        return;
    }
    m_handle = held;
    m_path = QDir::fromNativeSeparators(path);
    m_slot = addFolder(path);
}

GuardedTemporaryDir::~GuardedTemporaryDir()
{
    if (!isValid())
        return;
    ::CloseHandle(m_handle);
    // Removed before it is forgotten, so that a console stop in between still finds it.
    const QString path = QDir::toNativeSeparators(m_path);
    removeFlatFolder(wide(path));
    if (m_slot >= 0)
        g_folders[m_slot].used.store(false);
}

bool GuardedTemporaryDir::stillAtItsPath() const
{
    if (!isValid())
        return false;
    HANDLE named = openEntry(
        m_path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    const bool same = sameEntry(named, m_handle);
    ::CloseHandle(named);
    return same;
}

std::optional<QByteArray> GuardedTemporaryDir::readFile(
    const QString& name, qint64 maxBytes, const QString& tooLarge) const
{
    HANDLE file = openEntry(
        filePath(name), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return std::nullopt;
        throw Failure(systemReason(error));
    }
    const struct Closer
    {
        HANDLE handle;
        ~Closer() { ::CloseHandle(handle); }
    } closer { file };
    BY_HANDLE_FILE_INFORMATION status;
    if (!::GetFileInformationByHandle(file, &status))
        throw Failure(systemReason(::GetLastError()));
    if (!isPlainFile(status.dwFileAttributes) || ::GetFileType(file) != FILE_TYPE_DISK)
        throw Failure(QStringLiteral("not a regular file"));
    const qint64 size = qint64(status.nFileSizeHigh) << 32 | status.nFileSizeLow;
    // One byte beyond the limit tells a file that grew past it.
    QByteArray bytes(qsizetype(std::min(size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                throw Failure(tooLarge);
            bytes.resize(std::min<qsizetype>(used * 2, qsizetype(maxBytes) + 1));
        }
        DWORD got = 0;
        const DWORD wanted = DWORD(std::min<qsizetype>(bytes.size() - used, 1 << 30));
        if (!::ReadFile(file, bytes.data() + used, wanted, &got, nullptr))
            throw Failure(systemReason(::GetLastError()));
        if (got == 0)
            break;
        used += got;
    }
    if (used > maxBytes)
        throw Failure(tooLarge);
    bytes.truncate(used);
    return bytes;
}

void GuardedTemporaryDir::removeFile(const QString& name) const
{
    if (isValid())
        ::DeleteFileW(wide(QDir::toNativeSeparators(filePath(name))));
}

bool GuardedTemporaryDir::makeLink(const QString&, const QByteArray&) const
{
    // File names are UTF-16 here: every one can be handed to a program as it is.
    return false;
}

void stopAllTools()
{
    g_startsHeld.store(true);
    for (std::atomic<HANDLE>& slot : g_jobs)
        if (HANDLE job = slot.load())
            ::TerminateJobObject(job, kKilledExitCode);
}

void allowToolStarts()
{
    g_startsHeld.store(false);
}

void installTerminationCleanup()
{
    ::SetConsoleCtrlHandler(onConsoleStop, TRUE);
}

void cleanUpForTermination()
{
    cleanUp();
}
