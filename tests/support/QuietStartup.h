#pragma once

#include "app/UnitFormMain.h"

#include <QTimer>

enum class ReaderDelay { Stop, Keep };

// Stops the main window's start-up timers that would reach outside a test: the first-run wizard
// (a modal dialog over empty tables), the update check (the vendor's host) and, unless the test
// waits for it, the reader connection (a box of its own when no reader answers).
inline void QuietStartup(TfrmMain& window, ReaderDelay reader = ReaderDelay::Stop) {
    window.findChild<QTimer*>(QStringLiteral("tmrFirstRun"))->stop();
    window.findChild<QTimer*>(QStringLiteral("tmrUpdateCheck"))->stop();
    if (reader == ReaderDelay::Stop)
        window.findChild<QTimer*>(QStringLiteral("tmrPCSCDelay"))->stop();
}
