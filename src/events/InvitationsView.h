#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class CursorTableView;
class DataModule;
class InvitationList;
class InvitationsListModel;
class ListSearchBar;
class QPushButton;

// The Invitations view: the selected event's guest list, typed into the grid in place, with
// New, Import..., Delete and Delete All.
class InvitationsView : public QWidget {
    Q_OBJECT
public:
    InvitationsView(DataModule& dm, InvitationList& list, QWidget* parent = nullptr);

    InvitationsListModel& Model() const { return *m_model; }

    void btnNewInvitationClick();
    void btnImportInvitationsClick();
    void btnDeleteInvitationClick();
    void btnDeleteAllInvitationsClick();

    ListSearchBar* searchInvitations = nullptr;
    CursorTableView* sgInvitations = nullptr;
    QPushButton* btnNewInvitation = nullptr;
    QPushButton* btnImportInvitations = nullptr;
    QPushButton* btnDeleteInvitation = nullptr;
    QPushButton* btnDeleteAllInvitations = nullptr;

private:
    struct RefusedEntry {
        int row = -1;
        int column = -1;
        QString sTyped;
    };

    // A new row the host leaves without typing anything goes again.
    void EditorClosed();
    // Opens the cell again with what the host typed, so a refused value can be mended.
    void EditAgain(const RefusedEntry& refused);
    void Guarded(const std::function<void()>& work);

    DataModule& m_dm;
    InvitationList& m_list;
    InvitationsListModel* m_model = nullptr;
    bool m_newRowPending = false;
    std::optional<RefusedEntry> m_refused;
};
