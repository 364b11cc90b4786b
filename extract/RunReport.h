#pragma once

#include "core/ErrorReport.h"
#include "extract/StepFailure.h"

#include <QString>

#include <vector>

// A failure of a run as data: the file it happened for (empty outside the file loop), the step
// and the message the report showed.
struct RunFailure
{
    QString path;
    int step;
    QString message;
};

// Runs the numbered steps of a run like Steps does: a failing step shows the common report with
// the run's label and the step's number, and the run goes on. It also keeps every failure with
// the file it happened for, so a caller without a window can list them.
class RunReport
{
public:
    RunReport(Prompts& prompts, QString label)
        : m_prompts(prompts)
        , m_label(std::move(label))
    { }

    // The file the next failures belong to.
    void setPath(const QString& path) { m_path = path; }

    // Runs one step; true when it succeeded. A StepFailure carries its own step number.
    template <typename F> bool operator()(int step, F&& code)
    {
        try {
            code();
            return true;
        } catch (const StepFailure& e) {
            fail(e.step(), describeFailure(e));
        } catch (const std::exception& e) {
            fail(step, describeFailure(e));
        } catch (...) {
            fail(step, QStringLiteral("Unknown error"));
        }
        return false;
    }

    // Reports a failure at a step.
    void fail(int step, const QString& message);

    const std::vector<RunFailure>& failures() const { return m_failures; }

private:
    Prompts& m_prompts;
    QString m_label;
    QString m_path;
    std::vector<RunFailure> m_failures;
};
