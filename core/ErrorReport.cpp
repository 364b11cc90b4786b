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

void Steps::report(const QString& description)
{
    ++m_failures;
    reportError(m_prompts, m_label, m_current, description);
}
