#pragma once

#include <QString>
#include <functional>

class Cursor;
class DataModule;
class Shell;
struct InviteeLine;

// What became of a value typed into an invitation.
enum class InvitationEntry { Stored, Refused, Revived };

// The selected event's guest list: adding, editing, deleting and importing invitations.
// Whatever the host enters passes the card-number checks and the one-invitation-per-member-ID
// rule before it is stored; a refused change is dropped after its message.
class InvitationList {
public:
    InvitationList(DataModule& dm, Shell& shell);

    // Called with true before many rows change at once and with false afterwards.
    void SetFreezeView(std::function<void(bool)> freeze) { m_freezeView = std::move(freeze); }
    // Brings the invitations view to the front (after a refused change).
    void SetShowInvitations(std::function<void()> show) { m_showInvitations = std::move(show); }

    // A blank invitation of the selected event, current, ready for typing.
    void DoNewInvitation();
    // Removes the current invitation when it was never uploaded and names nobody (a new row
    // the host left empty).
    void DiscardIfBlank();
    // Writes one field of the current invitation and stores it. A member ID of a deleted
    // invitation of the event revives that one instead.
    InvitationEntry SetInvitationField(const QString& sFieldName, const QString& sValue);
    void DoDeleteInvitation();
    void DoDeleteAllInvitations();
    // Shows the import dialog for the selected event and imports its lines.
    void DoImportInvitees();

private:
    // Stores the pending invitation of the cursor after its checks; otherwise the change is dropped.
    InvitationEntry PostInvitation(Cursor& invitation);
    // Drops the pending change and shows the message when its card number is refused.
    bool CheckCardSN(Cursor& invitation);
    // An invitation of the same event with the same member ID: revives a deleted one, refuses a live one.
    InvitationEntry CheckDuplicateExternalID(Cursor& invitation);
    // Marks an uploaded invitation for deletion at the next sync, removes a local one.
    void DeleteOrMark(Cursor& invitation);
    struct ImportCounts {
        int iImported = 0;
        int iSkipped = 0; // lines that name nobody
    };
    bool ImportLines(const QString& sEventID, const QStringList& lines, ImportCounts& counts);
    // Finds the line's invitation among all of the event's, deleted ones included: by member ID,
    // or by card when the line has no member ID.
    bool LocateInvitee(Cursor& all, const QString& sEventID, const InviteeLine& invitee);
    void ShowInvitations();

    DataModule& m_dm;
    Shell& m_shell;
    std::function<void(bool)> m_freezeView;
    std::function<void()> m_showInvitations;
};
