// Runs with TZ=America/New_York so daylight-saving changes are known.
#include "store/Conversions.h"

#include <QtTest>
#include <cmath>
#include <vector>

namespace {
// Builds the instant in UTC before converting, so the expected day counts do not depend on the TZ
// setting.
double At(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return DateTimeToDayCount(QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC));
}
} // namespace

class TestConversions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dayCounts_data();
    void dayCounts();
    void serverTextWritten_data();
    void serverTextWritten();
    void serverTextRead_data();
    void serverTextRead();
    void unreadableServerText_data();
    void unreadableServerText();
    void localAndUtcUseOffsetOfThatInstant_data();
    void localAndUtcUseOffsetOfThatInstant();
    void timeSkippedBySpringChange();
    void biasIsThatOfNow();
    void convertBoolean_data();
    void convertBoolean();
    void hexRoundTrip_data();
    void hexRoundTrip();
    void hexDecodeRejectsNonHex();
    void displayTextsForManyValues_data();
    void displayTextsForManyValues();
};

// The whole part counts days from 30 December 1899 and the fraction is the time of day: 41705.5 is
// noon on 7 March 2014. For -1.25, day -1 is 29 December and the .25 still adds 6 hours.
void TestConversions::dayCounts_data() {
    QTest::addColumn<double>("count");
    QTest::addColumn<QDateTime>("value");
    QTest::newRow("day zero") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("noon") << 41705.5 << QDateTime(QDate(2014, 3, 7), QTime(12, 0));
    QTest::newRow("before day zero") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    // 86399/86400 of a day is 23:59:59.
    QTest::newRow("last second") << 41705.0 + 86399.0 / 86400
                                 << QDateTime(QDate(2014, 3, 7), QTime(23, 59, 59));
}

void TestConversions::dayCounts() {
    QFETCH(double, count);
    QFETCH(QDateTime, value);
    // Both directions use exact equality, so the conversions must be exact inverses at these
    // points.
    QCOMPARE(DayCountToDateTime(count), value);
    QCOMPARE(DateTimeToDayCount(value), count);
}

void TestConversions::serverTextWritten_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The written form is month/day/four-digit year without zero padding, then h:mm:ss and AM/PM.
    // At exact midnight the time is dropped.
    QTest::newRow("afternoon") << At(2014, 3, 7, 14, 5, 9) << "3/7/2014 2:05:09 PM";
    QTest::newRow("midnight drops the time") << At(2014, 1, 3) << "1/3/2014";
    QTest::newRow("just after midnight") << At(2014, 1, 3, 0, 0, 1) << "1/3/2014 12:00:01 AM";
    QTest::newRow("noon") << At(2013, 12, 31, 12) << "12/31/2013 12:00:00 PM";
    QTest::newRow("last second of the day") << At(2013, 12, 31, 23, 59, 59) << "12/31/2013 11:59:59 PM";
    QTest::newRow("morning, one-digit hour") << At(2013, 10, 5, 9, 7, 3) << "10/5/2013 9:07:03 AM";
    // Years under 1000 are padded to four digits.
    QTest::newRow("year of three digits") << At(999, 2, 1, 13) << "2/1/0999 1:00:00 PM";
}

void TestConversions::serverTextWritten() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QvDateTimeToString(value), text);
    QCOMPARE(QvStringToDateTime(text), value);
}

// Reading accepts more than writing produces: 24-hour times, no seconds, leading zeros, lower
// case, dotted "p.m." and extra blanks.
void TestConversions::serverTextRead_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("date alone") << "12/31/2013" << At(2013, 12, 31);
    QTest::newRow("24-hour time") << "3/7/2014 14:05:09" << At(2014, 3, 7, 14, 5, 9);
    QTest::newRow("no seconds") << "3/7/2014 2:05 PM" << At(2014, 3, 7, 14, 5);
    QTest::newRow("12 AM is midnight") << "3/7/2014 12:00:00 AM" << At(2014, 3, 7);
    QTest::newRow("lower case") << "03/07/2014 2:05:09 pm" << At(2014, 3, 7, 14, 5, 9);
    QTest::newRow("dotted, blanks around") << " 3/7/2014  2:05 p.m. " << At(2014, 3, 7, 14, 5);
    // Server times are UTC: an hour that New York's clocks skipped is still read as written.
    QTest::newRow("in the spring gap") << "3/14/2021 2:30:00 AM" << At(2021, 3, 14, 2, 30);
}

void TestConversions::serverTextRead() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(QvStringToDateTime(text), value);
}

void TestConversions::unreadableServerText_data() {
    QTest::addColumn<QString>("text");
    // Each must throw ConversionError. The list covers an empty string, other date forms,
    // two-digit and five-digit years, impossible days and hours, 13 PM, trailing text, one-digit
    // minutes or seconds, a bad suffix and a blank before the seconds.
    for (const char* text :
         {"", "abc", "2014-03-07", "13/1/2014", "2/30/2014", "3/7/14", "3/7/2014 25:00:00",
          "3/7/2014 13:00:00 PM", "3/7/2014 2:05:09 PM extra", "3/7/2014 2:5", "3/7/2014 2:05:9",
          "3/7/2014 2:05 PX", "3/7/20145", "3/7/2014 2:05 :09", "3/7/2014T2:05"})
        QTest::newRow(text) << QString(text);
}

void TestConversions::unreadableServerText() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(ConversionError, QvStringToDateTime(text));
}

void TestConversions::localAndUtcUseOffsetOfThatInstant_data() {
    QTest::addColumn<double>("local");
    QTest::addColumn<double>("utc");
    // New York changed to daylight time on 14 March 2021 and back on 7 November 2021.
    QTest::newRow("standard time before") << At(2021, 3, 13, 12) << At(2021, 3, 13, 17);
    QTest::newRow("daylight time after") << At(2021, 3, 15, 12) << At(2021, 3, 15, 16);
    // 23:30 local on the last daylight evening is 03:30 UTC the next day.
    QTest::newRow("daylight time before") << At(2021, 11, 6, 23, 30) << At(2021, 11, 7, 3, 30);
    QTest::newRow("standard time after") << At(2021, 11, 8, 0, 30) << At(2021, 11, 8, 5, 30);
    // A July date at local midnight is 04:00 UTC.
    QTest::newRow("event date at midnight") << At(2021, 7, 1) << At(2021, 7, 1, 4);
}

void TestConversions::localAndUtcUseOffsetOfThatInstant() {
    QFETCH(double, local);
    QFETCH(double, utc);
    QCOMPARE(LocalDateTimeToUTCDateTime(local), utc);
    QCOMPARE(UTCDateTimeToLocalDateTime(utc), local);
}

void TestConversions::timeSkippedBySpringChange() {
    // 2:30 did not exist on 14 March 2021 in New York: it is read as standard time.
    QCOMPARE(LocalDateTimeToUTCDateTime(At(2021, 3, 14, 2, 30)), At(2021, 3, 14, 7, 30));
    // Converting back gives 3:30 daylight time, so the skipped 2:30 does not round-trip.
    QCOMPARE(UTCDateTimeToLocalDateTime(At(2021, 3, 14, 7, 30)), At(2021, 3, 14, 3, 30));
}

// The bias is in seconds and is added to local time to get UTC: 18000 is 5 hours and 14400 is 4,
// depending on the season when the test runs.
void TestConversions::biasIsThatOfNow() {
    const int bias = TimeZoneBias();
    QVERIFY2(bias == 18000 || bias == 14400, qPrintable(QString::number(bias)));
    const double now = DateTimeToDayCount(QDateTime::currentDateTime());
    // The check uses the current instant, since the bias is that of now; a tolerance of 1e-6 day
    // is about 86 ms.
    QVERIFY(qAbs(LocalDateTimeToUTCDateTime(now) - (now + bias / 86400.0)) < 1e-6);
}

// Only "true" in any letter case, with no blanks, gives "1". The digit 1, "yes", empty text and
// padded text all give "0".
void TestConversions::convertBoolean_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("TRUE") << "TRUE"
                          << "1";
    QTest::newRow("true") << "true"
                          << "1";
    QTest::newRow("tRuE") << "tRuE"
                          << "1";
    QTest::newRow("false") << "false"
                           << "0";
    QTest::newRow("digit 1") << "1"
                             << "0";
    QTest::newRow("yes") << "yes"
                         << "0";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("padded") << " true"
                            << "0";
}

void TestConversions::convertBoolean() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ConvertBoolean(text), expected);
}

void TestConversions::hexRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("delimited");
    // Plain output is upper-case hex pairs, and delimited output puts a $ before each byte.
    // Decoding also accepts lower case.
    QTest::newRow("two bytes") << QByteArray("\x0a\xff", 2) << QByteArray("0AFF") << QByteArray("$0A$FF");
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    QTest::newRow("zero byte") << QByteArray(1, '\0') << QByteArray("00") << QByteArray("$00");
}

void TestConversions::hexRoundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, delimited);
    QCOMPARE(HexEncode(bytes, false), plain);
    QCOMPARE(HexEncode(bytes, true), delimited);
    QCOMPARE(HexDecode(plain), bytes);
    QCOMPARE(HexDecode(delimited), bytes);
    QCOMPARE(HexDecode(plain.toLower()), bytes);
}

void TestConversions::hexDecodeRejectsNonHex() {
    // A trailing odd digit is dropped: "0AF" decodes to the single byte 0x0A.
    QCOMPARE(HexDecode("0AF"), QByteArray("\x0a", 1));
    // $ signs are skipped and digits pair across them, so "$0$A" is also 0x0A.
    QCOMPARE(HexDecode("$0$A"), QByteArray("\x0a", 1));
    // Any character that is neither a hex digit nor $ throws, even after valid pairs.
    QVERIFY_THROWS_EXCEPTION(ConversionError, HexDecode("0G"));
    QVERIFY_THROWS_EXCEPTION(ConversionError, HexDecode("$0A$ZZ"));
}

void TestConversions::displayTextsForManyValues_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("timeFormat"); // empty: the user's own form
    QTest::newRow("the user's forms") << QLocale::system() << QString();
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "h:mm:ss AP";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "HH:mm:ss";
    QTest::newRow("ko_KR, AM/PM first") << QLocale(QLocale::Korean, QLocale::SouthKorea) << "AP h:mm:ss";
    QTest::newRow("lower-case am/pm") << QLocale(QLocale::English, QLocale::UnitedStates) << "h:mm:ss ap";
    QTest::newRow("24 hours beside AM/PM") << QLocale(QLocale::English, QLocale::UnitedStates) << "H:m:s A";
    QTest::newRow("quoted text") << QLocale(QLocale::French, QLocale::France) << "HH 'h' mm 'min' ss''";
    QTest::newRow("milliseconds") << QLocale(QLocale::English, QLocale::UnitedStates) << "hh:mm:ss.zzz";
    QTest::newRow("Arabic digits") << QLocale(QLocale::Arabic, QLocale::Egypt) << "h:mm:ss AP";
    QTest::newRow("unclosed quote") << QLocale(QLocale::English, QLocale::UnitedStates) << "h:mm 'at";
}

// Whether the time form was taken apart or left to QLocale, the texts are QLocale's.
void TestConversions::displayTextsForManyValues() {
    QFETCH(QLocale, locale);
    QFETCH(QString, timeFormat);
    // An empty format selects the default constructor, whose texts are compared with
    // DateTimeToDisplayString.
    const bool usersForms = timeFormat.isEmpty();
    DisplayDateTimes texts = usersForms ? DisplayDateTimes() : DisplayDateTimes(locale, timeFormat);
    std::vector<double> values;
    // i=15 gives midnight 46001 by integer division. i=7 gives 46000 + 0.0959 plus 0.4 ms, because
    // 0.4/86400000 of a day is 0.4 ms times i%3.
    for (int i = 0; i < 3000; ++i) {
        // Midnights, and times in every hour, some a fraction of a millisecond off.
        values.push_back(i % 5 == 0 ? 46000 + i / 10 : 46000 + i * 0.0137 + 0.4 / 86400000 * (i % 3));
    }
    // Seconds in a row, as an export reads them: across minutes, an hour and midnight.
    for (int i = 0; i < 6000; ++i)
        values.push_back(46000.958 + i * 0.7 / 86400);
    for (const double value : values) {
        // Rounds the value to the nearest millisecond from day zero in UTC, so a value 0.4 ms off
        // rounds down and one 0.8 ms off rounds up.
        const QDateTime fields =
            QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addMSecs(std::llround(value * 86400000));
        QString expected = usersForms ? DateTimeToDisplayString(value)
                                      : locale.toString(fields.date(), QLocale::ShortFormat);
        // Values at midnight show the date alone, with no time part.
        if (!usersForms && fields.time() != QTime(0, 0))
            expected += QLatin1Char(' ') + locale.toString(fields.time(), timeFormat);
        // Utf8 returns encoded bytes, so they are decoded before comparison.
        QCOMPARE(QString::fromUtf8(texts.Utf8(value)), expected);
    }
}

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
