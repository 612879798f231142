#pragma once

#include <QTableView>
#include <functional>

class CursorListModel;
class ListSearchFilter;

// A read-only grid over a cursor list: 21-pixel rows, alternating backgrounds, the model's
// column widths, columns the user cannot reorder. Its selected row follows the table's cursor
// and moves it. A search may hide rows from the grid; the list and its table keep them all.
class CursorTableView : public QTableView {
    Q_OBJECT
public:
    CursorTableView(CursorListModel* model, QWidget* parent = nullptr);

    // Runs work that may fail with a store error (moving the cursor, re-sorting).
    void SetGuard(std::function<void(const std::function<void()>&)> guard) { m_guard = std::move(guard); }
    // Marks the model's current sort order on its column's header.
    void ShowSortIndicator();

    ListSearchFilter& Search() const { return *m_search; }
    // Filters the rows shown; the table's cursor stays where it is, and is marked when shown.
    void SetSearchText(const QString& sText);
    // The grid's cell for a row and column of the list; invalid when the search hides the row.
    QModelIndex ViewIndex(int listRow, int column) const;

Q_SIGNALS:
    void HeaderClicked(const QString& sHeader);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ShowCursorRow();
    void SetSearchSuspended(bool bSuspended);
    void Refilter(const std::function<void()>& change);
    void RowChosen(const QModelIndex& current);

    CursorListModel* m_model;
    ListSearchFilter* m_search;
    std::function<void(const std::function<void()>&)> m_guard;
    bool m_following = false;
};
