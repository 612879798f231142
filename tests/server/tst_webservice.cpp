/*
 * Drives the web-service client against a local HTTPS test service and checks what goes on the
 * wire, how replies are read, and how each failure reaches the operator. init runs before every
 * data row: it starts a fresh service, seeds it with an administrator, a look-up account and one
 * card holder, then rebuilds the program state, shell, display and WebService, with the client
 * built last from the others. Each test queues faults on the service, calls a check-in, a look-up
 * or a raw client request, then inspects the service's recorded requests, the shell's boxes,
 * statuses and progress, and the screen state. cleanup scans every status and box text for the
 * administrator's password.
 */
#include "FixedClock.h"
#include "LocalZone.h"
#include "RecordingSoundPlayer.h"
#include "ScriptedShell.h"
#include "TestWebService.h"
#include "core/ProgramState.h"
#include "server/FormEncoding.h"
#include "server/TlsConfiguration.h"
#include "server/WebService.h"
#include "store/Conversions.h"
#include "store/DataModule.h"
#include "tracking/DoorSounds.h"
#include "tracking/TrackingDisplay.h"

#include <QDir>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QTest>
#include <QTimer>

namespace {
// kCard is the one card holder seeded in init, so look-ups for it succeed; kUnknownCard is not
// seeded, and the service answers it with "Card not found".
const QString kCard = QStringLiteral("A000000007");
const QString kUnknownCard = QStringLiteral("B000000014");

// QJsonDocument::fromJson yields a null document on malformed text and object() then gives an
// empty object, so a typo in a literal silently seeds an empty state.
QJsonObject Json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Keeps only the texts of the shell's status lines and drops their other fields, such as the
// logged flag.
QStringList StatusTexts(const ScriptedShell& shell) {
    QStringList texts;
    for (const ScriptedShell::StatusLine& line : shell.statuses)
        texts << line.text;
    return texts;
}

// Each expected text must begin one actual text, in order (parser messages end differently).
bool BeginInOrder(const QStringList& actual, const QStringList& expected) {
    // A count mismatch fails at once, so extra or missing boxes are caught as well as wrong
    // wording; an empty expected list therefore demands no boxes at all.
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i)
        if (!actual.at(i).startsWith(expected.at(i)))
            return false;
    return true;
}
} // namespace

// The client against the real test service over HTTPS.
class TestWebServiceClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void formFieldsArriveAsSent_data();
    void formFieldsArriveAsSent();
    void eventIDIsEncodedOnce();
    void checkInSendsItsDocumentAndHeaders_data();
    void checkInSendsItsDocumentAndHeaders();
    void checkInThenCheckOut();
    void checkInFailures_data();
    void checkInFailures();
    void checkInFailureSounds_data();
    void checkInFailureSounds();
    void checkInWithoutTimeTakesLocalTimeAsUTC_data();
    void checkInWithoutTimeTakesLocalTimeAsUTC();
    void replyReadInTheCharsetItNames_data();
    void replyReadInTheCharsetItNames();
    void lookUp_data();
    void lookUp();
    void timeOuts_data();
    void timeOuts();
    void slowUploadIsNoConnectTimeOut();
    void requestInFlightKeepsItsConnection();
    void waitEndedFromOutsideIsAnErrorOfItsOwn();
    void tlsRefusesWhatItCannotVerify_data();
    void tlsRefusesWhatItCannotVerify();
    void progressWindowOnlyForLongDeclaredReplies_data();
    void progressWindowOnlyForLongDeclaredReplies();

private:
    // A card insertion for event EV-1 with kCard, signed with the seeded administrator's user name
    // and password.
    OnlineAttendance CardAttendance() const;
    // The next request meets this fault (JSON, see web_service.py); none when empty.
    void QueueFault(const QByteArray& fault);
    // A card check-in by the signed-in host that meets `fault`; `answer` (when not 0) goes to the
    // offer to go offline, after the OK of the failure's box.
    OnlineAttendance SignedInAttendance(const QByteArray& fault, const QString& pin, int answer);
    // A card-serial look-up through the client; the result's serial and external ID are empty when
    // nothing was found.
    CardHolder LookUp(const QString& cardSN);

    // Replaced in init before each data row, so faults and recorded requests never carry over from
    // one row to the next.
    std::unique_ptr<TestWebService> m_service;
    ProgramState m_state;
    ScriptedShell m_shell;
    FixedClock m_clock;
    std::unique_ptr<TrackingScreen> m_screen;
    std::unique_ptr<TrackingDisplay> m_display;
    // Check-ins and look-ups leave the tables alone; they stay closed.
    DataModule m_dm{m_shell, QDir::tempPath()};
    // Declared after every member it is built from; it is reset in init before the screen and
    // display it was built with are replaced, and again in cleanup.
    std::unique_ptr<WebService> m_web;
};

void TestWebServiceClient::init() {
    // The service is named after the current test function; because init runs once per data row,
    // each row still gets its own fresh instance.
    m_service = std::make_unique<TestWebService>(QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY2(m_service->Available(), "the web_service fixture did not start");
    // The look-up account seeded here matches the look-up user and secret set on the state below;
    // tests that change either one expect the service to decode exactly what was sent.
    m_service->SetState(Json(R"({"admin": {"user": "host@agency", "password": "Secr3t pass"},
        "lookup": {"user": "LOOKUPKIOSKS", "secret": "k3y!s3cr3"},
        "cardholders": {"A000000007": {"FirstName": "Ann", "LastName": "Lee", "Company": "Acme Realty",
                        "Status": "Active", "ExternalID": "M-17", "PhotoUrl": "https://photos.example/a.png"}}})"));
    // Clears whatever an earlier row left behind, such as the offline flag or administrator
    // credentials set by SignedInAttendance.
    m_state = ProgramState();
    m_state.sServerURL = m_service->Url();
    m_state.sTrustedCAFile = m_service->CAFile();
    m_state.sLookupAPIUser = QStringLiteral("LOOKUPKIOSKS");
    m_state.sLookupAPISecret = QStringLiteral("k3y!s3cr3");
    // Drops queued answers and recorded boxes, statuses and progress, so each row's counts start
    // from zero.
    m_shell = ScriptedShell();
    // The old client is released before the next line replaces the display it was built with.
    m_web.reset();
    m_screen = std::make_unique<TrackingScreen>();
    m_display = std::make_unique<TrackingDisplay>(*m_screen, m_state);
    m_web = std::make_unique<WebService>(m_shell, m_state, m_dm, *m_display, m_clock);
}

// Runs after every row, including rows that failed midway, so a leak of the password is reported
// whatever path the row took.
void TestWebServiceClient::cleanup() {
    // Whatever happened, the administrator's password never reached the screen or the log.
    for (const QString& text : StatusTexts(m_shell) + m_shell.BoxTexts())
        QVERIFY2(!text.contains(QLatin1String("Secr3t")), qPrintable(text));
    m_web.reset();
}

OnlineAttendance TestWebServiceClient::CardAttendance() const {
    OnlineAttendance a;
    a.sUserName = QStringLiteral("host@agency");
    a.sPassword = QStringLiteral("Secr3t pass");
    a.sEventID = QStringLiteral("EV-1");
    a.sCardSN = kCard;
    a.sCheckInMethod = QStringLiteral("CardInsertion");
    return a;
}

void TestWebServiceClient::QueueFault(const QByteArray& fault) {
    // An empty fault queues nothing and the service answers normally; the accepted rows pass
    // QByteArray() for this reason.
    if (!fault.isEmpty())
        m_service->QueueFaults(QJsonArray{QJsonDocument::fromJson(fault).object()});
}

OnlineAttendance TestWebServiceClient::SignedInAttendance(const QByteArray& fault, const QString& pin,
                                                          int answer) {
    QueueFault(fault);
    // Credentials go on the state so that checkInFailures can see whether a failure kept them or
    // cleared them.
    m_state.sAdminUser = QStringLiteral("host@agency");
    m_state.sAdminPassword = QStringLiteral("Secr3t pass");
    // The answers are consumed in order: OK dismisses the failure box, then answer goes to the
    // offline question. With 0 nothing is queued, which suits rows that expect no question.
    if (answer != 0) {
        m_shell.QueueAnswer(mrOk);
        m_shell.QueueAnswer(answer);
    }
    OnlineAttendance a = CardAttendance();
    a.sPIN = pin;
    return a;
}

CardHolder TestWebServiceClient::LookUp(const QString& cardSN) {
    return m_web->CheckCardSNOnServer(cardSN);
}

void TestWebServiceClient::formFieldsArriveAsSent_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("wire");
    // Two layers of escaping show here. The pre-encoding turns a space into %20, then form
    // encoding turns that percent sign into %25, giving %2520. Characters the pre-encoding leaves
    // alone, such as & = + /, are escaped only once by the form layer.
    QTest::newRow("space") << "a b" << QByteArray("a%2520b");
    QTest::newRow("ampersand") << "x&y" << QByteArray("x%26y");
    QTest::newRow("equals") << "x=y" << QByteArray("x%3Dy");
    QTest::newRow("percent") << "5%" << QByteArray("5%2525");
    QTest::newRow("plus and slash") << "a+b/c" << QByteArray("a%2Bb%2Fc");
    QTest::newRow("escaped punctuation")
        << "*<>#\"{}|\\^[]`"
        << QByteArray("%252A%253C%253E%2523%2522%257B%257D%257C%255C%255E%255B%"
                      "255D%2560");
    // Hyphen, dot and underscore pass both layers untouched; the remaining characters in this row
    // are escaped only once.
    QTest::newRow("kept punctuation") << "-._~!$'()," << QByteArray("-._%7E%21%24%27%28%29%2C");
    // Each of the two UTF-8 bytes of the accented letter is escaped twice, so C3 becomes %25C3.
    QTest::newRow("non-ASCII letter") << QString::fromUtf8("Jos\xC3\xA9") << QByteArray("Jos%25C3%25A9");
    QTest::newRow("tab") << "a\tb" << QByteArray("a%2509b");
}

// The look-up's pre-encoded API user, checked on the wire and as the service decoded it.
void TestWebServiceClient::formFieldsArriveAsSent() {
    QFETCH(QString, value);
    QFETCH(QByteArray, wire);
    m_state.sLookupAPIUser = value;
    LookUp(kCard);
    const QList<QJsonObject> requests = m_service->Requests();
    QCOMPARE(requests.size(), 1);
    const QString body = requests.first().value(QStringLiteral("body")).toString();
    // Only the first field is compared raw, by cutting the body at its first &; this works because
    // a literal & in the value is itself sent as %26.
    QCOMPARE(body.section(QLatin1Char('&'), 0, 0), QStringLiteral("api_user=") + QString::fromLatin1(wire));
    // Field returns the value as the service decoded it, which must equal the original text after
    // both layers are undone.
    QCOMPARE(TestWebService::Field(requests.first(), QStringLiteral("api_user")), value);
    // Also fixes the order of the look-up form's fields.
    QCOMPARE(TestWebService::FieldNames(requests.first()),
             QStringList({"api_user", "api_secret", "cardsn", "datatype"}));
}

// A field that is not pre-encoded is form-encoded once: a space becomes a plus sign.
void TestWebServiceClient::eventIDIsEncodedOnce() {
    // A false third member marks a value as not pre-encoded, so a space takes the form encoding's
    // plus sign here instead of ending as %2520 the way the look-up's API user does.
    QCOMPARE(EncodeForm({{QStringLiteral("eventid"), QStringLiteral("a b&c"), false},
                         {QStringLiteral("version"), QStringLiteral("2"), false}}),
             QByteArray("eventid=a+b%26c&version=2"));
}

void TestWebServiceClient::checkInSendsItsDocumentAndHeaders_data() {
    QTest::addColumn<QString>("cardSN");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("externalID");
    QTest::addColumn<QString>("document");
    const QString head =
        QStringLiteral("<?xml version=\"1.0\"?>\n<Data><Attendance><QvEventID>EV-1</QvEventID>");
    // With a card serial the document names the card, the external ID and the PIN, and leaves out
    // the e-mail address even though one is set; & in the notes is written as &amp;.
    QTest::newRow("card with PIN")
        << kCard << "1234"
        << "ann@mail.com"
        << "M-17"
        << head + "<ExternalID>M-17</ExternalID><CardSN>A000000007</CardSN><PIN>1234</PIN>"
                  "<CheckInMethod>Keyed</CheckInMethod><Notes>a &amp; b</Notes>"
                  "</Attendance></Data>";
    // Without a card serial the e-mail address decides the shape: name, company and telephone
    // fields appear even when empty, and the PIN is left out although one is set.
    QTest::newRow("guest with e-mail")
        << ""
        << "1234"
        << "ann@mail.com"
        << ""
        << head + "<EmailAddress>ann@mail.com</EmailAddress><LastName>Lee</LastName><FirstName></FirstName>"
                  "<Company></Company><Telephone></Telephone><CheckInMethod>Keyed</CheckInMethod>"
                  "<Notes>a &amp; b</Notes></Attendance></Data>";
    // With neither a card serial nor an e-mail address, only the external ID identifies the
    // attendee.
    QTest::newRow("no card, no e-mail")
        << ""
        << ""
        << ""
        << "M-17"
        << head + "<ExternalID>M-17</ExternalID><CheckInMethod>Keyed</CheckInMethod><Notes>a &amp; b</Notes>"
                  "</Attendance></Data>";
}

void TestWebServiceClient::checkInSendsItsDocumentAndHeaders() {
    QFETCH(QString, cardSN);
    QFETCH(QString, pin);
    QFETCH(QString, email);
    QFETCH(QString, externalID);
    QFETCH(QString, document);
    OnlineAttendance a = CardAttendance();
    a.sCardSN = cardSN;
    a.sPIN = pin;
    a.sEmailAddress = email;
    a.sExternalID = externalID;
    a.sLastName = QStringLiteral("Lee");
    a.sCheckInMethod = QStringLiteral("Keyed");
    a.sNotes = QStringLiteral("a & b");
    // Sent twice so that the second request shows the cookie the service set in its reply to the
    // first.
    m_web->OnlineAttend(a);
    m_web->OnlineAttend(a);
    const QList<QJsonObject> requests = m_service->Requests();
    QCOMPARE(requests.size(), 2);
    const QJsonObject first = requests.first();
    QCOMPARE(first.value(QStringLiteral("path")).toString(), QStringLiteral("/api/qvevents/checkinout/"));
    QCOMPARE(TestWebService::FieldNames(first), QStringList({"api_user", "api_secret", "datatype", "data"}));
    // The check-in's secret is the host's password taken from the attendance, not the look-up
    // secret held on the state.
    QCOMPARE(TestWebService::Field(first, QStringLiteral("api_secret")), QStringLiteral("Secr3t pass"));
    QCOMPARE(TestWebService::Field(first, QStringLiteral("data")), document);
    const QJsonObject headers = first.value(QStringLiteral("headers")).toObject();
    QCOMPARE(headers.value(QStringLiteral("Accept")).toString(), QStringLiteral("text/html, */*"));
    QCOMPARE(headers.value(QStringLiteral("User-Agent")).toString(),
             QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    QCOMPARE(headers.value(QStringLiteral("Content-Type")).toString(),
             QStringLiteral("application/x-www-form-urlencoded"));
    QCOMPARE(headers.value(QStringLiteral("Connection")).toString(), QStringLiteral("close"));
    QVERIFY(!headers.contains(QStringLiteral("Cookie")));
    // The cookie the service set comes back on the next request.
    QCOMPARE(
        requests.at(1).value(QStringLiteral("headers")).toObject().value(QStringLiteral("Cookie")).toString(),
        QStringLiteral("session=test-session"));
}

// The service decides: the first exchange checks the card in, the next one out.
void TestWebServiceClient::checkInThenCheckOut() {
    OnlineAttendance a = CardAttendance();
    a.sNotes = QStringLiteral("kept");
    QVERIFY(m_web->OnlineAttend(a));
    // The same attendance object is read back: the service's reply fills the check type, names,
    // status, photo, user ID and response code.
    QCOMPARE(a.sCheckType, QStringLiteral("CheckIn"));
    QCOMPARE(a.sFirstName, QStringLiteral("Ann"));
    QCOMPARE(a.sLastName, QStringLiteral("Lee"));
    QCOMPARE(a.sCompany, QStringLiteral("Acme Realty"));
    QCOMPARE(a.sCardStatus, QStringLiteral("Active"));
    QCOMPARE(a.sPhotoURL, QStringLiteral("https://photos.example/a.png"));
    QCOMPARE(a.sUserID, QStringLiteral("U-A000000007"));
    QCOMPARE(a.sResponseCode, QStringLiteral("200"));
    // Comes back as -1 on success; checkInFailures starts it at 5 and expects -1 after a failure
    // as well.
    QCOMPARE(a.iCheckInCount, -1);
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // 2.0 / 1440 is two minutes in day units (1440 minutes in a day). The current UTC reading is
    // rebuilt from its date and time alone, so the check-in time is compared as a UTC wall-clock
    // reading.
    QVERIFY(std::abs(a.dtCheckIn - DateTimeToDayCount(QDateTime(utc.date(), utc.time()))) < 2.0 / 1440);
    QCOMPARE(a.dtCheckOut, 0.0);
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Upload complete. CheckIn recorded."));
    // A successful exchange leaves the administrator's credentials on the state untouched.
    QCOMPARE(m_state.sAdminUser, QStringLiteral("host@agency"));
    QCOMPARE(m_state.sAdminPassword, QStringLiteral("Secr3t pass"));
    QVERIFY(m_shell.boxes.isEmpty());

    // Reusing the same attendance shows that the check-out reply keeps the earlier check-in time
    // and adds a check-out at or after it.
    const double checkIn = a.dtCheckIn;
    QVERIFY(m_web->OnlineAttend(a));
    QCOMPARE(a.sCheckType, QStringLiteral("CheckOut"));
    QCOMPARE(a.dtCheckIn, checkIn);
    QVERIFY(a.dtCheckOut >= checkIn);
}

void TestWebServiceClient::checkInFailures_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("lastStatus");
    // Rows that show no error picture on the screen use -1 here.
    QTest::addColumn<int>("picture"); // -1: none
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("credentialsKept");
    // A non-empty value is the second status line, right after "Uploading attendance to
    // server..."; an empty value means no status may begin with the failed-upload prefix.
    QTest::addColumn<QString>("requestFailure"); // the status naming the failed request; empty: none

    const QString failed = QStringLiteral("Failed to upload attendance. ");
    const QString question =
        QStringLiteral("Switch to Offline Mode|Do you wish to continue to track the events offline?");
    const QString offlineNote =
        QStringLiteral("Offline Mode|You are now in offline mode. Photos and names will not "
                       "display.\r\nSelect 'Go online' in the main menu to return to online mode.");
    const QString emptyReply = QStringLiteral("Tracking Error|Failed to upload data. ");
    // HTTP 403 is taken as a refused card: it shows an error picture and a status, with no box and
    // no offer to go offline.
    QTest::newRow("HTTP 403") << QByteArray(R"({"status": 403})") << "" << 0 << QStringList()
                              << failed + "Invalid card serial number." << int(ErrorPicture::Error) << false
                              << true << failed + "HTTP/1.1 403 Forbidden";
    // HTTP 401 is split by whether a PIN was sent: without one the picture asks for a PIN, with
    // one it reports an invalid PIN.
    QTest::newRow("HTTP 401 without PIN")
        << QByteArray(R"({"status": 401})") << "" << 0 << QStringList() << failed + "PIN required."
        << int(ErrorPicture::PINRequired) << false << true << failed + "HTTP/1.1 401 Unauthorized";
    QTest::newRow("HTTP 401 with PIN")
        << QByteArray(R"({"status": 401})") << "9999" << 0 << QStringList() << failed + "Invalid PIN."
        << int(ErrorPicture::InvalidPIN) << false << true << failed + "HTTP/1.1 401 Unauthorized";
    // A server error brings three boxes in order: the failure, the offline question, then the
    // offline-mode note once Yes is given; the state ends offline.
    QTest::newRow("HTTP 500, offline Yes")
        << QByteArray(R"({"status": 500})") << "" << int(mrYes)
        << QStringList{"Tracking Error|" + failed + "HTTP/1.1 500 Internal Server Error", question,
                       offlineNote}
        << "Now in offline mode." << -1 << true << true << failed + "HTTP/1.1 500 Internal Server Error";
    // A 302 is reported as a failed request, not followed. Answering No leads on to the
    // empty-reply box, because no XML was ever read.
    QTest::newRow("redirect, offline No")
        << QByteArray(R"({"status": 302})") << "" << int(mrNo)
        << QStringList{"Tracking Error|" + failed + "HTTP/1.1 302 Found", question, emptyReply}
        << "Failed to upload data. Invalid XML response. " << -1 << false << true
        << failed + "HTTP/1.1 302 Found";
    // Cancel ends the same way as No. The first expected box stops at "HTTP/1.1 500" and matches
    // only because BeginInOrder compares prefixes.
    QTest::newRow("HTTP 500, offline Cancel")
        << QByteArray(R"({"status": 500})") << "" << int(mrCancel)
        << QStringList{"Tracking Error|" + failed + "HTTP/1.1 500", question, emptyReply}
        << "Failed to upload data. Invalid XML response. " << -1 << false << true
        << failed + "HTTP/1.1 500 Internal Server Error";
    // A connection that ends before any answer failed, reset or closed: the offline question comes.
    const QString noAnswerStatus = failed + "The connection was closed before the server answered.";
    const QString noAnswer = "Tracking Error|" + noAnswerStatus;
    // A reset and a close without an answer both yield the same status and the same three-box path
    // as an HTTP failure.
    QTest::newRow("connection reset, offline Yes")
        << QByteArray(R"({"reset": true})") << "" << int(mrYes)
        << QStringList{noAnswer, question, offlineNote} << "Now in offline mode." << -1 << true << true
        << noAnswerStatus;
    QTest::newRow("closed without an answer, offline No")
        << QByteArray(R"({"close": true})") << "" << int(mrNo) << QStringList{noAnswer, question, emptyReply}
        << "Failed to upload data. Invalid XML response. " << -1 << false << true << noAnswerStatus;
    // An HTTP success whose body is not XML is no failed request: there is no offline question,
    // only the empty-reply box.
    QTest::newRow("not XML") << QByteArray(R"({"body": "Service Unavailable"})") << "" << 0
                             << QStringList{emptyReply} << "Failed to upload data. Invalid XML response. "
                             << -1 << false << true << QString();
    // Building a document this deep takes minutes.
    QTest::newRow("nested 60,000 deep")
        << TestWebService::BodyFault("<Response>" + TestWebService::Nested(60000) + "</Response>") << "" << 0
        << QStringList{emptyReply + "Elements nested too deeply"}
        << "Failed to upload data. Invalid XML response. Elements nested too deeply" << -1 << false << true
        << QString();
    // With no ResponseCode element there is no box and no new status, yet the call still returns
    // false.
    QTest::newRow("no ResponseCode") << QByteArray(R"({"code": null, "text": "whatever"})") << "" << 0
                                     << QStringList() << "Uploading attendance to server..." << -1 << false
                                     << true << QString();
    // A 401 whose text mentions the PIN, or the invitation in the next row, raises no box and
    // keeps the credentials; the odd capitals in these texts show that the match ignores case.
    QTest::newRow("code 401 about the PIN")
        << QByteArray(R"({"code": "401", "text": "Invalid pIN entered"})") << "1" << 0 << QStringList()
        << "Uploading attendance to server..." << -1 << false << true << QString();
    QTest::newRow("code 401 about the invitation")
        << QByteArray(R"({"code": "401", "text": "Not INVITED"})") << "" << 0 << QStringList()
        << "Uploading attendance to server..." << -1 << false << true << QString();
    // Any other 401 text is shown in a box and clears the stored administrator password, the only
    // row that expects credentialsKept to be false.
    QTest::newRow("code 401 for another reason")
        << QByteArray(R"({"code": "401", "text": "Login failed."})") << "" << 0
        << QStringList{"Tracking Error|Failed to upload. Login failed."} << "Failed to upload. Login failed."
        << -1 << false << false << QString();
    // With no text, a fixed wording stands in for the server's message.
    QTest::newRow("code 500 without text")
        << QByteArray(R"({"code": "500"})") << "" << 0
        << QStringList{"Tracking Error|Failed to upload. Server reported an error."}
        << "Failed to upload. Server reported an error." << -1 << false << true << QString();
    // A 200 code with no Attendance element is reported as a reply without data.
    QTest::newRow("no data")
        << QByteArray(R"({"code": "200", "text": "OK"})") << "" << 0
        << QStringList{"Tracking Error|Failed to upload data. Server didn't respond with data."}
        << "Failed to upload data. Server didn't respond with data." << -1 << false << true << QString();
    // A UTCCheckIn that cannot be read as a date fails the whole upload; only an absent or empty
    // one falls back to local time.
    QTest::newRow("bad date")
        << QByteArray(
               R"({"body": "<R><ResponseCode>200</ResponseCode><Attendance><CheckType>CheckIn</CheckType>)"
               R"(<UTCCheckIn>yesterday</UTCCheckIn></Attendance></R>"})")
        << "" << 0
        << QStringList{"Tracking Error|Failed to upload data. Server responded with invalid date format."}
        << "Failed to upload data. Server responded with invalid date format." << -1 << false << true
        << QString();
}

void TestWebServiceClient::checkInFailures() {
    QFETCH(QByteArray, fault);
    QFETCH(QString, pin);
    QFETCH(int, answer);
    QFETCH(QStringList, boxes);
    QFETCH(QString, lastStatus);
    QFETCH(int, picture);
    QFETCH(bool, offline);
    QFETCH(bool, credentialsKept);
    QFETCH(QString, requestFailure);
    OnlineAttendance a = SignedInAttendance(fault, pin, answer);
    // These stale values are set beforehand so that the count's -1 after the call is shown to come
    // from the failed exchange itself.
    a.sCheckType = QStringLiteral("stale");
    a.iCheckInCount = 5;

    QVERIFY(!m_web->OnlineAttend(a));
    QVERIFY2(BeginInOrder(m_shell.BoxTexts(), boxes), qPrintable(m_shell.BoxTexts().join(QLatin1Char('\n'))));
    QVERIFY2(m_shell.LastStatus().startsWith(lastStatus), qPrintable(m_shell.LastStatus()));
    // The error picture is visible exactly for the rows that name one.
    QCOMPARE(m_screen->State().errorVisible, picture >= 0);
    if (picture >= 0)
        QCOMPARE(int(m_screen->State().errorPicture), picture);
    QCOMPARE(m_state.bOffline, offline);
    // A non-empty password stands for kept credentials; only the other-reason 401 row clears it.
    QCOMPARE(!m_state.sAdminPassword.isEmpty(), credentialsKept);
    QCOMPARE(a.iCheckInCount, -1);
    // A failed request is named first, before what follows from it; a reply is no failed request.
    const QStringList statuses = StatusTexts(m_shell);
    // Both branches inspect the same status list: either no failed-request status at all, or one
    // right after the upload notice.
    if (requestFailure.isEmpty())
        for (const QString& status : statuses)
            QVERIFY2(!status.startsWith(QLatin1String("Failed to upload attendance. ")), qPrintable(status));
    else
        QCOMPARE(statuses.mid(0, 2), (QStringList{"Uploading attendance to server...", requestFailure}));
    // A request is never sent twice, not even when the connection closed without an answer.
    QCOMPARE(m_service->Requests().size(), 1);
}

// A refusal or a failure of the service is heard as an error, the offer to go offline as a question.
void TestWebServiceClient::checkInFailureSounds_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("pin");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("sounds");
    QTest::newRow("card refused") << QByteArray(R"({"status": 403})") << "" << 0 << QStringList{"Error"};
    QTest::newRow("wrong PIN") << QByteArray(R"({"status": 401})") << "9999" << 0 << QStringList{"Error"};
    QTest::newRow("server error, offline Yes")
        << QByteArray(R"({"status": 500})") << "" << int(mrYes) << QStringList{"Error", "Question"};
    QTest::newRow("server error, offline No")
        << QByteArray(R"({"status": 500})") << "" << int(mrNo) << QStringList{"Error", "Question", "Error"};
    QTest::newRow("not XML") << QByteArray(R"({"body": "Service Unavailable"})") << "" << 0
                             << QStringList{"Error"};
    QTest::newRow("service reports an error")
        << QByteArray(R"({"code": "500"})") << "" << 0 << QStringList{"Error"};
    // The engine asks for the PIN itself: no sound here.
    QTest::newRow("PIN asked for") << QByteArray(R"({"code": "401", "text": "PIN required"})") << "" << 0
                                   << QStringList();
    QTest::newRow("accepted") << QByteArray() << "" << 0 << QStringList();
}

void TestWebServiceClient::checkInFailureSounds() {
    QFETCH(QByteArray, fault);
    QFETCH(QString, pin);
    QFETCH(int, answer);
    QFETCH(QStringList, sounds);
    RecordingSoundPlayer player;
    DoorSounds door(m_state);
    door.SetPlayer(&player);
    // The display plays through DoorSounds, which forwards to the recording player, so every sound
    // the failure path asks for is captured.
    m_display->SetSounds(&door);
    OnlineAttendance a = SignedInAttendance(fault, pin, answer);
    m_web->OnlineAttend(a);
    // Detached before player and door go out of scope at return, because m_display outlives this
    // test.
    m_display->SetSounds(nullptr);
    QCOMPARE(player.played, sounds);
}

void TestWebServiceClient::checkInWithoutTimeTakesLocalTimeAsUTC_data() {
    QTest::addColumn<QString>("checkIn"); // the reply's UTCCheckIn element
    QTest::newRow("absent") << "";
    QTest::newRow("empty") << "<UTCCheckIn/>";
}

// Five hours behind UTC, 9:30 on the clock is 14:30 UTC.
void TestWebServiceClient::checkInWithoutTimeTakesLocalTimeAsUTC() {
    QFETCH(QString, checkIn);
    // The zone stays in force for this scope. The POSIX zone string has no daylight-saving rule,
    // so the offset is five hours on any date.
    const LocalZone behindUTC("EST5");
    // The fixed local clock reading is what the client must fall back on, not the machine's
    // current time.
    m_clock.Set(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    m_service->QueueFaults(QJsonArray{QJsonObject{
        {"body",
         "<R><ResponseCode>200</ResponseCode><ResponseText>CheckIn recorded.</ResponseText><Attendance>"
         "<CheckType>CheckIn</CheckType>" +
             checkIn + "</Attendance></R>"}}});
    OnlineAttendance a = CardAttendance();
    QVERIFY(m_web->OnlineAttend(a));
    // The missing time is filled from the fixed clock converted to UTC, while the check-out stays
    // at 0.
    QCOMPARE(a.dtCheckIn, DateTimeToDayCount(QDateTime(QDate(2026, 3, 14), QTime(14, 30))));
    QCOMPARE(a.dtCheckOut, 0.0);
    const QString warning = QStringLiteral("Server didn't respond with check in date, using local time.");
    // The warning is the only box, and the call still returns true, so a reply with no time counts
    // as a success.
    QCOMPARE(m_shell.BoxTexts(), QStringList{"Tracking Error|" + warning});
    QVERIFY(StatusTexts(m_shell).contains(warning));
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Upload complete. CheckIn recorded."));
}

void TestWebServiceClient::replyReadInTheCharsetItNames_data() {
    QTest::addColumn<QString>("contentType");
    QTest::newRow("utf-8") << "text/xml; charset=utf-8";
    QTest::newRow("iso-8859-1") << "text/xml; charset=iso-8859-1";
    QTest::newRow("quoted, in capitals, among parameters") << "text/xml; charset=\"ISO-8859-1\"; q=1";
}

// The service encodes its text in the charset its Content-Type names.
void TestWebServiceClient::replyReadInTheCharsetItNames() {
    QFETCH(QString, contentType);
    // Every accented letter here also exists in ISO-8859-1, so the Latin-1 rows can carry the same
    // names the UTF-8 row does.
    const QString first = QString::fromUtf8("Jos\xC3\xA9");
    const QString last = QString::fromUtf8("M\xC3\xBCller-\xC3\x98rsted");
    // The time given in the reply keeps the missing-date warning out of this test.
    m_service->QueueFaults(QJsonArray{QJsonObject{
        {"content_type", contentType},
        {"body", "<R><ResponseCode>200</ResponseCode><Attendance><CheckType>CheckIn</CheckType><FirstName>" +
                     first + "</FirstName><LastName>" + last +
                     "</LastName><UTCCheckIn>3/14/2026 9:00:00 AM</UTCCheckIn></Attendance></R>"}}});
    OnlineAttendance a = CardAttendance();
    QVERIFY(m_web->OnlineAttend(a));
    QCOMPARE(a.sFirstName, first);
    QCOMPARE(a.sLastName, last);
}

void TestWebServiceClient::lookUp_data() {
    QTest::addColumn<QString>("cardSN");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QByteArray>("fault");
    // An empty serial and member ID, written "|", means nothing was found.
    QTest::addColumn<QString>("holder");    // "serial|member ID"
    QTest::addColumn<QStringList>("boxes"); // caption|text prefixes
    QTest::addColumn<QString>("lastStatus");
    QTest::addColumn<int>("requests");

    const QString asked = QStringLiteral("Retrieving Agent info from the server...");
    // The seeded card comes back with its serial and member ID, and no box is shown.
    QTest::newRow("known card") << kCard << false << QByteArray() << "A000000007|M-17" << QStringList()
                                << asked << 1;
    // An unknown card yields an empty holder and one box that quotes the server's error text.
    QTest::newRow("unknown card") << kUnknownCard << false << QByteArray() << "|"
                                  << QStringList{"CardSN Lookup Error|Error from the server looking up "
                                                 "CardSN. Server response: Card not found."}
                                  << "Error from the server looking up CardSN: Card not found." << 1;
    // Offline, the look-up sends no request and writes no status at all.
    QTest::newRow("offline") << kCard << true << QByteArray() << "|" << QStringList() << "" << 0;
    // This serial is rejected before any request is made, and like the offline row it leaves no
    // status.
    QTest::newRow("not a card serial")
        << "A000000008" << false << QByteArray() << "|" << QStringList() << "" << 0;
    // An empty error element counts as no error; the serial is read, and the missing member ID
    // stays empty.
    QTest::newRow("empty error, no member ID")
        << kCard << false << QByteArray(R"({"body": "<x><error></error><cardsn>A000000007</cardsn></x>"})")
        << "A000000007|" << QStringList() << asked << 1;
    // Element names are matched with their case, so CardSN is not read as cardsn and nothing is
    // found, with no box either.
    QTest::newRow("names differ in case")
        << kCard << false << QByteArray(R"({"body": "<x><CardSN>A000000007</CardSN></x>"})") << "|"
        << QStringList() << asked << 1;
    QTest::newRow("nested 60,000 deep")
        << kCard << false << TestWebService::BodyFault("<x>" + TestWebService::Nested(60000) + "</x>") << "|"
        << QStringList{"CardSN Search Error|Invalid Response for the CardSN. Elements nested too deeply"}
        << "Invalid Response for the CardSN. Elements nested too deeply" << 1;
    // HTTP 401 shows only the invalid-response box; its request failure appears as a status
    // instead, which lookUp checks separately.
    QTest::newRow("HTTP 401") << kCard << false << QByteArray(R"({"status": 401})") << "|"
                              << QStringList{"CardSN Search Error|Invalid Response for the CardSN. "}
                              << "Invalid Response for the CardSN. " << 1;
    // HTTP 500 shows two boxes: the failed request first, then the invalid response.
    QTest::newRow("HTTP 500") << kCard << false << QByteArray(R"({"status": 500})") << "|"
                              << QStringList{"CardSN Lookup Error|Failed to get user data. HTTP/1.1 500",
                                             "CardSN Search Error|Invalid Response for the CardSN. "}
                              << "Invalid Response for the CardSN. " << 1;
}

void TestWebServiceClient::lookUp() {
    QFETCH(QString, cardSN);
    QFETCH(bool, offline);
    QFETCH(QByteArray, fault);
    QFETCH(QString, holder);
    QFETCH(QStringList, boxes);
    QFETCH(QString, lastStatus);
    QFETCH(int, requests);
    QueueFault(fault);
    // Must be set before the call, because the look-up consults the flag before deciding to send a
    // request.
    m_state.bOffline = offline;
    const CardHolder found = LookUp(cardSN);
    QCOMPARE(found.sCardSN + QLatin1Char('|') + found.sExternalID, holder);
    QVERIFY2(BeginInOrder(m_shell.BoxTexts(), boxes), qPrintable(m_shell.BoxTexts().join(QLatin1Char('\n'))));
    // An empty expected status means the shell received no status line at all.
    if (lastStatus.isEmpty())
        QVERIFY(m_shell.statuses.isEmpty());
    else
        QVERIFY2(m_shell.LastStatus().startsWith(lastStatus), qPrintable(m_shell.LastStatus()));
    QCOMPARE(m_service->Requests().size(), requests);
    // Only the HTTP 401 row's fault contains "401", so only that row checks for the status naming
    // the failed request.
    if (fault.contains("401"))
        QVERIFY(StatusTexts(m_shell).contains(QStringLiteral("Error: Failed to get user data.")));
    // Whenever a request went out, it carried the state's look-up secret and the exact serial that
    // was asked about.
    if (requests > 0) {
        const QJsonObject sent = m_service->Requests().first();
        QCOMPARE(TestWebService::Field(sent, QStringLiteral("api_secret")), QStringLiteral("k3y!s3cr3"));
        QCOMPARE(TestWebService::Field(sent, QStringLiteral("cardsn")), cardSN);
    }
}

void TestWebServiceClient::timeOuts_data() {
    QTest::addColumn<QString>("listener");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<QString>("message");
    // The connect row points at a listener that never answers, with a 300 ms connect limit.
    QTest::newRow("connect") << "silent" << QByteArray() << 300
                             << "Failed to get user data. Connect timed out.";
    // The read row has the main listener delay its reply for 2 s; the connect limit is ample at 10
    // s, while the read limit is 300 ms.
    QTest::newRow("read") << "main" << QByteArray(R"({"delay": 2})") << 10000
                          << "Failed to get user data. Read timed out.";
}

// Limits shortened through the seam; the service holds the connection longer than they allow.
void TestWebServiceClient::timeOuts() {
    QFETCH(QString, listener);
    QFETCH(QByteArray, fault);
    QFETCH(int, connectMs);
    QFETCH(QString, message);
    QueueFault(fault);
    m_state.sServerURL = m_service->Url(listener);
    // The pair holds the connect limit and the read limit in milliseconds; every row uses a 300 ms
    // read limit.
    m_web->SetTimeOuts({connectMs, 300});
    LookUp(kCard);
    QVERIFY(!m_shell.boxes.isEmpty());
    // Only the first box is checked, and it must name the limit that expired.
    QCOMPARE(m_shell.boxes.first().text, message);
}

// 1 MB taken at about 256 kB/s: four seconds of upload, long past the connect limit, which ends
// once the connection is made; from then on the read limit runs, restarted by what moves.
void TestWebServiceClient::slowUploadIsNoConnectTimeOut() {
    // The service reads at 262144 bytes per second; at 1 << 20 = 1048576 bytes the upload takes 4
    // s.
    QueueFault(R"({"read_rate": 262144})");
    const QList<FormLine> form{{QStringLiteral("data"), QString(1 << 20, QLatin1Char('x')), false}};
    const ServiceReply reply = m_web->Client().Post(
        m_service->Url() + QStringLiteral("/api/qvevents/checkinout/"), form, {1000, 8000});
    QVERIFY2(!reply.Failed(), qPrintable(reply.message));
    QVERIFY(reply.text.contains(QLatin1String("<ResponseCode>")));
    // The whole megabyte reached the service intact.
    QCOMPARE(TestWebService::Field(m_service->Requests().value(0), QStringLiteral("data")).size(), 1 << 20);
}

// A second request started while the first waits (a timer's) leaves the first one's connection alone.
void TestWebServiceClient::requestInFlightKeepsItsConnection() {
    // The check-in's reply is delayed by 1 s, so the timer set for 300 ms below fires while that
    // request is still waiting.
    QueueFault(R"({"delay": 1})");
    ServiceReply inner;
    // The lambda captures inner by reference, and the check-in below returns only after its own
    // reply, so the timer has already run when inner is checked.
    QTimer::singleShot(300, [&] { inner = m_web->Client().Get(m_service->Url() + "/photo/2x2.png", {}); });
    OnlineAttendance a = CardAttendance();
    QVERIFY(m_web->OnlineAttend(a));
    QCOMPARE(a.sCheckType, QStringLiteral("CheckIn"));
    QVERIFY2(!inner.Failed(), qPrintable(inner.message));
    // The body starts with the PNG file signature, so the photo request's own reply arrived in
    // full.
    QVERIFY(inner.body.startsWith("\x89PNG"));
    // Both requests reached the service, and the check-in still succeeded without a box.
    QCOMPARE(m_service->Requests().size(), 2);
    QVERIFY(m_shell.boxes.isEmpty());
}

// The program quits while a reply is awaited: no reply is no success.
void TestWebServiceClient::waitEndedFromOutsideIsAnErrorOfItsOwn() {
    QueueFault(R"({"delay": 2})");
    ServiceReply reply;
    // The outer timer runs the request inside the event loop that exec starts below; the inner
    // timer ends that loop 300 ms later, while the reply is still 2 s away.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(300, [] { QCoreApplication::exit(0); });
        reply = m_web->Client().Get(m_service->Url() + "/photo/2x2.png", {});
    });
    // Returns once exit is called; by then the lambda has stored its interrupted reply.
    QCoreApplication::exec();
    // An interrupted wait has an error of its own, apart from timeouts and connection failures,
    // and it carries no body.
    QCOMPARE(reply.error, RequestError::Interrupted);
    QVERIFY(reply.Failed());
    QVERIFY(reply.body.isEmpty());
}

void TestWebServiceClient::tlsRefusesWhatItCannotVerify_data() {
    QTest::addColumn<QString>("listener");
    QTest::addColumn<bool>("trustTestCA");
    QTest::addColumn<bool>("tlsLibrary");
    QTest::addColumn<QString>("failure"); // empty: accepted
    const QString untrusted =
        QStringLiteral("Failed to get user data. The server's certificate was not trusted: ");
    // Only the main listener, with the test CA trusted and TLS available, is accepted.
    QTest::newRow("test CA trusted") << "main" << true << true << "";
    // Without the test CA file, only the system roots remain, and they do not cover the test
    // service's certificate.
    QTest::newRow("test CA not trusted") << "main" << false << true << untrusted;
    QTest::newRow("self-signed impostor") << "impostor" << true << true << untrusted;
    QTest::newRow("certificate of another host") << "otherhost" << true << true << untrusted;
    QTest::newRow("no TLS library") << "main" << true << false
                                    << "Failed to get user data. Could not load SSL library.";
}

void TestWebServiceClient::tlsRefusesWhatItCannotVerify() {
    QFETCH(QString, listener);
    QFETCH(bool, trustTestCA);
    QFETCH(bool, tlsLibrary);
    QFETCH(QString, failure);
    m_state.sServerURL = m_service->Url(listener);
    if (!trustTestCA)
        m_state.sTrustedCAFile.clear();
    if (!tlsLibrary)
        m_web->Client().tlsAvailable = [] { return false; };
    const CardHolder found = LookUp(kCard);
    if (failure.isEmpty()) {
        QCOMPARE(found.sCardSN, kCard);
        // The named CA adds to the system's roots; it does not replace them.
        const QList<QSslCertificate> roots = ServiceTlsConfiguration(m_state.sTrustedCAFile).caCertificates();
        // The trusted set must equal the system roots plus exactly one certificate from the named
        // file.
        QVERIFY(roots.size() > 1);
        QVERIFY(QSslConfiguration::systemCaCertificates().size() + 1 == roots.size());
        return;
    }
    QVERIFY(found.sCardSN.isEmpty());
    QVERIFY(!m_shell.boxes.isEmpty());
    QVERIFY2(m_shell.boxes.first().text.startsWith(failure), qPrintable(m_shell.boxes.first().text));
    // Nothing reached the service's handlers.
    QVERIFY(m_service->Requests().isEmpty());
}

void TestWebServiceClient::progressWindowOnlyForLongDeclaredReplies_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("shown");
    // 1000 declared bytes stay below the limit and show no progress window, while 1001 bytes show
    // one.
    QTest::newRow("1000 bytes") << 1000 << false << false;
    QTest::newRow("1001 bytes") << 1001 << false << true;
    // A chunked reply declares no length, so even 5000 bytes show no window.
    QTest::newRow("chunked") << 5000 << true << false;
}

void TestWebServiceClient::progressWindowOnlyForLongDeclaredReplies() {
    QFETCH(int, length);
    QFETCH(bool, chunked);
    QFETCH(bool, shown);
    // The fixed text takes 34 characters: 30 for the opening tag and the serial element, 4 for the
    // closing tag. The spaces fill the body up to length, for example 966 of them for 1000.
    const QString body = QStringLiteral("<x><cardsn>A000000007</cardsn>") +
                         QString(length - 34, QLatin1Char(' ')) + QStringLiteral("</x>");
    QCOMPARE(body.size(), length);
    m_service->QueueFaults(QJsonArray{QJsonObject{{"body", body}, {"chunked", chunked}}});
    QCOMPARE(LookUp(kCard).sCardSN, kCard);
    QCOMPARE(!m_shell.progress.isEmpty(), shown);
    if (shown)
        QCOMPARE(m_shell.progress.last(), 100);
    // The progress window is closed even in rows that never showed it.
    QVERIFY(m_shell.progressClosings > 0);
}

// Starts the tests without a GUI application, with the event loop that the waits and timers here
// depend on.
QTEST_GUILESS_MAIN(TestWebServiceClient)
#include "tst_webservice.moc"
