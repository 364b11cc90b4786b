// The extraction run's handler.
#include "app/MainWindow.h"

#include "extract/ExtractionRun.h"
#include "extract/LocalFileDetails.h"
#include "extract/ToolRunner.h"
#include "inputs/InputList.h"

#include <QCheckBox>
#include <QProgressBar>

// Window events run while the run waits for the dump program, so this handler can be clicked
// again in the middle of a run: the second click is ignored. Other commands are safe meanwhile:
// the run reads its own copy of the input paths, and the results table refuses to remove rows
// while the run writes into them.
void MainWindow::PushButton3_Click()
{
    if (m_extracting)
        return;
    m_extracting = true;
    LocalFileDetails details;
    ProcessToolRunner tool;
    ExtractionSetup setup { m_inputList->paths(), *m_resultsTable, m_services.settings,
        m_services.prompts, *this, [this](int value) { ProgressBar1->setValue(value); },
        [this] { return Check1->isChecked(); }, m_services.programFolder, details, tool };
    ExtractionRun run(std::move(setup));
    run.run();
    m_extracting = false;
}
