/*
 * Starts the real main window against a settings file and stored event tables, checking what it
 * applies while being constructed and what it writes when closed or when column actions fire.
 * WriteEvents replaces the data files with a chosen event list before a window opens, and
 * SelectedEventID reads the event the window's table is positioned on. init deletes the settings
 * file so each test starts from first-run defaults.
 */
#include "EventTables.h"
#include "FixedClock.h"
#include "SettingsFile.h"
#include "app/UnitFormMain.h"
#include "appearance/Settings.h"
#include "events/EventViews.h"
#include "store/Conversions.h"
#include "store/DataFiles.h"
#include "store/DataModule.h"
#include "tracking/AttendanceView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Events in the data folder, as a previous run left them: identifier, date, hidden.
struct StoredEvent {
    const char* id;
    QDate date;
    bool hidden;
};
void WriteEvents(const QVector<StoredEvent>& stored) {
    // The four data files are deleted first so the tables open empty and hold only the listed
    // events.
    for (const char* file : {"Events.cds", "Attendance.cds", "Invitations.cds", "AgentData.cds"})
        QFile::remove(GetDataFolder() + QLatin1String(file));
    ScriptedShell shell;
    DataModule dm(shell);
    QVERIFY(OpenTables(dm));
    for (const StoredEvent& event : stored)
        AddRecord(dm.cdsEvents, {{"EventID", event.id},
                                 {"Name", event.id},
                                 {"QvEventUTCDate", DateToDayCount(event.date)},
                                 {"Hidden", event.hidden}});
    // Saved so the window constructed next reads these rows from disk.
    QVERIFY(dm.SaveNow());
}

QString SelectedEventID(TfrmMain& window) {
    // The event table's current record is the selected event.
    return window.Data().cdsEvents.FieldByName("EventID").AsString();
}
} // namespace

// The settings applied to and collected from the real main window.
class TestSettingsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { QFile::remove(SettingsPath()); }
    void firstStartFitsTrackViewAndCreatesEmptyFile();
    void storedWindowStateIsApplied();
    void closingWritesWindowAndBackgroundOptions();
    void startupEventChoice_data();
    void startupEventChoice();
    void hiddenStartupEventGivesFirstShown();
    void columnsAndEventSurviveRestart();

private:
    ProgramState m_state;
    FixedClock m_clock;
};

void TestSettingsScreen::firstStartFitsTrackViewAndCreatesEmptyFile() {
    TfrmMain window(m_state, m_clock);
    // The empty file already exists after construction, before the window is shown.
    QCOMPARE(ReadSettings(), QByteArray());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // First start fits the track panel to 570x360 instead of using a stored size.
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("pnlTrack"))->size(), QSize(570, 360));
    QVERIFY(!window.isMaximized());
}

void TestSettingsScreen::storedWindowStateIsApplied() {
    // Applied during construction: the window is maximized before it is shown, Center stays on
    // because the file lacks it, and Stretch and Fade follow the file.
    WriteSettings("[Settings]\nMAXIMIZED=1\nMAIN_FORM_TOP=0\nMAIN_FORM_LEFT=77\nStretch=1\nFade=0\n");
    TfrmMain window(m_state, m_clock);
    QVERIFY(window.isMaximized());
    QVERIFY(window.findChild<QAction*>(QStringLiteral("miStretchBackgroundImage"))->isChecked());
    QVERIFY(window.findChild<QAction*>(QStringLiteral("miCenterBackgroundImage"))->isChecked());
    QVERIFY(!window.findChild<QAction*>(QStringLiteral("miFadeBackgroundImage"))->isChecked());
}

void TestSettingsScreen::closingWritesWindowAndBackgroundOptions() {
    {
        TfrmMain window(m_state, m_clock);
        // Zero settle time lets close finish at once; the inner scope destroys the window before
        // the file is read.
        window.CloseSteps().SetSettleMilliseconds(0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(40, 50);
        window.findChild<QAction*>(QStringLiteral("miFadeBackgroundImage"))->setChecked(false);
        window.close();
    }
    const QByteArray bytes = ReadSettings();
    QVERIFY2(bytes.contains("\nFade=0\n"), bytes.constData());
    QVERIFY(bytes.contains("\nMAXIMIZED=0\n"));
    QVERIFY(bytes.contains("\nMAIN_CLIENT_WIDTH="));
    // The moved position is written as MAIN_FORM_LEFT and MAIN_FORM_TOP.
    QVERIFY(bytes.contains("\nMAIN_FORM_LEFT=40\n"));
    QVERIFY(bytes.contains("\nMAIN_FORM_TOP=50\n"));
}

void TestSettingsScreen::startupEventChoice_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("expected");
    QTest::newRow("saved event of another day: later of today's")
        << QByteArray("[Settings]\nSelectedEventID=OLD\n") << "T2";
    QTest::newRow("saved event dated today stays") << QByteArray("[Settings]\nSelectedEventID=T1\n") << "T1";
}

void TestSettingsScreen::startupEventChoice() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, expected);
    const QDate today = m_clock.now().date();
    // HID is hidden and OLD three days old, so unless a today's event was saved the window picks
    // T2, the later of today's two.
    WriteEvents({{"OLD", today.addDays(-3), false},
                 {"HID", today.addDays(-2), true},
                 {"T1", today, false},
                 {"T2", today, false},
                 {"NEXT", today.addDays(1), false}});
    WriteSettings(settings);
    TfrmMain window(m_state, m_clock);
    window.CloseSteps().SetSettleMilliseconds(0);
    QCOMPARE(SelectedEventID(window), expected);
}

void TestSettingsScreen::hiddenStartupEventGivesFirstShown() {
    const QDate today = m_clock.now().date();
    // HID is dated today but hidden, so it is not selected and the window falls back to OLD, the
    // only shown event.
    WriteEvents({{"OLD", today.addDays(-3), false}, {"HID", today, true}});
    WriteSettings("[Settings]\nSelectedEventID=HID\n");
    TfrmMain window(m_state, m_clock);
    window.CloseSteps().SetSettleMilliseconds(0);
    QCOMPARE(SelectedEventID(window), QStringLiteral("OLD"));
}

void TestSettingsScreen::columnsAndEventSurviveRestart() {
    WriteEvents({{"A", QDate(2026, 1, 5), false}, {"B", QDate(2026, 1, 9), false}});
    {
        TfrmMain window(m_state, m_clock);
        window.CloseSteps().SetSettleMilliseconds(0);
        AttendanceView& attendance = window.EventsAndAttendance().Attendance();
        QVERIFY(!attendance.AttendanceColumnShown("Telephone"));
        // Telephone starts hidden and CardSN shown; each trigger flips one, and the file is
        // written at once, before close.
        window.findChild<QAction*>(QStringLiteral("miColumnTelephone"))->trigger();
        window.findChild<QAction*>(QStringLiteral("miColumnCardSN"))->trigger();
        QVERIFY(ReadSettings().contains("SHOW_COL_TELEPHONE=1"));
        // Moving the table to B selects it, and that selection is what the next start restores.
        QVERIFY(window.Data().cdsEvents.Locate("EventID", QStringLiteral("B"), LocateMode::Exact));
        window.close();
    }
    TfrmMain window(m_state, m_clock);
    window.CloseSteps().SetSettleMilliseconds(0);
    AttendanceView& attendance = window.EventsAndAttendance().Attendance();
    QVERIFY(attendance.AttendanceColumnShown("Telephone"));
    QVERIFY(!attendance.AttendanceColumnShown("CardSN"));
    QVERIFY(!attendance.AttendanceColumnShown("CheckInMethod"));
    QCOMPARE(SelectedEventID(window), QStringLiteral("B"));
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settingsscreen.moc"
