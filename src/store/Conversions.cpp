#include "store/Conversions.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// A day count's day (counted from day zero) and its time of day in whole milliseconds.
struct DayAndTime {
    qint64 day;
    int ms;
};
DayAndTime SplitDayCount(double dt) {
    const double whole = std::trunc(dt);
    qint64 ms = std::llround(std::fabs(dt - whole) * kMsPerDay);
    qint64 day = qint64(whole);
    if (ms >= kMsPerDay) {
        day += dt < 0 ? -1 : 1;
        ms -= kMsPerDay;
    }
    return {day, int(ms)};
}

// The day count's wall-clock fields.
void DayCountFields(double dt, QDate* date, QTime* time) {
    const DayAndTime split = SplitDayCount(dt);
    *date = kDayZero.addDays(split.day);
    *time = QTime::fromMSecsSinceStartOfDay(split.ms);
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
    explicit Piece(Kind pieceKind, bool isPadded = false) : kind(pieceKind), padded(isPadded) {}
    bool padded;
    QString text;      // a Text piece's text; an AM/PM piece's morning word
    QString afternoon; // an AM/PM piece's afternoon word
    QByteArray utf8, afternoonUtf8;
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
            pieces->push_back(Piece(Piece::Text));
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
            pieces->push_back(Piece(kind, run >= 2));
            i += std::min<qsizetype>(run, 2);
        } else if (letter == 'a' || letter == 'A') {
            pieces->push_back(Piece(letter == 'A' ? Piece::AmPmUpper : Piece::AmPmLower));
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

template <typename Out> void AppendNumber(Out& text, int number, bool padded) {
    if (padded || number >= 10)
        text += char('0' + number / 10);
    text += char('0' + number % 10);
}

void AppendWord(QString& text, const Piece& piece, bool afternoon) {
    text += afternoon ? piece.afternoon : piece.text;
}
void AppendWord(std::string& text, const Piece& piece, bool afternoon) {
    const QByteArray& word = afternoon ? piece.afternoonUtf8 : piece.utf8;
    text.append(word.constData(), size_t(word.size()));
}

bool TwelveHours(const std::vector<Piece>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [](const Piece& piece) {
        return piece.kind == Piece::AmPmUpper || piece.kind == Piece::AmPmLower;
    });
}
} // namespace

DisplayDateTimes::DisplayDateTimes(const QLocale& locale, const QString& timeFormat)
    : m_locale(locale), m_timeFormat(timeFormat) {
    if (!TakeApart(m_timeFormat, &m_pieces))
        m_pieces.clear();
    m_twelveHours = TwelveHours(m_pieces);
    for (Piece& piece : m_pieces) {
        const bool upper = piece.kind == Piece::AmPmUpper;
        if (upper || piece.kind == Piece::AmPmLower) {
            piece.text = upper ? m_locale.amText().toUpper() : m_locale.amText().toLower();
            piece.afternoon = upper ? m_locale.pmText().toUpper() : m_locale.pmText().toLower();
        }
        piece.utf8 = piece.text.toUtf8();
        piece.afternoonUtf8 = piece.afternoon.toUtf8();
    }
    for (const QTime& probe : ProbeTimes())
        if (!m_pieces.empty() && TimeText(probe) != m_locale.toString(probe, m_timeFormat))
            m_pieces.clear();
    m_secondsPadded =
        !m_pieces.empty() && std::all_of(m_pieces.begin(), m_pieces.end(), [](const Piece& piece) {
            return piece.kind != Piece::Second || piece.padded;
        });
}

DisplayDateTimes::~DisplayDateTimes() = default;

template <typename Out>
void DisplayDateTimes::AppendTime(int msOfDay, Out& text, QVarLengthArray<size_t, 2>* secondsAt) const {
    const int hour = msOfDay / 3600000;
    const int minute = msOfDay / 60000 % 60;
    const int second = msOfDay / 1000 % 60;
    for (const Piece& piece : m_pieces) {
        switch (piece.kind) {
        case Piece::Text:
            AppendWord(text, piece, false);
            break;
        case Piece::Hour12:
            AppendNumber(text, m_twelveHours ? (hour + 11) % 12 + 1 : hour, piece.padded);
            break;
        case Piece::Hour24:
            AppendNumber(text, hour, piece.padded);
            break;
        case Piece::Minute:
            AppendNumber(text, minute, piece.padded);
            break;
        case Piece::Second:
            if (secondsAt)
                secondsAt->append(size_t(text.size()));
            AppendNumber(text, second, piece.padded);
            break;
        case Piece::AmPmUpper:
        case Piece::AmPmLower:
            AppendWord(text, piece, hour >= 12);
            break;
        }
    }
}

QString DisplayDateTimes::TimeText(const QTime& time) const {
    if (m_pieces.empty())
        return m_locale.toString(time, m_timeFormat);
    QString text;
    text.reserve(16);
    AppendTime(time.msecsSinceStartOfDay(), text);
    return text;
}

const QByteArray& DisplayDateTimes::DateOf(qint64 day) {
    // Most values in a row fall on the day before: that one is at hand without a look-up.
    if (m_lastDay.text && m_lastDay.day == day)
        return *m_lastDay.text;
    auto text = m_dates.find(day);
    if (text == m_dates.end())
        text = m_dates.insert(day, m_locale.toString(kDayZero.addDays(day), QLocale::ShortFormat).toUtf8());
    m_lastDay = {day, &*text};
    return *text;
}

void DisplayDateTimes::AppendUtf8(double dtValue, std::string& out) {
    const DayAndTime split = SplitDayCount(dtValue);
    const QByteArray& day = DateOf(split.day);
    out.append(day.constData(), size_t(day.size()));
    if (split.ms == 0)
        return;
    out += ' ';
    if (m_pieces.empty())
        out += TimeText(QTime::fromMSecsSinceStartOfDay(split.ms)).toStdString();
    else
        AppendTime(split.ms, out);
}

DisplayDateTimes::MinuteText& DisplayDateTimes::TextOfMinute(qint64 day, int msOfDay) {
    const qint64 minute = day * 1440 + msOfDay / 60000;
    if (m_minute.minute == minute)
        return m_minute;
    m_minute.minute = minute;
    m_minute.text.clear();
    m_minute.secondsAt.clear();
    const QByteArray& date = DateOf(day);
    m_minute.text.append(date.constData(), size_t(date.size()));
    m_minute.text += ' ';
    AppendTime(msOfDay / 60000 * 60000, m_minute.text, &m_minute.secondsAt);
    return m_minute;
}

QByteArrayView DisplayDateTimes::Utf8(double dtValue) {
    const DayAndTime split = SplitDayCount(dtValue);
    // The first minute of a day holds midnight, which is written without a time.
    if (!m_secondsPadded || split.ms < 60000) {
        m_text.clear();
        AppendUtf8(dtValue, m_text);
        return QByteArrayView(m_text.data(), qsizetype(m_text.size()));
    }
    MinuteText& minute = TextOfMinute(split.day, split.ms);
    const int second = split.ms / 1000 % 60;
    for (const size_t at : minute.secondsAt) {
        minute.text[at] = char('0' + second / 10);
        minute.text[at + 1] = char('0' + second % 10);
    }
    return QByteArrayView(minute.text.data(), qsizetype(minute.text.size()));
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
    // Each thread keeps its own: a long export shares its lines out.
    thread_local QHash<qint64, double> offsets;
    // Whole milliseconds first, so an instant on a quarter hour never falls into the one before.
    const double ms = std::round(utc * double(kMsPerDay));
    const qint64 quarter = qint64(std::floor(ms / (kMsPerDay / 96)));
    // Instants read in a row (an export, a sort) mostly fall in one of the last two quarter
    // hours asked for: a check-in's, then a check-out's.
    struct Recent {
        qint64 quarter = std::numeric_limits<qint64>::min();
        double offset = 0;
    };
    thread_local Recent recent[2];
    if (quarter == recent[0].quarter)
        return utc + recent[0].offset;
    if (quarter != recent[1].quarter) {
        auto it = offsets.constFind(quarter);
        if (it == offsets.constEnd()) {
            if (offsets.size() > 4096)
                offsets.clear();
            const double start = double(quarter) / 96;
            it = offsets.insert(quarter, UTCDateTimeToLocalDateTime(start) - start);
        }
        recent[1] = {quarter, *it};
    }
    std::swap(recent[0], recent[1]);
    return utc + recent[0].offset;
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
