/*
 * Adapts a Table to Qt's item model without copying rows. The constructor resolves each column's
 * field to a field index once and subscribes to the table's ViewChanged and AfterScroll. Cells are
 * read from the table through those indexes only when a view asks for them. Model rows count from
 * 0, while the table's RecNo counts from 1. Freeze holds back resets until the table is thawed.
 */
#include "tracking/CursorListModel.h"

#include "store/Table.h"

#include <QSize>

CursorListModel::CursorListModel(Table& table, QVector<ListColumn> columns, const QString& sInitialOrder,
                                 QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns)), m_sort(sInitialOrder) {
    // A field the table lacks gives a negative index, and FieldValue then returns a null value, so
    // that column shows blank cells.
    for (const ListColumn& column : m_columns)
        m_fieldIndexes.append(m_table.Def().FieldIndex(column.field));
    m_subscriptions.Add(m_table.ViewChanged, [this](Cursor&) { TableChanged(); });
    // Reports the cursor's new row after every scroll, so views can follow moves made elsewhere.
    m_subscriptions.Add(m_table.AfterScroll, [this](Cursor&) { Q_EMIT CurrentRowChanged(CurrentRow()); });
}

CursorListModel::~CursorListModel() = default;

void CursorListModel::TableChanged() {
    // While frozen, the change is only noted, so a burst of deletes costs nothing until the thaw.
    if (m_frozen) {
        m_changedWhileFrozen = true;
        return;
    }
    // A reset with nothing in between makes every attached view re-read rowCount and all its
    // cells.
    beginResetModel();
    endResetModel();
}

void CursorListModel::Freeze(bool bFrozen) {
    // Repeating the current state is a no-op. After three deletes while frozen, thawing gives
    // exactly one reset, and a thaw with no change gives none.
    if (bFrozen == m_frozen)
        return;
    if (bFrozen) {
        m_frozen = true;
        return;
    }
    m_frozen = false;
    if (m_changedWhileFrozen) {
        m_changedWhileFrozen = false;
        TableChanged();
    }
}

int CursorListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so any valid parent has no children, and an inactive table shows as empty.
    if (parent.isValid() || !m_table.Active())
        return 0;
    return m_table.RecordCount();
}

int CursorListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool CursorListModel::RowReadable(int row) const {
    // A frozen list may ask for rows the table no longer has.
    return m_table.Active() && row >= 0 && row < m_table.RecordCount();
}

QVariant CursorListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !RowReadable(index.row()))
        return {};
    return CellData(index.row(), index.column(), role);
}

QVariant CursorListModel::CellData(int row, int column, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    const QVariant value = FieldValue(row, column);
    // A null field stays an invalid QVariant, so the cell is blank rather than showing converted
    // text.
    return value.isNull() ? QVariant() : QVariant(value.toString());
}

QVariant CursorListModel::FieldValue(int row, int column) const {
    // Using value() with -1 as the default makes an out-of-range column read as a missing field.
    const int field = m_fieldIndexes.value(column, -1);
    return field < 0 ? QVariant() : m_table.ValueAt(row, field);
}

QVariant CursorListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    // The height 21 matches the grid's fixed row height.
    if (role == Qt::SizeHintRole)
        return QSize(m_columns.at(section).width, 21);
    return {};
}

int CursorListModel::ColumnOfField(const QString& sFieldName) const {
    // The first column showing the field wins, and -1 means no column shows it.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field == sFieldName)
            return i;
    return -1;
}

int CursorListModel::CurrentRow() const {
    if (!m_table.Active() || m_table.IsEmpty())
        return -1;
    // RecNo counts from 1, so RecNo 1 is row 0. SelectRow adds the 1 back.
    return m_table.RecNo() - 1;
}

void CursorListModel::SelectRow(int row) {
    // Unreadable rows are ignored, and the current row is not set again.
    if (RowReadable(row) && row != CurrentRow())
        m_table.SetRecNo(row + 1);
}

void CursorListModel::ClickSortOrder(const QString& sOrderName) {
    m_sort.Click(sOrderName);
    m_table.SetIndexName(m_sort.Current(), m_sort.Descending());
    // The order is applied to the table before reopening, so the reopened table uses the new
    // order.
    m_table.Reopen();
}
