/*
 * Decides whether a program folder may be replaced, and writes the manifest that lets a later
 * update replace it. WhyNotReplaceable refuses a non-folder or symbolic link, a folder in a CMake
 * build tree, one whose manifest is missing or a symbolic link, and one holding any entry the
 * manifest does not list. FolderEntries gives the listing that both the check and WriteManifest
 * use, so a folder just given its manifest passes the listing check.
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

const QString kManifestName = QStringLiteral("attendra.manifest");

namespace {
// A folder CMake builds in, or one inside it: never replaced, whatever it holds.
bool InBuildTree(const QString& sFolder) {
    // Climbs one level per pass until a CMakeCache.txt turns up or cdUp fails at the root: /a/b
    // checks /a/b, then /a, then /.
    for (QDir folder(sFolder);;) {
        if (QFileInfo::exists(folder.filePath(QStringLiteral("CMakeCache.txt"))))
            return true;
        if (!folder.cdUp())
            return false;
    }
}

QStringList ManifestEntries(const QString& sFolder, bool& bFound) {
    QFile manifest(QDir(sFolder).filePath(kManifestName));
    // A manifest that is a symbolic link counts as absent.
    bFound = !QFileInfo(manifest.fileName()).isSymLink() && manifest.open(QIODevice::ReadOnly);
    if (!bFound)
        return {};
    return QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

QStringList FolderEntries(const QString& sFolder) {
    const QDir folder(sFolder);
    QStringList entries;
    // Symbolic links are listed, never followed.
    QDirIterator it(sFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        QString sPath = folder.relativeFilePath(entry.filePath());
        // Only the top-level manifest is left out; one in a subfolder is listed as
        // sub/attendra.manifest.
        if (sPath == kManifestName)
            continue;
        // The trailing slash keeps a folder apart from a file of the same name; a link to a folder
        // gets none.
        if (entry.isDir() && !entry.isSymLink())
            sPath += QLatin1Char('/');
        entries << sPath;
    }
    entries.sort();
    return entries;
}

QString WhyNotReplaceable(const QString& sFolder) {
    const QFileInfo folder(sFolder);
    if (!folder.isDir() || folder.isSymLink())
        return sFolder + QStringLiteral(" is not a program folder.");
    if (InBuildTree(folder.absoluteFilePath()))
        return sFolder + QStringLiteral(" is a build tree.");
    bool bFound = false;
    const QStringList listed = ManifestEntries(sFolder, bFound);
    if (!bFound)
        return sFolder + QStringLiteral(" has no ") + kManifestName + QStringLiteral(".");
    // Only unlisted entries refuse the folder; a listed path that is gone does not.
    const QSet<QString> known(listed.begin(), listed.end());
    for (const QString& sEntry : FolderEntries(sFolder))
        if (!known.contains(sEntry))
            return sFolder + QStringLiteral(" holds ") + sEntry + QStringLiteral(", which its ") +
                   kManifestName + QStringLiteral(" does not list.");
    return QString();
}

bool WriteManifest(const QString& sFolder) {
    // Listed before the save file's temporary appears beside it.
    const QStringList entries = FolderEntries(sFolder);
    QSaveFile manifest(QDir(sFolder).filePath(kManifestName));
    if (!manifest.open(QIODevice::WriteOnly))
        return false;
    for (const QString& sEntry : entries)
        manifest.write(sEntry.toUtf8() + '\n');
    return manifest.commit();
}
