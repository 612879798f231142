/*
 * Runs the tracking window against a real web service over HTTPS and checks how one cardholder's
 * check-in is shown and stored. `init` seeds the service with cardholder A000000007 and adds
 * online event EV-1, but only if opening the door did not already fail. `cleanup` closes the door
 * after every test. The typed-serial test and the virtual-card test both end in
 * `ExpectShownAndStored`, which checks the view, the attendance table and the service's request
 * log. The photo test checks that a picture is fetched and cached.
 */
#include "OnlineDoor.h"
#include "VirtualCardControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

// The door of an event the web service decides: the main window, its Track view and the real
// service over HTTPS.
class TestTrackOnline : public QObject, protected OnlineDoor {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typedSerialIsDecidedByTheService();
    void insertedCardIsDecidedByTheService();
    void attendeesPhotoIsShownAndCached();

private:
    void ExpectShownAndStored();
};

void TestTrackOnline::init() {
    OpenDoor(QStringLiteral("trackonline"), R"({"cardholders": {"A000000007": {"FirstName": "Ann",
        "LastName": "Lee", "Company": "Acme Realty", "Status": "Active Member"}}})");
    // A failed `QVERIFY` inside `OpenDoor` returns only from that call, so the failure flag is
    // read before adding the event.
    if (!QTest::currentTestFailed())
        AddOnlineEvent(QStringLiteral("EV-1"), true);
}

void TestTrackOnline::cleanup() {
    CloseDoor();
}

// The service's answer on the view, and the record stored as the service holds it.
void TestTrackOnline::ExpectShownAndStored() {
    TrackView* view = m_window->TrackViewWidget();
    QVERIFY(view->imgCheckedIn->isVisible());
    QCOMPARE(view->lblFirstName->text(), QStringLiteral("Ann"));
    QCOMPARE(view->lblLastName->text(), QStringLiteral("Lee"));
    QCOMPARE(view->lblCompanyName->text(), QStringLiteral("Acme Realty"));
    QCOMPARE(view->lblAgentStatus->text(), QStringLiteral("Active Member"));
    // One attendee so far, because each test starts from a fresh door.
    QCOMPARE(view->lblCount->text(), QStringLiteral("1"));
    Table& attendance = m_window->Data().cdsAttendance;
    // The serial was typed in lower case, but the row is found with the upper-case form, so the
    // stored serial is normalised.
    QVERIFY(attendance.Locate(QStringLiteral("CardSN"), QStringLiteral("A000000007"), LocateMode::Exact));
    QVERIFY(attendance.FieldByName(QStringLiteral("Uploaded")).AsBoolean());
    QCOMPARE(attendance.FieldByName(QStringLiteral("LastName")).AsString(), QStringLiteral("Lee"));
    const QList<QJsonObject> requests = m_service->Requests();
    // Exactly one request shows the check-in made a single round trip to the service.
    QCOMPARE(requests.size(), 1);
    QVERIFY(TestWebService::Field(requests.first(), QStringLiteral("data"))
                .contains(QLatin1String("<CardSN>A000000007</CardSN>")));
}

void TestTrackOnline::typedSerialIsDecidedByTheService() {
    TrackView* view = m_window->TrackViewWidget();
    Table& attendance = m_window->Data().cdsAttendance;
    TypeAndEnter(QStringLiteral("a000000007"));
    ExpectShownAndStored();
    // The helper's `QVERIFY` returns only from the helper, so a failure there is checked before
    // going on to the check-out.
    if (QTest::currentTestFailed())
        return;

    // The service decides the same card now leaves.
    m_clock.AddSecs(120);
    TypeAndEnter(QStringLiteral("a000000007"));
    QVERIFY(view->imgCheckedOut->isVisible());
    QVERIFY(attendance.Locate(QStringLiteral("CardSN"), QStringLiteral("A000000007"), LocateMode::Exact));
    QVERIFY(!attendance.FieldByName(QStringLiteral("UTCCheckOut")).IsNull());
    // One request for each scan: the check-in and the check-out.
    QCOMPARE(m_service->Requests().size(), 2);
}

// The same through the real PC/SC stack: the virtual card in the fixture's reader.
void TestTrackOnline::insertedCardIsDecidedByTheService() {
    const QString control = qEnvironmentVariable("ATTENDRA_VCARD_CONTROL");
    // An empty variable means the test was started outside the fixture, so no reader or card
    // exists.
    QVERIFY2(!control.isEmpty(), "run through ctest: the fixture starts pcscd");
    // The reader starts empty, so the later insert is a fresh insertion that the window must
    // notice.
    QVERIFY(VirtualCardCommand(control, "remove"));
    m_state.sReaderName = QStringLiteral("Virtual PCD 00 00");
    // The timer's slot is called directly so the window picks up the reader just named without
    // waiting for the timer.
    m_window->tmrPCSCDelayTimer();
    QVERIFY(VirtualCardCommand(control, "insert 410000070000009000"));
    // Reading the card and asking the service happen asynchronously; this polls for up to 15
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->TrackViewWidget()->imgCheckedIn->isVisible(), 15000);
    ExpectShownAndStored();
    // The result is not checked, so a card that fails to come out does not fail the test.
    VirtualCardCommand(control, "remove");
    QVERIFY(TestWebService::Field(m_service->Requests().first(), QStringLiteral("data"))
                .contains(QLatin1String("<CheckInMethod>CardInsertion</CheckInMethod>")));
}

void TestTrackOnline::attendeesPhotoIsShownAndCached() {
    const QString photoUrl = m_service->Url() + QStringLiteral("/photo/120x240.png");
    // The service state is replaced with a cardholder that has only a first name and a photo URL.
    m_service->SetState(QJsonObject{
        {"cardholders",
         QJsonObject{{"A000000007", QJsonObject{{"FirstName", "Ann"}, {"PhotoUrl", photoUrl}}}}}});
    TypeAndEnter(QStringLiteral("a000000007"));
    QLabel* photo = m_window->TrackViewWidget()->imgAgent;
    // The photo arrives asynchronously after the check-in, so this waits for the pixmap.
    QTRY_VERIFY_WITH_TIMEOUT(!photo->pixmap().isNull(), 15000);
    QVERIFY(photo->isVisible());
    QCOMPARE(photo->size(), QSize(112, 224));
    // The photo fetch is the last request, and it is logged by its path alone.
    QCOMPARE(m_service->Requests().constLast().value("path").toString(),
             QStringLiteral("/photo/120x240.png"));
    // Cached for the attendance view, which shows it later without fetching it again.
    Table& agentData = m_window->Data().cdsAgentData;
    QVERIFY(agentData.Locate(QStringLiteral("CardSN"), QStringLiteral("A000000007"), LocateMode::Exact));
    QCOMPARE(agentData.FieldByName(QStringLiteral("PhotoURL")).AsString(), photoUrl);
    // The cached bytes start with the PNG signature, so the picture itself is stored and not only
    // its URL.
    QVERIFY(agentData.FieldByName(QStringLiteral("Image")).AsBytes().startsWith("\x89PNG"));
}

QTEST_MAIN(TestTrackOnline)
#include "tst_trackonline.moc"
