/*
 * Creates each database file a working folder lacks under a temporary name, gives it its schema
 * and owner-only permissions, optionally runs its block of the bundled sample script, and only
 * then renames it into place. The sample script is split into one block of statements per file
 * name, and each block runs in one transaction on a connection opened for that file alone. A
 * DbError raised anywhere in the loop becomes the returned text, while files already renamed stay
 * where they are.
 */
#include "data/workfolder.h"
#include "data/database.h"
#include "platform/profilefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace lum::data {
namespace {

// The sample script, split by its "-- @file NAME" lines: the statements of each file.
QMap<QString, QString> sampleParts()
{
    QFile f(QStringLiteral(":/lumaren/sample/sample.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("the sample data set is missing"));
    const QString text = QString::fromUtf8(f.readAll());
    // Lines before the first marker belong to no file and are dropped; a name given by two markers
    // collects both blocks, in script order.
    QMap<QString, QString> parts;
    QString current;
    const QString marker = QStringLiteral("-- @file ");
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(marker))
            current = line.mid(marker.size()).trimmed();
        else if (!current.isEmpty())
            parts[current] += line + QLatin1Char('\n');
    }
    return parts;
}

void loadPart(const QString &path, const QString &statements)
{
    // A file with no sample statements keeps its bare schema, and no connection is opened for it.
    if (statements.trimmed().isEmpty())
        return;
    // The connection name carries the path, so each file gets a named connection of its own.
    const QString name = QStringLiteral("lum-sample:") + path;
    {
        // The handle lives in its own block so it is gone before closePath removes the named
        // connection.
        QSqlDatabase database = openPath(path, name);
        Transaction tx(database);
        execScript(database, statements);
        tx.commit();
    }
    closePath(name);
}

void removeFile(const QString &path)
{
    // The database file together with its rollback journal, write-ahead log and shared-memory
    // files, so a leftover temporary file leaves none of its companions behind.
    for (const QString &p : {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
                             path + QStringLiteral("-shm")})
        if (QFileInfo::exists(p))
            QFile::remove(p);
}

// Sets the sample workstation's sheet defaults (kind "A" proposed for new
// intervention lines) unless setup.ini already has the section.
bool writeSampleSettings(const QString &folder)
{
    const QString ini = QDir(folder).absoluteFilePath(QStringLiteral("setup.ini"));
    // Returned only when the key is absent; any stored value, even an empty one, counts as set and
    // leaves setup.ini as it is.
    const QString none = QStringLiteral("\x01");
    if (profile::readString(ini, QStringLiteral("ADATLAP_DEF"), QStringLiteral("BEAV_TIP"), none) != none)
        return true;
    return profile::writeSection(ini, QStringLiteral("ADATLAP_DEF"),
                                 {{QStringLiteral("BEAV_TIP"), QStringLiteral("A")},
                                  {QStringLiteral("FT_EL"), QStringLiteral("0")}});
}

} // namespace

QString initWorkingFolder(const QString &folder, bool sample, QStringList *created)
{
    if (created)
        created->clear();
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    QList<DbFile> missing;
    // Kept in kSuppliedFiles order, which is also the order of creation and of the names in
    // created.
    for (const DbFile f : kSuppliedFiles)
        if (!QFileInfo::exists(dir.absoluteFilePath(fileName(f))))
            missing.append(f);
    if (missing.isEmpty())
        return {};
    try {
        const QMap<QString, QString> parts = sample ? sampleParts() : QMap<QString, QString>();
        // The settings first: a run interrupted after the last file would
        // otherwise leave a complete folder without them.
        if (sample && !writeSampleSettings(folder))
            return QStringLiteral("cannot write setup.ini in %1").arg(folder);
        for (const DbFile f : missing) {
            const QString path = dir.absoluteFilePath(fileName(f));
            const QString temp = path + QStringLiteral(".lumaren-init");
            removeFile(temp);
            try {
                createFile(f, temp);
                // Readable by its owner only before any patient data goes
                // in; SQLite gives its journal the same mode.
                if (!QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner))
                    throw DbError(QStringLiteral("cannot set the permissions of %1").arg(temp));
                loadPart(temp, parts.value(fileName(f)));
            } catch (const DbError &) {
                // Only the file being built is removed; files renamed earlier stay, so a later run
                // starts from the first one still missing.
                removeFile(temp);
                throw;
            }
            // QFile::rename does not overwrite an existing file, so a file that appeared under the
            // name in the meantime is kept and the run stops with this error.
            if (!QFile::rename(temp, path)) {
                removeFile(temp);
                return QStringLiteral("cannot create %1").arg(path);
            }
            if (created)
                created->append(fileName(f));
        }
    } catch (const DbError &e) {
        return e.message;
    }
    return {};
}

void loadSampleData(const QString &folder)
{
    // Runs every block of the script into the file it names, whether or not that file already
    // holds data; a DbError from any block reaches the caller.
    const QMap<QString, QString> parts = sampleParts();
    for (auto it = parts.begin(); it != parts.end(); ++it)
        loadPart(QDir(folder).absoluteFilePath(it.key()), it.value());
}

} // namespace lum::data
