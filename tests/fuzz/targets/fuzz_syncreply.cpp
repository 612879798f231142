// The sync reply reader: its quick path (with the fall-back it takes when the quick reader gives
// up) against QXmlStreamReader alone, record by record.

#include "FuzzInput.h"
#include "server/SyncDocuments.h"

namespace {
// The '=' prefix keeps an empty value apart from an absent one in failure messages.
QString Shown(const std::optional<QString>& value) {
    return value ? QLatin1Char('=') + *value : QStringLiteral(" absent");
}

// The two lists must agree on presence, then on record count, then on every named value of every
// record; names gives both the column count and the labels.
void CompareLists(const ReplyList& quick, const ReplyList& standard, const QStringList& names,
                  const char* list) {
    FuzzCheck(quick.has_value() == standard.has_value(), list);
    if (!quick)
        return;
    FuzzCheck(quick->size() == standard->size(), list,
              QStringLiteral("%1 records against %2").arg(quick->size()).arg(standard->size()));
    for (size_t record = 0; record < quick->size(); ++record)
        for (qsizetype i = 0; i < names.size(); ++i) {
            const std::optional<QString> a = (*quick)[record].Value(i);
            const std::optional<QString> b = (*standard)[record].Value(i);
            FuzzCheck(
                a == b, list,
                QStringLiteral("record %1, %2: %3 against %4").arg(record).arg(names[i], Shown(a), Shown(b)));
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    const SyncReply quick = ReadSyncReply(text);
    const SyncReply standard = ReadSyncReplyWithStreamReader(text);
    // Well-formedness and the parser message must match even for broken input; only then does a
    // broken document end the run.
    FuzzCheck(quick.wellFormed == standard.wellFormed, "well-formed",
              quick.parserMessage + standard.parserMessage);
    FuzzCheck(quick.parserMessage == standard.parserMessage, "parser message",
              quick.parserMessage + QStringLiteral(" / ") + standard.parserMessage);
    if (!quick.wellFormed)
        return 0;
    // After parsing succeeds, the root, the envelope's code and text, and Data presence must match
    // before the three lists are compared.
    FuzzCheck(quick.hasRoot == standard.hasRoot, "document element");
    FuzzCheck(quick.responseCode == standard.responseCode, "ResponseCode");
    FuzzCheck(quick.responseText == standard.responseText, "ResponseText");
    FuzzCheck(quick.hasData == standard.hasData, "Data");
    CompareLists(quick.events, standard.events, EventReplyElements(), "DownloadEvents");
    CompareLists(quick.attendance, standard.attendance, AttendanceReplyElements(), "DownloadAttendance");
    CompareLists(quick.invitations, standard.invitations, InvitationReplyElements(), "DownloadInvitations");
    return 0;
}
