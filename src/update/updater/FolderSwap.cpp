#include "FolderSwap.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace {
bool Unpack(const QString& sArchive, const QString& sInto, UpdateLog& log) {
    QProcess tar;
    tar.setProcessChannelMode(QProcess::MergedChannels);
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xzf"), sArchive, QStringLiteral("-C"), sInto,
                                      QStringLiteral("--no-same-owner")});
    const bool finished = tar.waitForFinished(-1);
    const QByteArray output = tar.readAll();
    if (!output.isEmpty())
        log.Line(QStringLiteral("tar: ") + QString::fromLocal8Bit(output).trimmed());
    return finished && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
}

// The unpacked program folder: the top of the archive, or the one folder it holds.
QString ProgramRoot(const QString& sUnpacked) {
    const QFileInfoList entries =
        QDir(sUnpacked).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.size() == 1 && entries.first().isDir() && !entries.first().isSymLink())
        return entries.first().absoluteFilePath();
    return sUnpacked;
}

// Swaps the new folder in, in one step where the file system can, so no moment exists without a
// whole program folder; otherwise in two renames, the first undone when the second fails.
bool Exchange(const QString& sNew, const QString& sFolder, const QString& sAside) {
    const QByteArray newPath = QFile::encodeName(sNew);
    const QByteArray folderPath = QFile::encodeName(sFolder);
    if (renameat2(AT_FDCWD, newPath.constData(), AT_FDCWD, folderPath.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    const QByteArray asidePath = QFile::encodeName(sAside);
    if (std::rename(folderPath.constData(), asidePath.constData()) != 0)
        return false;
    if (std::rename(newPath.constData(), folderPath.constData()) == 0)
        return true;
    const int error = errno;
    std::rename(asidePath.constData(), folderPath.constData());
    errno = error;
    return false;
}
} // namespace

void UpdateLog::Line(const QString& sText) const {
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write(QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ": " + sText.toUtf8() + '\n');
}

bool InstallUpdate(const QString& sArchive, const QString& sFolder, const QString& sProgramName,
                   UpdateLog& log) {
    const QFileInfo folder(sFolder);
    if (!folder.isDir()) {
        log.Line(QStringLiteral("No program folder at ") + sFolder);
        return false;
    }
    // Beside the folder, on the same file system, so the swap is a rename.
    QTemporaryDir staging(folder.absolutePath() + QStringLiteral("/.") + folder.fileName() +
                          QStringLiteral(".update-XXXXXX"));
    if (!staging.isValid()) {
        log.Line(QStringLiteral("Cannot make a folder beside ") + sFolder + QStringLiteral(": ") +
                 staging.errorString());
        return false;
    }
    // Unpacked one level down, so the new folder and the old one set aside are siblings and
    // neither ends up inside the other, whatever the archive's top holds.
    const QString sUnpacked = staging.filePath(QStringLiteral("new"));
    if (!QDir().mkdir(sUnpacked) || !Unpack(sArchive, sUnpacked, log)) {
        log.Line(QStringLiteral("The update could not be unpacked; the program is unchanged."));
        return false;
    }
    const QString sRoot = ProgramRoot(sUnpacked);
    const QFileInfo program(sRoot + QLatin1Char('/') + sProgramName);
    if (!program.isFile() || !program.isExecutable()) {
        log.Line(QStringLiteral("The update holds no program ") + sProgramName +
                 QStringLiteral("; the program is unchanged."));
        return false;
    }
    QFile::setPermissions(sRoot, QFile::permissions(folder.absoluteFilePath()));
    const QString sAside = staging.filePath(QStringLiteral("old"));
    if (!Exchange(sRoot, folder.absoluteFilePath(), sAside)) {
        log.Line(QStringLiteral("The folders could not be swapped (") +
                 QString::fromLocal8Bit(std::strerror(errno)) +
                 QStringLiteral("); the program is unchanged."));
        return false;
    }
    // The staging folder now holds the old version and goes with it.
    log.Line(QStringLiteral("Installed the update into ") + folder.absoluteFilePath());
    return true;
}
