// The extraction run's handler.
#include "app/MainWindow.h"

#include "app/PasswordAsk.h"
#include "app/TableSink.h"
#include "app/WindowSettings.h"
#include "core/NativePath.h"
#include "core/SettingsStore.h"
#include "extract/ExtractionRun.h"
#include "extract/FileReader.h"
#include "extract/ResultColumns.h"
#include "inputs/InputList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <cmath>

namespace
{
const QString kStartCaption = QStringLiteral("3. Start Extracting");
const QString kStopCaption = QStringLiteral("Stop Extracting");
} // namespace

// Window events run while the run waits for its programs, so this handler can be clicked again in
// the middle of a run: then it stops the run. Other commands are safe meanwhile: the run reads its
// own copy of the input paths, and the results table refuses to remove rows until it ends.
void MainWindow::PushButton3_Click()
{
    if (m_run) {
        m_run->stop();
        return;
    }
    Prompts& prompts = m_services.prompts;
    const QStringList paths = m_inputList->paths();
    if (paths.isEmpty()) {
        prompts.notify(QStringLiteral("No files added."));
        return;
    }
    // Every program the run starts stops after ToolTimeout seconds (0: no limit).
    const ProcessLimits limits = ProcessLimits::withTimeoutSeconds(
        m_services.settings.read(WindowSettings::ToolTimeout)
            .value_or(WindowSettings::ToolTimeout.defaultValue));
    FileReader reader(
        m_services.programFolder, paths, std::max(1, QThread::idealThreadCount()), limits);
    const StoredColumns columns(m_services.settings);
    const QString label = QStringLiteral("Form1.PushButton3_Click");
    TableSink sink(*m_resultsTable, *this, prompts, label,
        [this](int done, int files) { showProgress(done, files); });
    // The bar stays at 0 after the run and says what the run did.
    sink.onSummary([this](const QString& summary) {
        ProgressBar1->setFormat(summary);
        ProgressBar1->setTextVisible(true);
    });
    // Asked only for a file that needs a password, and again after a wrong one. A password kept
    // for the remaining files is tried first on each of them; the box shows where it fails. The
    // check box is read for every file, so a change during the run counts from the next one.
    std::optional<QString> kept;
    const auto password
        = [this, &prompts, &kept](const QString& path, int refused) -> std::optional<QString> {
        if (!Check1->isChecked())
            return std::nullopt;
        return askFilePassword(prompts, path, refused, kept);
    };
    ExtractionRun run({ paths, columns, showReports(prompts, label), password, reader.details(),
        reader.tool(), sink });
    m_run = &run;
    m_sink = &sink;
    PushButton3->setText(kStopCaption);
    run.run();
    m_run = nullptr;
    m_sink = nullptr;
    PushButton3->setText(kStartCaption);
    if (m_closing)
        close();
}

void MainWindow::showProgress(int done, int files)
{
    ProgressBar1->setValue(files > 0 ? int(std::nearbyint(double(done) / double(files) * 100)) : 0);
    ProgressBar1->setTextVisible(files > 0);
    ProgressBar1->setFormat(QStringLiteral("%1 of %2 files").arg(done).arg(files));
}

// Closing the window ends the program at once, also during a run: the run is stopped (its
// programs ended, its folders removed) and the window closes as soon as the run has let go.
void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_run) {
        saveWindowState();
        QWidget::closeEvent(event);
        return;
    }
    m_closing = true;
    m_sink->silence();
    m_run->stop();
    event->ignore();
}

void MainWindow::stopExtracting()
{
    if (m_run)
        m_run->stop();
}
