#pragma once

#include <QDateTime>
#include <QStringList>

// The in-memory status log of one run: time-stamped lines, never written to disk.
class StatusLog {
public:
    // Appends "<local date-time>:<text>" and returns that line.
    QString Add(const QString& sText, const QDateTime& dtWhen);
    const QStringList& Lines() const { return m_lines; }
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    QStringList m_lines;
};
