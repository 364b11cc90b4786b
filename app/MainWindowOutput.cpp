// Handlers of the results' outputs: text file, spreadsheet, clipboard, clearing and removing.
//
// Every output renders from a snapshot of the results taken when it starts. The renderings let
// window events run, so "Clear Results", Delete or a new extraction may change the table in the
// middle of one; the output then still shows the table as it was when the command was given.
#include "app/MainWindow.h"

#include "app/ResultsView.h"
#include "app/WindowSettings.h"
#include "core/PathJoin.h"

#include "app/ResultsTable.h"
#include "core/Desktop.h"
#include "core/ErrorReport.h"
#include "core/Failure.h"
#include "core/FileDialogs.h"
#include "core/Prompts.h"
#include "output/ResultsExport.h"
#include "output/ResultsText.h"
#include "output/Spreadsheet.h"

#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QTreeView>
#include <QUrl>

namespace
{
// Hands an export's calls on to the spreadsheet. A failure of the workbook's file is described
// as the report puts a file's failures: its path first, then the reason.
class FileNamingSheet : public Spreadsheet
{
public:
    explicit FileNamingSheet(Spreadsheet& sheet)
        : m_sheet(sheet)
    { }

    void addWorkbook() override
    {
        named([&] { m_sheet.addWorkbook(); });
    }
    bool setCellText(int row, int column, const QString& text) override
    {
        bool whole = true;
        named([&] { whole = m_sheet.setCellText(row, column, text); });
        return whole;
    }
    void setCellNumber(int row, int column, double number) override
    {
        named([&] { m_sheet.setCellNumber(row, column, number); });
    }
    void setCellTime(int row, int column, const QDateTime& time) override
    {
        named([&] { m_sheet.setCellTime(row, column, time); });
    }
    void fitColumns() override
    {
        named([&] { m_sheet.fitColumns(); });
    }
    void makeVisible() override
    {
        named([&] { m_sheet.makeVisible(); });
    }

private:
    template <typename F> static void named(F&& call)
    {
        try {
            call();
        } catch (const WorkbookFailure& e) {
            throw Failure(describeFailureOf(e.file(), e.reason()));
        }
    }

    Spreadsheet& m_sheet;
};

// The steps of PushButton1_Click (Save).
namespace PushButton1Step
{
enum : int
{
    AskFile = 108,
    ShowBusyPointer = 114,
    WriteFile = 116,
    ShowDefaultPointer = 118,
};
}
} // namespace

void MainWindow::PushButton1_Click()
{
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton1_Click"));
    QString path;
    steps(PushButton1Step::AskFile, [&] {
        // In the folder the results were last saved in, once there is one.
        const QString folder = m_services.settings.readText(WindowSettings::SaveFolder);
        const QString name = QStringLiteral("output.txt");
        path = m_services.dialogs.saveFile(QStringLiteral("Save"),
            folder.isEmpty() ? name : joinFolderAndName(folder, name),
            QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"));
    });
    if (path.isEmpty())
        return;
    m_services.settings.write(WindowSettings::SaveFolder, QFileInfo(path).absolutePath());
    // A failure is about the chosen file: the report names it first, then the reason.
    steps.setPath(path);
    steps(PushButton1Step::ShowBusyPointer, [&] { setKind(PointerKind::Busy); });
    steps(PushButton1Step::WriteFile, [&] {
        try {
            WriteResultsFile(shownResults(), path, EventPump());
        } catch (const SaveFailure& e) {
            throw Failure(e.reason());
        }
    });
    steps(PushButton1Step::ShowDefaultPointer, [&] { setKind(PointerKind::Default); });
    if (steps.failed().empty()) {
        m_resultsUnsaved = false;
        const QString note = filteredNote(QStringLiteral("saved"));
        if (!note.isEmpty())
            m_services.prompts.notify(note);
    }
}

namespace
{
// The steps of PushButton2_Click (Copy).
namespace PushButton2Step
{
enum : int
{
    CopyResults = 100,
    NotifyCopied = 102,
};
}
} // namespace

void MainWindow::PushButton2_Click()
{
    const ResultsData results = shownResults();
    const bool anyTicked = std::any_of(
        results.rows.begin(), results.rows.end(), [](const ResultRow& row) { return row.ticked; });
    if (!anyTicked) {
        m_services.prompts.notify(QStringLiteral("There are no results to copy."));
        return;
    }
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton2_Click"));
    if (steps(PushButton2Step::CopyResults,
            [&] { CopyResultsToClipboard(results, m_services.desktop, EventPump()); }))
        m_resultsUnsaved = false;
    const QString note = filteredNote(QStringLiteral("copied"));
    steps(PushButton2Step::NotifyCopied, [&] {
        m_services.prompts.notify(
            QStringLiteral("Results have been copied to the clipboard.\r\r"
                           "Click a text area where you normally type and press "
                           "Ctrl+V to paste the clipboard.")
            + (note.isEmpty() ? QString() : QStringLiteral("\r\r") + note));
    });
}

namespace
{
// The steps of PushButton5_Click (Clear Results).
namespace PushButton5Step
{
enum : int
{
    RemoveRows = 100,
};
}
} // namespace

// Results of a run that were neither saved, exported nor copied go only when the user says so.
// Their memory goes back to the system, and the line under them no longer speaks of them.
void MainWindow::PushButton5_Click()
{
    const int rows = m_resultsTable->rowCount();
    if (m_run || rows == 0)
        return;
    if (m_resultsUnsaved
        && !m_services.prompts.askYesNo(
            QStringLiteral("Clear the results of %1 file(s)? They have not been saved, exported "
                           "or copied.")
                .arg(QLocale().toString(rows))))
        return;
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton5_Click"));
    steps(PushButton5Step::RemoveRows, [&] { m_resultsTable->removeAllRows(); });
    m_resultsUnsaved = false;
    if (m_undo && m_undo->ofResults)
        m_undo.reset();
    showStatus(QString());
    showShownCount();
    releaseMemory();
}

namespace
{
// The steps of PushButton13_Click (Export) around those of exportResults.
namespace PushButton13Step
{
enum : int
{
    MakeSpreadsheet = 102,
    AskWhereToSave = 160,
    SaveWorkbook = 162,
};
}
} // namespace

void MainWindow::PushButton13_Click()
{
    Steps steps(m_services.prompts, QStringLiteral("Form1.PushButton13_Click"));
    if (m_resultsTable->rowCount() == 0)
        return;
    const ResultsData results = shownResults();
    std::unique_ptr<Spreadsheet> sheet;
    const bool made = steps(PushButton13Step::MakeSpreadsheet, [&] {
        if (m_services.makeSpreadsheet)
            sheet = m_services.makeSpreadsheet();
        if (!sheet)
            throw Failure(QStringLiteral("No spreadsheet application is available."));
    });
    if (!made)
        return;
    FileNamingSheet named(*sheet);
    const std::optional<int> cut = exportResults(results, named, steps, EventPump());
    if (cut) {
        m_resultsUnsaved = false;
        const QString note = filteredNote(QStringLiteral("exported"));
        if (!note.isEmpty())
            m_services.prompts.notify(note);
    }
    // Without an application for workbooks, the user says where the workbook goes, in the folder
    // results were last saved in; the notice offers to open that folder.
    const QString unshown = cut ? sheet->keptUnshown() : QString();
    QString path;
    steps(PushButton13Step::AskWhereToSave, [&] {
        if (unshown.isEmpty())
            return;
        const QString folder = m_services.settings.readText(WindowSettings::SaveFolder);
        const QString name = QStringLiteral("results.xlsx");
        path = m_services.dialogs.saveFile(
            QStringLiteral("No application could open the workbook. Save it as"),
            folder.isEmpty() ? name : joinFolderAndName(folder, name),
            QStringLiteral("Workbooks (*.xlsx)|*.xlsx|All Files (*.*)|*.*|"));
        if (path.isEmpty())
            QFile::remove(unshown);
    });
    if (!path.isEmpty()) {
        steps.setPath(path);
        const bool saved = steps(PushButton13Step::SaveWorkbook, [&] {
            try {
                saveWorkbookAs(unshown, path);
            } catch (const SaveFailure& e) {
                throw Failure(e.reason());
            }
        });
        const QString folder = QFileInfo(path).absolutePath();
        if (!saved)
            QFile::remove(unshown);
        if (saved) {
            m_services.settings.write(WindowSettings::SaveFolder, folder);
            if (m_services.prompts.askYesNo(
                    QStringLiteral("The workbook is saved as %1.\r\rOpen its folder?").arg(path)))
                m_services.desktop.openUrl(QUrl::fromLocalFile(folder));
        }
    }
    if (cut.value_or(0) > 0) {
        m_services.prompts.notify(
            QStringLiteral("%1 value(s) were longer than the 32,767 characters a spreadsheet cell "
                           "holds; only their start was exported.")
                .arg(*cut));
    }
}

// Delete removes the selected rows (Ctrl+Z puts them back); nothing while an extraction fills
// the table. Ctrl+C copies them in the clipboard layout.
void MainWindow::ListView2_KeyDown(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy))
        copyResultRows();
    else if (event->key() == Qt::Key_Delete)
        removeResultRows();
}

ResultsData MainWindow::shownResults() const
{
    return m_resultsView->shown(m_resultsTable->contents());
}
