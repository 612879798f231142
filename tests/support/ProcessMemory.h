#pragma once

// This process's memory, from /proc/self/status.

#include <QByteArray>
#include <QFile>

// A line of /proc/self/status in megabytes: "VmRSS:" is the resident memory now, "VmHWM:" its
// peak since the last reset.
inline double StatusMegabytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Starts the peak ("VmHWM:") again from the resident memory now.
inline void ResetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
