/*
 * Tests the Filter expression language used on tables: Parse accepts comparisons with =, AND, OR,
 * brackets and quoted text with doubled quotes, and throws StoreError on malformed text.
 * ApplyFilter checks field names against the table, throws for unknown ones and leaves the table
 * unfiltered. FieldEquals builds a comparison from a data value, so quotes inside the value stay
 * part of it. Each test fills a new in-memory Events table with the same five rows.
 */
#include "StoreFixtures.h"

#include "store/StoreError.h"

#include <QtTest>

using namespace StoreFixtures;

namespace {
// Five events covering null and set flags; EventIDs name what they are.
void FillEvents(Table& events) {
    struct Row {
        const char* id;
        // QVariant members let a row hold null as well as true or false.
        QVariant deleted, hidden, uploaded, modified;
    };
    const QVariant null;
    // The "nulls" row has every flag null, and the expected results count a null flag as equal to
    // False but not to True.
    const Row rows[] = {{"plain", false, false, true, false},
                        {"deleted", true, false, true, false},
                        {"hidden", false, true, true, true},
                        {"nulls", null, null, null, null},
                        {"O'Brien", false, false, false, false}};
    for (const Row& row : rows) {
        events.Append();
        events.FieldByName("EventID").SetAsString(row.id);
        events.FieldByName("Deleted").SetValue(row.deleted);
        events.FieldByName("Hidden").SetValue(row.hidden);
        events.FieldByName("Uploaded").SetValue(row.uploaded);
        events.FieldByName("Modified").SetValue(row.modified);
        events.Post();
    }
}
} // namespace

class TestFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void expressionsSelect_data();
    void expressionsSelect();
    void malformedExpressionsAreRefused_data();
    void malformedExpressionsAreRefused();
    void unknownFieldIsRefusedWhenSet();
    void valuesFromDataNeverChangeTheExpression_data();
    void valuesFromDataNeverChangeTheExpression();
};

void TestFilter::expressionsSelect_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("selected");
    // A number against EventID matches no text ID.
    QTest::newRow("matches nothing") << "EventID = 0" << QStringList();
    QTest::newRow("not deleted, matches nothing") << "Deleted = False AND EventID = 0" << QStringList();
    QTest::newRow("not deleted") << "Deleted = False" << QStringList({"plain", "hidden", "nulls", "O'Brien"});
    QTest::newRow("shown in the list")
        << "Deleted = False AND Hidden = False" << QStringList({"plain", "nulls", "O'Brien"});
    QTest::newRow("kept or on the server") << "Deleted = False OR Uploaded = True"
                                           << QStringList({"plain", "deleted", "hidden", "nulls", "O'Brien"});
    QTest::newRow("to send") << "Uploaded = False OR Modified = True"
                             << QStringList({"hidden", "nulls", "O'Brien"});
    QTest::newRow("quoted text") << "EventID = 'plain'" << QStringList({"plain"});
    QTest::newRow("doubled quote") << "EventID = 'O''Brien'" << QStringList({"O'Brien"});
    QTest::newRow("texts compare exactly") << "EventID = 'PLAIN'" << QStringList();
    // Parsed as deleted OR (plain AND Deleted = True), so only "deleted" is selected.
    QTest::newRow("AND binds tighter")
        << "EventID = 'deleted' OR EventID = 'plain' AND Deleted = True" << QStringList({"deleted"});
    // Brackets reverse the grouping: deleted or plain, then not deleted, gives "plain".
    QTest::newRow("brackets") << "(EventID = 'deleted' OR EventID = 'plain') AND Deleted = False"
                              << QStringList({"plain"});
    QTest::newRow("keywords in any case") << "Deleted = false and Hidden = TRUE" << QStringList({"hidden"});
}

void TestFilter::expressionsSelect() {
    QFETCH(QString, expression);
    QFETCH(QStringList, selected);
    Table events(TableDefinitions::Events());
    events.CreateDataSet();
    FillEvents(events);
    events.ApplyFilter(Filter::Parse(expression));
    QCOMPARE(Column(events, "EventID"), selected);
    // RecordCount counts only the records the filter lets through.
    QCOMPARE(events.RecordCount(), selected.size());
}

void TestFilter::malformedExpressionsAreRefused_data() {
    QTest::addColumn<QString>("expression");
    // Lone field, missing value, unclosed quote, missing field, bare word, trailing AND, unknown
    // XOR, unclosed bracket and doubled equals sign.
    for (const char* text :
         {"EventID", "EventID =", "EventID = 'open", "= 'x'", "EventID = x", "EventID = 'a' AND",
          "EventID = 'a' XOR Deleted = True", "(EventID = 'a'", "EventID == 'a'"})
        QTest::newRow(text) << QString(text);
}

void TestFilter::malformedExpressionsAreRefused() {
    QFETCH(QString, expression);
    QVERIFY_THROWS_EXCEPTION(StoreError, Filter::Parse(expression));
}

void TestFilter::unknownFieldIsRefusedWhenSet() {
    Table events(TableDefinitions::Events());
    events.CreateDataSet();
    // Parsing succeeds, since field names are checked only when the filter is applied.
    const Filter filter = Filter::Parse("NoSuchField = 'x'");
    QVERIFY_THROWS_EXCEPTION(StoreError, events.ApplyFilter(filter));
    QVERIFY(!events.Filtered());
}

void TestFilter::valuesFromDataNeverChangeTheExpression_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("quote") << "O'Brien" << QStringList({"O'Brien"});
    // The whole string is compared with EventID, so the embedded OR clauses select nothing.
    QTest::newRow("injected OR") << "x' OR EventID <> '" << QStringList();
    QTest::newRow("injected always-true") << "' OR Deleted = False OR EventID = '" << QStringList();
    // No row has an empty or null EventID, so an empty value selects none.
    QTest::newRow("empty matches null") << "" << QStringList();
}

void TestFilter::valuesFromDataNeverChangeTheExpression() {
    QFETCH(QString, value);
    QFETCH(QStringList, selected);
    Table events(TableDefinitions::Events());
    events.CreateDataSet();
    FillEvents(events);
    // Combines a parsed clause with a built one through And.
    events.ApplyFilter(Filter::Parse("Deleted = False").And(Filter::FieldEquals("EventID", value)));
    QCOMPARE(Column(events, "EventID"), selected);
}

QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
