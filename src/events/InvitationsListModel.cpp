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

InvitationsListModel::InvitationsListModel(Table& invitations, InvitationList& list, Shell& shell,
                                           QObject* parent)
    : CursorListModel(invitations, InvitationColumns(), QString(), parent), m_list(list), m_shell(shell) {}

Qt::ItemFlags InvitationsListModel::flags(const QModelIndex& index) const {
    return CursorListModel::flags(index) | Qt::ItemIsEditable;
}

QVariant InvitationsListModel::CellData(int row, int column, int role) const {
    return CursorListModel::CellData(row, column, role == Qt::EditRole ? int(Qt::DisplayRole) : role);
}

bool InvitationsListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() ||
        value.toString() == FieldValue(index.row(), index.column()).toString())
        return false;
    InvitationEntry entry = InvitationEntry::Revived;
    ReportStoreErrors(m_shell, [&] {
        SelectRow(index.row());
        entry = m_list.SetInvitationField(Columns().at(index.column()).field, value.toString());
    });
    if (entry == InvitationEntry::Refused)
        Q_EMIT EntryRefused(index.row(), index.column(), value.toString());
    return entry == InvitationEntry::Stored;
}
