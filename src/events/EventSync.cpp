/*
 * Makes every sync request fail the same way: the text goes to the logged status line and to an
 * error box, and the calls that return a value return false.
 */
#include "events/EventSync.h"

#include "app/Shell.h"

bool UnavailableSync::Fail() {
    const QString sText =
        QStringLiteral("Failed to sync data. Syncing with the server is not available yet.");
    m_shell.Status(sText, true);
    m_shell.CustomMessageDlg(sText, MsgDlgType::mtError, mbOK, mbOK, QStringLiteral("Sync Error"));
    return false;
}

bool UnavailableSync::DoSync(bool, bool) {
    return Fail();
}

bool UnavailableSync::DoSync(const QStringList&, bool) {
    return Fail();
}

void UnavailableSync::DoSyncEvents(bool) {
    Fail();
}
