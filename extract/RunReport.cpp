/*
 * Keeps each failure under the current path and shows it in the report.
 */
#include "extract/RunReport.h"

void RunReport::fail(int step, const QString& message)
{
    m_failures.push_back({ m_path, step, message });
    reportError(m_prompts, m_label, step, message);
}
