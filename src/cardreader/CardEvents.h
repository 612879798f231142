#pragma once

#include "cardreader/CardReaderHost.h"
#include "cardreader/TPCSCConnector.h"
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "tracking/DoorSounds.h"
#include "tracking/TrackingScreen.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <functional>
#include <optional>

// What a card put into or taken out of the reader does: connect, read the CardSN, hand it to the
// check-in engine, and clear the Track view for the next attendee.
//
// A card presented while the door is busy (another check-in, a sync, a draw ...) is read at once
// and queued; the cards queued are checked in one by one, in order, once the door is free. The
// screen of the operation in flight is left alone meanwhile, and a card taken out before its turn
// is still checked in: its holder presented it.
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
    // keeps painting (the door is held meanwhile).
    void SetPause(Pause pause) { m_pause = std::move(pause); }
    // An unreadable card is heard through these (the running program's sounds).
    void SetSounds(DoorSounds* sounds) { m_sounds = sounds; }

    void pcscCardInserted(QObject* Sender);
    void pcscCardRemoved(QObject* Sender);
    void pcscError(QObject* Sender, TErrSource ErrSource, LONG ErrCode);
    // 8: a card is in and connected; 0: the card was taken out; anything else does nothing.
    void CardStatusCallBack(int iStatus);
    QString ReadCardSN();

    // Cards read while the door was busy and not checked in yet.
    int QueuedCards() const { return int(m_queue.size()); }

private:
    // A card as it was read: its CardSN, or why it could not be connected or read.
    struct PresentedCard {
        bool bConnected = true;
        QString sCardSN;
        std::optional<QString> readError;
        bool bStillInReader = true;
    };

    bool ConnectWithRetries();
    void ShowConnectFailure();
    void CardInserted();
    PresentedCard ReadPresentedCard();
    void ShowAndCheckIn(const PresentedCard& card);
    void QueueCard();
    void ScheduleTurn();
    void CheckInNextQueued();
    // Enables the entry box as the event allows and gives it the focus, as after a removal.
    void OfferEntryBox();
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
    QList<PresentedCard> m_queue;
    // The card in the reader is one of the queue's, not yet checked in.
    bool m_queuedCardInReader = false;
    // The queue's turns are taken from the event loop, never inside the operation that ended.
    QObject m_turns;
};
