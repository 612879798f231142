#pragma once

#include "core/ServerCalls.h"
#include "server/CardHolderLookup.h"
#include "server/EventSync.h"
#include "server/OnlineCheckIn.h"
#include "server/ServiceClient.h"

#include <functional>

class Clock;
class DataModule;
class Shell;
class TrackingDisplay;
struct ProgramState;

// The web service as the program reaches it: syncs, online check-ins, card-holder look-ups and
// attendee photos, through one HTTP client.
class WebService : public ServerCalls {
public:
    WebService(Shell& shell, ProgramState& state, DataModule& dm, TrackingDisplay& display,
               const Clock& clock);

    bool DoSync(bool bSelected, bool bPrompt) override;
    bool DoSync(const QStringList& stlEvents, bool bPrompt) override;
    void DoSyncEvents(bool defaultSelected) override;
    bool OnlineAttend(OnlineAttendance& attendance) override;
    CardHolder CheckCardSNOnServer(const QString& cardSN) override;
    void GetAgentPhoto(const QString& sCardSN, const QString& sURL) override;

    // Where GetAgentPhoto hands a photo to download; the program's start wires it.
    using PhotoDownloads = std::function<void(const QString& sCardSN, const QString& sURL)>;
    void SetPhotoDownloads(PhotoDownloads downloads) { m_photoDownloads = std::move(downloads); }

    ServiceClient& Client() { return m_client; }
    EventSync& Syncs() { return m_sync; }
    // The limits of the service's requests; tests shorten them.
    void SetTimeOuts(TimeOuts timeOuts) { m_timeOuts = timeOuts; }

private:
    ServiceClient m_client;
    OnlineCheckIn m_checkIn;
    CardHolderLookup m_lookup;
    PhotoDownloads m_photoDownloads;
    TimeOuts m_timeOuts;
    EventSync m_sync;
};
