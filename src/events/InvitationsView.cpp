/*
 * Builds the invitations panel: a search bar above an editable grid fed by InvitationsListModel,
 * and four buttons, each of which runs one InvitationList action through Guarded, which passes the
 * work to m_dm.ReportStoreErrors. Editing is coordinated through two members. m_newRowPending
 * marks a row that New has just added and opened for editing. m_refused holds the row, column and
 * text of an entry the model refused. When the grid's delegate closes an editor, EditorClosed
 * either reopens the refused cell with the typed text on a later event-loop turn, or asks the list
 * to discard the pending new row if it is blank.
 */
#include "events/InvitationsView.h"

#include "events/InvitationList.h"
#include "events/InvitationsListModel.h"
#include "events/NamedWidgets.h"
#include "store/DataModule.h"
#include "tracking/CursorTableView.h"
#include "tracking/ListSearch.h"
#include "tracking/ListSearchBar.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

InvitationsView::InvitationsView(DataModule& dm, InvitationList& list, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_list(list) {
    setObjectName(QStringLiteral("InvitationsView"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(Named(new QLabel(QStringLiteral("Invitations:"), this), "Label15"));

    m_model = new InvitationsListModel(dm, list, this);
    sgInvitations = Named(new CursorTableView(m_model, this), "sgInvitations");
    // Editing starts on a double click, the platform's edit key or any typed key, so a host can
    // type straight over a cell.
    sgInvitations->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    // Work the grid hands to its guard goes through Guarded, the same path the buttons' actions
    // take.
    sgInvitations->SetGuard([this](const std::function<void()>& work) { Guarded(work); });
    // closeEditor fires whenever the grid's delegate closes an editor, whether or not the value
    // was kept; EditorClosed uses it both to finish a new row and to reopen a refused entry.
    connect(sgInvitations->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            &InvitationsView::EditorClosed);
    // Only records the refusal, because the editor is still closing at this point. EditorClosed
    // reads and clears it, and a second refusal before then replaces the first.
    connect(m_model, &InvitationsListModel::EntryRefused, this,
            [this](int row, int column, const QString& sTyped) {
                m_refused = RefusedEntry{row, column, sTyped};
            });
    // The search matches these four field names, the same four the search bar's placeholder text
    // lists.
    sgInvitations->Search().SetSearchFields({"UserName", "EmailAddress", "CardSN", "ExternalID"});
    searchInvitations =
        Named(new ListSearchBar(*sgInvitations,
                                QStringLiteral("Search user name, e-mail, card or member ID (Ctrl+K)"), this),
              "searchInvitations");
    column->addWidget(searchInvitations);
    // Stretch factor 1 gives the grid all spare height.
    column->addWidget(sgInvitations, 1);

    auto* buttons = new QHBoxLayout;
    btnNewInvitation = Named(new QPushButton(QStringLiteral("New"), this), "btnNewInvitation");
    btnImportInvitations = Named(new QPushButton(QStringLiteral("Import..."), this), "btnImportInvitations");
    btnDeleteInvitation = Named(new QPushButton(QStringLiteral("Delete"), this), "btnDeleteInvitation");
    btnDeleteAllInvitations =
        Named(new QPushButton(QStringLiteral("Delete All"), this), "btnDeleteAllInvitations");
    for (QPushButton* button :
         {btnNewInvitation, btnImportInvitations, btnDeleteInvitation, btnDeleteAllInvitations})
        buttons->addWidget(button);
    // The stretch keeps the buttons packed to the left.
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(btnNewInvitation, &QPushButton::clicked, this, &InvitationsView::btnNewInvitationClick);
    connect(btnImportInvitations, &QPushButton::clicked, this, &InvitationsView::btnImportInvitationsClick);
    connect(btnDeleteInvitation, &QPushButton::clicked, this, &InvitationsView::btnDeleteInvitationClick);
    connect(btnDeleteAllInvitations, &QPushButton::clicked, this,
            &InvitationsView::btnDeleteAllInvitationsClick);
}

void InvitationsView::Guarded(const std::function<void()>& work) {
    // Every list action from this view runs inside ReportStoreErrors instead of being called
    // directly.
    m_dm.ReportStoreErrors(work);
}

void InvitationsView::btnNewInvitationClick() {
    // The new row is blank: no search would show it.
    searchInvitations->Clear();
    // The row count before and after shows whether DoNewInvitation added a row; if the count is
    // unchanged, no row is marked pending and no editor opens.
    const int before = m_model->rowCount();
    Guarded([this] { m_list.DoNewInvitation(); });
    if (m_model->rowCount() == before)
        return;
    // Set before edit() so that the EditorClosed for this editor finds it.
    m_newRowPending = true;
    // The new row is taken to be the model's current row, and its column 0 is the cell opened
    // first.
    const QModelIndex cardCell = sgInvitations->ViewIndex(m_model->CurrentRow(), 0);
    sgInvitations->setCurrentIndex(cardCell);
    sgInvitations->setFocus();
    sgInvitations->edit(cardCell);
}

void InvitationsView::EditorClosed() {
    if (m_refused) {
        // After the editor has gone: the view opens no second editor while one closes.
        QTimer::singleShot(0, this, [this, refused = *m_refused] { EditAgain(refused); });
        m_refused.reset();
        return;
    }
    // m_newRowPending survives a refusal, so for a new row the blank check waits until the
    // reopened editor has closed as well.
    if (!m_newRowPending)
        return;
    m_newRowPending = false;
    Guarded([this] { m_list.DiscardIfBlank(); });
}

void InvitationsView::EditAgain(const RefusedEntry& refused) {
    const QModelIndex cell = sgInvitations->ViewIndex(refused.row, refused.column);
    // An invalid view index reopens nothing.
    if (!cell.isValid())
        return;
    sgInvitations->setCurrentIndex(cell);
    sgInvitations->setFocus();
    sgInvitations->edit(cell);
    // Only a QLineEdit editor gets the typed text back; edit() has just given the new editor the
    // focus.
    if (auto* editor = qobject_cast<QLineEdit*>(sgInvitations->focusWidget()))
        editor->setText(refused.sTyped);
}

void InvitationsView::btnImportInvitationsClick() {
    Guarded([this] { m_list.DoImportInvitees(); });
}

void InvitationsView::btnDeleteInvitationClick() {
    Guarded([this] { m_list.DoDeleteInvitation(); });
}

void InvitationsView::btnDeleteAllInvitationsClick() {
    Guarded([this] { m_list.DoDeleteAllInvitations(); });
}
