#pragma once

#include "appearance/Settings.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The settings file of the test's own home folder, read and written as bytes.
inline QString SettingsPath() {
    return DefaultSettingsFolder() + QStringLiteral("/Attendra.ini");
}

inline QByteArray ReadSettings() {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void WriteSettings(const QByteArray& bytes) {
    QDir().mkpath(DefaultSettingsFolder());
    QFile file(SettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
