/*
 * Tests the event and attendance panels that EventViews builds inside a host main window. It
 * covers creating events, editing details through bound widgets, hiding, header sorting,
 * attendance notes and the column menu. It also covers the Clear and Sync menu entries, and that
 * typed text reaches the record it was typed for. Each test seeds EventTables, acts through
 * widgets or emits their signals, then checks the tables, the shell's boxes and the FakeServer's
 * recorded calls. init applies the hidden-event filter, so hidden rows stay out of cdsEvents' view
 * until the checkbox is clicked.
 */
#include "EventTables.h"
#include "FakeServer.h"
#include "FixedClock.h"
#include "core/ProgramState.h"
#include "events/EventViews.h"
#include "events/EventsView.h"
#include "tracking/AttendanceView.h"
#include "tracking/CursorTableView.h"
#include "ui/MemoEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QDate kToday(2026, 3, 14);
using Flags = EventTables::EventFlags;

// A main window with the two panels and the menu entry the views need.
class Window : public QMainWindow {
public:
    // The menu actions get object names because tests find and trigger them with findChild by
    // name.
    Window() {
        auto* central = new QWidget(this);
        auto* column = new QVBoxLayout(central);
        for (const char* name : {"pnlEvents", "pnlAttendance", "pnlInvitations"}) {
            auto* panel = new QWidget(central);
            panel->setObjectName(QLatin1String(name));
            column->addWidget(panel);
        }
        setCentralWidget(central);
        QMenu* tracker = menuBar()->addMenu(QStringLiteral("Tracker"));
        tracker->addAction(QStringLiteral("Sync Events..."))->setObjectName(QStringLiteral("mmiSyncEvents"));
        tracker->addAction(QStringLiteral("Clear Events..."))
            ->setObjectName(QStringLiteral("mmiClearEvents"));
    }
};
} // namespace

class TestEventsView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstRunOnlyWithoutAnyEvent();
    void init();
    void cleanup();
    void newButtonCreatesAndShowsEvent();
    void detailsEditTheSelectedEvent();
    void descriptionHoldsAt255Characters();
    void hidingTheSelectedEventSavesAndLeavesTheList();
    void headerClickSortsAndMarksTheHeader();
    void notesEditMarksAttendeeModified();
    void columnMenuHidesColumnsAndSaves();
    void clearEventsMenuEntry();
    void syncEntriesOpenSyncEventsAfterPendingEdits();
    void savingNeverWritesWhatTheUserDidNotType();
    void typedTextSurvivesAMoveOfTheEventsCursor_data();
    void typedTextSurvivesAMoveOfTheEventsCursor();

private:
    // Shortcuts to the panel objects owned by m_views; they are valid only between init and
    // cleanup.
    EventsView& Events() { return m_views->Events(); }
    AttendanceView& Attendance() { return m_views->Attendance(); }

    EventTables* m_tables = nullptr;
    Window* m_window = nullptr;
    EventViews* m_views = nullptr;
    // Held by value and reset in init, so each test's recorded calls start empty while EventViews
    // keeps the same reference.
    FakeServer m_server;
    ProgramState m_state;
    FixedClock m_clock{QDateTime(kToday, QTime(9, 30))};
};

// The window is built before the views that take it, and shown so focus and key clicks reach real
// widgets.
void TestEventsView::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    m_window = new Window;
    m_server = FakeServer();
    m_views = new EventViews(*m_window, m_tables->dm, m_state, m_tables->shell, m_clock, m_server);
    m_views->DoShowHiddenEvents();
    m_window->show();
}

// Views go first because they refer to the window and to the tables' data module.
void TestEventsView::cleanup() {
    delete m_views;
    delete m_window;
    delete m_tables;
}

// One click creates a row, fills the details with the defaults and selects row 0. It leaves the
// Uploaded box disabled and shows exactly one box, the sync reminder.
void TestEventsView::newButtonCreatesAndShowsEvent() {
    QTest::mouseClick(Events().btnNewEvent, Qt::LeftButton);
    QCOMPARE(Events().sgEvents->model()->rowCount(), 1);
    QCOMPARE(Events().Edit1->text(), QStringLiteral("New Event"));
    QCOMPARE(Events().dbcbEventType->currentText(), QStringLiteral("Open House"));
    QVERIFY(Events().dbcbDisplayPhotos->isChecked());
    QVERIFY(!Events().dbcbUploaded->isEnabled());
    QCOMPARE(m_tables->shell.boxes.size(), 1);
    QCOMPARE(Events().sgEvents->selectionModel()->selectedRows().value(0).row(), 0);
}

// Key clicks alone write nothing, so editingFinished is emitted by hand. Even an uploaded event
// becomes Modified. setCurrentIndex does not emit activated, which a user pick would, so that
// signal is emitted as well.
void TestEventsView::detailsEditTheSelectedEvent() {
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    m_tables->dm.cdsEvents.First();
    QLineEdit* location = Events().Edit2;
    location->setFocus();
    QTest::keyClicks(location, QStringLiteral("Main Street 5"));
    Q_EMIT location->editingFinished();
    Table& events = m_tables->dm.cdsEvents;
    QCOMPARE(events.FieldByName("Location").AsString(), QStringLiteral("Main Street 5"));
    QVERIFY(events.FieldByName("Modified").AsBoolean());
    Events().dbcbEventType->setCurrentIndex(2);
    Q_EMIT Events().dbcbEventType->activated(2);
    QCOMPARE(events.FieldByName("QvEventType").AsString(), QStringLiteral("CE Course"));
    Events().dbcbRecordCheckout->click();
    QVERIFY(events.FieldByName("RecordCheckout").AsBoolean());
}

// A 300-character description is cut to its first 255 characters when written.
void TestEventsView::descriptionHoldsAt255Characters() {
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    m_tables->dm.cdsEvents.First();
    Events().Memo1->setPlainText(QString(300, QLatin1Char('d')));
    Q_EMIT Events().Memo1->EditingFinished();
    QCOMPARE(m_tables->dm.cdsEvents.FieldByName("Description").AsString(), QString(255, QLatin1Char('d')));
}

// Hiding the current event B saves at once, removes B from the list and moves the cursor to A. B
// is stored as Hidden but not Modified. Showing hidden rows again brings back both and keeps A
// current.
void TestEventsView::hidingTheSelectedEventSavesAndLeavesTheList() {
    m_tables->AddEvent(QStringLiteral("A"), QStringLiteral("First"), kToday.addDays(-1),
                       Flags{true, false, false, false});
    m_tables->AddEvent(QStringLiteral("B"), QStringLiteral("Second"), kToday,
                       Flags{true, false, false, false});
    Table& events = m_tables->dm.cdsEvents;
    QVERIFY(events.Locate("EventID", QStringLiteral("B"), LocateMode::Exact));
    Events().dbcbHideEvent->click();
    QCOMPARE(Events().sgEvents->model()->rowCount(), 1);
    QCOMPARE(events.FieldByName("EventID").AsString(), QStringLiteral("A"));
    QVERIFY(!events.ChangedSinceSave());
    auto hidden = events.Clone();
    QVERIFY(hidden->Locate("EventID", QStringLiteral("B"), LocateMode::Exact));
    QVERIFY(hidden->FieldByName("Hidden").AsBoolean());
    QVERIFY(!hidden->FieldByName("Modified").AsBoolean());
    Events().cbShowHiddenEvents->click();
    QCOMPARE(Events().sgEvents->model()->rowCount(), 2);
    QCOMPARE(events.FieldByName("EventID").AsString(), QStringLiteral("A"));
}

// The list starts sorted on column 1. A first click on column 0 sorts ascending by name, so
// "Appraisal" becomes current; a second click reverses to "Zoning".
void TestEventsView::headerClickSortsAndMarksTheHeader() {
    m_tables->AddEvent(QStringLiteral("A"), QStringLiteral("Zoning"), kToday.addDays(-1), {});
    m_tables->AddEvent(QStringLiteral("B"), QStringLiteral("Appraisal"), kToday, {});
    QHeaderView* header = Events().sgEvents->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), 1);
    Q_EMIT header->sectionClicked(0);
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(Events().Edit1->text(), QStringLiteral("Appraisal"));
    Q_EMIT header->sectionClicked(0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(Events().Edit1->text(), QStringLiteral("Zoning"));
}

// Selecting E1 fills the attendance panel with its only attendee, whose check-in is half a day
// after the event's day starts. A notes edit is written, marks the row Modified and starts Timer1.
void TestEventsView::notesEditMarksAttendeeModified() {
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    m_tables->AddAttendance({"E1", "A000000007", "Smith", DateToDayCount(kToday) + 0.5});
    Table& attendance = m_tables->dm.cdsAttendance;
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("E1"), LocateMode::Exact));
    QCOMPARE(Attendance().dbtLastName->text(), QStringLiteral("Smith"));
    Attendance().dbNotes->setPlainText(QStringLiteral("Brought a guest"));
    Q_EMIT Attendance().dbNotes->EditingFinished();
    QCOMPARE(attendance.FieldByName("Notes").AsString(), QStringLiteral("Brought a guest"));
    QVERIFY(attendance.FieldByName("Modified").AsBoolean());
    QVERIFY(m_tables->dm.Timer1()->isActive());
}

// The column menu lists one checked action per column. Triggering Telephone hides it in the grid
// and calls the save callback once. Setting the field LocalCheckIn hidden unchecks the menu item
// named CheckIn.
void TestEventsView::columnMenuHidesColumnsAndSaves() {
    int saves = 0;
    Attendance().SetSaveSettings([&saves] { ++saves; });
    QStringList items;
    for (const QAction* item : Attendance().pmColumns->actions())
        items << item->text() + (item->isChecked() ? "+" : "-");
    QCOMPARE(items, QStringList({"Row+", "CardSN+", "LastName+", "FirstName+", "EmailAddress+", "Telephone+",
                                 "Company+", "CheckIn+", "CheckOut+", "TotalTime+", "CheckInMethod+",
                                 "Uploaded+", "Modified+", "Verified+", "Notes+"}));
    QAction* telephone = Attendance().pmColumns->findChild<QAction*>(QStringLiteral("miColumnTelephone"));
    QVERIFY(telephone);
    telephone->trigger();
    QVERIFY(!Attendance().AttendanceColumnShown(QStringLiteral("Telephone")));
    QVERIFY(Attendance().sgAttendance->isColumnHidden(6));
    QCOMPARE(saves, 1);
    Attendance().ShowAttendanceColumn(QStringLiteral("LocalCheckIn"), false);
    QVERIFY(!Attendance().pmColumns->findChild<QAction*>(QStringLiteral("miColumnCheckIn"))->isChecked());
}

// With nothing pending, one Yes on the menu entry empties the list and disables the detail edit.
void TestEventsView::clearEventsMenuEntry() {
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    m_tables->shell.QueueAnswer(mrYes);
    m_window->findChild<QAction*>(QStringLiteral("mmiClearEvents"))->trigger();
    QCOMPARE(Events().sgEvents->model()->rowCount(), 0);
    QVERIFY(!Events().Edit1->isEnabled());
}

// "Sync..." preselects the selected event, the menu entry does not; both sync what was typed.
void TestEventsView::syncEntriesOpenSyncEventsAfterPendingEdits() {
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    m_tables->dm.cdsEvents.First();
    Events().Edit2->setFocus();
    QTest::keyClicks(Events().Edit2, QStringLiteral("Main Street 5"));
    // The location was typed but never finished; triggering sync still writes it to the record
    // first.
    m_window->findChild<QAction*>(QStringLiteral("mmiSyncEvents"))->trigger();
    QCOMPARE(m_tables->dm.cdsEvents.FieldByName("Location").AsString(), QStringLiteral("Main Street 5"));
    QTest::mouseClick(Events().btnSyncEvent, Qt::LeftButton);
    QCOMPARE(m_server.calls, (QStringList{"Sync Events defaultSelected=0", "Sync Events defaultSelected=1"}));
}

// Notes are changed through a clone, so the panels still show the old values. SaveNow must not
// write those widget contents back: the name and the unmodified state survive, and the clone's
// notes remain.
void TestEventsView::savingNeverWritesWhatTheUserDidNotType() {
    m_tables->AddEvent(QStringLiteral("S1"), QStringLiteral("Synced"), kToday,
                       Flags{true, false, false, false});
    m_tables->AddAttendance({"S1", "A000000007", "Smith"});
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("S1"), LocateMode::Exact));
    auto attendance = m_tables->dm.cdsAttendance.Clone();
    attendance->First();
    attendance->Edit();
    attendance->FieldByName("Notes").SetAsString(QStringLiteral("Set elsewhere"));
    attendance->Post();
    QVERIFY(m_tables->dm.SaveNow());
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsEvents, "Name"), QStringList{"Synced"});
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsEvents, "Modified"), QStringList{"False"});
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsAttendance, "Notes"), QStringList{"Set elsewhere"});
}

// The wizard greets a first start; an event, even a hidden one, means the program was used.
void TestEventsView::firstRunOnlyWithoutAnyEvent() {
    // With no event, the wizard shows once. The hidden event is filtered out, so IsEmpty is true,
    // yet a second FirstRun must not show it again.
    m_views->FirstRun();
    QCOMPARE(m_tables->shell.wizardShowings, 1);
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Hidden"), kToday,
                       Flags{false, false, false, true});
    QVERIFY(m_tables->dm.cdsEvents.IsEmpty());
    m_views->FirstRun();
    QCOMPARE(m_tables->shell.wizardShowings, 1);
}

void TestEventsView::typedTextSurvivesAMoveOfTheEventsCursor_data() {
    QTest::addColumn<QString>("move");
    QTest::newRow("arrow") << "arrow";
    QTest::newRow("header click") << "header";
}

// The band's arrows take no focus and a header click ends no edit: no editing-finished signal
// fires, yet what was typed belongs to the event it was typed for.
void TestEventsView::typedTextSurvivesAMoveOfTheEventsCursor() {
    QFETCH(QString, move);
    m_tables->AddEvent(QStringLiteral("A"), QStringLiteral("Zoning"), kToday.addDays(-1), {});
    m_tables->AddEvent(QStringLiteral("B"), QStringLiteral("Appraisal"), kToday, {});
    m_tables->AddAttendance({"A", "A000000007", "Smith"});
    Table& events = m_tables->dm.cdsEvents;
    QVERIFY(events.Locate("EventID", QStringLiteral("A"), LocateMode::Exact));
    Events().Edit1->setFocus();
    QTest::keyClicks(Events().Edit1, QStringLiteral(" board"));
    Attendance().dbNotes->setPlainText(QStringLiteral("Brought a guest"));
    if (move == QLatin1String("arrow"))
        m_tables->dm.ReportStoreErrors([&events] { events.Next(); });
    else
        Q_EMIT Events().sgEvents->horizontalHeader()->sectionClicked(0);

    auto event = events.Clone();
    QVERIFY(event->Locate("EventID", QStringLiteral("A"), LocateMode::Exact));
    QCOMPARE(event->FieldByName("Name").AsString(), QStringLiteral("Zoning board"));
    QCOMPARE(m_tables->AllValues(m_tables->dm.cdsAttendance, "Notes"), QStringList{"Brought a guest"});
    QVERIFY(m_tables->shell.boxes.isEmpty());
}

QTEST_MAIN(TestEventsView)
#include "tst_eventsview.moc"
