/*
 * Turns guest-list CSV text into the dialog's normalised lines and reads those lines back for
 * import. LoadInviteeFile opens and decodes a file, then LoadInviteeCsv walks its records with
 * CsvRecordReader. The first non-blank record is the header, which processHeaders maps to roles
 * through kRoles. Each later record becomes five values, is dropped if it names nobody, and is
 * joined with JoinCsvLine and kept unless an identical line is already held. On the import side,
 * ParseInviteeLine splits one dialog line with SplitCsvLine into an InviteeLine, and
 * InviteeLinesProblem reports the first line with a wrong shape or an over-long value.
 */
#include "events/InviteeCsv.h"

#include "store/Schema.h"
#include "tracking/Identifiers.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace {
const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');
const QString kNull = QStringLiteral("NULL");
// The count of a full line: ExternalID, CardSN, UserName, Email, RegistrationDate, in the order
// NormalisedValues writes them and ParseInviteeLine reads them.
constexpr int kInviteeValues = 5;

// A pointer to the ColumnHeaderLocations field a role fills, with up to two accepted header names;
// a null second name means the role has only one.
struct Role {
    int ColumnHeaderLocations::*location;
    const char* names[2];
};
// Required roles first, member ID before registration date: their messages come in this order.
const Role kRoles[] = {{&ColumnHeaderLocations::iExternalID, {"CUST_NO", "MEM_NO"}},
                       {&ColumnHeaderLocations::iRegistrationDate, {"REGISTRATION_DATE", "REGISTRATIONDATE"}},
                       {&ColumnHeaderLocations::iCardSN, {"KEY_CODE", "CARDSN"}},
                       {&ColumnHeaderLocations::iUserName, {"USERNAME", nullptr}},
                       {&ColumnHeaderLocations::iEmail, {"EMAIL", nullptr}}};

// Matches a whole cell in any letter case, and the first match wins, so a header with two MEM_NO
// cells uses the left one. A header cell with a stray blank, such as ' MEM_NO', does not match.
int ColumnNamed(const QStringList& cells, const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A value as the dialog holds it: one line, trimmed, upper-cased.
QString Cell(const QStringList& cells, int column) {
    // The caller must make sure column < cells.size(); LoadInviteeCsv checks this through
    // LastColumn. CR LF is replaced first so it becomes one space, not two: 'a' CR LF 'b ' gives
    // 'A B'.
    QString value = cells.at(column);
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value.trimmed().toUpper();
}

QString OptionalCell(const QStringList& cells, int column) {
    // A role without a header column (-1) yields the NULL marker instead of reading a cell.
    return column < 0 ? kNull : Cell(cells, column);
}

// The highest column any role uses; roles at -1 never raise it. With roles in columns 0, 2 and 5
// the result is 5, so a record needs at least 6 cells.
int LastColumn(const ColumnHeaderLocations& columns) {
    return std::max(
        {columns.iExternalID, columns.iRegistrationDate, columns.iCardSN, columns.iUserName, columns.iEmail});
}

// The five values of a normalised line.
QStringList NormalisedValues(const QStringList& cells, const ColumnHeaderLocations& columns) {
    // Trimmed after the apostrophes go: a blank behind one must not lead the line.
    const QString sExternalID = Cell(cells, columns.iExternalID).remove(QLatin1Char('\'')).trimmed();
    return {sExternalID, OptionalCell(cells, columns.iCardSN), OptionalCell(cells, columns.iUserName),
            OptionalCell(cells, columns.iEmail), Cell(cells, columns.iRegistrationDate)};
}

// No member ID and no card (a blank spreadsheet row).
bool ValuesNameNobody(const QStringList& values) {
    // Index 0 is the member ID and index 1 the card; a card counts as none when it is the NULL
    // marker or IsNoCard says so.
    return values.at(0).isEmpty() && (values.at(1) == kNull || IsNoCard(values.at(1)));
}

// One record of a CSV text: its cells, and the line it begins on (1 for the first).
struct CsvRecord {
    QStringList cells;
    int lineNumber = 0;
};

// Reads records as RFC 4180 writes them: cells separated by commas, records by CR LF, LF or CR;
// a cell that starts with a double quote runs to the closing one and may hold commas, line
// breaks and doubled quotes. What follows a closing quote up to the next separator belongs to
// the cell too.
class CsvRecordReader {
public:
    // Holds only a view, so the text must outlive the reader, as sText does in LoadInviteeCsv.
    explicit CsvRecordReader(QStringView text) : m_text(text) {}

    // Returns false once the text is used up or a quoted cell has run off the end. lineNumber is
    // taken before reading, so a record whose quoted cell spans lines reports the line it starts
    // on.
    bool Next(CsvRecord& record) {
        if (m_at >= m_text.size() || m_unclosed)
            return false;
        record.cells.clear();
        record.lineNumber = m_line;
        while (true) {
            // A record always gets at least one cell, so an empty line yields a single empty cell,
            // which LoadInviteeCsv skips.
            record.cells << Cell();
            if (m_at < m_text.size() && m_text[m_at] == kComma) {
                ++m_at;
                continue;
            }
            // Anything other than a comma here is a line end or the end of the text.
            SkipLineEnd();
            return true;
        }
    }
    // The text ended inside a quoted cell.
    bool Unclosed() const { return m_unclosed; }

private:
    static bool IsLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

    // The quoted part, if any, is joined with the unquoted rest up to the separator: "ab"c
    // followed by a comma gives abc.
    QString Cell() {
        QString cell;
        if (m_at < m_text.size() && m_text[m_at] == kQuote)
            ReadQuoted(cell);
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != kComma && !IsLineEnd(m_text[m_at]))
            ++m_at;
        cell += m_text.mid(start, m_at - start);
        return cell;
    }

    // Starts just past the opening quote. A doubled quote adds one quote and goes on; a single
    // quote ends the quoted part and is stepped over.
    void ReadQuoted(QString& cell) {
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const QChar c = m_text[m_at];
            if (c == kQuote) {
                if (m_at + 1 < m_text.size() && m_text[m_at + 1] == kQuote) {
                    cell += kQuote;
                    ++m_at;
                    continue;
                }
                ++m_at;
                return;
            }
            // Counts breaks inside the quoted value so later records keep their true line numbers.
            // A CR followed by LF is not counted but the LF is, so CR LF counts once.
            if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && !NextIs(QLatin1Char('\n'))))
                ++m_line;
            cell += c;
        }
        // Reaching the end without a closing quote marks the whole reader unclosed, and Next
        // returns false from then on.
        m_unclosed = true;
    }

    bool NextIs(QChar c) const { return m_at + 1 < m_text.size() && m_text[m_at + 1] == c; }

    // At the end of the text nothing is consumed and the line number stays. CR LF is consumed as
    // one break, and a lone CR or LF as one.
    void SkipLineEnd() {
        if (m_at >= m_text.size())
            return;
        if (m_text[m_at] == QLatin1Char('\r') && NextIs(QLatin1Char('\n')))
            ++m_at;
        ++m_at;
        ++m_line;
    }

    QStringView m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    bool m_unclosed = false;
};

bool NeedsQuotes(const QString& sValue) {
    for (const QChar c : sValue)
        if (c == kComma || c == kQuote || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}

// Only the exact NULL marker becomes absent; an empty string stays present and empty.
std::optional<QString> Present(const QString& sValue) {
    return sValue == kNull ? std::nullopt : std::optional<QString>(sValue);
}
} // namespace

// Treats the whole string as one line: CR and LF are ordinary characters here, and an unclosed
// quote takes the rest of the string. There is always at least one cell, so an empty string gives
// one empty cell and a,,b gives three.
QStringList SplitCsvLine(const QString& sLine) {
    QStringList cells;
    QString cell;
    int i = 0;
    const int n = sLine.size();
    while (true) {
        cell.clear();
        if (i < n && sLine.at(i) == kQuote) {
            for (++i; i < n; ++i) {
                if (sLine.at(i) != kQuote) {
                    cell += sLine.at(i);
                } else if (i + 1 < n && sLine.at(i + 1) == kQuote) {
                    cell += kQuote;
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        // Up to the next comma: the whole unquoted cell, or what follows a closing quote.
        const int comma = sLine.indexOf(kComma, i);
        // mid with -1 takes the rest of the line.
        cell += sLine.mid(i, comma < 0 ? -1 : comma - i);
        cells << cell;
        if (comma < 0)
            return cells;
        // A trailing comma leads to one more, empty cell: a followed by a comma gives a and an
        // empty cell.
        i = comma + 1;
    }
}

// SplitCsvLine reads its output back into the same values: a value x,y is written as "x,y", and
// each quote inside a value is written twice.
QString JoinCsvLine(const QStringList& values) {
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += kComma;
        const QString& value = values.at(i);
        if (!NeedsQuotes(value)) {
            line += value;
            continue;
        }
        // One pass, the doubled quotes written as they come.
        line.reserve(line.size() + value.size() + 2);
        line += kQuote;
        for (const QChar c : value) {
            if (c == kQuote)
                line += kQuote;
            line += c;
        }
        line += kQuote;
    }
    return line;
}

bool processHeaders(const QStringList& lineList, ColumnHeaderLocations& columnHeaderLocations,
                    QString& sMessage) {
    // Every role is set, found or -1, before the checks, so the caller's ColumnHeaderLocations is
    // fully overwritten even on failure.
    for (const Role& role : kRoles) {
        int column = ColumnNamed(lineList, role.names[0]);
        if (column < 0)
            column = ColumnNamed(lineList, role.names[1]);
        columnHeaderLocations.*role.location = column;
    }
    // Only the member ID and the registration date are required. A header missing both gets the
    // member-ID message, because that check comes first.
    if (columnHeaderLocations.iExternalID < 0)
        sMessage = QStringLiteral("The CSV must have a MEM_NO or CUST_NO Header column to process.");
    else if (columnHeaderLocations.iRegistrationDate < 0)
        sMessage = QStringLiteral(
            "The CSV must have a REGISTRATION_DATE or REGISTRATIONDATE Header column to process.");
    else
        return true;
    return false;
}

QString DecodeCsvBytes(const QByteArray& bytes) {
    // The mark goes before either reading: Latin-1 would keep it as three letters.
    static const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
    const QByteArray body = bytes.startsWith(kUtf8Mark) ? bytes.mid(kUtf8Mark.size()) : bytes;
    // Stateless, so the body is decoded in one call and hasError covers any invalid sequence in
    // it. In that case the same bytes are read as Latin-1, which maps every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}

CsvLoadResult LoadInviteeCsv(const QString& sText, const QStringList& currentLines) {
    CsvLoadResult result;
    // Matching is by exact text, so a file line is dropped only when it equals a held line
    // character for character. Each added line joins the set, so repeats within the file are
    // dropped too, without being counted.
    QSet<QString> known(currentLines.begin(), currentLines.end());
    ColumnHeaderLocations columns;
    bool bHeaderRead = false;
    CsvRecordReader reader(sText);
    CsvRecord record;
    // The record whose quoted cell ran off the end still comes back from Next, but it is not
    // processed because Unclosed is already set.
    while (reader.Next(record) && !reader.Unclosed()) {
        const QStringList& cells = record.cells;
        // A line of nothing but blanks is passed over both before and after the header, and is not
        // counted in skipped.
        if (cells.size() == 1 && cells.at(0).trimmed().isEmpty())
            continue;
        if (!bHeaderRead) {
            if (!processHeaders(cells, columns, result.sMessage))
                return result;
            bHeaderRead = true;
            continue;
        }
        // Checked for each record against the highest role column, so a line may be shorter than
        // the header as long as it reaches every column in use. A line that falls short stops the
        // load with a message, and the lines added so far are kept.
        if (cells.size() <= LastColumn(columns)) {
            result.sMessage = QStringLiteral("Error processing CSV: line %1 has %2 values, fewer than its "
                                             "header's columns.")
                                  .arg(record.lineNumber)
                                  .arg(cells.size());
            return result;
        }
        const QStringList values = NormalisedValues(cells, columns);
        if (ValuesNameNobody(values)) {
            ++result.skipped;
            continue;
        }
        const QString normalised = JoinCsvLine(values);
        if (known.contains(normalised))
            continue;
        known.insert(normalised);
        result.added << normalised;
    }
    // Here record.lineNumber is the line on which the unclosed record began, since Next sets it
    // before reading.
    if (reader.Unclosed())
        result.sMessage = QStringLiteral("Error processing CSV: the quoted value that begins on line %1 is "
                                         "never closed.")
                              .arg(record.lineNumber);
    return result;
}

CsvLoadResult LoadInviteeFile(const QString& sPath, const QStringList& currentLines) {
    QFile file(sPath);
    QString sReason;
    // A folder is caught through QFileInfo so the message names it as one; otherwise open's own
    // error string gives the reason. Either failure returns no lines.
    if (QFileInfo(sPath).isDir())
        sReason = QStringLiteral("it is a folder");
    else if (!file.open(QIODevice::ReadOnly))
        sReason = file.errorString();
    if (!sReason.isEmpty())
        return {{}, QStringLiteral("Cannot open %1: %2.").arg(QFileInfo(sPath).fileName(), sReason)};
    const QByteArray bytes = file.readAll();
    // A read failure is found by checking the device's error after readAll.
    if (file.error() != QFileDevice::NoError)
        return {{},
                QStringLiteral("Cannot read %1: %2.").arg(QFileInfo(sPath).fileName(), file.errorString())};
    return LoadInviteeCsv(DecodeCsvBytes(bytes), currentLines);
}

std::optional<InviteeLine> ParseInviteeLine(const QString& sLine) {
    // The whole line is upper-cased before splitting, so null in any letter case becomes absent.
    // Values are trimmed, so A , NULL works the same as A,NULL.
    const QString line = sLine.trimmed().toUpper();
    if (line.isEmpty())
        return std::nullopt;
    QStringList values = SplitCsvLine(line);
    for (QString& value : values)
        value = value.trimmed();
    InviteeLine invitee;
    // A single value is a card-only line, taken as it stands; any count other than one or five is
    // rejected.
    if (values.size() == 1) {
        invitee.bCardOnly = true;
        invitee.sCardSN = values.at(0);
        return invitee;
    }
    if (values.size() != kInviteeValues)
        return std::nullopt;
    invitee.sExternalID = values.at(0);
    invitee.sCardSN = Present(values.at(1));
    invitee.sUserName = Present(values.at(2));
    invitee.sEmailAddress = Present(values.at(3));
    invitee.sRegistrationDate = Present(values.at(4));
    return invitee;
}

QString InvitationValueTooLong(const QString& sFieldName, const QString& sValue) {
    const TableDef& invitations = TableDefinitions::Invitations();
    const int field = invitations.FieldIndex(sFieldName);
    // The width comes from the Invitations table definition. An unknown field or a width of 0 or
    // less means no limit. With a width of 20, a 21-character value gives the message.
    const int width = field < 0 ? 0 : invitations.fields.at(field).size;
    if (width <= 0 || sValue.size() <= width)
        return QString();
    return QStringLiteral("The %1 %2 is longer than %3 characters.").arg(sFieldName, sValue).arg(width);
}

namespace {
// What does not fit the invitation's fields: cut, a value could name someone else.
QString TooLongValue(const InviteeLine& invitee) {
    // Checked in field order and the first too-long value wins. Absent values are not checked,
    // while ExternalID always is.
    const std::pair<const char*, std::optional<QString>> values[] = {
        {"ExternalID", invitee.sExternalID},
        {"CardSN", invitee.sCardSN},
        {"UserName", invitee.sUserName},
        {"EmailAddress", invitee.sEmailAddress},
        {"RegistrationDate", invitee.sRegistrationDate}};
    for (const auto& [field, value] : values)
        if (value)
            if (QString sProblem = InvitationValueTooLong(QLatin1String(field), *value); !sProblem.isEmpty())
                return sProblem;
    return QString();
}
} // namespace

QString InviteeLinesProblem(const QStringList& lines) {
    // Lines are numbered from 1 with blank ones included, so the numbers match the text area's
    // lines. The shape message splits the trimmed line again only to report how many values it
    // has.
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const std::optional<InviteeLine> invitee = ParseInviteeLine(line);
        if (!invitee)
            return QStringLiteral("Line %1 (%2) has %3 values. A line holds five values "
                                  "(ExternalID,CardSN,UserName,Email,RegistrationDate) or one Tallybadge "
                                  "serial number.")
                .arg(i + 1)
                .arg(line)
                .arg(SplitCsvLine(line).size());
        if (const QString sTooLong = TooLongValue(*invitee); !sTooLong.isEmpty())
            return QStringLiteral("Line %1 (%2): %3").arg(i + 1).arg(line, sTooLong);
    }
    return QString();
}

bool NamesNobody(const InviteeLine& invitee) {
    // The same rule as ValuesNameNobody, applied to a parsed line, where an absent card counts as
    // no card.
    return invitee.sExternalID.isEmpty() && (!invitee.sCardSN || IsNoCard(*invitee.sCardSN));
}
