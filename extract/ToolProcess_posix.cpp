#include "extract/ToolProcess.h"

#include "core/Failure.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#endif

namespace
{
// What a termination signal must clean up, kept so that a signal handler can read it: fixed
// arrays, written only by the main thread, each entry published after it is complete.
constexpr int kGroups = 64;
std::atomic<qint64> g_groups[kGroups];

std::atomic<bool> g_startsHeld { false };

constexpr int kFolders = 16;
constexpr int kFolderPathBytes = 4096;
struct FolderSlot
{
    std::atomic<bool> used { false };
    int descriptor = -1;
    char path[kFolderPathBytes] = {};
};
FolderSlot g_folders[kFolders];

void addGroup(qint64 group)
{
    for (std::atomic<qint64>& slot : g_groups) {
        qint64 empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return;
    }
}

void removeGroup(qint64 group)
{
    for (std::atomic<qint64>& slot : g_groups) {
        qint64 expected = group;
        if (slot.compare_exchange_strong(expected, 0))
            return;
    }
}

int addFolder(const QByteArray& bytes, int descriptor)
{
    if (bytes.size() >= kFolderPathBytes)
        return -1;
    for (int i = 0; i < kFolders; ++i) {
        FolderSlot& slot = g_folders[i];
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, bytes.constData(), size_t(bytes.size()) + 1);
        slot.descriptor = descriptor;
        slot.used.store(true);
        return i;
    }
    return -1;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// True when the path names the folder held by the descriptor, not a link or another folder.
bool namesFolder(const char* path, int folder)
{
    struct stat held;
    struct stat named;
    return ::fstat(folder, &held) == 0 && ::lstat(path, &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

#ifdef Q_OS_LINUX
struct LinuxDirent64
{
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};
#endif

// Removes every entry of the folder through its descriptor; true when there was any.
bool removeEntries(int folder)
{
    bool found = false;
    const auto remove = [&](const char* name) {
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            return;
        found = true;
        ::unlinkat(folder, name, 0);
    };
#ifdef Q_OS_LINUX
    // System calls only, as a signal handler may.
    ::lseek(folder, 0, SEEK_SET);
    alignas(8) char buffer[4096];
    for (;;) {
        const long read = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (read <= 0)
            break;
        for (long at = 0; at < read;) {
            const auto* entry = reinterpret_cast<const LinuxDirent64*>(buffer + at);
            at += entry->d_reclen;
            remove(entry->d_name);
        }
    }
#else
    if (DIR* listing = ::fdopendir(::dup(folder))) {
        ::rewinddir(listing);
        while (const dirent* entry = ::readdir(listing))
            remove(entry->d_name);
        ::closedir(listing);
    }
#endif
    return found;
}

// Removes a folder of files: the files through its descriptor, the folder by its path, and only
// while that path still names it, so that a folder put in its place stays.
void removeFlatFolder(int folder, const char* path)
{
    for (int pass = 0; pass < 8; ++pass) {
        const bool found = removeEntries(folder);
        if (!namesFolder(path, folder) || ::rmdir(path) == 0 || !found)
            return;
    }
}

#ifdef Q_OS_LINUX
// A program is put in its group just after it is started; until then only it can be killed. A
// leader that has ended is not named on its own: its number may be someone else's by now.
void killGroupOrLeader(qint64 group, bool leaderRunning)
{
    if (::kill(pid_t(-group), SIGKILL) != 0 && errno == ESRCH && leaderRunning)
        ::kill(pid_t(group), SIGKILL);
}

void cleanUpAfterSignal()
{
    for (std::atomic<qint64>& slot : g_groups) {
        const qint64 group = slot.load();
        if (group > 0)
            killGroupOrLeader(group, true);
    }
    // Wait until the programs are gone, so that none writes into a folder being removed.
    for (std::atomic<qint64>& slot : g_groups) {
        const qint64 group = slot.load();
        siginfo_t info;
        if (group > 0)
            ::waitid(P_PID, id_t(group), &info, WEXITED | WNOWAIT);
    }
    for (FolderSlot& slot : g_folders)
        if (slot.used.load())
            removeFlatFolder(slot.descriptor, slot.path);
}

void onTerminationSignal(int signalNumber)
{
    cleanUpAfterSignal();
    // Blocked while this handler runs, the signal ends the program once it returns.
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}
#endif
} // namespace

void ToolProcess::start(const QString& program, const QStringList& arguments, bool timed)
{
    const std::optional<qint64> allowed = beginStart(g_startsHeld.load(), timed);
    if (!allowed)
        return;
    const qint64 allowedMs = *allowed;
#ifdef Q_OS_LINUX
    // The signals that clean up wait until the new group is known, so none is left behind.
    const sigset_t cleanupSignals = terminationSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &cleanupSignals, &before);
    const std::uint64_t dataBytes = m_limits.dataBytes;
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: system calls only.
    m_process.setChildProcessModifier([before, dataBytes, parent] {
        ::setpgid(0, 0);
        // Dies with the program, even when that is killed outright.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (dataBytes != 0) {
            const rlimit data { rlim_t(dataBytes), rlim_t(dataBytes) };
            ::setrlimit(RLIMIT_DATA, &data);
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    });
    m_process.start(program, arguments);
    m_group = m_process.processId();
    if (m_group > 0)
        addGroup(m_group);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#else
    m_process.start(program, arguments);
#endif
    armDeadline(timed, allowedMs);
}

void ToolProcess::stop()
{
    m_deadline.stop();
    if (isRunning()) {
        killGroup();
        m_process.waitForFinished();
    }
    // Whatever the program left running in its group goes with it.
    killGroup();
    if (m_group > 0)
        removeGroup(m_group);
    m_group = 0;
}

void ToolProcess::killGroup()
{
#ifdef Q_OS_LINUX
    if (m_group > 0)
        killGroupOrLeader(m_group, isRunning());
#else
    m_process.kill();
#endif
}

GuardedTemporaryDir::GuardedTemporaryDir(const QString& templatePath)
{
    QByteArray path = QFile::encodeName(templatePath);
    if (!::mkdtemp(path.data())) {
        m_error = systemReason(errno);
        return;
    }
    m_descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat made;
    const bool ours = m_descriptor >= 0 && ::fstat(m_descriptor, &made) == 0
        && made.st_uid == ::geteuid() && (made.st_mode & 0777) == 0700;
    if (!ours) {
        // What the path names is not the folder just made: someone put another in its place.
        m_error = m_descriptor < 0 ? systemReason(errno)
                                   : QStringLiteral("the new folder was replaced by another");
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = -1;
        return;
    }
    m_path = QFile::decodeName(path);
    m_slot = addFolder(path, m_descriptor);
}

GuardedTemporaryDir::~GuardedTemporaryDir()
{
    if (!isValid())
        return;
    // Removed before it is forgotten, so that a signal in between still finds it.
    removeFlatFolder(m_descriptor, QFile::encodeName(m_path).constData());
    if (m_slot >= 0)
        g_folders[m_slot].used.store(false);
    ::close(m_descriptor);
}

bool GuardedTemporaryDir::stillAtItsPath() const
{
    return isValid() && namesFolder(QFile::encodeName(m_path).constData(), m_descriptor);
}

std::optional<QByteArray> GuardedTemporaryDir::readFile(
    const QString& name, qint64 maxBytes, const QString& tooLarge) const
{
    const int file = ::openat(m_descriptor, QFile::encodeName(name).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw Failure(systemReason(errno));
    }
    const struct Closer
    {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer { file };
    struct stat status;
    if (::fstat(file, &status) != 0)
        throw Failure(systemReason(errno));
    if (!S_ISREG(status.st_mode))
        throw Failure(QStringLiteral("not a regular file"));
    // One byte beyond the limit tells a file that grew past it.
    QByteArray bytes(qsizetype(std::min<qint64>(status.st_size, maxBytes) + 1), Qt::Uninitialized);
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > maxBytes)
                throw Failure(tooLarge);
            bytes.resize(std::min<qsizetype>(used * 2, qsizetype(maxBytes) + 1));
        }
        const ssize_t got = ::read(file, bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Failure(systemReason(errno));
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
        ::unlinkat(m_descriptor, QFile::encodeName(name).constData(), 0);
}

bool GuardedTemporaryDir::makeLink(const QString& name, const QByteArray& target) const
{
    if (!isValid())
        return false;
    const QByteArray native = QFile::encodeName(name);
    ::unlinkat(m_descriptor, native.constData(), 0);
    return ::symlinkat(target.constData(), m_descriptor, native.constData()) == 0;
}

void stopAllTools()
{
    g_startsHeld.store(true);
#ifdef Q_OS_LINUX
    for (std::atomic<qint64>& slot : g_groups) {
        const qint64 group = slot.load();
        if (group > 0)
            killGroupOrLeader(group, true);
    }
#endif
}

void allowToolStarts()
{
    g_startsHeld.store(false);
}

void installTerminationCleanup()
{
#ifdef Q_OS_LINUX
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminationSignal;
    // Every one of them is held off while one cleans up.
    action.sa_mask = terminationSignals();
    for (int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        ::sigaction(signalNumber, &action, nullptr);
#endif
}

void cleanUpForTermination()
{
#ifdef Q_OS_LINUX
    cleanUpAfterSignal();
#endif
}

bool ToolProcess::timedOut() const
{
    return m_timedOut;
}
