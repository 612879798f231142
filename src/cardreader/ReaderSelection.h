#pragma once

#include "cardreader/CardReaderHost.h"
#include "core/ProgramState.h"
#include "core/Shell.h"

#include <QStringList>

class TPCSCConnector;

// Which reader the monitor watches: the start-up choice, the "Select SmartCard Reader" dialog and
// its Reset button.
class ReaderSelection {
public:
    ReaderSelection(TPCSCConnector& pcsc, Shell& shell, ProgramState& state, CardReaderHost& host);

    // The start-up connection; the result is informative only.
    bool ConnectToReader();
    // Shows the dialog with sDefault proposed and acts on the answer; true when OK was pressed.
    bool SelectCardReader(const QString& sDefault);
    void DoSelectSmartCardReader() { SelectCardReader(m_state.sReaderName); }
    // The dialog's Reset button: a fresh reader list, nothing monitored.
    QStringList ResetReaders();

    // A name holding "scr", "scm" and "usb" in any letter case.
    static bool IsPreferredReader(const QString& sName);
    static QString FirstPreferredReader(const QStringList& readers);

private:
    bool OpenReader(int index);
    bool AutomaticChoice(const QString& sCaption);
    void UseChosenReader(const QString& sReader);
    void ShowError(const QString& sMessage, const QString& sCaption);
    void StopMonitoring();

    TPCSCConnector& m_pcsc;
    Shell& m_shell;
    ProgramState& m_state;
    CardReaderHost& m_host;
};
