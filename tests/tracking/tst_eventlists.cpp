/*
 * Tests the events and attendance list models over an EventTables fixture. It covers the computed
 * attendance fields and how the list renders them, header clicks that sort either list, the
 * row-number column, hiding and showing events, and whether an attendee photo is shown, fetched or
 * hidden. init builds fresh tables and both models before every test and cleanup deletes them, so
 * no test sees another's rows. Tests add events and attendance and then move the events cursor
 * with Locate or First. The attendance model shows only the current event's rows, which is why
 * AddThreeAttendees ends by locating E1.
 */
#include "EventTables.h"
#include "core/ProgramState.h"
#include "tracking/AttendanceListModel.h"
#include "tracking/EventsListModel.h"

#include <QTest>
#include <algorithm>
#include <functional>

namespace {
// Events are dated on this day, and Noon derives its check-in times from it.
const QDate kToday(2026, 3, 14);
// Midday of the test day (computed when used: the day count's epoch is set up at start).
double Noon() {
    return DateToDayCount(kToday) + 0.5;
}
using Flags = EventTables::EventFlags;

// The texts of one column, top to bottom, as the list shows them.
QStringList ColumnTexts(const CursorListModel& model, const QString& sHeader) {
    // Scans the headers for a match; if several match the last wins, and if none matches column
    // stays -1.
    int column = -1;
    for (int i = 0; i < model.Columns().size(); ++i)
        if (model.Columns().at(i).header == sHeader)
            column = i;
    QStringList texts;
    // Reads each row's display text, so the test sees what the list shows rather than the stored
    // value.
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

// Returns the field's value on the table's current record, including calculated fields.
QVariant Calculated(Table& attendance, const char* field) {
    return attendance.FieldByName(QLatin1String(field)).Value();
}
} // namespace

class TestEventLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void totalTime_data();
    void totalTime();
    void computedFields();
    void localTimesAcrossDaylightSavingChange_data();
    void localTimesAcrossDaylightSavingChange();
    void rowNumbersFollowDisplayOrder();
    void headerClicksSelectAndFlipOrders();
    void rowHeaderClickDoesNothing();
    void externalIDHeaderSorts();
    void computedHeadersSortByTheirValues_data();
    void computedHeadersSortByTheirValues();
    void sortingEventsSelectsFirstEventAndItsAttendance();
    void showHiddenEventsKeepsSelection();
    void attendeePhoto_data();
    void attendeePhoto();

private:
    void AddThreeAttendees();

    // Created in init and deleted in cleanup for every test.
    EventTables* m_tables = nullptr;
    AttendanceListModel* m_attendance = nullptr;
    EventsListModel* m_events = nullptr;
};

void TestEventLists::init() {
    m_tables = new EventTables;
    // Aborts the test right away if the fixture's tables failed to load.
    QVERIFY(m_tables->loaded);
    m_events = new EventsListModel(m_tables->dm.cdsEvents);
    m_attendance = new AttendanceListModel(m_tables->dm.cdsAttendance);
    // Hidden events start excluded; showHiddenEventsKeepsSelection switches them on and off again.
    m_events->DoShowHiddenEvents(false);
}

void TestEventLists::cleanup() {
    // The models are built on the tables' datasets, so they are deleted before the tables.
    delete m_attendance;
    delete m_events;
    delete m_tables;
}

void TestEventLists::AddThreeAttendees() {
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    // Check-ins are Smith at noon, Adams 0.01 day (14.4 minutes) later and Brown 0.02 day later.
    // Check-in order is therefore Smith, Adams, Brown, the same as card order, while last-name
    // order is Adams, Brown, Smith.
    m_tables->AddAttendance({"E1", "C000000007", "Brown", Noon() + 0.02});
    m_tables->AddAttendance({"E1", "A000000014", "Smith", Noon()});
    m_tables->AddAttendance({"E1", "B000000021", "Adams", Noon() + 0.01});
    // A row of another event, which the E1 attendance list must not show.
    m_tables->AddAttendance({"OTHER", "D000000028", "Other", Noon()});
    // Locating E1 makes it the current event, so the attendance list holds E1's three rows.
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("E1"), LocateMode::Exact));
}

void TestEventLists::totalTime_data() {
    QTest::addColumn<double>("checkIn");
    QTest::addColumn<double>("span");
    QTest::addColumn<QString>("expected");
    // One second as a fraction of a day. For example, 45 minutes 12 seconds is 2712 × 1/86400 ≈
    // 0.0314 days and is expected as "00:45:12". Whole days go in front as "1 day" or "N days".
    const double second = 1.0 / 86400;
    QTest::newRow("45 minutes 12 seconds") << Noon() << (45 * 60 + 12) * second << "00:45:12";
    QTest::newRow("exactly one day") << Noon() << 1.0 << "1 day 00:00:00";
    QTest::newRow("one day and 5 seconds") << Noon() << 1.0 + 5 * second << "1 day 00:00:05";
    QTest::newRow("two days 3h15") << Noon() << 2.0 + (3 * 3600 + 15 * 60) * second << "2 days 03:15:00";
    QTest::newRow("ten days one hour") << Noon() << 10.0 + 3600 * second << "10 days 01:00:00";
    // Day counts with fractions that binary cannot hold exactly still give a whole day.
    QTest::newRow("one day between inexact times") << 45786.3 << 1.0 << "1 day 00:00:00";
}

void TestEventLists::totalTime() {
    QFETCH(double, checkIn);
    QFETCH(double, span);
    QFETCH(QString, expected);
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    // Check-out is check-in plus span, and the single row's TotalTime column text is compared.
    m_tables->AddAttendance({"E1", "A000000007", "Smith", checkIn, checkIn + span});
    QCOMPARE(ColumnTexts(*m_attendance, "TotalTime"), QStringList{expected});
}

void TestEventLists::computedFields() {
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    m_tables->AddAttendance({"E1", "A000000007", "Smith", Noon()});
    Table& attendance = m_tables->dm.cdsAttendance;
    attendance.First();
    // LocalCheckIn equals the stored UTC check-in passed through UTCDateTimeToLocalDateTime.
    QCOMPARE(Calculated(attendance, "LocalCheckIn").toDouble(), UTCDateTimeToLocalDateTime(Noon()));
    // Without a check-out, both LocalCheckOut and TotalTime are null, and the CheckOut column
    // shows an empty string.
    QVERIFY(Calculated(attendance, "LocalCheckOut").isNull());
    QVERIFY(Calculated(attendance, "TotalTime").isNull());
    QCOMPARE(ColumnTexts(*m_attendance, "CheckIn"),
             QStringList{DateTimeToDisplayString(UTCDateTimeToLocalDateTime(Noon()))});
    QCOMPARE(ColumnTexts(*m_attendance, "CheckOut"), QStringList{QString()});

    attendance.Edit();
    // With a UserID set and the CardSN present, Verified is true. 250 characters of notes give a
    // NotesShort of 200 characters.
    attendance.FieldByName("UserID").SetAsString(QStringLiteral("U1"));
    attendance.FieldByName("Notes").SetAsString(QString(250, QLatin1Char('n')));
    attendance.Post();
    QCOMPARE(Calculated(attendance, "Verified").toBool(), true);
    QCOMPARE(Calculated(attendance, "NotesShort").toString(), QString(200, QLatin1Char('n')));
    attendance.Edit();
    // Clearing the CardSN turns Verified false, and the model reports it through CheckStateRole as
    // Unchecked.
    attendance.FieldByName("CardSN").Clear();
    attendance.Post();
    QCOMPARE(Calculated(attendance, "Verified").toBool(), false);
    const QModelIndex verified = m_attendance->index(0, m_attendance->ColumnOfField("Verified"));
    QCOMPARE(m_attendance->data(verified, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TestEventLists::localTimesAcrossDaylightSavingChange_data() {
    // The times lie just before, exactly on and just after the change, so both sides and the
    // boundary itself are checked.
    QTest::addColumn<QTime>("utc");
    // In New York (the zone this test runs in) clocks went forward at 07:00 UTC that day.
    for (const QTime& time : {QTime(6, 44, 59), QTime(6, 59, 59), QTime(7, 0), QTime(7, 0, 1), QTime(7, 20)})
        QTest::newRow(qPrintable(time.toString())) << time;
}

void TestEventLists::localTimesAcrossDaylightSavingChange() {
    QFETCH(QTime, utc);
    // Each UTC time on the change day becomes a day count, and check-out is 0.5 day later. Both
    // local fields must match UTCDateTimeToLocalDateTime, compared as QDateTime values rather than
    // raw doubles.
    const double checkIn = DateTimeToDayCount(QDateTime(QDate(2026, 3, 8), utc));
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    m_tables->AddAttendance({"E1", "A000000007", "Smith", checkIn, checkIn + 0.5});
    Table& attendance = m_tables->dm.cdsAttendance;
    attendance.First();
    QCOMPARE(DayCountToDateTime(Calculated(attendance, "LocalCheckIn").toDouble()),
             DayCountToDateTime(UTCDateTimeToLocalDateTime(checkIn)));
    QCOMPARE(DayCountToDateTime(Calculated(attendance, "LocalCheckOut").toDouble()),
             DayCountToDateTime(UTCDateTimeToLocalDateTime(checkIn + 0.5)));
}

void TestEventLists::rowNumbersFollowDisplayOrder() {
    AddThreeAttendees();
    // Before any click the list is in check-in order.
    QCOMPARE(ColumnTexts(*m_attendance, "LastName"), QStringList({"Smith", "Adams", "Brown"}));
    // After a last-name sort, the Row column reads 1, 2, 3 in display order, and the current row
    // returns to the top.
    m_attendance->DoAttendanceColumnClick(QStringLiteral("LastName"));
    QCOMPARE(ColumnTexts(*m_attendance, "LastName"), QStringList({"Adams", "Brown", "Smith"}));
    QCOMPARE(ColumnTexts(*m_attendance, "Row"), QStringList({"1", "2", "3"}));
    QCOMPARE(m_attendance->CurrentRow(), 0);
}

void TestEventLists::headerClicksSelectAndFlipOrders() {
    AddThreeAttendees();
    // Card order ascending; descending is the same list reversed.
    const QStringList ascending = {"A000000014", "B000000021", "C000000007"};
    const QStringList descending = {"C000000007", "B000000021", "A000000014"};
    m_attendance->DoAttendanceColumnClick(QStringLiteral("CardSN"));
    QCOMPARE(ColumnTexts(*m_attendance, "CardSN"), ascending);
    // A second click on the same header flips the order. Clicking another header and then
    // returning starts ascending again.
    m_attendance->DoAttendanceColumnClick(QStringLiteral("CardSN"));
    QCOMPARE(ColumnTexts(*m_attendance, "CardSN"), descending);
    QVERIFY(m_attendance->Sort().Descending());
    m_attendance->DoAttendanceColumnClick(QStringLiteral("LastName"));
    m_attendance->DoAttendanceColumnClick(QStringLiteral("CardSN"));
    QCOMPARE(ColumnTexts(*m_attendance, "CardSN"), ascending);
    // The change was written when the table was reopened.
    QVERIFY(!m_tables->dm.cdsAttendance.ChangedSinceSave());
}

void TestEventLists::rowHeaderClickDoesNothing() {
    AddThreeAttendees();
    // Moves the cursor to the second row so the test can check that it is kept.
    m_tables->dm.cdsAttendance.Next();
    int resets = 0;
    connect(m_attendance, &QAbstractItemModel::modelReset, this, [&] { ++resets; });
    // A click on the Row header triggers no model reset, keeps row 1 current and the sort on
    // UTCCheckIn. Unlike a sorting click, it leaves the table's changes unsaved.
    m_attendance->DoAttendanceColumnClick(QStringLiteral("Row"));
    QCOMPARE(resets, 0);
    QCOMPARE(m_attendance->CurrentRow(), 1);
    QCOMPARE(m_attendance->Sort().Current(), QStringLiteral("UTCCheckIn"));
    QVERIFY(m_tables->dm.cdsAttendance.ChangedSinceSave());
}

void TestEventLists::externalIDHeaderSorts() {
    AddThreeAttendees();
    Table& attendance = m_tables->dm.cdsAttendance;
    for (attendance.First(); !attendance.Eof(); attendance.Next()) {
        attendance.Edit();
        // Gives each row an ExternalID of "M-" plus its last name, so ExternalID order matches
        // last-name order.
        attendance.FieldByName("ExternalID")
            .SetAsString(QStringLiteral("M-") + attendance.FieldByName("LastName").AsString());
        attendance.Post();
    }
    m_attendance->DoAttendanceColumnClick(QStringLiteral("ExternalID"));
    QCOMPARE(ColumnTexts(*m_attendance, "ExternalID"), QStringList({"M-Adams", "M-Brown", "M-Smith"}));
}

void TestEventLists::computedHeadersSortByTheirValues_data() {
    // Each header with the field it sorts by; the Notes header sorts by NotesShort.
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("field");
    QTest::newRow("TotalTime") << "TotalTime"
                               << "TotalTime";
    QTest::newRow("Verified") << "Verified"
                              << "Verified";
    QTest::newRow("Notes") << "Notes"
                           << "NotesShort";
}

// A computed column sorts by the values it shows, in either direction, ties in the order the
// rows were added.
void TestEventLists::computedHeadersSortByTheirValues() {
    QFETCH(QString, header);
    QFETCH(QString, field);
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    // Seven rows, with check-ins 0.001 day apart. The check-out span (i*3 % 7 + 1) × 0.01 gives
    // 0.01, 0.04, 0.07, 0.03, 0.06, 0.02, 0.05 for i = 0..6. These are all different and not in
    // insertion order.
    for (int i = 0; i < 7; ++i) {
        QVariantMap person{{"EventID", "E1"},
                           {"CardSN", QStringLiteral("A%1").arg(i)},
                           {"UTCCheckIn", Noon() + i * 0.001},
                           {"UTCCheckOut", Noon() + i * 0.001 + (i * 3 % 7 + 1) * 0.01}};
        // UserID only for i = 1 and i = 4, so Verified ties among the other five rows.
        if (i % 3 == 1)
            person.insert(QStringLiteral("UserID"), QStringLiteral("U%1").arg(i));
        // Notes only on even rows: i = 0, 2, 4, 6 give "note 0", "note 3", "note 6", "note 2". The
        // odd rows stay empty and tie.
        if (i % 2 == 0)
            person.insert(QStringLiteral("Notes"), QStringLiteral("note %1").arg(i * 5 % 7));
        AddRecord(*m_tables->dm.cdsAttendance.Clone(), person);
    }
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("E1"), LocateMode::Exact));
    Table& attendance = m_tables->dm.cdsAttendance;
    // Reads the field straight from the table's rows, so the order checked is the table's own.
    const auto shown = [&] {
        QStringList values;
        for (int row = 0; row < attendance.RecordCount(); ++row)
            values << attendance.ValueAt(row, attendance.Def().FieldIndex(field)).toString();
        return values;
    };
    const QStringList added = shown();
    QStringList ascending = added;
    // std::stable_sort of the values in insertion order means tied rows must keep the order they
    // were added in. The ascending-differs check below makes sure a click really has to reorder.
    std::stable_sort(ascending.begin(), ascending.end());
    QStringList descending = added;
    std::stable_sort(descending.begin(), descending.end(), std::greater<QString>());
    QVERIFY(ascending != added);
    m_attendance->DoAttendanceColumnClick(header);
    QCOMPARE(shown(), ascending);
    m_attendance->DoAttendanceColumnClick(header);
    QCOMPARE(shown(), descending);
}

void TestEventLists::sortingEventsSelectsFirstEventAndItsAttendance() {
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Zoning talk"), kToday.addDays(-1), {});
    m_tables->AddEvent(QStringLiteral("E2"), QStringLiteral("Appraisal course"), kToday, {});
    m_tables->AddAttendance({"E2", "A000000007", "Smith", Noon()});
    // First lands on E1, which has no attendance.
    m_tables->dm.cdsEvents.First();
    QCOMPARE(m_attendance->rowCount(), 0);
    // Sorting events by name makes the top row, Appraisal course, current, and the attendance list
    // follows it to Smith's row. The reverse order puts Zoning talk on top and empties the
    // attendance list.
    m_events->DoEventsColumnClick(QStringLiteral("Event Name"));
    QCOMPARE(ColumnTexts(*m_events, "Event Name"), QStringList({"Appraisal course", "Zoning talk"}));
    QCOMPARE(m_events->CurrentRow(), 0);
    QCOMPARE(ColumnTexts(*m_attendance, "LastName"), QStringList{"Smith"});
    m_events->DoEventsColumnClick(QStringLiteral("Event Name"));
    QCOMPARE(ColumnTexts(*m_events, "Event Name"), QStringList({"Zoning talk", "Appraisal course"}));
    QCOMPARE(m_attendance->rowCount(), 0);
}

void TestEventLists::showHiddenEventsKeepsSelection() {
    m_tables->AddEvent(QStringLiteral("V1"), QStringLiteral("Visible"), kToday.addDays(-2), {});
    m_tables->AddEvent(QStringLiteral("H1"), QStringLiteral("Hidden"), kToday.addDays(-1),
                       Flags{true, false, false, true});
    m_tables->AddEvent(QStringLiteral("V2"), QStringLiteral("Visible too"), kToday, {});
    m_tables->AddEvent(QStringLiteral("D1"), QStringLiteral("Deleted"), kToday,
                       Flags{true, true, true, false});
    Table& events = m_tables->dm.cdsEvents;
    // D1 never shows; H1 shows only while hidden events are included.
    QCOMPARE(ColumnTexts(*m_events, "Event Name"), QStringList({"Visible", "Visible too"}));
    QVERIFY(events.Locate("EventID", QStringLiteral("V2"), LocateMode::Exact));
    // V2 stays current when hidden events are switched on.
    m_events->DoShowHiddenEvents(true);
    QCOMPARE(ColumnTexts(*m_events, "Event Name"), QStringList({"Visible", "Hidden", "Visible too"}));
    QCOMPARE(events.FieldByName("EventID").AsString(), QStringLiteral("V2"));
    QVERIFY(events.Locate("EventID", QStringLiteral("H1"), LocateMode::Exact));
    // With H1 current, switching hidden events off again moves the cursor to V1.
    m_events->DoShowHiddenEvents(false);
    QCOMPARE(events.FieldByName("EventID").AsString(), QStringLiteral("V1"));
}

void TestEventLists::attendeePhoto_data() {
    QTest::addColumn<QString>("cardSN");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("drawing");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("downloads");
    QTest::newRow("cached picture") << "A000000007" << false << false << int(AttendeePhotoShown::Photo)
                                    << false;
    QTest::newRow("picture to fetch")
        << "B000000014" << false << false << int(AttendeePhotoShown::Loading) << true;
    QTest::newRow("offline") << "B000000014" << true << false << int(AttendeePhotoShown::Hidden) << false;
    QTest::newRow("drawing running") << "B000000014" << false << true << int(AttendeePhotoShown::Hidden)
                                     << false;
    QTest::newRow("no address") << "C000000021" << false << false << int(AttendeePhotoShown::Hidden) << false;
    QTest::newRow("not cached") << "D000000028" << false << false << int(AttendeePhotoShown::Hidden) << false;
    QTest::newRow("no card") << "" << false << false << int(AttendeePhotoShown::Hidden) << false;
}

void TestEventLists::attendeePhoto() {
    QFETCH(QString, cardSN);
    QFETCH(bool, offline);
    QFETCH(bool, drawing);
    QFETCH(int, expected);
    QFETCH(bool, downloads);
    Table& photos = m_tables->dm.cdsAgentData;
    // Photo cache: A has an address and an image, B an address but no image, and C neither. D has
    // no row at all.
    const QList<QStringList> cache = {{"A000000007", "https://x.test/a.jpg", "picture"},
                                      {"B000000014", "https://x.test/b.jpg", ""},
                                      {"C000000021", "", ""}};
    for (const QStringList& row : cache) {
        QVariantMap fields{{"CardSN", row[0]}, {"PhotoURL", row[1]}};
        // The Image field is set only when the third entry is non-empty.
        if (!row[2].isEmpty())
            fields.insert(QStringLiteral("Image"), row[2].toLatin1());
        AddRecord(photos, fields);
    }
    ProgramState state;
    state.bOffline = offline;
    state.bDrawingInProgress = drawing;
    QStringList requests;
    // The callback records each download request as card and address. Only the picture-to-fetch
    // row, online and not drawing, must request B's picture while showing Loading.
    const AttendeePhotoShown shown =
        ShowAttendeePhoto(photos, cardSN, state, [&](const QString& sCardSN, const QString& sURL) {
            requests << sCardSN + " " + sURL;
        });
    QCOMPARE(int(shown), expected);
    QCOMPARE(requests, downloads ? QStringList{"B000000014 https://x.test/b.jpg"} : QStringList());
}

QTEST_GUILESS_MAIN(TestEventLists)
#include "tst_eventlists.moc"
