#pragma once

#include "tracking/CursorListModel.h"

class InvitationList;
class Shell;

// The selected event's invitations as an editable grid: a typed cell is stored through the
// invitation rules, and a refused value leaves the cell as it was.
class InvitationsListModel : public CursorListModel {
    Q_OBJECT
public:
    InvitationsListModel(Table& invitations, InvitationList& list, Shell& shell, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

protected:
    QVariant CellData(int row, int column, int role) const override;

private:
    InvitationList& m_list;
    Shell& m_shell;
};
