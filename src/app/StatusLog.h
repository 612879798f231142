#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>

// The in-memory status log of one run: time-stamped lines, never written to disk.
class StatusLog : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Appends "<local date-time>:<text>" and returns that line.
    QString Add(const QString& sText, const QDateTime& dtWhen);
    const QStringList& Lines() const { return m_lines; }
    QString Text() const { return m_lines.join(QLatin1Char('\n')); }

Q_SIGNALS:
    void LineAdded(const QString& sLine);

private:
    QStringList m_lines;
};
