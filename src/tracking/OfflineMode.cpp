/*
 * Sets or clears the program state's offline flag and reports each change in the status bar.
 * Entering offline mode also shows a warning dialog. Going online while already online only shows
 * a status note.
 */
#include "tracking/OfflineMode.h"

#include "core/ProgramState.h"
#include "core/Shell.h"

void SwitchToOfflineMode(Shell& shell, ProgramState& state) {
    state.bOffline = true;
    shell.Status(QStringLiteral("Now in offline mode."), true);
    shell.CustomMessageDlg(
        QStringLiteral("You are now in offline mode. Photos and names will not display.\r\n"
                       "Select 'Go online' in the main menu to return to online mode."),
        MsgDlgType::mtWarning, mbOK, mbOK, QStringLiteral("Offline Mode"));
}

void DoGoOnline(Shell& shell, ProgramState& state) {
    if (!state.bOffline) {
        shell.Status(QStringLiteral("Already in online mode."), false);
        return;
    }
    state.bOffline = false;
    shell.Status(QStringLiteral("Now in online mode."), true);
}
