// attendra-updater PROGRAM PID ARCHIVE FOLDER/ go true
// Waits for the program (process PID) to end, installs the .tar.gz ARCHIVE as its FOLDER, asking
// for rights through pkexec when the folder is not writable, and starts PROGRAM again when the
// last argument is "true". Logs to attendra-updater.log beside the archive.
//
// attendra-updater --install ARCHIVE FOLDER/ PROGRAM-NAME SIZE SHA256
// Only installs, when the archive's copy has that size and sha256: what the pkexec run does. Run
// as the administrator it logs to /var/log/attendra-updater.log.
#include "FolderSwap.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kWaitSeconds = 120;
const QString kInstallOption = QStringLiteral("--install");
const QString kAdministratorLog = QStringLiteral("/var/log/attendra-updater.log");

bool ProcessEnded(qint64 pid) {
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH))
        return true;
    // An ended process its parent has not reaped yet counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

bool WaitForExit(qint64 pid) {
    for (int i = 0; i < kWaitSeconds * 10; ++i) {
        if (ProcessEnded(pid))
            return true;
        QThread::msleep(100);
    }
    return false;
}

bool FolderWritable(const QString& sFolder) {
    const QFileInfo folder(sFolder);
    return folder.isWritable() && QFileInfo(folder.absolutePath()).isWritable();
}

// The same installation as administrator, after the desktop's password prompt. It checks its own
// copy of the archive against what was measured here, so a file swapped meanwhile is refused.
bool InstallWithPkexec(const QString& sArchive, const ExpectedArchive& expected, const QString& sFolder,
                       const QString& sProgramName, UpdateLog& log) {
    log.Line(QStringLiteral("The program folder is not writable: asking for rights through pkexec."));
    QProcess pkexec;
    pkexec.setProcessChannelMode(QProcess::MergedChannels);
    pkexec.start(QStringLiteral("pkexec"),
                 {QCoreApplication::applicationFilePath(), kInstallOption, sArchive, sFolder, sProgramName,
                  QString::number(expected.size), expected.sha256});
    const bool finished = pkexec.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(pkexec.readAll()).trimmed();
    if (!output.isEmpty())
        log.Line(QStringLiteral("pkexec: ") + output);
    return finished && pkexec.exitStatus() == QProcess::NormalExit && pkexec.exitCode() == 0;
}

int InstallOnly(const QStringList& arguments) {
    // Never a log the user could have placed or linked: as administrator, only where only root writes.
    UpdateLog log(::geteuid() == 0 ? kAdministratorLog : QString());
    bool sizeOk = false;
    const ExpectedArchive expected{arguments.at(5).toLongLong(&sizeOk), arguments.at(6)};
    if (!sizeOk || expected.size < 0) {
        log.Line(QStringLiteral("The expected size is not a number; nothing was changed."));
        return 2;
    }
    return InstallUpdate(arguments.at(2), expected, QDir::cleanPath(arguments.at(3)), arguments.at(4), log)
               ? 0
               : 1;
}

int UpdateAndRestart(const QStringList& arguments) {
    const QString sProgram = arguments.at(1);
    const QString sArchive = arguments.at(3);
    const QString sFolder = QDir::cleanPath(arguments.at(4));
    UpdateLog log(QFileInfo(sArchive).absolutePath() + QStringLiteral("/attendra-updater.log"));
    log.Line(QStringLiteral("Waiting for process ") + arguments.at(2) + QStringLiteral(" to end."));
    if (!WaitForExit(arguments.at(2).toLongLong())) {
        log.Line(QStringLiteral("The program did not end; nothing was changed."));
        return 1;
    }
    bool installed = false;
    const QString sRefusal = WhyNotReplaceable(sFolder);
    const ExpectedArchive measured = MeasureArchive(sArchive);
    if (!sRefusal.isEmpty())
        log.Line(sRefusal +
                 QStringLiteral(" The updater replaces only a folder it installed; nothing was changed."));
    else if (measured.size < 0)
        log.Line(QStringLiteral("Cannot read the update ") + sArchive +
                 QStringLiteral("; nothing was changed."));
    else if (FolderWritable(sFolder))
        installed = InstallUpdate(sArchive, measured, sFolder, QFileInfo(sProgram).fileName(), log);
    else
        installed = InstallWithPkexec(sArchive, measured, sFolder, QFileInfo(sProgram).fileName(), log);
    if (arguments.at(6) == QLatin1String("true")) {
        log.Line(QStringLiteral("Starting ") + sProgram);
        QProcess::startDetached(sProgram, {}, sFolder);
    }
    return installed ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    // What is unpacked is never writable by others, whatever the caller's mask.
    ::umask(022);
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 7 && arguments.at(1) == kInstallOption)
        return InstallOnly(arguments);
    if (arguments.size() == 7 && arguments.at(5) == QLatin1String("go"))
        return UpdateAndRestart(arguments);
    std::fputs("usage: attendra-updater PROGRAM PID ARCHIVE FOLDER/ go true|false\n"
               "       attendra-updater --install ARCHIVE FOLDER/ PROGRAM-NAME SIZE SHA256\n",
               stderr);
    return 2;
}
