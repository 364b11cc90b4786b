#pragma once

#include "extract/RunReport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <vector>

class FileDetails;
class Pointer;
class Prompts;
class QTemporaryDir;
class ResultsTable;
class SettingsStore;
class ToolRunner;

// What a run reads from and writes to. None of it needs a window.
struct ExtractionSetup
{
    // The files, in list order, as they stood when the run was started.
    QStringList paths;
    ResultsTable& table;
    const SettingsStore& settings;
    Prompts& prompts;
    Pointer& pointer;
    // Told the progress, 0 to 100, after every file and 0 at the end.
    std::function<void(int)> progress;
    // Asked before every file: whether to ask the user for the file's password.
    std::function<bool()> askPasswords;
    // The folder of the dump program.
    QString programFolder;
    FileDetails& details;
    ToolRunner& tool;
};

// One extraction run: rebuilds the results table's columns from the stored selection and fills
// one ticked row per file from three sources in turn: the file details, the dump program's
// values, and the file's header for the "PDF Version" column.
//
// Window events are delivered once per file and while the dump program runs, so commands can run
// in the middle of a run. The run therefore works on its own copy of the paths and locks the
// table while it writes, so that nothing removes the rows it fills.
//
// A failing step is reported (label "Form1.PushButton3_Click") and the run goes on. When one
// source fails for a file (its folder, its dump, its header), that source is reported once and
// its remaining steps for that file are skipped.
class ExtractionRun
{
public:
    explicit ExtractionRun(ExtractionSetup setup);
    ~ExtractionRun();

    void run();

    // Every failure reported, with its file.
    const std::vector<RunFailure>& failures() const { return m_report.failures(); }

private:
    struct Folder;

    void extractFile(int number, const QString& path);
    const Folder& openFolder(const QString& folder);
    void copyFileDetails(
        int row, const QString& folder, const Folder& listing, const QString& name);
    void runTool(int row, const QString& path);
    QString passwordFor(const QString& path);
    void copyDumpValues(int row, const QByteArray& dump);
    void readVersion(int row, const QString& path);
    void makeDumpFolder();

    ExtractionSetup m_setup;
    RunReport m_report;
    static constexpr size_t kFoldersKept = 16;
    std::list<std::pair<QString, std::shared_ptr<Folder>>> m_folders; // most recent first
    std::unique_ptr<QTemporaryDir> m_dumpFolder;
    QString m_dumpPath;
};
