#pragma once

#include "extract/DetailsHelper.h"
#include "extract/FileDetails.h"
#include "extract/HelperToolRunner.h"
#include "extract/LocalFileDetails.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ToolProcess.h"
#include "extract/ToolRunner.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

// The file details, taken for the next files before the dump program reads them: reading a
// file may move its access time, and the window shows the time from before the run read it. The
// documents are read by the file details helper: a file's request is sent when its dates are
// taken, and its answer is collected when its turn comes, so the helper reads it meanwhile. A
// file the helper failed on fails when its turn comes.
class AheadFileDetails : public FileDetails
{
public:
    AheadFileDetails(const QString& programFolder, const ProcessLimits& limits);

    // Told the file whose details are next asked for, before they are looked up.
    void beforeLookUp(std::function<void(const QString& path)> settle)
    {
        m_settle = std::move(settle);
    }

    DetailFolder openFolder(const QString& folder) override { return m_local.openFolder(folder); }

    ItemDetails detailsOf(const QString& folder, const QString& itemName) override;

    // The file's dates, and its document details asked of this class's own helper.
    void takeAhead(const QString& path) { take(path, true); }

    // The file's dates only, before the helper that reads its values reads it: its document
    // details come with its values (documentRead).
    void takeDatesAhead(const QString& path) { take(path, false); }

    void documentRead(const HelperToolRunner::Reading& reading);

    // The document details of a protected file, read with its password by a helper of their own,
    // beside the files read ahead.
    DocumentInfo readWithPassword(const ToolRequest& request);
    // Asks only for the document details the run's columns show.
    void chooseColumns(const QStringList& headers) override;
    // Told the run's column headers, when it says.
    void onColumnsChosen(std::function<void(const QStringList& headers)> chosen)
    {
        m_columnsChosen = std::move(chosen);
    }

private:
    struct Taken
    {
        QString path;
        ItemDetails details;
        QString failure;
        // The document details were asked of this class's own helper; otherwise they come with
        // the file's values (documentRead).
        bool documentAsked = false;
    };
    void take(const QString& path, bool askDocument);

    DetailsHelper m_helper;
    std::unique_ptr<DetailsHelper> m_passwordHelper;
    QString m_helperProgram;
    ProcessLimits m_limits;
    LocalFileDetails m_local;
    LocalFileDetails m_datesOnly;
    std::map<QString, Taken> m_taken;
    std::function<void(const QString&)> m_settle;
    std::function<void(const QStringList&)> m_columnsChosen;
    // The document fields asked for: all of them until the run chooses its columns.
    QStringList m_fields = documentFields();
};

// What a run reads its files with, the same for the window and the batch mode: the file details
// taken ahead and the dump. Our own dump program's reading is done in `jobs` file details helpers,
// a few files ahead, one request per file giving its dump's values and its details, so each file
// is opened once; another dump program runs once per file, `jobs` at once.
class FileReader
{
public:
    FileReader(const QString& programFolder, const QStringList& paths, int jobs,
        const ProcessLimits& limits);

    FileDetails& details() { return m_details; }
    ToolRunner& tool() { return *m_tool; }

private:
    AheadFileDetails m_details;
    std::unique_ptr<ToolRunner> m_tool;
};
