/*
 * Exercises SoftwareUpdate end to end against a local test web service. An XML descriptor built
 * from Entry values is served, and CheckForUpdate or DoUpdate reads it. The test then inspects the
 * shell's recorded boxes, statuses and prompts, the requests the service saw, and the hooks'
 * counters. A shell-script updater in a manifested temporary program folder writes its arguments
 * to a file, so a started update shows up in that file. Downloads are redirected through TMPDIR
 * into a second temporary folder, which cleanup empties and TemporaryEntries lists to prove
 * nothing is left behind. init builds a fresh SoftwareUpdate for each case, and UseProgramFolder
 * rebuilds it when a case needs another program folder.
 */
#include "FixedClock.h"
#include "ScriptedShell.h"
#include "TestWebService.h"
#include "core/ProgramState.h"
#include "update/SoftwareUpdate.h"
#include "update/Versions.h"
#include "update/updater/ProgramFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {
// The status that every refused or broken download ends with, compared in several cases.
const QString kDownloadFailed = QStringLiteral("Update file not downloaded properly. Update aborted.");
// A check that fails before reading the descriptor leaves m_lastCheck at this value, and cases
// compare against it to tell such a check from one that moved the time.
const QDateTime kNeverChecked(QDate(2000, 1, 1), QTime(0, 0));

// One descriptor entry; a null text leaves that attribute out, bFile false the file element.
struct Entry {
    // The defaults make an entry that applies to the installed 2.4.6 used in these cases: its
    // target 2.0.0 is not above 2.4.6, and its version 2.5.0 is newer.
    QString target = QStringLiteral("2.0.0");
    QString version = QStringLiteral("2.5.0");
    QString filesize = QStringLiteral("10");
    QString filename = QStringLiteral("attendra-2.5.0.tar.gz");
    QString sha256;
    bool bFile = true;
    bool bPlainHttp = false; // the file's address without TLS
};

// Yields an attribute with a leading space and an HTML-escaped value; for example,
// Attribute("string", "2.5") gives  string="2.5". A null value gives an empty string, so the
// attribute is left out.
QString Attribute(const char* name, const QString& value) {
    return value.isNull() ? QString()
                          : QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), value.toHtmlEscaped());
}

// Points at the service's one update file. With bPlainHttp only the scheme changes, so host and
// port stay those of the TLS service.
QString FileUrl(const QString& sBaseUrl, bool bPlainHttp) {
    QUrl url(sBaseUrl + QStringLiteral("/files/update.tar.gz"));
    if (bPlainHttp)
        url.setScheme(QStringLiteral("http"));
    return url.toString();
}

QByteArray Descriptor(const QList<Entry>& entries, const QString& sBaseUrl, const char* platform = "Linux") {
    QString entriesText;
    for (const Entry& e : entries) {
        entriesText += QStringLiteral("<update><target%1/><version%2/>")
                           .arg(Attribute("string", e.target), Attribute("string", e.version));
        // Without bFile the update has no file element at all, which is a different case from a
        // file of size 0.
        if (e.bFile)
            entriesText +=
                QStringLiteral("<file%1%2%3%4/>")
                    .arg(Attribute("filesize", e.filesize), Attribute("url", FileUrl(sBaseUrl, e.bPlainHttp)),
                         Attribute("filename", e.filename), Attribute("sha256", e.sha256));
        entriesText += QStringLiteral("</update>");
    }
    return QStringLiteral("<?xml version=\"1.0\"?><attendra><%1>%2</%1></attendra>")
        .arg(QLatin1String(platform), entriesText)
        .toUtf8();
}

} // namespace
// Lets QList<Entry> be a QTest data column; the macro must stand outside any namespace, which is
// why the anonymous namespace is closed around it.
Q_DECLARE_METATYPE(Entry)
namespace {

// Gives lower-case hex, which is why the capitals row upper-cases the hash itself.
QByteArray Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
} // namespace

class TestSoftwareUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void versionComparisons_data();
    void versionComparisons();
    void entryChoice_data();
    void entryChoice();
    void descriptorWithoutPlatformStillMovesLastCheck();
    void failedChecks_data();
    void failedChecks();
    void update_data();
    void update();
    void remindMeLaterDownloadsNothing();
    void plainHttpDownloadWithoutChecksumIsRefused();
    void descriptorOverPlainHttpIsRefused();
    void downloadLimits_data();
    void downloadLimits();
    void copyNotInstalledByTheUpdater_data();
    void copyNotInstalledByTheUpdater();
    void updaterThatCannotStartKeepsTheProgram_data();
    void updaterThatCannotStartKeepsTheProgram();
    void secondUpdateWaitsForTheFirst();
    void timerActsOnlyWhileMainWindowActive();

private:
    // The descriptor is rebuilt with the service's current URL each time, so every file address
    // points at this service.
    void Serve(const QList<Entry>& entries) {
        m_service->PutFile(QStringLiteral("updates/attendra.xml"), Descriptor(entries, m_service->Url()));
    }
    int Downloads() const;
    QStringList UpdaterArguments() const;
    // Everything under the temporary folder the downloads go to.
    QStringList TemporaryEntries() const;
    void OfferUpdate(const QByteArray& archive, const QJsonArray& faults = {});
    void UseProgramFolder(const QString& sFolder, const QString& sUpdater);

    std::unique_ptr<TestWebService> m_service;
    ProgramState m_state;
    ScriptedShell m_shell;
    FixedClock m_clock;
    // Built from m_shell and m_state, which are declared above it and so already exist when it is
    // constructed.
    ServiceClient m_client{m_shell, m_state};
    QDateTime m_lastCheck;
    QTimer m_timer;
    // Returned by the IsMainWindowActive hook; m_saves and m_closes count calls to the other two
    // hooks.
    bool m_active = true;
    int m_saves = 0;
    int m_closes = 0;
    QTemporaryDir m_program;
    QTemporaryDir m_temporary;
    // The temporary folder as it was before TMPDIR was redirected, for program folders that must
    // lie outside m_temporary.
    QString m_systemTemporary;
    std::unique_ptr<SoftwareUpdate> m_update;
};

void TestSoftwareUpdate::initTestCase() {
    m_service = std::make_unique<TestWebService>(QStringLiteral("update"));
    // Without the service every case would fail on its first request, so the whole class is
    // skipped instead.
    if (!m_service->Available())
        QSKIP("the test web service is not running");
    // A stand-in updater that writes down its arguments, one a line.
    QFile updater(m_program.filePath(QStringLiteral("attendra-updater")));
    QVERIFY(updater.open(QIODevice::WriteOnly));
    // The arguments go to arguments.new and are then moved into place, so a reader never sees a
    // half-written arguments file.
    updater.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.new\"\n"
                  "mv \"$(dirname \"$0\")/arguments.new\" \"$(dirname \"$0\")/arguments\"\n");
    updater.close();
    // Only the owner may run the updater; the not-executable case below builds its own updater
    // without this step.
    updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Installed: the folder's manifest lists what it holds.
    QVERIFY(WriteManifest(m_program.path()));
    // Downloads go where the test can see all that is written.
    m_systemTemporary = QDir::tempPath();
    // Set after tempPath was read, so m_systemTemporary keeps the original folder while every
    // later download sees m_temporary.
    qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
}

void TestSoftwareUpdate::init() {
    m_service->Reset();
    m_state = ProgramState();
    m_state.sUpdateURL = m_service->Url() + QStringLiteral("/updates/attendra.xml");
    m_state.sTrustedCAFile = m_service->CAFile();
    m_shell = ScriptedShell();
    // Every case starts as never checked, so a moved m_lastCheck can only come from the case
    // itself.
    m_lastCheck = kNeverChecked;
    m_active = true;
    m_saves = m_closes = 0;
    // Removes arguments left by an earlier case's updater, so an empty UpdaterArguments means
    // nothing was started in this case.
    QFile::remove(m_program.filePath(QStringLiteral("arguments")));
    UseProgramFolder(m_program.path(), m_program.filePath(QStringLiteral("attendra-updater")));
}

void TestSoftwareUpdate::UseProgramFolder(const QString& sFolder, const QString& sUpdater) {
    UpdateHooks hooks;
    hooks.IsMainWindowActive = [this] { return m_active; };
    hooks.SaveSettings = [this] { ++m_saves; };
    hooks.CloseMainWindow = [this] { ++m_closes; };
    // The old instance is destroyed before the new one is built, so the two never hold m_timer and
    // m_lastCheck at the same time.
    m_update.reset();
    m_update = std::make_unique<SoftwareUpdate>(
        m_shell, m_state, m_client, m_clock, m_lastCheck, m_timer, std::move(hooks),
        UpdaterLocation{sFolder + QStringLiteral("/attendra"), sUpdater});
}

void TestSoftwareUpdate::cleanup() {
    m_update.reset();
    // The folder is recreated rather than left removed, because TMPDIR still points at it for the
    // next case.
    QDir(m_temporary.path()).removeRecursively();
    QDir().mkpath(m_temporary.path());
}

QStringList TestSoftwareUpdate::TemporaryEntries() const {
    QStringList entries;
    // Hidden and system entries and all sub-folders are listed, so a leftover dot-file or an empty
    // private folder still shows.
    QDirIterator it(m_temporary.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

// A newer version whose file the service serves, answering the file's request with the faults.
void TestSoftwareUpdate::OfferUpdate(const QByteArray& archive, const QJsonArray& faults) {
    m_service->PutFile(QStringLiteral("files/update.tar.gz"), archive);
    Entry entry;
    // The descriptor's size matches the archive exactly, so only the faults can make the download
    // fail.
    entry.filesize = QString::number(archive.size());
    Serve({entry});
    // The descriptor's request takes the first, empty, fault.
    QJsonArray queue{QJsonObject()};
    // The given faults follow the empty one, so they apply to the file's request.
    for (const QJsonValue& fault : faults)
        queue.append(fault);
    m_service->QueueFaults(queue);
    // Answers the update prompt with OK, so DoUpdate goes on to the download.
    m_shell.updatePromptAnswers.enqueue(mrOk);
}

int TestSoftwareUpdate::Downloads() const {
    int count = 0;
    for (const QJsonObject& request : m_service->Requests())
        count += request.value(QStringLiteral("path")).toString().startsWith(QStringLiteral("/files/"));
    return count;
}

QStringList TestSoftwareUpdate::UpdaterArguments() const {
    QFile file(m_program.filePath(QStringLiteral("arguments")));
    // No file means the updater never ran, and that is reported as an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The script prints one argument a line, so splitting on newlines and skipping empty parts
    // gives back the argument list.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestSoftwareUpdate::versionComparisons_data() {
    QTest::addColumn<QString>("version1");
    QTest::addColumn<QString>("version2");
    QTest::addColumn<int>("order"); // -1 older, 0 equal, 1 newer
    QTest::newRow("2.4.10 > 2.4.6") << "2.4.10"
                                    << "2.4.6" << 1;
    QTest::newRow("2.5 > 2.4.6") << "2.5"
                                 << "2.4.6" << 1;
    QTest::newRow("2.4.6.1 = 2.4.0") << "2.4.6.1"
                                     << "2.4.0" << 0;
    QTest::newRow("3 > 2.99.99") << "3"
                                 << "2.99.99" << 1;
    // These rows show that an empty string, an empty part, a non-numeric part and a negative part
    // each compare as 0.
    QTest::newRow("empty = 0.0.0") << ""
                                   << "0.0.0" << 0;
    QTest::newRow("2..6 = 2.0.6") << "2..6"
                                  << "2.0.6" << 0;
    QTest::newRow("2.4.b = 2.4.0") << "2.4.b"
                                   << "2.4.0" << 0;
    QTest::newRow("2.4.-1 = 2.4") << "2.4.-1"
                                  << "2.4" << 0;
    QTest::newRow("1.9.9 < 2.0.0") << "1.9.9"
                                   << "2.0.0" << -1;
}

void TestSoftwareUpdate::versionComparisons() {
    QFETCH(QString, version1);
    QFETCH(QString, version2);
    QFETCH(int, order);
    // All five functions must agree with the single order column, so each row checks every one of
    // them.
    QCOMPARE(VersionEquals(version1, version2), order == 0);
    QCOMPARE(VersionGreaterThan(version1, version2), order > 0);
    QCOMPARE(VersionGreaterThanEqualTo(version1, version2), order >= 0);
    QCOMPARE(VersionLessThan(version1, version2), order < 0);
    QCOMPARE(VersionLessThanEqualTo(version1, version2), order <= 0);
}

void TestSoftwareUpdate::entryChoice_data() {
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("newversion"); // empty when nothing applies
    Entry newer;
    // Each variant copies newer and changes one field, so a row's outcome follows from that field
    // alone.
    Entry tooNew = newer;
    tooNew.target = QStringLiteral("2.5.0");
    Entry anyTarget = newer;
    anyTarget.target = QString();
    Entry emptyVersion = newer;
    emptyVersion.version = QStringLiteral("");
    Entry sameVersion = newer;
    sameVersion.version = QStringLiteral("2.4.6");
    Entry emptyFile = newer;
    emptyFile.filesize = QStringLiteral("0");
    Entry noFile = newer;
    noFile.bFile = false;
    Entry later = newer;
    later.version = QStringLiteral("2.6.0");
    QTest::newRow("newer") << QList<Entry>{newer} << "2.5.0";
    // A target above the installed 2.4.6 rules the entry out.
    QTest::newRow("target 2.5.0") << QList<Entry>{tooNew} << "";
    Entry sameTarget = newer;
    sameTarget.target = QStringLiteral("2.4.6");
    QTest::newRow("target equal to the installed version") << QList<Entry>{sameTarget} << "2.5.0";
    QTest::newRow("target without string") << QList<Entry>{anyTarget} << "2.5.0";
    QTest::newRow("empty version") << QList<Entry>{emptyVersion} << "";
    QTest::newRow("same version") << QList<Entry>{sameVersion} << "";
    QTest::newRow("file size 0") << QList<Entry>{emptyFile} << "";
    QTest::newRow("no file") << QList<Entry>{noFile} << "";
    // tooNew is skipped and newer is taken even though later is 2.6.0, so the first applicable
    // entry wins, not the highest version.
    QTest::newRow("first applicable wins") << QList<Entry>{tooNew, newer, later} << "2.5.0";
}

void TestSoftwareUpdate::entryChoice() {
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, newversion);
    Serve(entries);
    QString url, filename, found;
    qint64 filesize = 0;
    // A non-silent check against the installed version 2.4.6; the out-parameters are read below
    // only when it returns true.
    const bool result =
        m_update->CheckForUpdate(false, QStringLiteral("2.4.6"), url, filename, found, filesize);
    QCOMPARE(result, !newversion.isEmpty());
    // Finding a newer version and finding nothing both move the last-check time and save settings
    // once.
    QCOMPARE(m_lastCheck, m_clock.now());
    QCOMPARE(m_saves, 1);
    if (result) {
        QCOMPARE(found, newversion);
        QCOMPARE(url, m_service->Url() + QStringLiteral("/files/update.tar.gz"));
        // 10 is the Entry default filesize.
        QCOMPARE(filesize, qint64(10));
        QCOMPARE(m_shell.LastStatus(), QStringLiteral("There is a newer version available."));
        QVERIFY(m_shell.boxes.isEmpty());
        return;
    }
    QCOMPARE(m_shell.boxes.size(), 1);
    QCOMPARE(m_shell.boxes.first().caption, QStringLiteral("No update"));
    QCOMPARE(m_shell.boxes.first().text, QStringLiteral("You have the latest version of Attendra"));
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("You have the latest version."));
}

void TestSoftwareUpdate::descriptorWithoutPlatformStillMovesLastCheck() {
    // The entries sit under MSWindows, so the Linux reader finds no element for its platform.
    m_service->PutFile(QStringLiteral("updates/attendra.xml"),
                       Descriptor({Entry()}, m_service->Url(), "MSWindows"));
    QString url, filename, newversion;
    qint64 filesize = 0;
    QVERIFY(!m_update->CheckForUpdate(false, QStringLiteral("2.4.6"), url, filename, newversion, filesize));
    QVERIFY(m_shell.boxes.isEmpty());
    // No box and no closing message: the status stays at the opening text, yet the check still
    // counts as done.
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Checking for Attendra updates..."));
    QCOMPARE(m_lastCheck, m_clock.now());
    QCOMPARE(m_saves, 1);
}

void TestSoftwareUpdate::failedChecks_data() {
    QTest::addColumn<QByteArray>("descriptor"); // empty: none served
    QTest::addColumn<bool>("connectTimeOut");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QString>("box"); // empty: none
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("lastCheckMoves");
    const QString sTryLater = QStringLiteral("Unable to update right now. Please try later.");
    const QByteArray badSize =
        QByteArrayLiteral("<a><Linux><u><target/><version string=\"2.5\"/><file filesize=\"12x\" url=\"u\" "
                          "filename=\"f\"/></u></Linux></a>");
    QTest::newRow("unreadable, asked")
        << QByteArray("<a><Linux>") << false << false << sTryLater << QString() << false;
    // A silent check hits the same failure but shows no box and leaves only the opening status.
    QTest::newRow("unreadable, silent") << QByteArray("<a><Linux>") << false << true << QString()
                                        << "Checking for Attendra updates..." << false;
    // Building a document this deep takes minutes.
    QTest::newRow("nested 60,000 deep")
        << ("<a><Linux>" + TestWebService::Nested(60000) + "</Linux></a>").toUtf8() << false << false
        << sTryLater << QString() << false;
    // The document parses, so the last check moves, but '12x' as filesize fails the check and the
    // conversion error appears in the status.
    QTest::newRow("size not a number") << badSize << false << false << sTryLater
                                       << "Update check failed. '12x' is not a valid integer value" << true;
    QTest::newRow("missing, silent") << QByteArray() << false << true << QString()
                                     << "Update check failed. HTTP/1.1 404 Not Found" << false;
    // The descriptor is fetched from the service's "silent" endpoint, which ends in a connect
    // time-out here.
    QTest::newRow("no connection, asked")
        << QByteArray() << true << false
        << "Unable to connect to the web server. Please check your Internet service or try again later."
        << "Update check failed. Connect timeout." << false;
}

void TestSoftwareUpdate::failedChecks() {
    QFETCH(QByteArray, descriptor);
    QFETCH(bool, connectTimeOut);
    QFETCH(bool, silent);
    QFETCH(QString, box);
    QFETCH(QString, status);
    QFETCH(bool, lastCheckMoves);
    if (!descriptor.isEmpty())
        m_service->PutFile(QStringLiteral("updates/attendra.xml"), descriptor);
    if (connectTimeOut)
        m_state.sUpdateURL =
            m_service->Url(QStringLiteral("silent")) + QStringLiteral("/updates/attendra.xml");
    QString url, filename, newversion;
    qint64 filesize = 0;
    QVERIFY(!m_update->CheckForUpdate(silent, QStringLiteral("2.4.6"), url, filename, newversion, filesize));
    QCOMPARE(m_shell.boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(m_shell.boxes.first().text, box);
        QCOMPARE(m_shell.boxes.first().caption, QStringLiteral("Update failure"));
    }
    // An empty status column leaves the status unchecked.
    if (!status.isEmpty())
        QCOMPARE(m_shell.LastStatus(), status);
    // Only a failure after the descriptor was read moves the last check; network and parse
    // failures leave kNeverChecked.
    QCOMPARE(m_lastCheck, lastCheckMoves ? m_clock.now() : kNeverChecked);
}

void TestSoftwareUpdate::update_data() {
    QTest::addColumn<QString>("filename");
    QTest::addColumn<int>("sizeDelta");  // the descriptor's size minus the file's
    QTest::addColumn<QString>("sha256"); // "good", "GOOD" (in capitals), "bad" or empty for none
    QTest::addColumn<bool>("fetched");
    QTest::addColumn<bool>("started");
    const QString name = QStringLiteral("attendra-2.5.0.tar.gz");
    QTest::newRow("plain name") << name << 0 << "" << true << true;
    QTest::newRow("right sha256") << name << 0 << "good" << true << true;
    QTest::newRow("sha256 in capitals") << name << 0 << "GOOD" << true << true;
    QTest::newRow("wrong sha256") << name << 0 << "bad" << true << false;
    // A delta of 1 means the descriptor claims 3001 bytes for a 3000-byte file, so the download
    // ends one byte short.
    QTest::newRow("one byte short") << name << 1 << "" << true << false;
    // A delta of -1 means the descriptor claims 2999 bytes, so the file runs one byte over.
    QTest::newRow("one byte over") << name << -1 << "" << true << false;
    // A name that could lead out of the private folder is refused before anything is fetched.
    QTest::newRow("parent folder") << "../escaped" << 0 << "" << false << false;
    QTest::newRow("through a sub-folder") << "a/../../escaped" << 0 << "" << false << false;
    QTest::newRow("absolute path") << "/tmp/x" << 0 << "" << false << false;
    QTest::newRow("sub-folder") << "a/b" << 0 << "" << false << false;
    QTest::newRow("backslash") << "sub\\folder" << 0 << "" << false << false;
    QTest::newRow("hidden") << ".hidden" << 0 << "" << false << false;
    QTest::newRow("dot dot") << ".." << 0 << "" << false << false;
    QTest::newRow("control character") << QStringLiteral("a\u007fb") << 0 << "" << false << false;
}

void TestSoftwareUpdate::update() {
    QFETCH(QString, filename);
    QFETCH(int, sizeDelta);
    QFETCH(QString, sha256);
    QFETCH(bool, fetched);
    QFETCH(bool, started);
    // Only the archive's exact size and hash matter here.
    const QByteArray archive = QByteArray(3000, 'u');
    m_service->PutFile(QStringLiteral("files/update.tar.gz"), archive);
    Entry entry;
    entry.filename = filename;
    entry.filesize = QString::number(archive.size() + sizeDelta);
    if (!sha256.isEmpty())
        entry.sha256 = QString::fromLatin1(sha256.compare(QLatin1String("good"), Qt::CaseInsensitive) == 0
                                               ? Sha256(archive)
                                               : Sha256("other"));
    if (sha256 == QLatin1String("GOOD"))
        entry.sha256 = entry.sha256.toUpper();
    Serve({entry});
    m_shell.updatePromptAnswers.enqueue(mrOk);

    m_update->DoUpdate(true);

    // Every row gets exactly one prompt, even a refused name, so the name is judged after the
    // prompt is answered.
    QCOMPARE(m_shell.updatePromptRequests.size(), 1);
    QCOMPARE(m_closes, started ? 1 : 0);
    QCOMPARE(Downloads(), fetched ? 1 : 0);
    if (!started) {
        QCOMPARE(m_shell.LastStatus(), kDownloadFailed);
        // Nothing is kept, inside the private folder or beside it.
        QCOMPARE(TemporaryEntries(), QStringList());
        // The wait gives a wrongly started updater time to write its arguments before the check
        // below.
        QTest::qWait(200);
        QVERIFY(UpdaterArguments().isEmpty());
        return;
    }
    const UpdatePromptRequest& prompt = m_shell.updatePromptRequests.first();
    QCOMPARE(prompt.sCaption, QStringLiteral("Attendra Update"));
    QCOMPARE(prompt.sPrompt1, QStringLiteral("There is a new version of Attendra available."));
    QCOMPARE(prompt.sPrompt2,
             QStringLiteral("Would you like to update from version 2.4.6 to version 2.5.0?"));
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Download complete."));
    // QTRY polls because the updater is a separate process that may finish after DoUpdate returns.
    QTRY_COMPARE(UpdaterArguments().size(), 6);
    const QStringList arguments = UpdaterArguments();
    // The arguments are the program path, this process's id, the downloaded file, the program
    // folder with a trailing slash, then "go" and "true".
    QCOMPARE(arguments.at(0), m_program.filePath(QStringLiteral("attendra")));
    QCOMPARE(arguments.at(1), QString::number(QCoreApplication::applicationPid()));
    QCOMPARE(arguments.at(3), m_program.path() + QLatin1Char('/'));
    QCOMPARE(arguments.mid(4), QStringList({"go", "true"}));
    // The download sits under its own name in a folder only this user may enter.
    const QFileInfo download(arguments.at(2));
    QCOMPARE(download.fileName(), filename);
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QVERIFY(!(QFileInfo(download.absolutePath()).permissions() & others));
    QFile file(download.absoluteFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), archive);
    // The private folder lies inside m_temporary, so TMPDIR decided where it went.
    QVERIFY(download.absolutePath().startsWith(m_temporary.path() + QLatin1Char('/')));
}

// A program that neither TLS nor a checksum vouches for is not even fetched.
void TestSoftwareUpdate::plainHttpDownloadWithoutChecksumIsRefused() {
    Entry entry;
    // No sha256 is set, so only TLS could vouch for the file, and bPlainHttp takes that away.
    entry.filesize = QStringLiteral("3000");
    entry.bPlainHttp = true;
    Serve({entry});
    m_shell.updatePromptAnswers.enqueue(mrOk);

    m_update->DoUpdate(true);

    QCOMPARE(m_closes, 0);
    QCOMPARE(m_shell.LastStatus(), kDownloadFailed);
    QVERIFY(m_shell.boxes.isEmpty());
    QVERIFY(UpdaterArguments().isEmpty());
}

// A descriptor that TLS does not vouch for names nothing, even when it could be read.
void TestSoftwareUpdate::descriptorOverPlainHttpIsRefused() {
    Serve({Entry()});
    // Requests stays empty below, so the http URL is refused before anything is sent.
    m_state.sUpdateURL = m_service->Url(QStringLiteral("plain")) + QStringLiteral("/updates/attendra.xml");
    QString url, filename, newversion;
    qint64 filesize = 0;
    QVERIFY(!m_update->CheckForUpdate(false, QStringLiteral("2.4.6"), url, filename, newversion, filesize));
    QVERIFY(m_service->Requests().isEmpty());
    QCOMPARE(m_shell.boxes.size(), 1);
    QCOMPARE(m_shell.boxes.first().caption, QStringLiteral("Update failure"));
    QCOMPARE(m_shell.boxes.first().text, QStringLiteral("Unable to update right now. Please try later."));
    QCOMPARE(m_shell.LastStatus(),
             QStringLiteral("Update check failed. The update descriptor must come over https: ") +
                 m_state.sUpdateURL);
    // The descriptor was refused before it was read, so the last check stays put.
    QCOMPARE(m_lastCheck, kNeverChecked);
}

void TestSoftwareUpdate::downloadLimits_data() {
    QTest::addColumn<int>("filesize");   // what the descriptor says
    QTest::addColumn<double>("trickle"); // seconds between two bytes of the file
    QTest::addColumn<QString>("box");    // empty: none
    // Without the stop at filesize + 1, the deadline would end it, with a box.
    QTest::newRow("larger than the descriptor says") << 10 << 0.01 << QString();
    // Each byte comes well within the read time-out; only the deadline ends it.
    QTest::newRow("too slow") << 3000 << 0.02 << "The transfer did not end in time.";
}

void TestSoftwareUpdate::downloadLimits() {
    QFETCH(int, filesize);
    QFETCH(double, trickle);
    QFETCH(QString, box);
    // The trickle fault lands on the file's request, because OfferUpdate queues an empty fault for
    // the descriptor first.
    OfferUpdate(QByteArray(3000, 'u'), {QJsonObject{{"trickle", trickle}}});
    Entry entry;
    entry.filesize = QString::number(filesize);
    // Serving again replaces OfferUpdate's descriptor with one that states this row's filesize.
    Serve({entry});
    m_update->SetDownloadDeadline(3000);

    m_update->DoUpdate(false);

    QCOMPARE(Downloads(), 1);
    QCOMPARE(m_closes, 0);
    QCOMPARE(m_shell.boxes.size(), box.isEmpty() ? 0 : 1);
    if (box.isEmpty())
        QCOMPARE(m_shell.LastStatus(), kDownloadFailed);
    else
        QCOMPARE(m_shell.boxes.first().text, box);
    // Even an aborted transfer leaves nothing in the temporary folder.
    QCOMPARE(TemporaryEntries(), QStringList());
}

// Run from a folder the updater did not install (a build tree, a download folder, the home
// folder), the program offers nothing to the updater and fetches nothing.
void TestSoftwareUpdate::copyNotInstalledByTheUpdater_data() {
    QTest::addColumn<QString>("spoil"); // what is done to an installed folder
    QTest::addColumn<QString>("why");
    QTest::newRow("no manifest") << "no manifest"
                                 << "has no attendra.manifest.";
    QTest::newRow("one extra file") << "extra file"
                                    << "holds notes.txt, which its attendra.manifest does not list.";
    QTest::newRow("a build tree") << "build tree"
                                  << "is a build tree.";
}

void TestSoftwareUpdate::copyNotInstalledByTheUpdater() {
    QFETCH(QString, spoil);
    QFETCH(QString, why);
    // Made under the original temporary folder, so its files never show in TemporaryEntries.
    QTemporaryDir folder(m_systemTemporary + QStringLiteral("/attendra-program-XXXXXX"));
    const QString sUpdater = m_program.filePath(QStringLiteral("attendra-updater"));
    // The script updater is copied in before the manifest is written, so the manifest lists it.
    QVERIFY(QFile::copy(sUpdater, folder.filePath(QStringLiteral("attendra-updater"))));
    QVERIFY(WriteManifest(folder.path()));
    if (spoil == QLatin1String("no manifest"))
        QVERIFY(QFile::remove(folder.filePath(kManifestName)));
    const QString sSpoiler =
        spoil == QLatin1String("build tree") ? QStringLiteral("CMakeCache.txt") : QStringLiteral("notes.txt");
    // In the extra-file row notes.txt is created after the manifest, so the manifest does not list
    // it.
    if (spoil != QLatin1String("no manifest")) {
        QFile file(folder.filePath(sSpoiler));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (spoil == QLatin1String("build tree"))
        QVERIFY(WriteManifest(folder.path()));
    UseProgramFolder(folder.path(), folder.filePath(QStringLiteral("attendra-updater")));
    OfferUpdate(QByteArray(3000, 'u'));

    m_update->DoUpdate(true);

    QCOMPARE(m_closes, 0);
    // Nothing is fetched, so the folder is checked before the download.
    QCOMPARE(Downloads(), 0);
    QCOMPARE(m_shell.boxes.size(), 1);
    QCOMPARE(
        m_shell.boxes.first().text,
        QStringLiteral(
            "This copy of Attendra was not installed with its updater; install the new version by hand."));
    QCOMPARE(m_shell.LastStatus(),
             QStringLiteral("Update not installed. ") + folder.path() + QLatin1Char(' ') + why);
    // The reason also goes to the log, not only to the status bar.
    QVERIFY(m_shell.statuses.constLast().logged);
    QCOMPARE(TemporaryEntries(), QStringList());
}

void TestSoftwareUpdate::updaterThatCannotStartKeepsTheProgram_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << false << "it does not exist.";
    QTest::newRow("not executable") << true << "it is not executable.";
}

void TestSoftwareUpdate::updaterThatCannotStartKeepsTheProgram() {
    QFETCH(bool, present);
    QFETCH(QString, why);
    QTemporaryDir folder(m_systemTemporary + QStringLiteral("/attendra-program-XXXXXX"));
    const QString sUpdater = folder.filePath(QStringLiteral("attendra-updater"));
    if (present) {
        QFile file(sUpdater);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written with content but never given execute permission, unlike the updater made in
        // initTestCase.
        file.write("#!/bin/sh\n");
    }
    QVERIFY(WriteManifest(folder.path()));
    UseProgramFolder(folder.path(), sUpdater);
    OfferUpdate(QByteArray(3000, 'u'));

    m_update->DoUpdate(true);

    // Here the download happens before the updater is found unusable, unlike with an uninstalled
    // copy.
    QCOMPARE(Downloads(), 1);
    QCOMPARE(m_closes, 0);
    QCOMPARE(m_shell.boxes.size(), 1);
    QCOMPARE(m_shell.boxes.first().text,
             QStringLiteral("The updater could not be started, so the update was not installed."));
    QCOMPARE(m_shell.boxes.first().caption, QStringLiteral("Update failure"));
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Update not installed. The updater ") + sUpdater +
                                       QStringLiteral(" could not be started: ") + why);
    QVERIFY(m_shell.statuses.constLast().logged);
    QCOMPARE(TemporaryEntries(), QStringList());
}

// A timer tick while the first update waits for the service starts no second one.
void TestSoftwareUpdate::secondUpdateWaitsForTheFirst() {
    Serve({Entry()});
    // The descriptor's answer is held back by a delay of 1, so the timer below fires while the
    // first DoUpdate still waits.
    m_service->QueueFaults(QJsonArray{QJsonObject{{"delay", 1}}});
    m_shell.updatePromptAnswers.enqueue(mrCancel);
    // A second answer is queued so that a second prompt, if one were shown, would not stall the
    // test.
    m_shell.updatePromptAnswers.enqueue(mrCancel);
    QTimer::singleShot(200, this, [this] { m_update->DoUpdate(true); });

    m_update->DoUpdate(true);

    // One request and one prompt show that the tick started nothing.
    QCOMPARE(m_service->Requests().size(), 1);
    QCOMPARE(m_shell.updatePromptRequests.size(), 1);
}

void TestSoftwareUpdate::remindMeLaterDownloadsNothing() {
    Serve({Entry()});
    m_shell.updatePromptAnswers.enqueue(mrCancel);
    m_update->DoUpdate(false);
    // Cancel at the prompt ends the update with this status before any download.
    QCOMPARE(m_shell.LastStatus(), QStringLiteral("Update aborted."));
    QCOMPARE(Downloads(), 0);
    QCOMPARE(m_closes, 0);
}

void TestSoftwareUpdate::timerActsOnlyWhileMainWindowActive() {
    // An empty descriptor, so a check that does run finds nothing to offer.
    Serve({});
    QCOMPARE(m_timer.interval(), 1500);
    m_active = false;
    m_update->tmrUpdateCheckTimer();
    // While the window is inactive, the tick changes nothing and asks the service nothing.
    QCOMPARE(m_timer.interval(), 1500);
    QVERIFY(m_service->Requests().isEmpty());

    m_active = true;
    m_update->tmrUpdateCheckTimer();
    // After a check the interval becomes 86,400,000 ms, one day.
    QCOMPARE(m_timer.interval(), 86400000);
    QCOMPARE(m_service->Requests().size(), 1);
    QCOMPARE(m_lastCheck, m_clock.now());

    // Checked less than a day ago: the next tick asks nobody.
    m_clock.AddSecs(86000);
    // 86,000 s is less than the 86,400 s of a day, so no request is sent.
    m_update->tmrUpdateCheckTimer();
    QCOMPARE(m_service->Requests().size(), 1);
    m_clock.AddSecs(500);
    // 86,000 + 500 = 86,500 s is past a day, so this tick checks again.
    m_update->tmrUpdateCheckTimer();
    QCOMPARE(m_service->Requests().size(), 2);
}

QTEST_GUILESS_MAIN(TestSoftwareUpdate)
#include "tst_softwareupdate.moc"
