/*
 * Implements the server calls for a server that cannot be reached. Each call reports the failure
 * on the status line and in an error box, and returns nothing usable. A failed attendance upload
 * also asks whether to keep tracking offline, and switches to offline mode on Yes.
 */
#include "tracking/TrackingServer.h"

#include "app/ProgramState.h"
#include "app/Shell.h"
#include "tracking/Identifiers.h"
#include "tracking/OfflineMode.h"

namespace {
const QString kUnreachable = QStringLiteral("The server cannot be reached.");
} // namespace

void UnreachableServer::Fail(const QString& sText, const QString& sCaption) {
    m_shell.Status(sText, true);
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, sCaption);
}

void UnreachableServer::DoSync(bool, bool) {
    Fail(QStringLiteral("Failed to sync data. ") + kUnreachable, QStringLiteral("Sync Error"));
}

bool UnreachableServer::OnlineAttend(OnlineAttendance& attendance) {
    // The received fields are emptied and the count set to -1, so the caller finds no server reply
    // in the record.
    attendance.sCheckType.clear();
    attendance.sCardStatus.clear();
    attendance.sUserID.clear();
    attendance.sAdditionalInfo.clear();
    attendance.sPhotoURL.clear();
    attendance.sResponseCode.clear();
    attendance.sResponseText.clear();
    attendance.iCheckInCount = -1;

    m_shell.Status(QStringLiteral("Uploading attendance to server..."), true);
    Fail(QStringLiteral("Failed to upload attendance. ") + kUnreachable, QStringLiteral("Tracking Error"));
    const int answer = m_shell.CustomMessageDlg(
        QStringLiteral("Do you wish to continue to track the events offline?"), MsgDlgType::mtConfirmation,
        mbYesNoCancel, mbYes, QStringLiteral("Switch to Offline Mode"));
    // Both No and Cancel lead here. On every answer false is returned, so the check-in never
    // counts as accepted.
    if (answer != mrYes) {
        Fail(QStringLiteral("Failed to upload data. Server response: "), QStringLiteral("Tracking Error"));
        return false;
    }
    SwitchToOfflineMode(m_shell, m_state);
    return false;
}

CardHolder UnreachableServer::CheckCardSNOnServer(const QString& cardSN) {
    // In offline mode, or for text not shaped like a card serial, the lookup fails without a
    // message. Either way the empty CardHolder means the holder is unknown.
    if (!m_state.bOffline && FormatMatchesCardSN(cardSN))
        Fail(QStringLiteral("Failed to get user data. ") + kUnreachable,
             QStringLiteral("CardSN Lookup Error"));
    return {};
}

void UnreachableServer::GetAgentPhoto(const QString&, const QString&) {
    // No photo can be fetched; the photo box stays empty.
}
