#include "extract/ToolProcess.h"

#include <algorithm>
#include <climits>
#include <cmath>

// The parts of ToolProcess and GuardedTemporaryDir that are the same everywhere; how a program is
// bounded, killed and cleaned up after is in ToolProcess_posix.cpp and ToolProcess_win.cpp.

std::uint64_t ProcessLimits::defaultDataBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return 0;
#else
    return std::uint64_t(1) << 30;
#endif
#else
    return std::uint64_t(1) << 30;
#endif
}

ProcessLimits ProcessLimits::withTimeoutSeconds(double seconds)
{
    ProcessLimits limits;
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = kDefaultTimeoutSeconds;
    // Beyond a year is as good as none; keeps the timer's milliseconds in range.
    limits.timeoutMs = seconds > 365.0 * 24 * 3600 ? 0 : qint64(std::ceil(seconds * 1000));
    return limits;
}

QString ProcessLimits::timeoutText() const
{
    return QStringLiteral("%1 s").arg(double(timeoutMs) / 1000.0);
}

QString outOfMemoryReason(std::uint64_t dataBytes)
{
    if (dataBytes == 0)
        return QStringLiteral("out of memory");
    const char* units[] = { "bytes", "KiB", "MiB", "GiB", "TiB" };
    int unit = 0;
    double amount = double(dataBytes);
    while (amount >= 1024 && unit < 4) {
        amount /= 1024;
        ++unit;
    }
    return QStringLiteral("out of memory (limit %1 %2)")
        .arg(QString::number(amount, 'g', 4), QLatin1String(units[unit]));
}

ToolProcess::ToolProcess(ProcessLimits limits)
    : m_limits(limits)
{
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, [this] { timeOut(); });
}

ToolProcess::~ToolProcess()
{
    stop();
}

void ToolProcess::timeOut()
{
    if (!isRunning())
        return;
    m_timedOut = true;
    killGroup();
}

std::optional<qint64> ToolProcess::beginStart(bool held, bool timed)
{
    m_timedOut = false;
    m_refused = held;
    if (m_refused)
        return std::nullopt;
    const qint64 allowedMs = m_limits.timeoutMs - m_spentMs;
    if (timed && m_limits.timeoutMs > 0 && allowedMs <= 0) {
        // The file's time is used up: this program would be stopped before it read anything.
        m_timedOut = true;
        return std::nullopt;
    }
    m_clock.start();
    return allowedMs;
}

void ToolProcess::armDeadline(bool timed, qint64 allowedMs)
{
    if (timed && m_limits.timeoutMs > 0)
        m_deadline.start(int(std::min<qint64>(allowedMs, INT_MAX)));
}

qint64 ToolProcess::elapsedMs() const
{
    return m_clock.isValid() ? m_clock.elapsed() : 0;
}

QString GuardedTemporaryDir::filePath(const QString& name) const
{
    return m_path + QLatin1Char('/') + name;
}
