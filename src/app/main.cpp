#include "app/CommandLine.h"
#include "app/ModalWindows.h"
#include "app/UnitFormMain.h"
#include "app/UnixSignalWatcher.h"
#include "core/Clock.h"
#include "core/ProgramState.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    const StartOptions options = ReadCommandLine(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Attendra"));
    QApplication::setOrganizationName(QStringLiteral("Norvane"));
    QApplication::setDesktopFileName(QStringLiteral("attendra"));
    QApplication::setQuitOnLastWindowClosed(false);

    ProgramState state;
    state.sDataFolder = options.sDataFolder;
    SystemClock clock;
    // Watching from before the data files load: a shutdown during the start-up recovery
    // question answers it like Cancel, so every file opened so far is closed cleanly.
    UnixSignalWatcher signalWatcher;
    TfrmMain* mainWindow = nullptr;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::TerminationRequested, &app, [&state, &mainWindow] {
        state.bTerminating = true;
        if (mainWindow)
            mainWindow->CloseForTermination();
        else
            CancelActiveModalWindow();
    });

    TfrmMain frmMain(state, clock);
    if (frmMain.TerminateRequested() || state.bTerminating)
        return 1;
    mainWindow = &frmMain;
    frmMain.CreateSecondaryWindows();
    if (options.bFullScreen)
        frmMain.DoFullScreen();
    else
        frmMain.show();
    const int exitCode = QApplication::exec();
    // Tables that could not be saved on the way out end the program with a failure code.
    return exitCode == 0 && !frmMain.CloseSteps().TablesSaved() ? 1 : exitCode;
}
