#pragma once

#include <QWidget>
#include <functional>

class CursorTableView;
class DataModule;
class InvitationList;
class InvitationsListModel;
class QPushButton;
class Shell;

// The Invitations view: the selected event's guest list, typed into the grid in place, with
// New, Import..., Delete and Delete All.
class InvitationsView : public QWidget {
    Q_OBJECT
public:
    InvitationsView(DataModule& dm, InvitationList& list, Shell& shell, QWidget* parent = nullptr);

    InvitationsListModel& Model() const { return *m_model; }

    void btnNewInvitationClick();
    void btnImportInvitationsClick();
    void btnDeleteInvitationClick();
    void btnDeleteAllInvitationsClick();

    CursorTableView* sgInvitations = nullptr;
    QPushButton* btnNewInvitation = nullptr;
    QPushButton* btnImportInvitations = nullptr;
    QPushButton* btnDeleteInvitation = nullptr;
    QPushButton* btnDeleteAllInvitations = nullptr;

private:
    // A new row the host leaves without typing anything goes again.
    void EditorClosed();
    void Guarded(const std::function<void()>& work);

    InvitationList& m_list;
    Shell& m_shell;
    InvitationsListModel* m_model = nullptr;
    bool m_newRowPending = false;
};
