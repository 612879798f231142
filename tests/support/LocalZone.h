#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Sets the zone of local time for as long as it lives.
class LocalZone {
public:
    explicit LocalZone(const char* tz) : m_before(qgetenv("TZ")) { Set(tz); }
    ~LocalZone() { Set(m_before.isEmpty() ? nullptr : m_before.constData()); }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    static void Set(const char* tz) {
        if (tz)
            qputenv("TZ", tz);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray m_before;
};
