/*
 * Exercises AttendanceExport::DoExportCSV and AppendCsvField against in-memory EventTables, a
 * FakeServer for the sync step, and a ScriptedShell whose queued answers reply to the dialogs in
 * order. init loads fresh tables, adds events E1 and E2 one day apart and selects E1, so each
 * export covers E1's attendance only. An export first asks the sync question, then shows the box
 * that follows it, then asks the overwrite question if the chosen file already exists;
 * saveFileAnswers supplies the chosen path. The tests compare the written bytes with a header plus
 * one CRLF line per checked-in E1 attendee, and check status text, message boxes and what is left
 * on disk.
 */
#include "EventTables.h"
#include "FakeServer.h"
#include "core/ProgramState.h"
#include "reports/AttendanceCsv.h"
#include "reports/AttendanceExport.h"
#include "tracking/TrackingDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Exact header bytes, including the blanks before CheckIn and CheckOut and the CRLF ending; every
// expected file begins with it unless the table has no rows at all.
const QByteArray kHeader = "Name,MemberID,Invitation Date, CheckIn Time, CheckOut Time\r\n";
const QDate kDay(2026, 3, 14);

// Times are day counts with the time of day as the fraction, so 0.5 is noon and Noon() + 0.1 is 2
// h 24 min later.
double Noon() {
    return DateToDayCount(kDay) + 0.5;
}

// Formats a UTC time the way the export writes it, after conversion to local time, so the
// expectations hold in any time zone.
QByteArray LocalText(double dtUtc) {
    return DateTimeToDisplayString(UTCDateTimeToLocalDateTime(dtUtc)).toUtf8();
}

QByteArray ReadAll(const QString& sPath) {
    QFile file(sPath);
    // "<missing>" tells an absent file apart from an empty one, which the emptyTableGivesEmptyFile
    // and fileChoice checks need.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& sPath, const QByteArray& bytes) {
    QFile file(sPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every name under a folder, with each file's content.
QStringList Snapshot(const QString& sFolder) {
    QStringList entries;
    QDirIterator it(sFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString sName = QDir(sFolder).relativeFilePath(entry.filePath());
        entries << (entry.isDir() ? sName + QLatin1Char('/')
                                  : sName + QLatin1Char('=') + ReadAll(entry.filePath()));
    }
    entries.sort();
    return entries;
}

// Files may grow only to `bytes` while this lives; a longer write fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // The limit in force before, put back by the destructor.
    rlimit m_before{};
    void (*m_oldHandler)(int);
};
} // namespace

class TestAttendanceExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void csvField_data();
    void csvField();
    void csvFieldQuotedWhereverTheMarkIs();
    void linesFollowTheLookUpRules();
    void cardlessAttendeeTakesNoOneElsesInvitation();
    void secondExportSeesChangedInvitations();
    void largeEventKeepsEveryLineInOrder();
    void headerOnlyWithOtherEventsRows();
    void emptyTableGivesEmptyFile();
    void syncQuestion_data();
    void syncQuestion();
    void fileChoice_data();
    void fileChoice();
    void failedWriteKeepsExistingFile_data();
    void failedWriteKeepsExistingFile();
    void targetThatCannotBeWritten_data();
    void targetThatCannotBeWritten();

private:
    // Records are added through clones so that the list's own cursor, index and filter, checked in
    // linesFollowTheLookUpRules, stay as they are.
    void AddAttendance(const QVariantMap& fields) { AddRecord(*m_tables->dm.cdsAttendance.Clone(), fields); }
    void AddInvitation(const QVariantMap& fields) { AddRecord(*m_tables->dm.cdsInvitations.Clone(), fields); }
    void SelectEvent(const QString& sEventID) {
        QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", sEventID, LocateMode::Exact));
    }
    // The output file lives in the tables' folder, where failedWriteKeepsExistingFile looks for
    // leftover files.
    QString Target() const { return m_tables->dir.filePath(QStringLiteral("out.csv")); }
    // Answers Cancel to the sync question and saves to Target().
    void ExportSkippingSync();

    // Owned raw pointers, created in init and deleted in cleanup.
    EventTables* m_tables = nullptr;
    ProgramState m_state;
    TrackingScreen m_screen;
    TrackingDisplay* m_display = nullptr;
    FakeServer m_server;
    AttendanceExport* m_export = nullptr;
};

void TestAttendanceExport::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    // These members outlive each test, so they are reset by assignment rather than rebuilt.
    m_state = ProgramState();
    m_server = FakeServer();
    m_screen.Update([](TrackingScreenState& s) { s = TrackingScreenState(); });
    m_display = new TrackingDisplay(m_screen, m_state);
    m_export = new AttendanceExport(m_tables->dm, m_state, m_tables->shell, m_server, *m_display);
    m_tables->AddEvent("E1", "Open house", kDay, {});
    m_tables->AddEvent("E2", "Meeting", kDay.addDays(1), {});
    SelectEvent("E1");
}

void TestAttendanceExport::cleanup() {
    // The export goes first and the tables last, because the export was built on the display and
    // on the tables' dm and shell.
    delete m_export;
    delete m_display;
    delete m_tables;
}

void TestAttendanceExport::ExportSkippingSync() {
    // Only the sync answer is queued; the file does not exist yet, so no overwrite question
    // follows.
    m_tables->shell.QueueAnswer(mrCancel);
    m_tables->shell.saveFileAnswers.enqueue(Target());
    m_export->DoExportCSV();
}

// A comma, quote, CR or LF makes a field quoted with inner quotes doubled; a leading =, +, -, @,
// tab or CR earns an apostrophe, while a leading apostrophe or blank does not.
void TestAttendanceExport::csvField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "Ann Lee"
                           << "Ann Lee";
    QTest::newRow("apostrophes stay") << "'M100'"
                                      << "'M100'";
    QTest::newRow("leading blank stays") << " CheckIn Time"
                                         << " CheckIn Time";
    QTest::newRow("comma") << "Lee, Ann"
                           << "\"Lee, Ann\"";
    QTest::newRow("quote doubled") << "Al \"Ace\" Ray"
                                   << "\"Al \"\"Ace\"\" Ray\"";
    QTest::newRow("line break") << "two\r\nlines"
                                << "\"two\r\nlines\"";
    QTest::newRow("line feed") << "two\nlines"
                               << "\"two\nlines\"";
    // A spreadsheet reads these as formulas: an apostrophe makes them text.
    QTest::newRow("equals sign") << "=HYPERLINK(\"x\")"
                                 << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("plus") << "+1 555"
                          << "'+1 555";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at sign") << "@SUM(A1)"
                             << "'@SUM(A1)";
    QTest::newRow("tab") << "\tx"
                         << "'\tx";
    // Both rules apply here: the leading CR earns the apostrophe and the CR itself makes the field
    // quoted around it.
    QTest::newRow("carriage return") << "\r=1"
                                     << "\"'\r=1\"";
    // Only the first character decides; signs further in change nothing.
    QTest::newRow("sign inside stays") << "Ann-Marie = A+"
                                       << "Ann-Marie = A+";
}

void TestAttendanceExport::csvField() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    // The field is appended after existing text, which must come through untouched.
    std::string line = "x,";
    AppendCsvField(line, text.toUtf8());
    QCOMPARE(QString::fromStdString(line), "x," + written);
}

// Fields are scanned many bytes at a time: a mark at any place of a text of any length is seen.
void TestAttendanceExport::csvFieldQuotedWhereverTheMarkIs() {
    // Every length from 1 to 40 and every position is tried, so a mark in a short text, in the
    // middle or in a tail left over after a full scan is each covered.
    for (int size = 1; size <= 40; ++size) {
        const std::string plain(size_t(size), 'a');
        std::string line;
        AppendCsvField(line, QByteArrayView(plain.data(), size));
        // A text with no mark is copied unchanged.
        QCOMPARE(line, plain);
        for (int at = 0; at < size; ++at) {
            for (const char mark : {',', '"', '\r', '\n'}) {
                std::string text = plain;
                text[size_t(at)] = mark;
                line.clear();
                AppendCsvField(line, QByteArrayView(text.data(), size));
                const bool quoted = line.size() >= 2 && line.front() == '"' && line.back() == '"';
                QVERIFY2(
                    quoted,
                    qPrintable(QStringLiteral("size %1, mark %2 at %3").arg(size).arg(int(mark)).arg(at)));
            }
        }
    }
}

void TestAttendanceExport::linesFollowTheLookUpRules() {
    const double in = Noon();
    const double out = Noon() + 0.1;
    // The UTC instant of local midnight on kDay, used to check how a check-in with no time of day
    // is written.
    const double localMidnightUtc = LocalDateTimeToUTCDateTime(DateToDayCount(kDay));
    // Another event's invitation comes first and must never be taken.
    AddInvitation(
        {{"EventID", "E2"}, {"CardSN", "B000000014"}, {"ExternalID", "OTHER"}, {"RegistrationDate", "x"}});
    // Ann's card invitation: her member ID M100 wins over it, as her expected line shows.
    AddInvitation(
        {{"EventID", "E1"}, {"CardSN", "A000000007"}, {"ExternalID", "M1"}, {"RegistrationDate", "by card"}});
    // Found by member ID only, since it has no card or e-mail address.
    AddInvitation({{"EventID", "E1"}, {"ExternalID", "M100"}, {"RegistrationDate", "1/2/2026"}});
    AddInvitation({{"EventID", "E1"},
                   {"CardSN", "B000000014"},
                   {"ExternalID", "M200"},
                   {"RegistrationDate", "2/3/2026"}});
    AddInvitation({{"EventID", "E1"},
                   {"EmailAddress", "cy@example.com"},
                   {"ExternalID", "M300"},
                   {"RegistrationDate", "3/4/2026"}});
    // Dee's card differs from this one only in letter case, and her line shows no match, so card
    // numbers compare by exact case.
    AddInvitation({{"EventID", "E1"},
                   {"CardSN", "C000000021"},
                   {"ExternalID", "M400"},
                   {"RegistrationDate", "4/4/2026"}});
    // Deleted invitations are skipped, so Dan's line has Unknown for both.
    AddInvitation({{"EventID", "E1"},
                   {"CardSN", "D000000028"},
                   {"ExternalID", "M450"},
                   {"RegistrationDate", "deleted"},
                   {"Deleted", true}});
    // The first invitation by card has no member ID or date: the e-mail rule supplies both.
    AddInvitation({{"EventID", "E1"}, {"CardSN", "E000000035"}});
    AddInvitation({{"EventID", "E1"},
                   {"EmailAddress", "FAY@x.test"},
                   {"ExternalID", "M500"},
                   {"RegistrationDate", "5/5/2026"}});

    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Ann"},
                   {"LastName", "Lee"},
                   {"ExternalID", "M100"},
                   {"CardSN", "A000000007"},
                   {"UTCCheckIn", in},
                   {"UTCCheckOut", out}});
    // Bob has no last name, so his name is written as Unknown; with no check-out, that field is
    // Unknown too.
    AddAttendance({{"EventID", "E1"}, {"FirstName", "Bob"}, {"CardSN", "B000000014"}, {"UTCCheckIn", in}});
    // E-mail addresses match regardless of case, and the comma in the last name makes the name
    // field quoted.
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Cy"},
                   {"LastName", "Lee, Jr."},
                   {"EmailAddress", "CY@Example.com"},
                   {"UTCCheckIn", in},
                   {"UTCCheckOut", out}});
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Dee"},
                   {"LastName", "Fox"},
                   {"CardSN", "c000000021"},
                   {"UTCCheckIn", in},
                   {"UTCCheckOut", out}});
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Dan"},
                   {"LastName", "Ray"},
                   {"CardSN", "D000000028"},
                   {"UTCCheckIn", in},
                   {"UTCCheckOut", out}});
    // No check-in, so no line; the E2 row after it has no line because E2 is not selected.
    AddAttendance({{"EventID", "E1"}, {"FirstName", "Never"}, {"LastName", "In"}, {"CardSN", "F000000042"}});
    AddAttendance({{"EventID", "E2"}, {"FirstName", "Other"}, {"LastName", "Event"}, {"UTCCheckIn", in}});
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Fay"},
                   {"LastName", "Gold"},
                   {"CardSN", "E000000035"},
                   {"EmailAddress", "fay@x.test"},
                   {"UTCCheckIn", in},
                   {"UTCCheckOut", out}});
    // Non-ASCII names are written as UTF-8, and a check-in at local midnight is written as the
    // date alone.
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Zoë"},
                   {"LastName", "Été"},
                   {"EmailAddress", "zoe@x.test"},
                   {"UTCCheckIn", localMidnightUtc},
                   {"UTCCheckOut", out}});
    // The list's own row, order and filter must survive the export.
    Table& list = m_tables->dm.cdsAttendance;
    // Although the list is ordered by LastName, the lines follow the order the rows were added.
    list.SetIndexName(QStringLiteral("LastName"), true);
    QVERIFY(list.Locate("FirstName", QStringLiteral("Dee"), LocateMode::Exact));

    ExportSkippingSync();

    const QByteArray sIn = LocalText(in), sOut = LocalText(out);
    const QByteArray midnight = QLocale::system().toString(kDay, QLocale::ShortFormat).toUtf8();
    QCOMPARE(LocalText(localMidnightUtc), midnight);
    // Member IDs are written inside apostrophes, and a missing name, ID, date or check-out becomes
    // Unknown.
    const QByteArray expected = kHeader +                                                //
                                "Ann Lee,'M100',1/2/2026," + sIn + "," + sOut + "\r\n" + //
                                "Unknown,'M200',2/3/2026," + sIn + ",Unknown\r\n" +      //
                                "\"Cy Lee, Jr.\",'M300',3/4/2026," + sIn + "," + sOut + "\r\n" +
                                "Dee Fox,Unknown,Unknown," + sIn + "," + sOut + "\r\n" + //
                                "Dan Ray,Unknown,Unknown," + sIn + "," + sOut + "\r\n" + //
                                "Fay Gold,'M500',5/5/2026," + sIn + "," + sOut + "\r\n" +
                                "Zo\xC3\xAB \xC3\x89t\xC3\xA9,Unknown,Unknown," + midnight + "," + sOut +
                                "\r\n";
    QCOMPARE(ReadAll(Target()), expected);
    QCOMPARE(m_tables->shell.LastStatus(), QStringLiteral("Created CSV."));
    QCOMPARE(list.FieldByName("FirstName").AsString(), QStringLiteral("Dee"));
    QCOMPARE(list.IndexName(), QStringLiteral("LastName"));
    // Eight of the nine rows added belong to E1, so the list's filter is still in place.
    QCOMPARE(list.RecordCount(), 8);
}

// "None" marks every invitee without a card: it never matches another one's invitation.
void TestAttendanceExport::cardlessAttendeeTakesNoOneElsesInvitation() {
    AddInvitation({{"EventID", "E1"}, {"CardSN", "None"}, {"ExternalID", "M1"}, {"RegistrationDate", "d1"}});
    AddInvitation({{"EventID", "E1"}, {"CardSN", "None"}, {"ExternalID", "M2"}, {"RegistrationDate", "d2"}});
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Ann"},
                   {"LastName", "Lee"},
                   {"CardSN", "None"},
                   {"ExternalID", "M2"},
                   {"UTCCheckIn", Noon()}});
    // Bo has no member ID, so the shared "None" card gives him neither M1 nor M2.
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Bo"},
                   {"LastName", "Ng"},
                   {"CardSN", "None"},
                   {"UTCCheckIn", Noon()}});
    ExportSkippingSync();
    const QByteArray sIn = LocalText(Noon());
    // Ann's member ID picks M2 even though M1 also carries her "None" card.
    QCOMPARE(ReadAll(Target()), kHeader + "Ann Lee,'M2',d2," + sIn + ",Unknown\r\n" + //
                                    "Bo Ng,Unknown,Unknown," + sIn + ",Unknown\r\n");
}

// The look-ups a first export builds stay with the tables: a second one must see every change
// made in between.
void TestAttendanceExport::secondExportSeesChangedInvitations() {
    AddInvitation(
        {{"EventID", "E1"}, {"CardSN", "A000000007"}, {"ExternalID", "M1"}, {"RegistrationDate", "d1"}});
    // Two invitations with the same card: the first added, M1, is the one the first export uses.
    AddInvitation(
        {{"EventID", "E1"}, {"CardSN", "A000000007"}, {"ExternalID", "M2"}, {"RegistrationDate", "d2"}});
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Ann"},
                   {"LastName", "Lee"},
                   {"CardSN", "A000000007"},
                   {"UTCCheckIn", Noon()}});
    ExportSkippingSync();
    const QByteArray sIn = LocalText(Noon());
    QCOMPARE(ReadAll(Target()), kHeader + "Ann Lee,'M1',d1," + sIn + ",Unknown\r\n");

    // The first invitation is deleted, the second one's date changes, a new attendee comes.
    auto invitations = m_tables->dm.cdsInvitations.Clone();
    QVERIFY(invitations->Locate("ExternalID", QStringLiteral("M1"), LocateMode::Exact));
    invitations->Edit();
    invitations->FieldByName("Deleted").SetAsBoolean(true);
    invitations->Post();
    QVERIFY(invitations->Locate("ExternalID", QStringLiteral("M2"), LocateMode::Exact));
    invitations->Edit();
    invitations->FieldByName("RegistrationDate").SetAsString(QStringLiteral("d2 changed"));
    invitations->Post();
    AddInvitation(
        {{"EventID", "E1"}, {"EmailAddress", "bo@x.test"}, {"ExternalID", "M3"}, {"RegistrationDate", "d3"}});
    AddAttendance({{"EventID", "E1"},
                   {"FirstName", "Bo"},
                   {"LastName", "Ng"},
                   {"EmailAddress", "BO@x.test"},
                   {"UTCCheckIn", Noon()}});
    // Cancel answers the sync question and Ok the box after it; Yes overwrites the file the first
    // export left.
    m_tables->shell.QueueAnswer(mrCancel);
    m_tables->shell.QueueAnswer(mrOk);
    m_tables->shell.QueueAnswer(mrYes); // overwrite
    m_tables->shell.saveFileAnswers.enqueue(Target());
    m_export->DoExportCSV();
    // M1 is deleted, so Ann now gets M2 with its new date, and Bo is found by e-mail.
    QCOMPARE(ReadAll(Target()), kHeader + "Ann Lee,'M2',d2 changed," + sIn + ",Unknown\r\n" + //
                                    "Bo Ng,'M3',d3," + sIn + ",Unknown\r\n");
}

// A large event's lines are put together on two cores: every line is there once, in the order
// the rows were added, each with its own look-up and times.
void TestAttendanceExport::largeEventKeepsEveryLineInOrder() {
    // 20000 rows is enough to take the path that builds lines on two cores.
    const int kRows = 20000;
    auto attendance = m_tables->dm.cdsAttendance.Clone();
    auto invitations = m_tables->dm.cdsInvitations.Clone();
    QByteArray expected = kHeader;
    for (int i = 0; i < kRows; ++i) {
        const QString n = QString::number(i);
        // Each row is 0.37 s later than the last, so every check-in text is distinct at second
        // resolution; row 10000 is 3700 s after noon.
        const double in = Noon() + i * 0.37 / 86400;
        // Every tenth row, i % 10 == 9, belongs to E2 and gets no line, although its invitation
        // still exists.
        QVariantMap person{{"EventID", i % 10 == 9 ? "E2" : "E1"},
                           {"FirstName", "F" + n},
                           {"LastName", "L" + n},
                           {"UTCCheckIn", in}};
        // Odd rows check out 0.05 day, or 72 minutes, after they check in; even rows get Unknown.
        if (i % 2)
            person.insert("UTCCheckOut", in + 0.05);
        QVariantMap invitation{{"EventID", "E1"}, {"CardSN", "K" + n}, {"EmailAddress", "p" + n + "@x.test"}};
        // The match kind cycles by i % 3: M by member ID, C by card, E by the upper-cased e-mail
        // address. For i = 4 the kind is C, the invitation is C4 with date c4, and the line is F4
        // L4,'C4',c4,<in>,Unknown.
        const char kind = "MCE"[i % 3];
        if (kind == 'M')
            person.insert("ExternalID", "M" + n);
        else if (kind == 'C')
            person.insert("CardSN", "K" + n);
        else
            person.insert("EmailAddress", "P" + n + "@X.TEST");
        invitation.insert("ExternalID", kind + n);
        invitation.insert("RegistrationDate", QChar(kind).toLower() + n);
        AddRecord(*attendance, person);
        AddRecord(*invitations, invitation);
        if (i % 10 == 9)
            continue;
        expected += "F" + n.toUtf8() + " L" + n.toUtf8() + ",'" + kind + n.toUtf8() + "'," +
                    QChar(kind).toLower().toLatin1() + n.toUtf8() + "," + LocalText(in) + "," +
                    (i % 2 ? LocalText(in + 0.05) : QByteArray("Unknown")) + "\r\n";
    }
    ExportSkippingSync();
    QCOMPARE(ReadAll(Target()), expected);
}

void TestAttendanceExport::headerOnlyWithOtherEventsRows() {
    // The table is not empty, yet no row belongs to E1, so only the header is written.
    AddAttendance({{"EventID", "E2"}, {"FirstName", "Other"}, {"LastName", "Event"}, {"UTCCheckIn", Noon()}});
    ExportSkippingSync();
    QCOMPARE(ReadAll(Target()), kHeader);
}

void TestAttendanceExport::emptyTableGivesEmptyFile() {
    // With no rows at all the file is left with zero bytes, not even the header, and still counts
    // as created.
    ExportSkippingSync();
    QCOMPARE(ReadAll(Target()), QByteArray());
    QCOMPARE(m_tables->shell.LastStatus(), QStringLiteral("Created CSV."));
}

void TestAttendanceExport::syncQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("syncResult");
    QTest::addColumn<bool>("uploadedAfter");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("syncs");
    QTest::addColumn<bool>("exported");
    QTest::addColumn<bool>("errorBanner");
    // Each expected box is written as caption|text.
    const QString sync = "Sync Required|It is recommended to sync to export a CSV. Do you wish to sync now?";
    QTest::newRow("Cancel skips the sync")
        << int(mrCancel) << false << false << QStringList{sync, "Success|Sync skipped, creating CSV."} << 0
        << true << false;
    QTest::newRow("synced and uploaded")
        << int(mrYes) << true << true << QStringList{sync, "Success|Sync Successful, creating CSV."} << 1
        << true << false;
    QTest::newRow("not uploaded after the sync")
        << int(mrYes) << true << false << QStringList{sync, "Sync Error|Failed to sync events."} << 1 << false
        << true;
    // The event is already marked uploaded, yet the export stops without the Sync Error box or the
    // banner.
    QTest::newRow("sync failed but the event is uploaded")
        << int(mrYes) << false << true << QStringList{sync} << 1 << false << false;
    QTest::newRow("question closed") << int(mrNone) << true << true << QStringList{sync} << 0 << false
                                     << false;
}

void TestAttendanceExport::syncQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, syncResult);
    QFETCH(bool, uploadedAfter);
    QFETCH(QStringList, boxes);
    QFETCH(int, syncs);
    QFETCH(bool, exported);
    QFETCH(bool, errorBanner);
    ScriptedShell& shell = m_tables->shell;
    // Login fields are set up in advance; loginShowings must stay 0 while the user and password
    // still reach m_state for any answer but a closed question.
    shell.loginFields = {mrOk, QStringLiteral("host"), QStringLiteral("secret")};
    // The sync marks the selected event, E1, as uploaded or not and returns syncResult, so the two
    // outcomes vary independently.
    m_server.onSync = [&] {
        Table& events = m_tables->dm.cdsEvents;
        events.Edit();
        events.FieldByName("Uploaded").SetAsBoolean(uploadedAfter);
        events.Post();
        return syncResult;
    };
    shell.QueueAnswer(answer);
    shell.saveFileAnswers.enqueue(Target());
    m_export->DoExportCSV();

    QCOMPARE(shell.BoxTexts(), boxes);
    QCOMPARE(m_server.syncs, syncs);
    if (syncs)
        QCOMPARE(m_server.calls, QStringList{"selected=1 prompt=1"});
    QCOMPARE(shell.loginShowings, 0);
    QCOMPARE(shell.saveFileRequests.size(), exported ? 1 : 0);
    QCOMPARE(QFile::exists(Target()), exported);
    QCOMPARE(m_screen.State().errorVisible, errorBanner);
    if (errorBanner) {
        QCOMPARE(m_screen.State().errorPicture, ErrorPicture::Error);
        QCOMPARE(shell.statuses.last().text,
                 QStringLiteral("Failed to sync events. If this continues, skip syncing to generate CSV."));
        QVERIFY(shell.statuses.last().logged);
    }
    if (answer != mrNone) {
        QCOMPARE(m_state.sAdminUser, QStringLiteral("host"));
        QCOMPARE(m_state.sAdminPassword, QStringLiteral("secret"));
    }
}

void TestAttendanceExport::fileChoice_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<int>("overwrite");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("status");
    // A cancelled file dialog writes nothing, so ReadAll returns its missing marker.
    QTest::newRow("dialog cancelled")
        << false << false << int(mrNone) << QByteArray("<missing>") << "Aborted Creating CSV.";
    QTest::newRow("new file") << false << true << int(mrNone) << kHeader << "Created CSV.";
    QTest::newRow("keep existing") << true << true << int(mrNo) << QByteArray("old")
                                   << "Aborted Creating CSV.";
    QTest::newRow("overwrite existing") << true << true << int(mrYes) << kHeader << "Created CSV.";
}

void TestAttendanceExport::fileChoice() {
    QFETCH(bool, exists);
    QFETCH(bool, chosen);
    QFETCH(int, overwrite);
    QFETCH(QByteArray, content);
    QFETCH(QString, status);
    // The only row belongs to E2, so a file that is written holds just the header.
    AddAttendance({{"EventID", "E2"}, {"UTCCheckIn", Noon()}});
    if (exists)
        WriteAll(Target(), "old");
    ScriptedShell& shell = m_tables->shell;
    // Cancel answers the sync question and Ok the box after it; the overwrite answer is queued
    // only for rows that expect the question.
    shell.QueueAnswer(mrCancel);
    shell.QueueAnswer(mrOk);
    if (overwrite != mrNone)
        shell.QueueAnswer(overwrite);
    if (chosen)
        shell.saveFileAnswers.enqueue(Target());
    m_export->DoExportCSV();

    QCOMPARE(ReadAll(Target()), content);
    QCOMPARE(shell.LastStatus(), status);
    QCOMPARE(shell.saveFileRequests.size(), 1);
    const SaveFileRequest request = shell.saveFileRequests.first();
    QCOMPARE(request.sDefaultExt, QStringLiteral("csv"));
    QCOMPARE(request.sFilter, QStringLiteral("CSV File (*.csv)"));
    // The save dialog is opened with no file name filled in.
    QVERIFY(request.sFileName.isEmpty());
    // The last box is the overwrite question only when the file already existed, and its default
    // button is Yes.
    const bool asked = !shell.boxes.isEmpty() && shell.boxes.last().caption == QLatin1String("Overwrite");
    QCOMPARE(asked, exists);
    if (asked) {
        QCOMPARE(shell.boxes.last().text, QStringLiteral("File already exists. Overwrite?"));
        QCOMPARE(shell.boxes.last().defaultButton, mbYes);
    }
}

void TestAttendanceExport::failedWriteKeepsExistingFile_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fileLimit");
    // The header alone is 57 bytes, well under 256, so the small event fails only on its row
    // lines.
    QTest::newRow("small event, full after the header") << 50 << 256;
    // Written while the second core still puts lines together.
    QTest::newRow("large event, full part way") << 12000 << 300000;
}

void TestAttendanceExport::failedWriteKeepsExistingFile() {
    QFETCH(int, rows);
    QFETCH(int, fileLimit);
    auto attendance = m_tables->dm.cdsAttendance.Clone();
    for (int i = 0; i < rows; ++i)
        AddRecord(*attendance, {{"EventID", "E1"},
                                {"LastName", QStringLiteral("Last%1").arg(i)},
                                {"EmailAddress", QStringLiteral("p%1@x.test").arg(i)},
                                {"UTCCheckIn", Noon()}});
    WriteAll(Target(), "old");
    m_tables->shell.QueueAnswer(mrCancel);
    m_tables->shell.QueueAnswer(mrOk);
    m_tables->shell.QueueAnswer(mrYes);
    m_tables->shell.saveFileAnswers.enqueue(Target());
    {
        // The limit holds only for the export; leaving the block restores it before the file is
        // read.
        const FileSizeLimit limit{rlim_t(fileLimit)};
        m_export->DoExportCSV();
    }
    // The existing three bytes survive even though overwriting was confirmed.
    QCOMPARE(ReadAll(Target()), QByteArray("old"));
    const ScriptedShell::Box& box = m_tables->shell.boxes.last();
    QCOMPARE(box.caption, QStringLiteral("Task aborted"));
    QCOMPARE(box.text, QStringLiteral("Error writing to CSV."));
    QCOMPARE(box.type, MsgDlgType::mtError);
    QCOMPARE(m_tables->shell.LastStatus(), QStringLiteral("Error With CSV."));
    // Nothing is left beside it either.
    QCOMPARE(QDir(m_tables->dir.path()).entryList({"out.csv*"}, QDir::Files | QDir::Hidden),
             QStringList{"out.csv"});
}

void TestAttendanceExport::targetThatCannotBeWritten_data() {
    QTest::addColumn<QString>("target");
    // message is the exact text of the final error box.
    QTest::addColumn<bool>("permissionsOnly"); // a failure that root does not meet
    QTest::addColumn<QString>("message");
    const QString created = QStringLiteral("Error opening/creating CSV.");
    const QString overwritten = QStringLiteral("Error overwriting CSV.");
    QTest::newRow("new file in a folder that is a file") << "plain/out.csv" << false << created;
    QTest::newRow("new file in a folder without write permission") << "locked/out.csv" << true << created;
    QTest::newRow("existing name of a folder") << "folder" << false << overwritten;
    QTest::newRow("existing read-only file") << "read-only.csv" << true << overwritten;
}

// Real failures of the file system; the question to overwrite comes only for an existing name,
// and nothing on disk changes.
void TestAttendanceExport::targetThatCannotBeWritten() {
    QFETCH(QString, target);
    QFETCH(bool, permissionsOnly);
    QFETCH(QString, message);
    // Rows that rely only on permissions would let root write, so they are skipped when running as
    // root.
    if (permissionsOnly && geteuid() == 0)
        QSKIP("Permissions do not stop root from writing; the other rows fail for root too.");
    QTemporaryDir place;
    const QDir dir(place.path());
    WriteAll(dir.filePath("plain"), "a file, not a folder");
    QVERIFY(dir.mkpath("locked") && dir.mkpath("folder"));
    WriteAll(dir.filePath("read-only.csv"), "old");
    // The locked folder can be listed and entered but not written to.
    QVERIFY(QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(QFile::setPermissions(dir.filePath("read-only.csv"), QFile::ReadOwner));
    AddAttendance({{"EventID", "E1"}, {"LastName", "Lee"}, {"CardSN", "A000000007"}, {"UTCCheckIn", Noon()}});
    const QStringList before = Snapshot(place.path());
    ScriptedShell& shell = m_tables->shell;
    shell.QueueAnswer(mrCancel);
    shell.QueueAnswer(mrOk);
    shell.QueueAnswer(mrYes);
    shell.saveFileAnswers.enqueue(dir.filePath(target));
    m_export->DoExportCSV();
    // Write permission is given back so the temporary folder can be removed afterwards.
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const ScriptedShell::Box& box = shell.boxes.last();
    QCOMPARE(box.caption, QStringLiteral("Task aborted"));
    QCOMPARE(box.text, message);
    QCOMPARE(box.type, MsgDlgType::mtError);
    QCOMPARE(shell.LastStatus(), QStringLiteral("Error With CSV."));
    const bool asked = std::any_of(shell.boxes.begin(), shell.boxes.end(), [](const ScriptedShell::Box& b) {
        return b.caption == QLatin1String("Overwrite");
    });
    // The overwrite question comes only for a target that already exists: the folder and the
    // read-only file.
    QCOMPARE(asked, message == QLatin1String("Error overwriting CSV."));
    // Nothing on disk changed, and no temporary file was left.
    QCOMPARE(Snapshot(place.path()), before);
}

QTEST_GUILESS_MAIN(TestAttendanceExport)
#include "tst_attendanceexport.moc"
