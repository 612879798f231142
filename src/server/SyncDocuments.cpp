/*
 * Builds the sync request text from the pending records of the event, attendance and invitation
 * tables, and reads the sync reply into lists of ReplyRecord, which the Fill functions later write
 * into table cursors. Writing goes through PlainXmlWriter, driven by tables that pair elements
 * with fields. Reading runs one set of templates over either PlainXmlReader or QXmlStreamReader:
 * the quick reader goes first, and the text is read again with the stream reader when it gives up.
 * A ReplyRecord keeps each value by its element's position in a read table, the same index that
 * ValueOf and Fill use.
 */
#include "server/SyncDocuments.h"

#include "server/PlainXmlReader.h"
#include "server/PlainXmlWriter.h"
#include "server/ServiceXml.h"
#include "store/Conversions.h"
#include "store/DataModule.h"

#include <QXmlStreamReader>
#include <cstring>

namespace {
// SyncRequestDocument writes this ahead of the Data element, because PlainXmlWriter writes no
// declaration of its own.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\"?>\n");

enum class Kind { Text, Boolean, Integer, EventDate, DateTime };

// One child element of a request record, written from one field.
struct Written {
    const char* element;
    const char* field;
    Kind kind;
};

// The order of this array is the order of the child elements in every Event record sent.
const Written kEventElements[] = {
    {"QvEventID", "EventID", Kind::Text},
    {"Name", "Name", Kind::Text},
    {"Description", "Description", Kind::Text},
    {"ExternalID", "ExternalID", Kind::Text},
    {"Location", "Location", Kind::Text},
    {"QvEventType", "QvEventType", Kind::Text},
    {"RegistrationType", "RegistrationType", Kind::Text},
    {"AttendanceProcessingType", "AttendanceProcessingType", Kind::Text},
    {"UTCQvEventDate", "QvEventUTCDate", Kind::EventDate},
    {"RecordCheckout", "RecordCheckout", Kind::Boolean},
    {"DisplayPhotos", "DisplayPhotos", Kind::Boolean},
    {"AllowSNScan", "AllowSNScan", Kind::Boolean},
    {"RequirePINVerification", "RequirePINVerification", Kind::Boolean},
    {"CEHours", "CEHours", Kind::Integer},
    {"Deleted", "Deleted", Kind::Boolean},
    {"RequireInvitation", "RequireInvitation", Kind::Boolean},
};

// Boolean goes through ConvertBoolean whatever the field holds. A null Integer, EventDate or
// DateTime gives an empty string, so the element is still written, just empty. Text sends AsString
// as it stands.
QString WrittenValue(Cursor& cursor, int fieldIndex, Kind kind) {
    const Field field = cursor.FieldByIndex(fieldIndex);
    switch (kind) {
    case Kind::Boolean:
        return ConvertBoolean(field.AsString());
    case Kind::Integer:
        return field.IsNull() ? QString() : QString::number(field.AsInteger());
    case Kind::EventDate:
        // The local field holds local time despite its name.
        return field.IsNull() ? QString()
                              : QvDateTimeToString(LocalDateTimeToUTCDateTime(field.AsDateTime()));
    case Kind::DateTime:
        return field.IsNull() ? QString() : QvDateTimeToString(field.AsDateTime());
    case Kind::Text:
        break;
    }
    return field.AsString();
}

// Field indexes looked up once per table, not once per record.
class FieldIndexes {
public:
    explicit FieldIndexes(const Cursor& cursor) : m_def(cursor.Def()) {}
    // Each call looks the name up in the definition; the saving comes from the caller asking once
    // and keeping the index, as ForEachPending does for Uploaded and Modified.
    int operator()(const char* name) const { return m_def.FieldIndex(QLatin1String(name)); }

private:
    const TableDef& m_def;
};

// Calls write for every record not uploaded or modified since, in the table's natural order.
template <typename Write> void ForEachPending(Table& table, Write write) {
    // An inactive table counts as having nothing pending, so its list element is left out too.
    if (!table.Active())
        return;
    auto cursor = table.Clone();
    // Clearing the index name on the clone gives the natural order named above.
    cursor->SetIndexName(QString());
    const FieldIndexes index(*cursor);
    const int uploaded = index("Uploaded");
    const int modified = index("Modified");
    // A record is pending when it was never uploaded, or when it was uploaded and modified since.
    // For example, Uploaded true with Modified false is skipped.
    for (cursor->First(); !cursor->Eof(); cursor->Next())
        if (!cursor->FieldByIndex(uploaded).AsBoolean() || cursor->FieldByIndex(modified).AsBoolean())
            write(*cursor);
}

// A list element holding one record element per pending record; left out when none is pending.
template <typename Write>
void WriteList(PlainXmlWriter& xml, Table& table, const char* list, const char* record, Write write) {
    // The list's start tag waits for the first pending record, so a table with nothing pending
    // writes no empty list element.
    bool opened = false;
    ForEachPending(table, [&](Cursor& cursor) {
        if (!opened)
            xml.writeStartElement(list);
        opened = true;
        xml.writeStartElement(record);
        write(cursor);
        xml.writeEndElement();
    });
    if (opened)
        xml.writeEndElement();
}

void WriteEvent(PlainXmlWriter& xml, Cursor& cursor) {
    const FieldIndexes index(cursor);
    // Every element of kEventElements is written for each event, in array order, whatever the
    // field holds.
    for (const Written& element : kEventElements)
        xml.writeTextElement(element.element, WrittenValue(cursor, index(element.field), element.kind));
}

// The attendee goes by card serial number alone, or by e-mail address with name, company and
// telephone.
void WriteAttendance(PlainXmlWriter& xml, Cursor& cursor) {
    // This returns the Field itself, so IsNull can tell a null field apart from an empty string.
    const auto text = [&](const char* field) { return cursor.FieldByName(QLatin1String(field)); };
    const auto write = [&](const char* element, const char* field) {
        xml.writeTextElement(element, text(field).AsString());
    };
    write("QvEventID", "EventID");
    // A card serial number wins: when it is set, the e-mail address, names, company and telephone
    // are not sent even if present. When neither is set, only the event, check-in, method and the
    // optional parts below are sent.
    if (!text("CardSN").IsNull()) {
        write("CardSN", "CardSN");
    } else if (!text("EmailAddress").IsNull()) {
        write("EmailAddress", "EmailAddress");
        if (!text("Company").IsNull())
            write("Company", "Company");
        // First and last names are written even when null (AsString decides their text), while
        // company and telephone are written only when set.
        write("FirstName", "FirstName");
        write("LastName", "LastName");
        if (!text("Telephone").IsNull())
            write("Telephone", "Telephone");
    }
    // The check-in is always written, empty when null, and unlike the event date it gets no
    // local-to-UTC conversion.
    xml.writeTextElement(
        "UTCCheckIn",
        WrittenValue(cursor, cursor.Def().FieldIndex(QStringLiteral("UTCCheckIn")), Kind::DateTime));
    write("CheckInMethod", "CheckInMethod");
    if (!text("UTCCheckOut").IsNull())
        xml.writeTextElement("UTCCheckOut", QvDateTimeToString(text("UTCCheckOut").AsDateTime()));
    if (!text("Notes").IsNull())
        write("Notes", "Notes");
}

void WriteInvitation(PlainXmlWriter& xml, Cursor& cursor) {
    const auto text = [&](const char* field) { return cursor.FieldByName(QLatin1String(field)).AsString(); };
    const auto orNone = [&](const char* field) {
        const QString value = text(field);
        // An empty card number, e-mail address or user name is sent as the word None; ExternalID
        // and RegistrationDate are sent empty as they are.
        return value.isEmpty() ? QStringLiteral("None") : value;
    };
    xml.writeTextElement("QvEventID", text("EventID"));
    xml.writeTextElement("CardSN", orNone("CardSN"));
    xml.writeTextElement("ExternalID", text("ExternalID"));
    xml.writeTextElement("EmailAddress", orNone("EmailAddress"));
    xml.writeTextElement("UserName", orNone("UserName"));
    xml.writeTextElement("RegistrationDate", text("RegistrationDate"));
    xml.writeTextElement("Deleted", ConvertBoolean(text("Deleted")));
}

// ---- the reply ----------------------------------------------------------------------------------

enum class Read { Text, Boolean, DeletedFlag, Integer, DateTime, EventDate, Elsewhere };

// One child element of a reply record and the field it fills.
struct ReadField {
    const char* element;
    const char* field;
    Read kind;
};

// Each element's position here is its index in a ReplyRecord, and Fill walks this same array.
// Elsewhere entries are read and kept, but Fill writes no field for them; their values are reached
// through EventValue and AttendanceValue.
const ReadField kEventRead[] = {
    {"QvEventID", "EventID", Read::Text},
    {"InternalID", nullptr, Read::Elsewhere},
    {"Name", "Name", Read::Text},
    {"Description", "Description", Read::Text},
    {"Location", "Location", Read::Text},
    {"ExternalID", "ExternalID", Read::Text},
    {"OwnerID", "OwnerID", Read::Text},
    {"AssocID", "AssocID", Read::Text},
    {"QvEventType", "QvEventType", Read::Text},
    {"RegistrationType", "RegistrationType", Read::Text},
    {"AttendanceProcessingType", "AttendanceProcessingType", Read::Text},
    {"AllowSNScan", "AllowSNScan", Read::Boolean},
    {"UTCQvEventDate", "QvEventUTCDate", Read::EventDate},
    {"RecordCheckout", "RecordCheckout", Read::Boolean},
    {"RequirePINVerification", "RequirePINVerification", Read::Boolean},
    {"RequireInvitation", "RequireInvitation", Read::Boolean},
    {"DisplayPhotos", "DisplayPhotos", Read::Boolean},
    {"CEHours", "CEHours", Read::Integer},
    {"Deleted", "Deleted", Read::DeletedFlag},
};

const ReadField kAttendanceRead[] = {
    {"QvEventID", "EventID", Read::Text},
    {"CardSN", "CardSN", Read::Text},
    {"ExternalID", "ExternalID", Read::Text},
    {"EmailAddress", "EmailAddress", Read::Text},
    {"Telephone", "Telephone", Read::Text},
    {"QvEventUserID", "UserID", Read::Text},
    {"UTCCheckIn", "UTCCheckIn", Read::DateTime},
    {"CheckInMethod", "CheckInMethod", Read::Text},
    {"UTCCheckOut", "UTCCheckOut", Read::DateTime},
    {"FirstName", "FirstName", Read::Text},
    {"LastName", "LastName", Read::Text},
    {"Company", "Company", Read::Text},
    {"Notes", "Notes", Read::Text},
    {"PhotoURL", nullptr, Read::Elsewhere},
};

const ReadField kInvitationRead[] = {
    {"QvEventID", "EventID", Read::Text},
    {"CardSN", "CardSN", Read::Text},
    {"UserName", "UserName", Read::Text},
    {"ExternalID", "ExternalID", Read::Text},
    {"RegistrationDate", "RegistrationDate", Read::Text},
    {"EmailAddress", "EmailAddress", Read::Text},
    {"Deleted", "Deleted", Read::DeletedFlag},
};

// The names keep the array's order, so a name's index in this list is its element's index in the
// array.
template <size_t N> QStringList NamesOf(const ReadField (&fields)[N]) {
    QStringList names;
    for (const ReadField& field : fields)
        names << QLatin1String(field.element);
    return names;
}

std::optional<QString> ValueOf(const ReplyRecord& record, const QStringList& names, const char* element) {
    // Gives nothing both when the list lacks the element and when the record lacks it; an element
    // that is present but empty gives an empty string.
    const qsizetype at = names.indexOf(QLatin1String(element));
    return at < 0 ? std::nullopt : record.Value(at);
}

int WholeNumberOrZero(const QString& text) {
    bool isNumber = false;
    // A text that is not a whole number, for example "2.5" or "", becomes 0 instead of failing.
    const int number = text.toInt(&isNumber);
    return isNumber ? number : 0;
}

// The value as the field stores it.
QVariant ReadValue(const QString& text, Read kind, const FieldDef& field) {
    // Boolean throws through ReadBoolean on text it cannot read. DeletedFlag takes empty text as
    // false before asking ReadBoolean, so "" is false while "x" still throws.
    switch (kind) {
    case Read::Boolean:
        return ReadBoolean(text);
    case Read::DeletedFlag:
        return !text.isEmpty() && ReadBoolean(text);
    case Read::Integer:
        return WholeNumberOrZero(text);
    case Read::DateTime:
        return QvStringToDateTime(text);
    case Read::EventDate:
        return UTCDateTimeToLocalDay(QvStringToDateTime(text));
    case Read::Text:
    case Read::Elsewhere:
        break;
    }
    // Text is cut to the field's width; Elsewhere never reaches here because Fill skips it.
    return FieldValues::CutToWidth(text, field);
}

// The fields a read list fills (nullptr for an element read elsewhere).
template <size_t N> std::vector<const char*> FieldsOf(const ReadField (&fields)[N]) {
    // An Elsewhere entry adds nullptr, which keeps the positions aligned with the element list.
    std::vector<const char*> names;
    for (const ReadField& field : fields)
        names.push_back(field.field);
    return names;
}

// indexes: where each field sits in the cursor's table (-1: read elsewhere, or missing).
template <size_t N>
void Fill(Cursor& cursor, const ReplyRecord& record, const ReadField (&fields)[N],
          const std::vector<int>& indexes) {
    // Entry i of the read array pairs with value index i in the record and with position i in
    // indexes, so all three must come from the same array.
    for (size_t i = 0; i < N; ++i) {
        const ReadField& field = fields[i];
        if (field.kind == Read::Elsewhere)
            continue;
        // A missing element leaves its field untouched, except DeletedFlag, which becomes false: a
        // record sent without Deleted counts as not deleted.
        const QString* text = record.Find(qsizetype(i));
        // A field the table lacks is named in the error FieldByName raises.
        const int index =
            indexes[i] >= 0 ? indexes[i] : cursor.FieldByName(QLatin1String(field.field)).Index();
        if (text)
            cursor.SetStoredValue(index, ReadValue(*text, field.kind, cursor.Def().fields[index]));
        else if (field.kind == Read::DeletedFlag)
            cursor.SetStoredValue(index, false);
    }
}

// The reply reader runs over either XML reader: the quick one, and QXmlStreamReader when
// the quick one gives up.

// As readElementText(IncludeChildElements), but without recursing once per level: a deep
// reply would overflow the stack.
QString ElementText(QXmlStreamReader& xml) {
    QString text;
    // Depth starts at 1 for the element being read, and its own end element brings it to 0. Text
    // from nested elements is joined, so <a>x<b>y</b>z</a> gives "xyz".
    for (int depth = 1; depth > 0;) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text.insert(text.size(), xml.text());
            break;
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxXmlDepth)
                xml.raiseError(kTooDeepXml);
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
        // After raiseError, or any parse error, what was gathered so far is returned; the reader
        // keeps its error, which the caller later reports.
        if (xml.hasError())
            return text;
    }
    return text;
}

QString ElementText(PlainXmlReader& xml) {
    // The quick reader takes only text without child elements and gives up otherwise, and the
    // stream reader then reads the whole reply again.
    return xml.readElementText();
}

// The service writes a record's elements in one order: the search starts after the last
// element found.
qsizetype IndexOfName(const QStringList& names, QStringView name, qsizetype hint) {
    const qsizetype count = names.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The search wraps around: with hint 3 in a list of 5 it tries 3, 4, 0, 1, 2, and it gives
        // -1 only after checking every name.
        const qsizetype at = (hint + i) % count;
        // As QString compares, without a call for each of the million names of a large reply.
        const QString& known = names[at];
        if (known.size() == name.size() &&
            std::memcmp(known.constData(), name.data(), size_t(name.size()) * sizeof(QChar)) == 0)
            return at;
    }
    return -1;
}

template <typename Reader> ReplyRecord ReadRecord(Reader& xml, const QStringList& names) {
    ReplyRecord record;
    qsizetype hint = 0;
    while (xml.readNextStartElement()) {
        const qsizetype at = IndexOfName(names, xml.name(), hint);
        // Only the first element with a given name is kept. An unknown element, or a repeat of one
        // already read, is skipped whole, with all its children.
        if (at >= 0 && !record.Has(at)) {
            // room is the length of the list: with repeats skipped, a record never holds more
            // values than there are names. Moving the hint past the element found lets the next
            // one, in the service's order, be found on the first try.
            record.SetValue(at, ElementText(xml), names.size());
            hint = at + 1;
        } else {
            xml.skipCurrentElement();
        }
    }
    return record;
}

template <typename Reader> void ReadList(Reader& xml, ReplyList& list, const QStringList& names) {
    // emplace makes the optional hold an empty list, so a list element with no records is told
    // apart from a list that was never sent.
    list.emplace();
    while (xml.readNextStartElement())
        list->push_back(ReadRecord(xml, names));
}

template <typename Reader> void ReadData(Reader& xml, SyncReply& reply) {
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        // Only the first list of each kind is read; a repeat is skipped, like any unknown element.
        if (name == QLatin1String("DownloadEvents") && !reply.events)
            ReadList(xml, reply.events, EventReplyElements());
        else if (name == QLatin1String("DownloadAttendance") && !reply.attendance)
            ReadList(xml, reply.attendance, AttendanceReplyElements());
        else if (name == QLatin1String("DownloadInvitations") && !reply.invitations)
            ReadList(xml, reply.invitations, InvitationReplyElements());
        else
            xml.skipCurrentElement();
    }
}

template <typename Reader> void ReadEnvelope(Reader& xml, SyncReply& reply) {
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        // The first ResponseCode, ResponseText and Data win. Data's lists are read in place, in
        // whatever order they arrive.
        if (name == QLatin1String("ResponseCode") && !reply.responseCode) {
            reply.responseCode = ElementText(xml);
        } else if (name == QLatin1String("ResponseText") && !reply.responseText) {
            reply.responseText = ElementText(xml);
        } else if (name == QLatin1String("Data") && !reply.hasData) {
            reply.hasData = true;
            ReadData(xml, reply);
        } else {
            xml.skipCurrentElement();
        }
    }
}

template <typename Reader> void ReadDocument(Reader& xml, SyncReply& reply) {
    // Only the document element is read here. What follows it is read by the callers, so anything
    // malformed after the root still counts against the document.
    if (xml.readNextStartElement()) {
        reply.hasRoot = true;
        ReadEnvelope(xml, reply);
    }
}

} // namespace

SyncReply ReadSyncReplyWithStreamReader(const QString& text) {
    SyncReply reply;
    QXmlStreamReader xml(text);
    ReadDocument(xml, reply);
    // Whatever follows the document element must be well-formed too.
    while (!xml.atEnd())
        xml.readNext();
    // A text with no document element, an empty one for instance, ends in
    // PrematureEndOfDocumentError. That counts as well-formed with hasRoot false, and no parser
    // message is set.
    const bool noRoot = !reply.hasRoot && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    reply.wellFormed = !xml.hasError() || noRoot;
    if (!reply.wellFormed)
        reply.parserMessage = QStringLiteral("%1 (line %2, column %3)")
                                  .arg(xml.errorString())
                                  .arg(xml.lineNumber())
                                  .arg(xml.columnNumber());
    return reply;
}

QString SyncRequestDocument(DataModule& dm) {
    // The carried counts are built and then dropped.
    CarriedRecords carried;
    return SyncRequestDocument(dm, carried);
}

QString SyncRequestDocument(DataModule& dm, CarriedRecords& carried) {
    QString text = kDeclaration;
    PlainXmlWriter xml(&text);
    xml.writeStartElement("Data");
    WriteList(xml, dm.cdsEvents, "UploadEvents", "Event", [&](Cursor& c) { WriteEvent(xml, c); });
    WriteList(xml, dm.cdsAttendance, "UploadBatchedAttendances", "Attendance", [&](Cursor& c) {
        WriteAttendance(xml, c);
        // Each pending attendance is counted under its full-field key, so two identical records
        // give a count of 2.
        ++carried.attendance[CarriedRecordKey(c)];
    });
    WriteList(xml, dm.cdsInvitations, "UploadBatchedInvitations", "Invitation", [&](Cursor& c) {
        WriteInvitation(xml, c);
        ++carried.invitations[CarriedRecordKey(c)];
    });
    // This closes Data; an empty database gives the declaration followed by <Data/>.
    xml.writeEndElement();
    return text;
}

QString CarriedRecordKey(Cursor& cursor) {
    QString key;
    key.reserve(256); // room for most records at once
    const QList<FieldDef>& fields = cursor.Def().fields;
    // Calculated fields are left out, and each other field adds its text and a 0x1F. For example,
    // the fields "A", null and "" give A, 0x1F, 0x01, 0x1F, 0x1F.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).calculated)
            continue;
        const QVariant value = cursor.FieldByIndex(i).Value();
        // A separator no stored text holds; null differs from every text, the empty one too.
        key += value.isNull() ? QStringLiteral("\x01") : value.toString();
        key += QChar(0x1F);
    }
    return key;
}

const QStringList& EventReplyElements() {
    // Built once on first use, so a name's index here is the index that Fill, ValueOf and
    // ReadRecord share.
    static const QStringList names = NamesOf(kEventRead);
    return names;
}

const QStringList& AttendanceReplyElements() {
    static const QStringList names = NamesOf(kAttendanceRead);
    return names;
}

const QStringList& InvitationReplyElements() {
    static const QStringList names = NamesOf(kInvitationRead);
    return names;
}

std::optional<QString> EventValue(const ReplyRecord& record, const char* element) {
    return ValueOf(record, EventReplyElements(), element);
}

std::optional<QString> AttendanceValue(const ReplyRecord& record, const char* element) {
    return ValueOf(record, AttendanceReplyElements(), element);
}

// Field positions are looked up once per table, not once per record.
void FillEvent(Cursor& cursor, const ReplyRecord& record) {
    // thread_local gives each thread its own FieldPositions for this read list.
    thread_local FieldPositions positions(FieldsOf(kEventRead));
    Fill(cursor, record, kEventRead, positions.In(cursor.Def()));
}

void FillAttendance(Cursor& cursor, const ReplyRecord& record) {
    thread_local FieldPositions positions(FieldsOf(kAttendanceRead));
    Fill(cursor, record, kAttendanceRead, positions.In(cursor.Def()));
    // The index is looked up by name, so it follows the element's place in kAttendanceRead.
    static const qsizetype checkIn = AttendanceReplyElements().indexOf(QLatin1String("UTCCheckIn"));
    thread_local FieldPositions invited({"Invited"});
    const int found = invited.In(cursor.Def())[0];
    // A table without the field is named in the error FieldByName raises.
    const int index = found >= 0 ? found : cursor.FieldByName(QStringLiteral("Invited")).Index();
    // Invited becomes true when the reply record has no UTCCheckIn element and false when it has
    // one, even an empty one.
    cursor.SetStoredValue(index, !record.Has(checkIn));
}

void FillInvitation(Cursor& cursor, const ReplyRecord& record) {
    thread_local FieldPositions positions(FieldsOf(kInvitationRead));
    Fill(cursor, record, kInvitationRead, positions.In(cursor.Def()));
}

SyncReply ReadSyncReply(const QString& text) {
    {
        SyncReply reply;
        reply.document = text;
        // The reader reads from reply.document, the copy the returned reply carries, which keeps
        // the texts that refer into it usable.
        PlainXmlReader plain(reply.document);
        ReadDocument(plain, reply);
        // What follows the document element is read too, so trailing content the quick reader
        // cannot take still makes it give up.
        plain.readToEnd();
        // When it gave up, this reply and all it read are dropped at the closing brace, and the
        // stream reader starts again from the original text.
        if (!plain.GaveUp()) {
            reply.wellFormed = true;
            return reply;
        }
    } // what the quick reader read is let go before the full reader starts
    return ReadSyncReplyWithStreamReader(text);
}

std::optional<QString> ReplyRecord::Value(qsizetype index) const {
    const QString* text = Find(index);
    return text ? std::optional<QString>(*text) : std::nullopt;
}

const QString* ReplyRecord::Find(qsizetype index) const {
    if (!m_present)
        return nullptr;
    // Slot 0 holds the count in its index field, and the values start at slot 1 in the order they
    // were set.
    const qsizetype count = m_present[0].index;
    const Present* present = m_present.get() + 1;
    // The service sends every element in its place: the value is mostly where its index says.
    if (index >= 0 && index < count && present[index].index == index)
        return &present[index].text;
    for (qsizetype i = 0; i < count; ++i)
        if (present[i].index == index)
            return &present[i].text;
    return nullptr;
}

void ReplyRecord::SetValue(qsizetype index, const QString& text, qsizetype room) {
    if (!m_present) {
        // The first value allocates room + 1 slots at once, so every call on a record must pass
        // the same room, as ReadRecord does with names.size().
        m_present.reset(new Present[size_t(room) + 1]);
        m_present[0].index = 0;
    }
    qsizetype& count = m_present[0].index;
    // ReadRecord skipping repeated names is what keeps count below room.
    Q_ASSERT(count < room);
    m_present[size_t(++count)] = {index, text};
}

bool ReadBoolean(const QString& text) {
    // Case and surrounding blanks are ignored, so " True " is true.
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    bool isNumber = false;
    // Any whole number is accepted, so "2" is true and "0" is false. Anything else, the empty
    // string included, throws ConversionError.
    const qlonglong number = value.toLongLong(&isNumber);
    if (!isNumber)
        throw ConversionError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return number != 0;
}
