#pragma once

#include "cardreader/PcscApi.h"

#include <QObject>
#include <QStringList>
#include <chrono>

class PcscMonitorThread;
class QTimer;

enum class TErrSource { esInit, esConnect, esGetStatus, esTransmit };

// The reader monitor: lists the readers, watches the selected one on a thread of its own and
// raises the card events on the UI thread, and talks to the card once it is connected.
class TPCSCConnector : public QObject {
    Q_OBJECT
public:
    explicit TPCSCConnector(PcscApi& api, QObject* parent = nullptr);
    ~TPCSCConnector() override;

    // Fresh context and reader list; true when at least one reader is listed.
    bool Init();
    // Whether the last Init reached the PC/SC service at all.
    bool HasContext() const { return m_context != 0; }

    void SetUseReaderNum(int index);
    int UseReaderNum() const { return m_useReaderNum; }
    QString ReaderName() const { return m_readerName; }
    const QStringList& ReaderList() const { return m_readerList; }
    int NumReaders() const { return int(m_readerList.size()); }

    bool Open();
    void Close();
    bool Opened() const { return m_monitor != nullptr; }

    bool Connect(DWORD dwShareMode);
    void Disconnect();
    bool Connected() const { return m_connected; }
    int AttrProtocol() const { return int(m_protocol); }
    QByteArray AttrCardATR() const { return m_atr; }
    // Every byte the card answered, status bytes included; empty on failure.
    QByteArray GetResponseFromCard(const QByteArray& apdu);

    QTimer* ProcTimer() const { return m_procTimer; }

    // While held, card events wait (the state stays published) and are raised once released.
    void HoldEvents();
    void ReleaseEvents();

    // When the monitoring thread last published a state; for measuring how fast events follow.
    std::chrono::steady_clock::time_point LastPublished() const;
    void SetRetryPause(std::chrono::milliseconds pause) { m_retryPause = pause; }

Q_SIGNALS:
    void OnCardInserted(QObject* Sender);
    void OnCardRemoved(QObject* Sender);
    void OnCardInvalid(QObject* Sender);
    void OnReaderWaiting(QObject* Sender);
    void OnCardActive(QObject* Sender);
    void OnError(QObject* Sender, TErrSource ErrSource, LONG ErrCode);

private:
    void ProcessState();
    void RaiseTransitions(DWORD oldState, DWORD newState);
    void ReadCardAttributes();
    void ReleaseContext();
    void StopMonitor();

    PcscApi& m_api;
    SCARDCONTEXT m_context = 0;
    QStringList m_readerList;
    int m_useReaderNum = -1;
    QString m_readerName;

    PcscMonitorThread* m_monitor = nullptr;
    QTimer* m_procTimer = nullptr;
    DWORD m_lastProcessed = 0;
    int m_holdDepth = 0;
    std::chrono::milliseconds m_retryPause{500};

    bool m_connected = false;
    SCARDHANDLE m_card = 0;
    DWORD m_protocol = 0;
    QByteArray m_atr;
};
