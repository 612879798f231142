#pragma once

#include <QString>
#include <QStringList>

// One online check-in or check-out as exchanged with the web service. Times are UTC day counts.
struct OnlineAttendance {
    // Sent.
    QString sUserName, sPassword, sPIN, sEventID, sCardSN, sCheckInMethod, sExternalID;
    // Sent and replaced by what the server knows.
    QString sLastName, sFirstName, sEmailAddress, sTelephone, sCompany, sNotes;
    double dtCheckIn = 0;
    // Received.
    QString sCheckType, sCardStatus, sUserID, sAdditionalInfo, sPhotoURL, sResponseCode, sResponseText;
    double dtCheckOut = 0;
    int iCheckInCount = -1;

    // Forgets what an earlier exchange received, before the next one.
    void ClearReceived() {
        sCheckType.clear();
        sCardStatus.clear();
        sUserID.clear();
        sAdditionalInfo.clear();
        sPhotoURL.clear();
        sResponseCode.clear();
        sResponseText.clear();
        iCheckInCount = -1;
    }
};

// Who the server says holds a card; both empty when it does not know or cannot say.
struct CardHolder {
    QString sCardSN;
    QString sExternalID;
};

// Everything the program asks of the web service. The check-in engine, the event life cycle and
// the events view share one object; each call reports its own failures to the operator.
class ServerCalls {
public:
    virtual ~ServerCalls() = default;

    // Syncs the current event (bSelected) or all events, asking for credentials first when
    // bPrompt; true when the server took the records.
    virtual bool DoSync(bool bSelected, bool bPrompt) = 0;
    // One exchange per listed event identifier, or one named "DUMMY" when the list is empty; the
    // result is that of the last exchange.
    virtual bool DoSync(const QStringList& stlEvents, bool bPrompt) = 0;
    // The Sync Events dialog, with "Selected Event" preselected when defaultSelected.
    virtual void DoSyncEvents(bool defaultSelected) = 0;

    // True when the server accepted the check-in or check-out.
    virtual bool OnlineAttend(OnlineAttendance& attendance) = 0;
    virtual CardHolder CheckCardSNOnServer(const QString& cardSN) = 0;
    // Starts the background download of a card holder's photo.
    virtual void GetAgentPhoto(const QString& sCardSN, const QString& sURL) = 0;
};
