/*
 * Tests the invitee import path: turning CSV bytes into text, loading a CSV into five-value lines
 * (ExternalID, CardSN, UserName, Email, RegistrationDate, with NULL where a column is absent), the
 * import dialog that appends loaded lines, and DoImportInvitees, which turns lines into invitation
 * records of the current event. The shell stub stands in for the dialog: each queued import answer
 * holds a button and the lines to return, and importRequests records the caption and lines the
 * dialog was opened with. Queuing a second, Cancel answer lets a test see a failing import reopen
 * the dialog with the same lines and then stop.
 */
#include "EventTables.h"
#include "events/InvitationList.h"
#include "events/InviteeCsv.h"
#include "events/UnitFormImportInvitees.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <unistd.h>

namespace {
const QDate kToday(2026, 3, 14);
// Expected texts when the header lacks a required column; the member-ID message comes first when
// both columns are missing.
const QString kNoMemberID = QStringLiteral("The CSV must have a MEM_NO or CUST_NO Header column to process.");
const QString kNoDate =
    QStringLiteral("The CSV must have a REGISTRATION_DATE or REGISTRATIONDATE Header column to process.");

// Reads through any cursor, so a clone can be checked without moving the shared table.
QString ValueOf(Cursor& cursor, const char* field) {
    return cursor.FieldByName(QLatin1String(field)).AsString();
}
} // namespace

class TestInviteeImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loadingCsv_data();
    void loadingCsv();
    void repeatedLinesLeftOut();
    void shortCsvLineStopsTheLoad();
    void decoding_data();
    void decoding();
    void unreadableFiles_data();
    void unreadableFiles();
    void dialogAppendsLoadedLines();
    void importMakesRevivesAndSkips();
    void noCardIsNoneAndBlankLinesAreSkipped();
    void tooLongValueIsNamedAndShownAgain_data();
    void tooLongValueIsNamedAndShownAgain();
    void importOfNothingCountsZero();
    void badCardStopsAtItsLine();
    void misshapenLineIsNamedAndShownAgain();
    void noEventNoDialog();

private:
    void Import(const QStringList& lines);
    Table& Invitations() { return m_tables->dm.cdsInvitations; }
    QString WriteFile(const QByteArray& bytes);

    EventTables* m_tables = nullptr;
    InvitationList* m_list = nullptr;
};

void TestInviteeImport::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    m_tables->AddEvent(QStringLiteral("E1"), QStringLiteral("Open house"), kToday, {});
    QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", QStringLiteral("E1"), LocateMode::Exact));
    m_list = new InvitationList(m_tables->dm, m_tables->shell);
}

void TestInviteeImport::cleanup() {
    delete m_list;
    delete m_tables;
}

void TestInviteeImport::Import(const QStringList& lines) {
    // Only one answer is queued, so this helper suits imports that are expected to succeed or to
    // stop without reopening the dialog.
    m_tables->shell.importAnswers.enqueue({mrOk, lines});
    m_list->DoImportInvitees();
}

// Returns an empty path if the file cannot be written in full, which callers catch with QVERIFY.
QString TestInviteeImport::WriteFile(const QByteArray& bytes) {
    const QString path = m_tables->dir.filePath(QStringLiteral("invitees.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Worked first row: CUST_NO wins over MEM_NO, and " c1 " becomes C1; KEY_CODE wins over CARDSN, so
// the card is A000000007 and B000000014 is dropped; OTHER is ignored. Values are trimmed and
// upper-cased, then written in the order member ID, card, user, email, date. skipped counts data
// rows that are dropped.
void TestInviteeImport::loadingCsv_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("skipped");
    QTest::newRow("all roles, CUST_NO before MEM_NO")
        << "MEM_NO,CUST_NO,REGISTRATION_DATE,KEY_CODE,CARDSN,USERNAME,EMAIL,OTHER\n"
           "m1, c1 ,1/2/2026,a000000007,B000000014,jdoe,Jo@Example.com,x"
        << QStringList{"C1,A000000007,JDOE,JO@EXAMPLE.COM,1/2/2026"} << QString() << 0;
    // Header names match in any case, REGISTRATIONDATE is the second accepted date name, the empty
    // line is ignored, and columns that are absent come out as NULL.
    QTest::newRow("lower-case header, second names")
        << "mem_no,registrationdate,cardsn\r\n\r\nM1,D1,A000000007\r\n"
        << QStringList{"M1,A000000007,NULL,NULL,D1"} << QString() << 0;
    // The apostrophe is removed from the member ID.
    QTest::newRow("no CardSN and no EMAIL column")
        << "MEM_NO,REGISTRATION_DATE\nO'BRIEN7,D1" << QStringList{"OBRIEN7,NULL,NULL,NULL,D1"} << QString()
        << 0;
    // A quoted comma stays inside one value, and the output quotes that value again, doubling its
    // inner quotes.
    QTest::newRow("quoted comma stays one value")
        << "MEM_NO,USERNAME,REGISTRATION_DATE,EMAIL\nM1,\"Doe, \"\"J\"\"\",D1,e"
        << QStringList{"M1,NULL,\"DOE, \"\"J\"\"\",E,D1"} << QString() << 0;
    // A row of empty cells is skipped and counted. Columns that exist but are empty give empty
    // values, not NULL.
    QTest::newRow("empty cells, trailing comma")
        << "MEM_NO,KEY_CODE,USERNAME,EMAIL,REGISTRATION_DATE\n,,,,\nM2,,,," << QStringList{"M2,,,,"}
        << QString() << 1;
    // The leading blank keeps the header from matching MEM_NO, so the member-ID column is missing.
    QTest::newRow("member-ID name after a space")
        << " MEM_NO,REGISTRATION_DATE\nM1,D1" << QStringList() << kNoMemberID << 0;
    QTest::newRow("no registration date") << "MEM_NO,DATE\nM1,D1" << QStringList() << kNoDate << 0;
    QTest::newRow("neither required column") << "EMAIL\nM1" << QStringList() << kNoMemberID << 0;
    // Records as RFC 4180 has them.
    QTest::newRow("line break inside quotes")
        << "MEM_NO,USERNAME,REGISTRATION_DATE\r\nM1,\"Doe\r\nJane\",D1\r\nM2,\"Roe\nJo\",D2\r\n"
        << QStringList{"M1,NULL,DOE JANE,NULL,D1", "M2,NULL,ROE JO,NULL,D2"} << QString() << 0;
    QTest::newRow("CR line ends") << "MEM_NO,REGISTRATION_DATE\rM1,D1\rM2,D2\r"
                                  << QStringList{"M1,NULL,NULL,NULL,D1", "M2,NULL,NULL,NULL,D2"} << QString()
                                  << 0;
    QTest::newRow("quote never closed")
        << "MEM_NO,USERNAME,REGISTRATION_DATE\nM1,J,D1\nM2,\"Doe,D2\nM3,K,D3"
        << QStringList{"M1,NULL,J,NULL,D1"}
        << "Error processing CSV: the quoted value that begins on line 3 is never closed." << 0;
    QTest::newRow("line numbers count quoted line breaks")
        << "MEM_NO,USERNAME,EMAIL,REGISTRATION_DATE\nM1,\"a\r\nb\",e,D1\nM2,x"
        << QStringList{"M1,NULL,A B,E,D1"}
        << "Error processing CSV: line 4 has 2 values, fewer than its header's columns." << 0;
    // Blank spreadsheet rows: no member ID and no card.
    QTest::newRow("rows naming nobody")
        << "MEM_NO,KEY_CODE,EMAIL,REGISTRATION_DATE\n,,,\n ,none,,D\n,,x@y.test,D\n,A000000007,,D"
        << QStringList{",A000000007,NULL,,D"} << QString() << 3;
    // A blank behind the apostrophe and a quote after it: the line still reads as five values.
    QTest::newRow("apostrophe, blank and quote")
        << "MEM_NO,KEY_CODE,REGISTRATION_DATE\n' \"a000000007,' \"a000000014,D"
        << QStringList{"\"\"\"A000000007\",\"' \"\"A000000014\",NULL,NULL,D"} << QString() << 0;
}

void TestInviteeImport::loadingCsv() {
    QFETCH(QString, csv);
    QFETCH(QStringList, lines);
    QFETCH(QString, message);
    QFETCH(int, skipped);
    // The empty list means there are no existing lines to deduplicate against.
    const CsvLoadResult result = LoadInviteeCsv(csv, {});
    QCOMPARE(result.added, lines);
    QCOMPARE(result.sMessage, message);
    QCOMPARE(result.skipped, skipped);
    // Every loaded line reads back as the five values it was made of.
    for (const QString& line : result.added) {
        const std::optional<InviteeLine> invitee = ParseInviteeLine(line);
        QVERIFY2(invitee && !invitee->bCardOnly, qPrintable(line));
        QCOMPARE(JoinCsvLine({invitee->sExternalID, invitee->sCardSN.value_or("NULL"),
                              invitee->sUserName.value_or("NULL"), invitee->sEmailAddress.value_or("NULL"),
                              invitee->sRegistrationDate.value_or("NULL")}),
                 line);
    }
}

void TestInviteeImport::repeatedLinesLeftOut() {
    const QString csv = QStringLiteral("MEM_NO,REGISTRATION_DATE\n12,D\n112,D\n12,D\n2,D");
    // The second argument lists lines already present. 112 is dropped as present and the second 12
    // as a repeat, leaving 12 and 2.
    const CsvLoadResult result = LoadInviteeCsv(csv, {QStringLiteral("112,NULL,NULL,NULL,D")});
    // Whole lines compare: 12 and 2 are not the tail of 112.
    QCOMPARE(result.added, (QStringList{"12,NULL,NULL,NULL,D", "2,NULL,NULL,NULL,D"}));
}

void TestInviteeImport::shortCsvLineStopsTheLoad() {
    const CsvLoadResult result =
        LoadInviteeCsv(QStringLiteral("MEM_NO,REGISTRATION_DATE,EMAIL\nM1,D,E\n\nM2,D\nM3,D,E"), {});
    QCOMPARE(result.added, QStringList{"M1,NULL,NULL,E,D"});
    QCOMPARE(result.sMessage,
             QStringLiteral("Error processing CSV: line 4 has 2 values, fewer than its header's columns."));
}

void TestInviteeImport::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Each row expects the same text: bytes that are not valid UTF-8 are read as Latin-1, and a
    // byte-order mark is dropped, even when Latin-1 bytes follow it.
    QTest::newRow("UTF-8") << QByteArray("M\xc3\xbcller") << QStringLiteral("M\u00fcller");
    QTest::newRow("Latin-1") << QByteArray("M\xfcller") << QStringLiteral("M\u00fcller");
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbfMEM_NO") << QStringLiteral("MEM_NO");
    QTest::newRow("byte-order mark, then Latin-1")
        << QByteArray("\xef\xbb\xbfMEM_NO,M\xfcller") << QStringLiteral("MEM_NO,M\u00fcller");
}

void TestInviteeImport::decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(DecodeCsvBytes(bytes), text);
}

void TestInviteeImport::unreadableFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing.csv"
                             << "Cannot open missing.csv: No such file or directory.";
    QTest::newRow("folder") << "folder.csv"
                            << "Cannot open folder.csv: it is a folder.";
    // A process with effective user ID 0 can read a file without permissions, so that row is only
    // added for other users.
    if (geteuid() != 0)
        QTest::newRow("no permission") << "locked.csv"
                                       << "Cannot open locked.csv: Permission denied.";
}

void TestInviteeImport::unreadableFiles() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Every row makes the folder and the file stripped of permissions, then loads only the path
    // its row names.
    QDir(m_tables->dir.path()).mkdir(QStringLiteral("folder.csv"));
    QFile locked(m_tables->dir.filePath(QStringLiteral("locked.csv")));
    QVERIFY(locked.open(QIODevice::WriteOnly));
    locked.close();
    locked.setPermissions(QFileDevice::Permissions());
    const CsvLoadResult result = LoadInviteeFile(m_tables->dir.filePath(name), {});
    // Nothing is loaded from a file that cannot be read; only the message explains why.
    QVERIFY(result.added.isEmpty());
    QCOMPARE(result.sMessage, message);
}

void TestInviteeImport::dialogAppendsLoadedLines() {
    TfrmImportInvitees dialog(m_tables->shell);
    dialog.Init();
    dialog.Memo1->setPlainText(QStringLiteral("A000000007"));
    const QString path = WriteFile("\xef\xbb\xbfMEM_NO,REGISTRATION_DATE,EMAIL\r\nM1,D,e\r\nM2,D\r\n");
    QVERIFY(!path.isEmpty());
    dialog.LoadFile(path);
    QCOMPARE(dialog.Lines(), (QStringList{"A000000007", "M1,NULL,NULL,E,D"}));
    QCOMPARE(dialog.lblLoadCount->text(), QStringLiteral("Lines loaded: 1"));
    QCOMPARE(m_tables->shell.boxes.last().text,
             QStringLiteral("Error processing CSV: line 3 has 2 values, fewer than its header's columns."));
    QVERIFY(dialog.Memo1->isEnabled());
    // Loading again adds nothing already there.
    dialog.LoadFile(path);
    QCOMPARE(dialog.Lines().size(), 2);
    dialog.Init();
    QVERIFY(dialog.Lines().isEmpty());
    QVERIFY(dialog.lblLoadCount->text().isEmpty());
}

// M2 exists as an uploaded, deleted record. Six records result: M1 is new; the blank line is
// skipped; the repeated M1 is skipped; M2 is revived; the card alone is trimmed and added with no
// member ID; M5's empty card becomes None; M6 keeps its quoted comma; and the last line adds a
// card with no ID.
void TestInviteeImport::importMakesRevivesAndSkips() {
    AddRecord(*Invitations().Clone(), {{"EventID", "E1"},
                                       {"ExternalID", "M2"},
                                       {"CardSN", "A000000028"},
                                       {"UserName", "OLD"},
                                       {"Uploaded", true},
                                       {"Deleted", true}});
    Import({"m1,a000000007,jdoe,Jo@Example.com,1/2/2026", "", "M1,A000000014,OTHER,NULL,D",
            "M2,NULL,NEWUSER,NULL,D2", "  A000000021  ", "M5,,NULL,NULL,D5", "M6,NULL,\"DOE, J\",E,D6",
            ",A000000035,NOID,NULL,D7"});
    QCOMPARE(m_tables->shell.importRequests.first().sCaption,
             QStringLiteral("Import Invitations (Open house)"));
    // The dialog opens titled with the current event's name and with no lines.
    QVERIFY(m_tables->shell.importRequests.first().lines.isEmpty());
    QCOMPARE(m_tables->shell.LastStatus(),
             QStringLiteral("Imported 6 Tallybadges. Be sure to sync before check-ins."));
    QVERIFY(m_tables->shell.statuses.last().logged);
    // The import also logs its status and saves the invitations file in the tables' directory.
    QVERIFY(QFile::exists(m_tables->dir.filePath(QStringLiteral("Invitations.cds"))));
    QCOMPARE(m_tables->AllValues(Invitations(), "ExternalID"), (QStringList{"M2", "M1", "", "M5", "M6", ""}));
    QCOMPARE(m_tables->AllValues(Invitations(), "CardSN"),
             (QStringList{"A000000028", "A000000007", "A000000021", "None", "", "A000000035"}));
    QCOMPARE(m_tables->AllValues(Invitations(), "UserName"),
             (QStringList{"NEWUSER", "JDOE", "", "", "DOE, J", "NOID"}));
    QCOMPARE(m_tables->AllValues(Invitations(), "EmailAddress"),
             (QStringList{"", "JO@EXAMPLE.COM", "", "", "E", ""}));
    // The revived one keeps its uploaded state and is marked for the sync.
    auto revived = Invitations().Clone();
    QVERIFY(revived->Locate("ExternalID", QStringLiteral("M2"), LocateMode::Exact));
    QCOMPARE(ValueOf(*revived, "Deleted"), QStringLiteral("False"));
    QCOMPARE(ValueOf(*revived, "Uploaded"), QStringLiteral("True"));
    QCOMPARE(ValueOf(*revived, "Modified"), QStringLiteral("True"));
    // The revived record takes the line's new UserName and date.
    QCOMPARE(ValueOf(*revived, "RegistrationDate"), QStringLiteral("D2"));
    QCOMPARE(Invitations().RecordCount(), 6);
    // Importing the same lines again finds every one of them.
    Import({"M1,A000000007,JDOE,NULL,D", "A000000021", ",A000000035,NOID,NULL,D7"});
    QCOMPARE(m_tables->shell.LastStatus(),
             QStringLiteral("Imported 0 Tallybadges. Be sure to sync before check-ins."));
}

// Every way of saying "no card" is stored as "None"; lines naming nobody are skipped and counted,
// so a second import of the same list adds nothing.
void TestInviteeImport::noCardIsNoneAndBlankLinesAreSkipped() {
    const QStringList lines{",NONE,NULL,NULL,D", "M1,none,NULL,NULL,D", "M2,,NULL,NULL,D",
                            "M3,NONE,NULL,NULL,D", " ,,NULL,NULL,D"};
    // The first and last lines name nobody and are skipped; M1, M2 and M3 are stored with None.
    Import(lines);
    QCOMPARE(m_tables->shell.LastStatus(),
             QStringLiteral("Imported 3 Tallybadges. Be sure to sync before check-ins. Skipped 2 lines "
                            "without a member ID or card."));
    QCOMPARE(m_tables->AllValues(Invitations(), "CardSN"), (QStringList{"None", "None", "None"}));
    Import(lines);
    QCOMPARE(m_tables->shell.LastStatus(),
             QStringLiteral("Imported 0 Tallybadges. Be sure to sync before check-ins. Skipped 2 lines "
                            "without a member ID or card."));
    // The second run matches all three members by ID and still skips the same two lines.
    QCOMPARE(Invitations().RecordCount(), 3);
}

// Cut to its field, A0000000071 would be A000000007: another member's card.
void TestInviteeImport::tooLongValueIsNamedAndShownAgain_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problem");
    // The limits are 10 characters for CardSN and 30 for ExternalID and RegistrationDate; a line
    // holding only a card is checked too.
    QTest::newRow("card") << "M2,A0000000071,NULL,NULL,D"
                          << "The CardSN A0000000071 is longer than 10 characters.";
    QTest::newRow("card alone") << "A0000000071"
                                << "The CardSN A0000000071 is longer than 10 characters.";
    QTest::newRow("member ID")
        << "M1234567890123456789012345678901,NULL,NULL,NULL,D"
        << "The ExternalID M1234567890123456789012345678901 is longer than 30 characters.";
    QTest::newRow("registration date")
        << "M2,NULL,NULL,NULL,2026-01-02 10:11:12.000 +01:00 CET"
        << "The RegistrationDate 2026-01-02 10:11:12.000 +01:00 CET is longer than "
           "30 characters.";
}

void TestInviteeImport::tooLongValueIsNamedAndShownAgain() {
    QFETCH(QString, line);
    QFETCH(QString, problem);
    const QStringList lines{"M1,A000000007,NULL,NULL,D", line};
    // OK runs the import; the Cancel answer closes the dialog when it reopens after the error.
    m_tables->shell.importAnswers.enqueue({mrOk, lines});
    m_tables->shell.importAnswers.enqueue({mrCancel, lines});
    m_list->DoImportInvitees();
    QCOMPARE(m_tables->shell.boxes.last().text, QStringLiteral("Line 2 (%1): %2").arg(line, problem));
    QCOMPARE(m_tables->shell.importRequests.last().lines, lines);
    // Even the valid first line is not stored, so length checks run on every line before any
    // record is written.
    QVERIFY(Invitations().IsEmpty());
}

void TestInviteeImport::importOfNothingCountsZero() {
    // An empty answer still reports a count of zero and writes nothing.
    Import({});
    QCOMPARE(m_tables->shell.LastStatus(),
             QStringLiteral("Imported 0 Tallybadges. Be sure to sync before check-ins."));
    QVERIFY(Invitations().IsEmpty());
}

void TestInviteeImport::badCardStopsAtItsLine() {
    Import({"M1,A000000007,NULL,NULL,D", "M2,A000000008,NULL,NULL,D", "M3,A000000014,NULL,NULL,D"});
    QCOMPARE(m_tables->shell.boxes.last().text, QStringLiteral("Invalid CardSN. Check your typing."));
    QCOMPARE(m_tables->AllValues(Invitations(), "ExternalID"), QStringList{"M1"});
    // The failed line's edit is cancelled, leaving the table in Browse.
    QCOMPARE(Invitations().State(), DataSetState::Browse);
    QCOMPARE(m_tables->shell.LastStatus(),
             QStringLiteral("Import stopped at line 2: M2,A000000008,NULL,NULL,D"));
}

void TestInviteeImport::misshapenLineIsNamedAndShownAgain() {
    // A line must hold five values or one; two values are neither, so it is named with its text,
    // the dialog reopens with the same lines, and Cancel ends with nothing stored.
    const QStringList lines = {"M1,A000000007,NULL,NULL,D", "A000000014,M2"};
    m_tables->shell.importAnswers.enqueue({mrOk, lines});
    m_tables->shell.importAnswers.enqueue({mrCancel, lines});
    m_list->DoImportInvitees();
    QCOMPARE(m_tables->shell.boxes.last().text,
             QStringLiteral(
                 "Line 2 (A000000014,M2) has 2 values. A line holds five values "
                 "(ExternalID,CardSN,UserName,Email,RegistrationDate) or one Tallybadge serial number."));
    QCOMPARE(m_tables->shell.importRequests.size(), 2);
    QCOMPARE(m_tables->shell.importRequests.last().lines, lines);
    QVERIFY(Invitations().IsEmpty());
}

void TestInviteeImport::noEventNoDialog() {
    // Deletes E1, the only event, so no event is current.
    m_tables->dm.cdsEvents.Delete();
    m_list->DoImportInvitees();
    // Without a current event the dialog is never opened.
    QVERIFY(m_tables->shell.importRequests.isEmpty());
}

QTEST_MAIN(TestInviteeImport)
#include "tst_inviteeimport.moc"
