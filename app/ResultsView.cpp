#include "app/ResultsView.h"

#include "extract/PropertyCatalogue.h"
#include "extract/ResultsTable.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>
#include <QTextDocument>

#include <algorithm>

namespace
{
enum class Kind
{
    Text,
    Number,
    Date,
};

// Longer texts are shown cut in the middle: more than a column shows (a whole path fits), and
// little enough that laying a cell out stays quick whatever a file holds.
constexpr qsizetype kShownChars = 4096;

bool breaksLine(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// A cell's text as the view shows it: on one line, its line breaks and other control characters
// shown as blanks, and cut in the middle when it is long. The text itself stays as it is.
QString shownText(const QString& text)
{
    if (text.size() <= kShownChars && std::none_of(text.begin(), text.end(), breaksLine))
        return text;
    QString shown = text;
    if (shown.size() > kShownChars) {
        qsizetype head = kShownChars / 2;
        qsizetype tail = kShownChars / 2 - 1;
        if (shown.at(head - 1).isHighSurrogate())
            --head;
        if (shown.at(shown.size() - tail).isLowSurrogate())
            --tail;
        shown = shown.first(head) + QChar(0x2026) + shown.last(tail);
    }
    std::replace_if(shown.begin(), shown.end(), breaksLine, QChar(QLatin1Char(' ')));
    return shown;
}

Kind kindOf(const QString& header)
{
    const Property* property = propertyWithHeader(header);
    if (!property)
        return Kind::Text;
    switch (property->kind) {
    case ValueKind::Time:
    case ValueKind::DocumentTime:
        return Kind::Date;
    case ValueKind::Count:
        return Kind::Number;
    case ValueKind::Text:
    case ValueKind::Version:
        break;
    }
    return Kind::Text;
}
} // namespace

ResultsView::ResultsView(QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_warning(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning))
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void ResultsView::followClicks(QHeaderView* header)
{
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int section) {
        // Ascending, descending, then the list's order again.
        if (sortColumn() == section && sortOrder() == Qt::DescendingOrder) {
            sort(-1);
            header->setSortIndicatorShown(false);
            return;
        }
        const Qt::SortOrder order = sortColumn() == section && sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        sort(section, order);
        header->setSortIndicator(section, order);
        header->setSortIndicatorShown(true);
    });
}

ResultsData ResultsView::shown(const ResultsData& data) const
{
    ResultsData ordered;
    ordered.headers = data.headers;
    ordered.rows.reserve(data.rows.size());
    for (int row = 0; row < rowCount(); ++row) {
        const int source = mapToSource(index(row, 0)).row();
        if (source >= 0 && source < data.rowCount())
            ordered.rows.push_back(data.rows.at(size_t(source)));
    }
    return ordered;
}

QVariant ResultsView::data(const QModelIndex& index, int role) const
{
    const bool noted = (role == Qt::DecorationRole || role == Qt::ToolTipRole)
        && !QSortFilterProxyModel::data(index, ResultsTable::NoteRole).toString().isEmpty();
    if (role == Qt::DecorationRole && index.column() == 0 && noted)
        return m_warning;
    if (role == Qt::DisplayRole)
        return shownText(QSortFilterProxyModel::data(index, Qt::DisplayRole).toString());
    // A cell's tool tip is its text, unless the row's file has a note; either is plain text, also
    // when it looks like markup (a title "<b>Draft</b>"), which a tool tip would take for it.
    if (role == Qt::ToolTipRole) {
        const QString tip = noted
            ? QSortFilterProxyModel::data(index, role).toString()
            : shownText(QSortFilterProxyModel::data(index, Qt::DisplayRole).toString());
        return Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip) : tip;
    }
    return QSortFilterProxyModel::data(index, role);
}

bool ResultsView::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString a = sourceModel()->data(left, Qt::DisplayRole).toString();
    const QString b = sourceModel()->data(right, Qt::DisplayRole).toString();
    // Empty cells go last whatever the kind, and ties keep the list's order.
    if (a.isEmpty() || b.isEmpty())
        return !a.isEmpty() && b.isEmpty() ? sortOrder() == Qt::AscendingOrder
            : a.isEmpty() && !b.isEmpty()  ? sortOrder() == Qt::DescendingOrder
                                           : left.row() < right.row();
    switch (kindOf(sourceModel()->headerData(left.column(), Qt::Horizontal).toString())) {
    case Kind::Number: {
        bool okA = false;
        bool okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB && x != y)
            return x < y;
        break;
    }
    case Kind::Date: {
        const QLocale locale;
        const QDateTime x = locale.toDateTime(a, QLocale::ShortFormat);
        const QDateTime y = locale.toDateTime(b, QLocale::ShortFormat);
        if (x.isValid() && y.isValid() && x != y)
            return x < y;
        break;
    }
    case Kind::Text: {
        const int order = m_collator.compare(a, b);
        if (order != 0)
            return order < 0;
        break;
    }
    }
    return left.row() < right.row();
}
