#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

// A short PCM WAV file as a host might make one: 50 ms of a square wave, 16-bit mono at 8 kHz.
// `audioFormat` 1 is PCM; `dataSize`, when not negative, is what the data chunk claims to hold.
inline QByteArray ToneWav(quint16 audioFormat = 1, qint64 dataSize = -1) {
    const quint32 rate = 8000;
    const quint32 samples = rate / 20;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << audioFormat << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << (dataSize < 0 ? samples * 2 : quint32(dataSize));
    for (quint32 i = 0; i < samples; ++i)
        out << qint16((i / 9) % 2 ? 8000 : -8000);
    return bytes;
}
