// Saves the data files in a loop until it is killed; used by the crash test.
#include "SaveLoopState.h"
#include "ScriptedShell.h"

#include "store/DataModule.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    ScriptedShell shell;
    DataModule dm(shell, QString::fromLocal8Bit(argv[1]));
    if (!dm.LoadTables())
        return 3;
    dm.ActivateTables();
    // Clones: no per-event filter, no selected-event rule moving them.
    Table* tables[] = {&dm.cdsEvents, &dm.cdsInvitations, &dm.cdsAttendance, &dm.cdsAgentData};
    std::unique_ptr<Cursor> cursors[4];
    int generations[4] = {};
    for (int i = 0; i < 4; ++i) {
        cursors[i] = tables[i]->Clone();
        QString error;
        generations[i] = SaveLoopState::Check(*cursors[i], SaveLoopState::kLayouts[i], &error);
    }
    for (int round = 1;; ++round) {
        for (int i = 0; i < 4; ++i)
            SaveLoopState::Advance(*cursors[i], SaveLoopState::kLayouts[i], ++generations[i]);
        if (!dm.SaveNow())
            return 4;
        if (round % 5 == 0)
            dm.cdsAttendance.Reopen();
        std::printf("%d\n", generations[0]);
        std::fflush(stdout);
    }
}
