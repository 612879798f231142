#include "FolderSwap.h"

#include "ProgramFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kChunk = 1 << 16;

// Opens a regular file for reading, never through a symbolic link; -1 when it cannot.
int OpenPlainFile(const QString& sPath) {
    const int fd =
        ::open(QFile::encodeName(sPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies at most `limit` bytes of the open file into sInto and measures what it copied.
ExpectedArchive CopyMeasured(int fd, const QString& sInto, qint64 limit) {
    QFile out(sInto);
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle) || !out.open(QIODevice::WriteOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 copied = 0;
    while (copied <= limit) {
        const QByteArray chunk = in.read(std::min(kChunk, limit + 1 - copied));
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            return {};
        hash.addData(chunk);
        copied += chunk.size();
    }
    if (in.error() != QFileDevice::NoError || !out.flush())
        return {};
    return {copied, QString::fromLatin1(hash.result().toHex())};
}

bool Unpack(const QString& sArchive, const QString& sInto, UpdateLog& log) {
    QProcess tar;
    tar.setProcessChannelMode(QProcess::MergedChannels);
    // Files belong to whoever installs; OnlyPlainEntries then takes off the special bits.
    tar.start(QStringLiteral("tar"),
              {QStringLiteral("-xzf"), sArchive, QStringLiteral("-C"), sInto,
               QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions")});
    const bool finished = tar.waitForFinished(-1);
    const QByteArray output = tar.readAll();
    if (!output.isEmpty())
        log.Line(QStringLiteral("tar: ") + QString::fromLocal8Bit(output).trimmed());
    return finished && tar.exitStatus() == QProcess::NormalExit && tar.exitCode() == 0;
}

// Only files, folders and symbolic links, none with a special permission bit, none writable by
// others; anything else (a device, a pipe) refuses the whole update.
bool OnlyPlainEntries(const QString& sFolder, UpdateLog& log) {
    QDirIterator it(sFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0)
            return false;
        if (S_ISLNK(st.st_mode))
            continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
            log.Line(QStringLiteral("The update holds a special file ") + QFile::decodeName(path) +
                     QStringLiteral("; the program is unchanged."));
            return false;
        }
        const mode_t plain = st.st_mode & 0755;
        if ((st.st_mode & 07777) != plain && ::chmod(path.constData(), plain) != 0)
            return false;
    }
    return true;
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

// The archive copied into the staging folder, where nobody else can change it, and checked there.
bool CopyChecked(const QString& sArchive, const ExpectedArchive& expected, const QString& sCopy,
                 UpdateLog& log) {
    const int fd = OpenPlainFile(sArchive);
    if (fd < 0) {
        log.Line(QStringLiteral("The update ") + sArchive + QStringLiteral(" is not a plain readable file."));
        return false;
    }
    const ExpectedArchive copied = CopyMeasured(fd, sCopy, expected.size);
    if (copied.size != expected.size || copied.sha256 != expected.sha256.toLower()) {
        log.Line(QStringLiteral("The update is not the one checked (%1 bytes, sha256 %2; expected %3 bytes, "
                                "sha256 %4); the program is unchanged.")
                     .arg(copied.size)
                     .arg(copied.sha256, QString::number(expected.size), expected.sha256));
        return false;
    }
    log.Line(QStringLiteral("Copied the update to ") + sCopy +
             QStringLiteral(" and checked its size and sha256."));
    return true;
}
} // namespace

ExpectedArchive MeasureArchive(const QString& sArchive) {
    const int fd = OpenPlainFile(sArchive);
    if (fd < 0)
        return {};
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in))
        return {};
    return {in.size(), QString::fromLatin1(hash.result().toHex())};
}

void UpdateLog::Line(const QString& sText) const {
    const QByteArray line =
        QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ": " + sText.toUtf8() + '\n';
    std::fputs(line.constData(), stderr);
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::write(fd, line.constData(), line.size()) < 0)
        std::fputs("attendra-updater: the log could not be written\n", stderr);
    ::close(fd);
}

bool InstallUpdate(const QString& sArchive, const ExpectedArchive& expected, const QString& sFolder,
                   const QString& sProgramName, UpdateLog& log) {
    const QString sRefusal = WhyNotReplaceable(sFolder);
    if (!sRefusal.isEmpty()) {
        log.Line(sRefusal +
                 QStringLiteral(" The updater replaces only a folder it installed; nothing was changed."));
        return false;
    }
    const QFileInfo folder(sFolder);
    // Beside the folder, on the same file system, so the swap is a rename; made for this user only.
    QTemporaryDir staging(folder.absolutePath() + QStringLiteral("/.") + folder.fileName() +
                          QStringLiteral(".update-XXXXXX"));
    if (!staging.isValid()) {
        log.Line(QStringLiteral("Cannot make a folder beside ") + sFolder + QStringLiteral(": ") +
                 staging.errorString());
        return false;
    }
    const QString sCopy = staging.filePath(QStringLiteral("update.tar.gz"));
    if (!CopyChecked(sArchive, expected, sCopy, log))
        return false;
    // Unpacked one level down, so the new folder and the old one set aside are siblings and
    // neither ends up inside the other, whatever the archive's top holds.
    const QString sUnpacked = staging.filePath(QStringLiteral("new"));
    if (!QDir().mkdir(sUnpacked) || !Unpack(sCopy, sUnpacked, log) || !OnlyPlainEntries(sUnpacked, log)) {
        log.Line(QStringLiteral("The update could not be unpacked; the program is unchanged."));
        return false;
    }
    const QString sRoot = ProgramRoot(sUnpacked);
    const QFileInfo program(sRoot + QLatin1Char('/') + sProgramName);
    if (!program.isFile() || program.isSymLink() || !program.isExecutable()) {
        log.Line(QStringLiteral("The update holds no program ") + sProgramName +
                 QStringLiteral("; the program is unchanged."));
        return false;
    }
    if (!WriteManifest(sRoot)) {
        log.Line(QStringLiteral("Cannot write the new folder's ") + kManifestName +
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
