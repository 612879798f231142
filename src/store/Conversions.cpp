#include "store/Conversions.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// The day count's wall-clock fields.
void DayCountFields(double dt, QDate* date, QTime* time) {
    const double whole = std::trunc(dt);
    qint64 ms = std::llround(std::fabs(dt - whole) * kMsPerDay);
    *date = kDayZero.addDays(qint64(whole));
    if (ms >= kMsPerDay) {
        *date = date->addDays(dt < 0 ? -1 : 1);
        ms -= kMsPerDay;
    }
    *time = QTime::fromMSecsSinceStartOfDay(int(ms));
}

// The day count's wall-clock fields in a date-time for which no zone is looked up.
QDateTime AsUtcFields(double dt) {
    QDate date;
    QTime time;
    DayCountFields(dt, &date, &time);
    return QDateTime(date, time, Qt::UTC);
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

struct DisplayDateTimes::Piece {
    enum Kind { Text, Hour12, Hour24, Minute, Second, AmPmUpper, AmPmLower } kind;
    bool padded = false;
    QString text;
};

namespace {
using Piece = DisplayDateTimes::Piece;

// Times that tell the fields of a form apart: every hour, minute and second.
std::vector<QTime> ProbeTimes() {
    std::vector<QTime> times;
    for (int i = 0; i < 60; ++i)
        times.emplace_back(i % 24, (i * 7 + 3) % 60, (i * 11 + 5) % 60);
    for (int i = 0; i < 60; ++i)
        times.emplace_back(10 + i % 5, i, 59 - i);
    return times;
}

// The form's letters as QLocale reads them (a run of one letter, quoted text, other characters
// as they are); false for anything the pieces do not cover (milliseconds, dates, zones).
bool TakeApart(const QString& format, std::vector<Piece>* pieces) {
    const auto text = [pieces](const QString& literal) {
        if (pieces->empty() || pieces->back().kind != Piece::Text)
            pieces->push_back({Piece::Text, false, QString()});
        pieces->back().text += literal;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        if (c == QLatin1Char('\'')) {
            if (run >= 2) {
                text(QStringLiteral("'"));
                i += 2;
                continue;
            }
            const qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return false;
            text(format.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const char letter = c.toLatin1();
        if (letter == 'h' || letter == 'H' || letter == 'm' || letter == 's') {
            const Piece::Kind kind = letter == 'h'   ? Piece::Hour12
                                     : letter == 'H' ? Piece::Hour24
                                     : letter == 'm' ? Piece::Minute
                                                     : Piece::Second;
            pieces->push_back({kind, run >= 2, QString()});
            i += std::min<qsizetype>(run, 2);
        } else if (letter == 'a' || letter == 'A') {
            pieces->push_back({letter == 'A' ? Piece::AmPmUpper : Piece::AmPmLower, false, QString()});
            const bool withP = i + 1 < format.size() && format.at(i + 1).toLower() == QLatin1Char('p');
            i += withP ? 2 : 1;
        } else if (c.isLetter()) {
            return false;
        } else {
            text(QString(c));
            ++i;
        }
    }
    return true;
}

void AppendNumber(QString& text, int number, bool padded) {
    if (padded || number >= 10)
        text += QLatin1Char(char('0' + number / 10));
    text += QLatin1Char(char('0' + number % 10));
}
} // namespace

DisplayDateTimes::DisplayDateTimes(const QLocale& locale, const QString& timeFormat)
    : m_locale(locale), m_timeFormat(timeFormat), m_am(m_locale.amText()), m_pm(m_locale.pmText()) {
    if (!TakeApart(m_timeFormat, &m_pieces))
        m_pieces.clear();
    for (const QTime& probe : ProbeTimes())
        if (!m_pieces.empty() && TimeText(probe) != m_locale.toString(probe, m_timeFormat))
            m_pieces.clear();
}

DisplayDateTimes::~DisplayDateTimes() = default;

QString DisplayDateTimes::TimeText(const QTime& time) const {
    if (m_pieces.empty())
        return m_locale.toString(time, m_timeFormat);
    const bool twelveHours = std::any_of(m_pieces.begin(), m_pieces.end(), [](const Piece& piece) {
        return piece.kind == Piece::AmPmUpper || piece.kind == Piece::AmPmLower;
    });
    QString text;
    text.reserve(16);
    for (const Piece& piece : m_pieces) {
        switch (piece.kind) {
        case Piece::Text:
            text += piece.text;
            break;
        case Piece::Hour12:
            AppendNumber(text, twelveHours ? (time.hour() + 11) % 12 + 1 : time.hour(), piece.padded);
            break;
        case Piece::Hour24:
            AppendNumber(text, time.hour(), piece.padded);
            break;
        case Piece::Minute:
            AppendNumber(text, time.minute(), piece.padded);
            break;
        case Piece::Second:
            AppendNumber(text, time.second(), piece.padded);
            break;
        case Piece::AmPmUpper:
            text += time.hour() < 12 ? m_am.toUpper() : m_pm.toUpper();
            break;
        case Piece::AmPmLower:
            text += time.hour() < 12 ? m_am.toLower() : m_pm.toLower();
            break;
        }
    }
    return text;
}

QString DisplayDateTimes::Text(double dtValue) {
    QDate date;
    QTime time;
    DayCountFields(dtValue, &date, &time);
    auto day = m_dates.constFind(date.toJulianDay());
    if (day == m_dates.constEnd())
        day = m_dates.insert(date.toJulianDay(), m_locale.toString(date, QLocale::ShortFormat));
    if (time == QTime(0, 0))
        return *day;
    const QString clock = TimeText(time);
    QString text;
    text.reserve(day->size() + 1 + clock.size());
    text += *day;
    text += QLatin1Char(' ');
    text += clock;
    return text;
}

double DateToDayCount(const QDate& date) {
    return double(kDayZero.daysTo(date));
}

namespace {
// The date and time fields as they stand, whatever the zone.
double DayCountOfFields(const QDate& date, const QTime& time) {
    const double days = DateToDayCount(date);
    const double fraction = double(time.msecsSinceStartOfDay()) / kMsPerDay;
    // Before day zero the whole part counts backwards but the fraction is still the time.
    return days < 0 ? days - fraction : days + fraction;
}
} // namespace

double DateTimeToDayCount(const QDateTime& dt) {
    return DayCountOfFields(dt.date(), dt.time());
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
    const QDate date = value.date();
    const QTime time = value.time();
    const bool withTime = time != QTime(0, 0);
    // A request writes thousands: years of four digits, every date a host enters, are written
    // by hand rather than through a locale's format.
    if (date.year() >= 1000 && date.year() <= 9999) {
        char text[40];
        int size = std::snprintf(text, sizeof text, "%d/%d/%d", date.month(), date.day(), date.year());
        if (withTime)
            size += std::snprintf(text + size, sizeof text - size_t(size), " %d:%02d:%02d %s",
                                  (time.hour() + 11) % 12 + 1, time.minute(), time.second(),
                                  time.hour() < 12 ? "AM" : "PM");
        return QString::fromLatin1(text, size);
    }
    const QLocale c = QLocale::c();
    QString text = c.toString(date, QStringLiteral("M/d/yyyy"));
    if (withTime)
        text += QLatin1Char(' ') + c.toString(time, QStringLiteral("h:mm:ss AP"));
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
    // The fields as they stand: a server time is not local and has no daylight-saving gap.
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
