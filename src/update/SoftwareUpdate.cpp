/*
 * Runs the update flow from a timer tick or a menu click. DoUpdate holds the door busy;
 * CheckForUpdate fetches and parses the XML descriptor and picks the first applying entry under
 * its Linux element. GetUpdate downloads that file within the size and deadline and checks it,
 * SaveDownload puts it in a private folder, and RunUpdate starts the updater before the main
 * window closes. m_sha256 carries the chosen entry's checksum from the check to the download.
 * m_running and the door together keep a second run from starting while network waits spin the
 * event loop.
 */
#include "update/SoftwareUpdate.h"

#include "core/BuildValues.h"
#include "core/Clock.h"
#include "core/ProgramState.h"
#include "core/Shell.h"
#include "core/Version.h"
#include "server/ServiceXml.h"
#include "update/Versions.h"
#include "update/updater/ProgramFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {
// The first tick comes 1.5 s after the timer starts and later ticks come every 24 hours; a check
// runs only when more than a day (86400 s) has passed since the last one.
constexpr int kFirstCheckMs = 1500;
constexpr int kCheckIntervalMs = 86400000;
constexpr qint64 kOneDaySeconds = 86400;
constexpr TimeOuts kUpdateTimeOuts{10000, 30000};
// Ten minutes for the whole download; SetDownloadDeadline replaces it.
constexpr int kDownloadDeadlineMs = 10 * 60 * 1000;
const QString kCheckFailure = QStringLiteral("Update failure");
const QString kDownloadFailed = QStringLiteral("Update file not downloaded properly. Update aborted.");

// A descriptor value of the wrong form; it ends the whole check.
struct DescriptorError {
    QString message;
};

// Base 10 only. An empty or non-numeric attribute such as "12kB" throws, which ends the whole
// descriptor check rather than skipping the entry.
qint64 DecimalInteger(const QString& sText) {
    bool ok = false;
    const qint64 value = sText.toLongLong(&ok, 10);
    if (!ok)
        throw DescriptorError{QStringLiteral("'%1' is not a valid integer value").arg(sText)};
    return value;
}

// The first element of the given name among the node's children, when there is one.
bool Child(const QDomElement& parent, const QString& name, QDomElement& child) {
    child = parent.firstChildElement(name);
    return !child.isNull();
}
} // namespace

// Examples: "attendra.tar.gz" passes; "../x" and ".hidden" fail on the leading dot, "dir/x" and
// "dir\x" on the separator, and an empty name at once.
bool IsPlainFileName(const QString& sName) {
    if (sName.isEmpty() || sName.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : sName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

UpdaterLocation UpdaterLocation::OfThisProgram() {
    const QString sProgram = QCoreApplication::applicationFilePath();
    return {sProgram, QFileInfo(sProgram).absolutePath() + QStringLiteral("/attendra-updater"),
            UpdatedByPackageManager()};
}

SoftwareUpdate::SoftwareUpdate(Shell& shell, ProgramState& state, ServiceClient& client, const Clock& clock,
                               QDateTime& dtLastUpdateCheck, QTimer& timer, UpdateHooks hooks,
                               UpdaterLocation location)
    : m_shell(shell), m_state(state), m_clock(clock), m_dtLastUpdateCheck(dtLastUpdateCheck),
      m_hooks(std::move(hooks)), m_location(std::move(location)), m_client(client), tmrUpdateCheck(timer),
      m_downloadDeadlineMs(kDownloadDeadlineMs) {
    // The timer repeats and starts at 1.5 s; the tick handler switches it to the daily interval.
    // This constructor only sets the timer up and does not start it.
    tmrUpdateCheck.setSingleShot(false);
    tmrUpdateCheck.setInterval(kFirstCheckMs);
    QObject::connect(&tmrUpdateCheck, &QTimer::timeout, &tmrUpdateCheck, [this] { tmrUpdateCheckTimer(); });
}

void SoftwareUpdate::tmrUpdateCheckTimer() {
    // An inactive main window skips the tick without touching the interval, so the next try comes
    // at the interval already set, which is 1.5 s at first.
    if (!m_hooks.IsMainWindowActive())
        return;
    // Put off while an operation runs: the check comes again shortly after.
    if (m_state.door.Busy()) {
        tmrUpdateCheck.setInterval(kFirstCheckMs);
        return;
    }
    // Daily from here on, but the check itself still needs more than a day since the last one.
    // Example: with the last check 20 hours ago, this tick does nothing and the next comes 24
    // hours later.
    tmrUpdateCheck.setInterval(kCheckIntervalMs);
    if (m_dtLastUpdateCheck.secsTo(m_clock.now()) > kOneDaySeconds)
        DoUpdate(true);
}

void SoftwareUpdate::mmiUpdateClick() {
    // TryRun runs the lambda only when the door is free; the timer path checks Busy itself
    // instead.
    m_state.door.TryRun([this] { DoUpdate(false); });
}

void SoftwareUpdate::DoUpdate(bool silent) {
    // The waits for the network let timers in: one update at a time.
    if (m_running)
        return;
    // Held until the function returns, so the door stays busy through the prompt, the download,
    // the updater's launch and the close hook.
    const Door::Hold busy(m_state.door);
    m_running = true;
    QString url, filename, newversion, filepath;
    qint64 filesize = -1;
    // Set only when every step succeeds. The && chain stops at the first failure: a copy outside
    // its install folder is refused before any download, and a failed download never reaches
    // RunUpdate.
    bool bClose = false;
    // A packaged install only gets a notice and stops here; the install offer below is made only
    // otherwise.
    if (CheckForUpdate(silent, GetVersionString(), url, filename, newversion, filesize) &&
        !LeftToPackageManager(newversion)) {
        const UpdatePromptRequest prompt{QStringLiteral("Attendra Update"),
                                         QStringLiteral("There is a new version of Attendra available."),
                                         QStringLiteral("Would you like to update from version ") +
                                             GetVersionString() + QStringLiteral(" to version ") +
                                             newversion + QStringLiteral("?")};
        if (m_shell.ShowUpdatePrompt(prompt) != mrOk)
            m_shell.Status(QStringLiteral("Update aborted."), true);
        else
            bClose = ProgramFolderReplaceable() && GetUpdate(url, filename, filesize, filepath) &&
                     RunUpdate(filepath);
    }
    m_running = false;
    // The main window closes only after the updater has been started.
    if (bClose)
        m_hooks.CloseMainWindow();
}

// A packaged program only tells of the new version: installing it is the package manager's task.
bool SoftwareUpdate::LeftToPackageManager(const QString& newversion) {
    if (!m_location.bPackageManaged)
        return false;
    UpdatePromptRequest notice{
        QStringLiteral("Attendra Update"), QStringLiteral("There is a new version of Attendra available."),
        QStringLiteral("To update from version ") + GetVersionString() + QStringLiteral(" to version ") +
            newversion + QStringLiteral(", install it with the system's software updates.")};
    // The notice has no install button, and its answer is ignored: returning true stops DoUpdate
    // either way.
    notice.bOfferInstall = false;
    m_shell.ShowUpdatePrompt(notice);
    m_shell.Status(QStringLiteral("Update left to the system's software updates."), true);
    return true;
}

bool SoftwareUpdate::CheckForUpdate(bool silent, const QString& current, QString& url, QString& filename,
                                    QString& newversion, qint64& filesize) {
    // Outputs and the checksum are cleared first, so a failed or empty check leaves nothing from
    // an earlier run for the download to use.
    url.clear();
    filename.clear();
    newversion.clear();
    filesize = -1;
    m_sha256.clear();
    m_shell.Status(QStringLiteral("Checking for Attendra updates..."), true);
    // Only a descriptor that TLS vouches for may name what the updater installs.
    if (QUrl(m_state.sUpdateURL).scheme() != QLatin1String("https")) {
        ReportCheckFailure(
            RequestError::Other,
            QStringLiteral("The update descriptor must come over https: ") + m_state.sUpdateURL, silent);
        return false;
    }
    const ServiceReply reply = m_client.Get(m_state.sUpdateURL, kUpdateTimeOuts);
    if (reply.Failed()) {
        ReportCheckFailure(reply.error, reply.message, silent);
        return false;
    }
    QDomDocument XMLDocument1;
    // A nesting-depth message from TooDeepMessage fails the check before parsing; otherwise
    // setContent fills the same string on a parse error.
    QString sParseError = TooDeepMessage(reply.text).value_or(QString());
    if (!sParseError.isEmpty() || !XMLDocument1.setContent(reply.text, &sParseError)) {
        // A silent run reports a bad descriptor nowhere, not even in the status line, unlike the
        // other failures.
        if (!silent)
            ReportCheckFailure(RequestError::Other, sParseError, silent);
        return false;
    }
    // Recorded and saved only once a descriptor has parsed, so a network or parse failure leaves
    // the check due again at the next daily tick.
    m_dtLastUpdateCheck = m_clock.now();
    m_hooks.SaveSettings();

    QDomElement platform;
    // A descriptor without a Linux element counts as no update, with no message even when not
    // silent.
    if (!Child(XMLDocument1.documentElement(), QStringLiteral("Linux"), platform))
        return false;
    try {
        // Entries are tried in document order, and the first that applies wins; later entries are
        // not looked at.
        for (QDomElement entry = platform.firstChildElement(); !entry.isNull();
             entry = entry.nextSiblingElement()) {
            if (!EntryApplies(entry, current, url, filename, newversion, filesize))
                continue;
            if (!silent)
                m_shell.Status(QStringLiteral("There is a newer version available."), true);
            return true;
        }
    } catch (const DescriptorError& error) {
        ReportCheckFailure(RequestError::Other, error.message, silent);
        return false;
    }
    if (!silent)
        m_shell.CustomMessageDlg(QStringLiteral("You have the latest version of Attendra"),
                                 MsgDlgType::mtInformation, mbOK, mbOK, QStringLiteral("No update"));
    m_shell.Status(QStringLiteral("You have the latest version."), true);
    return false;
}

// The entry's four tests, in order; each fills the outputs it reads.
bool SoftwareUpdate::EntryApplies(const QDomElement& entry, const QString& current, QString& url,
                                  QString& filename, QString& newversion, qint64& filesize) {
    QDomElement target, version, file;
    // The target is the oldest version the entry serves; a missing string means 0.0.0, so the
    // entry serves every version. Example: current 2.1.0, target 2.0.0 and version 2.2.0 pass both
    // version tests.
    if (!Child(entry, QStringLiteral("target"), target) ||
        !VersionGreaterThanEqualTo(current,
                                   target.attribute(QStringLiteral("string"), QStringLiteral("0.0.0"))))
        return false;
    if (!Child(entry, QStringLiteral("version"), version))
        return false;
    const QString sVersion = version.attribute(QStringLiteral("string"));
    if (sVersion.isEmpty() || !VersionLessThan(current, sVersion))
        return false;
    // Set before the file tests, so a rejected entry may leave it filled; the next entry that gets
    // this far overwrites it.
    newversion = sVersion;
    if (!Child(entry, QStringLiteral("file"), file))
        return false;
    // Parsed before the other attributes; a missing filesize throws instead of skipping the entry.
    filesize = DecimalInteger(file.attribute(QStringLiteral("filesize")));
    url = file.attribute(QStringLiteral("url"));
    filename = file.attribute(QStringLiteral("filename"));
    m_sha256 = file.attribute(QStringLiteral("sha256"));
    // A zero or negative size, or an empty url or filename, skips the entry; the checksum read
    // above stays in m_sha256 until a later entry or check replaces it.
    return !url.isEmpty() && !filename.isEmpty() && filesize > 0;
}

// The status line always gets the message and the box only when not silent. The two timeouts get
// their own wording; for any other error, sMessage shows only in the status line.
void SoftwareUpdate::ReportCheckFailure(RequestError error, const QString& sMessage, bool silent) {
    QString sBox = QStringLiteral("Unable to update right now. Please try later.");
    QString sStatus = QStringLiteral("Update check failed. ") + sMessage;
    if (error == RequestError::ReadTimeOut) {
        sBox = QStringLiteral(
            "The web server failed to respond in time. Please check your Internet service and try "
            "again later.");
        sStatus = QStringLiteral("Update check failed. Read timeout.");
    } else if (error == RequestError::ConnectTimeOut) {
        sBox = QStringLiteral(
            "Unable to connect to the web server. Please check your Internet service or try again later.");
        sStatus = QStringLiteral("Update check failed. Connect timeout.");
    }
    if (!silent)
        m_shell.CustomMessageDlg(sBox, MsgDlgType::mtError, mbOK, mbOK, kCheckFailure);
    m_shell.Status(sStatus, true);
}

bool SoftwareUpdate::GetUpdate(const QString& url, const QString& filename, qint64 filesize,
                               QString& filepath) {
    filepath.clear();
    // The name comes from outside: one that could point anywhere is refused before anything is
    // fetched. So is a program that neither TLS nor a checksum vouches for.
    if (!IsPlainFileName(filename) || !VouchedFor(url)) {
        m_shell.Status(kDownloadFailed, true);
        return false;
    }
    m_shell.Status(QStringLiteral("Downloading update..."), true);
    // Stopped one byte past the size the descriptor gives, and at a deadline however slowly it trickles.
    TimeOuts timeOuts = kUpdateTimeOuts;
    timeOuts.wholeMs = m_downloadDeadlineMs;
    // filesize is passed as the byte limit; a body beyond it comes back as TooLarge.
    const ServiceReply reply = m_client.Get(url, timeOuts, filesize);
    // Network errors get a box with the client's message; TooLarge falls through to the failure
    // status below, with no box.
    if (reply.Failed() && reply.error != RequestError::TooLarge) {
        m_shell.CustomMessageDlg(reply.message, MsgDlgType::mtError, mbOK, mbOK, QStringLiteral("Attendra"));
        return false;
    }
    // The body must be exactly the announced size before its hash is computed, so a short body
    // also fails here.
    if (reply.Failed() || reply.body.size() != filesize || !MatchesChecksum(reply.body) ||
        !SaveDownload(reply.body, filename, filepath)) {
        m_shell.Status(kDownloadFailed, true);
        return false;
    }
    m_shell.Status(QStringLiteral("Download complete."), true);
    return true;
}

bool SoftwareUpdate::VouchedFor(const QString& url) const {
    return QUrl(url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
           !m_sha256.isEmpty();
}

bool SoftwareUpdate::MatchesChecksum(const QByteArray& bytes) const {
    // No checksum: VouchedFor already required https for this URL.
    if (m_sha256.isEmpty())
        return true;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    // toHex gives lowercase; the comparison ignores case and any blanks around the descriptor's
    // value.
    return QString::fromLatin1(digest).compare(m_sha256.trimmed(), Qt::CaseInsensitive) == 0;
}

// Into a folder made fresh for this download and readable by this user only; it stays for the
// updater, which also writes its log there.
bool SoftwareUpdate::SaveDownload(const QByteArray& bytes, const QString& filename, QString& filepath) {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/attendra-update-XXXXXX"));
    if (!folder.isValid())
        return false;
    QSaveFile file(folder.filePath(filename));
    // QSaveFile writes to a temporary file and renames it on commit, so a half-written file never
    // appears under the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return false;
    // Kept only after the commit succeeds; on any earlier failure the folder is removed when it
    // goes out of scope.
    folder.setAutoRemove(false);
    filepath = file.fileName();
    return true;
}

// A copy run from anywhere but the folder it was installed into (a build tree, a download
// folder, the home folder) is never replaced: the updater would delete what else is there.
bool SoftwareUpdate::ProgramFolderReplaceable() {
    const QString sWhy = WhyNotReplaceable(QFileInfo(m_location.sProgramPath).absolutePath());
    // An empty reason from WhyNotReplaceable means the folder may be replaced.
    if (sWhy.isEmpty())
        return true;
    ReportNotInstalled(
        QStringLiteral(
            "This copy of Attendra was not installed with its updater; install the new version by hand."),
        sWhy);
    return false;
}

void SoftwareUpdate::ReportNotInstalled(const QString& sBox, const QString& sWhy) {
    m_shell.Status(QStringLiteral("Update not installed. ") + sWhy, true);
    m_shell.CustomMessageDlg(sBox, MsgDlgType::mtError, mbOK, mbOK, kCheckFailure);
}

bool SoftwareUpdate::RunUpdate(const QString& filepath) {
    // The trailing slash is part of the folder argument the updater receives.
    const QString sFolder = QFileInfo(m_location.sProgramPath).absolutePath() + QLatin1Char('/');
    // The updater gets, in order: this program's path, its process id, the downloaded file, the
    // program folder and two fixed words. Its working folder is its own.
    const QStringList arguments{m_location.sProgramPath,
                                QString::number(QCoreApplication::applicationPid()),
                                filepath,
                                sFolder,
                                QStringLiteral("go"),
                                QStringLiteral("true")};
    // The program closes only when the updater runs; otherwise it says so and keeps running.
    if (QProcess::startDetached(m_location.sUpdaterPath, arguments,
                                QFileInfo(m_location.sUpdaterPath).absolutePath()))
        return true;
    const QFileInfo updater(m_location.sUpdaterPath);
    // The reason is picked in order: missing file, then missing execute permission, then any other
    // refusal.
    const QString sWhy = !updater.exists()         ? QStringLiteral("it does not exist.")
                         : !updater.isExecutable() ? QStringLiteral("it is not executable.")
                                                   : QStringLiteral("the system refused to start it.");
    ReportNotInstalled(QStringLiteral("The updater could not be started, so the update was not installed."),
                       QStringLiteral("The updater ") + m_location.sUpdaterPath +
                           QStringLiteral(" could not be started: ") + sWhy);
    // The download and its folder are removed because no updater will use them; rmdir takes the
    // folder only if it is now empty.
    QFile::remove(filepath);
    QDir().rmdir(QFileInfo(filepath).absolutePath());
    return false;
}
