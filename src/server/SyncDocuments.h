#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Cursor;
class DataModule;

// The attendance and invitations a request carried, each as the values it had when it was
// sent (see CarriedRecordKey), with how many records had them.
struct CarriedRecords {
    QHash<QString, int> attendance;
    QHash<QString, int> invitations;
};

// The request of a sync: every event, attendance and invitation the service does not have in
// its latest form (not uploaded, or modified since), as the document of the form field "data".
QString SyncRequestDocument(DataModule& dm);
// The same, noting in carried what it carries.
QString SyncRequestDocument(DataModule& dm, CarriedRecords& carried);
// Every stored value of the cursor's record as one text: equal texts, equal records.
QString CarriedRecordKey(Cursor& cursor);

// One record element of the reply: the text of each known element, by its position in the
// list's element names; nothing when the element was absent. A reply may hold millions of
// records, most with few values: an empty record takes a pointer.
class ReplyRecord {
public:
    std::optional<QString> Value(qsizetype index) const;
    // The same without a copy: null when absent; valid while the record stays unchanged.
    const QString* Find(qsizetype index) const;
    bool Has(qsizetype index) const { return Find(index) != nullptr; }
    // room: how many values the record may come to hold, made at the first.
    void SetValue(qsizetype index, const QString& text, qsizetype room);

private:
    struct Present {
        qsizetype index;
        QString text;
    };
    // One block a record: a first entry whose index counts the values, then the values.
    std::unique_ptr<Present[]> m_present;
};
using ReplyList = std::optional<std::vector<ReplyRecord>>;

// The element names each reply list is read with.
const QStringList& EventReplyElements();
const QStringList& AttendanceReplyElements();
const QStringList& InvitationReplyElements();

// The whole reply, read before anything in the tables changes.
struct SyncReply {
    QString document; // the reply's text, shared: the values below may refer into it
    bool wellFormed = false;
    QString parserMessage; // set when not well-formed
    bool hasRoot = false;
    std::optional<QString> responseCode;
    std::optional<QString> responseText;
    bool hasData = false;
    ReplyList events;
    ReplyList attendance;
    ReplyList invitations;
};
SyncReply ReadSyncReply(const QString& text);
// The same through QXmlStreamReader alone, the way taken when the quick reader gives up.
SyncReply ReadSyncReplyWithStreamReader(const QString& text);

// The text of a named element of a reply record; nothing when absent.
std::optional<QString> EventValue(const ReplyRecord& record, const char* element);
std::optional<QString> AttendanceValue(const ReplyRecord& record, const char* element);

// Fill the appended record of the cursor from a reply record; throw ConversionError for a
// value that cannot be read.
void FillEvent(Cursor& cursor, const ReplyRecord& record);
// Invited is true exactly when the record carries no check-in time.
void FillAttendance(Cursor& cursor, const ReplyRecord& record);
void FillInvitation(Cursor& cursor, const ReplyRecord& record);

// Reading values: a Boolean is "1", "true", "0", "false" (any case) or a number, true when it
// is not zero; anything else throws ConversionError.
bool ReadBoolean(const QString& text);
