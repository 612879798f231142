#include "reports/AttendanceCsv.h"

#include "store/Table.h"
#include "tracking/Identifiers.h"

#include <QIODevice>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {
constexpr QByteArrayView kUnknown("Unknown");
constexpr QByteArrayView kHeader("Name,MemberID,Invitation Date, CheckIn Time, CheckOut Time");
constexpr QByteArrayView kLineEnd("\r\n");

// Room made for a block's lines at once: most lines take fewer bytes.
constexpr size_t kLineBytesExpected = 128;

// Lines go out in chunks of about this size.
constexpr size_t kWriteChunk = 64 * 1024;

// A short write counts as a failure: the device may take part of the bytes without an error.
bool WriteAll(QIODevice& file, std::string_view bytes) {
    return bytes.empty() || file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// Visitors type their own names: a spreadsheet must not read one as a formula.
bool StartsFormula(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

bool IsQuoted(char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// Sixteen bytes compared at once (SSE2 on x86-64, NEON on ARM).
using Bytes16 = char __attribute__((vector_size(16)));

bool HoldsQuoted(Bytes16 bytes) {
    const auto hits = (bytes == ',') | (bytes == '"') | (bytes == '\r') | (bytes == '\n');
    quint64 halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

template <typename Word> Word Load(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

Bytes16 Block(quint64 low, quint64 high) {
    const quint64 halves[2] = {low, high};
    Bytes16 block;
    std::memcpy(&block, halves, sizeof block);
    return block;
}

// Sixteen bytes at a time, without reading past the text: its last sixteen bytes, or a shorter
// text's two overlapping halves, are read as one block.
bool NeedsQuotes(QByteArrayView text) {
    const char* at = text.data();
    const size_t size = size_t(text.size());
    if (size >= 16) {
        for (size_t i = 0; i + 16 < size; i += 16)
            if (HoldsQuoted(Load<Bytes16>(at + i)))
                return true;
        return HoldsQuoted(Load<Bytes16>(at + size - 16));
    }
    if (size >= 8)
        return HoldsQuoted(Block(Load<quint64>(at), Load<quint64>(at + size - 8)));
    if (size >= 4) {
        const quint64 word = Load<quint32>(at) | quint64(Load<quint32>(at + size - 4)) << 32;
        return HoldsQuoted(Block(word, word));
    }
    return std::any_of(at, at + size, IsQuoted);
}

// The most a field of this many bytes takes once written: every byte a doubled quote, the two
// quotes around them and an apostrophe.
constexpr size_t FieldRoom(qsizetype bytes) {
    return 2 * size_t(bytes) + 3;
}

// A line is made of many short pieces: those are copied as two overlapping words, without a call.
char* Put(char* out, QByteArrayView bytes) {
    const char* from = bytes.data();
    const size_t size = size_t(bytes.size());
    if (size >= 8 && size <= 16) {
        std::memcpy(out, from, 8);
        std::memcpy(out + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(out, from, 4);
        std::memcpy(out + size - 4, from + size - 4, 4);
    } else if (size < 4) {
        std::copy(from, from + size, out);
    } else {
        std::memcpy(out, from, size);
    }
    return out + size;
}

char* PutQuoted(char* out, QByteArrayView text) {
    for (const char c : text) {
        if (c == '"')
            *out++ = '"';
        *out++ = c;
    }
    return out;
}

// Writes the parts as one field, as AppendCsvField does, at out, which has FieldRoom of their
// total size; returns where the field ends.
char* PutCsvField(char* out, std::initializer_list<QByteArrayView> parts) {
    const bool quoted = std::any_of(parts.begin(), parts.end(), NeedsQuotes);
    const auto first =
        std::find_if(parts.begin(), parts.end(), [](QByteArrayView part) { return !part.isEmpty(); });
    if (quoted)
        *out++ = '"';
    if (first != parts.end() && StartsFormula(*first))
        *out++ = '\'';
    for (const QByteArrayView part : parts)
        out = quoted ? PutQuoted(out, part) : Put(out, part);
    if (quoted)
        *out++ = '"';
    return out;
}

// PutCsvField of one text, which most fields are.
char* PutCsvField(char* out, QByteArrayView text) {
    if (NeedsQuotes(text))
        return PutCsvField(out, {text});
    if (StartsFormula(text))
        *out++ = '\'';
    return Put(out, text);
}

// "First Last" as one field; most names need neither quotes nor an apostrophe.
char* PutName(char* out, QByteArrayView first, QByteArrayView last) {
    if (NeedsQuotes(first) || NeedsQuotes(last) || StartsFormula(first))
        return PutCsvField(out, {first, " ", last});
    out = Put(out, first);
    *out++ = ' ';
    return Put(out, last);
}

// A member ID between apostrophes, so that a spreadsheet keeps its leading zeros.
char* PutMemberID(char* out, QByteArrayView memberID) {
    if (NeedsQuotes(memberID))
        return PutCsvField(out, {"'", memberID, "'"});
    *out++ = '\'';
    out = Put(out, memberID);
    *out++ = '\'';
    return out;
}

// QByteArrayView's == without a call: it runs for every row of the table.
bool SameBytes(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() && (a.isEmpty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

QByteArrayView OrUnknown(QByteArrayView text) {
    return text.isEmpty() ? kUnknown : text;
}
} // namespace

void AppendCsvField(std::string& line, QByteArrayView text) {
    const size_t start = line.size();
    line.resize(start + FieldRoom(text.size()));
    line.resize(size_t(PutCsvField(line.data() + start, text) - line.data()));
}

// The lines waiting to be written, put together at a pointer into room made for each line
// first: a line's many small pieces cost a store each, not a call.
class PendingLines {
public:
    explicit PendingLines(size_t capacity = kWriteChunk + 4096) { Grow(capacity); }
    char* Room(size_t bytes) {
        if (m_used + bytes > m_capacity)
            Grow(std::max(m_capacity * 2, m_used + bytes));
        return m_bytes.get() + m_used;
    }
    void Reserve(size_t bytes) {
        if (bytes > m_capacity)
            Grow(bytes);
    }
    void Written(const char* end) { m_used = size_t(end - m_bytes.get()); }
    std::string_view Bytes() const { return std::string_view(m_bytes.get(), m_used); }
    void Clear() { m_used = 0; }

private:
    // New room is not cleared first, as a vector's would be: every line is written into it at once.
    void Grow(size_t capacity) {
        std::unique_ptr<char[]> bytes(new char[capacity]);
        if (m_used > 0)
            std::memcpy(bytes.get(), m_bytes.get(), m_used);
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_bytes;
    size_t m_capacity = 0;
    size_t m_used = 0;
};

AttendanceCsv::AttendanceCsv(Table& attendance, Table& invitations, const QString& sEventID)
    : m_attendanceTable(attendance), m_invitationTable(invitations), m_sEventID(sEventID),
      m_attendance(attendance), m_invitations(invitations), m_fields(AttendanceFieldsOf(m_attendance)),
      m_invitationFields(InvitationFieldsOf(m_invitations)), m_eventID(sEventID.toUtf8()),
      m_byMemberID(invitations, QStringLiteral("EventID;ExternalID"), LocateMode::Exact),
      m_byCard(invitations, QStringLiteral("EventID;CardSN"), LocateMode::Exact),
      m_byEmail(invitations, QStringLiteral("EventID;EmailAddress"), LocateMode::CaseInsensitive),
      m_notDeleted(
          [this](quint32 row) { return !m_invitations.At(row).Boolean(m_invitationFields.deleted); }) {}

AttendanceCsv::AttendanceFields AttendanceCsv::AttendanceFieldsOf(const RowScan& rows) {
    return {rows.StoredField("EventID"),    rows.StoredField("FirstName"),  rows.StoredField("LastName"),
            rows.StoredField("ExternalID"), rows.StoredField("CardSN"),     rows.StoredField("EmailAddress"),
            rows.StoredField("UTCCheckIn"), rows.StoredField("UTCCheckOut")};
}

AttendanceCsv::InvitationFields AttendanceCsv::InvitationFieldsOf(const RowScan& rows) {
    return {rows.StoredField("EventID"), rows.StoredField("Deleted"), rows.StoredField("ExternalID"),
            rows.StoredField("RegistrationDate")};
}

AttendanceCsv::~AttendanceCsv() = default;

CsvWriteResult AttendanceCsv::WriteTo(QIODevice& file) {
    if (m_attendance.LiveCount() == 0)
        return CsvWriteResult::Written;
    std::string header(kHeader.data(), size_t(kHeader.size()));
    header.append(kLineEnd.data(), size_t(kLineEnd.size()));
    if (!WriteAll(file, header))
        return CsvWriteResult::HeaderFailed;
    const bool written = m_attendance.End() < kSharedFrom ? WriteOnOneCore(file) : WriteOnTwoCores(file);
    return written ? CsvWriteResult::Written : CsvWriteResult::LineFailed;
}

bool AttendanceCsv::WriteOnOneCore(QIODevice& file) {
    PendingLines lines;
    return AppendLines(CheckInRows(0, m_attendance.End()), lines, &file);
}

// A large table's rows in blocks: each block's lines are put together by whichever thread claims
// it, and written by the writing thread in the table's order. Nothing changes the tables
// meanwhile: the writing thread does not return to the event loop before every block is done.
class LineBlocks {
public:
    explicit LineBlocks(quint32 rows) : m_rows(rows), m_finished((rows + kBlockRows - 1) / kBlockRows) {}
    size_t Count() const { return m_finished.size(); }
    std::pair<quint32, quint32> RowsOf(size_t block) const {
        const quint32 from = quint32(block) * kBlockRows;
        return {from, std::min(m_rows, from + kBlockRows)};
    }
    // The next block nobody has claimed, none once all are claimed or the writing stopped.
    std::optional<size_t> Claim() {
        std::lock_guard lock(m_mutex);
        if (m_stopped || m_nextUnclaimed == Count())
            return std::nullopt;
        return m_nextUnclaimed++;
    }
    // A buffer with room for this many bytes, one a written block left if there is one.
    std::unique_ptr<PendingLines> Spare(size_t bytes) {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty())
            return std::make_unique<PendingLines>(bytes);
        std::unique_ptr<PendingLines> lines = std::move(m_spare.back());
        m_spare.pop_back();
        lines->Reserve(bytes);
        return lines;
    }
    void Finish(size_t block, std::unique_ptr<PendingLines> lines) {
        {
            std::lock_guard lock(m_mutex);
            m_finished[block] = std::move(lines);
        }
        m_blockFinished.notify_one();
    }
    // The block's lines, or null while they are still being put together.
    std::unique_ptr<PendingLines> TakeIfFinished(size_t block) {
        std::lock_guard lock(m_mutex);
        return std::move(m_finished[block]);
    }
    std::unique_ptr<PendingLines> WaitFinished(size_t block) {
        std::unique_lock lock(m_mutex);
        m_blockFinished.wait(lock, [&] { return m_finished[block] != nullptr; });
        return std::move(m_finished[block]);
    }
    void Recycle(std::unique_ptr<PendingLines> lines) {
        lines->Clear();
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(lines));
    }
    // No more blocks are handed out: a write failed, or all are written.
    void Stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }

private:
    // Small enough that neither thread waits long for the other at the end.
    static constexpr quint32 kBlockRows = 2048;

    const quint32 m_rows;
    std::mutex m_mutex;
    std::condition_variable m_blockFinished;
    size_t m_nextUnclaimed = 0;
    bool m_stopped = false;
    std::vector<std::unique_ptr<PendingLines>> m_finished;
    std::vector<std::unique_ptr<PendingLines>> m_spare;
};

// This thread writes each block as soon as it and those before it are finished, and puts blocks
// together itself while it has nothing to write; a helper thread only puts blocks together.
bool AttendanceCsv::WriteOnTwoCores(QIODevice& file) {
    LineBlocks blocks(m_attendance.End());
    AttendanceCsv helperLines(m_attendanceTable, m_invitationTable, m_sEventID);
    std::unique_ptr<QThread> helper(QThread::create([&] {
        while (helperLines.PutBlockTogether(blocks)) {
        }
    }));
    helper->start(); // should it fail to start, this thread puts every block together
    const bool written = WriteBlocks(blocks, file);
    blocks.Stop();
    helper->wait();
    return written;
}

bool AttendanceCsv::WriteBlocks(LineBlocks& blocks, QIODevice& file) {
    for (size_t next = 0; next < blocks.Count();) {
        std::unique_ptr<PendingLines> lines = blocks.TakeIfFinished(next);
        if (!lines && PutBlockTogether(blocks))
            continue;
        if (!lines) // the helper is putting it together
            lines = blocks.WaitFinished(next);
        if (!WriteAll(file, lines->Bytes()))
            return false;
        blocks.Recycle(std::move(lines));
        ++next;
    }
    return true;
}

bool AttendanceCsv::PutBlockTogether(LineBlocks& blocks) {
    const std::optional<size_t> block = blocks.Claim();
    if (!block)
        return false;
    const auto [from, to] = blocks.RowsOf(*block);
    const std::vector<quint32> rows = CheckInRows(from, to);
    // Room for all the block's lines at once: growing would copy the lines so far.
    std::unique_ptr<PendingLines> lines = blocks.Spare(rows.size() * kLineBytesExpected);
    AppendLines(rows, *lines, nullptr);
    blocks.Finish(*block, std::move(lines));
    return true;
}

bool AttendanceCsv::AppendLines(const std::vector<quint32>& rows, PendingLines& pending, QIODevice* file) {
    std::vector<LineLookups> plans;
    for (size_t start = 0; start < rows.size(); start += kLinesPlanned) {
        PlanLookups(rows, start, plans);
        for (size_t i = 0; i < plans.size(); ++i)
            AppendLine(m_attendance.At(rows[start + i]), plans[i], pending);
        if (file && pending.Bytes().size() >= kWriteChunk) {
            if (!WriteAll(*file, pending.Bytes()))
                return false;
            pending.Clear();
        }
    }
    return !file || WriteAll(*file, pending.Bytes());
}

std::vector<quint32> AttendanceCsv::CheckInRows(quint32 from, quint32 to) const {
    std::vector<quint32> rows;
    for (quint32 row = from; row < to; ++row) {
        m_attendance.FetchRow(row + kRowsAhead);
        if (!m_attendance.Alive(row))
            continue;
        const Row fields = m_attendance.At(row);
        if (SameBytes(fields.Text(m_fields.eventID), m_eventID) && !fields.IsNull(m_fields.checkIn))
            rows.push_back(row);
    }
    return rows;
}

void AttendanceCsv::PlanLookups(const std::vector<quint32>& rows, size_t start,
                                std::vector<LineLookups>& plans) {
    plans.clear();
    const size_t end = std::min(rows.size(), start + kLinesPlanned);
    for (size_t i = start; i < end; ++i) {
        if (i + kLinesPlanned < rows.size())
            m_attendance.FetchRow(rows[i + kLinesPlanned]);
        plans.push_back(PlanLookup(m_attendance.At(rows[i])));
        if (plans.back().first)
            plans.back().first->FetchSlot(plans.back().hash);
    }
    for (LineLookups& plan : plans)
        if (plan.first)
            plan.firstRow = plan.first->FetchFirstEntry(plan.hash);
    for (const LineLookups& plan : plans)
        if (plan.first)
            plan.first->FetchRowBytes(plan.firstRow);
}

AttendanceCsv::LineLookups AttendanceCsv::PlanLookup(const Row& row) {
    LineLookups lookups;
    lookups.memberID = row.Text(m_fields.externalID);
    lookups.card = row.Text(m_fields.cardSN);
    if (IsNoCard(lookups.card))
        lookups.card = {}; // "None" and the like name no card
    lookups.email = row.Text(m_fields.emailAddress);
    for (const auto& [invitations, value] :
         {InvitationRule{m_byMemberID, lookups.memberID}, InvitationRule{m_byCard, lookups.card},
          InvitationRule{m_byEmail, lookups.email}}) {
        if (!value.isEmpty()) {
            lookups.first = &invitations;
            lookups.firstValue = value;
            lookups.hash = invitations.Hash({m_eventID, value});
            break;
        }
    }
    return lookups;
}

void AttendanceCsv::AppendLine(const Row& row, LineLookups& lookups, PendingLines& lines) {
    if (lookups.first)
        lookups.found = lookups.first->Find(lookups.hash, {m_eventID, lookups.firstValue}, m_notDeleted);
    const QByteArrayView first = row.Text(m_fields.firstName);
    const QByteArrayView last = row.Text(m_fields.lastName);
    const bool named = !first.isEmpty() && !last.isEmpty();
    const QByteArrayView memberID = MemberID(lookups);
    const QByteArrayView date = OrUnknown(InvitationDate(lookups));
    const QByteArrayView checkIn = OrUnknown(LocalTime(row, m_fields.checkIn, m_checkInTimes));
    const QByteArrayView checkOut = OrUnknown(LocalTime(row, m_fields.checkOut, m_checkOutTimes));

    char* out = lines.Room(FieldRoom(first.size() + last.size() + kUnknown.size()) +
                           FieldRoom(memberID.size() + kUnknown.size()) + FieldRoom(date.size()) +
                           FieldRoom(checkIn.size()) + FieldRoom(checkOut.size()) + kLineEnd.size() + 4);
    out = named ? PutName(out, first, last) : PutCsvField(out, kUnknown);
    *out++ = ',';
    out = memberID.isEmpty() ? PutCsvField(out, kUnknown) : PutMemberID(out, memberID);
    *out++ = ',';
    out = PutCsvField(out, date);
    *out++ = ',';
    out = PutCsvField(out, checkIn);
    *out++ = ',';
    out = PutCsvField(out, checkOut);
    lines.Written(Put(out, kLineEnd));
}

QByteArrayView AttendanceCsv::MemberID(const LineLookups& lookups) {
    if (!lookups.memberID.isEmpty())
        return lookups.memberID;
    // The first look-up is by card or e-mail here: what it found mostly answers.
    const QByteArrayView found = FoundText(lookups, m_invitationFields.externalID);
    if (!found.isEmpty())
        return found;
    return FromInvitations({{m_byCard, lookups.card}, {m_byEmail, lookups.email}}, lookups,
                           m_invitationFields.externalID);
}

QByteArrayView AttendanceCsv::InvitationDate(const LineLookups& lookups) {
    const QByteArrayView found = FoundText(lookups, m_invitationFields.registrationDate);
    if (!found.isEmpty())
        return found;
    return FromInvitations(
        {{m_byMemberID, lookups.memberID}, {m_byCard, lookups.card}, {m_byEmail, lookups.email}}, lookups,
        m_invitationFields.registrationDate);
}

QByteArrayView AttendanceCsv::FoundText(const LineLookups& lookups, int wantedField) const {
    return lookups.found ? m_invitations.At(*lookups.found).Text(wantedField) : QByteArrayView();
}

QByteArrayView AttendanceCsv::FromInvitations(std::initializer_list<InvitationRule> rules,
                                              const LineLookups& lookups, int wantedField) {
    for (const auto& [invitations, value] : rules) {
        if (value.isEmpty())
            continue;
        const std::optional<quint32> found = &invitations == lookups.first
                                                 ? lookups.found
                                                 : invitations.Find({m_eventID, value}, m_notDeleted);
        if (found) {
            const QByteArrayView text = m_invitations.At(*found).Text(wantedField);
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

QByteArrayView AttendanceCsv::LocalTime(const Row& row, int field, DisplayDateTimes& times) {
    if (row.IsNull(field))
        return {};
    return times.Utf8(UTCDateTimeToLocalDateTimeCached(row.DateTime(field)));
}
