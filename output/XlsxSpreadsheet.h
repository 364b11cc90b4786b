#pragma once

#include "output/Spreadsheet.h"

#include <QByteArray>
#include <QString>

#include <vector>

class Desktop;
struct lxw_workbook;
struct lxw_worksheet;

// The spreadsheet as an .xlsx file: each workbook is a new file in a folder (privateTempFolder()
// unless told otherwise, where no other user can swap it before it is written) under a unique name,
// and showing it asks the desktop to open the file with whatever application the user has for
// workbooks. The file outlives the program, so that application can still read it.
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
    void fitColumns() override;
    void makeVisible() override;

    // The file of the current workbook; empty before addWorkbook().
    const QString& path() const { return m_path; }

private:
    void discard();
    void checkPlace(int row, int column) const;
    void noteWidth(int column, QStringView text);

    Desktop& m_desktop;
    QString m_folder;
    QString m_path;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    int m_lastRow = 0;
    QByteArray m_utf8;
    std::vector<qsizetype> m_widths;
};
