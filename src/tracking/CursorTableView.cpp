#include "tracking/CursorTableView.h"

#include "tracking/CursorListModel.h"

#include <QHeaderView>

CursorTableView::CursorTableView(CursorListModel* model, QWidget* parent)
    : QTableView(parent), m_model(model) {
    setModel(model);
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
    connect(model, &QAbstractItemModel::modelReset, this, &CursorTableView::ShowCursorRow);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CursorTableView::RowChosen);
    ShowCursorRow();
}

void CursorTableView::ShowSortIndicator() {
    int section = -1;
    for (int i = 0; i < m_model->Columns().size(); ++i)
        if (m_model->Columns().at(i).header == m_model->Sort().Current())
            section = i;
    horizontalHeader()->setSortIndicatorShown(section >= 0);
    horizontalHeader()->setSortIndicator(section, m_model->Sort().Descending() ? Qt::DescendingOrder
                                                                               : Qt::AscendingOrder);
}

void CursorTableView::ShowCursorRow() {
    m_following = true;
    const int row = m_model->CurrentRow();
    if (row < 0) {
        clearSelection();
    } else {
        selectRow(row);
        scrollTo(m_model->index(row, 0));
    }
    m_following = false;
}

void CursorTableView::RowChosen(const QModelIndex& current) {
    if (m_following || !current.isValid())
        return;
    const int row = current.row();
    const auto select = [this, row] { m_model->SelectRow(row); };
    if (m_guard)
        m_guard(select);
    else
        select();
}
