/*
 * Drives the main tracker window through its menus, tab labels, status line, log window, modal
 * dialogs and shutdown path, and checks what each one shows, logs or writes. init builds a fresh
 * window on an empty data folder. It also replaces the close sequence's two save steps with
 * lambdas that only record their names into m_saves, so shutdown tests compare that list instead
 * of real files. Modal dialogs are answered by timers set up before the call that opens them,
 * because that call blocks in the dialog's own loop until it closes. cleanup deletes the window
 * after each test.
 */
#include "EventTables.h"
#include "FixedClock.h"
#include "QuietStartup.h"
#include "RecordingSoundPlayer.h"
#include "app/UnitFormMain.h"
#include "app/UnitFormViewLog.h"
#include "appearance/Settings.h"
#include "events/EventViews.h"
#include "events/InvitationsView.h"
#include "events/UnitFormWizard.h"
#include "server/UnitFormSyncEvents.h"
#include "server/UnitFormUserName.h"
#include "store/DataFiles.h"
#include "store/DataModule.h"
#include "store/StoreError.h"
#include "tracking/AttendanceView.h"
#include "tracking/DoorSounds.h"
#include "tracking/ListSearchBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/UnixSignalWatcher.h"
#include <csignal>
#include <sqlite3.h>

namespace {
// Flattens a menu into one string per action: caption, object name, then the shortcut text if
// there is one, joined by '|'. A separator's caption becomes "-", so an unnamed separator reads
// "-|" and the wizard entry reads "New Events Wizard...|mmiNewEventsWizard|Ctrl+N".
QStringList Describe(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        const QString caption = action->isSeparator() ? QStringLiteral("-") : action->text();
        QString entry = caption + QLatin1Char('|') + action->objectName();
        if (!action->shortcut().isEmpty())
            entry += QLatin1Char('|') + action->shortcut().toString();
        entries << entry;
    }
    return entries;
}

// Returns the submenu behind the menu bar entry at index: 0 for Tracker, 1 for View and 2 for
// Help, in the order menuBarReadsTrackerViewHelp checks. The index must be in range.
QMenu* TopMenu(TfrmMain& window, int index) {
    return window.menuBar()->actions().at(index)->menu();
}
} // namespace

// QtTest runs each private slot as a test case, calling init before and cleanup after each one,
// and once for every data row of the tests that have a _data function.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menuBarReadsTrackerViewHelp();
    void trackerMenu();
    void helpMenuEntries();
    void viewMenuShortcuts();
    void tabsSwitchViews_data();
    void tabsSwitchViews();
    void layoutModeIgnoresEventsAndAttendanceTabs();
    void statusWithoutLogOnlyChangesStatusLine();
    void statusWithLogAppendsTimeStampedLine();
    void logWindowShowsEachLineOnceAndFollowsLive();
    void logWindowShowsLinesLoggedWhileClosed();
    void fullScreenToggledTwiceRestoresWindow();
    void closeRunsSaveHooks();
    void sigtermClosesThroughSameSequenceWithModalOpen();
    void syncEventsMenuAsksWhatToSyncThenWho();
    void firstStartOpensTheWizard();
    void wizardFromTheMenuMakesTheSelectedEvent();
    void goOnline();
    void updatePromptShowsTheOfferAndReturnsTheChoice_data();
    void updatePromptShowsTheOfferAndReturnsTheChoice();
    void tabsSwitchOnlyOnALeftClick_data();
    void tabsSwitchOnlyOnALeftClick();
    void longEventNameNeverWidensTheWindow();
    void failedSaveDoesNotHoldUpAShutdown();
    void soundsMenuIsStoredAndHeard();
    void ctrlKReachesTheSearchBox();

private:
    // The window reads and writes these flags. Tests set layout mode, offline and sounds here
    // directly to set up a case, and read them back to check the effect.
    ProgramState m_state;
    // Clock the window takes its time from. statusWithLogAppendsTimeStampedLine sets it so that
    // the date in a log line is known in advance.
    FixedClock m_clock;
    TfrmMain* m_window = nullptr;
    // Names of the replaced save steps, in the order the close sequence ran them.
    QStringList m_saves;
};

void TestMainWindow::init() {
    // State is reset before the window is built, so that flags set by an earlier test do not carry
    // over into this one.
    m_state = ProgramState();
    m_saves.clear();
    // Each test starts on empty data files.
    QDir(GetDataFolder()).removeRecursively();
    m_window = new TfrmMain(m_state, m_clock);
    m_window->CreateSecondaryWindows();
    // A short settle time keeps the close tests fast. The shutdown tests wait with QTRY, which
    // polls until its timeout.
    m_window->CloseSteps().SetSettleMilliseconds(10);
    QuietStartup(*m_window);
    // These lambdas replace the real saves. The tables step records its name and reports success,
    // and the settings step only records its name, so closing leaves an ordered trace and writes
    // no files.
    m_window->CloseSteps().SetSaveTables([this] {
        m_saves << "tables";
        return true;
    });
    m_window->CloseSteps().SetSaveSettings([this] { m_saves << "settings"; });
    // The window is shown so that isVisible checks on panels and the menu bar mean something,
    // because a child of a hidden window reports not visible.
    m_window->show();
}

void TestMainWindow::cleanup() {
    // soundsMenuIsStoredAndHeard replaces m_window with a new window, so this deletes whichever
    // window is current.
    delete m_window;
    m_window = nullptr;
}

void TestMainWindow::menuBarReadsTrackerViewHelp() {
    QStringList captions;
    for (const QAction* action : m_window->menuBar()->actions())
        captions << action->text();
    QCOMPARE(captions, QStringList({"Tracker", "View", "Help"}));
    QCOMPARE(m_window->menuBar()->actions().first()->objectName(), QStringLiteral("mmiTracker"));
}

void TestMainWindow::trackerMenu() {
    const QStringList expected = {"New Events Wizard...|mmiNewEventsWizard|Ctrl+N",
                                  "Sync Events...|mmiSyncEvents",
                                  "-|mmiSep1",
                                  "Enable CardSN Field|mmiEnableCardSNField",
                                  "-|mmiSep2",
                                  "Go Online|mmiGoOnline",
                                  "-|mmiSep3",
                                  "Select Smart Card Reader...|mmiSelectSmartCardReader",
                                  "-|mmiSep4",
                                  "Clear Cached Photos|mmiClearCachedPhotos",
                                  "Clear Events...|mmiClearEvents",
                                  "-|mmiSep5",
                                  "Exit|mmiExit"};
    QCOMPARE(Describe(TopMenu(*m_window, 0)), expected);
}

void TestMainWindow::helpMenuEntries() {
    // The first separator has no object name, so it reads "-|".
    const QStringList expected = {"View Status Log...|mmiViewStatusLog",
                                  "-|",
                                  "Server Address...|mmiServerAddress",
                                  "-|mmiSep6",
                                  "About Attendra|mmiAbout",
                                  "Check for Updates...|mmiUpdate"};
    QCOMPARE(Describe(TopMenu(*m_window, 2)), expected);
}

void TestMainWindow::viewMenuShortcuts() {
    const QStringList view = Describe(TopMenu(*m_window, 1));
    QCOMPARE(view.first(), QStringLiteral("Toggle Layout Mode|mmiLayoutMode|Ctrl+L"));
    QCOMPARE(view.last(), QStringLiteral("Full Screen|mmiFullScreen|Ctrl+F"));
    QCOMPARE(view.at(view.size() - 2), QStringLiteral("-|mmiFullScreenSep"));
    // The third View entry must carry the background image submenu; QVERIFY fails if it is a plain
    // action.
    QMenu* background = TopMenu(*m_window, 1)->actions().at(2)->menu();
    QVERIFY(background);
    QCOMPARE(Describe(background),
             QStringList(
                 {"Load Image...|miLoadBackgroundImage", "-|", "Clear Image...|miClearBackgroundImage", "-|",
                  "Center Image|miCenterBackgroundImage", "Stretch Image To Fit|miStretchBackgroundImage",
                  "Fade Image|miFadeBackgroundImage", "-|", "Reset Image|miResetBackgroundImage"}));
}

// navigatorShown says whether bnEventsLeft and bnEventsRight are visible after the click: shown
// for Events and Attendance, hidden for Invitations and Track.
void TestMainWindow::tabsSwitchViews_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("navigatorShown");
    QTest::newRow("events") << "imgEvents"
                            << "pnlEvents" << true;
    QTest::newRow("attendance") << "imgAttendance"
                                << "pnlAttendance" << true;
    QTest::newRow("invitations") << "imgInvitations"
                                 << "pnlInvitations" << false;
    QTest::newRow("track") << "imgTrack"
                           << "pnlTrack" << false;
}

void TestMainWindow::tabsSwitchViews() {
    QFETCH(QString, tab);
    QFETCH(QString, panel);
    QFETCH(bool, navigatorShown);
    // The window starts on Track, so the Track row first moves to Events. Without this step the
    // click would change nothing and the row would prove nothing.
    if (tab == QLatin1String("imgTrack"))
        m_window->DoShowEvents();
    QTest::mouseClick(m_window->findChild<QLabel*>(tab), Qt::LeftButton);
    // Counts the visible panels among all four; exactly one may be shown.
    int visible = 0;
    for (const char* name : {"pnlTrack", "pnlEvents", "pnlAttendance", "pnlInvitations"})
        visible += m_window->findChild<QWidget*>(QLatin1String(name))->isVisible() ? 1 : 0;
    QCOMPARE(visible, 1);
    QVERIFY(m_window->findChild<QWidget*>(panel)->isVisible());
    QCOMPARE(m_window->findChild<QToolButton*>("bnEventsLeft")->isVisible(), navigatorShown);
    QCOMPARE(m_window->findChild<QToolButton*>("bnEventsRight")->isVisible(), navigatorShown);
}

void TestMainWindow::layoutModeIgnoresEventsAndAttendanceTabs() {
    // Layout mode, set through the shared state, blocks the Events and Attendance tabs but still
    // lets Invitations switch.
    QCOMPARE(m_window->CurrentView(), TrackerView::Track);
    m_state.bLayoutMode = true;
    QTest::mouseClick(m_window->findChild<QLabel*>("imgEvents"), Qt::LeftButton);
    QTest::mouseClick(m_window->findChild<QLabel*>("imgAttendance"), Qt::LeftButton);
    QCOMPARE(m_window->CurrentView(), TrackerView::Track);
    QTest::mouseClick(m_window->findChild<QLabel*>("imgInvitations"), Qt::LeftButton);
    QCOMPARE(m_window->CurrentView(), TrackerView::Invitations);
}

void TestMainWindow::statusWithoutLogOnlyChangesStatusLine() {
    // The log window is opened first, so a status line that was wrongly logged would show up in
    // it.
    m_window->DoShowStatusLog();
    // false means the status line only, with no log line.
    m_window->Dialogs().Status(QStringLiteral("Insert Tallybadge to check in/out."), false);
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(),
             QStringLiteral("Insert Tallybadge to check in/out."));
    QVERIFY(m_window->Dialogs().Log().Lines().isEmpty());
    QVERIFY(m_window->Dialogs().ViewLogWindow()->Text().isEmpty());
}

void TestMainWindow::statusWithLogAppendsTimeStampedLine() {
    // The fixed time makes the date predictable. The test checks only the date, in the system
    // locale's short format, and the ':'-joined message at the end, because the time format
    // depends on the locale.
    m_clock.Set(QDateTime(QDate(2026, 3, 14), QTime(14, 5, 9)));
    m_window->Dialogs().Status(QStringLiteral("Now in offline mode."), true);
    const QStringList lines = m_window->Dialogs().Log().Lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(QStringLiteral(":Now in offline mode.")), qPrintable(lines.first()));
    QVERIFY(lines.first().contains(QLocale::system().toString(QDate(2026, 3, 14), QLocale::ShortFormat)));
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(), QStringLiteral("Now in offline mode."));
}

void TestMainWindow::logWindowShowsEachLineOnceAndFollowsLive() {
    // One line is logged before the window opens, and the window is then shown twice. The second
    // show must not add the existing line again, and a line logged while the window is open must
    // appear live, which gives exactly two lines.
    m_window->Dialogs().Status(QStringLiteral("first"), true);
    m_window->DoShowStatusLog();
    m_window->DoShowStatusLog();
    m_window->Dialogs().Status(QStringLiteral("second"), true);
    const QStringList shown = m_window->Dialogs().ViewLogWindow()->Text().split(QLatin1Char('\n'));
    QCOMPARE(shown, m_window->Dialogs().Log().Lines());
    QCOMPARE(shown.size(), 2);
}

void TestMainWindow::logWindowShowsLinesLoggedWhileClosed() {
    m_window->Dialogs().Status(QStringLiteral("before"), true);
    m_window->DoShowStatusLog();
    // Closing the window empties its text. Reopening it rebuilds the text from the log, including
    // the line logged while it was closed.
    m_window->Dialogs().ViewLogWindow()->close();
    QVERIFY(m_window->Dialogs().ViewLogWindow()->Text().isEmpty());
    m_window->Dialogs().Status(QStringLiteral("while closed"), true);
    m_window->DoShowStatusLog();
    QCOMPARE(m_window->Dialogs().ViewLogWindow()->Text().split(QLatin1Char('\n')),
             m_window->Dialogs().Log().Lines());
    QCOMPARE(m_window->Dialogs().Log().Lines().size(), 2);
}

void TestMainWindow::fullScreenToggledTwiceRestoresWindow() {
    // Each toggle writes a hint to the status line but logs nothing, as the final check shows.
    m_window->DoFullScreen();
    QVERIFY(m_window->IsFullScreenMode());
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(),
             QStringLiteral("Full Screen mode. To exit Full Screen mode, click CTRL-F."));
    m_window->DoFullScreen();
    QVERIFY(!m_window->IsFullScreenMode());
    // Both the window's own flag and Qt's full-screen state must be off again, and the menu bar
    // must be visible.
    QVERIFY(!m_window->isFullScreen());
    QVERIFY(m_window->menuBar()->isVisible());
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(),
             QStringLiteral("To return to Full Screen mode, click CTRL-F."));
    QVERIFY(m_window->Dialogs().Log().Lines().isEmpty());
}

void TestMainWindow::closeRunsSaveHooks() {
    // Exit runs the close sequence, which saves tables before settings and then hides the window.
    m_window->findChild<QAction*>("mmiExit")->trigger();
    QCOMPARE(m_saves, QStringList({"tables", "settings"}));
    QVERIFY(!m_window->isVisible());
}

void TestMainWindow::sigtermClosesThroughSameSequenceWithModalOpen() {
    // SIGTERM reaches the window through the watcher's TerminationRequested signal.
    UnixSignalWatcher watcher;
    connect(&watcher, &UnixSignalWatcher::TerminationRequested, m_window, &TfrmMain::CloseForTermination);
    int answer = -1;
    // The signal is raised from a timer, so it arrives while CustomMessageDlg below is blocking in
    // its modal loop.
    QTimer::singleShot(0, this, [] { ::raise(SIGTERM); });
    answer = m_window->Dialogs().CustomMessageDlg(QStringLiteral("Still there?"), MsgDlgType::mtConfirmation,
                                                  mbYesNoCancel, mbCancel, QStringLiteral("Question"));
    // The open dialog returns mrCancel when the shutdown closes it. The saves and the hiding come
    // after that, so they are polled with QTRY.
    QCOMPARE(answer, int(mrCancel));
    QTRY_COMPARE(m_saves, QStringList({"tables", "settings"}));
    QTRY_VERIFY(!m_window->isVisible());
}

// The menu entry opens the Sync Events dialog; "Sync" asks for the credentials, and a cancelled
// prompt sends nothing and leaves no sync running.
void TestMainWindow::syncEventsMenuAsksWhatToSyncThenWho() {
    QStringList shown;
    // Each timer fires inside the modal loop that is running at that moment. The outer one fires
    // inside Sync Events. The inner one, queued before OK is clicked, fires inside the credentials
    // prompt that OK opens.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<TfrmSyncEvents*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown << dialog->windowTitle();
        QTimer::singleShot(0, this, [&] {
            auto* login = qobject_cast<TfrmUserName*>(QApplication::activeModalWidget());
            QVERIFY(login);
            shown << login->windowTitle();
            login->btnCancel->click();
        });
        dialog->btnOK->click();
    });
    m_window->findChild<QAction*>("mmiSyncEvents")->trigger();
    QCOMPARE(shown, (QStringList{"Sync Events", "Enter Norvane ID and Password"}));
    // Cancelling the credentials prompt leaves bSyncInProgress false.
    QVERIFY(!m_state.bSyncInProgress);
}

void TestMainWindow::firstStartOpensTheWizard() {
    QString title;
    bool bVisible = false;
    QTimer closer;
    // Polls every 20 ms because the wizard opens from the first-run timer at a moment the test
    // does not choose. It records the title and whether the window reported the wizard visible,
    // then rejects it.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* wizard = qobject_cast<TfrmWizard*>(QApplication::activeModalWidget())) {
            title = wizard->windowTitle();
            bVisible = m_window->Dialogs().IsWizardVisible();
            wizard->reject();
        }
    });
    closer.start(20);
    m_window->findChild<QTimer*>(QStringLiteral("tmrFirstRun"))->start();
    QTRY_COMPARE(title, QStringLiteral("New Event Wizard"));
    QVERIFY(bVisible);
    // After the rejection the wizard reports not visible and no event row was added.
    QVERIFY(!m_window->Dialogs().IsWizardVisible());
    QVERIFY(m_window->Data().cdsEvents.IsEmpty());
}

void TestMainWindow::wizardFromTheMenuMakesTheSelectedEvent() {
    QStringList seen;
    QTimer closer;
    // The same poll answers whichever modal is up: the wizard is filled in and accepted, and any
    // message box is recorded and accepted.
    connect(&closer, &QTimer::timeout, this, [&] {
        auto* modal = QApplication::activeModalWidget();
        if (auto* wizard = qobject_cast<TfrmWizard*>(modal)) {
            wizard->edtEventName->setText(QStringLiteral("Spring open house"));
            wizard->edtEventLocation->setText(QStringLiteral("12 Elm St."));
            wizard->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen << box->text();
            box->accept();
        }
    });
    closer.start(20);
    m_window->findChild<QAction*>(QStringLiteral("mmiNewEventsWizard"))->trigger();
    QCOMPARE(seen,
             QStringList{"If you are syncing your Events, remember to do so before adding another Event."});
    // The new event becomes the selected one shown in lblSelectedEvent, and its row holds the
    // location that was typed.
    QCOMPARE(m_window->findChild<QLabel*>("lblSelectedEvent")->text(), QStringLiteral("Spring open house"));
    QCOMPARE(m_window->Data().cdsEvents.FieldByName("Location").AsString(), QStringLiteral("12 Elm St."));
}

void TestMainWindow::updatePromptShowsTheOfferAndReturnsTheChoice_data() {
    // result is what ShowUpdatePrompt returns for each way of closing it. An empty button name
    // means pressing Return instead of clicking.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Install and Relaunch") << "btnOK" << int(mrOk);
    QTest::newRow("Remind me later") << "btnCancel" << int(mrCancel);
    // A card reader's Enter, or a stray one at the door, must not install.
    QTest::newRow("Enter") << "" << int(mrCancel);
}

void TestMainWindow::updatePromptShowsTheOfferAndReturnsTheChoice() {
    QFETCH(QString, button);
    QFETCH(int, result);
    QStringList shown;
    QTimer::singleShot(0, this, [&] {
        QWidget* prompt = QApplication::activeModalWidget();
        QVERIFY(prompt);
        // The title, both prompt lines and both button captions are recorded before closing, so
        // every row also checks what the offer shows.
        shown << prompt->windowTitle() << prompt->findChild<QLabel*>("lblUpdatePrompt1")->text()
              << prompt->findChild<QLabel*>("lblUpdatePrompt2")->text()
              << prompt->findChild<QPushButton*>("btnOK")->text()
              << prompt->findChild<QPushButton*>("btnCancel")->text();
        // Return goes to the focus widget when there is one, and to the prompt itself otherwise.
        if (button.isEmpty())
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : prompt,
                            Qt::Key_Return);
        else
            prompt->findChild<QPushButton*>(button)->click();
    });
    // ShowUpdatePrompt blocks until the timer above closes it. Its three strings come back as the
    // title and the two prompt lines.
    QCOMPARE(m_window->Dialogs().ShowUpdatePrompt({"Attendra Update", "line one", "line two"}), result);
    QCOMPARE(shown, QStringList({"Attendra Update", "line one", "line two", "Install and Relaunch",
                                 "Remind me later"}));
}

void TestMainWindow::goOnline() {
    // When already online, only the status line changes. Going online from offline clears bOffline
    // and logs one line ending ":Now in online mode.".
    QAction* goOnline = m_window->findChild<QAction*>("mmiGoOnline");
    goOnline->trigger();
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(), QStringLiteral("Already in online mode."));
    QVERIFY(m_window->Dialogs().Log().Lines().isEmpty());
    m_state.bOffline = true;
    goOnline->trigger();
    QVERIFY(!m_state.bOffline);
    QCOMPARE(m_window->Dialogs().Log().Lines().size(), 1);
    QVERIFY(m_window->Dialogs().Log().Lines().first().endsWith(QStringLiteral(":Now in online mode.")));
}

void TestMainWindow::tabsSwitchOnlyOnALeftClick_data() {
    // Only a left press and a left release on the same tab label switch the view. The last two
    // rows release with no matching press on that label.
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("switches");
    QTest::newRow("left click") << "left" << true;
    QTest::newRow("right click") << "right" << false;
    QTest::newRow("middle click") << "middle" << false;
    QTest::newRow("release without a press") << "release" << false;
    QTest::newRow("pressed on another tab") << "elsewhere" << false;
}

void TestMainWindow::tabsSwitchOnlyOnALeftClick() {
    QFETCH(QString, gesture);
    QFETCH(bool, switches);
    auto* events = m_window->findChild<QLabel*>("imgEvents");
    if (gesture == QLatin1String("left"))
        QTest::mouseClick(events, Qt::LeftButton);
    else if (gesture == QLatin1String("right"))
        QTest::mouseClick(events, Qt::RightButton);
    else if (gesture == QLatin1String("middle"))
        QTest::mouseClick(events, Qt::MiddleButton);
    else if (gesture == QLatin1String("release"))
        QTest::mouseRelease(events, Qt::LeftButton);
    else {
        // The press lands on Attendance and the release on Events, so neither tab may switch and
        // the view stays on Track.
        QTest::mousePress(m_window->findChild<QLabel*>("imgAttendance"), Qt::LeftButton);
        QTest::mouseRelease(events, Qt::LeftButton);
    }
    QCOMPARE(m_window->CurrentView(), switches ? TrackerView::Events : TrackerView::Track);
}

// A long name is cut in the band; the window keeps its size and its close box on the screen.
void TestMainWindow::longEventNameNeverWidensTheWindow() {
    // One event with a short name sets the window width that the later checks compare against.
    Table& events = m_window->Data().cdsEvents;
    events.Append();
    events.FieldByName("EventID").SetAsString(QStringLiteral("TEMP1"));
    events.FieldByName("Name").SetAsString(QStringLiteral("Open house"));
    events.Post();
    // processEvents lets the layouts react to the new label text before any width is read.
    QApplication::processEvents();
    const int shortNameWidth = m_window->width();
    // The long name is tried once with Track showing and once with Events showing.
    for (const TrackerView view : {TrackerView::Track, TrackerView::Events}) {
        view == TrackerView::Track ? m_window->DoShowTrack() : m_window->DoShowEvents();
        events.Edit();
        // 205 characters are written, but the label shows 50, so the table keeps only the first
        // 50.
        events.FieldByName("Name").SetAsString(QString(205, QLatin1Char('W')));
        events.Post();
        QApplication::processEvents();
        QCOMPARE(m_window->width(), shortNameWidth);
        // The minimum size hint must also fit within the short-name width, because a larger hint
        // could force the window wider later.
        QVERIFY(m_window->minimumSizeHint().width() <= shortNameWidth);
    }
    // The name is kept whole as far as the table stores it.
    QCOMPARE(m_window->findChild<QLabel*>("lblSelectedEvent")->text(), QString(50, QLatin1Char('W')));
}

// A shutdown that meets a failed save's box closes it; the save that follows on the way out
// fails again into the status log, not into another box nobody can answer.
void TestMainWindow::failedSaveDoesNotHoldUpAShutdown() {
    DataModule& data = m_window->Data();
    // Tables are now saved by the data module's real save, so the close sequence's save can truly
    // fail.
    m_window->CloseSteps().SetSaveTables([&data] { return data.SaveNow(); });
    const auto addAttendance = [&data](const char* cardSN) {
        data.cdsAttendance.Append();
        data.cdsAttendance.FieldByName("EventID").SetAsString(QStringLiteral("TEMP1"));
        data.cdsAttendance.FieldByName("CardSN").SetAsString(QLatin1String(cardSN));
        data.cdsAttendance.Post();
    };
    addAttendance("A000000007");
    // The first row is saved while the file still accepts inserts.
    QVERIFY(data.SaveNow());
    // The file refuses every later write, as a read-only file or a full disk would.
    sqlite3* db = nullptr;
    // Opens the attendance file directly with SQLite and adds a trigger that aborts each insert
    // into Attendance with the message 'refused'. That text is then looked for in the box and in
    // the log.
    QCOMPARE(sqlite3_open(QFile::encodeName(data.cdsAttendance.FileName()).constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db,
                          "CREATE TRIGGER refuse BEFORE INSERT ON Attendance "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(db);
    // A second, unsaved row gives the next save something to insert.
    addAttendance("B000000014");

    UnixSignalWatcher watcher;
    connect(&watcher, &UnixSignalWatcher::TerminationRequested, m_window, &TfrmMain::CloseForTermination);
    QStringList boxes;
    QTimer watchBoxes;
    // Every 20 ms, looks for a visible message box. The first one raises SIGTERM while it is open.
    // Any later one is rejected and counted, so the test fails on it instead of waiting forever.
    connect(&watchBoxes, &QTimer::timeout, this, [&boxes] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxes << box->text();
        if (boxes.size() == 1)
            ::raise(SIGTERM);
        else
            box->reject(); // a second box would have held the shutdown up
    });
    watchBoxes.start(20);
    data.Save();
    // The window must close with one box seen, the tables reported unsaved, and the refusal as the
    // last log line.
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes.first().contains(QStringLiteral("refused")));
    QVERIFY(!m_window->CloseSteps().TablesSaved());
    QVERIFY(m_window->Dialogs().Log().Lines().last().contains(QStringLiteral("refused")));
}

// View > Sounds starts checked; unchecking it silences the door and is kept in the settings file
// for the next start.
void TestMainWindow::soundsMenuIsStoredAndHeard() {
    // mmiSounds is a checkable action that starts checked. A RecordingSoundPlayer takes the place
    // of the audio output, so each sound that plays is recorded by name.
    QAction* sounds = m_window->findChild<QAction*>(QStringLiteral("mmiSounds"));
    QVERIFY(sounds->isCheckable());
    QVERIFY(sounds->isChecked());
    RecordingSoundPlayer player;
    m_window->Sounds().SetPlayer(&player);
    // With offline mode set and one Open event, the first check-in plays CheckedIn.
    m_state.bOffline = true;
    AddRecord(m_window->Data().cdsEvents, {{"EventID", "EV1"},
                                           {"Name", "Open house"},
                                           {"AttendanceProcessingType", "Online"},
                                           {"RegistrationType", "Open"}});
    m_window->CheckInOut(QStringLiteral("A000000007"), QString(), false, false);
    QCOMPARE(player.played, QStringList{"CheckedIn"});

    // Unchecking clears bSounds and writes Sounds=0 to the settings file. The next check-in plays
    // nothing, so the list still holds one entry.
    sounds->trigger();
    QVERIFY(!m_state.bSounds);
    QFile file(DefaultSettingsFolder() + QStringLiteral("/Attendra.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\nSounds=0"));
    m_window->CheckInOut(QStringLiteral("A000000014"), QString(), false, false);
    QCOMPARE(player.played, QStringList{"CheckedIn"});

    // A new window on fresh state reads the stored setting back: bSounds stays false and the
    // action starts unchecked. This window is built without CreateSecondaryWindows or show.
    delete m_window;
    m_state = ProgramState();
    m_window = new TfrmMain(m_state, m_clock);
    QuietStartup(*m_window);
    QVERIFY(!m_state.bSounds);
    QVERIFY(!m_window->findChild<QAction*>(QStringLiteral("mmiSounds"))->isChecked());
}

void TestMainWindow::ctrlKReachesTheSearchBox() {
    // The key clicks below need an active window, otherwise there may be no focus widget to send
    // them to.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QLineEdit* attendance = m_window->EventsAndAttendance().Attendance().searchAttendance->edtSearch;
    QLineEdit* invitations = m_window->EventsAndAttendance().Invitations().searchInvitations->edtSearch;
    // Sends Ctrl+K to whichever widget has focus, the way a real key press would reach it.
    const auto pressCtrlK = [this] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_window, Qt::Key_K, Qt::ControlModifier);
    };
    // Layout mode keeps the door on the Track view.
    m_state.bLayoutMode = true;
    pressCtrlK();
    QCOMPARE(m_window->CurrentView(), TrackerView::Track);
    m_state.bLayoutMode = false;

    // Text is set first so the test can check that Ctrl+K selects it.
    attendance->setText(QStringLiteral("lee"));
    pressCtrlK();
    QCOMPARE(m_window->CurrentView(), TrackerView::Attendance);
    QCOMPARE(QApplication::focusWidget(), attendance);
    // What was searched before is selected, so typing starts a new search.
    QCOMPARE(attendance->selectedText(), QStringLiteral("lee"));

    // When Invitations is showing, Ctrl+K focuses that view's own search box instead of switching
    // to Attendance.
    m_window->DoShowInvitations();
    pressCtrlK();
    QCOMPARE(m_window->CurrentView(), TrackerView::Invitations);
    QCOMPARE(QApplication::focusWidget(), invitations);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
