#include "tracking/TrackingInput.h"

#include "core/ProgramState.h"
#include "core/Shell.h"
#include "tracking/Identifiers.h"
#include "tracking/TrackingDisplay.h"

#include <Qt>

namespace {
const QString kInsertTallybadge = QStringLiteral("Insert Tallybadge to check in/out.");

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
} // namespace

QString TrackingInput::Text() const {
    return m_display.State().cardSNText;
}

bool TrackingInput::AcceptableOutsideInvitations(const QString& sText) const {
    return FormatMatchesCardSN(sText, &m_shell) || ValidateEmailAddress(sText, false);
}

void TrackingInput::SetOKVisible(bool bVisible) {
    m_display.Show([bVisible](TrackingScreenState& s) { s.okVisible = bVisible; });
}

void TrackingInput::ApplyOKRule() {
    SetOKVisible(AcceptableOutsideInvitations(Text()));
}

QString TrackingInput::OfferOKForInvitee(const QString& sText) {
    QString sValue = DecideCheckinValue(sText);
    if (!sValue.isEmpty())
        SetOKVisible(true);
    return sValue;
}

void TrackingInput::edtCardSNTyping() {
    // Text typed while an operation runs only waits in the box; the screen is the operation's.
    if (m_state.door.Busy())
        return;
    if (!m_runner.SelectedEvent().exists) {
        m_shell.Status(QStringLiteral("Create a new event or sync to download your existing events."), true);
        return;
    }
    const QString text = Text();
    if (text.isEmpty()) {
        SetOKVisible(false);
        m_sValuesToSearch.clear();
        m_shell.Status(kInsertTallybadge, false);
        return;
    }
    if (m_runner.SelectedEvent().requireInvitation) {
        m_sValuesToSearch = OfferOKForInvitee(text);
        return;
    }
    m_sValuesToSearch.clear();
    if (!FormatMatchesCardSN(text, &m_shell)) {
        SetOKVisible(ValidateEmailAddress(text, false));
        return;
    }
    if (text != text.toUpper()) {
        m_display.Screen().Update([](TrackingScreenState& s) { s.cardSNText = s.cardSNText.toUpper(); });
        m_display.Screen().FocusCardSN();
    }
    m_shell.Status(kInsertTallybadge, false);
    SetOKVisible(true);
}

void TrackingInput::edtCardSNChange() {
    // In layout mode the entry box holds a sample and its OK button is one too.
    if (m_state.bLayoutMode)
        return;
    // Any value may name an invitee: leaving the box (for the OK button) must not hide OK.
    if (m_runner.SelectedEvent().requireInvitation) {
        OfferOKForInvitee(Text());
        return;
    }
    ApplyOKRule();
}

bool TrackingInput::edtCardSNKeyDown(int key) {
    m_bEnterDownInEntryBox = IsEnter(key);
    if (m_runner.SelectedEvent().requireInvitation) {
        m_sValuesToSearch = DecideCheckinValue(Text());
        // Enter goes to the OK button, the window's default button.
        if (!IsEnter(key))
            return false;
        if (m_display.State().okVisible)
            btnOKClick();
        return true;
    }
    m_sValuesToSearch.clear();
    if (!IsEnter(key))
        return false;
    HandleEnter();
    return true;
}

void TrackingInput::HandleEnter() {
    if (!m_display.State().okVisible)
        return;
    btnOKClick();
    if (!Text().isEmpty())
        m_display.Screen().SelectAllCardSN();
}

void TrackingInput::edtCardSNKeyUp(int key, bool bCtrlOnly) {
    // A check-in in flight still reads the flag; a key typed meanwhile starts nothing new.
    if (m_state.door.Busy())
        return;
    m_state.bSkipInvitationCheck = false;
    const bool paste = key == Qt::Key_V && bCtrlOnly;
    if (m_runner.SelectedEvent().requireInvitation) {
        m_sValuesToSearch = DecideCheckinValue(Text());
        if (paste)
            RunButtonClick();
        return;
    }
    m_sValuesToSearch.clear();
    // Only the release of an Enter pressed here retries: the release of the Enter that closed
    // a message box would otherwise start the same check-in again, and again.
    if (IsEnter(key) && m_bEnterDownInEntryBox)
        HandleEnter();
    m_bEnterDownInEntryBox = false;
    ApplyOKRule();
    if (paste)
        RunButtonClick();
}

void TrackingInput::btnOKClick() {
    // While another operation runs the flag is still the running check-in's.
    if (m_state.bLayoutMode || m_state.door.Busy())
        return;
    m_state.bSkipInvitationCheck = false;
    StartTypedCheckIn();
}

void TrackingInput::RunButtonClick() {
    if (m_state.bLayoutMode)
        return;
    StartTypedCheckIn();
}

void TrackingInput::StartTypedCheckIn() {
    // The release of this Enter may reach a box the check-in opens, and the release of the
    // Enter that closes it reaches the entry box: neither may start the check-in again.
    m_bEnterDownInEntryBox = false;
    // One operation at a time: while another runs, the screen stays its own.
    if (m_state.door.Busy())
        return;
    const Door::Hold busy(m_state.door);
    m_display.ClearCheckInOut(false);
    const QString text = Text();
    if (!m_sValuesToSearch.isEmpty()) {
        m_runner.CheckInOut(text, QString(), true, true);
    } else if (FormatMatchesCardSN(text, &m_shell)) {
        m_state.sCurrentCardSN = text;
        m_runner.CheckInOut(text, QString(), true, false);
    } else {
        m_state.sCurrentCardSN.clear();
        m_runner.CheckInOut(QString(), text, true, false);
    }
    m_display.Screen().SelectAllCardSN();
    m_display.Screen().FocusCardSN();
}

void TrackingInput::DoEnableCardSNField() {
    if (m_display.State().cardSNEnabled)
        return;
    const SelectedEventFacts event = m_runner.SelectedEvent();
    const bool enabled = event.exists && event.allowSNScan;
    if (m_state.bLayoutMode)
        m_display.Screen().Record([enabled](TrackingScreenState& s) { s.cardSNEnabled = enabled; });
    else
        m_display.Screen().Update([enabled](TrackingScreenState& s) { s.cardSNEnabled = enabled; });
}
