#include "FixedClock.h"
#include "app/UnitFormMain.h"
#include "app/UnitFormViewLog.h"
#include "events/UnitFormWizard.h"
#include "store/DataModule.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/UnixSignalWatcher.h"
#include <csignal>

namespace {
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

QMenu* TopMenu(TfrmMain& window, int index) {
    return window.menuBar()->actions().at(index)->menu();
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void menuBarReadsTrackerViewHelp();
    void trackerMenu();
    void helpMenuEndsWithAbout();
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
    void syncEventsMenuFailsWhileNoServerIsReached();
    void firstStartOpensTheWizard();
    void wizardFromTheMenuMakesTheSelectedEvent();

private:
    ProgramState m_state;
    FixedClock m_clock;
    TfrmMain* m_window = nullptr;
    QStringList m_saves;
};

void TestMainWindow::init() {
    m_state = ProgramState();
    m_saves.clear();
    m_window = new TfrmMain(m_state, m_clock);
    m_window->CreateSecondaryWindows();
    m_window->CloseSteps().SetSettleMilliseconds(10);
    // No events on a first start: the wizard would open over the case.
    m_window->findChild<QTimer*>(QStringLiteral("tmrFirstRun"))->stop();
    m_window->CloseSteps().SetSaveTables([this] { m_saves << "tables"; });
    m_window->CloseSteps().SetSaveSettings([this] { m_saves << "settings"; });
    m_window->show();
}

void TestMainWindow::cleanup() {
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

void TestMainWindow::helpMenuEndsWithAbout() {
    const QStringList expected = {"View Status Log...|mmiViewStatusLog", "-|",
                                  "Server Address...|mmiServerAddress", "-|mmiSep6",
                                  "About Attendra|mmiAbout"};
    QCOMPARE(Describe(TopMenu(*m_window, 2)), expected);
}

void TestMainWindow::viewMenuShortcuts() {
    const QStringList view = Describe(TopMenu(*m_window, 1));
    QCOMPARE(view.first(), QStringLiteral("Toggle Layout Mode|mmiLayoutMode|Ctrl+L"));
    QCOMPARE(view.last(), QStringLiteral("Full Screen|mmiFullScreen|Ctrl+F"));
    QCOMPARE(view.at(view.size() - 2), QStringLiteral("-|mmiFullScreenSep"));
    QMenu* background = TopMenu(*m_window, 1)->actions().at(2)->menu();
    QVERIFY(background);
    QCOMPARE(Describe(background),
             QStringList(
                 {"Load Image...|miLoadBackgroundImage", "-|", "Clear Image...|miClearBackgroundImage", "-|",
                  "Center Image|miCenterBackgroundImage", "Stretch Image To Fit|miStretchBackgroundImage",
                  "Fade Image|miFadeBackgroundImage", "-|", "Reset Image|miResetBackgroundImage"}));
}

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
    if (tab == QLatin1String("imgTrack"))
        m_window->DoShowEvents();
    QTest::mouseClick(m_window->findChild<QLabel*>(tab), Qt::LeftButton);
    int visible = 0;
    for (const char* name : {"pnlTrack", "pnlEvents", "pnlAttendance", "pnlInvitations"})
        visible += m_window->findChild<QWidget*>(QLatin1String(name))->isVisible() ? 1 : 0;
    QCOMPARE(visible, 1);
    QVERIFY(m_window->findChild<QWidget*>(panel)->isVisible());
    QCOMPARE(m_window->findChild<QToolButton*>("bnEventsLeft")->isVisible(), navigatorShown);
    QCOMPARE(m_window->findChild<QToolButton*>("bnEventsRight")->isVisible(), navigatorShown);
}

void TestMainWindow::layoutModeIgnoresEventsAndAttendanceTabs() {
    QCOMPARE(m_window->CurrentView(), TrackerView::Track);
    m_state.bLayoutMode = true;
    QTest::mouseClick(m_window->findChild<QLabel*>("imgEvents"), Qt::LeftButton);
    QTest::mouseClick(m_window->findChild<QLabel*>("imgAttendance"), Qt::LeftButton);
    QCOMPARE(m_window->CurrentView(), TrackerView::Track);
    QTest::mouseClick(m_window->findChild<QLabel*>("imgInvitations"), Qt::LeftButton);
    QCOMPARE(m_window->CurrentView(), TrackerView::Invitations);
}

void TestMainWindow::statusWithoutLogOnlyChangesStatusLine() {
    m_window->DoShowStatusLog();
    m_window->Status(QStringLiteral("Insert Tallybadge to check in/out."), false);
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(),
             QStringLiteral("Insert Tallybadge to check in/out."));
    QVERIFY(m_window->StatusLogLines().Lines().isEmpty());
    QVERIFY(m_window->ViewLogWindow()->Text().isEmpty());
}

void TestMainWindow::statusWithLogAppendsTimeStampedLine() {
    m_clock.Set(QDateTime(QDate(2026, 3, 14), QTime(14, 5, 9)));
    m_window->Status(QStringLiteral("Now in offline mode."), true);
    const QStringList lines = m_window->StatusLogLines().Lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(QStringLiteral(":Now in offline mode.")), qPrintable(lines.first()));
    QVERIFY(lines.first().contains(QLocale::system().toString(QDate(2026, 3, 14), QLocale::ShortFormat)));
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(), QStringLiteral("Now in offline mode."));
}

void TestMainWindow::logWindowShowsEachLineOnceAndFollowsLive() {
    m_window->Status(QStringLiteral("first"), true);
    m_window->DoShowStatusLog();
    m_window->DoShowStatusLog();
    m_window->Status(QStringLiteral("second"), true);
    const QStringList shown = m_window->ViewLogWindow()->Text().split(QLatin1Char('\n'));
    QCOMPARE(shown, m_window->StatusLogLines().Lines());
    QCOMPARE(shown.size(), 2);
}

void TestMainWindow::logWindowShowsLinesLoggedWhileClosed() {
    m_window->Status(QStringLiteral("before"), true);
    m_window->DoShowStatusLog();
    m_window->ViewLogWindow()->close();
    QVERIFY(m_window->ViewLogWindow()->Text().isEmpty());
    m_window->Status(QStringLiteral("while closed"), true);
    m_window->DoShowStatusLog();
    QCOMPARE(m_window->ViewLogWindow()->Text().split(QLatin1Char('\n')), m_window->StatusLogLines().Lines());
    QCOMPARE(m_window->StatusLogLines().Lines().size(), 2);
}

void TestMainWindow::fullScreenToggledTwiceRestoresWindow() {
    m_window->DoFullScreen();
    QVERIFY(m_window->IsFullScreenMode());
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(),
             QStringLiteral("Full Screen mode. To exit Full Screen mode, click CTRL-F."));
    m_window->DoFullScreen();
    QVERIFY(!m_window->IsFullScreenMode());
    QVERIFY(!m_window->isFullScreen());
    QVERIFY(m_window->menuBar()->isVisible());
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(),
             QStringLiteral("To return to Full Screen mode, click CTRL-F."));
    QVERIFY(m_window->StatusLogLines().Lines().isEmpty());
}

void TestMainWindow::closeRunsSaveHooks() {
    m_window->findChild<QAction*>("mmiExit")->trigger();
    QCOMPARE(m_saves, QStringList({"tables", "settings"}));
    QVERIFY(!m_window->isVisible());
}

void TestMainWindow::sigtermClosesThroughSameSequenceWithModalOpen() {
    UnixSignalWatcher watcher;
    connect(&watcher, &UnixSignalWatcher::TerminationRequested, m_window, &TfrmMain::CloseForTermination);
    int answer = -1;
    QTimer::singleShot(0, this, [] { ::raise(SIGTERM); });
    answer = m_window->CustomMessageDlg(QStringLiteral("Still there?"), MsgDlgType::mtConfirmation,
                                        mbYesNoCancel, mbCancel, QStringLiteral("Question"));
    QCOMPARE(answer, int(mrCancel));
    QTRY_COMPARE(m_saves, QStringList({"tables", "settings"}));
    QTRY_VERIFY(!m_window->isVisible());
}

// The menu entry reaches the program's one server object, whose sync fails and says so; while
// its box is open the sync counts as running, so no check-in starts.
void TestMainWindow::syncEventsMenuFailsWhileNoServerIsReached() {
    QString shown;
    bool syncRunning = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shown = box->windowTitle() + QLatin1Char('|') + box->text();
        syncRunning = m_state.bSyncInProgress;
        box->accept();
    });
    m_window->findChild<QAction*>("mmiSyncEvents")->trigger();
    QCOMPARE(shown, QStringLiteral("Sync Error|Failed to Sync data. The server cannot be reached."));
    QVERIFY(syncRunning);
    QVERIFY(!m_state.bSyncInProgress);
    QCOMPARE(m_window->findChild<QLabel*>("lblStatusBar")->text(),
             QStringLiteral("Failed to sync data. The server cannot be reached."));
}

void TestMainWindow::firstStartOpensTheWizard() {
    m_window->findChild<QTimer*>(QStringLiteral("tmrPCSCDelay"))->stop();
    // Events saved by an earlier case: this start is a first one again.
    Table& events = m_window->Data().cdsEvents;
    while (!events.IsEmpty())
        events.Delete();
    QString title;
    bool bVisible = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto* wizard = qobject_cast<TfrmWizard*>(QApplication::activeModalWidget())) {
            title = wizard->windowTitle();
            bVisible = m_window->IsWizardVisible();
            wizard->reject();
        }
    });
    closer.start(20);
    m_window->findChild<QTimer*>(QStringLiteral("tmrFirstRun"))->start();
    QTRY_COMPARE(title, QStringLiteral("New Event Wizard"));
    QVERIFY(bVisible);
    QVERIFY(!m_window->IsWizardVisible());
    QVERIFY(m_window->Data().cdsEvents.IsEmpty());
}

void TestMainWindow::wizardFromTheMenuMakesTheSelectedEvent() {
    m_window->findChild<QTimer*>(QStringLiteral("tmrPCSCDelay"))->stop();
    QStringList seen;
    QTimer closer;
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
    QCOMPARE(m_window->findChild<QLabel*>("lblSelectedEvent")->text(), QStringLiteral("Spring open house"));
    QCOMPARE(m_window->Data().cdsEvents.FieldByName("Location").AsString(), QStringLiteral("12 Elm St."));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
