/*
 * Keeps the selected event's invitations in cdsInvitations: it adds blank rows, makes one-field
 * edits from the grid, deletes one or all invitations, and imports pasted lines. Every edit and
 * every imported row passes CheckCardSN before it is posted, and a typed edit also passes
 * CheckDuplicateExternalID. A failing check cancels the pending change, shows an error box and
 * calls the show-invitations callback. Uploaded invitations are never removed locally but are
 * marked Deleted and Modified for the sync, while rows never uploaded are deleted outright.
 * Lookups and bulk marks run on cursors obtained from Clone().
 */
#include "events/InvitationList.h"

#include "core/Shell.h"
#include "events/InviteeCsv.h"
#include "store/DataModule.h"
#include "store/FrozenViews.h"
#include "tracking/Identifiers.h"

namespace {
// Field names used in several places below.
const QString kEventID = QStringLiteral("EventID");
const QString kCardSN = QStringLiteral("CardSN");
const QString kExternalID = QStringLiteral("ExternalID");
const QString kDeleted = QStringLiteral("Deleted");
const QString kUploaded = QStringLiteral("Uploaded");
// The line's values over the invitation's fields; an absent value leaves its field alone.
void SetInviteeValues(Cursor& invitation, const InviteeLine& invitee) {
    // Each optional line value is paired with its field; an empty optional means the line didn't
    // give that value.
    const std::pair<const char*, const std::optional<QString>*> values[] = {
        {"CardSN", &invitee.sCardSN},
        {"UserName", &invitee.sUserName},
        {"EmailAddress", &invitee.sEmailAddress},
        {"RegistrationDate", &invitee.sRegistrationDate}};
    for (const auto& [field, value] : values)
        if (*value)
            invitation.FieldByName(QLatin1String(field)).SetAsString(**value);
    // The card is written again in its stored form, over the raw text the loop just set.
    if (invitee.sCardSN)
        invitation.FieldByName(kCardSN).SetAsString(StoredCardSN(*invitee.sCardSN));
}

// Kept for the sync, which tells the server to delete it.
void MarkDeleted(Cursor& invitation) {
    // No checks run here: the row stays, flagged Deleted and Modified, and is posted at once.
    invitation.Edit();
    invitation.FieldByName(kDeleted).SetAsBoolean(true);
    invitation.FieldByName(QStringLiteral("Modified")).SetAsBoolean(true);
    invitation.Post();
}

void ErrorBox(Shell& shell, const QString& sMessage, const QString& sCaption) {
    // The dialog has a single OK button, which is also the default.
    shell.CustomMessageDlg(sMessage, MsgDlgType::mtError, mbOK, mbOK, sCaption);
}
} // namespace

InvitationList::InvitationList(DataModule& dm, Shell& shell) : m_dm(dm), m_shell(shell) {}

void InvitationList::ShowInvitations() {
    // Nothing happens until a callback has been set.
    if (m_showInvitations)
        m_showInvitations();
}

void InvitationList::DoNewInvitation() {
    const std::optional<QString> sEventID = m_dm.SelectedEventID();
    // Without a selected event, no row is added.
    if (!sEventID)
        return;
    Table& invitations = m_dm.cdsInvitations;
    // The new row is posted blank at once, without the checks; DiscardIfBlank removes it if the
    // host leaves it empty.
    invitations.Append();
    invitations.FieldByName(kEventID).SetAsString(*sEventID);
    invitations.FieldByName(kCardSN).SetAsString(QString());
    invitations.FieldByName(kUploaded).SetAsBoolean(false);
    invitations.FieldByName(kDeleted).SetAsBoolean(false);
    invitations.Post();
}

void InvitationList::DiscardIfBlank() {
    Table& invitations = m_dm.cdsInvitations;
    // An uploaded row is kept whatever it holds, and so is a row with a card or with any of the
    // four text fields filled.
    if (!invitations.Active() || invitations.IsEmpty() || invitations.FieldByName(kUploaded).AsBoolean())
        return;
    if (!IsNoCard(invitations.FieldByName(kCardSN).AsString()))
        return;
    for (const char* field : {"ExternalID", "EmailAddress", "UserName", "RegistrationDate"})
        if (!invitations.FieldByName(QLatin1String(field)).AsString().isEmpty())
            return;
    invitations.Delete();
}

InvitationEntry InvitationList::SetInvitationField(const QString& sFieldName, const QString& sValue) {
    Table& invitations = m_dm.cdsInvitations;
    // With no current row there is nothing to write, and the result is Refused without a message.
    if (!invitations.Active() || invitations.IsEmpty())
        return InvitationEntry::Refused;
    // The card is converted before the length check, so the check sees the value that would be
    // stored.
    const QString sStored = sFieldName == kCardSN ? StoredCardSN(sValue) : sValue;
    if (const QString sTooLong = InvitationValueTooLong(sFieldName, sStored); !sTooLong.isEmpty()) {
        // The message names the row by its record number.
        ErrorBox(m_shell, QStringLiteral("Line %1: ").arg(invitations.RecNo()) + sTooLong,
                 QStringLiteral("Attendra"));
        ShowInvitations();
        return InvitationEntry::Refused;
    }
    invitations.Edit();
    invitations.FieldByName(sFieldName).SetAsString(sStored);
    // PostInvitation posts only on Stored; on Refused or Revived, the typed change has already
    // been cancelled.
    const InvitationEntry entry = PostInvitation(invitations);
    // Revived has saved already, and Refused has nothing to save.
    if (entry == InvitationEntry::Stored)
        m_dm.Save();
    return entry;
}

InvitationEntry InvitationList::PostInvitation(Cursor& invitation) {
    // The card is checked first, so a refused card never reaches the member ID lookup.
    if (!CheckCardSN(invitation))
        return InvitationEntry::Refused;
    const InvitationEntry entry = CheckDuplicateExternalID(invitation);
    if (entry == InvitationEntry::Stored)
        invitation.Post();
    return entry;
}

bool InvitationList::CheckCardSN(Cursor& invitation) {
    const QString sProblem = InvitationCardSNProblem(invitation.FieldByName(kCardSN).AsString());
    if (sProblem.isEmpty())
        return true;
    // Cancel drops the pending edit or append.
    invitation.Cancel();
    ErrorBox(m_shell, sProblem, QStringLiteral("Attendra"));
    ShowInvitations();
    return false;
}

InvitationEntry InvitationList::CheckDuplicateExternalID(Cursor& invitation) {
    // A member ID equal to the stored one is not looked up, so editing another field of an
    // invitation never finds the invitation itself.
    const QString sExternalID = invitation.FieldByName(kExternalID).AsString();
    // Invitations named by card or e-mail alone share the empty member ID.
    if (sExternalID.isEmpty() || sExternalID == invitation.OldValue(kExternalID).toString())
        return InvitationEntry::Stored;
    const QString sEventID = invitation.FieldByName(kEventID).AsString();
    // The clone searches by event and member ID together, and a deleted match counts as well.
    auto all = m_dm.cdsInvitations.Clone();
    if (!all->Locate(QStringLiteral("EventID;ExternalID"), {sEventID, sExternalID}, LocateMode::Exact))
        return InvitationEntry::Stored;
    // Either way the typed change is dropped, and the row being edited keeps its stored values.
    invitation.Cancel();
    // Example: the member ID M7 of an invitation deleted earlier, typed into another row, clears
    // Deleted on the old invitation instead; the table is then reopened and saved.
    if (all->FieldByName(kDeleted).AsBoolean()) {
        all->Edit();
        all->FieldByName(kDeleted).SetAsBoolean(false);
        all->Post();
        m_dm.cdsInvitations.Reopen();
        m_dm.Save();
        return InvitationEntry::Revived;
    }
    ErrorBox(m_shell, QStringLiteral("Error. Duplicate ExternalID: ") + sExternalID,
             QStringLiteral("Insert Error."));
    ShowInvitations();
    return InvitationEntry::Refused;
}

void InvitationList::DeleteOrMark(Cursor& invitation) {
    // An uploaded invitation is kept and flagged for the sync; any other is removed at once.
    if (invitation.FieldByName(kUploaded).AsBoolean())
        MarkDeleted(invitation);
    else
        invitation.Delete();
}

void InvitationList::DoDeleteInvitation() {
    Table& invitations = m_dm.cdsInvitations;
    if (!m_dm.SelectedEventID() || !invitations.Active() || invitations.IsEmpty())
        return;
    const QString sCardSN = invitations.FieldByName(kCardSN).AsString();
    // A row without a card is deleted without asking; any other needs Yes, and No or Cancel leaves
    // it.
    if (!IsNoCard(sCardSN) &&
        m_shell.CustomMessageDlg(QStringLiteral("Are you sure that you wish to delete the invitation for "
                                                "CardSN: \n") +
                                     sCardSN + QLatin1Char('?'),
                                 MsgDlgType::mtConfirmation, mbYesNoCancel, mbCancel,
                                 QStringLiteral("Delete Invitation")) != mrYes)
        return;
    DeleteOrMark(invitations);
    m_dm.Save();
}

void InvitationList::DoDeleteAllInvitations() {
    Table& invitations = m_dm.cdsInvitations;
    // Nothing is asked when there is no event or no invitation.
    if (!m_dm.SelectedEventID() || !invitations.Active() || invitations.IsEmpty())
        return;
    const QString sName = m_dm.cdsEvents.FieldByName(QStringLiteral("Name")).AsString();
    if (m_shell.CustomMessageDlg(
            QStringLiteral("Are you sure that you wish to delete all the invitations for ") + sName +
                QLatin1Char('?'),
            MsgDlgType::mtConfirmation, mbYesNoCancel, mbCancel,
            QStringLiteral("Delete Invitation")) != mrYes)
        return;
    {
        // The freeze callback brackets the bulk changes in this block.
        FrozenViews frozen(m_freezeView);
        static const Filter notUploaded = Filter::Parse(QStringLiteral("Uploaded = False"));
        const Filter shown = invitations.GetFilter();
        // Deletes, in one step, every row the list shows that was never uploaded.
        invitations.DeleteWhere(shown.And(notUploaded));
        // What is left was uploaded. From the last back: marking one moves none before it,
        // whether or not the list then hides it.
        auto uploaded = invitations.Clone();
        // With no index and the list's own filter, the clone walks the same remaining rows by
        // record number.
        uploaded->SetIndexName(QString());
        uploaded->ApplyFilter(shown);
        for (int recNo = uploaded->RecordCount(); recNo > 0; --recNo) {
            uploaded->SetRecNo(recNo);
            MarkDeleted(*uploaded);
        }
    }
    // The list starts again at its first row after the bulk change.
    invitations.First();
    m_dm.Save();
}

void InvitationList::DoImportInvitees() {
    Table& events = m_dm.cdsEvents;
    const std::optional<QString> sEventID = m_dm.SelectedEventID();
    // An empty event ID is treated like no event.
    if (!sEventID || sEventID->isEmpty())
        return;
    ImportInviteesRequest request{QStringLiteral("Import Invitations (") +
                                      events.FieldByName(QStringLiteral("Name")).AsString() +
                                      QLatin1Char(')'),
                                  {}};
    ImportInviteesResult result;
    // A line of the wrong shape is named, and the host gets the list back to mend it.
    while (true) {
        result = m_shell.ImportInviteesDialog(request);
        // Cancelling the dialog at any round ends the import with nothing changed.
        if (result.modalResult != mrOk)
            return;
        const QString sProblem = InviteeLinesProblem(result.lines);
        if (sProblem.isEmpty())
            break;
        ErrorBox(m_shell, sProblem, QStringLiteral("Import Invitations"));
        // The host's own lines go back into the next dialog to be mended.
        request.lines = result.lines;
    }
    ImportCounts counts;
    // A stopped import still saves the lines posted before the stop; ImportLines has already named
    // the stopping line in the status.
    if (!ImportLines(*sEventID, result.lines, counts)) {
        m_dm.Save();
        return;
    }
    // Example: ten lines, of which one doesn't parse, two name nobody, one is already a live
    // invitation and six are new, give Imported 6 and Skipped 2; unparsed lines and lines already
    // present are not counted at all.
    QString sStatus = QStringLiteral("Imported ") + QString::number(counts.iImported) +
                      QStringLiteral(" Tallybadges. Be sure to sync before check-ins.");
    if (counts.iSkipped > 0)
        sStatus += QStringLiteral(" Skipped %1 lines without a member ID or card.").arg(counts.iSkipped);
    m_shell.Status(sStatus, true);
    m_dm.cdsInvitations.Reopen();
    m_dm.SaveNow();
}

// Works line by line through one clone cursor while the views are frozen. It returns false at the
// first line whose card is refused, and the lines posted before that one stay posted.
bool InvitationList::ImportLines(const QString& sEventID, const QStringList& lines, ImportCounts& counts) {
    FrozenViews frozen(m_freezeView);
    auto all = m_dm.cdsInvitations.Clone();
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<InviteeLine> invitee = ParseInviteeLine(lines.at(i));
        if (!invitee)
            continue;
        // Nothing could find it again: every import would add it once more.
        if (NamesNobody(*invitee)) {
            ++counts.iSkipped;
            continue;
        }
        const bool bFound = LocateInvitee(*all, sEventID, *invitee);
        // An invitation found and not deleted is left exactly as it is, and its line is not
        // counted.
        if (bFound && !all->FieldByName(kDeleted).AsBoolean())
            continue;
        if (bFound) {
            // A deleted invitation is revived and takes the line's values set below.
            all->Edit();
            all->FieldByName(kDeleted).SetAsBoolean(false);
        } else {
            all->Append();
            all->FieldByName(kEventID).SetAsString(sEventID);
            // A card-only line stores no member ID.
            if (!invitee->bCardOnly)
                all->FieldByName(kExternalID).SetAsString(invitee->sExternalID);
            all->FieldByName(kUploaded).SetAsBoolean(false);
            all->FieldByName(kDeleted).SetAsBoolean(false);
        }
        SetInviteeValues(*all, *invitee);
        // The check cancels this line's pending row; the status counts lines from 1, hence i + 1.
        if (!CheckCardSN(*all)) {
            m_shell.Status(
                QStringLiteral("Import stopped at line %1: %2").arg(i + 1).arg(lines.at(i).trimmed()), true);
            return false;
        }
        all->Post();
        ++counts.iImported;
    }
    return true;
}

// A member ID is matched exactly; a card is matched without regard to case.
bool InvitationList::LocateInvitee(Cursor& all, const QString& sEventID, const InviteeLine& invitee) {
    if (!invitee.sExternalID.isEmpty())
        return all.Locate(QStringLiteral("EventID;ExternalID"), {sEventID, invitee.sExternalID},
                          LocateMode::Exact);
    // The empty member ID is shared: only the card can name the invitation.
    if (!invitee.sCardSN || IsNoCard(*invitee.sCardSN))
        return false;
    return all.Locate(QStringLiteral("EventID;CardSN"), {sEventID, *invitee.sCardSN},
                      LocateMode::CaseInsensitive);
}
