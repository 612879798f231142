/*
 * Drives PhotoDownloader and AgentPhotos against a local TestWebService fixture that records each
 * request and can be told to inject faults, then checks what reaches the tracking screen, the
 * Image field of cdsAgentData and the shell's status lines. init builds a fresh service, tables,
 * display, downloader and photo handler for every test function and passes AgentPhotos to the
 * downloader as its result receiver, so each test starts with kCard as the current attendee and
 * the fixture's CA file trusted. Most tests start a download, wait until Pending() is back to
 * zero, then read the screen state and the cached bytes.
 */
#include "EventTables.h"
#include "TestWebService.h"
#include "core/ProgramState.h"
#include "photos/AgentPhotos.h"
#include "photos/PhotoDownloader.h"
#include "tracking/TrackingDisplay.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {
// kCard is made the current attendee in init; kOtherCard is anyone else, whose photo may be cached
// but must not be shown.
const QString kCard = QStringLiteral("A000000007");
const QString kOtherCard = QStringLiteral("B000000014");
// First bytes of the PNG file signature; a cached value starting with them shows that the
// downloaded file bytes were stored as they came.
const QByteArray kPngSignature("\x89PNG");
} // namespace

// Photos fetched from the real test service over HTTPS, cached, shown and reported.
class TestPhotos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fitsTheBoxToThePicture_data();
    void fitsTheBoxToThePicture();
    void onlyTheCurrentAttendeesPhotoIsShown();
    void cachesIntoTheRightRecord_data();
    void cachesIntoTheRightRecord();
    void failures_data();
    void failures();
    void clearCachedPhotos();
    void onlyHttpsUnlessTheServiceIsPlainHttp_data();
    void onlyHttpsUnlessTheServiceIsPlainHttp();

private:
    // The fixture answers with a picture of the size named in the path, as fitsTheBoxToThePicture
    // checks through Screen().photo.size(); PhotoUrl(300, 300) ends in /photo/300x300.png.
    QString PhotoUrl(int width, int height) const {
        return m_service->Url() + QStringLiteral("/photo/%1x%2.png").arg(width).arg(height);
    }
    // The JSON array holds one fault entry per later request, taken in order, as the ten-hop
    // redirect loop in failures_data relies on; text that does not parse yields an empty array and
    // queues nothing.
    void QueueFaults(const QByteArray& json) {
        m_service->QueueFaults(QJsonDocument::fromJson(json).array());
    }
    // Waits up to 20 s for Pending() to reach zero, so the checks after it see the final screen,
    // cache and statuses; a download that never settles fails the test here.
    void Download(const QString& sCardSN, const QString& sURL);
    // A null image leaves the Image field unset; any other value fills the cache in advance, as if
    // a photo had already been stored.
    void AddAgent(const QString& sCardSN, const QByteArray& image = QByteArray());
    // Reads through a clone so the table's own current record, which cachesIntoTheRightRecord
    // checks, does not move; a null QVariant means no record has that card.
    QVariant CachedImage(const QString& sCardSN);
    const TrackingScreenState& Screen() const { return m_screen->State(); }

    std::unique_ptr<TestWebService> m_service;
    std::unique_ptr<EventTables> m_tables;
    ProgramState m_state;
    std::unique_ptr<TrackingScreen> m_screen;
    std::unique_ptr<TrackingDisplay> m_display;
    TlsConfigurationCache m_tls;
    std::unique_ptr<PhotoDownloader> m_downloader;
    std::unique_ptr<AgentPhotos> m_photos;
    // Counts calls of the popup callback installed in init, and is reset there so each row starts
    // from zero.
    int m_winnerPopups = 0;
};

void TestPhotos::init() {
    // Each test function gets its own fixture instance, named after the function.
    m_service = std::make_unique<TestWebService>(QString::fromLatin1(QTest::currentTestFunction()));
    QVERIFY2(m_service->Available(), "the web_service fixture did not start");
    m_tables = std::make_unique<EventTables>();
    QVERIFY(m_tables->loaded);
    // ProgramState is a plain member that outlives the tests, so it is reset by assignment before
    // fields are set on it.
    m_state = ProgramState();
    m_state.sTrustedCAFile = m_service->CAFile();
    m_state.sCurrentCardSN = kCard;
    m_screen = std::make_unique<TrackingScreen>();
    m_display = std::make_unique<TrackingDisplay>(*m_screen, m_state);
    m_downloader = std::make_unique<PhotoDownloader>(m_state, m_tls);
    m_photos = std::make_unique<AgentPhotos>(m_tables->dm, *m_display, m_state, m_tables->shell);
    m_photos->SetPopupWinner([this] { ++m_winnerPopups; });
    // The downloader is handed m_photos.get(), which is why cleanup destroys the downloader before
    // m_photos.
    m_downloader->SetResults(m_photos.get());
    m_winnerPopups = 0;
}

// Order matters: the downloader goes before the AgentPhotos it reports to, and the tables go after
// AgentPhotos, which was built on their dm and shell.
void TestPhotos::cleanup() {
    m_downloader.reset();
    m_photos.reset();
    m_tables.reset();
}

void TestPhotos::Download(const QString& sCardSN, const QString& sURL) {
    m_downloader->GetAgentPhoto(sCardSN, sURL);
    QTRY_COMPARE_WITH_TIMEOUT(m_downloader->Pending(), 0, 20000);
}

void TestPhotos::AddAgent(const QString& sCardSN, const QByteArray& image) {
    QVariantMap fields{{"CardSN", sCardSN}, {"PhotoURL", PhotoUrl(10, 10)}};
    if (!image.isNull())
        fields.insert(QStringLiteral("Image"), image);
    AddRecord(m_tables->dm.cdsAgentData, fields);
}

QVariant TestPhotos::CachedImage(const QString& sCardSN) {
    std::unique_ptr<Cursor> photos = m_tables->dm.cdsAgentData.Clone();
    if (!photos->Locate(QStringLiteral("CardSN"), sCardSN, LocateMode::Exact))
        return QVariant();
    return photos->FieldByName(QStringLiteral("Image")).Value();
}

void TestPhotos::fitsTheBoxToThePicture_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("redirected");
    QTest::addColumn<QSizeF>("box");
    // The expected boxes fit each picture inside 168 wide by 224 high, keeping its shape: 120x240
    // scaled by 224/240 gives 112x224, and 200x100 scaled by 168/200 gives 168x84.
    QTest::newRow("square") << QSize(300, 300) << false << QSizeF(168, 168);
    QTest::newRow("tall") << QSize(120, 240) << false << QSizeF(112, 224);
    QTest::newRow("wide, through a redirect") << QSize(200, 100) << true << QSizeF(168, 84);
}

void TestPhotos::fitsTheBoxToThePicture() {
    QFETCH(QSize, picture);
    QFETCH(bool, redirected);
    QFETCH(QSizeF, box);
    const QString url = PhotoUrl(picture.width(), picture.height());
    if (redirected)
        QueueFaults(QJsonDocument(QJsonArray{QJsonObject{{"location", url}}}).toJson());
    Download(kCard, redirected ? m_service->Url() + QStringLiteral("/moved.png") : url);

    QCOMPARE(QSizeF(Screen().photoWidth, Screen().photoHeight), box);
    QCOMPARE(Screen().photo.size(), picture);
    QVERIFY(Screen().photoVisible);
    QVERIFY(!Screen().photoLoaderVisible);
    QVERIFY(CachedImage(kCard).toByteArray().startsWith(kPngSignature));
    // The last request recorded is the one that delivered the picture, so in the redirect row this
    // shows that the header is still sent after the redirect.
    const QJsonObject request = m_service->Requests().constLast();
    QCOMPARE(request.value("headers").toObject().value("User-Agent").toString(),
             QStringLiteral("Norvane Attendra"));
    // A successful download leaves no status line at all.
    QVERIFY(m_tables->shell.statuses.isEmpty());
}

void TestPhotos::onlyTheCurrentAttendeesPhotoIsShown() {
    // The current attendee's photo is slow; another attendee's overtakes it.
    QueueFaults(R"([{"delay": 2}])");
    // Download() is not used here, because waiting for Pending() would also wait out the
    // two-second delay.
    m_downloader->GetAgentPhoto(kCard, PhotoUrl(300, 300));
    // Once the first request has reached the fixture, the loader is showing while the reply is
    // held back.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->Requests().size(), 1, 10000);
    QVERIFY(Screen().photoLoaderVisible);
    m_downloader->GetAgentPhoto(kOtherCard, PhotoUrl(120, 240));
    QTRY_VERIFY_WITH_TIMEOUT(CachedImage(kOtherCard).toByteArray().startsWith(kPngSignature), 10000);
    // The slow photo is not cached yet and the other card's photo is cached but not shown, so the
    // loader must stay up.
    QVERIFY(CachedImage(kCard).isNull());
    QVERIFY(Screen().photo.isNull());
    QVERIFY(Screen().photoLoaderVisible);

    // When the delayed reply lands, the current attendee's picture replaces the loader.
    QTRY_COMPARE_WITH_TIMEOUT(m_downloader->Pending(), 0, 10000);
    QVERIFY(CachedImage(kCard).toByteArray().startsWith(kPngSignature));
    QCOMPARE(Screen().photo.size(), QSize(300, 300));
    QVERIFY(!Screen().photoLoaderVisible);
}

void TestPhotos::cachesIntoTheRightRecord_data() {
    QTest::addColumn<QString>("tableOn");
    QTest::addColumn<bool>("removed");
    // tableOn is the record the table's cursor sits on while the download is outstanding.
    QTest::newRow("the table's current record") << kCard << false;
    QTest::newRow("another record") << kOtherCard << false;
    QTest::newRow("record removed meanwhile") << kOtherCard << true;
}

void TestPhotos::cachesIntoTheRightRecord() {
    QFETCH(QString, tableOn);
    QFETCH(bool, removed);
    Table& agentData = m_tables->dm.cdsAgentData;
    AddAgent(kCard);
    AddAgent(kOtherCard, "other photo");
    QVERIFY(agentData.Locate(QStringLiteral("CardSN"), tableOn, LocateMode::Exact));
    // Marks kCard as a winner whose popup waits for its photo.
    m_state.sPendingWinnerCardSN = kCard;
    m_downloader->GetAgentPhoto(kCard, PhotoUrl(20, 10));
    // kCard's record is deleted while its request is still outstanding, and the cursor is put back
    // on tableOn.
    if (removed) {
        QVERIFY(agentData.Locate(QStringLiteral("CardSN"), kCard, LocateMode::Exact));
        agentData.Delete();
        QVERIFY(agentData.Locate(QStringLiteral("CardSN"), tableOn, LocateMode::Exact));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_downloader->Pending(), 0, 20000);

    QVERIFY(CachedImage(kCard).toByteArray().startsWith(kPngSignature));
    // kOtherCard's own photo is untouched, so the bytes went to the record by card number and not
    // to whichever record was current.
    QCOMPARE(CachedImage(kOtherCard).toByteArray(), QByteArray("other photo"));
    // Two records in every row: after the deletion the download adds kCard's record again instead
    // of writing into another one.
    QCOMPARE(agentData.RecordCount(), 2);
    // The download leaves the table's cursor where the test put it.
    QCOMPARE(agentData.FieldByName(QStringLiteral("CardSN")).AsString(), tableOn);
    // The pending winner is shown again once its photo is in the table's current record.
    const bool current = tableOn == kCard;
    // The popup fires once, and the pending winner is cleared, only when the cursor was on kCard.
    QCOMPARE(m_winnerPopups, current ? 1 : 0);
    QCOMPARE(m_state.sPendingWinnerCardSN.isEmpty(), current);
    // A deferred save writes the photo.
    m_tables->shell.Clear();
    // The shell is cleared first so that only the save's own statuses remain.
    QVERIFY(m_tables->dm.SaveNow());
}

// status is matched as a prefix of the last status line; cached is the Image value expected
// afterwards, with a null QVariant meaning nothing was stored.
void TestPhotos::failures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("faults");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QVariant>("cached");
    const QVariant none;
    const QString error = QStringLiteral("Error retrieving agent image. ");
    QTest::newRow("HTTP error") << "/files/missing.png" << QByteArray() << error << none;
    // Paths without a leading slash are names of other listeners of the fixture, as failures()
    // builds the URL.
    QTest::newRow("refused certificate") << "impostor" << QByteArray() << error << none;
    QTest::newRow("no answer") << "silent" << QByteArray() << error + QStringLiteral("Connect timed out.")
                               << none;
    QTest::newRow("redirect from https to http")
        << "/moved.png" << QByteArray(R"([{"location": "http://127.0.0.1:9/a.png"}])")
        << error + QStringLiteral("Insecure redirect") << none;
    // Ten chained redirects, one fault per request, each pointing back at moved.png.
    QByteArray loop = "[";
    for (int hop = 0; hop < 10; ++hop)
        loop += QByteArray(hop ? "," : "") + R"({"location": "moved.png"})";
    QTest::newRow("endless redirects")
        << "/moved.png" << loop + "]" << error + QStringLiteral("Too many redirects") << none;
    // 10485761 is 10 × 1024 × 1024 + 1, the smallest size over the limit.
    QTest::newRow("larger than 10 MB") << "/photo/2x2.png" << QByteArray(R"([{"size": 10485761}])")
                                       << error + QStringLiteral("The photo is larger than 10 MB.") << none;
    // No Content-Length to judge by: the bytes that arrive are counted.
    QTest::newRow("larger than 10 MB, chunked")
        << "/photo/2x2.png" << QByteArray(R"([{"size": 10485761, "chunked": true}])")
        << error + QStringLiteral("The photo is larger than 10 MB.") << none;
    // An empty body gives its own message, without the "Error retrieving agent image." prefix.
    QTest::newRow("empty body") << "/photo/2x2.png" << QByteArray(R"([{"body": ""}])")
                                << QStringLiteral("Failed to load agent image.") << none;
    // Bytes that are not a picture are still cached, as the expected value "hello" shows; only
    // decoding them fails.
    QTest::newRow("not a picture") << "/photo/2x2.png" << QByteArray(R"([{"body": "hello"}])")
                                   << QStringLiteral("Unsupported image format")
                                   << QVariant(QByteArray("hello"));
}

void TestPhotos::failures() {
    QFETCH(QString, path);
    QFETCH(QByteArray, faults);
    QFETCH(QString, status);
    QFETCH(QVariant, cached);
    if (!faults.isEmpty())
        QueueFaults(faults);
    // A path without its leading slash names another listener.
    const QString url = path.startsWith(QLatin1Char('/'))
                            ? m_service->Url() + path
                            : m_service->Url(path) + QStringLiteral("/photo/2x2.png");
    Download(kCard, url);

    // Each failure gives exactly one status line, and that line is logged.
    QCOMPARE(m_tables->shell.statuses.size(), 1);
    QVERIFY2(m_tables->shell.LastStatus().startsWith(status), qPrintable(m_tables->shell.LastStatus()));
    QVERIFY(m_tables->shell.statuses.constFirst().logged);
    QCOMPARE(CachedImage(kCard), cached);
    // After any failure neither the picture nor the loader is left showing.
    QVERIFY(!Screen().photoVisible);
    QVERIFY(!Screen().photoLoaderVisible);
}

void TestPhotos::clearCachedPhotos() {
    ScriptedShell& shell = m_tables->shell;
    // Even on an empty table two lines are reported: a start line and a count of 0.
    m_photos->DoClearCachedPhotos();
    QCOMPARE(shell.statuses.size(), 2);
    QCOMPARE(shell.statuses.at(0).text, QStringLiteral("Deleting cached photos..."));
    QCOMPARE(shell.LastStatus(), QStringLiteral("Deleted 0 cached photos."));

    AddAgent(kCard, "a photo");
    AddAgent(kOtherCard);
    // Two of the three agents carry a photo, so the count is 2 and all three records remain.
    AddAgent(QStringLiteral("C000000021"), "another photo");
    shell.Clear();
    m_photos->DoClearCachedPhotos();
    QCOMPARE(shell.LastStatus(), QStringLiteral("Deleted 2 cached photos."));
    QVERIFY(shell.statuses.constLast().logged);
    QCOMPARE(m_tables->dm.cdsAgentData.RecordCount(), 3);
    QVERIFY(CachedImage(kCard).isNull());
    QVERIFY(CachedImage(QStringLiteral("C000000021")).isNull());
}

void TestPhotos::onlyHttpsUnlessTheServiceIsPlainHttp_data() {
    QTest::addColumn<QString>("address"); // "plain": the service's photo over http; else as it is
    QTest::addColumn<bool>("plainService");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("http from an https service") << "plain" << false << false;
    QTest::newRow("http from an http service") << "plain" << true << true;
    QTest::newRow("a local file") << "file" << false << false;
    QTest::newRow("a local file, http service") << "file" << true << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1:9/a.png" << true << false;
}

void TestPhotos::onlyHttpsUnlessTheServiceIsPlainHttp() {
    QFETCH(QString, address);
    QFETCH(bool, plainService);
    QFETCH(bool, fetched);
    // sServerURL decides whether plain http is allowed: pointing it at the plain listener makes
    // the service itself an http one.
    m_state.sServerURL = plainService ? m_service->Url(QStringLiteral("plain")) : m_service->Url();
    // A readable picture, so nothing but the scheme can keep it out of the cache.
    QTemporaryDir folder;
    QFile local(folder.filePath(QStringLiteral("id_rsa")));
    QVERIFY(local.open(QIODevice::WriteOnly));
    QImage(4, 4, QImage::Format_RGB32).save(&local, "PNG");
    local.close();
    QString url = address;
    // The two placeholder values become real URLs here; anything else, such as the ftp row, is
    // used as written.
    if (address == QLatin1String("plain"))
        url = m_service->Url(QStringLiteral("plain")) + QStringLiteral("/photo/3x4.png");
    else if (address == QLatin1String("file"))
        url = QUrl::fromLocalFile(local.fileName()).toString();

    Download(kCard, url);

    // A refused address makes no request to the fixture; a fetched one makes exactly one.
    QCOMPARE(m_service->Requests().size(), fetched ? 1 : 0);
    QCOMPARE(CachedImage(kCard).isNull(), !fetched);
    QCOMPARE(Screen().photoVisible, fetched);
    if (!fetched) {
        // The refusal message ends with the address in display form, so for the file rows it names
        // the local file URL.
        QCOMPARE(
            m_tables->shell.LastStatus(),
            QStringLiteral("Error retrieving agent image. Photos are fetched over https only, not from ") +
                QUrl(url).toDisplayString());
        QVERIFY(m_tables->shell.statuses.constLast().logged);
    }
}

QTEST_MAIN(TestPhotos)
#include "tst_photos.moc"
