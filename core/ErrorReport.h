#pragma once

#include "core/Prompts.h"

#include <QString>

#include <exception>
#include <utility>

// The text of the "Application Error" box for a failure with the given description in the
// handler with the given location label (for example "Form1.PushButton3_Click") at a step.
QString errorReportText(const QString& description, const QString& label, int step);

// Shows the "Application Error" box: warning icon, OK only.
void reportError(Prompts& prompts, const QString& label, int step, const QString& description);

// The description of a caught exception, as the report shows it.
QString describeFailure(const std::exception& e);

// Runs a handler's numbered steps. A step that fails is reported with the handler's label and
// the step's number, and the handler goes on with its next step. A failure inside a routine that
// a step calls carries that step's number; one outside any step carries the last step reached
// (0 before the first).
//
//     Steps steps(prompts, QStringLiteral("Form1.PushButton8_Click"));
//     steps(100, [&] { inputs.clear(); });
class Steps
{
public:
    Steps(Prompts& prompts, QString label)
        : m_prompts(prompts)
        , m_label(std::move(label))
    { }

    // Runs one step; true when it succeeded, false when it failed and was reported.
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
        } catch (const std::exception& e) {
            report(describeFailure(e));
        } catch (...) {
            report(QStringLiteral("Unknown error"));
        }
        return false;
    }

    int current() const { return m_current; }
    const QString& label() const { return m_label; }
    int failures() const { return m_failures; }

    // Reports a failure at the current step without an exception.
    void report(const QString& description);

private:
    Prompts& m_prompts;
    QString m_label;
    int m_current = 0;
    int m_failures = 0;
};
