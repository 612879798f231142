#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the UI thread, so a shutdown of the
// kiosk computer closes the program the same way as its close box.
class UnixSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalWatcher(QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

Q_SIGNALS:
    void TerminationRequested(int signalNumber);

private:
    void ReadSignal();

    QSocketNotifier* m_notifier = nullptr;
};
