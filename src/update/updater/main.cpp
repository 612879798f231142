// attendra-updater PROGRAM PID ARCHIVE FOLDER/ go true
// Waits for the program (process PID) to end, installs the .tar.gz ARCHIVE as its FOLDER, asking
// for rights through pkexec when the folder is not writable, and starts PROGRAM again when the
// last argument is "true". Logs to attendra-updater.log beside the archive.
// With "install" instead of "go" it only installs (what the pkexec run does).
#include "FolderSwap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {
constexpr int kWaitSeconds = 120;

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

// The same installation as administrator, after the desktop's password prompt.
bool InstallWithPkexec(const QStringList& arguments, UpdateLog& log) {
    log.Line(QStringLiteral("The program folder is not writable: asking for rights through pkexec."));
    QStringList elevated{QCoreApplication::applicationFilePath()};
    elevated << arguments.at(1) << QStringLiteral("0") << arguments.at(3) << arguments.at(4)
             << QStringLiteral("install") << QStringLiteral("false");
    return QProcess::execute(QStringLiteral("pkexec"), elevated) == 0;
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 7 ||
        (arguments.at(5) != QLatin1String("go") && arguments.at(5) != QLatin1String("install"))) {
        std::fputs("usage: attendra-updater PROGRAM PID ARCHIVE FOLDER/ go|install true|false\n", stderr);
        return 2;
    }
    const QString sProgram = arguments.at(1);
    const QString sArchive = arguments.at(3);
    const QString sFolder = QDir::cleanPath(arguments.at(4));
    const bool bInstallOnly = arguments.at(5) == QLatin1String("install");
    UpdateLog log(QFileInfo(sArchive).absolutePath() + QStringLiteral("/attendra-updater.log"));
    const QString sProgramName = QFileInfo(sProgram).fileName();
    if (bInstallOnly)
        return InstallUpdate(sArchive, sFolder, sProgramName, log) ? 0 : 1;

    log.Line(QStringLiteral("Waiting for process ") + arguments.at(2) + QStringLiteral(" to end."));
    if (!WaitForExit(arguments.at(2).toLongLong())) {
        log.Line(QStringLiteral("The program did not end; nothing was changed."));
        return 1;
    }
    const bool installed = FolderWritable(sFolder) ? InstallUpdate(sArchive, sFolder, sProgramName, log)
                                                   : InstallWithPkexec(arguments, log);
    if (arguments.at(6) == QLatin1String("true")) {
        log.Line(QStringLiteral("Starting ") + sProgram);
        QProcess::startDetached(sProgram, {}, sFolder);
    }
    return installed ? 0 : 1;
}
