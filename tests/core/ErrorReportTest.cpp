/*
 * Checks error reporting. errorReportText builds the fixed three-part message from a description,
 * a routine label and a step number. reportError shows that message once, as a warning titled
 * "Application Error", through the prompts. Steps runs one handler's numbered steps: it catches
 * what each step throws, reports it with the number of the last step reached, and lets later steps
 * run. describeFailureOf puts a file's path before a message. ScriptedPrompts records what would
 * have been shown, so it can be compared exactly.
 */
#include "core/ErrorReport.h"
#include "core/Failure.h"
#include "tests/support/Fakes.h"

#include <gtest/gtest.h>

TEST(ErrorReport, TextHasDescriptionLabelLineAndSupportAddress)
{
    // The description ends with "\r\n", and the label line ends with "\r\r" before the closing
    // request; the text is compared byte for byte.
    const QString text = errorReportText(
        QStringLiteral("Permission denied"), QStringLiteral("Form1.PushButton6_Click"), 100);
    EXPECT_EQ(text.toStdString(),
        "Permission denied\r\n"
        "in Folioscope11/7/2013.Form1.PushButton6_Click at line 100\r\r"
        "Please email screenshot of this message to support@quorvane.example");
}

TEST(ErrorReport, BoxIsTitledApplicationError)
{
    ScriptedPrompts prompts;
    // reportError takes the label, the number and then the description, an order different from
    // errorReportText's.
    reportError(prompts, QStringLiteral("Form2.Pushbutton11_Click"), 100, QStringLiteral("x"));
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked().front().kind, "warn");
    EXPECT_EQ(prompts.asked().front().title, "Application Error");
    EXPECT_TRUE(prompts.asked().front().text.contains(
        "in Folioscope11/7/2013.Form2.Pushbutton11_Click at line 100"));
}

namespace
{
void failingRoutine()
{
    throw Failure(QStringLiteral("inner failure"));
}
} // namespace

TEST(Steps, FailedStepIsReportedAndTheHandlerGoesOn)
{
    ScriptedPrompts prompts;
    // Each call runs one step and returns false when it threw; a failed step does not stop the
    // ones after it.
    Steps steps(prompts, QStringLiteral("Form1.PushButton8_Click"));
    std::vector<int> ran;
    EXPECT_TRUE(steps(100, [&] { ran.push_back(100); }));
    EXPECT_FALSE(steps(102, [&] { throw Failure(QStringLiteral("first")); }));
    EXPECT_TRUE(steps(104, [&] { ran.push_back(104); }));
    EXPECT_FALSE(steps(106, [&] { failingRoutine(); }));
    EXPECT_TRUE(steps(108, [&] { ran.push_back(108); }));

    EXPECT_EQ(ran, (std::vector<int> { 100, 104, 108 }));
    const QStringList errors = prompts.errors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.at(0).startsWith("first\r\n"));
    EXPECT_TRUE(errors.at(0).contains("PushButton8_Click at line 102\r\r"));
    // A failure inside a routine carries the number of the step that called it.
    EXPECT_TRUE(errors.at(1).startsWith("inner failure\r\n"));
    // A failure thrown deeper, inside a called routine, still reports the calling step's number.
    EXPECT_TRUE(errors.at(1).contains("at line 106\r\r"));
    EXPECT_EQ(steps.failures(), 2);
}

TEST(Steps, FailureBeforeTheFirstStepReportsLineZero)
{
    ScriptedPrompts prompts;
    Steps steps(prompts, QStringLiteral("Form1.PushButton3_Click"));
    // guard runs code outside any numbered step and also catches standard exceptions; before any
    // step the number is 0.
    steps.guard([] { throw std::runtime_error("early"); });
    ASSERT_EQ(prompts.errors().size(), 1);
    EXPECT_TRUE(prompts.errors().front().contains("at line 0\r\r"));
}

TEST(Steps, FailureBetweenStepsCarriesTheLastStepReached)
{
    ScriptedPrompts prompts;
    Steps steps(prompts, QStringLiteral("Form1.PushButton3_Click"));
    // A step that succeeded still sets the number a later failure reports.
    steps(140, [] {});
    steps.guard([] { throw std::out_of_range("gone"); });
    ASSERT_EQ(prompts.errors().size(), 1);
    EXPECT_TRUE(prompts.errors().front().contains("at line 140\r\r"));
}

// A failure about one file is described as command-line tools put it: the path first.
TEST(ErrorReport, AFileFailureIsDescribedWithItsPathFirst)
{
    EXPECT_EQ(describeFailureOf(QStringLiteral("/docs/a.pdf"), QStringLiteral("Permission denied")),
        "/docs/a.pdf: Permission denied");
    // Said once when the message names the path already; a longer name is another file.
    EXPECT_EQ(describeFailureOf(
                  QStringLiteral("/docs/a.pdf"), QStringLiteral("/docs/a.pdf: not a PDF file")),
        "/docs/a.pdf: not a PDF file");
    EXPECT_EQ(describeFailureOf(
                  QStringLiteral("/docs/a.pdf"), QStringLiteral("/docs/a.pdf.dump: truncated")),
        "/docs/a.pdf: /docs/a.pdf.dump: truncated");
    // With no path, the message is left unchanged.
    EXPECT_EQ(describeFailureOf(QString(), QStringLiteral("Disk full")), "Disk full");

    // The report shows that description as its first line; the rest stays as it always is.
    ScriptedPrompts prompts;
    Steps steps(prompts, QStringLiteral("Form1.PushButton3_Click"));
    // The path and source hold for the following steps until changed. The source does not appear
    // in the report text, as the exact text below shows.
    steps.setPath(QStringLiteral("/docs/gone.pdf"));
    steps.setSource(QStringLiteral("PDF version"));
    steps(320, [] { throw Failure(QStringLiteral("No such file or directory")); });
    steps.setPath(QString());
    steps(334, [] { throw Failure(QStringLiteral("Out of memory")); });
    ASSERT_EQ(prompts.errors().size(), 2);
    EXPECT_EQ(prompts.asked().front().title, "Application Error");
    EXPECT_EQ(prompts.errors().at(0).toStdString(),
        "/docs/gone.pdf: No such file or directory\r\n"
        "in Folioscope11/7/2013.Form1.PushButton3_Click at line 320\r\r"
        "Please email screenshot of this message to support@quorvane.example");
    EXPECT_TRUE(prompts.errors().at(1).startsWith("Out of memory\r\n"));
    // What the steps keep is the failure as it was, for those that name the file their own way.
    ASSERT_EQ(steps.failed().size(), 2u);
    EXPECT_EQ(steps.failed().front().path, "/docs/gone.pdf");
    EXPECT_EQ(steps.failed().front().message, "No such file or directory");
}
