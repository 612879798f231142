/*
 * Tests the Track view's keyboard, mouse and display behaviour without any service. `init` builds
 * a screen, a display, a `RecordingRunner` in place of the check-in engine, an input handler and
 * the view, in that order. `cleanup` deletes them in reverse order. Tests drive the entry box with
 * simulated keys, clicks and clipboard pastes. They then check the calls the runner recorded, the
 * widgets, the recorded screen state and `ProgramState` flags.
 */
#include "ScriptedShell.h"
#include "core/ProgramState.h"
#include "tracking/TrackView.h"
#include "tracking/TrackingDisplay.h"
#include "tracking/TrackingInput.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {
// The arguments of one `CheckInOut` call, kept so tests can check what a key or click started.
struct Call {
    QString sCardSN, sEmailAddress;
    bool bManual, bRequiredInvite;
};

// Records each check-in; a failing one offers the retry as the engine does.
class RecordingRunner : public CheckInRunner {
public:
    // Keeps a reference, so the display must outlive the runner; `cleanup` deletes the runner
    // first.
    explicit RecordingRunner(TrackingDisplay& display) : m_display(display) {}
    // Tests change `facts` before typing to switch invitation mode, event presence or scanning.
    SelectedEventFacts SelectedEvent() const override { return facts; }
    void CheckInOut(const QString& sCardSN, const QString& sEmailAddress, bool bManual,
                    bool bRequiredInvite) override {
        // Every call is recorded before the outcome is chosen, so a failing attempt still counts.
        calls.append({sCardSN, sEmailAddress, bManual, bRequiredInvite});
        // Failure offers a retry, which leaves the OK button visible and the entry text selected.
        // Success empties the entry box, as tests check after Enter.
        if (fail)
            m_display.OfferRetry(bManual);
        else
            m_display.EmptyCardSN();
    }

    // By the order that `enableCardSNField` uses (exists, middle flag, `allowSNScan`), the default
    // is an existing event with scanning allowed and the middle flag off.
    SelectedEventFacts facts{true, false, true};
    bool fail = false;
    QList<Call> calls;

private:
    TrackingDisplay& m_display;
};
} // namespace

class TestTrackView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void typing_data();
    void typing();
    void emptyEventsTableLogsEveryKeystroke();
    void enterStartsTypedCheckIn_data();
    void enterStartsTypedCheckIn();
    void enterThatAnsweredAQuestionStartsNoSecondCheckIn();
    void enterReleasedAfterClosingABoxStartsNothing();
    void enterInInvitationModeGoesThroughOKButton();
    void mouseOnOKInInvitationModeChecksIn();
    void ctrlVChecksInPastedText();
    void okButtonClearsSkipFlagAndIsIdleInLayoutMode();
    void keyReleaseClearsSkipFlag();
    void typingWhileTheDoorIsBusyStartsNothing();
    void enableCardSNField_data();
    void enableCardSNField();
    void clearCheckInOut_data();
    void clearCheckInOut();
    void decideCheckinValue_data();
    void decideCheckinValue();
    void loaderCentredOverPhoto();
    void errorBannerCopiesTheStockPicture();
    void colorsReachLabelsEntryAndPhoto();

private:
    ProgramState m_state;
    ScriptedShell m_shell;
    // Owned by the test and recreated in each `init`, so no state leaks between test functions.
    TrackingScreen* m_screen = nullptr;
    TrackingDisplay* m_display = nullptr;
    RecordingRunner* m_runner = nullptr;
    TrackingInput* m_input = nullptr;
    TrackView* m_view = nullptr;
};

void TestTrackView::init() {
    // A fresh state, so flags set by a test such as `bLayoutMode` or `bSkipInvitationCheck` do not
    // carry over.
    m_state = ProgramState();
    m_shell.Clear();
    m_screen = new TrackingScreen;
    m_display = new TrackingDisplay(*m_screen, m_state);
    m_runner = new RecordingRunner(*m_display);
    m_input = new TrackingInput(*m_display, m_state, m_shell, *m_runner);
    // The view only wires the screen and input together. The display writes to the screen, and the
    // view reflects it.
    m_view = new TrackView(*m_screen, *m_input);
    m_view->resize(618, 458);
    m_view->show();
    // Key events and `isVisible` checks need a shown, exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // Keystrokes go to the focused widget, so the entry box must have focus before typing.
    m_view->edtCardSN->setFocus();
}

void TestTrackView::cleanup() {
    // Reverse order of creation, so no object is left holding a reference to one already deleted.
    delete m_view;
    delete m_input;
    delete m_runner;
    delete m_display;
    delete m_screen;
}

void TestTrackView::typing_data() {
    QTest::addColumn<bool>("invitations");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("okVisible");
    QTest::addColumn<QString>("valuesToSearch");
    // The rows show that outside invitation mode an e-mail gets OK only with at least two
    // characters after the last dot: "mail.c" does not, "mail.co" does.
    QTest::newRow("lower-case serial") << false << "a000000014"
                                       << "A000000014" << true << "";
    QTest::newRow("wrong multiple") << false << "A000000008"
                                    << "A000000008" << false << "";
    QTest::newRow("incomplete e-mail") << false << "jane@mail.c"
                                       << "jane@mail.c" << false << "";
    QTest::newRow("complete e-mail") << false << "jane@mail.co"
                                     << "jane@mail.co" << true << "";
    // In invitation mode any text is offered. The search fields depend on length: four characters
    // leave `CardSN` out and eleven include it.
    QTest::newRow("invitation short") << true << "jdoe"
                                      << "jdoe" << true << "ExternalID,EmailAddress,UserName";
    QTest::newRow("invitation long") << true << "jane@mail.c"
                                     << "jane@mail.c" << true << "CardSN,ExternalID,EmailAddress,UserName";
}

void TestTrackView::typing() {
    QFETCH(bool, invitations);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, okVisible);
    QFETCH(QString, valuesToSearch);
    m_runner->facts.requireInvitation = invitations;
    // Press and release are sent separately so the OK button can be checked between them.
    for (const QChar c : typed) {
        QTest::keyPress(m_view->edtCardSN, c.toLatin1());
        // Nothing is on offer before the text is complete.
        if (!invitations && m_view->edtCardSN->text().size() < typed.size() - 1)
            QVERIFY(!m_view->btnOK->isVisible());
        QTest::keyRelease(m_view->edtCardSN, c.toLatin1());
    }
    QCOMPARE(m_view->edtCardSN->text(), shown);
    QCOMPARE(m_view->btnOK->isVisible(), okVisible);
    QCOMPARE(m_input->ValuesToSearch(), valuesToSearch);
    // Typing alone never starts a check-in; only Enter, OK or a paste do.
    QVERIFY(m_runner->calls.isEmpty());
}

void TestTrackView::emptyEventsTableLogsEveryKeystroke() {
    // Default-constructed facts, which the view treats as having no event to check in to.
    m_runner->facts = SelectedEventFacts();
    QTest::keyClicks(m_view->edtCardSN, QStringLiteral("ab"));
    // One status per keystroke, two for "ab", and each is also logged.
    QCOMPARE(m_shell.statuses.size(), 2);
    for (const ScriptedShell::StatusLine& line : m_shell.statuses) {
        QCOMPARE(line.text, QStringLiteral("Create a new event or sync to download your existing events."));
        QVERIFY(line.logged);
    }
}

void TestTrackView::enterStartsTypedCheckIn_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cardSN");
    QTest::addColumn<QString>("email");
    // A serial goes to `sCardSN` with no e-mail; an e-mail goes to `sEmailAddress` with an empty
    // serial.
    QTest::newRow("serial") << "A000000007"
                            << "A000000007"
                            << "";
    QTest::newRow("e-mail") << "jane@mail.com"
                            << ""
                            << "jane@mail.com";
}

void TestTrackView::enterStartsTypedCheckIn() {
    QFETCH(QString, typed);
    QFETCH(QString, cardSN);
    QFETCH(QString, email);
    // Set to another serial first, so the check proves that the check-in overwrites it. For the
    // e-mail row it becomes empty.
    m_state.sCurrentCardSN = QStringLiteral("B000000007");
    QTest::keyClicks(m_view->edtCardSN, typed);
    QTest::keyClick(m_view->edtCardSN, Qt::Key_Return);
    QCOMPARE(m_runner->calls.size(), 1);
    const Call call = m_runner->calls.first();
    QCOMPARE(call.sCardSN, cardSN);
    QCOMPARE(call.sEmailAddress, email);
    QVERIFY(call.bManual);
    QVERIFY(!call.bRequiredInvite);
    QCOMPARE(m_state.sCurrentCardSN, cardSN);
    // Emptied by the runner's success path through `EmptyCardSN`.
    QVERIFY(m_view->edtCardSN->text().isEmpty());
}

// Enter pressed in the entry box starts a check-in that asks a question; that press's release
// goes to the question, and the release of the Enter that answers it reaches the entry box.
void TestTrackView::enterThatAnsweredAQuestionStartsNoSecondCheckIn() {
    m_runner->fail = true; // the answer was No: the OK button is offered again
    QTest::keyClicks(m_view->edtCardSN, QStringLiteral("A000000007"));
    QTest::keyPress(m_view->edtCardSN, Qt::Key_Return);
    QCOMPARE(m_runner->calls.size(), 1);
    QVERIFY(m_view->btnOK->isVisible());
    // The retry selects the whole entry, so typing replaces it.
    QCOMPARE(m_view->edtCardSN->selectedText(), QStringLiteral("A000000007"));
    // This release belongs to the press that started the first attempt, and it must not start
    // another.
    QTest::keyRelease(m_view->edtCardSN, Qt::Key_Return);
    QCOMPARE(m_runner->calls.size(), 1);
    // A new press is a new attempt.
    QTest::keyClick(m_view->edtCardSN, Qt::Key_Return);
    QCOMPARE(m_runner->calls.size(), 2);
    QCOMPARE(m_runner->calls.last().sCardSN, QStringLiteral("A000000007"));
}

void TestTrackView::enterReleasedAfterClosingABoxStartsNothing() {
    QTest::keyClicks(m_view->edtCardSN, QStringLiteral("A000000007"));
    // A release with no matching press in the entry box, as after closing a dialog with Enter,
    // starts nothing. The complete serial keeps OK on offer.
    QTest::keyRelease(m_view->edtCardSN, Qt::Key_Return);
    QVERIFY(m_runner->calls.isEmpty());
    QVERIFY(m_view->btnOK->isVisible());
}

// The click moves the focus out of the entry box first; the OK button must still be there.
void TestTrackView::mouseOnOKInInvitationModeChecksIn() {
    m_runner->facts.requireInvitation = true;
    // The window must be active for the mouse click to move the focus as it would for a user.
    m_view->activateWindow();
    m_view->edtCardSN->setFocus();
    QTest::keyClicks(m_view->edtCardSN, QStringLiteral("M12345"));
    QVERIFY(m_view->btnOK->isVisible());
    QTest::mouseClick(m_view->btnOK, Qt::LeftButton);
    QCOMPARE(m_runner->calls.size(), 1);
    QCOMPARE(m_runner->calls.first().sCardSN, QStringLiteral("M12345"));
    // Invitation mode passes `bRequiredInvite` as true and sends the typed text as the serial.
    QVERIFY(m_runner->calls.first().bRequiredInvite);
}

void TestTrackView::enterInInvitationModeGoesThroughOKButton() {
    m_runner->facts.requireInvitation = true;
    QTest::keyClicks(m_view->edtCardSN, QStringLiteral("jdoe"));
    // In invitation mode Enter takes the OK button's path, so the short name still goes in as the
    // serial.
    QTest::keyClick(m_view->edtCardSN, Qt::Key_Return);
    QCOMPARE(m_runner->calls.size(), 1);
    QCOMPARE(m_runner->calls.first().sCardSN, QStringLiteral("jdoe"));
    QVERIFY(m_runner->calls.first().bRequiredInvite);
}

void TestTrackView::ctrlVChecksInPastedText() {
    QApplication::clipboard()->setText(QStringLiteral("jane@mail.com"));
    // A paste checks in at once without Enter; the e-mail is sent as an address and not as a
    // serial.
    QTest::keyClick(m_view->edtCardSN, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_runner->calls.size(), 1);
    QCOMPARE(m_runner->calls.first().sEmailAddress, QStringLiteral("jane@mail.com"));
    QVERIFY(m_runner->calls.first().sCardSN.isEmpty());
}

void TestTrackView::okButtonClearsSkipFlagAndIsIdleInLayoutMode() {
    QTest::keyClicks(m_view->edtCardSN, QStringLiteral("A000000007"));
    m_state.bSkipInvitationCheck = true;
    m_state.bLayoutMode = true;
    // Layout mode ignores the click and leaves the skip flag alone. Outside layout mode the same
    // click checks in and clears it.
    QTest::mouseClick(m_view->btnOK, Qt::LeftButton);
    QVERIFY(m_runner->calls.isEmpty());
    QVERIFY(m_state.bSkipInvitationCheck);
    m_state.bLayoutMode = false;
    QTest::mouseClick(m_view->btnOK, Qt::LeftButton);
    QCOMPARE(m_runner->calls.size(), 1);
    QVERIFY(!m_state.bSkipInvitationCheck);
}

void TestTrackView::keyReleaseClearsSkipFlag() {
    m_state.bSkipInvitationCheck = true;
    // Any key release clears the skip flag, even a modifier such as Shift.
    QTest::keyClick(m_view->edtCardSN, Qt::Key_Shift);
    QVERIFY(!m_state.bSkipInvitationCheck);
}

// Another operation holds the door: what is typed waits in the box, Enter and Ctrl+V start no
// second check-in, and the skip flag the running one reads stays; afterwards Enter works again.
void TestTrackView::typingWhileTheDoorIsBusyStartsNothing() {
    m_state.bSkipInvitationCheck = true;
    // Statuses start empty, so the check below proves the busy door produced none.
    m_shell.Clear();
    // The entry box's own paste is not the window's concern here; only the check-in it would start.
    QApplication::clipboard()->clear();
    {
        // The hold lasts until the end of this block. While it is held, the door counts as busy.
        const Door::Hold inFlight(m_state.door);
        QTest::keyClicks(m_view->edtCardSN, QStringLiteral("A000000007"));
        QTest::keyClick(m_view->edtCardSN, Qt::Key_Return);
        QTest::keyClick(m_view->edtCardSN, Qt::Key_V, Qt::ControlModifier);
        m_input->btnOKClick();
        QVERIFY(m_runner->calls.isEmpty());
        QVERIFY(m_state.bSkipInvitationCheck);
        QVERIFY(m_shell.statuses.isEmpty());
    }
    // The typed text survives the busy period so it can be sent afterwards.
    QCOMPARE(m_view->edtCardSN->text(), QStringLiteral("A000000007"));
    // A key release after the hold clears the skip flag that was kept during it.
    QTest::keyClick(m_view->edtCardSN, Qt::Key_Shift);
    QTest::keyClick(m_view->edtCardSN, Qt::Key_Return);
    QCOMPARE(m_runner->calls.size(), 1);
    QCOMPARE(m_runner->calls.first().sCardSN, QStringLiteral("A000000007"));
}

void TestTrackView::enableCardSNField_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("allowSNScan");
    QTest::addColumn<bool>("layoutMode");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("recorded");
    // The entry is enabled only when an event exists, scanning is allowed and layout mode is off.
    // Layout mode instead sets the recorded state.
    QTest::newRow("scan allowed") << true << true << false << true << false;
    QTest::newRow("scan not allowed") << true << false << false << false << false;
    QTest::newRow("no event") << false << true << false << false << false;
    QTest::newRow("layout mode records") << true << true << true << false << true;
}

void TestTrackView::enableCardSNField() {
    QFETCH(bool, exists);
    QFETCH(bool, allowSNScan);
    QFETCH(bool, layoutMode);
    QFETCH(bool, enabled);
    QFETCH(bool, recorded);
    m_runner->facts = {exists, false, allowSNScan};
    // The live and recorded states both start disabled, so any true value was set by
    // `DoEnableCardSNField`.
    m_screen->Update([](TrackingScreenState& s) { s.cardSNEnabled = false; });
    m_screen->Record([](TrackingScreenState& s) { s.cardSNEnabled = false; });
    m_state.bLayoutMode = layoutMode;
    m_input->DoEnableCardSNField();
    QCOMPARE(m_view->edtCardSN->isEnabled(), enabled);
    QCOMPARE(m_screen->Recorded().cardSNEnabled, recorded);
}

void TestTrackView::clearCheckInOut_data() {
    QTest::addColumn<bool>("layoutMode");
    QTest::addColumn<bool>("clearEntry");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("firstName");
    // Outside layout mode the entry is emptied only when asked. Layout mode always shows sample
    // text and keeps the widgets visible.
    QTest::newRow("normal, entry kept") << false << false << "jane@mail.com"
                                        << "";
    QTest::newRow("normal, entry cleared") << false << true << ""
                                           << "";
    QTest::newRow("layout samples") << true << true << "A123456789"
                                    << "First Name";
}

void TestTrackView::clearCheckInOut() {
    QFETCH(bool, layoutMode);
    QFETCH(bool, clearEntry);
    QFETCH(QString, entry);
    QFETCH(QString, firstName);
    // The screen is filled first, so each value cleared afterwards is visible in the checks.
    m_screen->Update([](TrackingScreenState& s) {
        s.cardSNText = QStringLiteral("jane@mail.com");
        s.checkedInVisible = s.firstNameVisible = s.countVisible = s.okVisible = true;
        s.firstName = QStringLiteral("Jane");
        s.count = QStringLiteral("4");
    });
    // The recorded flag is set beforehand. It stays set outside layout mode and is cleared in
    // layout mode, as `QCOMPARE` with `!layoutMode` shows.
    m_screen->Record([](TrackingScreenState& s) { s.checkedInVisible = true; });
    m_state.bLayoutMode = layoutMode;
    m_display->ClearCheckInOut(clearEntry);
    QCOMPARE(m_view->edtCardSN->text(), entry);
    QCOMPARE(m_view->lblFirstName->text(), firstName);
    QCOMPARE(m_view->lblFirstName->isVisible(), layoutMode);
    QCOMPARE(m_view->imgCheckedIn->isVisible(), layoutMode);
    QCOMPARE(m_view->imgAgent->isVisible(), layoutMode);
    QVERIFY(!m_view->lblCount->isVisible());
    QVERIFY(!m_view->btnOK->isVisible());
    QCOMPARE(m_screen->Recorded().checkedInVisible, !layoutMode);
}

void TestTrackView::decideCheckinValue_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fields");
    // Nine characters search without `CardSN`; ten add it first. Empty text gives no fields.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("nine") << "123456789"
                          << "ExternalID,EmailAddress,UserName";
    QTest::newRow("ten") << "A123456789"
                         << "CardSN,ExternalID,EmailAddress,UserName";
}

void TestTrackView::decideCheckinValue() {
    QFETCH(QString, typed);
    QFETCH(QString, fields);
    QCOMPARE(DecideCheckinValue(typed), fields);
}

void TestTrackView::loaderCentredOverPhoto() {
    m_view->imgAgent->resize(200, 300);
    m_view->CenterLoader();
    const QRect loader = m_view->imgLoader->geometry();
    // `QRect::center` rounds down, so a 32-pixel loader centred on x 100 spans 84 to 115 and
    // reports 99.
    QCOMPARE(loader.center().x(), 100 - (loader.width() % 2 == 0 ? 1 : 0));
    // For a 32-pixel-high loader the top is (300 - 32) / 2 = 134.
    QCOMPARE(loader.top(), (300 - loader.height()) / 2);
}

void TestTrackView::errorBannerCopiesTheStockPicture() {
    // A custom status picture replaces the stock one by name.
    QPixmap custom(12, 6);
    custom.fill(Qt::magenta);
    // The stock label is found by object name, and the banner copies whatever pixmap that label
    // holds now.
    m_view->findChild<QLabel*>(QStringLiteral("imgErrorNotInvited"))->setPixmap(custom);
    m_display->ShowErrorPicture(ErrorPicture::NotInvited);
    QVERIFY(m_view->imgError->isVisible());
    // Compared as images, because pixmaps cannot be compared directly.
    QCOMPARE(m_view->imgError->pixmap().toImage(), custom.toImage());
}

void TestTrackView::colorsReachLabelsEntryAndPhoto() {
    // The first colour goes to the label text and the entry text, the second to the entry
    // background, and the third to the photo label. A zero alpha gives a transparent entry.
    m_view->ApplyColors(0xFF112233, 0x00000000, 0xFF87CEFA);
    QCOMPARE(m_view->lblFirstName->palette().color(QPalette::WindowText).rgba(), 0xFF112233u);
    QCOMPARE(m_view->lblCount->palette().color(QPalette::WindowText).rgba(), 0xFF112233u);
    QCOMPARE(m_view->edtCardSN->palette().color(QPalette::Text).rgba(), 0xFF112233u);
    QCOMPARE(m_view->edtCardSN->palette().color(QPalette::Base).alpha(), 0);
    QCOMPARE(m_view->imgAgent->palette().color(QPalette::WindowText).rgba(), 0xFF87CEFAu);
}

QTEST_MAIN(TestTrackView)
#include "tst_trackview.moc"
