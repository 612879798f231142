/*
 * Forwards each server call to the part that handles it: syncs go to the event sync, check-ins and
 * card look-ups go to their parts along with the current time-outs, and photo requests go to a
 * callback set from outside.
 */
#include "server/WebService.h"

// Members are built in declaration order, so m_client exists before the parts that hold it and
// m_timeOuts exists before m_sync takes it.
WebService::WebService(Shell& shell, ProgramState& state, DataModule& dm, TrackingDisplay& display,
                       const Clock& clock)
    : m_client(shell, state), m_checkIn(shell, state, display, clock, m_client),
      m_lookup(shell, state, m_client), m_sync(shell, state, dm, display, clock, m_client, m_timeOuts) {}

bool WebService::DoSync(bool bSelected, bool bPrompt) {
    return m_sync.DoSync(bSelected, bPrompt);
}

bool WebService::DoSync(const QStringList& stlEvents, bool bPrompt) {
    return m_sync.DoSync(stlEvents, bPrompt);
}

void WebService::DoSyncEvents(bool defaultSelected) {
    m_sync.DoSyncEvents(defaultSelected);
}

bool WebService::OnlineAttend(OnlineAttendance& attendance) {
    return m_checkIn.OnlineAttend(attendance, m_timeOuts);
}

CardHolder WebService::CheckCardSNOnServer(const QString& cardSN) {
    return m_lookup.CheckCardSNOnServer(cardSN, m_timeOuts);
}

// This does nothing until SetPhotoDownloads has been given a callback.
void WebService::GetAgentPhoto(const QString& sCardSN, const QString& sURL) {
    if (m_photoDownloads)
        m_photoDownloads(sCardSN, sURL);
}
