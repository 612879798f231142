#include "app/Clock.h"
#include "app/ProgramState.h"
#include "app/UnitFormMain.h"
#include "app/UnixSignalWatcher.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Attendra"));
    QApplication::setOrganizationName(QStringLiteral("Norvane"));
    QApplication::setDesktopFileName(QStringLiteral("attendra"));
    QApplication::setQuitOnLastWindowClosed(false);

    ProgramState state;
    SystemClock clock;
    TfrmMain frmMain(state, clock);
    if (frmMain.TerminateRequested())
        return 1;
    frmMain.CreateSecondaryWindows();

    UnixSignalWatcher signalWatcher;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::TerminationRequested, &frmMain,
                     &TfrmMain::CloseForTermination);

    frmMain.show();
    return QApplication::exec();
}
