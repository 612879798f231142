#pragma once

#include "server/ServiceClient.h"

#include <QDateTime>
#include <QString>
#include <functional>

class Clock;
class QDomElement;
class QTimer;
class Shell;
struct ProgramState;

// What the update needs of the main window.
struct UpdateHooks {
    std::function<bool()> IsMainWindowActive;
    std::function<void()> SaveSettings;
    // Ends the program the ordinary way once the updater runs.
    std::function<void()> CloseMainWindow;
};

// Where the running program and its updater live; tests point them at stand-ins.
struct UpdaterLocation {
    QString sProgramPath;
    QString sUpdaterPath;
    // Installed from a package: the system's software updates replace it, never the updater.
    bool bPackageManaged = false;
    // The running program and "attendra-updater" beside it.
    static UpdaterLocation OfThisProgram();
};

// Once a day: asks the vendor's descriptor for a newer version, offers it, downloads it into a
// private folder and hands it to the updater.
class SoftwareUpdate {
public:
    // Drives the timer, which the main window owns: first tick after 1.5 s, then daily. Asks
    // through the program's one HTTP client.
    SoftwareUpdate(Shell& shell, ProgramState& state, ServiceClient& client, const Clock& clock,
                   QDateTime& dtLastUpdateCheck, QTimer& tmrUpdateCheck, UpdateHooks hooks,
                   UpdaterLocation location = UpdaterLocation::OfThisProgram());

    void tmrUpdateCheckTimer();
    // Does nothing while another operation runs.
    void mmiUpdateClick();

    void DoUpdate(bool silent);
    bool CheckForUpdate(bool silent, const QString& current, QString& url, QString& filename,
                        QString& newversion, qint64& filesize);
    bool GetUpdate(const QString& url, const QString& filename, qint64 filesize, QString& filepath);
    // Starts the updater; false, with an error box, when it could not be started.
    bool RunUpdate(const QString& filepath);
    // The longest the whole update download may take.
    void SetDownloadDeadline(int ms) { m_downloadDeadlineMs = ms; }

private:
    bool EntryApplies(const QDomElement& entry, const QString& current, QString& url, QString& filename,
                      QString& newversion, qint64& filesize);
    bool LeftToPackageManager(const QString& newversion);
    void ReportCheckFailure(RequestError error, const QString& sMessage, bool silent);
    bool VouchedFor(const QString& url) const;
    bool MatchesChecksum(const QByteArray& bytes) const;
    bool SaveDownload(const QByteArray& bytes, const QString& filename, QString& filepath);
    bool ProgramFolderReplaceable();
    void ReportNotInstalled(const QString& sBox, const QString& sWhy);

    Shell& m_shell;
    ProgramState& m_state;
    const Clock& m_clock;
    QDateTime& m_dtLastUpdateCheck;
    UpdateHooks m_hooks;
    UpdaterLocation m_location;
    ServiceClient& m_client;
    QTimer& tmrUpdateCheck;
    // The chosen entry's checksum, empty when the descriptor gives none.
    QString m_sha256;
    bool m_running = false;
    int m_downloadDeadlineMs;
};

// A name the descriptor gives for the download: no folder, no "..", no leading dot, no control character.
bool IsPlainFileName(const QString& sName);
