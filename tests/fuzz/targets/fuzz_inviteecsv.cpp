// The invitee CSV reader: every line it adds reads back, through the import's line reader, as
// the cells it was joined from; loading the same file again adds nothing.

#include "FuzzInput.h"
#include "events/InviteeCsv.h"

namespace {
std::optional<QString> Present(const QString& cell) {
    return cell == QLatin1String("NULL") ? std::nullopt : std::optional<QString>(cell);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = DecodeCsvBytes(bytes);
    const CsvLoadResult first = LoadInviteeCsv(text, {});
    for (const QString& line : first.added) {
        const QStringList cells = SplitCsvLine(line);
        FuzzCheck(cells.size() == 5, "an added line does not split into five cells", line);
        FuzzCheck(JoinCsvLine(cells) == line, "an added line does not join back", line);
        const std::optional<InviteeLine> invitee = ParseInviteeLine(line);
        FuzzCheck(invitee && !invitee->bCardOnly, "an added line is not read as an invitee", line);
        FuzzCheck(invitee->sExternalID == cells[0] && invitee->sCardSN == Present(cells[1]) &&
                      invitee->sUserName == Present(cells[2]) &&
                      invitee->sEmailAddress == Present(cells[3]) &&
                      invitee->sRegistrationDate == Present(cells[4]),
                  "an added line reads back as other values", line);
    }
    const CsvLoadResult second = LoadInviteeCsv(text, first.added);
    FuzzCheck(second.added.isEmpty(), "a second load added lines", second.added.join(QLatin1Char('\n')));
    return 0;
}
