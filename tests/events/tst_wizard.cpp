/*
 * Tests the event-creation wizard at two levels. The page rules (NextPage, PreviousPage,
 * NextEnabled) are driven from plain WizardAnswers, and the TfrmWizard window is clicked through
 * with QTest. EventLifecycle::DoWizard runs against EventTables and FakeServer, with the fake
 * shell handing back a queued modal result and answers. The tests then check what a cancel, a sync
 * or a finish leaves in the event table, the message boxes and the server calls. init builds fresh
 * tables, server and lifecycle for each test function, and cleanup deletes them, while the fixed
 * clock lives as long as the test object.
 */
#include "EventTables.h"
#include "FakeServer.h"
#include "FixedClock.h"
#include "events/EventLifecycle.h"
#include "events/UnitFormWizard.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

// Registering WizardPage lets a data column hold a QList<WizardPage> for QFETCH and QCOMPARE.
Q_DECLARE_METATYPE(WizardPage)

namespace {
// The clock's day and the date passed to TfrmWizard::Init, so an untouched date page answers
// exactly this date.
const QDate kToday(2026, 3, 14);
using P = WizardPage;

// Only the type is set; every other answer keeps its default, which leaves name, location and date
// empty.
WizardAnswers OfType(const QString& sType) {
    WizardAnswers answers;
    answers.sEventType = sType;
    return answers;
}

// Fills every page, both the CE and the online external IDs included, so a finish shows which of
// them the chosen type keeps.
WizardAnswers Filled(const QString& sType) {
    WizardAnswers answers = OfType(sType);
    answers.sEventName = QStringLiteral("1234 Main St.");
    answers.sDescription = QStringLiteral("Three bedrooms");
    answers.sLocation = QStringLiteral("Springfield");
    answers.eventDate = QDate(2026, 4, 2);
    answers.iCEHours = 5;
    answers.sCEExternalID = QStringLiteral("CE-77");
    answers.bDisplayPhoto = false;
    answers.bRequirePIN = true;
    answers.bRecordCheckout = true;
    answers.sOnlineExternalID = QStringLiteral("EXT-9");
    return answers;
}

// Next from the first page until Finish, as the window walks it.
QList<WizardPage> Walk(const WizardAnswers& answers) {
    // The walk starts on the first page and ends when NextPage returns nullopt, which is where the
    // window shows Finish.
    QList<WizardPage> pages{P::GettingStarted};
    while (const std::optional<WizardPage> next = NextPage(pages.last(), answers))
        pages << *next;
    return pages;
}
} // namespace

class TestWizard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pagesOfEachType_data();
    void pagesOfEachType();
    void backRetracesNext_data();
    void backRetracesNext();
    void nextNeedsNameLocationAndDate();
    void cancelCreatesNothing();
    void syncOpensSyncEvents();
    void finishWritesTheEvent_data();
    void finishWritesTheEvent();
    void windowWalksTheCECourse();
    void windowOpenHousePromptAndEmptyName();

private:
    // Recreated by init for each test function; cleanup deletes the lifecycle before the server
    // and tables it was built from.
    EventTables* m_tables = nullptr;
    FakeServer* m_server = nullptr;
    EventLifecycle* m_lifecycle = nullptr;
    // Fixed at 9:30 on kToday and shared by all test functions.
    FixedClock m_clock{QDateTime(kToday, QTime(9, 30))};
};

void TestWizard::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    m_server = new FakeServer;
    m_lifecycle = new EventLifecycle(m_tables->dm, m_tables->shell, *m_server, m_clock);
}

void TestWizard::cleanup() {
    delete m_lifecycle;
    delete m_server;
    delete m_tables;
}

void TestWizard::pagesOfEachType_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<WizardPage>>("pages");
    // Six pages every type shares: with Open House that makes a nine-page walk, and with CE Course
    // a ten-page one.
    const QList<WizardPage> common = {P::GettingStarted,   P::EventType,     P::EventName,
                                      P::EventDescription, P::EventLocation, P::EventDate};
    const QList<WizardPage> other =
        common + QList<WizardPage>{P::OnlineOptions, P::RecordCheckOutTime, P::ExternalID};
    // These four types all end on online options, checkout time and the external ID.
    for (const char* type : {"Open House", "Meeting", "Custom Event", "Training"})
        QTest::newRow(type) << type << other;
    // CE Course swaps the external ID page for credit hours and the CE ID before the online pages,
    // and ends on checkout time.
    QTest::newRow("CE Course") << "CE Course"
                               << common + QList<WizardPage>{P::CECreditHours, P::CEExternalID,
                                                             P::OnlineOptions, P::RecordCheckOutTime};
}

void TestWizard::pagesOfEachType() {
    QFETCH(QString, type);
    QFETCH(QList<WizardPage>, pages);
    QCOMPARE(Walk(OfType(type)), pages);
    // Syncing instead finishes on the first page.
    WizardAnswers sync = OfType(type);
    sync.bCreateEvent = false;
    QCOMPARE(Walk(sync), QList<WizardPage>{P::GettingStarted});
}

void TestWizard::backRetracesNext_data() {
    QTest::addColumn<QString>("type");
    for (const char* type : {"Open House", "CE Course"})
        QTest::newRow(type) << type;
}

void TestWizard::backRetracesNext() {
    QFETCH(QString, type);
    const QList<WizardPage> pages = Walk(OfType(type));
    // Nothing lies before the first page, which is why the window disables Back there.
    QCOMPARE(PreviousPage(P::GettingStarted, OfType(type)), std::nullopt);
    // Each page's previous is the page before it in the forward walk, checked for one plain type
    // and for CE Course.
    for (int i = 1; i < pages.size(); ++i)
        QCOMPARE(PreviousPage(pages.at(i), OfType(type)), std::optional(pages.at(i - 1)));
}

void TestWizard::nextNeedsNameLocationAndDate() {
    WizardAnswers answers;
    // The cast assumes the pages are numbered 0 to kWizardPageCount-1; with default answers only
    // the three empty required pages block Next.
    for (int page = 0; page < kWizardPageCount; ++page) {
        const auto p = static_cast<WizardPage>(page);
        const bool needsInput = p == P::EventName || p == P::EventLocation || p == P::EventDate;
        QCOMPARE(NextEnabled(p, answers), !needsInput);
    }
    QVERIFY(NextEnabled(P::EventName, Filled(QStringLiteral("Meeting"))));
    QVERIFY(NextEnabled(P::EventLocation, Filled(QStringLiteral("Meeting"))));
    QVERIFY(NextEnabled(P::EventDate, Filled(QStringLiteral("Meeting"))));
    answers.sEventType.clear();
    QVERIFY(!NextEnabled(P::EventType, answers));
}

void TestWizard::cancelCreatesNothing() {
    // The fake shell hands this modal result and these answers back when the lifecycle shows the
    // wizard.
    m_tables->shell.wizardAnswers.enqueue({mrCancel, Filled(QStringLiteral("Meeting"))});
    m_lifecycle->DoWizard();
    // Shown once, and a cancel leaves no event, no message box and no server call.
    QCOMPARE(m_tables->shell.wizardShowings, 1);
    QVERIFY(m_tables->dm.cdsEvents.IsEmpty());
    QVERIFY(m_tables->shell.boxes.isEmpty());
    QVERIFY(m_server->calls.isEmpty());
}

void TestWizard::syncOpensSyncEvents() {
    WizardAnswers sync = Filled(QStringLiteral("Meeting"));
    sync.bCreateEvent = false;
    // Sync answers are filled too, yet only the sync call goes out and no event row is written.
    m_tables->shell.wizardAnswers.enqueue({mrOk, sync});
    m_lifecycle->DoWizard();
    QCOMPARE(m_server->calls, QStringList{"Sync Events defaultSelected=0"});
    QVERIFY(m_tables->dm.cdsEvents.IsEmpty());
}

void TestWizard::finishWritesTheEvent_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("ceHours");
    QTest::addColumn<QString>("externalID");
    // A non-CE type keeps CE hours at 0 and takes the online ID, EXT-9.
    QTest::newRow("Open House") << "Open House" << 0 << "EXT-9";
    QTest::newRow("CE Course") << "CE Course" << 5 << "CE-77";
    // CE pages filled before the type changed count for nothing.
    QTest::newRow("Training") << "Training" << 0 << "EXT-9";
}

void TestWizard::finishWritesTheEvent() {
    QFETCH(QString, type);
    QFETCH(int, ceHours);
    QFETCH(QString, externalID);
    // An event already in the table makes the count 2 after the finish, with the new event
    // expected as TEMP2.
    m_tables->AddEvent(QStringLiteral("TEMP1"), QStringLiteral("New Event"), kToday, {});
    m_tables->shell.wizardAnswers.enqueue({mrOk, Filled(type)});
    m_lifecycle->DoWizard();
    Table& events = m_tables->dm.cdsEvents;
    QCOMPARE(events.RecordCount(), 2);
    // The date is stored as a day count, and the fixed settings (registration Open, Online
    // processing, Modified) hold for every type.
    const QList<QPair<QString, QVariant>> expected = {
        {"EventID", "TEMP2"},
        {"Name", "1234 Main St."},
        {"Description", "Three bedrooms"},
        {"ExternalID", externalID},
        {"Location", "Springfield"},
        {"QvEventType", type},
        {"RegistrationType", "Open"},
        {"AttendanceProcessingType", "Online"},
        {"QvEventUTCDate", DateToDayCount(QDate(2026, 4, 2))},
        {"RecordCheckout", true},
        {"AllowSNScan", true},
        {"DisplayPhotos", false},
        {"RequirePINVerification", true},
        {"RequireInvitation", false},
        {"CEHours", ceHours},
        {"Hidden", false},
        {"Uploaded", false},
        {"Deleted", false},
        {"Modified", true},
    };
    // QVERIFY2 names the field whose value differs.
    for (const auto& [field, value] : expected)
        QVERIFY2(events.FieldByName(field).Value() == value, qPrintable(field));
    QCOMPARE(
        m_tables->shell.boxes.last().text,
        QStringLiteral("If you are syncing your Events, remember to do so before adding another Event."));
}

void TestWizard::windowWalksTheCECourse() {
    TfrmWizard wizard;
    wizard.Init(kToday);
    // The first page has nothing before it.
    QVERIFY(!wizard.btnBack->isEnabled());
    QCOMPARE(wizard.btnNext->text(), QStringLiteral("Next"));
    // Choosing sync makes the first page the last, so Next turns into Finish at once.
    wizard.rbSyncEvents->setChecked(true);
    QCOMPARE(wizard.btnNext->text(), QStringLiteral("Finish"));
    wizard.rbCreateEvent->setChecked(true);
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    wizard.cbEventType->setCurrentText(QStringLiteral("CE Course"));
    // Moves to the name page; the CE Course prompt has no example, unlike the Open House one.
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QCOMPARE(wizard.lblEnterName->text(), QStringLiteral("Enter the name of the new event:"));
    wizard.edtEventName->setText(QStringLiteral("Ethics"));
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    // Passes the optional description page, landing on location.
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    wizard.edtEventLocation->setText(QStringLiteral("Hall B"));
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QCOMPARE(wizard.CurrentPage(), P::EventDate);
    // The date page was prefilled by Init, so Next goes straight on to the CE hours.
    QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QCOMPARE(wizard.CurrentPage(), P::CECreditHours);
    wizard.seCEHours->setValue(3);
    // Three clicks go through CE ID and online options to checkout time, the last page for a CE
    // Course.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(wizard.btnNext, Qt::LeftButton);
    QCOMPARE(wizard.CurrentPage(), P::RecordCheckOutTime);
    QCOMPARE(wizard.btnNext->text(), QStringLiteral("Finish"));
    // Two Backs return through online options to the CE ID page.
    QTest::mouseClick(wizard.btnBack, Qt::LeftButton);
    QTest::mouseClick(wizard.btnBack, Qt::LeftButton);
    QCOMPARE(wizard.CurrentPage(), P::CEExternalID);
    // Answers survive going back; the date was never edited, so it is still the one Init was
    // given.
    const WizardAnswers answers = wizard.Answers();
    QCOMPARE(answers.sEventName, QStringLiteral("Ethics"));
    QCOMPARE(answers.iCEHours, 3);
    QCOMPARE(answers.eventDate, kToday);
    // Every opening starts over from the defaults.
    wizard.Init(kToday);
    QCOMPARE(wizard.CurrentPage(), P::GettingStarted);
    QVERIFY(wizard.edtEventName->text().isEmpty());
    // Open House is the type selected after Init.
    QCOMPARE(wizard.cbEventType->currentText(), QStringLiteral("Open House"));
}

void TestWizard::windowOpenHousePromptAndEmptyName() {
    TfrmWizard wizard;
    wizard.Init(kToday);
    // Jumps straight to the name page, keeping the default Open House type and its prompt with an
    // example.
    wizard.Wizard(P::EventName);
    QCOMPARE(wizard.lblEnterName->text(),
             QStringLiteral("Enter the name of the new event (e.g. \"1234 Main St.\"):"));
    // The name starts empty, and Next follows each edit of it: one typed character enables it,
    // clearing disables it again.
    QVERIFY(!wizard.btnNext->isEnabled());
    QTest::keyClicks(wizard.edtEventName, QStringLiteral("1"));
    QVERIFY(wizard.btnNext->isEnabled());
    wizard.edtEventName->clear();
    QVERIFY(!wizard.btnNext->isEnabled());
}

QTEST_MAIN(TestWizard)
#include "tst_wizard.moc"
