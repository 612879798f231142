#pragma once

#include "store/Subscriptions.h"
#include "tracking/ListModelSort.h"

#include <QAbstractTableModel>
#include <QVector>

class Table;

// A column of a list: header text, the field it shows, width in pixels.
struct ListColumn {
    QString header;
    QString field;
    int width;
};

// A read-only list over a table's own cursor. Rows are read from the cursor when the view
// asks for them, never copied; the list resets when the table's visible rows change and
// reports the cursor's moves.
class CursorListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CursorListModel(Table& table, QVector<ListColumn> columns, const QString& sInitialOrder,
                    QObject* parent = nullptr);
    ~CursorListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QVector<ListColumn>& Columns() const { return m_columns; }
    int ColumnOfField(const QString& sFieldName) const;
    const ListModelSort& Sort() const { return m_sort; }
    Table& SourceTable() const { return m_table; }

    // The cursor's row (0-based), -1 when the list is empty.
    int CurrentRow() const;
    void SelectRow(int row);

    // While frozen (many rows deleted at once) the list does not follow the table; thawing
    // resets it once.
    void Freeze(bool bFrozen);

Q_SIGNALS:
    void CurrentRowChanged(int row);

protected:
    // The value of a cell as the view shows it; the default shows the field's text.
    virtual QVariant CellData(int row, int column, int role) const;
    QVariant FieldValue(int row, int column) const;
    // Selects or flips the named order, then reopens the table so the first row of the new
    // order becomes current (reopening writes the table when it changed).
    void ClickSortOrder(const QString& sOrderName);

private:
    void TableChanged();
    bool RowReadable(int row) const;

    Table& m_table;
    QVector<ListColumn> m_columns;
    QVector<int> m_fieldIndexes;
    ListModelSort m_sort;
    Subscriptions m_subscriptions;
    bool m_frozen = false;
    bool m_changedWhileFrozen = false;
};
