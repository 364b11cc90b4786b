#pragma once

#include "extract/AheadCursor.h"
#include "extract/DetailsHelper.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ToolRunner.h"

#include <QHash>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Runs our own dump program's reading in file details helpers instead of a program per file, for
// a run whose files are known in advance: `jobs` helpers, each with a few files under way, read
// the next files while the run waits for one. One request to a helper gives the values the file's
// dump would give (typed, see DetailsProtocol::Summary), its header's version and its document
// details, so each file is read by one process, and no process is started for it.
//
// The run still asks for the files one by one, in list order, and is handed each file's values in
// the result as the dump program reads them (ToolResult::summary); a document the program could
// not dump gives the exit code and message the program would give. A request that is
// not the file foreseen drops what was under way (its details are still handed on) and is read as
// asked.
//
// A document that asks for a password is read again with it (readAgain) by a helper of its own,
// which is given the password with the request, so the files under way in the others are not
// held up; that reading gives the values and the details alike. The dump program itself runs for a
// file only where a helper cannot serve: a file whose helper failed (stopped at the time limit,
// crashed), so that the file's failure reads as the program's own. The program then has what the
// helper left of the file's time limit: none for a file whose helper was stopped at the limit.
class HelperToolRunner : public ToolRunner
{
public:
    // What a helper read for a file besides its dump: the document details, or why there are
    // none.
    struct Reading
    {
        QString path;
        DocumentInfo document;
        QString failure;
    };

    // `beforeRead` is told each file just before a helper is asked for it; `afterRead` is given
    // what the helper read of its details, in list order.
    HelperToolRunner(QString helperProgram, QString toolProgram, QStringList paths, int jobs,
        std::function<void(const QString& path)> beforeRead,
        std::function<void(const Reading& reading)> afterRead, ProcessLimits limits = {});
    ~HelperToolRunner() override;

    ToolResult run(const ToolRequest& request) override;
    ToolResult readAgain(const ToolRequest& request) override;

    // Waits for the helper's answer for the file if it is the next one under way, so that its
    // details are handed on before its turn comes.
    void settle(const QString& path);

    // Asks, from the next request on, for the values and document fields these run's columns
    // show: every one until told.
    void chooseColumns(const QStringList& headers);

private:
    struct Job
    {
        int position = -1;
        QString path;
        size_t helper = 0;
        bool received = false;
        QHash<QString, QString> values;
        QString failure;
        // Of the file's time limit, used by the helper on it.
        qint64 spentMs = 0;
        bool outOfMemory = false;
    };

    void startAhead();
    void cancelAhead();
    void takeAnswer(Job& job);
    void receive(Job& job);
    // The file's result from its helper's answer. `withPassword`: the helper was given the
    // request's password already.
    ToolResult finish(const Job& job, const ToolRequest& request, bool withPassword = false);

    QString m_helperProgram;
    ProcessLimits m_limits;
    DumpProgram m_toolProgram;
    QStringList m_paths;
    std::vector<std::unique_ptr<DetailsHelper>> m_helpers;
    std::unique_ptr<DetailsHelper> m_againHelper; // for readAgain, started when first needed
    std::function<void(const QString&)> m_beforeRead;
    std::function<void(const Reading&)> m_afterRead;
    AheadCursor m_cursor;
    std::deque<Job> m_jobs;
    QStringList m_fields;
};

// True when the dump program is Folioscope's own (it names itself so on `--version`), so that
// its reading may be done in the file details helper.
bool isOurDumpProgram(const QString& program, ProcessLimits limits = {});
