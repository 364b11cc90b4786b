#pragma once

#include "core/Failure.h"
#include "core/Prompts.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

// The text of the "Application Error" box for a failure with the given description in the
// handler with the given location label (for example "Form1.PushButton3_Click") at a step.
QString errorReportText(const QString& description, const QString& label, int step);

// Shows the "Application Error" box: warning icon, OK only.
void reportError(Prompts& prompts, const QString& label, int step, const QString& description);

// The description of a caught exception, as the report shows it.
QString describeFailure(const std::exception& e);

// The description of a failure about one file, as command-line tools put it: the path, a colon
// and the message ("/docs/a.pdf: No such file or directory"). The message alone when there is no
// path or when it already starts with the path.
QString describeFailureOf(const QString& path, const QString& message);

// A step that failed: its number, the file it was working on (empty when none), what it was
// doing (empty when the caller does not say) and the failure's description.
struct FailedStep
{
    int step = 0;
    QString path;
    QString source;
    QString message;
};

// A sink for Steps that shows each failure as the "Application Error" report with the handler's
// location label; a failure about a file is described with the file's path first.
std::function<void(const FailedStep&)> showReports(Prompts& prompts, const QString& label);

// Runs numbered steps. A step that fails is handed to the sink, and the caller goes on with its
// next step. A failure inside a routine that a step calls carries that step's number, unless it is
// a StepFailure naming a step of its own; one outside any step carries the last step reached (0
// before the first). Every failure is also kept, in order.
//
//     Steps steps(prompts, QStringLiteral("Form1.PushButton8_Click"));
//     steps(100, [&] { inputs.clear(); });
class Steps
{
public:
    using Sink = std::function<void(const FailedStep&)>;

    // Failures are shown to the user as the "Application Error" report with the handler's label.
    Steps(Prompts& prompts, const QString& label);
    // Failures go to the sink; without one they are only kept.
    explicit Steps(Sink sink = {});

    // Runs one step; true when it succeeded, false when it failed.
    template <typename F> bool operator()(int number, F&& step)
    {
        m_current = number;
        return guard(std::forward<F>(step));
    }

    // Runs code that is not a numbered step of its own; a failure is reported with the number of
    // the last step reached.
    template <typename F> bool guard(F&& code)
    {
        try {
            code();
            return true;
        } catch (const StepFailure& e) {
            fail(e.step(), describeFailure(e));
        } catch (const std::exception& e) {
            report(describeFailure(e));
        } catch (...) {
            report(QStringLiteral("Unknown error"));
        }
        return false;
    }

    // What the next failures are about: the file and the work on it.
    void setPath(const QString& path) { m_path = path; }
    void setSource(const QString& source) { m_source = source; }
    const QString& source() const { return m_source; }

    // Reports a failure at the current step, or at a given one, without an exception.
    void report(const QString& description) { fail(m_current, description); }
    void fail(int step, const QString& description);

    int current() const { return m_current; }
    int failures() const { return int(m_failed.size()); }
    const std::vector<FailedStep>& failed() const { return m_failed; }

private:
    Sink m_sink;
    int m_current = 0;
    QString m_path;
    QString m_source;
    std::vector<FailedStep> m_failed;
};
