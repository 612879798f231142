#include "UnreachableServer.h"

#include "core/ProgramState.h"
#include "core/Shell.h"
#include "server/SyncInProgress.h"
#include "tracking/Identifiers.h"
#include "tracking/OfflineMode.h"

#include <algorithm>

namespace {
const QString kUnreachable = QStringLiteral("The server cannot be reached.");

} // namespace

void UnreachableServer::Fail(const QString& sText, const QString& sCaption) {
    m_shell.Status(sText, true);
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, sCaption);
}

bool UnreachableServer::Sync() {
    const SyncInProgress running(m_state);
    m_shell.Status(QStringLiteral("Failed to sync data. ") + kUnreachable, true);
    m_shell.CustomMessageDlg(QStringLiteral("Failed to Sync data. ") + kUnreachable, MsgDlgType::mtError,
                             mbOK, mbOK, QStringLiteral("Sync Error"));
    return false;
}

// No credentials are asked for: there is no server to send them to.
bool UnreachableServer::DoSync(bool, bool) {
    return Sync();
}

bool UnreachableServer::DoSync(const QStringList& stlEvents, bool) {
    // One exchange per entry ("DUMMY" alone for none); a failure does not stop the next one.
    const qsizetype exchanges = std::max<qsizetype>(1, stlEvents.size());
    bool bResult = false;
    for (qsizetype i = 0; i < exchanges; ++i)
        bResult = Sync();
    return bResult;
}

// No Sync Events dialog can help either: the sync of all events fails as it would.
void UnreachableServer::DoSyncEvents(bool) {
    DoSync(false, true);
}

bool UnreachableServer::OnlineAttend(OnlineAttendance& attendance) {
    attendance.ClearReceived();

    m_shell.Status(QStringLiteral("Uploading attendance to server..."), true);
    Fail(QStringLiteral("Failed to upload attendance. ") + kUnreachable, QStringLiteral("Tracking Error"));
    const int answer = m_shell.CustomMessageDlg(
        QStringLiteral("Do you wish to continue to track the events offline?"), MsgDlgType::mtConfirmation,
        mbYesNoCancel, mbYes, QStringLiteral("Switch to Offline Mode"));
    if (answer != mrYes) {
        Fail(QStringLiteral("Failed to upload data. Server response: "), QStringLiteral("Tracking Error"));
        return false;
    }
    SwitchToOfflineMode(m_shell, m_state);
    return false;
}

CardHolder UnreachableServer::CheckCardSNOnServer(const QString& cardSN) {
    if (!m_state.bOffline && FormatMatchesCardSN(cardSN))
        Fail(QStringLiteral("Failed to get user data. ") + kUnreachable,
             QStringLiteral("CardSN Lookup Error"));
    return {};
}

void UnreachableServer::GetAgentPhoto(const QString&, const QString&) {
    // No photo can be fetched; the photo box stays empty.
}
