#pragma once

// Date-time, Boolean and hexadecimal conversions the whole program shares.
//
// Date-times in tables are day counts: whole days since 1899-12-30 plus the fraction of the
// day (a double). Functions that cannot read their input throw ConversionError.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVarLengthArray>
#include <stdexcept>
#include <string>
#include <vector>

class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// Text for people: the user's short date, a blank and the long time; the time is left out
// at exactly midnight.
QString DateTimeToDisplayString(const QDateTime& dtValue);
QString DateTimeToDisplayString(double dtValue);

// The user's long time form without a zone name, which desktop locales append but people
// at the door do not need.
QString LongTimeFormat();

// DateTimeToDisplayString(double) for many values in a row (an export), written as UTF-8: the
// user's forms are read once, each day's date text is made once, and times are written from the long time
// form taken apart once, which is trusted only after it wrote a set of probe times exactly as QLocale does;
// any other form is left to QLocale.
class DisplayDateTimes {
public:
    explicit DisplayDateTimes(const QLocale& locale = QLocale::system(),
                              const QString& timeFormat = LongTimeFormat());
    ~DisplayDateTimes();
    DisplayDateTimes(const DisplayDateTimes&) = delete;
    DisplayDateTimes& operator=(const DisplayDateTimes&) = delete;

    // The value's text, without a QString on the way; valid until the next call.
    QByteArrayView Utf8(double dtValue);

    // One piece of a time form: literal text or a field.
    struct Piece;

private:
    void AppendUtf8(double dtValue, std::string& out);
    // The text of the minute's first second, and where its seconds are written.
    struct MinuteText {
        qint64 minute = -1;
        std::string text;
        QVarLengthArray<size_t, 2> secondsAt;
    };
    MinuteText& TextOfMinute(qint64 day, int msOfDay);
    // The date text of a day, counted from day zero.
    const QByteArray& DateOf(qint64 day);
    QString TimeText(const QTime& time) const;
    // secondsAt, when given, is told where the seconds were written.
    template <typename Out>
    void AppendTime(int msOfDay, Out& text, QVarLengthArray<size_t, 2>* secondsAt = nullptr) const;

    QLocale m_locale;
    QString m_timeFormat;
    std::vector<Piece> m_pieces; // empty: QLocale writes the times
    bool m_twelveHours = false;
    QHash<qint64, QByteArray> m_dates;
    struct LastDay {
        qint64 day = 0;
        const QByteArray* text = nullptr; // into m_dates, which only DateOf changes
    };
    LastDay m_lastDay;
    // Values come in order mostly: one minute's text serves all its seconds.
    bool m_secondsPadded = false;
    MinuteText m_minute;
    std::string m_text; // the last text made without the minute's
};

// Day counts and Qt date-times. The day count carries wall-clock fields only; the QDateTime
// made from it is in local time (its fields are the count's fields, whatever the zone).
double DateTimeToDayCount(const QDateTime& dt);
QDateTime DayCountToDateTime(double dt);
double DateToDayCount(const QDate& date);

// A span between two day counts in whole milliseconds: a difference that should be exactly
// one minute may come out a hair short of it as a fraction of a day.
qint64 SpanInMilliseconds(double dtSpan);

// The server's text form: "M/d/yyyy", then " h:mm:ss AP" unless the time is exactly midnight,
// for example "3/7/2014 2:05:09 PM".
QString QvDateTimeToString(double dtDate);
// Reads that form back; also a date alone and a 24-hour time ("3/7/2014 14:05:09", seconds
// optional). Throws ConversionError for anything else.
double QvStringToDateTime(const QString& sDate);

// Converts with the zone offset in force at the instant being converted, so a time on the
// other side of a daylight-saving change keeps its own offset.
double LocalDateTimeToUTCDateTime(double local);
double UTCDateTimeToLocalDateTime(double utc);
// The local day of a UTC instant, at midnight.
double UTCDateTimeToLocalDay(double utc);
// The same for many instants: UTCDateTimeToLocalDateTime asks the system for the zone on every
// call, which costs more than the rest of a list sort or an export. Zone offsets only change on
// quarter hours, so one answer per quarter hour serves every instant within it.
double UTCDateTimeToLocalDateTimeCached(double utc);
// UTC minus local time now, in seconds (positive west of Greenwich).
int TimeZoneBias();

// "1" for "true" in any letter case, "0" for everything else.
QString ConvertBoolean(const QString& sBoolean);

// Two upper-case hexadecimal digits per byte, each preceded by "$" when bDelimited.
QByteArray HexEncode(const QByteArray& Source, bool bDelimited);
// Skips "$", reads pairs of hexadecimal digits, drops a last unpaired character; throws
// ConversionError for a pair that is not hexadecimal.
QByteArray HexDecode(const QByteArray& Source);
