#include "store/Conversions.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// The day count's wall-clock fields in a date-time for which no zone is looked up.
QDateTime AsUtcFields(double dt) {
    const double whole = std::trunc(dt);
    qint64 ms = std::llround(std::fabs(dt - whole) * kMsPerDay);
    QDate date = kDayZero.addDays(qint64(whole));
    if (ms >= kMsPerDay) {
        date = date.addDays(dt < 0 ? -1 : 1);
        ms -= kMsPerDay;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

QString LongTimeFormat() {
    // Lists and exports format thousands of times: the zone-free form is worked out once per
    // system form.
    thread_local QString systemFormat;
    thread_local QString withoutZone;
    const QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    if (format != systemFormat || withoutZone.isEmpty()) {
        static const QRegularExpression zoneToken(QStringLiteral("\\s*\\bt+\\b\\s*"));
        systemFormat = format;
        withoutZone = QString(format).remove(zoneToken).trimmed();
    }
    return withoutZone;
}

QString DateTimeToDisplayString(const QDateTime& dtValue) {
    const QLocale locale = QLocale::system();
    QString text = locale.toString(dtValue.date(), QLocale::ShortFormat);
    if (dtValue.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dtValue.time(), LongTimeFormat());
    return text;
}

QString DateTimeToDisplayString(double dtValue) {
    // Only the count's fields are shown: no zone needs to be looked up for them.
    return DateTimeToDisplayString(AsUtcFields(dtValue));
}

double DateToDayCount(const QDate& date) {
    return double(kDayZero.daysTo(date));
}

double DateTimeToDayCount(const QDateTime& dt) {
    const double days = DateToDayCount(dt.date());
    const double fraction = double(dt.time().msecsSinceStartOfDay()) / kMsPerDay;
    // Before day zero the whole part counts backwards but the fraction is still the time.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime DayCountToDateTime(double dt) {
    const QDateTime fields = AsUtcFields(dt);
    return QDateTime(fields.date(), fields.time(), Qt::LocalTime);
}

qint64 SpanInMilliseconds(double dtSpan) {
    return std::llround(dtSpan * kMsPerDay);
}

QString QvDateTimeToString(double dtDate) {
    const QDateTime value = DayCountToDateTime(dtDate);
    const QLocale c = QLocale::c();
    QString text = c.toString(value.date(), QStringLiteral("M/d/yyyy"));
    if (value.time() != QTime(0, 0))
        text += QLatin1Char(' ') + c.toString(value.time(), QStringLiteral("h:mm:ss AP"));
    return text;
}

namespace {
// The server's date form, read by hand: a sync reads two per record, and a zone lookup or a
// regular expression per value would cost more than the rest of the record.
// "M/d/yyyy", optionally followed by " h:mm[:ss][ AM|PM]", blanks allowed around it.
class ServerDateText {
public:
    explicit ServerDateText(QStringView text) : m_text(text) {}

    // False when the text is not in the form; the fields are not checked for range here.
    bool Read() {
        SkipBlanks();
        if (!Number(1, 2, &month) || !Take('/') || !Number(1, 2, &day) || !Take('/') || !Number(4, 4, &year))
            return false;
        const bool blank = SkipBlanks();
        if (AtEnd())
            return true;
        if (!blank || !Number(1, 2, &hour) || !Take(':') || !Number(2, 2, &minute))
            return false;
        if (Take(':') && !Number(2, 2, &second))
            return false;
        SkipBlanks();
        if (Take('A') || Take('a'))
            half = 'A';
        else if (Take('P') || Take('p'))
            half = 'P';
        if (half) {
            Take('.');
            if (!Take('M') && !Take('m'))
                return false;
            Take('.');
        }
        SkipBlanks();
        return AtEnd();
    }

    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char half = 0; // 'A', 'P' or none

private:
    bool AtEnd() const { return m_at == m_text.size(); }
    bool SkipBlanks() {
        const qsizetype from = m_at;
        while (!AtEnd() && m_text[m_at].isSpace())
            ++m_at;
        return m_at > from;
    }
    bool Take(char c) {
        if (AtEnd() || m_text[m_at] != QLatin1Char(c))
            return false;
        ++m_at;
        return true;
    }
    bool Number(int fewest, int most, int* value) {
        int digits = 0;
        *value = 0;
        while (digits < most && !AtEnd() && m_text[m_at] >= QLatin1Char('0') &&
               m_text[m_at] <= QLatin1Char('9')) {
            *value = *value * 10 + (m_text[m_at].unicode() - '0');
            ++m_at;
            ++digits;
        }
        return digits >= fewest;
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

// The fields as they stand: a server time is not local and has no daylight-saving gap.
double DayCountOfFields(const QDate& date, const QTime& time) {
    return DateTimeToDayCount(QDateTime(date, time, Qt::UTC));
}
} // namespace

double QvStringToDateTime(const QString& sDate) {
    ServerDateText text(sDate);
    const bool read = text.Read();
    const QDate date = read ? QDate(text.year, text.month, text.day) : QDate();
    if (!date.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(sDate));
    int hour = text.hour;
    if (text.half) {
        if (hour < 1 || hour > 12)
            throw ConversionError(QStringLiteral("'%1' is not a valid time").arg(sDate));
        hour = hour % 12 + (text.half == 'P' ? 12 : 0);
    }
    const QTime time(hour, text.minute, text.second);
    if (!time.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid time").arg(sDate));
    return DayCountOfFields(date, time);
}

// The zone offset of a local wall-clock time. A time that the clock skipped (the hour lost
// when daylight saving starts) takes the offset in force just before the skip.
int LocalOffsetAt(const QDateTime& wallClock) {
    const QDateTime fields(wallClock.date(), wallClock.time(), Qt::UTC);
    for (int halfHours = 0; halfHours <= 8; ++halfHours) {
        const QDateTime earlier = fields.addSecs(-1800 * halfHours);
        const QDateTime local(earlier.date(), earlier.time(), Qt::LocalTime);
        if (local.isValid())
            return local.offsetFromUtc();
    }
    return 0;
}

double LocalDateTimeToUTCDateTime(double local) {
    const QDateTime wallClock = DayCountToDateTime(local);
    const QDateTime utc =
        QDateTime(wallClock.date(), wallClock.time(), Qt::UTC).addSecs(-LocalOffsetAt(wallClock));
    return DateTimeToDayCount(QDateTime(utc.date(), utc.time()));
}

double UTCDateTimeToLocalDateTime(double utc) {
    const QDateTime local = AsUtcFields(utc).toLocalTime();
    return DateTimeToDayCount(QDateTime(local.date(), local.time()));
}

double UTCDateTimeToLocalDay(double utc) {
    return std::floor(UTCDateTimeToLocalDateTime(utc));
}

double UTCDateTimeToLocalDateTimeCached(double utc) {
    static QHash<qint64, double> offsets;
    // Whole milliseconds first, so an instant on a quarter hour never falls into the one before.
    const double ms = std::round(utc * double(kMsPerDay));
    const qint64 quarter = qint64(std::floor(ms / (kMsPerDay / 96)));
    auto it = offsets.constFind(quarter);
    if (it == offsets.constEnd()) {
        if (offsets.size() > 4096)
            offsets.clear();
        const double start = double(quarter) / 96;
        it = offsets.insert(quarter, UTCDateTimeToLocalDateTime(start) - start);
    }
    return utc + *it;
}

int TimeZoneBias() {
    return -QDateTime::currentDateTime().offsetFromUtc();
}

QString ConvertBoolean(const QString& sBoolean) {
    return sBoolean.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? QStringLiteral("1")
                                                                             : QStringLiteral("0");
}

QByteArray HexEncode(const QByteArray& Source, bool bDelimited) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(Source.size() * (bDelimited ? 3 : 2));
    for (const char byte : Source) {
        if (bDelimited)
            result += '$';
        result += digits[(uchar(byte) >> 4) & 0xF];
        result += digits[uchar(byte) & 0xF];
    }
    return result;
}

QByteArray HexDecode(const QByteArray& Source) {
    QByteArray result;
    result.reserve(Source.size() / 2);
    char pending = 0;
    bool havePending = false;
    for (const char c : Source) {
        if (c == '$')
            continue;
        if (!havePending) {
            pending = c;
            havePending = true;
            continue;
        }
        havePending = false;
        const int high = HexDigit(pending);
        const int low = HexDigit(c);
        if (high < 0 || low < 0)
            throw ConversionError(QStringLiteral("'%1' is not a valid hexadecimal number")
                                      .arg(QString::fromLatin1(QByteArray() + pending + c)));
        result += char(high * 16 + low);
    }
    return result;
}
