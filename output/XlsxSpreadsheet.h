#pragma once

#include "output/Spreadsheet.h"

#include <QByteArray>
#include <QString>

#include <vector>

class Desktop;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The spreadsheet as an .xlsx file: each workbook is a new file in a folder (privateTempFolder()
// unless told otherwise, where no other user can swap it before it is written) under a unique name,
// and showing it asks the desktop to open the file with whatever application the user has for
// workbooks. The file outlives the program, so that application can still read it. Row 1 holds
// the headers: bold, kept in view while the rows scroll, with a filter on every column.
//
// Rows are streamed to the file as they come (constant memory), so cells must arrive row by row.
class XlsxSpreadsheet : public Spreadsheet
{
public:
    // What one cell holds, in characters.
    static constexpr int kCellLimit = 32767;
    static constexpr int kRowLimit = 1048576;
    static constexpr int kColumnLimit = 16384;

    explicit XlsxSpreadsheet(Desktop& desktop, QString folder = QString());
    ~XlsxSpreadsheet() override;
    XlsxSpreadsheet(const XlsxSpreadsheet&) = delete;
    XlsxSpreadsheet& operator=(const XlsxSpreadsheet&) = delete;

    void addWorkbook() override;
    bool setCellText(int row, int column, const QString& text) override;
    void setCellNumber(int row, int column, double number) override;
    void setCellTime(int row, int column, const QDateTime& time) override;
    // Sets a cell to TRUE or FALSE, in the same order as the texts.
    void setCellBoolean(int row, int column, bool value);
    void fitColumns() override;
    void makeVisible() override;
    QString keptUnshown() const override { return m_unshown; }

    // The file of the current workbook; empty before addWorkbook().
    const QString& path() const { return m_path; }

private:
    void discard();
    void checkPlace(int row, int column) const;
    // Notes a cell written: the last row, the last column and the column's widest text.
    void placed(int row, int column, QStringView text);
    // Throws WorkbookFailure for a library error (an lxw_error) writing the cell.
    void check(int error, int row, int column) const;

    Desktop& m_desktop;
    QString m_folder;
    QByteArray m_rowsFolder; // the library's own files, while the workbook is open
    QString m_path;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_header = nullptr; // bold
    lxw_format* m_time = nullptr;
    int m_lastColumn = 0;
    QString m_unshown;
    int m_lastRow = 0;
    QByteArray m_utf8;
    std::vector<qsizetype> m_widths;
};
