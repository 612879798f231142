/*
 * Builds the program's fixed table definitions from small helpers: text fields with a width, plain
 * typed fields, calculated display-only fields, and plain or primary indexes. Each definition is
 * made on its first request and kept in a function-local static, so every caller gets the same
 * object. TableDef finds a field by scanning its list by name, and it skips calculated fields when
 * counting or typing stored ones. FieldPositions remembers where a fixed list of names sits in one
 * TableDef. When asked again for a definition at the same address, it only checks that the names
 * it found are still in place, and it looks everything up afresh otherwise.
 */
#include "store/Schema.h"

namespace {
// A String field whose values are cut to the given width; it is stored, not calculated.
FieldDef Text(const char* name, int size) {
    return {QLatin1String(name), FieldType::String, size, false};
}
FieldDef Of(const char* name, FieldType type) {
    return {QLatin1String(name), type, 0, false};
}
// Size matters only for String results, as with TotalTime (100) and NotesShort (200); other
// calculated types keep 0.
FieldDef Calc(const char* name, FieldType type, int size = 0) {
    return {QLatin1String(name), type, size, true};
}
IndexDef Index(const char* name, QStringList fields) {
    return {QLatin1String(name), std::move(fields)};
}
// Sets both flags, so code that tests either one treats a primary index as a unique key.
IndexDef Primary(const char* name, QStringList fields) {
    IndexDef def = Index(name, std::move(fields));
    def.primary = true;
    def.unique = true;
    return def;
}

TableDef MakeEvents() {
    TableDef t;
    t.name = QStringLiteral("Events");
    t.fileName = QStringLiteral("Events.cds");
    t.fields = {Text("EventID", 12),
                Text("Name", 50),
                Text("OwnerID", 12),
                Text("AssocID", 12),
                Text("QvEventType", 30),
                Text("RegistrationType", 30),
                Text("AttendanceProcessingType", 30),
                Of("AllowSNScan", FieldType::Boolean),
                Of("QvEventUTCDate", FieldType::DateTime),
                Of("RecordCheckout", FieldType::Boolean),
                Of("RequirePINVerification", FieldType::Boolean),
                Of("DisplayPhotos", FieldType::Boolean),
                Of("CEHours", FieldType::Integer),
                Text("Location", 200),
                Text("ExternalID", 30),
                Of("Uploaded", FieldType::Boolean),
                Of("Hidden", FieldType::Boolean),
                Of("Description", FieldType::Memo),
                Of("Deleted", FieldType::Boolean),
                Of("Modified", FieldType::Boolean),
                Of("RequireInvitation", FieldType::Boolean)};
    t.indexes = {Primary("EventID", {"EventID"}), Index("Modified", {"Modified"}),
                 Index("Uploaded", {"Uploaded"}), Index("Event Name", {"Name"}),
                 Index("Event Date", {"QvEventUTCDate"})};
    // Names an index, not a field: "Event Date" orders by QvEventUTCDate.
    t.defaultIndex = QStringLiteral("Event Date");
    return t;
}

TableDef MakeAttendance() {
    TableDef t;
    t.name = QStringLiteral("Attendance");
    t.fileName = QStringLiteral("Attendance.cds");
    // The calculated fields follow all stored ones, as the header requires. StoredTypes drops
    // them, so Attendance rows hold 17 of these 23 fields.
    t.fields = {Of("AttendanceID", FieldType::AutoInc), Text("EventID", 12), Text("CardSN", 12),
                // Declared text(20), but the program keeps only the first 12 characters.
                Text("ExternalID", 12), Of("UTCCheckIn", FieldType::DateTime), Text("CheckInMethod", 30),
                Of("UTCCheckOut", FieldType::DateTime), Text("LastName", 30), Text("FirstName", 30),
                Of("Uploaded", FieldType::Boolean), Of("Invited", FieldType::Boolean), Text("UserID", 12),
                Text("Company", 50), Of("Notes", FieldType::Memo), Text("EmailAddress", 255),
                Text("Telephone", 50), Of("Modified", FieldType::Boolean),
                Calc("LocalCheckIn", FieldType::DateTime), Calc("LocalCheckOut", FieldType::DateTime),
                Calc("Verified", FieldType::Boolean), Calc("TotalTime", FieldType::String, 100),
                Calc("NotesShort", FieldType::String, 200), Calc("Row", FieldType::Integer)};
    // Invitees without a card all hold "None": their member ID tells them apart.
    IndexDef unique = Index("EventIDCardSN", {"EventID", "CardSN", "EmailAddress", "ExternalID"});
    // Only the four fields together must be unique, so one card may attend many events. The
    // AutoInc primary key is never checked for duplicates, because TableData numbers it itself.
    unique.unique = true;
    // Indexes may order by calculated fields (TotalTime, Verified, NotesShort). "UTCCheckIn" and
    // "CheckIn" both order by UTCCheckIn.
    t.indexes = {Primary("AttendanceID", {"AttendanceID"}),
                 unique,
                 Index("UTCCheckIn", {"UTCCheckIn"}),
                 Index("Modified", {"Modified"}),
                 Index("CardSN", {"CardSN"}),
                 Index("LastName", {"LastName"}),
                 Index("FirstName", {"FirstName"}),
                 Index("EmailAddress", {"EmailAddress"}),
                 Index("Telephone", {"Telephone"}),
                 Index("Company", {"Company"}),
                 Index("CheckIn", {"UTCCheckIn"}),
                 Index("CheckOut", {"UTCCheckOut"}),
                 Index("TotalTime", {"TotalTime"}),
                 Index("CheckInMethod", {"CheckInMethod"}),
                 Index("Uploaded", {"Uploaded"}),
                 Index("Verified", {"Verified"}),
                 Index("Notes", {"NotesShort"})};
    t.defaultIndex = QStringLiteral("UTCCheckIn");
    return t;
}

TableDef MakeInvitations() {
    TableDef t;
    t.name = QStringLiteral("Invitations");
    t.fileName = QStringLiteral("Invitations.cds");
    t.fields = {Text("EventID", 12),
                Text("CardSN", 10),
                Text("UserName", 50),
                Text("ExternalID", 30),
                Text("EmailAddress", 255),
                Text("RegistrationDate", 30),
                Of("Uploaded", FieldType::Boolean),
                Of("Modified", FieldType::Boolean),
                Of("Deleted", FieldType::Boolean)};
    // With no indexes and no default index, Invitations keeps insertion order and has no unique
    // key to check on post.
    return t;
}

TableDef MakeAgentData() {
    TableDef t;
    t.name = QStringLiteral("AgentData");
    t.fileName = QStringLiteral("AgentData.cds");
    t.fields = {Text("CardSN", 12), Of("Image", FieldType::Graphic), Text("PhotoURL", 128)};
    t.indexes = {Primary("CardSN", {"CardSN"})};
    t.defaultIndex = QStringLiteral("CardSN");
    return t;
}

// Gives no file name, so each look-up table exists only in memory; it has one 30-wide text field
// and no indexes.
TableDef MakeLookup(const char* tableName, const char* fieldName) {
    TableDef t;
    t.name = QLatin1String(tableName);
    t.fields = {Text(fieldName, 30)};
    return t;
}
} // namespace

// Compares names exactly, case included. With duplicate names the first one wins.
int TableDef::FieldIndex(const QString& fieldName) const {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == fieldName)
            return i;
    return -1;
}

// Counts only the fields that reach the row store: 17 for Attendance.
int TableDef::StoredFieldCount() const {
    int count = 0;
    for (const FieldDef& field : fields)
        count += field.calculated ? 0 : 1;
    return count;
}

std::vector<FieldType> TableDef::StoredTypes() const {
    std::vector<FieldType> types;
    for (const FieldDef& field : fields)
        if (!field.calculated)
            types.push_back(field.type);
    return types;
}

const std::vector<int>& FieldPositions::In(const TableDef& def) {
    // Takes the fast path only for the same definition object whose found names still check out;
    // any other definition is looked up afresh.
    if (&def == m_def && StillHolds(def))
        return m_positions;
    m_positions.clear();
    m_found.clear();
    for (const char* name : m_names) {
        // A null name gets -1 without a lookup, and an empty QString is kept for it in m_found.
        m_positions.push_back(name ? def.FieldIndex(QLatin1String(name)) : -1);
        // Keeps a copy of the list's own QString, which shares its data, so StillHolds can
        // recognise it by pointer later.
        m_found.push_back(m_positions.back() >= 0 ? def.fields[m_positions.back()].name : QString());
    }
    m_def = &def;
    m_fieldCount = def.fields.size();
    return m_positions;
}

// The same list (or one at the same address with the same names where they were found).
bool FieldPositions::StillHolds(const TableDef& def) const {
    // A change in field count always forces a fresh lookup.
    if (def.fields.size() != m_fieldCount)
        return false;
    for (size_t i = 0; i < m_names.size(); ++i) {
        // A name that was not found before is not looked for again here.
        if (m_positions[i] < 0)
            continue;
        // The very text found before needs no comparing: shared with m_found, it cannot have
        // changed in place (a change would have copied it).
        const QString& name = def.fields[m_positions[i]].name;
        if (name.constData() == m_found[i].constData() && name.size() == m_found[i].size())
            continue;
        // A different text at the remembered position means the list was rebuilt or reordered, so
        // the positions are redone.
        if (name != QLatin1String(m_names[i]))
            return false;
    }
    return true;
}

namespace TableDefinitions {
const TableDef& Events() {
    // The function-local static is built once, on first call, and initialisation is thread-safe in
    // C++11; the reference stays valid for the rest of the program.
    static const TableDef def = MakeEvents();
    return def;
}
const TableDef& Attendance() {
    static const TableDef def = MakeAttendance();
    return def;
}
const TableDef& Invitations() {
    static const TableDef def = MakeInvitations();
    return def;
}
const TableDef& AgentData() {
    static const TableDef def = MakeAgentData();
    return def;
}
const TableDef& EventTypes() {
    static const TableDef def = MakeLookup("EventTypes", "EventType");
    return def;
}
const TableDef& AttendanceProcessingTypes() {
    static const TableDef def = MakeLookup("AttendanceProcessingTypes", "AttendanceProcessingType");
    return def;
}
const TableDef& CheckInMethods() {
    static const TableDef def = MakeLookup("CheckInMethods", "CheckInMethod");
    return def;
}
int EventsFieldCountBeforeRequireInvitation() {
    // RequireInvitation is the 21st field, so this returns 20, the number of fields before it. It
    // returns -1 if that field is ever dropped from the list.
    return Events().FieldIndex(QStringLiteral("RequireInvitation"));
}
} // namespace TableDefinitions
