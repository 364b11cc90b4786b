#include "app/ResultsView.h"

#include "app/ResultsTable.h"
#include "extract/PropertyCatalogue.h"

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

// Connected before the base class connects its own, so that keys of rows that moved or changed
// are forgotten before it sorts them again.
void ResultsView::setSourceModel(QAbstractItemModel* source)
{
    forgetKeys();
    if (source) {
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { forgetKeys(); });
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { forgetKeys(); });
        connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if (m_keyColumn >= from.column() && m_keyColumn <= to.column()
                    && (roles.isEmpty() || roles.contains(Qt::DisplayRole)))
                    forgetKeys();
            });
    }
    QSortFilterProxyModel::setSourceModel(source);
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

void ResultsView::setFilterText(const QString& text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    invalidateFilter();
}

bool ResultsView::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_filter.isEmpty())
        return true;
    const QAbstractItemModel* source = sourceModel();
    for (int column = 0; column < source->columnCount(sourceParent); ++column) {
        const QString text
            = source->data(source->index(sourceRow, column, sourceParent)).toString();
        if (text.contains(m_filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void ResultsView::forgetKeys()
{
    m_keyColumn = -1;
    std::vector<Key>().swap(m_keys);
    std::vector<QCollatorSortKey>().swap(m_textKeys);
}

// Made when first asked for, for the rows up to the one asked: rows come at the end during a run.
const ResultsView::Key& ResultsView::keyOf(int sourceRow) const
{
    const QAbstractItemModel* source = sourceModel();
    const int column = sortColumn();
    if (column != m_keyColumn) {
        m_keys.clear();
        m_textKeys.clear();
        m_keyColumn = column;
    }
    if (size_t(sourceRow) < m_keys.size())
        return m_keys[size_t(sourceRow)];
    const Kind kind = kindOf(source->headerData(column, Qt::Horizontal).toString());
    const QLocale locale;
    m_keys.reserve(size_t(source->rowCount()));
    while (m_keys.size() <= size_t(sourceRow)) {
        const QModelIndex cell = source->index(int(m_keys.size()), column);
        const QString text = source->data(cell, Qt::DisplayRole).toString();
        Key key;
        key.empty = text.isEmpty();
        if (!key.empty && kind != Kind::Text) {
            const QVariant value = source->data(cell, ResultsTable::ValueRole);
            if (kind == Kind::Date) {
                QDateTime time = value.toDateTime();
                if (!time.isValid() && value.typeId() == QMetaType::QString)
                    time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
                if (!time.isValid())
                    time = locale.toDateTime(text, QLocale::ShortFormat);
                key.numeric = time.isValid();
                key.number = double(time.toMSecsSinceEpoch());
            } else {
                key.number = (value.isValid() ? value.toString() : text).toDouble(&key.numeric);
            }
        }
        if (!key.empty && !key.numeric) {
            key.text = int(m_textKeys.size());
            // Folded first: not every collator leaves letter case out of its keys.
            m_textKeys.push_back(m_collator.sortKey(text.toCaseFolded()));
        }
        m_keys.push_back(key);
    }
    return m_keys[size_t(sourceRow)];
}

// Empty cells go last in either order; equal keys are not less, so rows that tie keep the list's
// order in either direction.
bool ResultsView::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const Key a = keyOf(left.row());
    const Key& b = keyOf(right.row());
    if (a.empty || b.empty)
        return !a.empty && b.empty ? sortOrder() == Qt::AscendingOrder
            : a.empty && !b.empty  ? sortOrder() == Qt::DescendingOrder
                                   : false;
    // Numbers before text where a column holds both.
    if (a.numeric != b.numeric)
        return a.numeric;
    if (a.numeric)
        return a.number < b.number;
    return m_textKeys[size_t(a.text)].compare(m_textKeys[size_t(b.text)]) < 0;
}
