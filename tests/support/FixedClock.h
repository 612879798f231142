#pragma once

#include "core/Clock.h"

// A clock that says what the test sets.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(9, 30, 0))) : m_now(now) {}
    QDateTime now() const override { return m_now; }
    void Set(const QDateTime& now) { m_now = now; }
    void AddSecs(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};
