#include "reports/RandomSelection.h"

#include "core/ProgramState.h"
#include "core/Shell.h"
#include "store/DataModule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <chrono>

namespace {
const QString kCardSN = QStringLiteral("CardSN");
const QString kEmailAddress = QStringLiteral("EmailAddress");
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

QString PersonKey(const QString& sCardSN, const QString& sEmailAddress) {
    return sCardSN.isEmpty() ? sEmailAddress : sCardSN;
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
    QStringList candidates = Candidates(false);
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
    const int k = m_draw(int(candidates.size()));
    const Door::Hold busy(m_state.door);
    const DrawingInProgress drawing(m_state);
    RunDownTo(k, candidates.at(k));
    AnnounceWinner();
}

QStringList RandomSelection::Candidates(bool bEveryone) const {
    Table& attendance = m_dm.cdsAttendance;
    QStringList keys;
    if (!attendance.Active())
        return keys;
    const int cardSN = attendance.Def().FieldIndex(kCardSN);
    const int emailAddress = attendance.Def().FieldIndex(kEmailAddress);
    for (int row = 0, rows = attendance.RecordCount(); row < rows; ++row) {
        const QString sKey = PersonKey(attendance.ValueAt(row, cardSN).toString(),
                                       attendance.ValueAt(row, emailAddress).toString());
        if (!sKey.isEmpty() && (bEveryone || !WasSelected(sKey)))
            keys << sKey;
    }
    return keys;
}

bool RandomSelection::AskToStartOver() {
    return m_shell.CustomMessageDlg(
               QStringLiteral("Everyone has been selected once. Do you wish to reset and continue?"),
               MsgDlgType::mtConfirmation, mbYesNoCancel, mbYes,
               QStringLiteral("Reset Random Selection")) == mrYes;
}

void RandomSelection::RunDownTo(int k, const QString& sKey) {
    Table& attendance = m_dm.cdsAttendance;
    attendance.First();
    int wraps = 0;
    for (int c = k - 1;; --c) {
        // The last rows before the winner's place slow down, 150 ms more each.
        if (c < kSlowRows)
            m_pause((kSlowRows - c) * kPauseStepMs);
        if (wraps > 1 || CurrentRowHolds(sKey))
            return;
        attendance.Next();
        if (attendance.Eof()) {
            attendance.First();
            ++wraps;
        }
        QCoreApplication::processEvents();
    }
}

bool RandomSelection::CurrentRowHolds(const QString& sKey) {
    Table& attendance = m_dm.cdsAttendance;
    return attendance.FieldByName(kCardSN).AsString() == sKey ||
           attendance.FieldByName(kEmailAddress).AsString() == sKey;
}

void RandomSelection::AnnounceWinner() {
    Table& attendance = m_dm.cdsAttendance;
    const auto text = [&attendance](const char* field) {
        return attendance.FieldByName(QLatin1String(field)).AsString();
    };
    m_selected.insert(PersonKey(text("CardSN"), text("EmailAddress")));
    m_shell.Status(
        QStringLiteral("Selected %1 %2 (%3)").arg(text("FirstName"), text("LastName"), text("Company")),
        true);
    if (m_popupWinner)
        m_popupWinner();
}
