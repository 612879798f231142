/*
 * Exercises Settings against an ini file in a temporary folder, with RecordingHost standing in for
 * the main window and ListEvents for the event list. Loading pushes each value into the host,
 * which keeps it in its fields and, for some values, in the ordered calls list; saving pulls the
 * window's state back through the host's collect callback. init clears the file, ProgramState and
 * the events before every test, so no test sees another's leftovers. The fixed clock pins today to
 * kToday so date-based choices repeat. The Load helper sets the events and a program folder before
 * LoadSettings and returns the values it read.
 */
#include "FixedClock.h"
#include "appearance/Settings.h"
#include "appearance/SettingsHost.h"
#include "appearance/StartupEvent.h"
#include "core/ProgramState.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Registers the vector type so QTest can carry it as a data column in startupEventChoice_data.
Q_DECLARE_METATYPE(QVector<EventDate>)

namespace {
// Records what loading applies and answers what saving collects.
class RecordingHost : public SettingsHost {
public:
    // A bool goes through arg as 0 or 1, so the default is recorded as "showHidden=0".
    void ApplyShowHiddenEvents(bool bShow) override { calls << QStringLiteral("showHidden=%1").arg(bShow); }
    void ApplyPhotoBoxSize(const QSize& size) override { photoBox = size; }
    void ShowAttendanceColumn(const QString& sField, bool bShow) override { columns.insert(sField, bShow); }
    void ApplyControlPosition(const QString& sControl, const QPoint& p) override {
        positions.insert(sControl, p);
    }
    // The three flags are written as digits in center, stretch, fade order, so "background=101"
    // reads center on, stretch off, fade on.
    void ApplyBackgroundOptions(bool bCenter, bool bStretch, bool bFade) override {
        calls << QStringLiteral("background=%1%2%3").arg(bCenter).arg(bStretch).arg(bFade);
    }
    void ShowTrackAndFit(const QSize& size) override {
        calls << QStringLiteral("fit=%1x%2").arg(size.width()).arg(size.height());
    }
    void ApplyMaximized() override { calls << QStringLiteral("maximized"); }
    // A fixed 1920x1080 screen lets windowPositionOnlyWhenOnScreen put a left edge exactly at the
    // screen width.
    QSize ScreenSize() const override { return {1920, 1080}; }
    void MoveWindow(std::optional<int> left, std::optional<int> top) override {
        movedLeft = left;
        movedTop = top;
    }
    void ApplyStatusPicture(const QString& sReplaces, const QImage& picture) override {
        pictures.insert(sReplaces, picture.size());
    }
    // With no callback set, the values are left untouched, so saving writes what Settings already
    // holds.
    void CollectScreenState(SettingsValues& values) override {
        if (collect)
            collect(values);
    }

    QStringList calls;
    QSize photoBox;
    QHash<QString, bool> columns;
    QHash<QString, QPoint> positions;
    // Left unset when loading rejects a coordinate, so tests can tell "not moved" from a move to
    // 0.
    std::optional<int> movedLeft, movedTop;
    QHash<QString, QSize> pictures;
    // Set by a test to play the window's current state into the values being saved.
    std::function<void(SettingsValues&)> collect;
};

// Serves a fixed event list and keeps the selection in a plain field, so tests can preset what
// saving reads and inspect what loading selects.
class ListEvents : public SettingsEvents {
public:
    QVector<EventDate> EventsByDate() const override { return events; }
    void SelectEvent(const QString& sEventID) override { selected = sEventID; }
    QString SelectedEventID() const override { return selected; }
    QVector<EventDate> events;
    QString selected;
};

// One fixed day shared by the clock and the startup-event tables, so "today" does not depend on
// when the tests run.
const QDate kToday(2026, 3, 14);
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void noFileGivesDefaultsAndCreatesEmptyFile();
    void unreadableFileGivesDefaultsAndIsLeftAlone();
    void pipeInPlaceOfTheFileIsUnreadable();
    void folderThatCannotBeMadeStillGivesDefaults();
    void valuesAreReadWithTheirTypes_data();
    void valuesAreReadWithTheirTypes();
    void windowPositionOnlyWhenOnScreen_data();
    void windowPositionOnlyWhenOnScreen();
    void firstSaveWritesKeysInTableOrder();
    void saveAndLoadRoundTrip();
    void saveKeepsForeignKeysAndByteOrderMark();
    void saveWhileMaximizedKeepsClientSize();
    void selectedEventKeptWhenNoneSelected();
    void startupEventChoice_data();
    void startupEventChoice();
    void customStatusPictures();

private:
    void WriteFile(const QByteArray& bytes);
    QByteArray ReadFile() const;
    SettingsValues Load(RecordingHost& host);

    QTemporaryDir m_dir;
    ProgramState m_state;
    // Pinned to kToday at 9:30 so loading sees the same day as the tables.
    FixedClock m_clock{QDateTime(kToday, QTime(9, 30))};
    ListEvents m_events;
};

void TestSettings::init() {
    // QFile::remove only deletes files, so tests that put a folder or pipe at this path remove it
    // themselves.
    QFile::remove(m_dir.filePath(QStringLiteral("Attendra.ini")));
    m_state = ProgramState();
    m_events = ListEvents();
}

void TestSettings::WriteFile(const QByteArray& bytes) {
    QFile file(m_dir.filePath(QStringLiteral("Attendra.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray TestSettings::ReadFile() const {
    QFile file(m_dir.filePath(QStringLiteral("Attendra.ini")));
    // A missing file reads back as "<missing>", which no test expects, so comparing with an empty
    // QByteArray proves the file exists and is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Loading needs the events and a program folder set first; the settings folder is the temporary
// folder itself and the program folder is its "program" subfolder.
SettingsValues TestSettings::Load(RecordingHost& host) {
    Settings settings(m_state, host, m_clock, m_dir.path());
    settings.SetEvents(&m_events);
    settings.SetProgramFolder(m_dir.filePath(QStringLiteral("program")));
    settings.LoadSettings();
    return settings.Values();
}

void TestSettings::noFileGivesDefaultsAndCreatesEmptyFile() {
    RecordingHost host;
    Load(host);
    // The calls list keeps order: hidden-events flag, then background options, then fitting the
    // track view to 570x360 on first start.
    QCOMPARE(host.calls, QStringList({"showHidden=0", "background=101", "fit=570x360"}));
    QCOMPARE(host.photoBox, QSize(168, 224));
    QCOMPARE(host.columns.value("Telephone"), false);
    QCOMPARE(host.columns.value("NotesShort"), false);
    QCOMPARE(host.columns.value("CardSN"), true);
    // Every one of the 15 attendance columns receives an explicit show or hide.
    QCOMPARE(host.columns.size(), 15);
    QCOMPARE(host.positions.value("lblCount"), QPoint(523, 343));
    QCOMPARE(m_state.clrPhotoBorder, 0xFF87CEFAu);
    QVERIFY(!host.movedLeft && !host.movedTop);
    QCOMPARE(ReadFile(), QByteArray());
}

void TestSettings::unreadableFileGivesDefaultsAndIsLeftAlone() {
    // A folder named like the file makes it unreadable; loading must still apply defaults and
    // saving must not replace or remove the folder.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Attendra.ini")));
    RecordingHost host;
    Settings settings(m_state, host, m_clock, m_dir.path());
    settings.LoadSettings();
    QCOMPARE(host.photoBox, QSize(168, 224));
    settings.SaveSettings();
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("Attendra.ini"))).isDir());
    // Removed here because init's QFile::remove cannot delete a folder.
    QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("Attendra.ini")));
}

// Reading a named pipe would wait for a writer for ever.
void TestSettings::pipeInPlaceOfTheFileIsUnreadable() {
    const QString path = m_dir.filePath(QStringLiteral("Attendra.ini"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    RecordingHost host;
    Settings settings(m_state, host, m_clock, m_dir.path());
    settings.LoadSettings();
    QCOMPARE(host.photoBox, QSize(168, 224));
    settings.SaveSettings();
    // Saving leaves the pipe in place instead of writing through it or replacing it with a regular
    // file.
    QVERIFY(QFileInfo(path).isFile() == false && QFileInfo::exists(path));
    QVERIFY(QFile::remove(path));
}

void TestSettings::folderThatCannotBeMadeStillGivesDefaults() {
    WriteFile("[Settings]\n");
    RecordingHost host;
    // The settings folder lies below the file just written, so its parent is a regular file and
    // the folder can never be created.
    Settings settings(m_state, host, m_clock, m_dir.filePath(QStringLiteral("Attendra.ini/below")));
    settings.LoadSettings();
    QVERIFY(host.calls.contains(QStringLiteral("fit=570x360")));
    // A default of true in value() makes a missing entry fail, so these check the host was told
    // false, not merely left untold.
    QCOMPARE(host.columns.value("Telephone", true), false);
    QCOMPARE(host.columns.value("CheckInMethod", true), false);
    QCOMPARE(host.columns.value("NotesShort", true), false);
    QCOMPARE(host.photoBox, QSize(168, 224));
}

// Each row writes one line under [Settings] and names the read-back value to compare, so one table
// covers colours, booleans, integers, strings and times.
void TestSettings::valuesAreReadWithTheirTypes_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // An unparsable colour falls back to the text default, while an empty or nine-digit border
    // colour falls back to the border default; lower-case hex is accepted and shown upper case.
    QTest::newRow("unreadable colour") << QByteArray("Color=zz") << "text"
                                       << "FF000000";
    QTest::newRow("empty colour") << QByteArray("BorderColor=") << "border"
                                  << "FF87CEFA";
    QTest::newRow("colour") << QByteArray("BorderColor=ff102030") << "border"
                            << "FF102030";
    QTest::newRow("nine-digit colour") << QByteArray("BorderColor=1FF102030") << "border"
                                       << "FF87CEFA";
    // EDIT_TRANSPARENT=1 makes the edit colour all zero whatever EditColor says.
    QTest::newRow("transparent edit box wins")
        << QByteArray("EditColor=FFFF0000\nEDIT_TRANSPARENT=1") << "edit"
        << "00000000";
    QTest::newRow("edit colour") << QByteArray("EditColor=FFFF0000\nEDIT_TRANSPARENT=0") << "edit"
                                 << "FFFF0000";
    // Any non-zero number reads as true: Telephone defaults to hidden, so 5 shows it.
    QTest::newRow("boolean 5 is true") << QByteArray("SHOW_COL_TELEPHONE=5") << "telephone"
                                       << "1";
    // Unparsable booleans leave the default, which for CardSN and Sounds is on.
    QTest::newRow("boolean not a number") << QByteArray("SHOW_COL_CARDSN=yes") << "cardsn"
                                          << "1";
    QTest::newRow("boolean 0") << QByteArray("SHOW_COL_CARDSN=0") << "cardsn"
                               << "0";
    // Both "$" and "0X" mark hexadecimal, so 64 in hex gives 100.
    QTest::newRow("integer hex $") << QByteArray("MAX_IMG_WIDTH=$64") << "width"
                                   << "100";
    QTest::newRow("integer hex 0X") << QByteArray("MAX_IMG_WIDTH=0X64") << "width"
                                    << "100";
    // Unparsable, negative and too large widths all fall back to the default 168.
    QTest::newRow("integer not a number") << QByteArray("MAX_IMG_WIDTH=wide") << "width"
                                          << "168";
    // A photo box the layout could not have made would hide the photo for good.
    QTest::newRow("negative photo width") << QByteArray("MAX_IMG_WIDTH=-20") << "width"
                                          << "168";
    QTest::newRow("photo width past the layout's limit") << QByteArray("MAX_IMG_WIDTH=5000") << "width"
                                                         << "168";
    // $80000000 is one past the largest 32-bit signed integer and $1FFFFFFFF needs 33 bits, so
    // both are rejected instead of wrapping into a usable number.
    QTest::newRow("hex past the integer range") << QByteArray("MAX_IMG_WIDTH=$80000000") << "width"
                                                << "168";
    QTest::newRow("hex overflow") << QByteArray("MAX_IMG_WIDTH=$1FFFFFFFF") << "width"
                                  << "168";
    // Negative control positions are accepted, unlike photo sizes; the top stays at its default
    // 37.
    QTest::newRow("negative position kept") << QByteArray("BTNOK_LEFT=-40") << "btnOK"
                                            << "-40,37";
    QTest::newRow("server address") << QByteArray("ServerURL=https://qa.example.test") << "server"
                                    << "https://qa.example.test";
    QTest::newRow("look-up user") << QByteArray("LookupAPIUser=KIOSKLOOKUPS") << "lookupUser"
                                  << "KIOSKLOOKUPS";
    QTest::newRow("look-up secret") << QByteArray("LookupAPISecret=s3cret!") << "lookupSecret"
                                    << "s3cret!";
    QTest::newRow("trusted CA") << QByteArray("TrustedCAFile=/etc/test-ca.pem") << "ca"
                                << "/etc/test-ca.pem";
    QTest::newRow("reader") << QByteArray("SelectedReader=ACS ACR38U 00 00") << "reader"
                            << "ACS ACR38U 00 00";
    // An unparsable update check time gives the fixed fallback instant in the expected column.
    QTest::newRow("unreadable update check") << QByteArray("LastUpdateCheck=soon") << "update"
                                             << "2000-01-01T00:00:00";
    QTest::newRow("sounds off") << QByteArray("Sounds=0") << "sounds"
                                << "0";
    QTest::newRow("sounds unreadable stay on") << QByteArray("Sounds=off") << "sounds"
                                               << "1";
}

void TestSettings::valuesAreReadWithTheirTypes() {
    QFETCH(QByteArray, line);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    WriteFile("[Settings]\n" + line + "\n");
    RecordingHost host;
    // Preset so the server row proves the file value replaces what the program already held.
    m_state.sServerURL = QStringLiteral("https://default.example.test");
    const SettingsValues values = Load(host);
    // Every result is gathered and the row's "what" picks one, so a new row needs no new code when
    // its value is already listed here.
    const QHash<QString, QString> actual = {
        {"text", SettingsColorText(m_state.clrText)},
        {"border", SettingsColorText(m_state.clrPhotoBorder)},
        {"edit", SettingsColorText(m_state.clrEditBoxBackground)},
        {"telephone", QString::number(host.columns.value("Telephone"))},
        {"cardsn", QString::number(host.columns.value("CardSN"))},
        {"width", QString::number(host.photoBox.width())},
        {"btnOK", QStringLiteral("%1,%2")
                      .arg(host.positions.value("btnOK").x())
                      .arg(host.positions.value("btnOK").y())},
        {"server", m_state.sServerURL},
        {"ca", m_state.sTrustedCAFile},
        {"lookupUser", m_state.sLookupAPIUser},
        {"lookupSecret", m_state.sLookupAPISecret},
        {"reader", m_state.sReaderName},
        {"update", values.dtLastUpdateCheck.toString(Qt::ISODate)},
        {"sounds", QString::number(m_state.bSounds)},
    };
    QCOMPARE(actual.value(what), expected);
}

// Left and top are judged separately; -1 in a row stands for "not moved".
void TestSettings::windowPositionOnlyWhenOnScreen_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::newRow("both on screen") << QByteArray("MAIN_FORM_TOP=40\nMAIN_FORM_LEFT=30") << 30 << 40;
    // Zero, negative and a left edge equal to the host's 1920-pixel screen width are each dropped,
    // while the other coordinate is still applied.
    QTest::newRow("top 0 ignored") << QByteArray("MAIN_FORM_TOP=0\nMAIN_FORM_LEFT=30") << 30 << -1;
    QTest::newRow("left beyond screen ignored")
        << QByteArray("MAIN_FORM_TOP=40\nMAIN_FORM_LEFT=1920") << -1 << 40;
    QTest::newRow("negative ignored") << QByteArray("MAIN_FORM_TOP=-5\nMAIN_FORM_LEFT=-1") << -1 << -1;
}

void TestSettings::windowPositionOnlyWhenOnScreen() {
    QFETCH(QByteArray, lines);
    QFETCH(int, left);
    QFETCH(int, top);
    WriteFile("[Settings]\n" + lines + "\n");
    RecordingHost host;
    Load(host);
    // value_or(-1) maps an unset optional to the rows' -1.
    QCOMPARE(host.movedLeft.value_or(-1), left);
    QCOMPARE(host.movedTop.value_or(-1), top);
}

// Saving with no file writes keys in a fixed order: general keys, one per attendance column from
// kColumnKeys, left then top for each control in kControlPositionKeys, then window, update and
// sound keys.
void TestSettings::firstSaveWritesKeysInTableOrder() {
    RecordingHost host;
    Settings settings(m_state, host, m_clock, m_dir.path());
    settings.SaveSettings();
    QStringList keys;
    // Only lines holding '=' are keys; the section header and blank lines are skipped.
    for (const QByteArray& line : ReadFile().split('\n'))
        if (line.contains('='))
            keys << QString::fromLatin1(line.left(line.indexOf('=')));
    QStringList expected = {"ShowHiddenEvents", "Color",         "BorderColor",    "BackgroundColor",
                            "EditColor",        "MAX_IMG_WIDTH", "MAX_IMG_HEIGHT", "EDIT_TRANSPARENT"};
    for (const ColumnKey& key : kColumnKeys)
        expected << key.key;
    for (const ControlPositionKey& key : kControlPositionKeys)
        expected << key.leftKey << key.topKey;
    expected << "Stretch"
             << "Center"
             << "Fade"
             << "MAXIMIZED"
             << "MAIN_CLIENT_HEIGHT"
             << "MAIN_CLIENT_WIDTH"
             << "MAIN_FORM_TOP"
             << "MAIN_FORM_LEFT"
             << "LastUpdateCheck"
             << "Sounds";
    QCOMPARE(keys, expected);
    // The section header comes first and the values follow straight after it, the default text
    // colour written as eight hex digits.
    QVERIFY(ReadFile().startsWith("[Settings]\nShowHiddenEvents=0\nColor=FF000000\n"));
}

// Saves collected screen state and program state, wipes ProgramState, then loads into a fresh
// host, so each checked value must come back from the file.
void TestSettings::saveAndLoadRoundTrip() {
    RecordingHost saver;
    saver.collect = [](SettingsValues& v) {
        v.bShowHiddenEvents = true;
        v.columnShown.insert(QStringLiteral("Telephone"), true);
        v.columnShown.insert(QStringLiteral("CardSN"), false);
        // Slot 3 is read back below as btnOK's position, negative top included.
        v.positions[3] = QPoint(200, -7);
        v.bStretch = true;
        v.bFade = false;
        v.iFormLeft = 55;
        v.iFormTop = 66;
        v.clientSize = QSize(700, 500);
    };
    m_state.sReaderName = QStringLiteral("Virtual PCD 00 00");
    m_state.clrText = 0xFF123456;
    m_state.clrEditBoxBackground = 0x00000000;
    m_state.bSounds = false;
    m_events.selected = QStringLiteral("E42");
    Settings settings(m_state, saver, m_clock, m_dir.path());
    settings.SetEvents(&m_events);
    // The assignment must reach the object SaveSettings writes from, since the saved time is
    // compared after reloading.
    settings.Values().dtLastUpdateCheck = QDateTime(QDate(2026, 3, 1), QTime(17, 45, 12));
    // The photo box is saved, then applied to the host and as float maxima in ProgramState.
    settings.SetPhotoBox(QSize(120, 160));
    settings.SaveSettings();

    m_state = ProgramState();
    // E42 is listed with a date other than today and no event is today, so the saved selection is
    // kept on load.
    m_events.events = {{QStringLiteral("E42"), QDate(2026, 3, 1)}};
    m_events.selected.clear();
    RecordingHost loader;
    const SettingsValues values = Load(loader);
    QCOMPARE(m_events.selected, QStringLiteral("E42"));
    QCOMPARE(loader.calls.first(), QStringLiteral("showHidden=1"));
    QCOMPARE(loader.photoBox, QSize(120, 160));
    QCOMPARE(m_state.fMaxPhotoWidth, 120.0f);
    QCOMPARE(m_state.fMaxPhotoHeight, 160.0f);
    QCOMPARE(loader.columns.value("Telephone"), true);
    QCOMPARE(loader.columns.value("CardSN"), false);
    QCOMPARE(loader.positions.value("btnOK"), QPoint(200, -7));
    // Center was not collected, so its default stays on, giving center on, stretch on, fade off as
    // "110".
    QVERIFY(loader.calls.contains("background=110"));
    QCOMPARE(loader.movedLeft, std::optional<int>(55));
    QCOMPARE(loader.movedTop, std::optional<int>(66));
    QCOMPARE(m_state.sReaderName, QStringLiteral("Virtual PCD 00 00"));
    QCOMPARE(m_state.clrText, 0xFF123456u);
    QCOMPARE(m_state.clrEditBoxBackground, 0x00000000u);
    QCOMPARE(m_state.bSounds, false);
    QVERIFY(ReadFile().contains("\nSounds=0\n"));
    QCOMPARE(values.dtLastUpdateCheck, QDateTime(QDate(2026, 3, 1), QTime(17, 45, 12)));
    // An all-zero edit box colour is saved as the transparent flag.
    QVERIFY(ReadFile().contains("EDIT_TRANSPARENT=1\n"));

    // No reader chosen any more: the key goes.
    m_state.sReaderName.clear();
    // A fresh Settings saving with an empty reader name drops SelectedReader from the file.
    Settings again(m_state, loader, m_clock, m_dir.path());
    again.SaveSettings();
    QVERIFY(!ReadFile().contains("SelectedReader"));
}

// The UTF-8 byte order mark, CRLF line ends and keys Settings does not know stay where they were;
// keys the file lacked are appended after them with the same CRLF endings.
void TestSettings::saveKeepsForeignKeysAndByteOrderMark() {
    WriteFile("\xEF\xBB\xBF[Settings]\r\nServerURL=https://hand.example.test\r\nBackgroundImage=none\r\n"
              "Color=FF00FF00\r\nMyOwnKey=x\r\n");
    RecordingHost host;
    Settings settings(m_state, host, m_clock, m_dir.path());
    settings.LoadSettings();
    m_state.sServerURL = QStringLiteral("https://changed.example.test");
    // Three saves in a row must neither duplicate keys nor change the head of the file.
    for (int i = 0; i < 3; ++i)
        settings.SaveSettings();
    const QByteArray bytes = ReadFile();
    QVERIFY(
        bytes.startsWith("\xEF\xBB\xBF[Settings]\r\nServerURL=https://hand.example.test\r\n"
                         "BackgroundImage=none\r\nColor=FF00FF00\r\nMyOwnKey=x\r\nShowHiddenEvents=0\r\n"));
    // ServerURL keeps its hand-written value and appears once, even though m_state now holds
    // another address.
    QCOMPARE(bytes.count("ServerURL"), 1);
}

// While maximized, the stored 640x480 client size is kept instead of being overwritten by the
// collected 1900x1000.
void TestSettings::saveWhileMaximizedKeepsClientSize() {
    WriteFile("[Settings]\nMAIN_CLIENT_HEIGHT=480\nMAIN_CLIENT_WIDTH=640\n");
    RecordingHost host;
    host.collect = [](SettingsValues& v) {
        v.bMaximized = true;
        v.clientSize = QSize(1900, 1000);
    };
    Settings settings(m_state, host, m_clock, m_dir.path());
    settings.SaveSettings();
    QVERIFY(ReadFile().contains("MAIN_CLIENT_HEIGHT=480\nMAIN_CLIENT_WIDTH=640\n"));
    QVERIFY(ReadFile().contains("MAXIMIZED=1\n"));
}

// An empty selection leaves the stored SelectedEventID alone; only a real selection replaces it.
void TestSettings::selectedEventKeptWhenNoneSelected() {
    WriteFile("[Settings]\nSelectedEventID=E7\n");
    RecordingHost host;
    Settings settings(m_state, host, m_clock, m_dir.path());
    settings.SetEvents(&m_events);
    settings.SaveSettings();
    QVERIFY(ReadFile().contains("SelectedEventID=E7\n"));
    m_events.selected = QStringLiteral("E8");
    settings.SaveSettings();
    QVERIFY(ReadFile().contains("SelectedEventID=E8\n"));
}

// Rule traced by these rows: keep the saved event when it is dated today; otherwise take the last
// of today's events in list order (T2 over T1); if none is dated today, keep the saved event when
// it still exists, dated or not; otherwise choose nothing.
void TestSettings::startupEventChoice_data() {
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QVector<EventDate>>("events");
    QTest::addColumn<QString>("expected");
    const QDate yesterday = kToday.addDays(-1);
    const QVector<EventDate> twoToday = {
        {"OLD", yesterday}, {"T1", kToday}, {"T2", kToday}, {"NEXT", kToday.addDays(1)}};
    QTest::newRow("saved event dated today stays") << "T1" << twoToday << "T1";
    QTest::newRow("saved event of another day: later of today's") << "OLD" << twoToday << "T2";
    QTest::newRow("saved event gone: later of today's") << "GONE" << twoToday << "T2";
    QTest::newRow("nothing saved: later of today's") << "" << twoToday << "T2";
    const QVector<EventDate> noneToday = {{"OLD", yesterday}, {"UNDATED", std::nullopt}};
    QTest::newRow("no event today keeps saved") << "OLD" << noneToday << "OLD";
    QTest::newRow("saved without date keeps saved") << "UNDATED" << noneToday << "UNDATED";
    QTest::newRow("saved gone, none today") << "GONE" << noneToday << "";
    QTest::newRow("no events") << "OLD" << QVector<EventDate>() << "";
}

void TestSettings::startupEventChoice() {
    QFETCH(QString, saved);
    QFETCH(QVector<EventDate>, events);
    QFETCH(QString, expected);
    QCOMPARE(ChooseStartupEvent(saved, events, kToday), expected);
}

// Custom pictures are looked for first in the settings folder, then in the program folder; a file
// that cannot be read as an image is skipped.
void TestSettings::customStatusPictures() {
    QDir(m_dir.path()).mkpath(QStringLiteral("program"));
    QImage(10, 20, QImage::Format_ARGB32).save(m_dir.filePath(QStringLiteral("CheckedIn.png")));
    QImage(30, 40, QImage::Format_ARGB32).save(m_dir.filePath(QStringLiteral("program/CheckedIn.png")));
    QImage(5, 6, QImage::Format_ARGB32).save(m_dir.filePath(QStringLiteral("program/InvalidPIN.png")));
    QFile broken(m_dir.filePath(QStringLiteral("Error.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    RecordingHost host;
    Load(host);
    // The 10x20 copy in the settings folder wins over the 30x40 one beside the program.
    QCOMPARE(host.pictures.value("imgCheckedIn"), QSize(10, 20));
    QCOMPARE(host.pictures.value("imgErrorInvalidPIN"), QSize(5, 6));
    // Error.png holds text, so no picture is applied for it and only two arrive.
    QVERIFY(!host.pictures.contains("imgErrorError"));
    QCOMPARE(host.pictures.size(), 2);
    // Sounds are looked for the same way: the settings folder first, then beside the program.
    Settings settings(m_state, host, m_clock, m_dir.path());
    settings.SetProgramFolder(m_dir.filePath(QStringLiteral("program")));
    QCOMPARE(settings.CustomFilePath(QStringLiteral("CheckedIn.png")),
             m_dir.filePath(QStringLiteral("CheckedIn.png")));
    QCOMPARE(settings.CustomFilePath(QStringLiteral("InvalidPIN.png")),
             m_dir.filePath(QStringLiteral("program/InvalidPIN.png")));
    // A name found in neither folder gives an empty path.
    QCOMPARE(settings.CustomFilePath(QStringLiteral("Question.wav")), QString());
    // init only removes the ini file, so the pictures are deleted here.
    for (const char* name : {"CheckedIn.png", "Error.png", "program/CheckedIn.png", "program/InvalidPIN.png"})
        QFile::remove(m_dir.filePath(QLatin1String(name)));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
