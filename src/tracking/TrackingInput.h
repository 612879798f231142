#pragma once

#include "tracking/SelectedEventFacts.h"

#include <QString>

class Shell;
class TrackingDisplay;
struct ProgramState;

// The check-in side as the entry box sees it; the check-in engine provides it.
class CheckInRunner {
public:
    virtual ~CheckInRunner() = default;
    virtual SelectedEventFacts SelectedEvent() const = 0;
    virtual void CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                            bool bRequiredInvite) = 0;
};

// The rules of the Track view's entry box and OK button: what typed text means, when the OK
// button is offered, and how a typed check-in starts. The view forwards its events here.
class TrackingInput {
public:
    TrackingInput(TrackingDisplay& display, ProgramState& state, Shell& shell, CheckInRunner& runner)
        : m_display(display), m_state(state), m_shell(shell), m_runner(runner) {}

    // After each change made by typing; the view has already stored the new text.
    void edtCardSNTyping();
    // When an edit is completed.
    void edtCardSNChange();
    // Returns true when the key is swallowed.
    bool edtCardSNKeyDown(int key);
    void edtCardSNKeyUp(int key, bool bCtrlOnly);

    void btnOKClick();
    void RunButtonClick();
    void DoEnableCardSNField();

    const QString& ValuesToSearch() const { return m_sValuesToSearch; }

private:
    QString Text() const;
    bool AcceptableOutsideInvitations(const QString& sText) const;
    void SetOKVisible(bool bVisible);
    void ApplyOKRule();
    // With invitations any value may name an invitee: OK is offered once the text decides one,
    // and the decided value is returned.
    QString OfferOKForInvitee(const QString& sText);
    void HandleEnter();
    void StartTypedCheckIn();

    TrackingDisplay& m_display;
    ProgramState& m_state;
    Shell& m_shell;
    CheckInRunner& m_runner;
    QString m_sValuesToSearch;
    bool m_bEnterDownInEntryBox = false;
};
