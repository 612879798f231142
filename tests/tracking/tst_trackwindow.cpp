/*
 * Drives the real main window in offline mode against a fixed clock, after wiping the data folder
 * and adding one event dated today, and checks what the host sees at the door. Typed input goes
 * into the Track view's serial box. A serial is checked in directly, while an address goes through
 * the modal guestbook dialog, which a zero-delay timer fills in from inside that dialog's event
 * loop. The last case reads the selected event's flags through the CardReaderHost interface, then
 * edits the Events table to show that later reads see the change.
 */
#include "EventTables.h"
#include "FixedClock.h"
#include "QuietStartup.h"
#include "app/UnitFormMain.h"
#include "store/Conversions.h"
#include "store/DataFiles.h"
#include "store/DataModule.h"
#include "tracking/TrackView.h"
#include "tracking/UnitFormCardlessCheckin.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

// The door as the host meets it: the main window, its tables and the Track view.
class TestTrackWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typedSerialIsCheckedIn();
    void typedEmailGoesThroughTheGuestBook();
    void cardPathReadsTheSelectedEvent();

private:
    void AddEvent();
    QString StatusBarText() const;

    ProgramState m_state;
    FixedClock m_clock;
    TfrmMain* m_window = nullptr;
};

void TestTrackWindow::init() {
    // Each case starts on a first run.
    QDir(GetDataFolder()).removeRecursively();
    m_state = ProgramState();
    // Offline, so no case here sends a request to a web service.
    m_state.bOffline = true;
    m_window = new TfrmMain(m_state, m_clock);
    m_window->CreateSecondaryWindows();
    QuietStartup(*m_window);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Runs only once the window is exposed, so every case starts with exactly one event on the
    // Events table.
    AddEvent();
}

void TestTrackWindow::cleanup() {
    delete m_window;
}

void TestTrackWindow::AddEvent() {
    Table& events = m_window->Data().cdsEvents;
    // The date is the fixed clock's own day as a day count, so the event falls on the clock's day
    // however the clock is set.
    AddRecord(events, {{"EventID", "TEMP1"},
                       {"Name", "Open house"},
                       {"AttendanceProcessingType", "Online"},
                       {"AllowSNScan", true},
                       {"QvEventUTCDate", DateToDayCount(m_clock.now().date())}});
    // Moves the table's cursor onto the new record, which is the record CurrentEvent reads in the
    // last case.
    events.First();
}

QString TestTrackWindow::StatusBarText() const {
    return m_window->findChild<QLabel*>(QStringLiteral("lblStatusBar"))->text();
}

void TestTrackWindow::typedSerialIsCheckedIn() {
    TrackView* view = m_window->TrackViewWidget();
    QVERIFY(view->isVisible());
    // Typed in lower case; the checks below expect the stored and reported serial in upper case.
    QTest::keyClicks(view->edtCardSN, QStringLiteral("a000000007"));
    QVERIFY(view->btnOK->isVisible());
    // Return alone submits; the OK button only has to be visible, not clicked.
    QTest::keyClick(view->edtCardSN, Qt::Key_Return);
    QVERIFY(view->imgCheckedIn->isVisible());
    QCOMPARE(view->lblCount->text(), QStringLiteral("1"));
    QVERIFY(view->edtCardSN->text().isEmpty());
    QVERIFY(StatusBarText().startsWith(QStringLiteral("A000000007 checked in at ")));
    QVERIFY(m_window->Data().cdsAttendance.Locate(QStringLiteral("CardSN"), QStringLiteral("A000000007"),
                                                  LocateMode::Exact));
}

void TestTrackWindow::typedEmailGoesThroughTheGuestBook() {
    TrackView* view = m_window->TrackViewWidget();
    bool answered = false;
    // The guestbook opens as a modal dialog, so the Return key click below does not come back
    // until the dialog closes. A zero-delay timer therefore runs inside that dialog's event loop
    // and fills it in. A failing QVERIFY or QCOMPARE there only leaves the lambda, so answered
    // records that the lambda reached its end.
    QTimer::singleShot(0, this, [&] {
        auto* book = qobject_cast<TfrmCardlessCheckin*>(QApplication::activeModalWidget());
        QVERIFY(book);
        QCOMPARE(book->windowTitle(), QStringLiteral("Guestbook Check In"));
        QCOMPARE(book->edtEmailAddress->text(), QStringLiteral("jane@mail.com"));
        QTest::keyClicks(book->edtFirstName, QStringLiteral("Jane"));
        QTest::keyClicks(book->edtLastName, QStringLiteral("Doe"));
        // OK is enabled only after the names are typed, so QTRY_VERIFY polls until it is.
        QTRY_VERIFY(book->btnOK->isEnabled());
        QTest::mouseClick(book->btnOK, Qt::LeftButton);
        answered = true;
    });
    QTest::keyClicks(view->edtCardSN, QStringLiteral("jane@mail.com"));
    QTest::keyClick(view->edtCardSN, Qt::Key_Return);
    QVERIFY(answered);
    QVERIFY(view->imgCheckedIn->isVisible());
    QCOMPARE(view->lblFirstName->text(), QStringLiteral("Jane"));
    QVERIFY(view->lblLastName->isVisible());
    // Unlike a serial, the address keeps its lower case in the status bar.
    QVERIFY(StatusBarText().startsWith(QStringLiteral("jane@mail.com checked in at ")));
}

// A card inserted or removed follows the flags of the event the Events table stands on.
void TestTrackWindow::cardPathReadsTheSelectedEvent() {
    // The main window acts as the card reader's host, so the flags come through that interface
    // rather than from the table.
    const CardReaderHost& host = *m_window;
    SelectedEventFacts event = host.CurrentEvent();
    QVERIFY(event.exists);
    QVERIFY(event.allowSNScan);
    QVERIFY(!event.requireInvitation);

    Table& events = m_window->Data().cdsEvents;
    events.Edit();
    events.FieldByName(QStringLiteral("AllowSNScan")).SetAsBoolean(false);
    events.FieldByName(QStringLiteral("RequireInvitation")).SetAsBoolean(true);
    // Post writes the edit to the current record, and the next CurrentEvent call already sees both
    // changed flags.
    events.Post();
    event = host.CurrentEvent();
    QVERIFY(!event.allowSNScan);
    QVERIFY(event.requireInvitation);
}

QTEST_MAIN(TestTrackWindow)
#include "tst_trackwindow.moc"
