/*
 * Turns check-in outcomes into changes of the shared TrackingScreenState: it clears the result
 * area and photo, raises a banner with its sound, and offers the OK button again. Banners go
 * through Show, so in layout mode they are also recorded. ClearCheckInOut instead fills the fields
 * with samples while layout mode is on and forgets the record. DecideCheckinValue picks the
 * invitation fields a typed text may match by its length alone.
 */
#include "tracking/TrackingDisplay.h"

namespace {
constexpr int kCardSNLength = 10;
} // namespace

// Only length counts here. "abc" gives the three-field list, and a 10-character text such as
// "A123456789" adds CardSN. An empty text gives an empty string, which callers take as no value
// decided: OfferOKForInvitee shows OK only for a non-empty result.
QString DecideCheckinValue(const QString& typedString) {
    if (typedString.isEmpty())
        return QString();
    if (typedString.size() < kCardSNLength)
        return QStringLiteral("ExternalID,EmailAddress,UserName");
    return QStringLiteral("CardSN,ExternalID,EmailAddress,UserName");
}

void TrackingDisplay::ClearCheckInOut(bool bClearCardSNEdit) {
    // In layout mode every banner and field stays visible with sample text so it can be placed.
    // Otherwise all are hidden and emptied. Count and OK are hidden in both cases.
    const bool layout = m_state.bLayoutMode;
    m_screen.Update([&](TrackingScreenState& s) {
        s.checkedInVisible = s.checkedOutVisible = s.errorVisible = layout;
        s.firstNameVisible = s.agentStatusVisible = s.lastNameVisible = layout;
        s.companyNameVisible = s.additionalInfoVisible = layout;
        s.countVisible = false;
        s.okVisible = false;
        if (layout) {
            if (bClearCardSNEdit)
                s.cardSNText = QStringLiteral("A123456789");
            s.firstName = QStringLiteral("First Name");
            s.lastName = QStringLiteral("Last Name");
            s.companyName = QStringLiteral("Company Name");
            s.agentStatus = QStringLiteral("Agent Status");
            s.additionalInfo = QStringLiteral("Additional Info");
            s.count = QStringLiteral("123");
            return;
        }
        if (bClearCardSNEdit)
            s.cardSNText.clear();
        s.firstName.clear();
        s.lastName.clear();
        s.companyName.clear();
        s.agentStatus.clear();
        s.additionalInfo.clear();
        s.count.clear();
    });
    // Results recorded before this reset are dropped, so leaving layout mode does not bring back
    // an outcome this clear replaced.
    if (layout)
        m_screen.ForgetRecorded();
    // The photo is reset by its own Update, so a clear can announce Changed twice.
    ClearAgentPhoto();
}

void TrackingDisplay::ClearAgentPhoto() {
    const bool layout = m_state.bLayoutMode;
    m_screen.Update([&](TrackingScreenState& s) {
        // The photo box returns to the maximum size held in ProgramState. In layout mode a
        // placeholder is shown in place of a picture.
        s.photoWidth = m_state.fMaxPhotoWidth;
        s.photoHeight = m_state.fMaxPhotoHeight;
        s.placeholderPhoto = layout;
        s.photoVisible = layout;
        s.photo = QImage();
    });
}

void TrackingDisplay::ShowCheckedIn() {
    Show([](TrackingScreenState& s) { s.checkedInVisible = true; });
    Sound(DoorSound::CheckedIn);
}

void TrackingDisplay::ShowCheckedOut() {
    Show([](TrackingScreenState& s) { s.checkedOutVisible = true; });
    Sound(DoorSound::CheckedOut);
}

void TrackingDisplay::ShowErrorPicture(ErrorPicture picture) {
    Show([picture](TrackingScreenState& s) {
        s.errorPicture = picture;
        s.errorVisible = true;
    });
    Sound(DoorSound::Error);
}

void TrackingDisplay::Sound(DoorSound sound) {
    if (m_sounds)
        m_sounds->Play(sound);
}

void TrackingDisplay::OfferRetry(bool bManual) {
    // Only a typed (manual) check-in gets OK back; a card-driven failure leaves the button as it
    // is. Selecting the text lets the next typing replace it.
    if (!bManual)
        return;
    Show([](TrackingScreenState& s) { s.okVisible = true; });
    m_screen.SelectAllCardSN();
}

void TrackingDisplay::EmptyCardSN(bool bKeepOK) {
    m_screen.Update([bKeepOK](TrackingScreenState& s) {
        s.cardSNText.clear();
        // OK can only stay visible if it already was; bKeepOK never turns it on.
        s.okVisible = s.okVisible && bKeepOK;
    });
}
