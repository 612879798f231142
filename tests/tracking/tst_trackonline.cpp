#include "EventTables.h"
#include "FixedClock.h"
#include "QuietStartup.h"
#include "TestWebService.h"
#include "VirtualCardControl.h"
#include "app/UnitFormMain.h"
#include "store/DataFiles.h"
#include "tracking/TrackView.h"

#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// The door of an event the web service decides: the main window, its Track view and the real
// service over HTTPS.
class TestTrackOnline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typedSerialIsDecidedByTheService();
    void insertedCardIsDecidedByTheService();
    void attendeesPhotoIsShownAndCached();

private:
    void Type(const QString& text);
    void ExpectShownAndStored();

    std::unique_ptr<TestWebService> m_service;
    ProgramState m_state;
    FixedClock m_clock{QDateTime::currentDateTime()};
    TfrmMain* m_window = nullptr;
};

void TestTrackOnline::init() {
    QDir(GetDataFolder()).removeRecursively();
    m_service = std::make_unique<TestWebService>(QStringLiteral("trackonline"));
    QVERIFY2(m_service->Available(), "the web_service fixture did not start");
    m_service->SetState(QJsonDocument::fromJson(R"({"cardholders": {"A000000007": {"FirstName": "Ann",
        "LastName": "Lee", "Company": "Acme Realty", "Status": "Active Member"}}})")
                            .object());
    m_state = ProgramState();
    m_window = new TfrmMain(m_state, m_clock);
    m_window->CreateSecondaryWindows();
    QuietStartup(*m_window);
    m_service->SignIn(m_state);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    AddRecord(m_window->Data().cdsEvents, {{"EventID", "EV-1"},
                                           {"Name", "Open house"},
                                           {"AttendanceProcessingType", "Online"},
                                           {"AllowSNScan", true},
                                           {"Uploaded", true},
                                           {"QvEventUTCDate", DateToDayCount(m_clock.now().date())}});
    m_window->Data().cdsEvents.First();
}

void TestTrackOnline::cleanup() {
    delete m_window;
}

void TestTrackOnline::Type(const QString& text) {
    TrackView* view = m_window->TrackViewWidget();
    QTest::keyClicks(view->edtCardSN, text);
    QTest::keyClick(view->edtCardSN, Qt::Key_Return);
}

// The service's answer on the view, and the record stored as the service holds it.
void TestTrackOnline::ExpectShownAndStored() {
    TrackView* view = m_window->TrackViewWidget();
    QVERIFY(view->imgCheckedIn->isVisible());
    QCOMPARE(view->lblFirstName->text(), QStringLiteral("Ann"));
    QCOMPARE(view->lblLastName->text(), QStringLiteral("Lee"));
    QCOMPARE(view->lblCompanyName->text(), QStringLiteral("Acme Realty"));
    QCOMPARE(view->lblAgentStatus->text(), QStringLiteral("Active Member"));
    QCOMPARE(view->lblCount->text(), QStringLiteral("1"));
    Table& attendance = m_window->Data().cdsAttendance;
    QVERIFY(attendance.Locate(QStringLiteral("CardSN"), QStringLiteral("A000000007"), LocateMode::Exact));
    QVERIFY(attendance.FieldByName(QStringLiteral("Uploaded")).AsBoolean());
    QCOMPARE(attendance.FieldByName(QStringLiteral("LastName")).AsString(), QStringLiteral("Lee"));
    const QList<QJsonObject> requests = m_service->Requests();
    QCOMPARE(requests.size(), 1);
    QVERIFY(TestWebService::Field(requests.first(), QStringLiteral("data"))
                .contains(QLatin1String("<CardSN>A000000007</CardSN>")));
}

void TestTrackOnline::typedSerialIsDecidedByTheService() {
    TrackView* view = m_window->TrackViewWidget();
    Table& attendance = m_window->Data().cdsAttendance;
    Type(QStringLiteral("a000000007"));
    ExpectShownAndStored();
    if (QTest::currentTestFailed())
        return;

    // The service decides the same card now leaves.
    m_clock.AddSecs(120);
    Type(QStringLiteral("a000000007"));
    QVERIFY(view->imgCheckedOut->isVisible());
    QVERIFY(attendance.Locate(QStringLiteral("CardSN"), QStringLiteral("A000000007"), LocateMode::Exact));
    QVERIFY(!attendance.FieldByName(QStringLiteral("UTCCheckOut")).IsNull());
    QCOMPARE(m_service->Requests().size(), 2);
}

// The same through the real PC/SC stack: the virtual card in the fixture's reader.
void TestTrackOnline::insertedCardIsDecidedByTheService() {
    const QString control = qEnvironmentVariable("ATTENDRA_VCARD_CONTROL");
    QVERIFY2(!control.isEmpty(), "run through ctest: the fixture starts pcscd");
    QVERIFY(VirtualCardCommand(control, "remove"));
    m_state.sReaderName = QStringLiteral("Virtual PCD 00 00");
    m_window->tmrPCSCDelayTimer();
    QVERIFY(VirtualCardCommand(control, "insert 410000070000009000"));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->TrackViewWidget()->imgCheckedIn->isVisible(), 15000);
    ExpectShownAndStored();
    VirtualCardCommand(control, "remove");
    QVERIFY(TestWebService::Field(m_service->Requests().first(), QStringLiteral("data"))
                .contains(QLatin1String("<CheckInMethod>CardInsertion</CheckInMethod>")));
}

void TestTrackOnline::attendeesPhotoIsShownAndCached() {
    const QString photoUrl = m_service->Url() + QStringLiteral("/photo/120x240.png");
    m_service->SetState(QJsonObject{
        {"cardholders",
         QJsonObject{{"A000000007", QJsonObject{{"FirstName", "Ann"}, {"PhotoUrl", photoUrl}}}}}});
    Type(QStringLiteral("a000000007"));
    QLabel* photo = m_window->TrackViewWidget()->imgAgent;
    QTRY_VERIFY_WITH_TIMEOUT(!photo->pixmap().isNull(), 15000);
    QVERIFY(photo->isVisible());
    QCOMPARE(photo->size(), QSize(112, 224));
    QCOMPARE(m_service->Requests().constLast().value("path").toString(),
             QStringLiteral("/photo/120x240.png"));
    // Cached for the attendance view, which shows it later without fetching it again.
    Table& agentData = m_window->Data().cdsAgentData;
    QVERIFY(agentData.Locate(QStringLiteral("CardSN"), QStringLiteral("A000000007"), LocateMode::Exact));
    QCOMPARE(agentData.FieldByName(QStringLiteral("PhotoURL")).AsString(), photoUrl);
    QVERIFY(agentData.FieldByName(QStringLiteral("Image")).AsBytes().startsWith("\x89PNG"));
}

QTEST_MAIN(TestTrackOnline)
#include "tst_trackonline.moc"
