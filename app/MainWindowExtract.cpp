// The extraction run's handler. The run works on a thread of its own (ExtractionThread); this
// window only starts it, shows what it hands back and asks what it needs asked.
#include "app/MainWindow.h"

#include "app/ExtractionThread.h"
#include "app/PasswordAsk.h"
#include "app/ResultsTable.h"
#include "app/TableSink.h"
#include "app/WindowSettings.h"
#include "core/NativePath.h"
#include "core/SettingsStore.h"
#include "extract/ResultColumns.h"
#include "extract/ToolProcess.h"
#include "inputs/InputList.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace
{
const QString kStartCaption = QStringLiteral("3. Start Extracting");
const QString kStopCaption = QStringLiteral("Stop Extracting");
// The longest the window spends adding rows before it answers the user again, and how long rows
// wait to be added with the others that come meanwhile.
constexpr qint64 kRowsSliceMs = 8;
constexpr int kIntakeMs = 100;
} // namespace

// A second click during a run stops it.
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
    const QString label = QStringLiteral("Form1.PushButton3_Click");
    // The columns are taken here, from the stored choice, so that a failure to read it is
    // reported before the run begins.
    Steps steps(showReports(prompts, label));
    steps.setSource(QStringLiteral("property selection"));
    const QStringList headers = StoredColumns(m_services.settings).headers(steps);

    ExtractionThread::Setup setup;
    setup.paths = paths;
    setup.headers = headers;
    setup.programFolder = m_services.programFolder;
    // Every program the run starts stops after ToolTimeout seconds (0: no limit).
    setup.limits = ProcessLimits::withTimeoutSeconds(
        m_services.settings.read(WindowSettings::ToolTimeout)
            .value_or(WindowSettings::ToolTimeout.defaultValue));
    setup.jobs = std::max(1, QThread::idealThreadCount());
    setup.report = showReports(prompts, label);
    // Asked only for a file that needs a password, and again after a wrong one. A password kept
    // for the remaining files is tried first on each of them; the box shows where it fails. The
    // check box is read for every file, so a change during the run counts from the next one.
    auto kept = std::make_shared<std::optional<QString>>();
    setup.password
        = [this, &prompts, kept](const QString& path, int refused) -> std::optional<QString> {
        if (!Check1->isChecked())
            return std::nullopt;
        return askFilePassword(prompts, path, refused, *kept);
    };

    m_sink = std::make_unique<TableSink>(*m_resultsTable, *this, prompts, label,
        [this](int done, int files) { showProgress(done, files); });
    // The bar stays at 0 after the run and says what the run did.
    m_sink->onSummary([this](const QString& summary) { showStatus(summary); });
    m_run = std::make_unique<ExtractionThread>(std::move(setup));
    m_runClock.start();
    m_resultsUnsaved = true;
    m_sink->begin(headers, int(paths.size()));
    showProgress(0, int(paths.size()));
    // Rows are taken a few times a second, not as each comes: every addition costs the view a
    // new layout of all its rows. The first rows show at once.
    connect(m_run.get(), &ExtractionThread::recordsReady, this, [this] {
        if (m_resultsTable->rowCount() == 0)
            takeRunRecords();
        else
            QTimer::singleShot(kIntakeMs, this, &MainWindow::takeRunRecords);
    });
    connect(m_run.get(), &ExtractionThread::ended, this, &MainWindow::endRun);
    PushButton3->setText(kStopCaption);
    setRunning(true);
    m_run->start();
}

// Adds the rows the run has handed over, a slice at a time, so that the window answers between
// slices however fast the rows come.
void MainWindow::takeRunRecords()
{
    if (!m_run)
        return;
    for (FileRecord& record : m_run->takeRecords())
        m_pendingRecords.push_back(std::move(record));
    addPendingRecords();
}

void MainWindow::addPendingRecords()
{
    if (!m_sink)
        return;
    QElapsedTimer slice;
    slice.start();
    constexpr size_t kBatch = 256;
    while (!m_pendingRecords.empty() && slice.elapsed() < kRowsSliceMs) {
        const size_t count = std::min(m_pendingRecords.size(), kBatch);
        std::vector<FileRecord> batch(std::make_move_iterator(m_pendingRecords.begin()),
            std::make_move_iterator(m_pendingRecords.begin() + long(count)));
        m_pendingRecords.erase(m_pendingRecords.begin(), m_pendingRecords.begin() + long(count));
        m_sink->takeAll(std::move(batch));
    }
    if (!m_pendingRecords.empty())
        QTimer::singleShot(0, this, &MainWindow::addPendingRecords);
    else if (m_runEnded)
        finishRun();
}

void MainWindow::endRun()
{
    m_runEnded = true;
    takeRunRecords();
}

// Every row is in the table: the window is the user's again before the closing notice shows.
void MainWindow::finishRun()
{
    const RunEnd end = m_run->runEnd();
    m_run->wait();
    // A stop given after the run's last file (Escape while its last rows were being added) must
    // not hold back the programs of the next run.
    allowToolStarts();
    m_run.reset();
    m_runEnded = false;
    std::unique_ptr<TableSink> sink = std::move(m_sink);
    PushButton3->setText(kStartCaption);
    setRunning(false);
    if (m_closing) {
        sink->silence();
        sink->end(end);
        Q_EMIT runFinished();
        close();
        return;
    }
    fitResultColumns();
    sink->end(end);
    Q_EMIT runFinished();
}

void MainWindow::showProgress(int done, int files)
{
    ProgressBar1->setValue(files > 0 ? int(std::nearbyint(double(done) / double(files) * 100)) : 0);
    ProgressBar1->setTextVisible(files > 0);
    if (files <= 0)
        return;
    const QLocale locale;
    QString text
        = QStringLiteral("%1 of %2 files").arg(locale.toString(done), locale.toString(files));
    // The rate once there is a second to go by, and what is left at that rate.
    const qint64 elapsed = m_runClock.isValid() ? m_runClock.elapsed() : 0;
    if (elapsed >= 1000 && done > 0) {
        const double rate = double(done) * 1000.0 / double(elapsed);
        const qint64 left = qint64(std::ceil(double(files - done) / rate));
        text += QStringLiteral(" \u00b7 %1 files/s \u00b7 %2 left")
                    .arg(locale.toString(rate, 'f', rate < 10 ? 1 : 0), durationText(left));
    }
    ProgressBar1->setFormat(text);
}

// "8 s", "2 min 5 s", "1 h 3 min".
QString MainWindow::durationText(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

// The line under the results: what the last run did, until the results it describes are gone.
void MainWindow::showStatus(const QString& text)
{
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(text);
    ProgressBar1->setTextVisible(!text.isEmpty());
}

bool MainWindow::isExtracting() const
{
    return m_run != nullptr;
}

bool MainWindow::waitForRun(int timeoutMs)
{
    if (!m_run)
        return true;
    QEventLoop loop;
    connect(this, &MainWindow::runFinished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return !m_run;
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
    m_run->stop();
    event->ignore();
}

void MainWindow::stopExtracting()
{
    if (m_run)
        m_run->stop();
}
