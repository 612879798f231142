#pragma once

#include <QString>

class Shell;
struct ProgramState;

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
};

// Who the server says holds a card; both empty when it does not know or cannot say.
struct CardHolder {
    QString sCardSN;
    QString sExternalID;
};

// The server calls the check-in engine makes. Each reports its own failures to the operator.
class TrackingServer {
public:
    virtual ~TrackingServer() = default;

    // Syncs the selected event (bSelected), asking for credentials when bPrompt.
    virtual void DoSync(bool bSelected, bool bPrompt) = 0;
    // True when the server accepted the check-in or check-out.
    virtual bool OnlineAttend(OnlineAttendance& attendance) = 0;
    virtual CardHolder CheckCardSNOnServer(const QString& cardSN) = 0;
    // Starts the background download of a card holder's photo.
    virtual void GetAgentPhoto(const QString& sCardSN, const QString& sURL) = 0;
};

// Stands in until the program speaks to the web service: every call fails the way a request to
// a server that cannot be reached fails, with the same messages and the offer to go offline.
class UnreachableServer : public TrackingServer {
public:
    UnreachableServer(Shell& shell, ProgramState& state) : m_shell(shell), m_state(state) {}

    void DoSync(bool bSelected, bool bPrompt) override;
    bool OnlineAttend(OnlineAttendance& attendance) override;
    CardHolder CheckCardSNOnServer(const QString& cardSN) override;
    void GetAgentPhoto(const QString& sCardSN, const QString& sURL) override;

private:
    void Fail(const QString& sText, const QString& sCaption);

    Shell& m_shell;
    ProgramState& m_state;
};
