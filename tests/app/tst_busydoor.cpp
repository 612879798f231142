// One operation at a time at a busy door: the main window with the real web service (its delay
// switch holds a reply back) and the virtual card in the real PC/SC stack.
#include "AnswerModal.h"
#include "OnlineDoor.h"
#include "VirtualCardControl.h"
#include "cardreader/TPCSCConnector.h"
#include "events/EventViews.h"
#include "events/EventsView.h"
#include "server/UnitFormSyncEvents.h"
#include "server/UnitFormUserName.h"
#include "tracking/AttendanceView.h"

#include <QAction>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
const QString kTyped = QStringLiteral("A000000007");
const QString kCard = QStringLiteral("A000012345");
const QByteArray kCardAnswer = QByteArray("410000393000009000");
constexpr int kCardNoticeMs = 15000;

// A click as a person makes it: under a real X server it goes through the server's queue, and
// reaches the program whenever the program takes input.
void Click(QWidget* widget) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QTest::mouseClick(widget, Qt::LeftButton);
        return;
    }
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                       QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

bool Card(const QByteArray& line) {
    return VirtualCardCommand(qEnvironmentVariable("ATTENDRA_VCARD_CONTROL"), line);
}

// The check-ins the service received, as "CardSN method|event".
QStringList CheckInsAtTheService(const TestWebService& service) {
    QStringList checkIns;
    for (const QJsonObject& request : service.Requests()) {
        if (request.value("path").toString() != QLatin1String("/api/qvevents/checkinout/"))
            continue;
        const QString data = TestWebService::Field(request, QStringLiteral("data"));
        const auto value = [&data](const QString& name) {
            const QString open = QLatin1Char('<') + name + QLatin1Char('>');
            const qsizetype at = data.indexOf(open);
            return at < 0 ? QString() : data.mid(at + open.size()).section(QLatin1Char('<'), 0, 0);
        };
        checkIns << value("CardSN") + QLatin1Char(' ') + value("CheckInMethod") + QLatin1Char('|') +
                        value("QvEventID");
    }
    return checkIns;
}
} // namespace

class TestBusyDoor : public QObject, protected OnlineDoor {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cardDuringATypedCheckInWaitsItsTurn();
    void commandsDuringACheckInStartNothing();
    void cardDuringASyncIsCheckedInUnderTheEventSelectedAfter();
    void randomSelectClickedDuringTheDrawDrawsOnce();

private:
    void MonitorTheReader();
    // Any modal window that opens is noted and closed, so a command that should not have started
    // fails the test instead of hanging it.
    void CloseUnexpectedModals();

    QTimer* m_modalWatch = nullptr;
    QStringList m_unexpectedModals;
};

void TestBusyDoor::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("ATTENDRA_VCARD_CONTROL"),
             "run through ctest: the fixture starts pcscd");
    QVERIFY(Card("remove"));
}

void TestBusyDoor::init() {
    OpenDoor(QString::fromLatin1(QTest::currentTestFunction()), R"({"cardholders": {
        "A000000007": {"FirstName": "Ann", "LastName": "Lee", "Company": "Acme Realty"},
        "A000012345": {"FirstName": "Bob", "LastName": "Ray", "Company": "Bay Homes"}}})");
    m_unexpectedModals.clear();
}

void TestBusyDoor::cleanup() {
    delete m_modalWatch;
    m_modalWatch = nullptr;
    Card("remove");
    CloseDoor();
}

void TestBusyDoor::MonitorTheReader() {
    m_state.sReaderName = QStringLiteral("Virtual PCD 00 00");
    m_window->tmrPCSCDelayTimer();
    QVERIFY(m_window->PCSC().Opened());
}

void TestBusyDoor::CloseUnexpectedModals() {
    m_modalWatch = new QTimer;
    m_modalWatch->setInterval(20);
    connect(m_modalWatch, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            m_unexpectedModals << modal->windowTitle();
            modal->close();
        }
    });
    m_modalWatch->start();
}

// A typed serial waits 2 s for the service; a card inserted meanwhile is read at once and checked
// in right after, without touching the first one's screen.
void TestBusyDoor::cardDuringATypedCheckInWaitsItsTurn() {
    AddOnlineEvent(QStringLiteral("EV-1"), true);
    MonitorTheReader();
    m_service->QueueFaults(QJsonArray{QJsonObject{{"delay", 2}}});
    TrackView* view = m_window->TrackViewWidget();
    QString shownWhileWaiting;
    QTimer::singleShot(300, [&] { QVERIFY(Card("insert " + kCardAnswer)); });
    QTimer::singleShot(1500, [&] { shownWhileWaiting = view->edtCardSN->text(); });

    TypeAndEnter(kTyped.toLower());

    QCOMPARE(shownWhileWaiting, kTyped);
    QTRY_COMPARE_WITH_TIMEOUT(view->lblFirstName->text(), QStringLiteral("Bob"), kCardNoticeMs);
    QCOMPARE(CheckInsAtTheService(*m_service),
             (QStringList{kTyped + " Keyed|EV-1", kCard + " CardInsertion|EV-1"}));
    QVERIFY(view->imgCheckedIn->isVisible());
    QCOMPARE(view->lblLastName->text(), QStringLiteral("Ray"));
    Table& attendance = m_window->Data().cdsAttendance;
    QCOMPARE(attendance.RecordCount(), 2);
    for (const QString& sCardSN : {kTyped, kCard}) {
        QVERIFY(attendance.Locate(QStringLiteral("CardSN"), sCardSN, LocateMode::Exact));
        QVERIFY(attendance.FieldByName(QStringLiteral("Uploaded")).AsBoolean());
    }
}

// While a check-in waits: Sync..., Export CSV, the wizard's shortcut and the update timer.
void TestBusyDoor::commandsDuringACheckInStartNothing() {
    AddOnlineEvent(QStringLiteral("EV-1"), true);
    m_state.sUpdateURL = m_service->Url() + QStringLiteral("/updates/attendra.xml");
    m_service->QueueFaults(QJsonArray{QJsonObject{{"delay", 2}}});
    CloseUnexpectedModals();
    auto* updateTimer = m_window->findChild<QTimer*>(QStringLiteral("tmrUpdateCheck"));
    int requestsWhenDone = -1;
    QTimer::singleShot(300, [&] {
        m_window->EventsAndAttendance().Events().btnSyncEvent->click();
        m_window->EventsAndAttendance().Attendance().btnExportCSV->click();
        QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);
        updateTimer->start(0);
    });

    TypeAndEnter(kTyped);
    requestsWhenDone = int(m_service->Requests().size());
    updateTimer->stop();

    QCOMPARE(m_unexpectedModals, QStringList());
    QCOMPARE(requestsWhenDone, 1);
    QCOMPARE(CheckInsAtTheService(*m_service), QStringList{kTyped + " Keyed|EV-1"});
    QVERIFY(m_window->TrackViewWidget()->imgCheckedIn->isVisible());
    QCOMPARE(m_window->Data().cdsAttendance.RecordCount(), 1);
}

// The sync replaces the tables and the event's temporary identifier: the card presented during
// its wait is checked in afterwards, under the event the sync left selected.
void TestBusyDoor::cardDuringASyncIsCheckedInUnderTheEventSelectedAfter() {
    AddOnlineEvent(QStringLiteral("TEMP1"), false);
    MonitorTheReader();
    m_service->QueueFaults(QJsonArray{QJsonObject{{"delay", 2}}});
    AnswerModal<TfrmSyncEvents>([](TfrmSyncEvents* dialog) {
        dialog->rbAll->click();
        dialog->btnOK->click();
    });
    AnswerModal<TfrmUserName>([](TfrmUserName* dialog) {
        QTest::keyClicks(dialog->edtUserName, QStringLiteral("host@agency"));
        QTest::keyClicks(dialog->edtPassword, QStringLiteral("pw"));
        QTimer::singleShot(500, [] { QVERIFY(Card("insert " + kCardAnswer)); });
        dialog->btnOK->click();
    });

    m_window->findChild<QAction*>(QStringLiteral("mmiSyncEvents"))->trigger();

    QCOMPARE(m_window->Data().cdsEvents.FieldByName(QStringLiteral("EventID")).AsString(),
             QStringLiteral("EV100"));
    QTRY_COMPARE_WITH_TIMEOUT(CheckInsAtTheService(*m_service), QStringList{kCard + " CardInsertion|EV100"},
                              kCardNoticeMs);
    QTRY_COMPARE(m_window->TrackViewWidget()->lblFirstName->text(), QStringLiteral("Bob"));
    Table& attendance = m_window->Data().cdsAttendance;
    QVERIFY(attendance.Locate(QStringLiteral("CardSN"), kCard, LocateMode::Exact));
    QCOMPARE(attendance.FieldByName(QStringLiteral("EventID")).AsString(), QStringLiteral("EV100"));
    QVERIFY(attendance.FieldByName(QStringLiteral("Uploaded")).AsBoolean());
}

// A second click during the run-down is dropped, not kept for a second drawing afterwards.
void TestBusyDoor::randomSelectClickedDuringTheDrawDrawsOnce() {
    AddOnlineEvent(QStringLiteral("EV-1"), true);
    for (int i = 1; i <= 8; ++i)
        AddRecord(m_window->Data().cdsAttendance, {{"EventID", "EV-1"},
                                                   {"CardSN", QStringLiteral("A00000000%1").arg(i)},
                                                   {"LastName", QString::number(i)},
                                                   {"UTCCheckIn", DateToDayCount(m_clock.now().date())}});
    m_window->DoShowAttendance();
    QPushButton* button = m_window->EventsAndAttendance().Attendance().btnRandomSelect;
    const auto draws = [this] { return m_window->Dialogs().Log().Text().count(QStringLiteral("Selected ")); };
    QTimer::singleShot(400, [button] { Click(button); });

    Click(button);
    QTRY_COMPARE_WITH_TIMEOUT(draws(), 1, 10000);
    // Long enough for a second drawing to run, had the second click been kept for later.
    QTest::qWait(4000);

    QCOMPARE(draws(), 1);
}

QTEST_MAIN(TestBusyDoor)
#include "tst_busydoor.moc"
