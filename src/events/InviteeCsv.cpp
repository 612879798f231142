#include "events/InviteeCsv.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace {
const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');
const QString kNull = QStringLiteral("NULL");
constexpr int kInviteeValues = 5;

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

int ColumnNamed(const QStringList& cells, const char* name) {
    if (!name)
        return -1;
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Cell(const QStringList& cells, int column) {
    return cells.at(column).trimmed().toUpper();
}

QString OptionalCell(const QStringList& cells, int column) {
    return column < 0 ? kNull : Cell(cells, column);
}

int LastColumn(const ColumnHeaderLocations& columns) {
    return std::max(
        {columns.iExternalID, columns.iRegistrationDate, columns.iCardSN, columns.iUserName, columns.iEmail});
}

QString NormalisedLine(const QStringList& cells, const ColumnHeaderLocations& columns) {
    QString sExternalID = Cell(cells, columns.iExternalID);
    sExternalID.remove(QLatin1Char('\''));
    return JoinCsvLine({sExternalID, OptionalCell(cells, columns.iCardSN),
                        OptionalCell(cells, columns.iUserName), OptionalCell(cells, columns.iEmail),
                        Cell(cells, columns.iRegistrationDate)});
}

bool OnlyCommas(const QString& sLine) {
    for (const QChar c : sLine)
        if (c != kComma)
            return false;
    return true;
}

std::optional<QString> Present(const QString& sValue) {
    return sValue == kNull ? std::nullopt : std::optional<QString>(sValue);
}
} // namespace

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
        cell += sLine.mid(i, comma < 0 ? -1 : comma - i);
        cells << cell;
        if (comma < 0)
            return cells;
        i = comma + 1;
    }
}

QString JoinCsvLine(const QStringList& values) {
    QStringList cells;
    for (const QString& value : values) {
        if (!value.contains(kComma) && !value.startsWith(kQuote)) {
            cells << value;
            continue;
        }
        QString quoted = value;
        quoted.replace(kQuote, QStringLiteral("\"\""));
        cells << kQuote + quoted + kQuote;
    }
    return cells.join(kComma);
}

bool processHeaders(const QStringList& lineList, ColumnHeaderLocations& columnHeaderLocations,
                    QString& sMessage) {
    for (const Role& role : kRoles) {
        int column = ColumnNamed(lineList, role.names[0]);
        if (column < 0)
            column = ColumnNamed(lineList, role.names[1]);
        columnHeaderLocations.*role.location = column;
    }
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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

CsvLoadResult LoadInviteeCsv(const QString& sText, const QStringList& currentLines) {
    CsvLoadResult result;
    QSet<QString> known(currentLines.begin(), currentLines.end());
    ColumnHeaderLocations columns;
    bool bHeaderRead = false;
    int lineNumber = 0;
    for (QStringView line : QStringView(sText).split(QLatin1Char('\n'))) {
        ++lineNumber;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const QStringList cells = SplitCsvLine(line.toString());
        if (!bHeaderRead) {
            if (!processHeaders(cells, columns, result.sMessage))
                return result;
            bHeaderRead = true;
            continue;
        }
        if (cells.size() <= LastColumn(columns)) {
            result.sMessage = QStringLiteral("Error processing CSV: line %1 has %2 values, fewer than its "
                                             "header's columns.")
                                  .arg(lineNumber)
                                  .arg(cells.size());
            return result;
        }
        const QString normalised = NormalisedLine(cells, columns);
        if (OnlyCommas(normalised) || known.contains(normalised))
            continue;
        known.insert(normalised);
        result.added << normalised;
    }
    return result;
}

CsvLoadResult LoadInviteeFile(const QString& sPath, const QStringList& currentLines) {
    QFile file(sPath);
    QString sReason;
    if (QFileInfo(sPath).isDir())
        sReason = QStringLiteral("it is a folder");
    else if (!file.open(QIODevice::ReadOnly))
        sReason = file.errorString();
    if (!sReason.isEmpty())
        return {{}, QStringLiteral("Cannot open %1: %2.").arg(QFileInfo(sPath).fileName(), sReason)};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{},
                QStringLiteral("Cannot read %1: %2.").arg(QFileInfo(sPath).fileName(), file.errorString())};
    return LoadInviteeCsv(DecodeCsvBytes(bytes), currentLines);
}

std::optional<InviteeLine> ParseInviteeLine(const QString& sLine) {
    const QString line = sLine.trimmed().toUpper();
    if (line.isEmpty())
        return std::nullopt;
    QStringList values = SplitCsvLine(line);
    for (QString& value : values)
        value = value.trimmed();
    InviteeLine invitee;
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

QString InviteeLinesProblem(const QStringList& lines) {
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty() || ParseInviteeLine(lines.at(i)))
            continue;
        return QStringLiteral("Line %1 (%2) has %3 values. A line holds five values "
                              "(ExternalID,CardSN,UserName,Email,RegistrationDate) or one Tallybadge serial "
                              "number.")
            .arg(i + 1)
            .arg(lines.at(i).trimmed())
            .arg(SplitCsvLine(lines.at(i).trimmed()).size());
    }
    return QString();
}
