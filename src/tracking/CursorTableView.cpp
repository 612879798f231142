/*
 * Shows a CursorListModel through a ListSearchFilter proxy, so grid rows and list rows are mapped
 * both ways. Cursor moves and model resets reach ShowCursorRow, which selects and scrolls to the
 * mapped row. The user's choice reaches RowChosen, which moves the table's cursor, through the
 * guard when one is set. m_following is raised whenever the grid changes its own selection, so
 * those changes are not taken as user choices. Hiding the grid suspends the search, and showing it
 * resumes the search.
 */
#include "tracking/CursorTableView.h"

#include "tracking/CursorListModel.h"
#include "tracking/ListSearch.h"

#include <QHeaderView>

CursorTableView::CursorTableView(CursorListModel* model, QWidget* parent)
    : QTableView(parent), m_model(model), m_search(new ListSearchFilter(*model, this)) {
    // The view sees only the proxy, so any row from it must go through mapToSource before it
    // reaches the model.
    setModel(m_search);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(21);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    for (int i = 0; i < model->Columns().size(); ++i)
        setColumnWidth(i, model->Columns().at(i).width);
    ShowSortIndicator();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { Q_EMIT HeaderClicked(m_model->Columns().value(section).header); });
    connect(model, &CursorListModel::CurrentRowChanged, this, &CursorTableView::ShowCursorRow);
    // A reset clears the selection, so the cursor's row is selected again afterwards.
    connect(model, &QAbstractItemModel::modelReset, this, &CursorTableView::ShowCursorRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CursorTableView::RowChosen);
    ShowCursorRow();
}

void CursorTableView::ShowSortIndicator() {
    int section = -1;
    // The indicator goes on the column whose header equals the sort's current order name. If
    // several match, the last one wins, and if none match the indicator is hidden with section -1.
    for (int i = 0; i < m_model->Columns().size(); ++i)
        if (m_model->Columns().at(i).header == m_model->Sort().Current())
            section = i;
    horizontalHeader()->setSortIndicatorShown(section >= 0);
    horizontalHeader()->setSortIndicator(section, m_model->Sort().Descending() ? Qt::DescendingOrder
                                                                               : Qt::AscendingOrder);
}

QModelIndex CursorTableView::ViewIndex(int listRow, int column) const {
    // A hidden row, or CurrentRow's -1 on an empty list, gives an invalid index.
    return m_search->mapFromSource(m_model->index(listRow, column));
}

void CursorTableView::SetSearchText(const QString& sText) {
    Refilter([&] { m_search->SetSearchText(sText); });
}

void CursorTableView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    SetSearchSuspended(false);
}

void CursorTableView::hideEvent(QHideEvent* event) {
    QTableView::hideEvent(event);
    // Suspending on hide and resuming on show each run through Refilter, so the cursor row is
    // marked again afterwards.
    SetSearchSuspended(true);
}

void CursorTableView::SetSearchSuspended(bool bSuspended) {
    Refilter([&] { m_search->SetSuspended(bSuspended); });
}

void CursorTableView::Refilter(const std::function<void()>& change) {
    // Rows leaving or joining the grid move its current cell, never the table's cursor.
    m_following = true;
    change();
    m_following = false;
    ShowCursorRow();
}

void CursorTableView::ShowCursorRow() {
    // selectRow triggers currentRowChanged, and this flag keeps RowChosen from treating it as a
    // user move.
    m_following = true;
    const QModelIndex shown = ViewIndex(m_model->CurrentRow(), 0);
    if (!shown.isValid()) {
        // No current cell either, so a click on any row chooses it.
        selectionModel()->clear();
    } else {
        selectRow(shown.row());
        scrollTo(shown);
    }
    m_following = false;
}

void CursorTableView::RowChosen(const QModelIndex& current) {
    // Selection changes the grid makes itself are ignored, as is the loss of the current cell.
    if (m_following || !current.isValid())
        return;
    // The proxy row is mapped back to the list row. For example, with rows 0 and 1 filtered out,
    // grid row 0 is list row 2.
    const int row = m_search->mapToSource(current).row();
    const auto select = [this, row] { m_model->SelectRow(row); };
    // The guard wraps the cursor move so that store errors raised by it are handled by whoever set
    // the guard.
    if (m_guard)
        m_guard(select);
    else
        select();
}
