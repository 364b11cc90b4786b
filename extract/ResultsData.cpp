/*
 * Reads cells, with short rows giving empty text, and maps headers to sub-item indices.
 */
#include "extract/ResultsData.h"

QString ResultsData::cell(int r, int c) const
{
    const QStringList& cells = rows.at(size_t(r)).cells;
    return c < cells.size() ? cells.at(c) : QString();
}

int ResultsData::subItemIndexOf(const QString& header) const
{
    const int index = int(headers.indexOf(header));
    // An absent header gives -1, which clamps to 0.
    return index > 0 ? index : 0;
}
