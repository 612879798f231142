#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// The stock pictures the error banner can show.
enum class ErrorPicture { Error, CardReadError, InvalidPIN, NotInvited, PINRequired };

// What the Track view shows, as plain data. The check-in engine, the card events and layout mode
// write it; the Track view widget renders it.
struct TrackingScreenState {
    bool checkedInVisible = false;
    bool checkedOutVisible = false;
    bool errorVisible = false;
    ErrorPicture errorPicture = ErrorPicture::Error;

    QString firstName, lastName, companyName, agentStatus, additionalInfo;
    bool firstNameVisible = false, lastNameVisible = false, companyNameVisible = false;
    bool agentStatusVisible = false, additionalInfoVisible = false;
    QString count;
    bool countVisible = false;

    bool okVisible = false;
    QString cardSNText;
    bool cardSNEnabled = true;
    bool serialNumberLoaderVisible = false;

    bool photoVisible = false;
    bool photoLoaderVisible = false;
    bool placeholderPhoto = false;
    QImage photo;
    float photoWidth = 168;
    float photoHeight = 224;

    bool operator==(const TrackingScreenState& other) const;
    bool operator!=(const TrackingScreenState& other) const { return !(*this == other); }
};

// Holds the Track view's state and tells the view when it changed.
class TrackingScreen : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const TrackingScreenState& State() const { return m_state; }

    // Changes the state through `change` and announces it once, if anything changed.
    template <typename Change> void Update(Change change) {
        TrackingScreenState next = m_state;
        change(next);
        if (next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT Changed();
    }

    // While layout mode is on, what the check-in path shows is also recorded here, so that leaving
    // layout mode can put the real result back in place of the samples.
    const TrackingScreenState& Recorded() const { return m_recorded; }
    template <typename Change> void Record(Change change) { change(m_recorded); }
    void ForgetRecorded() { m_recorded = TrackingScreenState(); }

    // Requests for the view that are actions rather than state.
    void SelectAllCardSN() { Q_EMIT SelectAllCardSNRequested(); }
    void FocusCardSN() { Q_EMIT FocusCardSNRequested(); }

Q_SIGNALS:
    void Changed();
    void SelectAllCardSNRequested();
    void FocusCardSNRequested();

private:
    TrackingScreenState m_state;
    TrackingScreenState m_recorded;
};
