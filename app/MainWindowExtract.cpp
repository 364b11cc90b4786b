// The extraction run's handler.
#include "app/MainWindow.h"

#include "core/PathJoin.h"
#include "core/SettingsStore.h"
#include "extract/DetailsHelper.h"
#include "extract/ExtractionRun.h"
#include "extract/LocalFileDetails.h"
#include "extract/ResultColumns.h"
#include "extract/ToolCommand.h"
#include "extract/ToolRunner.h"
#include "inputs/InputList.h"

#include <QCheckBox>
#include <QProgressBar>

namespace
{
QString passwordPrompt(const QString& path)
{
    return QStringLiteral("Enter password for file (") + path + QStringLiteral("): \r\n")
        + QStringLiteral("Note: Leave this box blank if file is not password protected");
}
} // namespace

// Window events run while the run waits for the dump program, so this handler can be clicked
// again in the middle of a run: the second click is ignored. Other commands are safe meanwhile:
// the run reads its own copy of the input paths, and the results table refuses to remove rows
// while the run writes into them.
void MainWindow::PushButton3_Click()
{
    if (m_extracting)
        return;
    m_extracting = true;
    Prompts& prompts = m_services.prompts;
    // Every program the run starts stops after ToolTimeout seconds (0: no limit).
    const ProcessLimits limits = ProcessLimits::withTimeoutSeconds(
        m_services.settings.readNumber(QStringLiteral("ToolTimeout"), kDefaultTimeoutSeconds)
            .value_or(kDefaultTimeoutSeconds));
    DetailsHelper helper(detailsHelperProgram(m_services.programFolder), limits);
    LocalFileDetails details(
        [&helper](const QString& path) { return helper.readDocumentInfo(path); });
    ProcessToolRunner tool(toolProgram(m_services.programFolder), limits);
    const StoredColumns columns(m_services.settings);
    // The box is read before every file, so a change during the run counts from the next file.
    const auto password = [this, &prompts](const QString& path) {
        if (!Check1->isChecked())
            return QString();
        return prompts.askPassword(QStringLiteral("Input Password"), passwordPrompt(path))
            .value_or(QString());
    };
    ExtractionSetup setup { m_inputList->paths(), *m_resultsTable, columns,
        showReports(prompts, QStringLiteral("Form1.PushButton3_Click")),
        [&prompts](const QString& notice) { prompts.notify(notice); }, *this,
        [this](int value) { ProgressBar1->setValue(value); }, password, details, tool };
    ExtractionRun run(std::move(setup));
    run.run();
    m_extracting = false;
}
