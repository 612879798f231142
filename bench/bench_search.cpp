// The search box over the attendance list of an event of 10,000 rows, shown in the real grid:
// typing one more letter re-filters the list and repaints it (target 30 ms).
#include "BenchFigures.h"
#include "BenchRows.h"
#include "EventTables.h"

#include "core/ProgramState.h"
#include "store/DataModule.h"
#include "store/Table.h"
#include "tracking/AttendanceView.h"
#include "tracking/CursorTableView.h"
#include "tracking/ListSearchBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
constexpr int kLargeEvent = 10000;
constexpr int kRounds = 5;

// Wall-clock time, and the CPU time of the program's thread: on a busy shared machine the
// first waits for the processor, the second is what the work itself costs.
struct Samples {
    std::vector<double> wall, cpu;
};

void Time(Samples& samples, const std::function<void()>& work) {
    QElapsedTimer timer;
    const double cpuStart = ThreadCpuMs();
    timer.start();
    work();
    samples.wall.push_back(timer.nsecsElapsed() / 1e6);
    samples.cpu.push_back(ThreadCpuMs() - cpuStart);
}

void ReportBoth(const QByteArray& what, const Samples& samples) {
    Report(what.constData(), Summarise(samples.wall), 30);
    Report("  the same, CPU time of the program's thread", Summarise(samples.cpu), 30);
}

// Types `text` letter by letter into an emptied box; each letter is timed until the grid has
// repainted.
void TypeTimed(QLineEdit* box, CursorTableView* grid, const QString& text, Samples& samples) {
    box->clear();
    QApplication::processEvents();
    for (QChar letter : text)
        Time(samples, [&] {
            QTest::keyClicks(box, QString(letter));
            grid->viewport()->repaint();
        });
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    EventTables tables;
    if (!tables.loaded)
        return 1;
    DataModule& dm = tables.dm;
    ProgramState state;
    AttendanceView view(dm, state, tables.shell);
    view.resize(800, 600);
    view.show();
    QRandomGenerator random(17);
    tables.AddEvent(QStringLiteral("LARGE"), QStringLiteral("Open house"), QDate(2026, 3, 14), {});
    AddAttendanceRows(dm, QStringLiteral("LARGE"), kLargeEvent, random, FirstNames::Accented);
    dm.cdsEvents.Locate(QStringLiteral("EventID"), QStringLiteral("LARGE"), LocateMode::Exact);
    QApplication::processEvents();
    if (view.Model().rowCount() != kLargeEvent)
        return 2;

    QLineEdit* box = view.searchAttendance->edtSearch;
    CursorTableView* grid = view.sgAttendance;
    std::printf("Search over an event of %d rows (%d rounds, the grid painted after each letter)\n",
                kLargeEvent, kRounds);
    for (const char* typed : {"lastname12", "zoe", "realty partners 7", "agent99", "m4242"}) {
        Samples letters;
        for (int round = 0; round < kRounds; ++round)
            TypeTimed(box, grid, QString::fromLatin1(typed), letters);
        ReportBoth(QByteArray("one more letter of \"") + typed + "\"", letters);
    }

    // A check-in arrives, then the host starts a search: the first letter reads every row's text.
    // Then a check-in while the search stands: the list follows at once.
    Samples unsearched, firstLetter, whileSearching;
    const auto checkIn = [&](int number) {
        tables.AddAttendance({QStringLiteral("LARGE"), CardOf(number), QStringLiteral("Lastname42"), 46001});
        grid->viewport()->repaint();
    };
    for (int round = 0; round < kRounds; ++round) {
        box->clear();
        Time(unsearched, [&] { checkIn(kLargeEvent + round); });
        QApplication::processEvents();
        Time(firstLetter, [&] {
            QTest::keyClicks(box, QStringLiteral("l"));
            grid->viewport()->repaint();
        });
        QTest::keyClicks(box, QStringLiteral("astname42"));
        Time(whileSearching, [&] { checkIn(2 * kLargeEvent + round); });
    }
    ReportBoth("first letter after a check-in (texts read anew)", firstLetter);
    ReportBoth("a check-in while a search is shown", whileSearching);
    ReportBoth("the same check-in with no search", unsearched);

    // A sync takes another event's rows in, in one batch through a cursor of its own, while the
    // list stands: the list must not be read anew for every row.
    box->clear();
    QApplication::processEvents();
    Samples synced;
    Time(synced, [&] {
        const ChangeBatch batch(dm.cdsAttendance);
        AddAttendanceRows(dm, QStringLiteral("OTHER"), kLargeEvent, random);
    });
    Report("a sync's 10,000 rows of another event, list shown", Summarise(synced.wall), 1000);
    return 0;
}
