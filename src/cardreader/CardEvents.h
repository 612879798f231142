#pragma once

#include "cardreader/CardReaderHost.h"
#include "cardreader/TPCSCConnector.h"
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "tracking/DoorSounds.h"
#include "tracking/TrackingScreen.h"

#include <QMetaObject>
#include <functional>

// What a card put into or taken out of the reader does: connect, read the CardSN, hand it to the
// check-in engine, and clear the Track view for the next attendee.
class CardEvents {
public:
    using Pause = std::function<void(int ms)>;

    CardEvents(TPCSCConnector& pcsc, Shell& shell, TrackingScreen& screen, ProgramState& state,
               CardReaderHost& host);
    ~CardEvents();
    CardEvents(const CardEvents&) = delete;
    CardEvents& operator=(const CardEvents&) = delete;

    // Routes the monitor's inserted, removed and error events here.
    void AttachTo(TPCSCConnector& pcsc);
    // How the pauses between connect attempts wait; by default a local event loop, so the window
    // keeps painting while user input waits until the attempts are over.
    void SetPause(Pause pause) { m_pause = std::move(pause); }
    // An unreadable card is heard through these (the running program's sounds).
    void SetSounds(DoorSounds* sounds) { m_sounds = sounds; }

    void pcscCardInserted(QObject* Sender);
    void pcscCardRemoved(QObject* Sender);
    void pcscError(QObject* Sender, TErrSource ErrSource, LONG ErrCode);
    // 8: a card is in and connected; 0: the card was taken out; anything else does nothing.
    void CardStatusCallBack(int iStatus);
    QString ReadCardSN();

private:
    bool ConnectWithRetries();
    void CardInserted();
    void CheckInCard(const QString& sCardSN);
    void CardRemoved();
    void ShowCardError(bool bClearCardSNEdit);
    void ShowCardReadErrorPicture();
    void SetCardSNEnabled(bool bEnabled);
    void SetSerialNumberLoader(bool bVisible);

    TPCSCConnector& m_pcsc;
    Shell& m_shell;
    TrackingScreen& m_screen;
    ProgramState& m_state;
    CardReaderHost& m_host;
    Pause m_pause;
    DoorSounds* m_sounds = nullptr;
    QList<QMetaObject::Connection> m_attached;
};
