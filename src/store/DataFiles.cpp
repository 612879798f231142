/*
 * Finds the folders for saved data and temporary files, and migrates an Events file that has no
 * RequireInvitation field. UpdateDatabase reads the old rows with the migrated definition and
 * copies the leading fields, converting them to the new types. It sets RequireInvitation false and
 * writes the rows as a fresh EventsNew file. Then it renames the old file to a free backup name
 * and moves the new one into its place. A StoreError at any step ends the migration with the files
 * as they stand.
 */
#include "store/DataFiles.h"

#include "store/Record.h"
#include "store/StoreError.h"
#include "store/TableFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
// Removes every trailing '/', but a lone "/" is kept so a root path never becomes empty:
// "/home/u//" gives "/home/u", and "/" stays "/".
QString WithoutTrailingSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Every Events field; OwnerID is declared wider in a migrated file than the table reads.
TableDef MigratedEventsDef() {
    // This one definition both reads the old file and writes the new one, so the new file declares
    // the widened OwnerID too.
    TableDef def = TableDefinitions::Events();
    def.fields[def.FieldIndex(QStringLiteral("OwnerID"))].size = 50;
    return def;
}

std::vector<std::vector<QVariant>> MigratedRows(const QString& oldPath, const TableDef& def) {
    // Copies only the fields before RequireInvitation, and stops early at a short old row. The
    // fields it does not reach keep a default QVariant.
    const int copied = TableDefinitions::EventsFieldCountBeforeRequireInvitation();
    const int requireInvitation = def.FieldIndex(QStringLiteral("RequireInvitation"));
    std::vector<std::vector<QVariant>> rows;
    for (const std::vector<QVariant>& old : TableFile::ReadRows(oldPath, def.name)) {
        std::vector<QVariant> row(size_t(def.fields.size()));
        for (int i = 0; i < copied && size_t(i) < old.size(); ++i)
            row[size_t(i)] = FieldValues::Coerce(old[size_t(i)], def.fields[i]);
        // Set after the copy loop, so every migrated row carries false here.
        row[size_t(requireInvitation)] = false;
        rows.push_back(std::move(row));
    }
    return rows;
}

void WriteNewFile(const QString& path, const TableDef& def, const std::vector<std::vector<QVariant>>& rows) {
    // Whatever is already at path, companions included, is removed first, so the replace-all write
    // starts from nothing.
    TableFile::RemoveWithCompanions(path);
    TableFile file(path);
    RowStore packed(def.StoredTypes());
    TableFile::Changes changes;
    changes.replaceAll = true;
    changes.rows = &packed;
    for (size_t i = 0; i < rows.size(); ++i)
        changes.written.push_back(packed.Append(qint64(i + 1), rows[i]));
    file.Write(def, changes);
}

QString FreeBackupName(const QString& dataFolder) {
    // Checks names in turn and returns the first missing one: with Events.bak.1 and Events.bak.2
    // present it returns Events.bak.3. The name is not reserved.
    for (int n = 1;; ++n) {
        const QString name = dataFolder + QStringLiteral("Events.bak.%1").arg(n);
        if (!QFile::exists(name))
            return name;
    }
}
} // namespace

QString GetSaveFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return WithoutTrailingSeparator(documents);
    // Used only when the system reports no documents location.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return WithoutTrailingSeparator(appData) + QStringLiteral("/Documents");
}

QString GetDataFolder() {
    const QString documents = GetSaveFolder();
    const QString folder = documents + QStringLiteral("/Attendra");
    // mkpath also succeeds when the folder already exists.
    if (QDir().mkpath(folder))
        return folder + QLatin1Char('/');
    return documents + QLatin1Char('/');
}

QString GetTemporaryDirectory() {
    return WithoutTrailingSeparator(QDir::tempPath());
}

void UpdateDatabase(const QString& dataFolder) {
    const QString eventsPath = dataFolder + QStringLiteral("Events.cds");
    const QString newPath = dataFolder + QStringLiteral("EventsNew.cds");
    try {
        // No Events file means nothing to migrate, and no new file is written.
        if (!QFile::exists(eventsPath))
            return;
        const TableDef def = MigratedEventsDef();
        // A file that already has the column is left alone, so running this at every start-up
        // changes nothing after the first migration.
        if (TableFile::ColumnNames(eventsPath, def.name).contains(QStringLiteral("RequireInvitation")))
            return;
        WriteNewFile(newPath, def, MigratedRows(eventsPath, def));
        // The new file is complete before the old one moves. If this rename fails, EventsNew.cds
        // stays beside the untouched Events.cds. If the next rename fails, the old data sits only
        // in the backup.
        if (!QFile::rename(eventsPath, FreeBackupName(dataFolder)))
            return;
        QFile::rename(newPath, eventsPath);
    } catch (const StoreError&) {
        // The load that follows shows the recovery dialog if the file is still unreadable.
    }
}
