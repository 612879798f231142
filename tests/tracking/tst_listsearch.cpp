// The search boxes over the Attendance list and the Invitations grid: what they find, and what
// they leave alone.
#include "EventTables.h"
#include "core/ProgramState.h"
#include "events/InvitationList.h"
#include "events/InvitationsView.h"
#include "store/Table.h"
#include "tracking/AttendanceView.h"
#include "tracking/CursorTableView.h"
#include "tracking/ListSearch.h"
#include "tracking/ListSearchBar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {
// Event whose attendance the view shows; EV2 only holds one attendee that this list must never
// count.
const QString kEvent = QStringLiteral("EV1");

// One attendee's fields as UTF-8 literals; an empty card leaves CardSN unset.
struct Person {
    const char* first;
    const char* last;
    const char* company;
    const char* email;
    const char* card;
    const char* member;
};

// Four EV1 attendees. The accented letters and the shared company exercise folding, two of them
// contain "zoe" once folded, and the last has no card.
const Person kPeople[] = {
    {"Zoë", "Martin", "Acme Realty", "zm@acme.test", "A000000007", "M-1001"},
    {"Bob", "Zoeller", "Harbor Homes", "bob@harbor.test", "A000000014", "M-2002"},
    {"Ann", "Lee", "Acme Realty", "ann@lee.test", "B123456789", "M-3003"},
    {"Émile", "Durand", "Côte Estates", "emile@cote.test", "", "M-4004"},
};

// Each person checks in a little after the one before.
void AddPerson(DataModule& dm, const Person& p, const QString& sEventID = kEvent) {
    // The counter is static, so check-ins stay one second apart and increasing across every test
    // in the run. A newly added person is always last in check-in order.
    static int arrivals = 0;
    QVariantMap fields{{"EventID", sEventID},
                       {"FirstName", QString::fromUtf8(p.first)},
                       {"LastName", QString::fromUtf8(p.last)},
                       {"Company", QString::fromUtf8(p.company)},
                       {"EmailAddress", QString::fromUtf8(p.email)},
                       {"ExternalID", QString::fromUtf8(p.member)},
                       {"UTCCheckIn", 46095.3 + ++arrivals / 86400.0}};
    // An empty card string leaves the CardSN field out of the record.
    if (*p.card)
        fields.insert(QStringLiteral("CardSN"), QString::fromUtf8(p.card));
    AddRecord(*dm.cdsAttendance.Clone(), fields);
}

// The last names the grid shows, top to bottom.
QStringList Shown(const CursorTableView& grid) {
    QStringList names;
    const QAbstractItemModel* model = grid.model();
    // Column 3 is assumed to be LastName; if the grid's columns move, every Shown comparison
    // breaks.
    const int column = 3; // "LastName"
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, column).data().toString();
    return names;
}
} // namespace

class TestListSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void folding_data();
    void folding();
    void findsAnyPartOfTheSearchedFields_data();
    void findsAnyPartOfTheSearchedFields();
    void textsBeyondLatinLetters_data();
    void textsBeyondLatinLetters();
    void escapeClearsAndTheCountFollows();
    void searchLeavesEventSortAndTableAlone();
    void rowsArrivingWhileSearching();
    void cursorStaysWhereTheHostLeftIt();
    void invitationsGridSearchesItsOwnFields();
    void attendeeFollowsChangesMadeElsewhere();

private:
    // The attendance search bar's edit box and its "N of M" label.
    QLineEdit* Box() const { return m_view->searchAttendance->edtSearch; }
    QString Count() const { return m_view->searchAttendance->lblSearchCount->text(); }
    // Last name on the attendance table's current record, which can differ from the row the grid
    // marks.
    QString SelectedLastName() { return m_tables->dm.cdsAttendance.FieldByName("LastName").AsString(); }

    EventTables* m_tables = nullptr;
    ProgramState m_state;
    AttendanceView* m_view = nullptr;
};

void TestListSearch::init() {
    m_tables = new EventTables;
    QVERIFY(m_tables->loaded);
    // Two events: EV1 gets the four people, and EV2 gets one who also matches "zoe" and "acme" but
    // belongs to the other event.
    m_tables->AddEvent(kEvent, QStringLiteral("Open house"), QDate(2026, 3, 14), {});
    m_tables->AddEvent(QStringLiteral("EV2"), QStringLiteral("Course"), QDate(2026, 3, 15), {});
    DataModule& dm = m_tables->dm;
    for (const Person& p : kPeople)
        AddPerson(dm, p);
    AddPerson(dm, {"Zoë", "Elsewhere", "Acme Realty", "z@else.test", "A000000021", "M-5005"},
              QStringLiteral("EV2"));
    // EV1 is made current before the view is built, so the view starts on EV1's four rows.
    dm.cdsEvents.Locate(QStringLiteral("EventID"), kEvent, LocateMode::Exact);
    m_view = new AttendanceView(dm, m_state, m_tables->shell);
    m_view->resize(900, 500);
    // The view is shown because a hidden view is not searched, as rowsArrivingWhileSearching
    // checks.
    m_view->show();
}

void TestListSearch::cleanup() {
    delete m_view;
    delete m_tables;
}

void TestListSearch::folding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    // Folding lowercases text and drops accents. Stroke letters lose the stroke, and Æ, Œ and ß
    // each become two letters.
    QTest::newRow("diaeresis") << QString::fromUtf8("Zoë") << "zoe";
    QTest::newRow("capitals") << QString::fromUtf8("ZOË MARTIN") << "zoe martin";
    QTest::newRow("acute and circumflex") << QString::fromUtf8("Émile Côté") << "emile cote";
    QTest::newRow("cedilla") << QString::fromUtf8("François") << "francois";
    QTest::newRow("stroke letters") << QString::fromUtf8("Øster Łukasz Đorđe") << "oster lukasz dorde";
    QTest::newRow("ligatures and sharp s")
        << QString::fromUtf8("Æsop Œuvre Straße") << "aesop oeuvre strasse";
    QTest::newRow("plain e-mail") << "Ann@Lee.TEST"
                                  << "ann@lee.test";
}

void TestListSearch::folding() {
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(SearchFolded(text), folded);
}

void TestListSearch::findsAnyPartOfTheSearchedFields_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // Rows stay in check-in order. Each typed word must appear within a single field, the words
    // may come in any order, and blanks alone show everyone.
    QTest::newRow("first name without its accent") << "zoe" << QStringList{"Martin", "Zoeller"};
    QTest::newRow("first name in capitals with its accent")
        << QString::fromUtf8("ZOË") << QStringList{"Martin", "Zoeller"};
    QTest::newRow("first and last name") << "zoe mart" << QStringList{"Martin"};
    QTest::newRow("words in any order") << "martin acme" << QStringList{"Martin"};
    QTest::newRow("company") << "realty" << QStringList{"Martin", "Lee"};
    QTest::newRow("accented company") << "cote" << QStringList{"Durand"};
    QTest::newRow("accented first name") << "emile" << QStringList{"Durand"};
    QTest::newRow("e-mail") << "harbor.test" << QStringList{"Zoeller"};
    QTest::newRow("card, any case") << "b1234" << QStringList{"Lee"};
    QTest::newRow("member ID") << "m-300" << QStringList{"Lee"};
    QTest::newRow("no one") << "nobody" << QStringList();
    QTest::newRow("a word never spans two fields") << "martinacme" << QStringList();
    QTest::newRow("blank shows all") << "   " << QStringList{"Martin", "Zoeller", "Lee", "Durand"};
}

void TestListSearch::findsAnyPartOfTheSearchedFields() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    // Types one key at a time, as a host would.
    QTest::keyClicks(Box(), typed);
    QCOMPARE(Shown(*m_view->sgAttendance), shown);
    // The label reads shown of total for the current event; the total here is always 4.
    QCOMPARE(Count(), QStringLiteral("%1 of 4").arg(shown.size()));
}

void TestListSearch::textsBeyondLatinLetters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // Lower-case Greek without the accent finds the capitalised, accented Ζωή.
    QTest::newRow("Greek name") << QString::fromUtf8("ζωη") << QStringList{"Papadopoulos"};
    QTest::newRow("Greek name and a Latin one beside it")
        << QString::fromUtf8("ΖΩΗ papa") << QStringList{"Papadopoulos"};
    QTest::newRow("Latin company beside a Greek one")
        << "realty" << QStringList{"Martin", "Lee", "Papadopoulos"};
    QTest::newRow("mark typed apart from its letter") << "kuhn zoe" << QStringList{"Kühn"};
    // The fraction typed as 1, fraction slash, 4 matches the single ¼ character stored in a
    // company name.
    QTest::newRow("fraction spelt out") << QString::fromUtf8("1⁄4") << QStringList{"Kühn"};
    QTest::newRow("Latin letter folded") << QString::fromUtf8("jurgen") << QStringList{"Papadopoulos"};
}

// Latin letters are folded straight from the stored text, anything beyond them by decomposing:
// a row that holds both is found by either.
void TestListSearch::textsBeyondLatinLetters() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    // Two rows added after the four: one has a Greek name and company and an ü in its email; the
    // other is shown in the comment below.
    AddPerson(m_tables->dm, {"Ζωή", "Papadopoulos", "Ακρόπολη Realty", "jürgen@zoi.test", "", ""});
    // "Zoë" with its diaeresis as a mark of its own, and a company of "¼ Acre".
    AddPerson(m_tables->dm, {"Zoe\u0308", "Kühn", "¼ Acre", "", "", ""});
    Box()->setText(typed); // beyond what a key click can type
    QCOMPARE(Shown(*m_view->sgAttendance), shown);
}

void TestListSearch::escapeClearsAndTheCountFollows() {
    // Starts at "4 of 4". Escape both empties the box and brings back the full list.
    QCOMPARE(Count(), QStringLiteral("4 of 4"));
    QTest::keyClicks(Box(), QStringLiteral("acme"));
    QCOMPARE(Count(), QStringLiteral("2 of 4"));
    QTest::keyClick(Box(), Qt::Key_Escape);
    QVERIFY(Box()->text().isEmpty());
    QCOMPARE(Count(), QStringLiteral("4 of 4"));
    QCOMPARE(Shown(*m_view->sgAttendance).size(), 4);
    // The other event's attendance is counted once it is selected.
    m_tables->dm.cdsEvents.Locate(QStringLiteral("EventID"), QStringLiteral("EV2"), LocateMode::Exact);
    QCOMPARE(Count(), QStringLiteral("1 of 1"));
}

// The search only hides rows of the grid: the event, the sort and the table the draw and the
// export read stay as they were.
void TestListSearch::searchLeavesEventSortAndTableAlone() {
    DataModule& dm = m_tables->dm;
    QTest::keyClicks(Box(), QStringLiteral("acme"));
    QCOMPARE(dm.cdsEvents.FieldByName("EventID").AsString(), kEvent);
    // Typing leaves the current event and the table's four rows untouched.
    QCOMPARE(dm.cdsAttendance.RecordCount(), 4);

    // Sorting applies to the shown rows: ascending first, then descending on the second click,
    // with the sort column still LastName.
    m_view->DoAttendanceColumnClick(QStringLiteral("LastName"));
    QCOMPARE(Shown(*m_view->sgAttendance), (QStringList{"Lee", "Martin"}));
    m_view->DoAttendanceColumnClick(QStringLiteral("LastName"));
    QCOMPARE(Shown(*m_view->sgAttendance), (QStringList{"Martin", "Lee"}));
    QCOMPARE(m_view->Model().Sort().Current(), QStringLiteral("LastName"));
    QTest::keyClick(Box(), Qt::Key_Escape);
    // After clearing, all four rows show in the descending last-name order the search left in
    // place.
    QCOMPARE(Shown(*m_view->sgAttendance), (QStringList{"Zoeller", "Martin", "Lee", "Durand"}));
}

// A check-in at the door while the host searches: the new row shows when it matches.
void TestListSearch::rowsArrivingWhileSearching() {
    QTest::keyClicks(Box(), QStringLiteral("zoe"));
    QCOMPARE(Count(), QStringLiteral("2 of 4"));
    // "Zoey" matches, so the count becomes 3 of 5. Nash below does not match, which gives 3 of 6.
    AddPerson(m_tables->dm, {"Zoey", "Park", "", "zp@park.test", "A000000028", ""});
    QCOMPARE(Count(), QStringLiteral("3 of 5"));
    QVERIFY(Shown(*m_view->sgAttendance).contains(QStringLiteral("Park")));
    AddPerson(m_tables->dm, {"Carl", "Nash", "", "cn@nash.test", "A000000035", ""});
    QCOMPARE(Count(), QStringLiteral("3 of 6"));
    // An attendee's name corrected by a sync reaches the search at once.
    Table& attendance = m_tables->dm.cdsAttendance;
    QVERIFY(attendance.Locate(QStringLiteral("CardSN"), QStringLiteral("A000000035"), LocateMode::Exact));
    attendance.Edit();
    attendance.FieldByName("FirstName").SetAsString(QStringLiteral("Zoé"));
    attendance.Post();
    // Renaming the Nash row's first name to Zoé makes it match: 4 of 6.
    QCOMPARE(Count(), QStringLiteral("4 of 6"));
    // Out of sight the list is not searched; shown again, it is, with what came meanwhile.
    m_view->hide();
    AddPerson(m_tables->dm, {"Ines", "Zoellner", "", "iz@z.test", "A000000042", ""});
    // While hidden the count is unfiltered, 7 of 7. Shown again, the search runs, and the late
    // Zoellner row also matches, giving 5 of 7.
    QCOMPARE(Count(), QStringLiteral("7 of 7"));
    m_view->show();
    QCOMPARE(Count(), QStringLiteral("5 of 7"));
}

void TestListSearch::cursorStaysWhereTheHostLeftIt() {
    Table& attendance = m_tables->dm.cdsAttendance;
    QVERIFY(attendance.Locate(QStringLiteral("LastName"), QStringLiteral("Lee"), LocateMode::Exact));
    QTest::keyClicks(Box(), QStringLiteral("zoe"));
    // Ann is hidden, not left: her row stays the table's current one, unmarked in the grid.
    QCOMPARE(SelectedLastName(), QStringLiteral("Lee"));
    QCOMPARE(m_view->dbtLastName->text(), QStringLiteral("Lee"));
    QVERIFY(m_view->sgAttendance->selectionModel()->selectedRows().isEmpty());
    // A click on a shown row chooses that attendee, whatever the rows hidden above it.
    CursorTableView* grid = m_view->sgAttendance;
    // With "zoe" typed the grid shows Martin then Zoeller, so row 1 of column 3 is Zoeller.
    const QRect second = grid->visualRect(grid->model()->index(1, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(SelectedLastName(), QStringLiteral("Zoeller"));
    // Escape keeps the clicked attendee current, and exactly that one row is marked in the full
    // list.
    QTest::keyClick(Box(), Qt::Key_Escape);
    QCOMPARE(SelectedLastName(), QStringLiteral("Zoeller"));
    const QModelIndexList marked = grid->selectionModel()->selectedRows(3);
    QCOMPARE(marked.size(), 1);
    QCOMPARE(marked.first().data().toString(), QStringLiteral("Zoeller"));
}

void TestListSearch::invitationsGridSearchesItsOwnFields() {
    DataModule& dm = m_tables->dm;
    // Two EV1 invitations, of which only the first has a user name that folds to contain "zoe".
    AddRecord(*dm.cdsInvitations.Clone(), {{"EventID", kEvent},
                                           {"CardSN", "A000000007"},
                                           {"UserName", QString::fromUtf8("zoë.martin")},
                                           {"ExternalID", "M-1001"},
                                           {"EmailAddress", "zm@acme.test"}});
    AddRecord(*dm.cdsInvitations.Clone(), {{"EventID", kEvent},
                                           {"UserName", "bob"},
                                           {"ExternalID", "M-2002"},
                                           {"EmailAddress", "bob@harbor.test"}});
    // A separate invitation list and view over the same data module, each with its own search bar.
    InvitationList list(dm, m_tables->shell);
    InvitationsView view(dm, list);
    view.show();
    QLineEdit* box = view.searchInvitations->edtSearch;
    QTest::keyClicks(box, QStringLiteral("zoe"));
    QCOMPARE(view.sgInvitations->model()->rowCount(), 1);
    QCOMPARE(view.searchInvitations->lblSearchCount->text(), QStringLiteral("1 of 2"));
    // A new invitation starts blank: the search gives way so the host sees the row being typed.
    view.btnNewInvitationClick();
    QVERIFY(box->text().isEmpty());
    // The grid now shows both invitations plus the new blank row.
    QCOMPARE(view.sgInvitations->model()->rowCount(), 3);
}

// A sync changes rows through a cursor of its own, in one batch: the attendee shown follows once
// the batch ends, without the list being read again for every row.
void TestListSearch::attendeeFollowsChangesMadeElsewhere() {
    Table& attendance = m_tables->dm.cdsAttendance;
    // Email of the attendee current before the sync; it identifies the row both cursors work on.
    const QString shownEmail = attendance.FieldByName("EmailAddress").AsString();
    {
        // The batch lasts until the closing brace, and its destructor ends it there.
        const ChangeBatch batch(attendance);
        auto sync = attendance.Clone();
        // Edits the shown attendee's row through the clone and adds a new row in the same batch.
        QVERIFY(sync->Locate("EmailAddress", shownEmail, LocateMode::Exact));
        sync->Edit();
        sync->FieldByName("FirstName").SetAsString("Renamed");
        sync->Post();
        AddRecord(*sync, {{"EventID", kEvent}, {"FirstName", "Late"}, {"LastName", "Arrival"}});
    }
    // The view's cursor is still on the same attendee, and the detail field shows the new first
    // name.
    QCOMPARE(attendance.FieldByName("EmailAddress").AsString(), shownEmail);
    QCOMPARE(m_view->dbtFirstName->text(), QStringLiteral("Renamed"));
}

QTEST_MAIN(TestListSearch)
#include "tst_listsearch.moc"
