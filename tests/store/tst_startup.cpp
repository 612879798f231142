// The main window brings the data store up at start and saves it on close.
#include "FixedClock.h"
#include "StoreFixtures.h"

#include "app/UnitFormMain.h"
#include "store/DataFiles.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace StoreFixtures;

namespace {
// One message box as it was found on screen, recorded before it is answered, because clicking a
// button closes it.
struct SeenBox {
    QString text;
    QString caption;
    bool cancelIsDefault;
    QRect place;
};

// Answers the message boxes the window shows, in order, and records them.
class BoxAnswerer : public QObject {
public:
    // The answers are given in list order, one per box. A modal box blocks the code that opened it
    // until it closes, so the test cannot answer it from its own code path. Instead, a 10 ms timer
    // looks for the active modal widget.
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers)) {
        connect(&m_poll, &QTimer::timeout, this, [this] { AnswerOpenBox(); });
        m_poll.start(10);
    }
    QList<SeenBox> seen;

private:
    // Nothing is done while no message box is modal or the answers are used up. The box is
    // recorded first, then the first remaining answer is clicked and removed from the list.
    void AnswerOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || m_answers.isEmpty())
            return;
        seen.append({box->text(), box->windowTitle(),
                     box->defaultButton() == box->button(QMessageBox::Cancel), box->frameGeometry()});
        box->button(m_answers.takeFirst())->click();
    }
    QTimer m_poll;
    QList<QMessageBox::StandardButton> m_answers;
};

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void unreadableFileEndsStartWithoutWindow_data();
    void unreadableFileEndsStartWithoutWindow();
    void selectedEventBandFollowsNavigator();
    void closeSavesTables();

private:
    // Every window in these tests is built from the same folder, program state and fixed clock.
    // init resets all three before each test function.
    QString m_folder;
    ProgramState m_state;
    FixedClock m_clock;
};

void TestStartup::init() {
    m_folder = GetDataFolder();
    // Removing and recreating the folder makes each test start with no data files, so files
    // written by one test cannot reach the next.
    QDir(m_folder).removeRecursively();
    QDir().mkpath(m_folder);
    m_state = ProgramState();
}

void TestStartup::unreadableFileEndsStartWithoutWindow_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("boxes");
    QTest::newRow("Attendance, Cancel") << "Attendance" << int(QMessageBox::Cancel) << 1;
    QTest::newRow("Events, No") << "Events" << int(QMessageBox::No) << 1;
    QTest::newRow("AgentData, Yes") << "AgentData" << int(QMessageBox::Yes) << 2;
}

// The named table's file holds text instead of a database, so the window must ask the user, end
// the start and never show. Cancel and No give one box. Yes gives a second box with the caption
// "Success" and removes the file. In every case no other file in the folder may change.
void TestStartup::unreadableFileEndsStartWithoutWindow() {
    QFETCH(QString, table);
    QFETCH(int, answer);
    QFETCH(int, boxes);
    WriteAll(m_folder + table + ".cds",
             "this is not a database file, but it is long enough to have a header");
    const auto before = Snapshot(m_folder);
    // The row's answer goes to the first box and Ok to the second. The second box only appears
    // after Yes.
    BoxAnswerer answerer({QMessageBox::StandardButton(answer), QMessageBox::Ok});
    {
        TfrmMain window(m_state, m_clock);
        QVERIFY(window.TerminateRequested());
        QVERIFY(!window.isVisible());
    }
    QCOMPARE(answerer.seen.size(), boxes);
    QCOMPARE(answerer.seen[0].caption, QString("Error Reading Data File"));
    QVERIFY(
        answerer.seen[0].text.startsWith("There was an error reading the local " + table + " data file."));
    QVERIFY(answerer.seen[0].cancelIsDefault);
    // The main window is not shown yet: the question stands in the middle of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(answerer.seen[0].place));
    // A tolerance of 2 lets the centre of a box with odd size be off by rounding.
    QVERIFY((answerer.seen[0].place.center() - screen.center()).manhattanLength() <= 2);
    auto after = Snapshot(m_folder);
    if (boxes == 2) {
        QCOMPARE(answerer.seen[1].caption, QString("Success"));
        QVERIFY(!after.contains(table + ".cds"));
        // The file was removed, so its old entry is put back. The comparison below then checks
        // that nothing else in the folder changed.
        after[table + ".cds"] = before[table + ".cds"];
    }
    QCOMPARE(after, before);
}

// Two events are posted with Later first, yet the label starts on Earlier. The label follows the
// arrows and also a rename posted straight to the window's events table.
void TestStartup::selectedEventBandFollowsNavigator() {
    {
        // The table opened here goes out of scope before the window reads the same file.
        auto events = OpenFile(TableDefinitions::Events(), m_folder + "Events.cds");
        for (const auto& [name, day] : {std::pair{"Later", 2.0}, {"Earlier", 1.0}}) {
            events->Append();
            events->FieldByName("EventID").SetAsString(name);
            events->FieldByName("Name").SetAsString(name);
            events->FieldByName("QvEventUTCDate").SetAsDateTime(day);
            events->Post();
        }
    }
    TfrmMain window(m_state, m_clock);
    QVERIFY(!window.TerminateRequested());
    auto* label = window.findChild<QLabel*>("lblSelectedEvent");
    QCOMPARE(label->text(), QString("Earlier"));
    window.findChild<QToolButton*>("bnEventsRight")->click();
    QCOMPARE(label->text(), QString("Later"));
    window.Data().cdsEvents.Edit();
    window.Data().cdsEvents.FieldByName("Name").SetAsString("Renamed");
    window.Data().cdsEvents.Post();
    QCOMPARE(label->text(), QString("Renamed"));
    window.findChild<QToolButton*>("bnEventsLeft")->click();
    QCOMPARE(label->text(), QString("Earlier"));

    // What was typed on the Events view belongs to the event it was typed for, though the arrow
    // takes no focus and ends no edit.
    window.DoShowEvents();
    auto* name = window.findChild<QLineEdit*>("Edit1");
    name->setFocus();
    QTest::keyClicks(name, QString(" open house"));
    window.findChild<QToolButton*>("bnEventsRight")->click();
    QCOMPARE(label->text(), QString("Renamed"));
    // A clone finds the typed-for record without moving the window's own events cursor.
    auto typedFor = window.Data().cdsEvents.Clone();
    QVERIFY(typedFor->Locate("EventID", QString("Earlier"), LocateMode::Exact));
    QCOMPARE(typedFor->FieldByName("Name").AsString(), QString("Earlier open house"));
}

// A record is appended but never posted. After Save and close, the reread Events file holds its
// name, so the pending insert reached disk. Closing also stops the save timer and leaves all four
// data files in the folder.
void TestStartup::closeSavesTables() {
    auto* window = new TfrmMain(m_state, m_clock);
    window->CloseSteps().SetSettleMilliseconds(10);
    window->show();
    Table& events = window->Data().cdsEvents;
    events.Append();
    events.FieldByName("EventID").SetAsString("E1");
    events.FieldByName("Name").SetAsString("Typed, not yet posted");
    window->Data().Save();
    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Data().tmrSave()->isActive());
    for (const char* file : {"Events.cds", "Invitations.cds", "Attendance.cds", "AgentData.cds"})
        QVERIFY2(QFile::exists(m_folder + file), file);
    auto reread = OpenFile(TableDefinitions::Events(), m_folder + "Events.cds");
    QCOMPARE(reread->FieldByName("Name").AsString(), QString("Typed, not yet posted"));
    delete window;
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
