/*
 * Picks and opens the reader to monitor, both at start-up and from the selection dialog, through
 * TPCSCConnector, and reports failures in message boxes. ConnectToReader checks the subsystem and
 * the reader count, then tries the only reader, then the saved one, then the dialog, then an
 * automatic choice. SelectCardReader fills a SelectReaderRequest for Shell's dialog and hands it
 * ResetReaders as the Reset callback. A reader that was chosen explicitly is stored in
 * ProgramState::sReaderName and saved through CardReaderHost only after it opens.
 */
#include "cardreader/ReaderSelection.h"

#include "cardreader/TPCSCConnector.h"

namespace {
const QString kError = QStringLiteral("Error");
const QString kCardReaderError = QStringLiteral("Card Reader Error");

const QString kNoSubsystem =
    QStringLiteral("Unable to connect to smart card subsystem.\r\n"
                   "Ensure that your computer's Smart Card service is running and\r\n"
                   "restart your computer.");
const QString kNoReaders =
    QStringLiteral("No smartcard readers detected.\r\n"
                   "Ensure that the card reader drivers are installed and the card reader\r\n"
                   "is attached and then restart the attendance tracker program.\r\n"
                   "You may need to unplug and re-plugin the card reader or restart your computer.");
const QString kNoneAvailable =
    QStringLiteral("No smartcard readers available.\r\n"
                   "Close any other programs that may be using the smart card reader\r\n"
                   "and restart the attendra.");
const QString kSelectedUnavailable =
    QStringLiteral("Unable to connect to the selected card reader.\r\n"
                   "Close any other programs that may be using the smart card "
                   "reader\r\nand restart the attendra.");
const QString kNothingSelected =
    QStringLiteral("You do not have a card reader selected. You must click OK to select a card reader.\r\n"
                   "To use the default reader, click Reset then click OK without selecting a reader. ");
} // namespace

ReaderSelection::ReaderSelection(TPCSCConnector& pcsc, Shell& shell, ProgramState& state,
                                 CardReaderHost& host)
    : m_pcsc(pcsc), m_shell(shell), m_state(state), m_host(host) {}

// For example, "usb scm-scr 1" matches, while "usb scr 1" lacks "scm" and does not.
bool ReaderSelection::IsPreferredReader(const QString& sName) {
    const QString name = sName.toLower();
    return name.contains(QLatin1String("scr")) && name.contains(QLatin1String("scm")) &&
           name.contains(QLatin1String("usb"));
}

QString ReaderSelection::FirstPreferredReader(const QStringList& readers) {
    for (const QString& reader : readers)
        if (IsPreferredReader(reader))
            return reader;
    return {};
}

void ReaderSelection::ShowError(const QString& sMessage, const QString& sCaption) {
    m_shell.CustomMessageDlg(sMessage, MsgDlgType::mtError, mbOK, mbOK, sCaption);
}

bool ReaderSelection::OpenReader(int index) {
    // An index outside the list gives an empty name here, and SetUseReaderNum then stores -1, so
    // Open returns false.
    const QString sName = m_pcsc.ReaderList().value(index);
    m_pcsc.SetUseReaderNum(index);
    if (!m_pcsc.Open()) {
        m_shell.Status(QStringLiteral("Failed to connected to ") + sName, true);
        return false;
    }
    m_shell.Status(QStringLiteral("Connected to ") + sName, true);
    return true;
}

bool ReaderSelection::AutomaticChoice(const QString& sCaption) {
    const QStringList readers = m_pcsc.ReaderList();
    // Preferred readers are tried first; the second pass tries every reader in list order, the
    // preferred ones included.
    for (int i = 0; i < readers.size(); ++i)
        if (IsPreferredReader(readers.at(i)) && OpenReader(i))
            return true;
    for (int i = 0; i < readers.size(); ++i)
        if (OpenReader(i))
            return true;
    ShowError(kNoneAvailable, sCaption);
    return false;
}

bool ReaderSelection::ConnectToReader() {
    // Init returns false both when there is no context and when no readers are listed, so
    // HasContext is checked first to tell the two apart.
    const bool listed = m_pcsc.Init();
    // No context at all means the PC/SC service itself could not be reached.
    if (!m_pcsc.HasContext()) {
        ShowError(kNoSubsystem, kError);
        return false;
    }
    if (!listed || m_pcsc.NumReaders() == 0) {
        ShowError(kNoReaders, kError);
        return false;
    }
    // With a single reader, no dialog is shown and no name is saved.
    if (m_pcsc.NumReaders() == 1) {
        if (OpenReader(0))
            return true;
        ShowError(kNoneAvailable, kError);
        return false;
    }
    const int saved =
        m_state.sReaderName.isEmpty() ? -1 : int(m_pcsc.ReaderList().indexOf(m_state.sReaderName));
    if (saved >= 0) {
        if (OpenReader(saved))
            return true;
        ShowError(kSelectedUnavailable, kError);
        return false;
    }
    if (SelectCardReader(m_state.sReaderName))
        return true;
    // Reached only when the dialog was cancelled.
    return AutomaticChoice(kError);
}

bool ReaderSelection::SelectCardReader(const QString& sDefault) {
    // Init first calls Close, so it is skipped while a reader is being monitored and the list that
    // is already loaded is used instead.
    if (!m_pcsc.Opened())
        m_pcsc.Init();
    SelectReaderRequest request;
    request.readers = m_pcsc.ReaderList();
    if (!sDefault.isEmpty())
        request.sProposed = request.readers.contains(sDefault) ? sDefault : QString();
    else if (request.readers.size() > 1)
        request.sProposed = FirstPreferredReader(request.readers);
    // The dialog's Reset button calls back into this object, so the list it shows comes from a
    // fresh Init.
    request.reset = [this] { return ResetReaders(); };

    const SelectReaderResult answer = m_shell.SelectReaderDialog(request);
    if (answer.modalResult != mrOk) {
        // Cancelling while a reader is still monitored leaves that reader in use without a
        // message.
        if (!m_pcsc.Opened())
            ShowError(kNothingSelected, kCardReaderError);
        return false;
    }
    // The current reader is released before the new choice is opened.
    StopMonitoring();
    // A blank answer forgets the saved reader, and later start-ups use the automatic choice.
    if (answer.sReader.isEmpty()) {
        m_state.sReaderName.clear();
        m_host.SaveSettings();
        AutomaticChoice(kCardReaderError);
    } else {
        UseChosenReader(answer.sReader);
    }
    return true;
}

void ReaderSelection::UseChosenReader(const QString& sReader) {
    m_state.sReaderName = sReader;
    // A reader missing from the list gives -1, so Open fails and the error is shown; settings are
    // saved only on success.
    m_pcsc.SetUseReaderNum(int(m_pcsc.ReaderList().indexOf(sReader)));
    if (!m_pcsc.Open()) {
        ShowError(kSelectedUnavailable, kCardReaderError);
        return;
    }
    m_shell.Status(QStringLiteral("Connected to ") + sReader, true);
    m_host.SaveSettings();
}

void ReaderSelection::StopMonitoring() {
    m_pcsc.Disconnect();
    m_pcsc.Close();
}

QStringList ReaderSelection::ResetReaders() {
    m_shell.Status(QStringLiteral("Resetting card reader..."), true);
    StopMonitoring();
    // Init clears the list first, so a failure returns an empty list to the dialog.
    m_pcsc.Init();
    if (!m_pcsc.HasContext())
        ShowError(kNoSubsystem, QStringLiteral("Error. Unable to get reader list."));
    m_shell.Status(QStringLiteral("Reset card reader."), true);
    return m_pcsc.ReaderList();
}
