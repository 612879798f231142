// The attendance list with an event of 10,000 attendance rows, shown in the real grid:
// selecting the event until the list has painted (target 50 ms), and a header click that
// re-sorts and repaints it (target 150 ms; 40 ms for the computed columns, each measured against
// its floor: the same sort over the column's values computed beforehand, and the same painting).
// Then the whole program on an event of 100,000 rows: start-up with that event selected until
// the window has painted (target 1 s), and opening the Attendance tab (target 200 ms).
#include "BenchFigures.h"
#include "BenchRows.h"
#include "EventTables.h"
#include "FixedClock.h"
#include "QuietStartup.h"

#include "app/UnitFormMain.h"
#include "core/ProgramState.h"
#include "store/Conversions.h"
#include "store/DataFiles.h"
#include "store/DataModule.h"
#include "tracking/AttendanceView.h"
#include "tracking/CursorTableView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {
constexpr int kLargeEvent = 10000;
constexpr int kHugeEvent = 100000;
constexpr int kStartRounds = 5;
constexpr int kSmallEvent = 20;
constexpr int kRounds = 15;
constexpr double kClickTargetMs = 150;
constexpr double kComputedClickTargetMs = 40;

void AddEvent(DataModule& dm, const QString& sEventID, double dtDate) {
    Table& events = dm.cdsEvents;
    events.Append();
    events.FieldByName("EventID").SetAsString(sEventID);
    events.FieldByName("Name").SetAsString(QStringLiteral("Open house ") + sEventID);
    events.FieldByName("QvEventUTCDate").SetAsDateTime(dtDate);
    events.FieldByName("Deleted").SetAsBoolean(false);
    events.FieldByName("Hidden").SetAsBoolean(false);
    events.Post();
}

// A column's values for every row of an event, computed beforehand, sorted the way the list
// sorts them: by value, then in the order the rows were added; each sort flips the direction.
template <typename Value> class PrecomputedColumn {
public:
    PrecomputedColumn(Table& attendance, const QString& sEventID, const QString& sField) {
        auto rows = attendance.Clone();
        rows->SetIndexName(QString());
        rows->ApplyFilter(Filter::FieldEquals(QStringLiteral("EventID"), sEventID));
        for (rows->First(); !rows->Eof(); rows->Next())
            m_values.push_back(rows->FieldByName(sField).Value().value<Value>());
        m_order.resize(m_values.size());
    }
    void Sort() {
        m_descending = !m_descending;
        std::iota(m_order.begin(), m_order.end(), 0);
        std::sort(m_order.begin(), m_order.end(), [this](size_t a, size_t b) {
            if (m_values[a] != m_values[b])
                return m_descending ? m_values[b] < m_values[a] : m_values[a] < m_values[b];
            return a < b;
        });
    }

private:
    std::vector<Value> m_values;
    std::vector<size_t> m_order;
    bool m_descending = true;
};
} // namespace

// Data files in the program's own folder holding one event of kHugeEvent rows, selected at start.
bool WriteHugeEvent() {
    QRandomGenerator random(13);
    ScriptedShell shell;
    DataModule dm(shell, GetDataFolder());
    dm.FillLookupTables();
    if (!dm.LoadTables())
        return false;
    dm.CreateIndexes();
    dm.ActivateTables();
    AddEvent(dm, QStringLiteral("HUGE"), 46000);
    AddAttendanceRows(dm, QStringLiteral("HUGE"), kHugeEvent, random);
    QFile settings(GetDataFolder() + QStringLiteral("Attendra.ini"));
    return dm.SaveNow() && settings.open(QIODevice::WriteOnly) &&
           settings.write("[Settings]\nSelectedEventID=HUGE\n") > 0;
}

void MeasureProgramOnHugeEvent() {
    if (!WriteHugeEvent()) {
        std::printf("could not write the data files\n");
        return;
    }
    const FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    std::vector<double> start, tab;
    for (int round = 0; round < Rounds(kStartRounds); ++round) {
        ProgramState state;
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<TfrmMain>(state, clock);
        window->CreateSecondaryWindows();
        QuietStartup(*window);
        window->show();
        QApplication::processEvents();
        window->repaint();
        start.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        window->DoShowAttendance();
        QApplication::processEvents();
        window->repaint();
        tab.push_back(timer.nsecsElapsed() / 1e6);
        if (window->findChild<CursorTableView*>(QStringLiteral("sgAttendance"))->model()->rowCount() !=
            kHugeEvent)
            std::printf("the event is not selected\n");
    }
    std::printf("The program on an event of %d rows (%d starts)\n", kHugeEvent, kStartRounds);
    Report("start-up with the event selected, window painted", Summarise(start), 1000);
    Report("Attendance tab opened and painted", Summarise(tab), 200);
}

int main(int argc, char* argv[]) {
    // The program's data folder lives in a home of its own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QApplication app(argc, argv);
    MeasureProgramOnHugeEvent();
    EventTables tables;
    if (!tables.loaded)
        return 1;
    DataModule& dm = tables.dm;
    ScriptedShell& shell = tables.shell;

    ProgramState state;
    AttendanceView view(dm, state, shell);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();

    QRandomGenerator random(11);
    AddEvent(dm, QStringLiteral("SMALL"), 46000);
    AddEvent(dm, QStringLiteral("LARGE"), 46001);
    AddAttendanceRows(dm, QStringLiteral("SMALL"), kSmallEvent, random);
    AddAttendanceRows(dm, QStringLiteral("LARGE"), kLargeEvent, random);
    dm.SaveNow();

    Table& events = dm.cdsEvents;
    const auto select = [&events](const char* id) {
        events.Locate(QStringLiteral("EventID"), QString::fromLatin1(id), LocateMode::Exact);
    };
    const auto paint = [&view] { view.sgAttendance->viewport()->repaint(); };
    std::printf("Attendance list, event of %d rows (%d rounds, the grid painted each time)\n", kLargeEvent,
                kRounds);
    Report("select the event, list painted",
           Measure(
               kRounds,
               [&] {
                   select("SMALL");
                   paint();
               },
               [&] {
                   select("LARGE");
                   paint();
               }),
           50);
    if (view.Model().rowCount() != kLargeEvent)
        return 2;

    const auto click = [&](const char* header) {
        return [&view, &paint, sHeader = QString::fromLatin1(header)] {
            view.DoAttendanceColumnClick(sHeader);
            paint();
        };
    };
    const auto title = [](const char* header) {
        return QByteArray("header click \"") + header + "\", re-sorted and painted";
    };
    for (const char* header : {"LastName", "CardSN", "CheckIn", "Company"})
        Report(title(header).constData(),
               Measure(
                   kRounds, [] {}, click(header)),
               kClickTargetMs);

    PrecomputedColumn<QString> totalTime(dm.cdsAttendance, QStringLiteral("LARGE"),
                                         QStringLiteral("TotalTime"));
    PrecomputedColumn<bool> verified(dm.cdsAttendance, QStringLiteral("LARGE"), QStringLiteral("Verified"));
    PrecomputedColumn<QString> notes(dm.cdsAttendance, QStringLiteral("LARGE"), QStringLiteral("NotesShort"));
    const std::pair<const char*, std::function<void()>> computed[] = {
        {"TotalTime", [&] { totalTime.Sort(); }},
        {"Verified", [&] { verified.Sort(); }},
        {"Notes", [&] { notes.Sort(); }},
    };
    for (const auto& [header, sortPrecomputed] : computed)
        Report(title(header).constData(), "  floor: the same sort, values computed beforehand",
               MeasureAgainstFloor(
                   kRounds, [] {}, click(header),
                   [&, sort = sortPrecomputed] {
                       sort();
                       paint();
                   }),
               kComputedClickTargetMs, 0);
    return 0;
}
