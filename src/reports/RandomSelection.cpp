#include "reports/RandomSelection.h"

#include "core/ProgramState.h"
#include "core/Shell.h"
#include "store/DataModule.h"
#include "tracking/Identifiers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace {
const QString kCardSN = QStringLiteral("CardSN");
const QString kEmailAddress = QStringLiteral("EmailAddress");
const QString kAttendanceID = QStringLiteral("AttendanceID");
constexpr int kPauseStepMs = 150;
constexpr int kSlowRows = 5;

// Waits while the window keeps painting; the drawing holds the door, so the window drops clicks
// meanwhile instead of keeping them for a second drawing.
void PaintingPause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The drawing-in-progress flag, set for as long as this lives.
class DrawingInProgress {
public:
    explicit DrawingInProgress(ProgramState& state) : m_state(state) { m_state.bDrawingInProgress = true; }
    ~DrawingInProgress() { m_state.bDrawingInProgress = false; }
    DrawingInProgress(const DrawingInProgress&) = delete;
    DrawingInProgress& operator=(const DrawingInProgress&) = delete;

private:
    ProgramState& m_state;
};
} // namespace

QString PersonKey(const QString& sCardSN, const QString& sEmailAddress, const QVariant& attendanceID) {
    if (!IsNoCard(sCardSN))
        return sCardSN;
    if (!sEmailAddress.isEmpty())
        return sEmailAddress;
    // No e-mail address holds a blank: this key names the row and nothing else.
    return QStringLiteral("row %1").arg(attendanceID.toString());
}

int DrawIndex(int count) {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    const quint32 seed[2] = {quint32(ticks), quint32(quint64(ticks) >> 32)};
    QRandomGenerator generator(seed, 2);
    return int(generator.bounded(quint32(count)));
}

RandomSelection::RandomSelection(DataModule& dm, ProgramState& state, Shell& shell)
    : m_dm(dm), m_state(state), m_shell(shell), m_draw(DrawIndex), m_pause(PaintingPause) {}

void RandomSelection::DoRandomSelect() {
    // A drawing already running is not started again from inside its own waits.
    if (m_state.bDrawingInProgress)
        return;
    const bool bHasRows = m_dm.cdsAttendance.Active() && !m_dm.cdsAttendance.IsEmpty();
    QList<Candidate> candidates = Candidates(false);
    if (bHasRows && candidates.isEmpty() && !m_selected.empty()) {
        if (!AskToStartOver())
            return;
        m_selected.clear();
        candidates = Candidates(true);
    }
    if (!bHasRows || candidates.isEmpty()) {
        m_shell.CustomMessageDlg(QStringLiteral("There is no one to select. Random selection aborted."),
                                 MsgDlgType::mtError, mbOK, mbOK, QStringLiteral("Random Selection Aborted"));
        return;
    }
    const Candidate winner = candidates.at(m_draw(int(candidates.size())));
    const Door::Hold busy(m_state.door);
    const DrawingInProgress drawing(m_state);
    RunDownTo(winner);
    AnnounceWinner(winner.sKey);
}

QList<RandomSelection::Candidate> RandomSelection::Candidates(bool bEveryone) const {
    Table& attendance = m_dm.cdsAttendance;
    QList<Candidate> candidates;
    if (!attendance.Active())
        return candidates;
    const TableDef& def = attendance.Def();
    const int cardSN = def.FieldIndex(kCardSN);
    const int emailAddress = def.FieldIndex(kEmailAddress);
    const int checkIn = def.FieldIndex(QStringLiteral("UTCCheckIn"));
    const int id = def.FieldIndex(kAttendanceID);
    for (int row = 0, rows = attendance.RecordCount(); row < rows; ++row) {
        // Invitees the sync brought who never came have no check-in time.
        if (attendance.ValueAt(row, checkIn).isNull())
            continue;
        const QVariant attendanceID = attendance.ValueAt(row, id);
        const QString sKey = PersonKey(attendance.ValueAt(row, cardSN).toString(),
                                       attendance.ValueAt(row, emailAddress).toString(), attendanceID);
        if (bEveryone || !WasSelected(sKey))
            candidates.append({sKey, row, attendanceID});
    }
    return candidates;
}

bool RandomSelection::AskToStartOver() {
    return m_shell.CustomMessageDlg(
               QStringLiteral("Everyone has been selected once. Do you wish to reset and continue?"),
               MsgDlgType::mtConfirmation, mbYesNoCancel, mbYes,
               QStringLiteral("Reset Random Selection")) == mrYes;
}

// Walks the list from its first row to the winner's, slowing down over the last rows: 150 ms
// more each, at most 3.15 s in all however far down the winner is.
void RandomSelection::RunDownTo(const Candidate& winner) {
    Table& attendance = m_dm.cdsAttendance;
    attendance.First();
    for (int row = 0;; ++row) {
        const int rowsLeft = winner.position - row;
        if (rowsLeft <= kSlowRows)
            m_pause((kSlowRows + 1 - std::max(rowsLeft, 0)) * kPauseStepMs);
        if (attendance.FieldByName(kAttendanceID).Value() == winner.attendanceID)
            return;
        attendance.Next();
        // The list changed under the walk: go straight to the winner.
        if (attendance.Eof() || rowsLeft <= 0) {
            attendance.Locate(kAttendanceID, winner.attendanceID, LocateMode::Exact);
            return;
        }
        QCoreApplication::processEvents();
    }
}

void RandomSelection::AnnounceWinner(const QString& sKey) {
    Table& attendance = m_dm.cdsAttendance;
    const auto text = [&attendance](const char* field) {
        return attendance.FieldByName(QLatin1String(field)).AsString();
    };
    m_selected.insert(sKey);
    m_shell.Status(
        QStringLiteral("Selected %1 %2 (%3)").arg(text("FirstName"), text("LastName"), text("Company")),
        true);
    if (m_popupWinner)
        m_popupWinner();
}
