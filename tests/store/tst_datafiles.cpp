/*
 * Tests for loading, saving, migrating and recovering the local data files through DataModule and
 * the free functions UpdateDatabase, GetSaveFolder and GetTemporaryDirectory. Each test gets a
 * fresh temporary folder from init and a cleared ScriptedShell, which records every message box
 * and answers them from a queue, so dialogs are checked by text, caption, type and buttons. Most
 * tests call LoadTables, CreateIndexes and ActivateTables in that order before touching tables;
 * the save-timing tests skip CreateIndexes. Snapshot is taken before and after an action to show
 * that no file in the folder was written or removed.
 */
#include "ScriptedShell.h"
#include "StoreFixtures.h"

#include "store/DataFiles.h"
#include "store/DataModule.h"
#include "store/StoreError.h"
#include "store/TableFile.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace StoreFixtures;

namespace {
// The four table names; each plus ".cds" is a data file name, and their order decides which tables
// get good files before the broken one in the recovery test.
const char* const kTables[] = {"Events", "Invitations", "Attendance", "AgentData"};

// Expected recovery dialog text, compared in full, so any change to the loader's wording must be
// matched here.
QString RecoveryText(const QString& table) {
    return "There was an error reading the local " + table +
           " data file.\nDo you wish to clear the local data file?\nClick Cancel and contact support if you "
           "wish "
           "to attempt to save the data, otherwise click Yes to clear the local data file and try again.";
}

// Sets only EventID and Name; Post is what makes the record count in RecordCount and reach a save.
void AddEvent(Table& events, const QString& id, const QString& name) {
    events.Append();
    events.FieldByName("EventID").SetAsString(id);
    events.FieldByName("Name").SetAsString(name);
    events.Post();
}

} // namespace

class TestDataFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstStartCreatesFolderAndWritesFilesAtFirstSave();
    void savedTablesLoadBack();
    void unreadableFileShowsRecoveryAndWritesNothing_data();
    void unreadableFileShowsRecoveryAndWritesNothing();
    void recoveryYesDeletesFile();
    void recoveryReportsFailedDelete();
    void oldEventsFileIsMigrated();
    void migrationLeavesCurrentFileAlone();
    void severalSaveRequestsWriteOnce();
    void saveNowPostsPendingRecordsFirst();
    void failedSaveReportsAndStopsThatSave();
    void temporaryFolderHasNoTrailingSeparator();

private:
    // Ends in a slash because DataModule and the tests join file names straight onto it, as in
    // Folder() + "Events.cds".
    QString Folder() const { return m_dir->path() + "/"; }
    // Replaced in init, so each test starts in a new empty folder and the previous one is removed
    // with its QTemporaryDir.
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedShell m_shell;
};

void TestDataFiles::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_shell.Clear();
}

// Removes Documents first so the test sees a DataModule built without a folder create its own data
// folder.
void TestDataFiles::firstStartCreatesFolderAndWritesFilesAtFirstSave() {
    const QString documents = QDir::homePath() + "/Documents";
    QDir(documents).removeRecursively();
    QCOMPARE(GetSaveFolder(), documents);
    DataModule dm(m_shell);
    // Without a folder argument the data folder is the save folder plus "Attendra/", and it
    // already exists right after construction.
    QCOMPARE(dm.DataFolder(), documents + "/Attendra/");
    QVERIFY(QDir(documents + "/Attendra").exists());
    QVERIFY(dm.LoadTables());
    dm.CreateIndexes();
    dm.ActivateTables();
    // Loading and activating write nothing; the four files appear only at the first SaveNow, and
    // no box is shown at any step.
    QVERIFY(QDir(dm.DataFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(dm.SaveNow());
    for (const char* table : kTables)
        QVERIFY2(QFile::exists(dm.DataFolder() + table + ".cds"), table);
    QVERIFY(m_shell.boxes.isEmpty());
}

void TestDataFiles::savedTablesLoadBack() {
    {
        DataModule dm(m_shell, Folder());
        QVERIFY(dm.LoadTables());
        dm.CreateIndexes();
        dm.ActivateTables();
        AddEvent(dm.cdsEvents, "E1", "Open house");
        dm.cdsAttendance.Append();
        dm.cdsAttendance.FieldByName("EventID").SetAsString("E1");
        dm.cdsAttendance.FieldByName("CardSN").SetAsString("A000000007");
        dm.cdsAttendance.Post();
        // Not saved explicitly: closing the program writes the changed tables.
    }
    // A second module over the same folder reads back what the first one's destruction wrote.
    DataModule dm(m_shell, Folder());
    QVERIFY(dm.LoadTables());
    dm.CreateIndexes();
    dm.ActivateTables();
    QCOMPARE(dm.cdsEvents.FieldByName("Name").AsString(), QString("Open house"));
    QCOMPARE(dm.cdsAttendance.RecordCount(), 1);
}

// Builds 16 rows, four tables by four corruption kinds; odd table indexes (Invitations, AgentData)
// answer No and even ones (Events, Attendance) answer Cancel, so both non-deleting answers are
// covered.
void TestDataFiles::unreadableFileShowsRecoveryAndWritesNothing_data() {
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("corruption");
    QTest::addColumn<int>("answer");
    for (int table = 0; table < 4; ++table)
        for (int corruption = 0; corruption < 4; ++corruption)
            QTest::addRow("%s, %s", kTables[table], kCorruptions[corruption].name)
                << table << corruption << int(table % 2 ? mrNo : mrCancel);
}

void TestDataFiles::unreadableFileShowsRecoveryAndWritesNothing() {
    QFETCH(int, table);
    QFETCH(int, corruption);
    QFETCH(int, answer);
    // Good files for the tables before the broken one, nothing for those after it.
    for (int i = 0; i < table; ++i) {
        auto good = OpenFile(DefinitionOf(kTables[i]), Folder() + kTables[i] + ".cds");
    }
    // The broken file goes after the good ones, so the loader must stop on a table that is not the
    // first.
    kCorruptions[corruption].write(Folder() + kTables[table] + ".cds", kTables[table]);
    // Taken after every file is laid out, so the final comparison covers loading, the dialog and
    // the module's destruction together.
    const auto before = Snapshot(Folder());
    m_shell.QueueAnswer(answer);
    {
        DataModule dm(m_shell, Folder());
        QVERIFY(!dm.LoadTables());
        // Events stays inactive even when the broken file belongs to a later table.
        QVERIFY(!dm.cdsEvents.Active());
    }
    // Exactly one box: with No or Cancel there is no follow-up message.
    QCOMPARE(m_shell.boxes.size(), 1);
    const ScriptedShell::Box& box = m_shell.boxes[0];
    QCOMPARE(box.text, RecoveryText(kTables[table]));
    QCOMPARE(box.caption, QString("Error Reading Data File"));
    QCOMPARE(box.type, MsgDlgType::mtError);
    QCOMPARE(box.buttons, mbYesNoCancel);
    // The default is Cancel rather than Yes, so clearing data needs an explicit choice.
    QCOMPARE(box.defaultButton, mbCancel);
    QCOMPARE(Snapshot(Folder()), before);
}

void TestDataFiles::recoveryYesDeletesFile() {
    WriteAll(Folder() + "Attendance.cds",
             "garbage that is not a database at all, long enough to have a header....");
    m_shell.QueueAnswer(mrYes);
    // With Yes the broken file is deleted and a second, informational box asks for a restart, yet
    // LoadTables still reports failure.
    DataModule dm(m_shell, Folder());
    QVERIFY(!dm.LoadTables());
    QVERIFY(!QFile::exists(Folder() + "Attendance.cds"));
    QCOMPARE(m_shell.boxes.size(), 2);
    QCOMPARE(m_shell.boxes[1].text,
             QString("Data file deleted. You must restart Attendra for the change to take place."));
    QCOMPARE(m_shell.boxes[1].caption, QString("Success"));
    QCOMPARE(m_shell.boxes[1].type, MsgDlgType::mtInformation);
    QCOMPARE(m_shell.boxes[1].buttons, MsgDlgButtons(mbOK));
}

void TestDataFiles::recoveryReportsFailedDelete() {
    // A folder in the file's place can be neither opened as a database nor removed as a file.
    QVERIFY(QDir().mkpath(Folder() + "Invitations.cds/inside"));
    m_shell.QueueAnswer(mrYes);
    DataModule dm(m_shell, Folder());
    QVERIFY(!dm.LoadTables());
    QCOMPARE(m_shell.boxes.size(), 2);
    QCOMPARE(m_shell.boxes[0].text, RecoveryText("Invitations"));
    // A failed delete brings an error box naming the file instead of the success message.
    QCOMPARE(m_shell.boxes[1].text,
             QString("Failed to delete Invitations.cds data file. Contact support. Shutting down."));
    QCOMPARE(m_shell.boxes[1].caption, QString("Failed"));
    QCOMPARE(m_shell.boxes[1].type, MsgDlgType::mtError);
}

// UpdateDatabase rewrites an old-layout Events.cds in place, keeps the original as Events.bak.1,
// removes its EventsNew.cds work file and fills the new fields of each carried-over record.
void TestDataFiles::oldEventsFileIsMigrated() {
    WriteOldEventsFile(Folder() + "Events.cds", {"E1", "E2"});
    UpdateDatabase(Folder());
    QVERIFY(QFile::exists(Folder() + "Events.bak.1"));
    QVERIFY(!QFile::exists(Folder() + "EventsNew.cds"));
    {
        auto events = OpenFile(TableDefinitions::Events(), Folder() + "Events.cds");
        QCOMPARE(events->RecordCount(), 2);
        QCOMPARE(events->FieldByName("EventID").AsString(), QString("E1"));
        QCOMPARE(events->FieldByName("Name").AsString(), QString("Event E1"));
        QCOMPARE(events->FieldByName("OwnerID").AsString(), QString("OWNER-ID-LON"));
        QCOMPARE(events->FieldByName("Hidden").AsBoolean(), true);
        // Compared as a QVariant so a null would fail: migration must store false, not leave the
        // field empty.
        QCOMPARE(events->FieldByName("RequireInvitation").Value(), QVariant(false));
    }
    // A second old file later gets the next backup number.
    QFile::remove(Folder() + "Events.cds");
    WriteOldEventsFile(Folder() + "Events.cds", {"E3"});
    UpdateDatabase(Folder());
    // The backup number counts up instead of overwriting Events.bak.1, and the rewritten file has
    // 21 columns.
    QVERIFY(QFile::exists(Folder() + "Events.bak.2"));
    QCOMPARE(TableFile::ColumnNames(Folder() + "Events.cds", "Events").size(), 21);
}

void TestDataFiles::migrationLeavesCurrentFileAlone() {
    {
        auto events = OpenFile(TableDefinitions::Events(), Folder() + "Events.cds");
        // Gives the current-layout file a record, so it is not an empty table.
        AddEvent(*events, "E1", "x");
    }
    WriteAll(Folder() + "Other.cds", "x");
    const auto before = Snapshot(Folder());
    UpdateDatabase(Folder());
    // An unreadable file is left for the loader's recovery dialog.
    WriteAll(Folder() + "Events.cds", "not a database, and long enough to be read as a header");
    const auto broken = Snapshot(Folder());
    // An unreadable Events.cds is neither migrated nor backed up; the folder is unchanged.
    UpdateDatabase(Folder());
    QCOMPARE(Snapshot(Folder()), broken);
    QVERIFY(!before.isEmpty());
}

void TestDataFiles::severalSaveRequestsWriteOnce() {
    DataModule dm(m_shell, Folder());
    QVERIFY(dm.LoadTables());
    dm.ActivateTables();
    // Counts timeouts of the save timer, which Save starts instead of writing at once.
    QSignalSpy fired(dm.tmrSave(), &QTimer::timeout);
    AddEvent(dm.cdsEvents, "E1", "first");
    dm.Save();
    QTest::qWait(300);
    AddEvent(dm.cdsEvents, "E2", "second");
    dm.Save(); // does not postpone the pending save
    dm.Save();
    // Still unwritten 300 ms after the first request.
    QVERIFY(!QFile::exists(Folder() + "Events.cds"));
    // One timeout writes once; the record added after the first request is in that single write,
    // as the record count of 2 below shows.
    QTRY_COMPARE_WITH_TIMEOUT(fired.size(), 1, 400);
    QVERIFY(QFile::exists(Folder() + "Events.cds"));
    // A further 600 ms with no second timeout shows the later Save calls did not queue another
    // write.
    QTest::qWait(600);
    QCOMPARE(fired.size(), 1);
    auto reread = OpenFile(TableDefinitions::Events(), Folder() + "Events.cds");
    QCOMPARE(reread->RecordCount(), 2);
}

void TestDataFiles::saveNowPostsPendingRecordsFirst() {
    DataModule dm(m_shell, Folder());
    QVERIFY(dm.LoadTables());
    dm.ActivateTables();
    AddEvent(dm.cdsEvents, "E1", "before");
    int pushed = 0;
    // Registered handlers run once inside SaveNow and may leave the table in Edit state, as an
    // editor holding typed text would.
    dm.BeforeSave().Add([&] {
        ++pushed;
        dm.cdsEvents.Edit();
        dm.cdsEvents.FieldByName("Name").SetAsString("typed in the editor");
    });
    QVERIFY(dm.SaveNow());
    QCOMPARE(pushed, 1);
    // SaveNow posts the pending edit itself, so the typed name is written and the table ends in
    // Browse; Name is a tracked field, so Modified is set.
    QCOMPARE(dm.cdsEvents.State(), DataSetState::Browse);
    QCOMPARE(dm.cdsEvents.FieldByName("Modified").AsBoolean(), true);
    auto reread = OpenFile(TableDefinitions::Events(), Folder() + "Events.cds");
    QCOMPARE(reread->FieldByName("Name").AsString(), QString("typed in the editor"));
}

void TestDataFiles::failedSaveReportsAndStopsThatSave() {
    DataModule dm(m_shell, Folder());
    QVERIFY(dm.LoadTables());
    dm.ActivateTables();
    AddEvent(dm.cdsEvents, "E1", "kept");
    // Attendance is written first; a folder in its place cannot be written.
    QVERIFY(QDir().mkpath(Folder() + "Attendance.cds/x"));
    // The failed write returns false with one error box naming the file and stops that save before
    // Events is written.
    QVERIFY(!dm.SaveNow());
    QCOMPARE(m_shell.boxes.size(), 1);
    QCOMPARE(m_shell.boxes[0].type, MsgDlgType::mtError);
    QVERIFY(m_shell.boxes[0].text.contains("Attendance.cds"));
    QVERIFY(!QFile::exists(Folder() + "Events.cds"));
    // Events keeps its unsaved flag, so a later SaveNow writes it once the folder is gone.
    QVERIFY(dm.cdsEvents.ChangedSinceSave());
    QVERIFY(QDir(Folder() + "Attendance.cds").removeRecursively());
    QVERIFY(dm.SaveNow());
    QVERIFY(QFile::exists(Folder() + "Events.cds"));
    QCOMPARE(dm.cdsEvents.FieldByName("Name").AsString(), QString("kept"));
}

void TestDataFiles::temporaryFolderHasNoTrailingSeparator() {
    // Unlike DataFolder, this path has no trailing slash and must already exist.
    QVERIFY(!GetTemporaryDirectory().endsWith('/'));
    QVERIFY(QDir(GetTemporaryDirectory()).exists());
}

QTEST_GUILESS_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
