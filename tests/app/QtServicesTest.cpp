#include "app/QtServices.h"
#include "core/ErrorReport.h"

#include <gtest/gtest.h>

TEST(ErrorReport, BoxShowsTheReportOnItsLines)
{
    const QString shown = messageForDisplay(errorReportText(
        QStringLiteral("Disk full"), QStringLiteral("Form1.PushButton1_Click"), 116));
    EXPECT_EQ(shown.split(QLatin1Char('\n')),
        (QStringList { "Disk full", "in Folioscope11/7/2013.Form1.PushButton1_Click at line 116",
            "", "Please email screenshot of this message to support@quorvane.example" }));
    EXPECT_EQ(messageForDisplay(QStringLiteral("a\r\rb\r\nc")), "a\n\nb\nc");
}

TEST(FileDialogFilters, ShownNamesKeepTheirRealPatterns)
{
    EXPECT_EQ(qtFilter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|")),
        "Text Files (*.txt);;All Files (*.*)");
    // The shown name of the open dialog's one entry says "All Files", its pattern is *.pdf.
    EXPECT_EQ(qtFilter(QStringLiteral("All Files (*.pdf)|*.pdf|")), "All Files (*.pdf)");
    EXPECT_EQ(qtFilter(QStringLiteral("Documents|*.pdf;*.txt|")), "Documents (*.pdf *.txt)");
}
