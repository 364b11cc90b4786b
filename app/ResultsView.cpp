#include "app/ResultsView.h"

#include "extract/PropertyCatalogue.h"
#include "extract/ResultsTable.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QStyle>

namespace
{
enum class Kind
{
    Text,
    Number,
    Date,
};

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
    if (role == Qt::DecorationRole && index.column() == 0
        && !QSortFilterProxyModel::data(index, ResultsTable::NoteRole).toString().isEmpty())
        return m_warning;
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
