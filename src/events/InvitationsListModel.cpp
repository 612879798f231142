/*
 * Shows the invitations table as a grid of five columns, each displaying the field of its name,
 * with every cell editable. A typed value is written to the edited row through
 * InvitationList::SetInvitationField, and only a Stored result counts as accepted.
 */
#include "events/InvitationsListModel.h"

#include "events/InvitationList.h"
#include "store/DataModule.h"

namespace {
QVector<ListColumn> InvitationColumns() {
    QVector<ListColumn> columns;
    for (const char* field : {"CardSN", "ExternalID", "EmailAddress", "UserName", "RegistrationDate"})
        columns.append({QLatin1String(field), QLatin1String(field), 120});
    return columns;
}
} // namespace

InvitationsListModel::InvitationsListModel(DataModule& dm, InvitationList& list, QObject* parent)
    : CursorListModel(dm.cdsInvitations, InvitationColumns(), QString(), parent), m_list(list), m_dm(dm) {}

Qt::ItemFlags InvitationsListModel::flags(const QModelIndex& index) const {
    return CursorListModel::flags(index) | Qt::ItemIsEditable;
}

QVariant InvitationsListModel::CellData(int row, int column, int role) const {
    // An editor opens on the text the cell displays.
    return CursorListModel::CellData(row, column, role == Qt::EditRole ? int(Qt::DisplayRole) : role);
}

bool InvitationsListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() ||
        value.toString() == FieldValue(index.row(), index.column()).toString())
        return false;
    // If the work stops at a store error before SetInvitationField returns, this value remains, so
    // no refusal is signalled and false is returned.
    InvitationEntry entry = InvitationEntry::Revived;
    m_dm.ReportStoreErrors([&] {
        // SetInvitationField writes the current row, so the table is moved to the edited row
        // first.
        SelectRow(index.row());
        entry = m_list.SetInvitationField(Columns().at(index.column()).field, value.toString());
    });
    if (entry == InvitationEntry::Refused)
        Q_EMIT EntryRefused(index.row(), index.column(), value.toString());
    // Revived also returns false, because the edited row itself kept its old value.
    return entry == InvitationEntry::Stored;
}
