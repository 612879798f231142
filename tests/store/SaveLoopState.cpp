/*
 * Keeps one marker row and a sliding window of numbered rows in each test table, and checks a
 * table for that shape. Advance moves a table up one generation: it rewrites the marker, appends
 * row n keyed "K<n>" and deletes the row that left the window. Check walks every row, takes the
 * generation from the marker, and compares the row numbers, keys and AgentData pictures against
 * the window that the marker implies. kLayouts gives the table, key field and text field for each
 * step, in the order Events, Invitations, Attendance, AgentData.
 */
#include "SaveLoopState.h"

#include <QSet>

namespace SaveLoopState {
// The save loop pairs each entry with a table by index, so this order must match its table array.
const Layout kLayouts[4] = {{"Events", "EventID", "Name"},
                            {"Invitations", "CardSN", "UserName"},
                            {"Attendance", "CardSN", "LastName"},
                            {"AgentData", "CardSN", "PhotoURL"}};

// Searches the four table definitions by name; a name that matches none falls back to Events
// without any failure.
const TableDef& DefinitionOfTable(const char* tableName) {
    for (const TableDef* def : {&TableDefinitions::Events(), &TableDefinitions::Invitations(),
                                &TableDefinitions::Attendance(), &TableDefinitions::AgentData()})
        if (def->name == QLatin1String(tableName))
            return *def;
    return TableDefinitions::Events();
}

namespace {
const QString kMarker = QStringLiteral("marker:");

QByteArray PictureOf(int i) {
    return QByteArray(30000, char('a' + i % 26));
}
} // namespace

// error is only ever assigned, never cleared, so the caller must pass an empty string, and the
// last fault found is the one reported; the marker row's own key is not checked.
int Check(Cursor& table, const Layout& layout, QString* error) {
    int marker = 0;
    QSet<int> rows;
    for (table.First(); !table.Eof(); table.Next()) {
        const QString text = table.FieldByName(layout.textField).AsString();
        if (text.startsWith(kMarker)) {
            marker = text.mid(kMarker.size()).toInt();
            continue;
        }
        const int i = text.toInt();
        rows.insert(i);
        if (table.FieldByName(layout.keyField).AsString() != QStringLiteral("K%1").arg(i))
            *error = QStringLiteral("row %1 has the wrong key").arg(i);
        // Only AgentData rows carry a picture, and it is compared byte for byte with the
        // 30000-byte pattern for that row number.
        if (QLatin1String(layout.table) == QLatin1String("AgentData") &&
            table.FieldByName("Image").AsBytes() != PictureOf(i))
            *error = QStringLiteral("picture of row %1 is damaged").arg(i);
    }
    QSet<int> expected;
    // Marker 25 expects rows 6..25, and marker 3 expects 1..3. With no marker, the generation is 0
    // and the set is empty, so an empty table passes.
    for (int i = qMax(1, marker - kWindow + 1); i <= marker; ++i)
        expected.insert(i);
    if (rows != expected)
        *error = QStringLiteral("%1 holds %2 rows at generation %3")
                     .arg(layout.table)
                     .arg(rows.size())
                     .arg(marker);
    return marker;
}

// Expects the table at generation n-1. For n=1 on an empty table, no "marker:0" row exists, so a
// marker row keyed "marker" is appended instead of edited.
void Advance(Cursor& table, const Layout& layout, int n) {
    const QString text = QLatin1String(layout.textField);
    if (!table.Locate(text, kMarker + QString::number(n - 1), LocateMode::Exact)) {
        table.Append();
        table.FieldByName(layout.keyField).SetAsString(QStringLiteral("marker"));
    } else {
        table.Edit();
    }
    table.FieldByName(text).SetAsString(kMarker + QString::number(n));
    table.Post();
    table.Append();
    table.FieldByName(layout.keyField).SetAsString(QStringLiteral("K%1").arg(n));
    table.FieldByName(text).SetAsString(QString::number(n));
    if (table.FieldExists(QStringLiteral("Image")))
        table.FieldByName(QStringLiteral("Image")).SetAsBytes(PictureOf(n));
    table.Post();
    // Exact match on the text field, so "5" finds row 5 but never the marker text "marker:5". For
    // n=25 this removes row 5, leaving 6..25.
    if (table.Locate(text, QString::number(n - kWindow), LocateMode::Exact))
        table.Delete();
}
} // namespace SaveLoopState
