#include "store/Conversions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

QDateTime AsUtcFields(double dt) {
    QDateTime local = DayCountToDateTime(dt);
    return QDateTime(local.date(), local.time(), Qt::UTC);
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
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zoneToken(QStringLiteral("\\s*\\bt+\\b\\s*"));
    return format.remove(zoneToken).trimmed();
}

QString DateTimeToDisplayString(const QDateTime& dtValue) {
    const QLocale locale = QLocale::system();
    QString text = locale.toString(dtValue.date(), QLocale::ShortFormat);
    if (dtValue.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dtValue.time(), LongTimeFormat());
    return text;
}

QString DateTimeToDisplayString(double dtValue) {
    return DateTimeToDisplayString(DayCountToDateTime(dtValue));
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
    const double whole = std::trunc(dt);
    qint64 ms = std::llround(std::fabs(dt - whole) * kMsPerDay);
    QDate date = kDayZero.addDays(qint64(whole));
    if (ms >= kMsPerDay) {
        date = date.addDays(dt < 0 ? -1 : 1);
        ms -= kMsPerDay;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::LocalTime);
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

double QvStringToDateTime(const QString& sDate) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})"
                       "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp])\\.?[Mm]\\.?)?)?\\s*$"));
    const QRegularExpressionMatch match = form.match(sDate);
    const QDate date = match.hasMatch() ? QDate(match.captured(3).toInt(), match.captured(1).toInt(),
                                                match.captured(2).toInt())
                                        : QDate();
    if (!date.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(sDate));
    int hour = match.captured(4).toInt();
    const QString half = match.captured(7).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            throw ConversionError(QStringLiteral("'%1' is not a valid time").arg(sDate));
        hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    const QTime time(hour, match.captured(5).toInt(), match.captured(6).toInt());
    if (!time.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid time").arg(sDate));
    return DateTimeToDayCount(QDateTime(date, time));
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
