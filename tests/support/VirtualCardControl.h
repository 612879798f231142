#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QString>

// Sends one command ("insert <answer hex>" or "remove") to the virtual card of virtual_card.py
// over its control socket; true when the card answered "ok".
inline bool VirtualCardCommand(const QString& controlSocket, const QByteArray& line) {
    QLocalSocket control;
    control.connectToServer(controlSocket);
    if (!control.waitForConnected(3000))
        return false;
    control.write(line + '\n');
    while (!control.canReadLine() && control.waitForReadyRead(5000)) {
    }
    return control.readLine().trimmed() == "ok";
}
