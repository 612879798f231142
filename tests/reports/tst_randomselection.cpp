/*
 * Drives RandomSelection over in-memory event tables and a scripted shell. The pause, draw and
 * pop-up hooks are replaced, so each test fixes which candidate wins and records the run-down
 * pauses and pop-ups instead of waiting for them. A test adds attendees to events E1 and E2, picks
 * an event by moving the events cursor and calls DoRandomSelect. It then reads the winner from the
 * attendance cursor, the shell's message boxes and status lines, and WasSelected. Drawn people are
 * remembered by person key across events, so a draw at one event changes who can win at the next.
 * PersonKey, DrawIndex, WinnerPopupGeometryFor and ChooseWinnerPicture are checked directly
 * against tables of inputs.
 */
#include "EventTables.h"
#include "core/ProgramState.h"
#include "reports/RandomSelection.h"
#include "reports/WinnerPopupPlan.h"

#include <QTest>

// Registers WinnerPicture with Qt's meta-type system so a QTest data column and QFETCH can carry
// it.
Q_DECLARE_METATYPE(WinnerPicture)

class TestRandomSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void threeDrawsThenResetQuestion();
    void declinedResetEndsQuietly();
    void resetQuestionOnlyWhenEveryoneIsDrawn_data();
    void resetQuestionOnlyWhenEveryoneIsDrawn();
    void keysDifferingInCaseAreOnePerson();
    void winnerOfOneEventNotDrawnInAnother();
    void pausesGrowTowardTheWinner_data();
    void pausesGrowTowardTheWinner();
    void personKey_data();
    void personKey();
    void whoCanWin_data();
    void whoCanWin();
    void announcesWinnerWithEmptyCompany();
    void clickDuringTheRunDownIsIgnored();
    void noOneToSelect_data();
    void noOneToSelect();
    void drawIsUniform();
    void popupGeometry();
    void winnerPicture_data();
    void winnerPicture();

private:
    void AddPerson(const QString& sEventID, const QString& sCardSN, const QString& sEmail,
                   const QString& sLast);
    // Moves the events cursor; the selection draws only from attendees of the event the cursor is
    // on.
    void SelectEvent(const QString& sEventID) {
        QVERIFY(m_tables->dm.cdsEvents.Locate("EventID", sEventID, LocateMode::Exact));
    }
    QString DrawOnce(int k);
    // Reads the last name at the attendance cursor; the tests rely on DoRandomSelect leaving that
    // cursor on the winner's row.
    QString Winner() { return m_tables->dm.cdsAttendance.FieldByName("LastName").AsString(); }

    EventTables* m_tables = nullptr;
    ProgramState m_state;
    RandomSelection* m_selection = nullptr;
    // Each pause length in milliseconds that the selection asked for, in order.
    QList<int> m_pauses;
    int m_popups = 0;
    // Whether bDrawingInProgress was still set when the latest pop-up was requested.
    bool m_drawingDuringPopup = false;
};

// Runs before each test function, so every test starts with fresh tables, a default ProgramState,
// no recorded pauses or pop-ups, and event E1 selected.
void TestRandomSelection::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    m_state = ProgramState();
    m_pauses.clear();
    m_popups = 0;
    m_selection = new RandomSelection(m_tables->dm, m_state, m_tables->shell);
    // Pauses are recorded, not slept, so a draw finishes at once and its run-down timing can be
    // compared exactly.
    m_selection->SetPause([this](int ms) { m_pauses << ms; });
    // The hook only counts pop-ups and samples the drawing flag; threeDrawsThenResetQuestion uses
    // the sample to show the flag is still set when the pop-up is asked for and cleared once the
    // draw ends.
    m_selection->SetPopupWinner([this] {
        ++m_popups;
        m_drawingDuringPopup = m_state.bDrawingInProgress;
    });
    m_tables->AddEvent("E1", "Open house", QDate(2026, 3, 14), {});
    m_tables->AddEvent("E2", "Meeting", QDate(2026, 3, 15), {});
    SelectEvent("E1");
}

// The selection is deleted before the tables it was built over.
void TestRandomSelection::cleanup() {
    delete m_selection;
    delete m_tables;
}

void TestRandomSelection::AddPerson(const QString& sEventID, const QString& sCardSN, const QString& sEmail,
                                    const QString& sLast) {
    // The check-in time is what makes the row a candidate; rows without UTCCheckIn are invitees
    // who never came. First name and company are built from the last name, so "Adams" has company
    // "Co Adams".
    QVariantMap fields{{"EventID", sEventID},
                       {"LastName", sLast},
                       {"FirstName", "F" + sLast},
                       {"Company", "Co " + sLast},
                       {"UTCCheckIn", 46000.5}};
    // Card and e-mail are set only when given, so a test can build people keyed by card, by e-mail
    // or by neither.
    if (!sCardSN.isEmpty())
        fields.insert("CardSN", sCardSN);
    if (!sEmail.isEmpty())
        fields.insert("EmailAddress", sEmail);
    AddRecord(*m_tables->dm.cdsAttendance.Clone(), fields);
}

QString TestRandomSelection::DrawOnce(int k) {
    // The draw hook ignores its argument and always returns k, so k is the candidate position that
    // wins.
    m_selection->SetDraw([k](int) { return k; });
    m_selection->DoRandomSelect();
    return Winner();
}

void TestRandomSelection::threeDrawsThenResetQuestion() {
    AddPerson("E1", "A000000007", "", "Adams");
    AddPerson("E1", "", "b@x.test", "Brown");
    AddPerson("E1", "C000000021", "c@x.test", "Clark");
    AddRecord(*m_tables->dm.cdsAttendance.Clone(), {{"EventID", "E1"}, {"LastName", "Absent"}}); // never came
    // With draw 0 each click takes the first candidate not yet drawn, so the three checked-in
    // people win in row order and the absent row never does.
    QStringList winners;
    for (int i = 0; i < 3; ++i)
        winners << DrawOnce(0);
    QCOMPARE(winners, (QStringList{"Adams", "Brown", "Clark"}));
    QCOMPARE(m_popups, 3);
    QVERIFY(m_drawingDuringPopup);
    QVERIFY(!m_state.bDrawingInProgress);
    QVERIFY(m_tables->shell.boxes.isEmpty());

    // All three are now drawn, so the click asks to reset. Yes clears the drawn set, and the same
    // click then draws position 1 of the three, Brown.
    m_tables->shell.QueueAnswer(mrYes);
    QCOMPARE(DrawOnce(1), QStringLiteral("Brown"));
    QCOMPARE(m_tables->shell.boxes.size(), 1);
    const ScriptedShell::Box& box = m_tables->shell.boxes.first();
    QCOMPARE(box.caption, QStringLiteral("Reset Random Selection"));
    QCOMPARE(box.text, QStringLiteral("Everyone has been selected once. Do you wish to reset and continue?"));
    QCOMPARE(box.buttons, mbYesNoCancel);
    QCOMPARE(box.defaultButton, mbYes);
    // After the reset only the new winner counts as drawn.
    QVERIFY(m_selection->WasSelected("b@x.test"));
    // The reset dropped Adams's card key; Brown, who has no card, is found by his e-mail.
    QVERIFY(!m_selection->WasSelected("A000000007"));
}

// With the only attendee drawn, the next click asks to reset; No keeps the drawn set as it was and
// shows no further pop-up.
void TestRandomSelection::declinedResetEndsQuietly() {
    AddPerson("E1", "A000000007", "", "Adams");
    DrawOnce(0);
    m_tables->shell.QueueAnswer(mrNo);
    m_selection->DoRandomSelect();
    QCOMPARE(m_tables->shell.boxes.size(), 1);
    QCOMPARE(m_popups, 1);
    QVERIFY(m_selection->WasSelected("A000000007"));
}

// Each row gives the card numbers of E1's attendees, the captions of the boxes expected after one
// click and the pop-up count. Adams, card A000000007, has already been drawn at E2.
void TestRandomSelection::resetQuestionOnlyWhenEveryoneIsDrawn_data() {
    QTest::addColumn<QStringList>("cards"); // the selected event's attendees
    QTest::addColumn<QStringList>("boxes"); // captions
    QTest::addColumn<int>("popups");
    const QString aborted = QStringLiteral("Random Selection Aborted");
    // An empty event aborts before any reset question.
    QTest::newRow("no rows") << QStringList() << QStringList{aborted} << 0;
    // E1's only attendee has Adams's card, so the draw at E2 already covers him and the reset
    // question appears.
    QTest::newRow("everyone drawn") << QStringList{"A000000007"}
                                    << QStringList{QStringLiteral("Reset Random Selection")} << 0;
    QTest::newRow("one not drawn yet") << QStringList{"A000000007", "B000000014"} << QStringList() << 1;
}

// Someone has been drawn at another event first; the question is answered No.
void TestRandomSelection::resetQuestionOnlyWhenEveryoneIsDrawn() {
    QFETCH(QStringList, cards);
    QFETCH(QStringList, boxes);
    QFETCH(int, popups);
    AddPerson("E2", "A000000007", "", "Adams");
    for (const QString& card : cards)
        AddPerson("E1", card, "", "Person " + card);
    // The draw at E2 goes first, so E1 is drawn with Adams's key already taken.
    SelectEvent("E2");
    DrawOnce(0);
    SelectEvent("E1");
    // Only pop-ups from the click at E1 are counted.
    m_popups = 0;
    m_tables->shell.QueueAnswer(mrNo);
    m_selection->SetDraw([](int) { return 0; });
    m_selection->DoRandomSelect();
    QStringList shown;
    for (const ScriptedShell::Box& box : m_tables->shell.boxes)
        shown << box.caption;
    QCOMPARE(shown, boxes);
    QCOMPARE(m_popups, popups);
}

// The two e-mails differ only in case. Position 1 draws Lower, and WasSelected then matches the
// key in any case.
void TestRandomSelection::keysDifferingInCaseAreOnePerson() {
    AddPerson("E1", "", "Pat@X.test", "Upper");
    AddPerson("E1", "", "pat@x.test", "Lower");
    QCOMPARE(DrawOnce(1), QStringLiteral("Lower"));
    QVERIFY(m_selection->WasSelected("PAT@X.TEST"));
    // Everyone has been drawn: the next click asks to start over.
    m_tables->shell.QueueAnswer(mrCancel);
    // The queued Cancel only answers the question. A single reset box proves Upper now counts as
    // drawn too.
    m_selection->DoRandomSelect();
    QCOMPARE(m_tables->shell.boxes.size(), 1);
    QCOMPARE(m_tables->shell.boxes.first().caption, QStringLiteral("Reset Random Selection"));
}

// Adams has a row in each event under one card, so winning at E1 removes him from E2's candidates.
void TestRandomSelection::winnerOfOneEventNotDrawnInAnother() {
    AddPerson("E1", "A000000007", "", "Adams");
    AddPerson("E2", "A000000007", "", "Adams again");
    AddPerson("E2", "B000000014", "", "Baker");
    DrawOnce(0);
    SelectEvent("E2");
    // The only candidate left in E2 is Baker, whatever position is drawn from one.
    QCOMPARE(DrawOnce(0), QStringLiteral("Baker"));
}

// Each row gives the attendee count, how many draws at position 0 happen first, the drawn position
// k, the expected winner and the expected pauses. The pauses are the last entries of slowest, one
// for each row from the top to the winner's row, at most six. For example, a winner on row 2 gets
// three pauses, {600, 750, 900}, and a winner on row 0 gets only 900.
void TestRandomSelection::pausesGrowTowardTheWinner_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("drawnBefore");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("winner");
    QTest::addColumn<QList<int>>("pauses");
    const QList<int> slowest{150, 300, 450, 600, 750, 900};
    QTest::newRow("index 0 stays on the first row") << 8 << 0 << 0 << "P0" << QList<int>{900};
    QTest::newRow("index 2") << 8 << 0 << 2 << "P2" << QList<int>{600, 750, 900};
    QTest::newRow("index 6 of 8") << 8 << 0 << 6 << "P6" << slowest;
    // Rows drawn before lie on the way: the pauses still count down to the winner's own row.
    QTest::newRow("past a drawn row") << 8 << 1 << 1 << "P2" << QList<int>{600, 750, 900};
    // Fifty draws at position 0 take P0 to P49. Position 49 of the remaining fifty is P99, far
    // enough down for all six pauses.
    QTest::newRow("100 rows, 50 drawn, the last") << 100 << 50 << 49 << "P99" << slowest;
}

void TestRandomSelection::pausesGrowTowardTheWinner() {
    QFETCH(int, rows);
    QFETCH(int, drawnBefore);
    QFETCH(int, k);
    QFETCH(QString, winner);
    QFETCH(QList<int>, pauses);
    // Each card is "A" plus nine zero-padded digits of i times 7, so every row has its own card
    // key.
    for (int i = 0; i < rows; ++i)
        AddPerson("E1", QStringLiteral("A%1").arg(i * 7, 9, 10, QLatin1Char('0')), "",
                  QStringLiteral("P%1").arg(i));
    for (int i = 0; i < drawnBefore; ++i)
        DrawOnce(0);
    // Pauses from the earlier draws are dropped, so only the measured draw is compared.
    m_pauses.clear();
    QCOMPARE(DrawOnce(k), winner);
    QCOMPARE(m_pauses, pauses);
}

// The key is the card unless it is empty or "None" in any case. Otherwise it is the e-mail, and
// with neither it is "row" plus the row number passed in, 7 here.
void TestRandomSelection::personKey_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("key");
    QTest::newRow("card and e-mail: the card") << "A000000007"
                                               << "ann@x.test"
                                               << "A000000007";
    QTest::newRow("None: the e-mail") << "None"
                                      << "ann@x.test"
                                      << "ann@x.test";
    QTest::newRow("NONE: the e-mail") << "NONE"
                                      << "ann@x.test"
                                      << "ann@x.test";
    QTest::newRow("no card: the e-mail") << ""
                                         << "ann@x.test"
                                         << "ann@x.test";
    QTest::newRow("neither: the row") << "None"
                                      << ""
                                      << "row 7";
}

void TestRandomSelection::personKey() {
    QFETCH(QString, card);
    QFETCH(QString, email);
    QFETCH(QString, key);
    QCOMPARE(PersonKey(card, email, 7), key);
}

// People as "card|e-mail|last name|checked in (1 or 0)", draws by candidate index, the winners,
// and whether everyone has then been drawn (the next click asks to start over).
void TestRandomSelection::whoCanWin_data() {
    QTest::addColumn<QStringList>("people");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<QStringList>("winners");
    QTest::addColumn<bool>("everyoneDrawn");
    // A shared card makes one person whatever the e-mail, so drawing Ann also covers "Ann again".
    QTest::newRow("one card, two e-mails: one person")
        << QStringList{"A000000007|ann@x.test|Ann|1", "A000000007|ann@home.test|Ann again|1"} << QList<int>{0}
        << QStringList{"Ann"} << true;
    // Card "None" with no e-mail gives each row its own row key, so three draws at position 0 take
    // all three in turn.
    QTest::newRow("card-less attendees are each a person")
        << QStringList{"None||Ann|1", "None||Bea|1", "NONE||Cy|1"} << QList<int>{0, 0, 0}
        << QStringList{"Ann", "Bea", "Cy"} << true;
    QTest::newRow("card-less, told apart by e-mail")
        << QStringList{"None|ann@x.test|Ann|1", "None|bea@x.test|Bea|1", "None|ANN@x.test|Ann again|1"}
        << QList<int>{1, 0} << QStringList{"Bea", "Ann"} << true;
    // Ann has no check-in, so Bea is the only candidate and one draw exhausts the event.
    QTest::newRow("an invitee who never came cannot win")
        << QStringList{"A000000007||Ann|0", "B000000014||Bea|1"} << QList<int>{0} << QStringList{"Bea"}
        << true;
    // Ann is keyed by card and Bea, who has no card, by e-mail. After Bea wins, Ann is still a
    // candidate, so no question follows.
    QTest::newRow("the second row sharing an e-mail wins")
        << QStringList{"A000000007|pat@x.test|Ann|1", "|pat@x.test|Bea|1"} << QList<int>{1}
        << QStringList{"Bea"} << false;
}

void TestRandomSelection::whoCanWin() {
    QFETCH(QStringList, people);
    QFETCH(QList<int>, draws);
    QFETCH(QStringList, winners);
    QFETCH(bool, everyoneDrawn);
    // Each entry is split at "|" into card, e-mail, last name and a check-in flag; only "1" adds a
    // check-in time.
    for (const QString& person : people) {
        const QStringList v = person.split(QLatin1Char('|'));
        // Invitees without a card differ by member ID.
        QVariantMap fields{{"EventID", "E1"},
                           {"CardSN", v.at(0)},
                           {"EmailAddress", v.at(1)},
                           {"LastName", v.at(2)},
                           {"ExternalID", v.at(2)}};
        if (v.at(3) == QLatin1String("1"))
            fields.insert("UTCCheckIn", 46000.5);
        AddRecord(*m_tables->dm.cdsAttendance.Clone(), fields);
    }
    QStringList drawn;
    for (int k : draws)
        drawn << DrawOnce(k);
    QCOMPARE(drawn, winners);
    // No question may appear while candidates remain.
    QVERIFY(m_tables->shell.boxes.isEmpty());
    // The queued No only answers a reset question. While candidates remain, this extra click
    // simply draws again and no box is shown.
    m_tables->shell.QueueAnswer(mrNo);
    DrawOnce(0);
    QCOMPARE(m_tables->shell.boxes.size(), everyoneDrawn ? 1 : 0);
}

// The row has no Company field; the status still ends in empty parentheses, and it is logged.
void TestRandomSelection::announcesWinnerWithEmptyCompany() {
    AddRecord(*m_tables->dm.cdsAttendance.Clone(), {{"EventID", "E1"},
                                                    {"CardSN", "A000000007"},
                                                    {"FirstName", "Ann"},
                                                    {"LastName", "Lee"},
                                                    {"UTCCheckIn", 46000.5}});
    DrawOnce(0);
    QCOMPARE(m_tables->shell.statuses.size(), 1);
    QCOMPARE(m_tables->shell.statuses.first().text, QStringLiteral("Selected Ann Lee ()"));
    QVERIFY(m_tables->shell.statuses.first().logged);
}

// Each pause calls DoRandomSelect again, as a click during the run-down would. Those nested calls
// must do nothing, so there is one pop-up and one status, and Adams is never drawn.
void TestRandomSelection::clickDuringTheRunDownIsIgnored() {
    AddPerson("E1", "A000000007", "", "Adams");
    AddPerson("E1", "B000000014", "", "Baker");
    m_selection->SetPause([this](int) { m_selection->DoRandomSelect(); });
    DrawOnce(1);
    QCOMPARE(m_popups, 1);
    QCOMPARE(m_tables->shell.statuses.size(), 1);
    QVERIFY(!m_selection->WasSelected("A000000007"));
}

// Both rows leave E1 with no checked-in attendee, while a checked-in person at E2 must not count.
void TestRandomSelection::noOneToSelect_data() {
    QTest::addColumn<bool>("absent");
    QTest::newRow("no rows") << false;
    QTest::newRow("only invitees who never came") << true;
}

void TestRandomSelection::noOneToSelect() {
    QFETCH(bool, absent);
    if (absent)
        AddRecord(*m_tables->dm.cdsAttendance.Clone(), {{"EventID", "E1"}, {"CardSN", "A000000007"}});
    AddPerson("E2", "A000000007", "", "Elsewhere");
    m_selection->DoRandomSelect();
    QCOMPARE(m_tables->shell.boxes.size(), 1);
    const ScriptedShell::Box& box = m_tables->shell.boxes.first();
    QCOMPARE(box.caption, QStringLiteral("Random Selection Aborted"));
    QCOMPARE(box.text, QStringLiteral("There is no one to select. Random selection aborted."));
    QCOMPARE(box.type, MsgDlgType::mtError);
    QCOMPARE(m_popups, 0);
}

// Ten thousand draws over five positions give a mean of 2000 each. Every index must lie in 0 to 4,
// and each count must stay within a tenth of the mean, 200.
void TestRandomSelection::drawIsUniform() {
    constexpr int kCandidates = 5;
    constexpr int kDraws = 10000;
    QList<int> counts(kCandidates, 0);
    for (int i = 0; i < kDraws; ++i) {
        const int k = DrawIndex(kCandidates);
        QVERIFY(k >= 0 && k < kCandidates);
        ++counts[k];
    }
    const int mean = kDraws / kCandidates;
    for (int count : counts)
        QVERIFY2(std::abs(count - mean) <= mean / 10,
                 qPrintable(QStringLiteral("counts %1").arg(QString::number(count))));
}

void TestRandomSelection::popupGeometry() {
    const WinnerPopupGeometry g = WinnerPopupGeometryFor(QSizeF(990, 1320));
    QCOMPARE(g.scale, 5.0);
    QCOMPARE(g.picture, QPointF(227.5, 310));
    QCOMPARE(g.firstName, QPointF(227.5 + 495 + 20, 320));
    QCOMPARE(g.lastName, QPointF(227.5 + 495 + 20, 410));
}

// Only card A000000007 has a cached photo address, whose value each row sets. The pending card
// starts as another value, so each row shows whether it is set or cleared.
void TestRandomSelection::winnerPicture_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("photoShown");
    QTest::addColumn<WinnerPicture>("picture");
    QTest::addColumn<QString>("pending");
    // A photo already shown needs no waiting, so the pending card is cleared.
    QTest::newRow("photo shown") << "A000000007"
                                 << "https://photos.test/a" << true << WinnerPicture::ShownPhoto << "";
    // An address with no photo shown means the photo is awaited, so the winner's card becomes
    // pending.
    QTest::newRow("photo on its way")
        << "A000000007"
        << "https://photos.test/a" << false << WinnerPicture::Pending << "A000000007";
    QTest::newRow("no address cached") << "A000000007"
                                       << "" << false << WinnerPicture::Stock << "";
    QTest::newRow("not in the cache") << "B000000014"
                                      << "" << false << WinnerPicture::Stock << "";
    QTest::newRow("no card") << ""
                             << "" << false << WinnerPicture::Stock << "";
}

void TestRandomSelection::winnerPicture() {
    QFETCH(QString, card);
    QFETCH(QString, url);
    QFETCH(bool, photoShown);
    QFETCH(WinnerPicture, picture);
    QFETCH(QString, pending);
    AddRecord(*m_tables->dm.cdsAgentData.Clone(), {{"CardSN", "A000000007"}, {"PhotoURL", url}});
    m_state.sPendingWinnerCardSN = QStringLiteral("Z000000000");
    QCOMPARE(ChooseWinnerPicture(m_tables->dm.cdsAgentData, card, photoShown, m_state), picture);
    QCOMPARE(m_state.sPendingWinnerCardSN, pending);
}

QTEST_GUILESS_MAIN(TestRandomSelection)
#include "tst_randomselection.moc"
