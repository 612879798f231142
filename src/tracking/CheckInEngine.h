/*
 * The engine implements CheckInRunner. Each CheckInOut call carries one Attempt through a chain of
 * private steps, most of which return an Outcome so the caller can tell whether to go on or stop.
 * The steps cover checking the input and event, finding the attendee and invitation, then
 * recording the visit online or offline. Shared helpers handle questions, error boxes, table
 * lookups and the Track view's names, count and times. Between calls the engine keeps only m_busy
 * and the guest book's typed fields.
 */
#pragma once

#include "core/ServerCalls.h"
#include "core/Shell.h"
#include "tracking/TrackingInput.h"

// Forward declarations are enough here because the engine holds these only by reference.
class Clock;
class DataModule;
class TrackingDisplay;
struct ProgramState;

// What happens at the door: checks the selected event, resolves the attendee against its
// attendance and invitation lists, asks where a decision is needed, and records a check-in or
// check-out through the server or locally. Every outcome shows on the Track view and the
// status line.
class CheckInEngine : public CheckInRunner {
public:
    // Every collaborator is stored as a reference, so each object passed in must outlive the
    // engine.
    CheckInEngine(DataModule& dm, TrackingDisplay& display, ProgramState& state, Shell& shell,
                  const Clock& clock, ServerCalls& server);

    SelectedEventFacts SelectedEvent() const override;
    void CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                    bool bRequiredInvite) override;

private:
    // Each step takes this by reference, so later steps see what earlier ones set on the same
    // attempt.
    struct Attempt;
    enum class Outcome { Continue, Ended };

    // bRepeated is passed on to CheckEvent, whose signature also takes it.
    void Run(Attempt& a, bool bRepeated);
    void Prepare(Attempt& a);
    Outcome CheckInput(Attempt& a);
    Outcome CheckEvent(Attempt& a, bool bRepeated);
    Outcome ConfirmNotToday(Attempt& a);
    Outcome EnsureEventOnServer(Attempt& a);
    Outcome SyncSelectedEvent(Attempt& a);
    Outcome EnsureAdministrator(Attempt& a);
    // Takes both a PIN message and a question, so one step can show why the server route failed
    // and ask whether to go on offline.
    Outcome OfferOffline(Attempt& a, const QString& sPINMessage, const QString& sQuestion);
    Outcome ResolveAttendee(Attempt& a);
    Outcome ResolveByCard(Attempt& a);
    // Unlike the Outcome steps, these return only whether a record was found and leave what
    // happens next to the caller.
    bool LocateInvitedAttendance(Attempt& a);
    Outcome ResolveGuest(Attempt& a);
    Outcome CheckInvitation(Attempt& a);
    bool FindInvitation(Attempt& a);
    Outcome AcceptUninvited(Attempt& a, bool bAttendanceFound);
    Outcome RunOnline(Attempt& a);
    void WriteOnlineRecord(Attempt& a);
    void LocateOrAppendOnlineRecord(Attempt& a);
    void CachePhotoAddress(Attempt& a);
    void ShowOnlineResult(Attempt& a);
    Outcome RecordOffline(Attempt& a);
    bool LocateOfflineRecord(const Attempt& a);
    Outcome RecordRepeatOffline(Attempt& a, const QString& sWho);
    Outcome AppendOffline(Attempt& a);
    Outcome CompleteInvitedOffline(Attempt& a);
    Outcome ShowRecordedCheckIn(Attempt& a);
    void Finish(Attempt& a);

    // Shared steps.
    void TakeRecord(Attempt& a);
    Outcome RecentCheck(Attempt& a, const QString& sQuestion);
    Outcome GuestBookKnown(Attempt& a, const QString& sEmailShown);
    Outcome GuestBookNew(Attempt& a);
    Outcome TakeGuestBook(Attempt& a, const GuestBookRequest& request);
    void Aborted(const Attempt& a);
    void OfferRetry(const Attempt& a);
    void EmptyEntryBoxWhenTyped(const Attempt& a);
    void Fail(const QString& sStatus);
    int Ask(const QString& sQuestion, const QString& sCaption, MsgDlgButton defaultButton);
    void ErrorBox(const QString& sText, const QString& sCaption);
    // Matching is not exact unless bExact is passed as true.
    bool LocateAttendance(const QString& sField, const QString& sValue, bool bExact = false);
    bool LocateInvitation(const QString& sField, const QString& sValue);
    void ShowNames(const QString& sFirst, const QString& sLast, const QString& sCompany);
    void ShowCount();
    void ShowCheckedIn(const QString& sWho, double dtUTC);
    void ShowCheckedOut(const QString& sWho, double dtUTC);
    QString EventText(const char* field) const;
    bool EventFlag(const char* field) const;
    bool ProcessedOnline() const;

    DataModule& m_dm;
    TrackingDisplay& m_display;
    ProgramState& m_state;
    Shell& m_shell;
    const Clock& m_clock;
    ServerCalls& m_server;
    // Starts false for a new engine.
    bool m_busy = false;
    // The guest book keeps what was typed between check-ins until it is started afresh.
    GuestBookFields m_guestBook;
};
