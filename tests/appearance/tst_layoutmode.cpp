/*
 * Drives the main window through layout mode: entering it, moving and resizing Track view controls
 * with the mouse, leaving it, and resetting the layout. Each test starts from an emptied data
 * folder and a fresh window built by Start. Some tests call Start again mid-test so that settings
 * written on leaving are read back in. Checks look at control snapshots, the window title and
 * status bar, the settings file, and the ProgramState the window updates for the test.
 */
#include "AnswerModal.h"
#include "EventTables.h"
#include "FixedClock.h"
#include "SettingsFile.h"
#include "app/UnitFormMain.h"
#include "appearance/Settings.h"
#include "appearance/TrackAppearance.h"
#include "photos/AgentPhotos.h"
#include "store/Conversions.h"
#include "store/DataFiles.h"
#include "store/DataModule.h"
#include "tracking/TrackView.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {
// Every text, visibility and enabled state of the Track view, one line per control.
QStringList Snapshot(TrackView* view) {
    // Only direct children are listed, in child order, so two snapshots compare line for line; a
    // label showing a picture is recorded as <picture> rather than its text.
    QStringList lines;
    for (QWidget* control : view->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->pixmap().isNull() ? label->text() : QStringLiteral("<picture>");
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            text = edit->text();
        // Visibility is taken relative to the view, so it does not depend on whether the top-level
        // window is shown.
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(control->objectName(), text)
                     .arg(control->isVisibleTo(view))
                     .arg(control->isEnabled());
    }
    return lines;
}

// Answers the next message box with `button`, keeping its caption and text.
void AnswerBox(QMessageBox::StandardButton button, QString* shown) {
    // Caption and text are recorded before the click, while the box still exists; both callers arm
    // this before triggering the action that opens the box.
    AnswerModal<QMessageBox>([button, shown](QMessageBox* box) {
        *shown = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(button)->click();
    });
}

void DragBy(QWidget* control, QPoint offset) {
    // The press is near the top-left, away from the bottom-right resize corner, so the control is
    // moved, not resized.
    const QPoint press = control->mapToGlobal(QPoint(5, 5));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(control, control->mapFromGlobal(press + offset));
    QTest::mouseRelease(control, Qt::LeftButton, {}, control->mapFromGlobal(press + offset));
}
} // namespace

class TestLayoutMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void enterAndLeaveRestoresTheView_data();
    void enterAndLeaveRestoresTheView();
    void movedControlsAndPhotoSizeAreStoredOnLeaving();
    void photoShownDoesNotShrinkTheSavedBox();
    void resetLayoutAnsweredNoChangesNothingButWritesSettings();
    void resetLayoutPutsControlsAndWindowBack_data();
    void resetLayoutPutsControlsAndWindowBack();

private:
    void Start();
    void CheckInTypedSerial();
    QString StatusBarText() const { return m_window->findChild<QLabel*>("lblStatusBar")->text(); }

    ProgramState m_state;
    FixedClock m_clock;
    TfrmMain* m_window = nullptr;
    TrackView* m_view = nullptr;
};

void TestLayoutMode::init() {
    // Removing the data folder means no settings file from an earlier test affects this one.
    QDir(GetDataFolder()).removeRecursively();
    Start();
}

// A start of the program on the data folder as it is.
void TestLayoutMode::Start() {
    // Deleting the old window first lets Start run again mid-test as a restart; the fresh
    // ProgramState drops anything the old window left in it.
    delete m_window;
    m_state = ProgramState();
    m_state.bOffline = true;
    m_window = new TfrmMain(m_state, m_clock);
    m_window->CreateSecondaryWindows();
    m_window->CloseSteps().SetSettleMilliseconds(0);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_view = m_window->TrackViewWidget();
}

void TestLayoutMode::cleanup() {
    delete m_window;
    m_window = nullptr;
}

void TestLayoutMode::CheckInTypedSerial() {
    Table& events = m_window->Data().cdsEvents;
    // An offline event dated today by the fixed clock; First makes it the current record, so the
    // typed serial checks in to it.
    AddRecord(events, {{"EventID", "TEMP1"},
                       {"Name", "Open house"},
                       {"AttendanceProcessingType", "Offline"},
                       {"AllowSNScan", true},
                       {"QvEventUTCDate", DateToDayCount(m_clock.now().date())}});
    events.First();
    QTest::keyClicks(m_view->edtCardSN, QStringLiteral("A000000007"));
    QTest::keyClick(m_view->edtCardSN, Qt::Key_Return);
    // The checked-in image being visible shows the check-in happened.
    QVERIFY(m_view->imgCheckedIn->isVisible());
}

void TestLayoutMode::enterAndLeaveRestoresTheView_data() {
    QTest::addColumn<bool>("afterCheckIn");
    QTest::newRow("cleared view") << false;
    QTest::newRow("showing a check-in") << true;
}

void TestLayoutMode::enterAndLeaveRestoresTheView() {
    QFETCH(bool, afterCheckIn);
    if (afterCheckIn)
        CheckInTypedSerial();
    // Taken before entering, so that leaving can be compared against it as a whole.
    const QStringList before = Snapshot(m_view);
    QAction* toggle = m_window->findChild<QAction*>("mmiLayoutMode");

    toggle->trigger();
    QVERIFY(m_state.bLayoutMode);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Attendra - *Layout Mode*"));
    QCOMPARE(
        StatusBarText(),
        QStringLiteral(
            "Layout mode. Click 'Toggle Layout Mode' from the view menu to return to normal operation."));
    QVERIFY(m_window->findChild<QLabel*>("imgEvents")->graphicsEffect());
    // In layout mode controls show sample contents and normally hidden controls are shown; the
    // count reads 123 on a cleared view but keeps its real value of 1 after a check-in.
    QCOMPARE(m_view->lblLastName->text(), QStringLiteral("LastName"));
    QCOMPARE(m_view->lblCount->text(), afterCheckIn ? QStringLiteral("1") : QStringLiteral("123"));
    for (QWidget* control :
         {static_cast<QWidget*>(m_view->btnOK), static_cast<QWidget*>(m_view->imgError),
          static_cast<QWidget*>(m_view->imgAgent), static_cast<QWidget*>(m_view->lblAdditionalInfo)})
        QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
    QVERIFY(!m_view->imgAgent->pixmap().isNull());
    QCOMPARE(m_view->edtCardSN->text(), QStringLiteral("A123456789"));

    // Deleting the settings file first makes the later check prove that leaving writes settings,
    // not that an old file survived.
    QFile::remove(SettingsPath());
    toggle->trigger();
    QVERIFY(!m_state.bLayoutMode);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Attendra"));
    QCOMPARE(StatusBarText(), QStringLiteral("Exited Layout Mode."));
    QVERIFY(!m_window->findChild<QLabel*>("imgEvents")->graphicsEffect());
    // Leaving brings back every text, visibility and enabled state exactly, including a shown
    // check-in.
    QCOMPARE(Snapshot(m_view), before);
    // 523 is the count label's default left, which the reset test also expects.
    QVERIFY(ReadSettings().contains("\nCOUNTLBL_LEFT=523\n"));
}

void TestLayoutMode::movedControlsAndPhotoSizeAreStoredOnLeaving() {
    m_window->Appearance().layout.mmiLayoutModeClick();
    // The count moves from its default (523, 343) to (423, 323).
    DragBy(m_view->lblCount, QPoint(-100, -20));
    // (165, 221) is three pixels inside the 168 by 224 photo's corner, so this resizes: 40 wider
    // gives 208 by 277, as in the design controller test.
    QTest::mousePress(m_view->imgAgent, Qt::LeftButton, {}, QPoint(165, 221));
    QTest::mouseMove(m_view->imgAgent, QPoint(165 + 40, 221 + 10));
    QTest::mouseRelease(m_view->imgAgent, Qt::LeftButton, {}, QPoint(165 + 40, 221 + 10));
    m_window->Appearance().layout.mmiLayoutModeClick();

    QCOMPARE(m_view->imgAgent->size(), QSize(208, 277));
    // Outside layout mode the photo box is hidden when there is no photo to show, but it keeps its
    // size.
    QVERIFY(!m_view->imgAgent->isVisible());
    const QByteArray settings = ReadSettings();
    // Each coordinate and each photo side is saved under its own key.
    QVERIFY(settings.contains("\nCOUNTLBL_LEFT=423\nCOUNTLBL_TOP=323\n"));
    QVERIFY(settings.contains("\nMAX_IMG_WIDTH=208\nMAX_IMG_HEIGHT=277\n"));
    QCOMPARE(m_state.fMaxPhotoWidth, 208.0f);
    // Back to normal the controls answer their own mouse again.
    DragBy(m_view->lblCount, QPoint(30, 30));
    // Still at (423, 323), the position saved above.
    QCOMPARE(m_view->lblCount->pos(), QPoint(423, 323));

    // Each side comes back from its own key after a restart.
    Start();
    QCOMPARE(m_state.fMaxPhotoWidth, 208.0f);
    QCOMPARE(m_state.fMaxPhotoHeight, 277.0f);
    // The box size is rebuilt from the two saved sides.
    QCOMPARE(m_view->imgAgent->size(), QSize(208, 277));
}

// The box on screen fits the photo shown; the layout's box is what is saved and kept.
void TestLayoutMode::photoShownDoesNotShrinkTheSavedBox() {
    // A tall, narrow picture: fitted into 168 by 224 it scales by 224 / 300, giving 20 * 224 / 300
    // = 14.9, shown as 15 wide.
    QImage narrow(20, 300, QImage::Format_RGB32);
    narrow.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && narrow.save(&buffer, "PNG"));
    // The photo below is delivered for this same serial.
    m_state.sCurrentCardSN = QStringLiteral("A000000007");
    m_window->Photos().AgentImage(
        {QStringLiteral("A000000007"), png, QString(), QStringLiteral("https://p/a")});
    QCOMPARE(m_view->imgAgent->size(), QSize(15, 224));

    // Saving writes the layout's 168 by 224 box, not the 15 by 224 the photo occupies.
    m_window->SaveSettings();
    QVERIFY(ReadSettings().contains("\nMAX_IMG_WIDTH=168\nMAX_IMG_HEIGHT=224\n"));
    QCOMPARE(m_state.fMaxPhotoWidth, 168.0f);
    // In layout mode the box is the layout's again, and leaving refits the photo to it.
    m_window->Appearance().layout.mmiLayoutModeClick();
    QCOMPARE(m_view->imgAgent->size(), QSize(168, 224));
    m_window->Appearance().layout.mmiLayoutModeClick();
    QCOMPARE(m_view->imgAgent->size(), QSize(15, 224));
    QVERIFY(ReadSettings().contains("\nMAX_IMG_WIDTH=168\nMAX_IMG_HEIGHT=224\n"));
}

void TestLayoutMode::resetLayoutAnsweredNoChangesNothingButWritesSettings() {
    m_window->Appearance().layout.mmiLayoutModeClick();
    // 58 in the settings check below is the label's left after this drag of 50.
    DragBy(m_view->lblCompanyName, QPoint(50, 0));
    const QStringList before = Snapshot(m_view);
    const QPoint moved = m_view->lblCompanyName->pos();
    // Deleted so that the later check shows answering No still writes settings.
    QFile::remove(SettingsPath());
    QString shown;
    AnswerBox(QMessageBox::No, &shown);
    m_window->findChild<QAction*>("miResetLayout")->trigger();
    QCOMPARE(shown, QStringLiteral("Reset Layout|Are you sure that you wish to reset the layout?"));
    // Answering No leaves the moved control and every other state as they were.
    QCOMPARE(Snapshot(m_view), before);
    QCOMPARE(m_view->lblCompanyName->pos(), moved);
    QVERIFY(ReadSettings().contains("\nCOMPANYNAME_LEFT=58\n"));
}

void TestLayoutMode::resetLayoutPutsControlsAndWindowBack_data() {
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal window") << false;
    QTest::newRow("maximized window") << true;
}

void TestLayoutMode::resetLayoutPutsControlsAndWindowBack() {
    QFETCH(bool, maximized);
    const QSize designed = m_window->size();
    // Maximized, or enlarged by (123, 45): either way the window differs from its designed size.
    if (maximized)
        m_window->showMaximized();
    else
        m_window->resize(designed + QSize(123, 45));
    // The window system may apply the size change later, so the size is polled until it differs.
    QTRY_VERIFY(m_window->size() != designed);
    const QSize windowSize = m_window->size();
    // Photo, count and font colour are changed directly, without layout mode, so reset has to undo
    // changes however they were made.
    m_view->imgAgent->resize(250, 333);
    m_view->lblCount->move(5, 6);
    m_window->Appearance().colors.SetFontColor(0xFFFF0000);
    QString shown;
    AnswerBox(QMessageBox::Yes, &shown);
    m_window->findChild<QAction*>("miResetLayout")->trigger();

    // The count returns to (523, 343), the photo to its init geometry and the text colour to
    // 0xFF000000.
    QCOMPARE(m_view->lblCount->pos(), QPoint(523, 343));
    QCOMPARE(m_view->imgAgent->geometry(), QRect(340, 19, 168, 224));
    QCOMPARE(m_state.clrText, 0xFF000000u);
    // A maximized window stays maximized at its size; a normal one is resized so that the track
    // panel is back to 570 by 360.
    if (maximized) {
        QVERIFY(m_window->isMaximized());
        QCOMPARE(m_window->size(), windowSize);
    } else {
        QCOMPARE(m_window->findChild<QWidget*>("pnlTrack")->size(), QSize(570, 360));
    }
    // Reset writes the restored photo width to settings.
    QVERIFY(ReadSettings().contains("\nMAX_IMG_WIDTH=168\n"));
}

QTEST_MAIN(TestLayoutMode)
#include "tst_layoutmode.moc"
