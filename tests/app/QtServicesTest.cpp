#include "app/QtServices.h"
#include "core/ErrorReport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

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

// The closing notice's details open below it on "Show Details...", and the user can enlarge the
// box to read them: the details grow with it.
TEST(NoticeWithDetails, DetailsOpenOnRequestInABoxThatCanBeEnlarged)
{
    const auto box = noticeWithDetails(nullptr, QStringLiteral("Done."),
        QStringLiteral("/docs/a.pdf: not a PDF file\n/docs/b.pdf: the file is empty"));
    box->show();
    auto* details = box->findChild<QPlainTextEdit*>(QStringLiteral("Details"));
    auto* toggle = box->findChild<QPushButton*>(QStringLiteral("ShowDetails"));
    ASSERT_TRUE(details && toggle);
    EXPECT_FALSE(details->isVisible());
    toggle->click();
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(
        details->toPlainText(), "/docs/a.pdf: not a PDF file\n/docs/b.pdf: the file is empty");
    const QSize before = details->size();
    box->resize(box->size() + QSize(300, 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(details->size(), before + QSize(300, 200));
    toggle->click();
    EXPECT_FALSE(details->isVisible());
}
