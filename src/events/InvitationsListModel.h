#pragma once

#include "tracking/CursorListModel.h"

class InvitationList;
class DataModule;

// The selected event's invitations as an editable grid: a typed cell is stored through the
// invitation rules; a refused value leaves the stored one as it was.
class InvitationsListModel : public CursorListModel {
    Q_OBJECT
public:
    InvitationsListModel(DataModule& dm, InvitationList& list, QObject* parent = nullptr);

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // A typed value was refused after its message; the host may mend it.
    void EntryRefused(int row, int column, const QString& sTyped);

protected:
    QVariant CellData(int row, int column, int role) const override;

private:
    InvitationList& m_list;
    DataModule& m_dm;
};
