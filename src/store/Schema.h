#pragma once

// Field lists, widths and named orderings of the program's tables.
//
//   const TableDef& events = TableDefinitions::Events();
//   events.fields[0].name == "EventID";
//
// Fields are listed in stored order; display-only fields (calculated == true) follow the
// stored ones and never reach a file.

#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

enum class FieldType {
    String,   // text(n): longer values are cut to n on assignment
    Memo,     // text of unlimited length
    Boolean,  // reads false when null
    Integer,  // 32-bit signed
    DateTime, // day count since 1899-12-30 (double), fraction = time of day
    AutoInc,  // integer assigned by the store on insert, never reused within a file
    Graphic,  // picture bytes
};

inline bool IsText(FieldType type) {
    return type == FieldType::String || type == FieldType::Memo;
}

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // width of String fields, 0 for the others
    bool calculated = false;
};

struct IndexDef {
    QString name;
    QStringList fields;
    bool primary = false;
    bool unique = false;
    bool descending = false;
};

struct TableDef {
    QString name;     // "Events", also the SQLite table name in the data file
    QString fileName; // "Events.cds"; empty for the memory-only lookup tables
    QVector<FieldDef> fields;
    QVector<IndexDef> indexes; // created at start-up unless present
    QString defaultIndex;      // ordering selected at start-up; empty = insertion order

    int FieldIndex(const QString& fieldName) const; // -1 when absent
    int StoredFieldCount() const;
    std::vector<FieldType> StoredTypes() const; // of the stored fields, in order
};

// Where named fields sit in a table's field list, for code that reads the same fields of many
// records: looked up when a list is first met, afterwards only checked by name. Keep one per
// thread (a thread_local in the function that uses it).
class FieldPositions {
public:
    // nullptr stands for no field (position -1).
    explicit FieldPositions(std::vector<const char*> names) : m_names(std::move(names)) {}
    // The position of each name in def, -1 where it has no such field.
    const std::vector<int>& In(const TableDef& def);

private:
    bool StillHolds(const TableDef& def) const;

    std::vector<const char*> m_names;
    const TableDef* m_def = nullptr;
    qsizetype m_fieldCount = 0;
    std::vector<int> m_positions;
    std::vector<QString> m_found; // the names as the list held them, shared
};

namespace TableDefinitions {
const TableDef& Events();
const TableDef& Attendance();
const TableDef& Invitations();
const TableDef& AgentData();
const TableDef& EventTypes();
const TableDef& AttendanceProcessingTypes();
const TableDef& CheckInMethods();

// The Events field list of older files: everything before RequireInvitation.
int EventsFieldCountBeforeRequireInvitation();
} // namespace TableDefinitions
