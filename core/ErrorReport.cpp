/*
 * Builds the Application Error report text and connects it to Steps: fail keeps each failure with
 * the current path and source, then passes it to the sink, which showReports turns into a Prompts
 * warning with the path placed before the message.
 */
#include "core/ErrorReport.h"

#include "core/SupportAddress.h"

QString errorReportText(const QString& description, const QString& label, int step)
{
    return description + QStringLiteral("\r\n") + QStringLiteral("in Folioscope11/7/2013.") + label
        + QStringLiteral(" at line ") + QString::number(step) + QStringLiteral("\r\r")
        + QStringLiteral("Please email screenshot of this message to ") + kSupportAddress;
}

void reportError(Prompts& prompts, const QString& label, int step, const QString& description)
{
    prompts.warn(QStringLiteral("Application Error"), errorReportText(description, label, step));
}

QString describeFailure(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

QString describeFailureOf(const QString& path, const QString& message)
{
    // A message that already begins with the path and a colon is returned unchanged, so the path
    // is not shown twice; with an empty path, the message stands alone.
    if (path.isEmpty() || message.startsWith(path + QLatin1Char(':')))
        return message;
    return path + QStringLiteral(": ") + message;
}

std::function<void(const FailedStep&)> showReports(Prompts& prompts, const QString& label)
{
    // The sink keeps prompts by reference, so the Prompts object must outlive every Steps that
    // uses this sink.
    return [&prompts, label](const FailedStep& failed) {
        reportError(prompts, label, failed.step, describeFailureOf(failed.path, failed.message));
    };
}

Steps::Steps(Prompts& prompts, const QString& label)
    : m_sink(showReports(prompts, label))
{ }

Steps::Steps(Sink sink)
    : m_sink(std::move(sink))
{ }

void Steps::fail(int step, const QString& description)
{
    m_failed.push_back({ step, m_path, m_source, description });
    if (m_sink)
        m_sink(m_failed.back());
}
