#include "exchange/exchangedb.h"

#include "data/attached.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "exchange/accessconversion.h"
#include "exchange/accessdb.h"
#include "exchange/sourcedb.h"
#include "platform/clock.h"
#include "platform/fileerrors.h"
#include "refdata/workstation.h"
#include "sheet/closinglinks.h"
#include "sheet/newsheet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace lum::exchange {
namespace {

using data::DbError;
using data::DbFile;

// A step of a database file's copy: 4 MB of 16 KB pages, a few milliseconds.
constexpr int kBackupPagesPerStep = 256;

// The tables of the exchange file, in the order the export empties them.
const QStringList &exchangeTables()
{
    static const QStringList t = {QStringLiteral("AZONOSIT"),     QStringLiteral("BETEG"),
                                  QStringLiteral("EU_ADATL"),     QStringLiteral("EUSZOLG"),
                                  QStringLiteral("Gepazonosito"), QStringLiteral("Paciensek"),
                                  QStringLiteral("Receptek"),     QStringLiteral("Tappenz")};
    return t;
}

// A child table of the sheets, the column that names its sheet, and where
// the export and the import count its rows. One list, in the order of both.
struct ChildTable {
    QString table;
    QString key;
    int ExportCounts::*exported;
    int ImportResult::*imported;
};

const QList<ChildTable> &childTables()
{
    static const QList<ChildTable> t = {
        {QStringLiteral("EUSZOLG"), QStringLiteral("Azonosito"), &ExportCounts::lines, &ImportResult::lines},
        {QStringLiteral("EU_ADATL"), QStringLiteral("EU_AZON"), &ExportCounts::euSheets, &ImportResult::euSheets},
        {QStringLiteral("TAPPENZ"), QStringLiteral("TAZON"), &ExportCounts::sickPay, &ImportResult::sickPay},
        {QStringLiteral("Receptek"), QStringLiteral("AAzonosito"), &ExportCounts::prescriptions,
         &ImportResult::prescriptions}};
    return t;
}

// The sheet's identifier and patient, and the patient's ID: the columns
// the import gives new values.
const QString kSheetId = QStringLiteral("Azonosito");
const QString kSheetPatient = QStringLiteral("PaciensID");
const QString kPatientId = QStringLiteral("ID");

const QString kImportedFilesDdl =
    QStringLiteral("CREATE TABLE IF NOT EXISTS main.\"ImportedFiles\" (\"ExportId\" TEXT COLLATE HU PRIMARY KEY, "
                   "\"SourceAzon\" TEXT(10) COLLATE HU, \"Imported\" TEXT COLLATE HU, \"Sheets\" INTEGER)");
const QString kExportMarkDdl =
    QStringLiteral("CREATE TABLE IF NOT EXISTS xchg.\"ExportMark\" (\"ExportId\" TEXT COLLATE HU, "
                   "\"Gepazon\" TEXT(3) COLLATE HU, \"Exported\" TEXT COLLATE HU)");

using data::quoted;

QString qualified(const QString &schema, const QString &table)
{
    return schema + QLatin1Char('.') + quoted(table);
}

QString stamp()
{
    return lum::clock::now().toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Column names of a table, in their order; empty when there is no such table.
QStringList columnsOf(QSqlDatabase d, const QString &schema, const QString &table)
{
    QStringList out;
    QSqlQuery q = data::exec(d, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, quoted(table)));
    while (q.next())
        out << q.value(1).toString();
    return out;
}

bool hasTable(QSqlDatabase d, const QString &schema, const QString &table)
{
    QSqlQuery q = data::exec(
        d,
        QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE").arg(schema),
        {table});
    return q.next();
}

QString columnList(const QStringList &columns, const QString &prefix = QString())
{
    QStringList parts;
    for (const QString &c : columns)
        parts << prefix + quoted(c);
    return parts.join(QStringLiteral(", "));
}

// The columns of a target table paired by name (letter case aside) with those
// of the same table in the file its rows come from. A column is never filled
// from a neighbour, whatever the order or the number of columns on each side.
struct ColumnPairs {
    QStringList target;  // the target's columns that the source has, in the target's order
    QStringList source;  // the source column of each
    QStringList missing; // the target's columns that the source lacks: left empty
    QStringList extra;   // the source's columns that the target lacks: not taken
};

ColumnPairs pairColumns(const QStringList &source, const QStringList &target)
{
    ColumnPairs p;
    for (const QString &t : target) {
        const int i = columnIndex(source, t);
        if (i < 0) {
            p.missing << t;
        } else {
            p.target << t;
            p.source << source[i];
        }
    }
    for (const QString &c : source)
        if (columnIndex(target, c) < 0)
            p.extra << c;
    return p;
}

ColumnPairs pairColumns(QSqlDatabase d, const QString &sourceSchema, const QString &targetSchema, const QString &table)
{
    return pairColumns(columnsOf(d, sourceSchema, table), columnsOf(d, targetSchema, table));
}

qint64 count(QSqlDatabase d, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = data::exec(d, sql, values);
    return q.next() ? q.value(0).toLongLong() : 0;
}

void report(const Progress &progress, int value, int maximum, const QString &label)
{
    if (progress)
        progress(value, maximum, label);
}

// Copies the local rows of a table into the exchange table of that name,
// column to column of the same name.
int copyRows(QSqlDatabase d, const QString &table, const QString &where = QString(), const QVariantList &values = {})
{
    const ColumnPairs c = pairColumns(d, QStringLiteral("main"), QStringLiteral("xchg"), table);
    QSqlQuery q = data::exec(d,
                             QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 %5 ORDER BY rowid")
                                 .arg(qualified(QStringLiteral("xchg"), table), columnList(c.target),
                                      columnList(c.source), qualified(QStringLiteral("main"), table), where),
                             values);
    return q.numRowsAffected();
}

int errorOfSqlite(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL: return 61; // disk full
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return err::PermissionDenied;
    default: return err::PathFileAccess;
    }
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

ExportCounts fillExchangeDatabase(const QString &from, const QString &to, const Progress &progress)
{
    const QString path = data::pathInWorkingFolder(kExchangeFileName);
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("Nem található a(z) %1 állomány!").arg(kExchangeFileName), err::FileNotFound);
    QSqlDatabase d = data::db(DbFile::Lumdata);
    // An older folder's closing sheets get their links before any is
    // carried; a folder another program holds is exported without them.
    lum::sheet::zarasKapcsolatokElokesziteseProba();
    ExportCounts counts;
    const data::Attached xchg(d, QStringLiteral("xchg"), path, data::Attached::Access::ReadWrite);
    {
        // The exchange file's write lock only: lumdata.mdb is read (one state
        // of it), and other programs go on writing it until the commit.
        data::Transaction t(d, data::Transaction::Lock::Deferred);
        int step = 0;
        const auto next = [&] {
            ++step;
            report(progress, step, kExportSteps, QString::number(step));
        };
        for (const QString &table : exchangeTables()) {
            next();
            data::exec(d, QStringLiteral("DELETE FROM %1").arg(qualified(QStringLiteral("xchg"), table)));
            // The exchange file's write lock with its first table emptied (the
            // counters' one row): another program reading the file (its
            // previous backup) is met here, with nothing of the export in
            // memory, not once the export's pages spill.
            if (step == 1)
                data::takeWriteLocks(d);
        }
        next();
        copyRows(d, QStringLiteral("AZONOSIT"));
        next();
        copyRows(d, QStringLiteral("Gepazonosito"));
        next();
        // The lower bound alone can use the index on F_datum; the cut to 11
        // characters decides.
        counts.sheets = copyRows(d, QStringLiteral("BETEG"),
                                 QStringLiteral("WHERE \"F_datum\" >= ? AND substr(\"F_datum\", 1, 11) COLLATE HU >= ? "
                                                "AND substr(\"F_datum\", 1, 11) COLLATE HU <= ?"),
                                 {from, from, to});
        for (const ChildTable &child : childTables()) {
            next();
            const ColumnPairs c = pairColumns(d, QStringLiteral("main"), QStringLiteral("xchg"), child.table);
            // Sheet by sheet in the exported order; each sheet's rows by its index.
            QSqlQuery q =
                data::exec(d, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM xchg.\"BETEG\" b CROSS JOIN %4 c "
                                             "ON c.%5 = b.\"Azonosito\" ORDER BY b.rowid, c.rowid")
                                  .arg(qualified(QStringLiteral("xchg"), child.table), columnList(c.target),
                                       columnList(c.source, QStringLiteral("c.")),
                                       qualified(QStringLiteral("main"), child.table), quoted(child.key)));
            counts.*child.exported = q.numRowsAffected();
        }
        // Which case each exported closing sheet closed (an older exchange
        // file gets the table).
        data::exec(d, lum::sheet::zarasTablaDdl(QStringLiteral("xchg")));
        data::exec(d, QStringLiteral("DELETE FROM xchg.\"TappenzZaras\""));
        if (hasTable(d, QStringLiteral("main"), QStringLiteral("TappenzZaras")))
            data::exec(d, QStringLiteral("INSERT INTO xchg.\"TappenzZaras\" (\"ZaroAzon\", \"TAZON\") "
                                         "SELECT z.\"ZaroAzon\", z.\"TAZON\" FROM xchg.\"BETEG\" b CROSS JOIN "
                                         "main.\"TappenzZaras\" z ON z.\"ZaroAzon\" = TRIM(b.\"Azonosito\") "
                                         "ORDER BY b.rowid"));
        next();
        {
            const ColumnPairs c =
                pairColumns(d, QStringLiteral("main"), QStringLiteral("xchg"), QStringLiteral("Paciensek"));
            // Each patient once, in the order of the first sheet that names it.
            QSqlQuery q = data::exec(
                d, QStringLiteral("INSERT OR IGNORE INTO xchg.\"Paciensek\" (%1) SELECT %2 FROM "
                                  "(SELECT \"PaciensID\" AS id, MIN(rowid) AS first FROM xchg.\"BETEG\" "
                                  "GROUP BY \"PaciensID\") f CROSS JOIN main.\"Paciensek\" p ON p.\"ID\" = f.id "
                                  "ORDER BY f.first")
                       .arg(columnList(c.target), columnList(c.source, QStringLiteral("p."))));
            counts.patients = q.numRowsAffected();
        }
        // The mark by which the importing workstation knows this file again.
        data::exec(d, kExportMarkDdl);
        data::exec(d, QStringLiteral("DELETE FROM xchg.\"ExportMark\""));
        counts.exportId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QVariant gepazon = [&] {
            QSqlQuery q =
                data::exec(d, QStringLiteral("SELECT \"Gepazon\" FROM main.\"Gepazonosito\" ORDER BY rowid LIMIT 1"));
            return q.next() ? q.value(0) : QVariant();
        }();
        data::exec(d,
                   QStringLiteral(
                       "INSERT INTO xchg.\"ExportMark\" (\"ExportId\", \"Gepazon\", \"Exported\") VALUES (?, ?, ?)"),
                   {counts.exportId, gepazon, stamp()});
        t.commit();
    }
    return counts;
}

CopyResult copyDatabaseFile(const QString &sourcePath, const QString &targetPath, const CopyProgress &progress)
{
    CopyResult r;
    r.target = targetPath;
    if (!QFileInfo::exists(sourcePath)) {
        r.error = err::FileNotFound;
        r.reason = QStringLiteral("Nem található a(z) %1 állomány!").arg(sourcePath);
        return r;
    }
    // A copy onto itself would leave an empty file behind: the file is already there.
    if (sameFile(sourcePath, targetPath)) {
        r.sameFile = true;
        return r;
    }
    const QFileInfo target(targetPath);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        r.error = err::PathNotFound;
        r.reason = QStringLiteral("A mappa nem létezik: %1").arg(folder);
        return r;
    }
    if (!QFileInfo(folder).isWritable() || (target.exists() && !target.isWritable())) {
        r.error = err::PermissionDenied;
        r.reason = QStringLiteral("A mappa nem írható: %1").arg(folder);
        return r;
    }
    const QString part = folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    QFile::remove(part);
    // The copy holds patient data: a new file is readable by its owner only;
    // a file it replaces keeps its mode. Made before SQLite opens it, so its
    // journal takes the same mode.
    {
        struct stat former {};
        const bool replaces = ::stat(QFile::encodeName(targetPath).constData(), &former) == 0;
        QFile created(part);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
            || (replaces && ::fchmod(created.handle(), former.st_mode & 07777) != 0)) {
            r.error = err::errorNumberFor(created.error(), part);
            r.reason = created.errorString();
            created.remove();
            return r;
        }
    }

    sqlite3 *src = nullptr;
    sqlite3 *dst = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(sourcePath).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        // A lock of another program is waited for with the window kept alive.
        data::waitForLocks(src);
        rc = sqlite3_open_v2(QFile::encodeName(part).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    }
    if (rc == SQLITE_OK) {
        if (sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main")) {
            // One read transaction of the source over all the steps: the copy
            // is one state of it, and a progress can be told between steps.
            rc = sqlite3_exec(src, "BEGIN; SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
            while (rc == SQLITE_OK) {
                rc = sqlite3_backup_step(b, kBackupPagesPerStep);
                if (progress) {
                    const int total = sqlite3_backup_pagecount(b);
                    progress(total - sqlite3_backup_remaining(b), total);
                }
            }
            const int finish = sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = finish;
        } else {
            rc = sqlite3_errcode(dst);
        }
    }
    if (rc != SQLITE_OK) {
        r.error = errorOfSqlite(rc);
        // In the user's words: never SQLite's English text.
        r.reason = data::userReason(data::sqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc))));
    }
    sqlite3_close(dst);
    data::forgetLockWait(src);
    sqlite3_close(src);
    // The copy's own file is new: a file in use is the source.
    if (const int code = rc & 0xff; (code == SQLITE_BUSY || code == SQLITE_LOCKED) && heldDatabase({sourcePath}) == sourcePath) {
        r.inUse = true;
        r.reason = inUseTextFor(sourcePath);
    }
    if (r.error != 0) {
        QFile::remove(part);
        return r;
    }
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(targetPath).constData()) != 0) {
        const int e = errno;
        r.error = err::fromErrno(e);
        r.reason = QString::fromLocal8Bit(std::strerror(e));
        QFile::remove(part);
    }
    return r;
}

QString heldDatabase(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        // The write lock's last step waits for every reader to let go, so
        // any lock another program holds refuses it; no file is made.
        sqlite3 *probe = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &probe, SQLITE_OPEN_READWRITE, nullptr);
        const char *take = "BEGIN EXCLUSIVE";
        if (rc != SQLITE_OK) {
            // A file this program may only read: held where it cannot be read.
            sqlite3_close(probe);
            probe = nullptr;
            rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &probe, SQLITE_OPEN_READONLY, nullptr);
            take = "BEGIN; SELECT COUNT(*) FROM sqlite_schema";
        }
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(probe, 0);
            rc = sqlite3_exec(probe, take, nullptr, nullptr, nullptr);
            sqlite3_exec(probe, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_close(probe);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            return path;
    }
    return {};
}

QString inUseTextFor(const QString &path)
{
    return QStringLiteral("A(z) %1 adatbázist egy másik program használja, próbálja újra később!")
        .arg(QDir::toNativeSeparators(path));
}

QString reasonNamingHeld(const DbError &error, const QStringList &paths)
{
    if (data::isInUse(error))
        if (const QString held = heldDatabase(paths); !held.isEmpty())
            return inUseTextFor(held);
    return data::userReason(error);
}

CopyResult copyExchangeFile(const QString &folder, const CopyProgress &progress)
{
    return copyDatabaseFile(data::pathInWorkingFolder(kExchangeFileName),
                            QDir(folder).absoluteFilePath(kExchangeFileName), progress);
}

QString dailyBackupPath(const QString &base, const QDate &day)
{
    return QDir::cleanPath(base + QLatin1Char('/') + kBackupFolderName + QLatin1Char('/')
                           + day.toString(QStringLiteral("yyyyMMdd")));
}

BackupFolder prepareBackupFolder(const QString &proposed)
{
    BackupFolder out;
    const QString base = QDir::cleanPath(proposed);
    // A backup already made today keeps its folder; this one gets the next.
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + QStringLiteral("_%1").arg(n);
        if (!QFileInfo::exists(QDir(candidate).filePath(kExchangeFileName))) {
            out.path = candidate;
            break;
        }
    }
    if (QFileInfo(out.path).isDir())
        return out;
    // The folders this run makes, deepest first, so that a failed backup
    // removes them again.
    for (QString folder = out.path; !QFileInfo::exists(folder) && folder != QFileInfo(folder).absolutePath();
         folder = QFileInfo(folder).absolutePath())
        out.created << folder;
    if (!QDir().mkpath(out.path)) {
        discardBackupFolder(out);
        out.created.clear();
        // The nearest existing ancestor tells a read-only place from a bad path.
        QString existing = QFileInfo(out.path).absolutePath();
        while (!QFileInfo(existing).exists() && existing != QFileInfo(existing).absolutePath())
            existing = QFileInfo(existing).absolutePath();
        const QFileInfo info(existing);
        out.error = info.isDir() && !info.isWritable() ? int(err::PermissionDenied) : int(err::PathNotFound);
        out.reason = QStringLiteral("A mappa nem hozható létre: %1").arg(out.path);
    }
    return out;
}

void discardBackupFolder(const BackupFolder &folder)
{
    for (const QString &made : folder.created)
        if (QFileInfo(made).isDir())
            QDir().rmdir(made); // only while empty: nothing but what this run made is removed
}

namespace {

// The import's run, once every check has passed.
class Importer {
public:
    Importer(QSqlDatabase d, const Progress &progress, ImportResult &result)
        : m_db(d), m_progress(progress), m_r(result)
    {
    }

    void run(const QString &gepazon, qint64 firstNumber, const QString &exportId, const QString &sourceAzon)
    {
        m_gepazon = gepazon;
        // An older folder gets the links of its own sheets before any arrives.
        lum::sheet::zarasKapcsolatokElokeszitese();
        lum::sheet::ErkezettLapok arriving;
        arriving.utolsoLap = count(m_db, QStringLiteral("SELECT MAX(rowid) FROM main.\"BETEG\""));
        arriving.utolsoEset = count(m_db, QStringLiteral("SELECT MAX(rowid) FROM main.\"TAPPENZ\""));
        data::exec(m_db, kImportedFilesDdl);
        data::exec(m_db, QStringLiteral("DROP TABLE IF EXISTS temp.\"ImportIdMap\""));
        data::exec(m_db, QStringLiteral(
                             "CREATE TEMP TABLE \"ImportIdMap\" (\"Old\" TEXT COLLATE HU PRIMARY KEY, \"New\" TEXT)"));
        data::exec(m_db, QStringLiteral("DROP TABLE IF EXISTS temp.\"ImportSheetMap\""));
        data::exec(m_db, QStringLiteral("CREATE TEMP TABLE \"ImportSheetMap\" (\"SrcRow\" INTEGER PRIMARY KEY, "
                                        "\"New\" TEXT, \"Patient\" INTEGER)"));
        importSheets(firstNumber);
        for (const ChildTable &child : childTables())
            importChild(child);
        arriving.idegenZarasok = importClosingLinks();
        // The closing sheets that came without a link (from an older
        // workstation) get theirs worked out here, from what arrived with
        // them.
        lum::sheet::erkezettLapokKapcsolatai(m_db, arriving);
        storeCounters();
        data::exec(m_db,
                   QStringLiteral(
                       "INSERT INTO main.\"ImportedFiles\" (\"ExportId\", \"SourceAzon\", \"Imported\", \"Sheets\") "
                       "VALUES (?, ?, ?, ?)"),
                   {exportId, sourceAzon, stamp(), m_r.sheets});
        data::exec(m_db, QStringLiteral("DROP TABLE temp.\"ImportIdMap\""));
        data::exec(m_db, QStringLiteral("DROP TABLE temp.\"ImportSheetMap\""));
    }

private:
    QString idOf(qint64 number) const { return m_gepazon + QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0')); }

    // The patient of a source sheet: found by the sheet's identifier (any
    // type), or the source patient added under a new ID (once per source
    // patient), or none (0).
    qint64 patientFor(const QString &taj, const QVariant &sourcePatient, QSqlQuery *findSource,
                      QSqlQuery *insertPatient)
    {
        const QString key = lookup::identifierKey(taj);
        if (lookup::namesPatient(taj)) {
            if (const auto it = m_byTaj.constFind(key); it != m_byTaj.constEnd())
                return *it;
            if (const std::optional<qint64> id =
                    lookup::patientByIdentifier(m_db, QStringLiteral("main.\"Paciensek\""), taj)) {
                m_byTaj.insert(key, *id);
                return *id;
            }
        }
        const qint64 sourceId = sourcePatient.toLongLong();
        if (const auto it = m_bySourceId.constFind(sourceId); !sourcePatient.isNull() && it != m_bySourceId.constEnd())
            return *it;
        if (!findSource || sourcePatient.isNull())
            return 0;
        findSource->addBindValue(sourcePatient);
        data::exec(*findSource);
        if (!findSource->next()) {
            findSource->finish();
            return 0;
        }
        const qint64 id = ++m_nextPatient;
        insertPatient->addBindValue(id);
        // The values follow the placeholder in the first place.
        for (int i = 1; i <= m_patientValues; ++i)
            insertPatient->addBindValue(findSource->value(i));
        const QString patientTaj =
            m_patientTajColumn >= 0 ? textOf(findSource->value(m_patientTajColumn + 1)) : QString();
        findSource->finish();
        data::exec(*insertPatient);
        ++m_r.patientsAdded;
        m_bySourceId.insert(sourceId, id);
        // The first patient of its identifier when no patient had it; one
        // added under another identifier is found through the table.
        if (lookup::namesPatient(taj) && lookup::identifierKey(patientTaj) == key)
            m_byTaj.insert(key, id);
        return id;
    }

    // Lists the source's columns that the target has no place for (those
    // holding values) and the target's columns the source lacks, which stay
    // empty. Only for a table of which rows were taken.
    void reportColumns(const QString &table, const ColumnPairs &columns, const QStringList &alwaysSet = {})
    {
        for (const QString &column : columns.missing)
            if (columnIndex(alwaysSet, column) < 0)
                m_r.notTaken
                    << QStringLiteral("%1.%2: nincs ilyen oszlop a forrásban, üresen maradt.").arg(table, column);
        for (const QString &column : columns.extra) {
            const qint64 values = count(m_db, QStringLiteral("SELECT COUNT(%1) FROM %2")
                                                  .arg(quoted(column), qualified(QStringLiteral("src"), table)));
            if (values > 0)
                m_r.notTaken << QStringLiteral("%1.%2: %3 érték nem került át (nincs ilyen oszlop).")
                                    .arg(table, column)
                                    .arg(values);
        }
    }

    void importSheets(qint64 firstNumber)
    {
        const QStringList src = columnsOf(m_db, QStringLiteral("src"), QStringLiteral("BETEG"));
        const ColumnPairs sheetColumns =
            pairColumns(src, columnsOf(m_db, QStringLiteral("main"), QStringLiteral("BETEG")));
        const int idColumn = columnIndex(src, kSheetId);
        const int patientColumn = columnIndex(src, kSheetPatient);
        const int tajColumn = columnIndex(src, QStringLiteral("Szem_szam"));
        if (idColumn < 0)
            throw DbError(QStringLiteral("A BETEG tábla oszlopai hiányoznak."));
        const int total = int(count(m_db, QStringLiteral("SELECT COUNT(*) FROM src.\"BETEG\"")));
        report(m_progress, 0, total, QStringLiteral("Beteg"));
        if (total == 0)
            return;

        m_nextPatient =
            std::max(count(m_db, QStringLiteral("SELECT \"UTPaciens\" FROM main.\"Utolsok\" ORDER BY rowid LIMIT 1")),
                     count(m_db, QStringLiteral("SELECT MAX(\"ID\") FROM main.\"Paciensek\"")));

        // A new patient: the source patient's columns by name, under a new ID.
        const QStringList srcPatient = hasTable(m_db, QStringLiteral("src"), QStringLiteral("Paciensek"))
                                           ? columnsOf(m_db, QStringLiteral("src"), QStringLiteral("Paciensek"))
                                           : QStringList();
        ColumnPairs patientColumns =
            pairColumns(srcPatient, columnsOf(m_db, QStringLiteral("main"), QStringLiteral("Paciensek")));
        if (const int id = columnIndex(patientColumns.target, kPatientId); id >= 0) {
            patientColumns.target.removeAt(id);
            patientColumns.source.removeAt(id);
        }
        std::optional<QSqlQuery> findSource, insertPatient;
        if (const int sourceId = columnIndex(srcPatient, kPatientId); sourceId >= 0) {
            findSource.emplace(m_db);
            findSource->setForwardOnly(true);
            QStringList read = patientColumns.source;
            m_patientTajColumn = columnIndex(read, QStringLiteral("TAJ"));
            if (const int taj = columnIndex(srcPatient, QStringLiteral("TAJ")); m_patientTajColumn < 0 && taj >= 0) {
                m_patientTajColumn = int(read.size());
                read << srcPatient[taj];
            }
            // The first row in stored order through the index: an ORDER BY
            // rowid would let the planner walk the whole table instead.
            prepare(*findSource, QStringLiteral("SELECT NULL%1%2 FROM src.\"Paciensek\" WHERE rowid = "
                                                "(SELECT MIN(rowid) FROM src.\"Paciensek\" WHERE %3 = ?)")
                                     .arg(read.isEmpty() ? QString() : QStringLiteral(", "), columnList(read),
                                          quoted(srcPatient[sourceId])));
            insertPatient.emplace(m_db);
            prepare(*insertPatient, QStringLiteral("INSERT INTO main.\"Paciensek\" (%1) VALUES (%2)")
                                        .arg(columnList(QStringList{kPatientId} + patientColumns.target),
                                             placeholders(int(patientColumns.target.size()) + 1)));
            m_patientValues = int(patientColumns.target.size());
        }
        QSqlQuery taken(m_db);
        taken.setForwardOnly(true);
        prepare(taken, QStringLiteral("SELECT 1 FROM main.\"BETEG\" WHERE \"Azonosito\" = ? LIMIT 1"));
        // Each source sheet's new identifier and patient, by its row; the sheets
        // are copied in one statement after the loop.
        QSqlQuery insertSheet(m_db);
        prepare(insertSheet, QStringLiteral("INSERT INTO temp.\"ImportSheetMap\" (\"SrcRow\", \"New\", \"Patient\") "
                                            "VALUES (?, ?, ?)"));
        QSqlQuery insertMap(m_db);
        prepare(insertMap,
                QStringLiteral("INSERT OR IGNORE INTO temp.\"ImportIdMap\" (\"Old\", \"New\") VALUES (?, ?)"));

        const auto columnOrNull = [&](int column) {
            return column >= 0 ? quoted(src[column]) : QStringLiteral("NULL");
        };
        QSqlQuery rows(m_db);
        rows.setForwardOnly(true);
        prepare(rows, QStringLiteral("SELECT rowid, %1, %2, %3 FROM src.\"BETEG\" ORDER BY rowid")
                          .arg(quoted(src[idColumn]), columnOrNull(patientColumn), columnOrNull(tajColumn)));
        data::exec(rows);
        int withoutPatient = 0;
        int repeatedKeys = 0;
        qint64 number = firstNumber;
        bool first = true;
        int done = 0;
        while (rows.next()) {
            // The first identifier moves past every one in use; the ones after
            // it are checked one by one (a sheet under another letter case).
            QString id;
            if (first) {
                id = lum::sheet::szabadAzonosito(m_gepazon, number);
                if (!id.isEmpty())
                    number = id.mid(m_gepazon.size()).toLongLong();
                first = false;
            } else {
                for (++number; number <= kLastNumber; ++number) {
                    taken.addBindValue(idOf(number));
                    data::exec(taken);
                    const bool used = taken.next();
                    taken.finish();
                    if (!used)
                        break;
                }
                if (number <= kLastNumber)
                    id = idOf(number);
            }
            if (id.isEmpty())
                throw DbError(QStringLiteral("Elfogyott az adatlap-azonosítók sorszáma!"));

            const QVariant sourceId = rows.value(1);
            const QVariant sourcePatient = rows.value(2);
            const qint64 patient = patientFor(textOf(rows.value(3)), sourcePatient, findSource ? &*findSource : nullptr,
                                              insertPatient ? &*insertPatient : nullptr);
            if (patient == 0 && !(sourcePatient.isNull() || sourcePatient.toLongLong() == 0))
                ++withoutPatient;

            insertSheet.addBindValue(rows.value(0));
            insertSheet.addBindValue(id);
            insertSheet.addBindValue(patient);
            data::exec(insertSheet);

            insertMap.addBindValue(sourceId);
            insertMap.addBindValue(id);
            data::exec(insertMap);
            if (insertMap.numRowsAffected() == 0)
                ++repeatedKeys;

            if (m_r.firstId.isEmpty())
                m_r.firstId = id;
            m_r.lastId = id;
            ++m_r.sheets;
            report(m_progress, ++done, total, QStringLiteral("Beteg"));
        }
        if (withoutPatient > 0)
            m_r.notTaken
                << QStringLiteral(
                       "%1 adatlap páciense (a forrásban nincs ilyen páciens): az adatlap páciens nélkül került át.")
                       .arg(withoutPatient);
        if (repeatedKeys > 0)
            m_r.notTaken
                << QStringLiteral(
                       "%1 adatlap azonosítója ismétlődik a forrásban; a hozzájuk tartozó sorok az elsőhöz kerültek.")
                       .arg(repeatedKeys);
        // The new identifier and patient, then every other column by its name.
        QStringList into = {kSheetId, kSheetPatient};
        QStringList select = {QStringLiteral("s.\"New\""), QStringLiteral("s.\"Patient\"")};
        for (int i = 0; i < sheetColumns.target.size(); ++i) {
            if (columnIndex(into, sheetColumns.target[i]) >= 0)
                continue;
            into << sheetColumns.target[i];
            select << QStringLiteral("b.") + quoted(sheetColumns.source[i]);
        }
        data::exec(m_db, QStringLiteral("INSERT INTO main.\"BETEG\" (%1) SELECT %2 "
                                        "FROM temp.\"ImportSheetMap\" s CROSS JOIN src.\"BETEG\" b "
                                        "ON b.rowid = s.\"SrcRow\" ORDER BY s.\"SrcRow\"")
                             .arg(columnList(into), select.join(QStringLiteral(", "))));
        reportColumns(QStringLiteral("BETEG"), sheetColumns, {kSheetId});
        if (m_r.patientsAdded > 0)
            reportColumns(QStringLiteral("Paciensek"), patientColumns);
    }

    void importChild(const ChildTable &child)
    {
        if (!hasTable(m_db, QStringLiteral("src"), child.table)) {
            m_r.notTaken << QStringLiteral("A forrásban nincs %1 tábla.").arg(child.table);
            return;
        }
        const ColumnPairs columns = pairColumns(m_db, QStringLiteral("src"), QStringLiteral("main"), child.table);
        const int key = columnIndex(columns.target, child.key);
        const int total = int(
            count(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(qualified(QStringLiteral("src"), child.table))));
        report(m_progress, 0, total, child.table);
        if (total == 0)
            return;
        if (key < 0) {
            m_r.notTaken << QStringLiteral("%1: %2 sor nem került át (nincs %3 oszlop).")
                                .arg(child.table)
                                .arg(total)
                                .arg(child.key);
            return;
        }
        const QString sourceKey = quoted(columns.source[key]);
        QStringList select;
        for (int i = 0; i < columns.source.size(); ++i)
            select << (i == key ? QStringLiteral("m.\"New\"") : QStringLiteral("c.") + quoted(columns.source[i]));
        QSqlQuery q = data::exec(
            m_db,
            QStringLiteral("INSERT OR IGNORE INTO %1 (%2) SELECT %3 FROM %4 c CROSS JOIN temp.\"ImportIdMap\" m "
                           "ON m.\"Old\" = c.%5 ORDER BY c.rowid")
                .arg(qualified(QStringLiteral("main"), child.table), columnList(columns.target),
                     select.join(QStringLiteral(", ")), qualified(QStringLiteral("src"), child.table), sourceKey));
        const int inserted = q.numRowsAffected();
        const qint64 matched = count(
            m_db,
            QStringLiteral(
                "SELECT COUNT(*) FROM %1 c WHERE EXISTS (SELECT 1 FROM temp.\"ImportIdMap\" m WHERE m.\"Old\" = c.%2)")
                .arg(qualified(QStringLiteral("src"), child.table), sourceKey));
        if (total > matched)
            m_r.notTaken << QStringLiteral("%1: %2 sor nem bemásolt adatlaphoz tartozik, kimaradt.")
                                .arg(child.table)
                                .arg(total - matched);
        if (matched > inserted)
            m_r.notTaken << QStringLiteral("%1: %2 sor ismétlődő kulcs miatt kimaradt.")
                                .arg(child.table)
                                .arg(matched - inserted);
        if (inserted > 0)
            reportColumns(child.table, columns);
        m_r.*child.imported = inserted;
        report(m_progress, total, total, child.table);
    }

    // The links of the closing sheets, under the new identifiers of both the
    // closing sheet and the sheet that opened the case it closed. Returns the
    // arriving sheets whose link names a case this file does not carry: they
    // closed a case that is not here, so they get no link (never "closed
    // nothing", which a later case of their patient here would take for
    // theirs).
    QStringList importClosingLinks()
    {
        const QString table = QStringLiteral("TappenzZaras");
        if (!hasTable(m_db, QStringLiteral("src"), table))
            return {}; // a file of an older workstation
        const QStringList columns = columnsOf(m_db, QStringLiteral("src"), table);
        const int sheet = columnIndex(columns, QStringLiteral("ZaroAzon"));
        const int closed = columnIndex(columns, QStringLiteral("TAZON"));
        if (sheet < 0 || closed < 0)
            return {};
        // The case arrived when the sheet that opened it did and its row came.
        const QString arrivedCase =
            QStringLiteral("c.\"New\" IS NOT NULL AND EXISTS (SELECT 1 FROM main.\"TAPPENZ\" t WHERE t.\"TAZON\" = "
                           "c.\"New\")");
        const QString links = QStringLiteral("FROM src.\"TappenzZaras\" z "
                                             "CROSS JOIN temp.\"ImportIdMap\" m ON m.\"Old\" = z.%1 "
                                             "LEFT JOIN temp.\"ImportIdMap\" c ON c.\"Old\" = z.%2 ")
                                  .arg(quoted(columns[sheet]), quoted(columns[closed]));
        data::exec(m_db, QStringLiteral("INSERT OR REPLACE INTO main.\"TappenzZaras\" (\"ZaroAzon\", \"TAZON\") "
                                        "SELECT m.\"New\", c.\"New\" %1 WHERE z.%2 IS NULL OR (%3) ORDER BY z.rowid")
                             .arg(links, quoted(columns[closed]), arrivedCase));
        QStringList elsewhere;
        QSqlQuery q = data::exec(m_db, QStringLiteral("SELECT m.\"New\" %1 WHERE z.%2 IS NOT NULL AND NOT (%3)")
                                           .arg(links, quoted(columns[closed]), arrivedCase));
        while (q.next())
            elsewhere << q.value(0).toString();
        return elsewhere;
    }

    // The counters only ever go up.
    void storeCounters()
    {
        if (!m_r.lastId.isEmpty()) {
            QSqlQuery q = data::exec(m_db,
                                     QStringLiteral("UPDATE main.\"AZONOSIT\" SET \"End_azon\" = ? WHERE rowid = "
                                                    "(SELECT MIN(rowid) FROM main.\"AZONOSIT\")"),
                                     {m_r.lastId});
            if (q.numRowsAffected() == 0)
                data::exec(m_db,
                           QStringLiteral("INSERT INTO main.\"AZONOSIT\" (\"End_azon\", \"Tp_naplo\") VALUES (?, 0)"),
                           {m_r.lastId});
        }
        if (m_r.patientsAdded > 0) {
            if (count(m_db, QStringLiteral("SELECT COUNT(*) FROM main.\"Utolsok\"")) == 0)
                data::exec(m_db, QStringLiteral("INSERT INTO main.\"Utolsok\" (\"UTPaciens\") VALUES (?)"),
                           {m_nextPatient});
            else
                data::exec(
                    m_db,
                    QStringLiteral(
                        "UPDATE main.\"Utolsok\" SET \"UTPaciens\" = ? WHERE rowid = "
                        "(SELECT MIN(rowid) FROM main.\"Utolsok\") AND (\"UTPaciens\" IS NULL OR \"UTPaciens\" < ?)"),
                    {m_nextPatient, m_nextPatient});
        }
    }

    static QString placeholders(int n)
    {
        QStringList p;
        for (int i = 0; i < n; ++i)
            p << QStringLiteral("?");
        return p.join(QStringLiteral(", "));
    }

    static void prepare(QSqlQuery &q, const QString &sql)
    {
        if (!q.prepare(sql))
            throw data::sqlError(q.lastError(), sql);
    }

    static constexpr qint64 kLastNumber = 9999999;

    QSqlDatabase m_db;
    const Progress &m_progress;
    ImportResult &m_r;
    QString m_gepazon;
    qint64 m_nextPatient = 0;
    int m_patientValues = 0;     // the source patient's columns copied into a new patient
    int m_patientTajColumn = -1; // the source patient's TAJ among the values read
    QHash<QString, qint64> m_byTaj;
    QHash<qint64, qint64> m_bySourceId;
};

// The mark of an exchange file: the identifier its export wrote, or, for a
// file without one, a digest of its workstation mark and sheet identifiers.
QString exportIdOf(QSqlDatabase d, const QString &sourceAzon)
{
    if (hasTable(d, QStringLiteral("src"), QStringLiteral("ExportMark"))) {
        QSqlQuery q =
            data::exec(d, QStringLiteral("SELECT \"ExportId\" FROM src.\"ExportMark\" ORDER BY rowid LIMIT 1"));
        if (q.next() && !textOf(q.value(0)).trimmed().isEmpty())
            return q.value(0).toString();
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(sourceAzon.toUtf8());
    QSqlQuery q = data::exec(d, QStringLiteral("SELECT \"Azonosito\" FROM src.\"BETEG\" ORDER BY rowid"));
    while (q.next()) {
        hash.addData(QByteArrayView("\n"));
        hash.addData(textOf(q.value(0)).toUtf8());
    }
    return QStringLiteral("digest:") + QString::fromLatin1(hash.result().toHex());
}

ImportResult refused(ImportResult::End end, const QString &message)
{
    ImportResult r;
    r.end = end;
    r.message = message;
    return r;
}

// An exchange file of the earlier Windows program, an Access file, read
// through the Access reader into a file of this program's format (its tables
// and columns as the source names them, each value fitted to the local
// column of that name), which is then imported as any other. Returns why it
// could not be read; empty on success.
QString stageAccessFile(const QString &accessFile, const QString &staged)
{
    try {
        const std::unique_ptr<SourceDb> source = openAccessSource(accessFile);
        QSqlDatabase local = data::db(DbFile::Lumdata);
        QString schema;
        for (const QString &table : source->tables()) {
            QHash<QString, QString> localTypes;
            QSqlQuery q = data::exec(local, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
            while (q.next())
                localTypes.insert(q.value(0).toString().toLower(), q.value(1).toString());
            QStringList columns;
            for (const QString &column : source->columns(table))
                columns << (quoted(column) + QLatin1Char(' ') + localTypes.value(column.toLower())).trimmed();
            schema += QStringLiteral("CREATE TABLE %1 (%2);\n").arg(quoted(table), columns.join(QStringLiteral(", ")));
        }
        const ConversionReport copied = copyIntoSchema(*source, schema, staged);
        return copied.error;
    } catch (const SourceError &e) {
        return e.text();
    } catch (const DbError &e) {
        return data::userReason(e);
    }
}

// The import from an SQLite file; shownFile names it in the messages.
ImportResult importDatabaseFile(const QString &databaseFile, const QString &shownFile, const Progress &progress)
{
    QSqlDatabase d = data::db(DbFile::Lumdata);
    const QString sheetsFile = data::pathInWorkingFolder(data::fileName(DbFile::Lumdata));
    // A file another program holds is named, whichever it is: this
    // workstation's sheets, which the import writes, or the file it reads.
    const auto heldMessage = [&](const DbError &e, const QString &failure) -> std::optional<ImportResult> {
        if (!data::isInUse(e))
            return std::nullopt;
        const QString held = heldDatabase({sheetsFile, databaseFile});
        if (held.isEmpty())
            return std::nullopt;
        const bool source = held == databaseFile;
        return refused(source ? ImportResult::End::Unreadable : ImportResult::End::Failed,
                       (source ? QStringLiteral("A(z) %1 állomány nem olvasható!").arg(shownFile) : failure)
                           + QStringLiteral("\r\n") + inUseTextFor(source ? shownFile : held));
    };
    const QString importFailed = QStringLiteral("Hiba történt az összemásolás során, az adatok nem változtak!");
    std::optional<data::Attached> source;
    try {
        source.emplace(d, QStringLiteral("src"), databaseFile, data::Attached::Access::ReadOnly);
        count(d, QStringLiteral("SELECT COUNT(*) FROM src.sqlite_master"));
    } catch (const DbError &e) {
        source.reset();
        if (const std::optional<ImportResult> held = heldMessage(e, importFailed))
            return *held;
        return refused(ImportResult::End::Unreadable,
                       QStringLiteral("A(z) %1 állomány nem olvasható!\r\n%2").arg(shownFile, data::userReason(e)));
    }
    try {
        // Without its sheets' identifiers nothing could follow a sheet.
        if (!hasTable(d, QStringLiteral("src"), QStringLiteral("AZONOSIT"))
            || !hasTable(d, QStringLiteral("src"), QStringLiteral("BETEG"))
            || columnIndex(columnsOf(d, QStringLiteral("src"), QStringLiteral("BETEG")), kSheetId) < 0)
            return refused(ImportResult::End::Unreadable,
                           QStringLiteral("A(z) %1 nem összemásolandó állomány!").arg(shownFile));

        // The checks, before anything is written.
        QString sourceAzon;
        {
            QSqlQuery q =
                data::exec(d, QStringLiteral("SELECT \"End_azon\" FROM src.\"AZONOSIT\" ORDER BY rowid LIMIT 1"));
            if (q.next())
                sourceAzon = textOf(q.value(0));
        }
        if (sourceAzon.trimmed().isEmpty())
            return refused(ImportResult::End::NoSourceMark,
                           QStringLiteral("Kritikus hiba: a forrásban nincs gépezonosító megjelölve!"));
        QString localAzon, gepazon;
        {
            QSqlQuery q =
                data::exec(d, QStringLiteral("SELECT \"End_azon\" FROM main.\"AZONOSIT\" ORDER BY rowid LIMIT 1"));
            if (q.next())
                localAzon = textOf(q.value(0));
        }
        {
            QSqlQuery q =
                data::exec(d, QStringLiteral("SELECT \"Gepazon\" FROM main.\"Gepazonosito\" ORDER BY rowid LIMIT 1"));
            if (q.next())
                gepazon = textOf(q.value(0));
        }
        const QString sourceMark = sourceAzon.left(3);
        if ((!localAzon.isEmpty() && sourceMark == localAzon.left(3)) || sourceMark == gepazon)
            return refused(ImportResult::End::SameWorkstation,
                           QStringLiteral("A gépazonosítók megegyeznek! Az összemásolás nem hajtható végre!"));
        // Sheets without this workstation's identifier in front would break
        // every later identifier: refused before any sheet is written.
        const lum::sheet::Azonosito next = lum::sheet::kovetkezoAzonosito(gepazon, localAzon);
        if (!next.hiba.isEmpty())
            return refused(ImportResult::End::NoWorkstation, next.hiba);

        const QString exportId = exportIdOf(d, sourceAzon);
        if (hasTable(d, QStringLiteral("main"), QStringLiteral("ImportedFiles"))) {
            QSqlQuery q =
                data::exec(d, QStringLiteral("SELECT \"Imported\" FROM main.\"ImportedFiles\" WHERE \"ExportId\" = ?"),
                           {exportId});
            if (q.next())
                return refused(ImportResult::End::AlreadyImported,
                               QStringLiteral("Ezt az állományt %1 már bemásolták! Az összemásolás nem hajtható végre!")
                                   .arg(textOf(q.value(0)).trimmed()));
        }

        ImportResult r;
        try {
            data::Transaction t(d);
            Importer(d, progress, r).run(gepazon, next.szamlalo, exportId, sourceAzon);
            t.commit();
        } catch (const DbError &e) {
            if (const std::optional<ImportResult> held = heldMessage(e, importFailed))
                return *held;
            return refused(ImportResult::End::Failed, importFailed + QStringLiteral("\r\n") + data::userReason(e));
        }
        return r;
    } catch (const DbError &e) {
        if (const std::optional<ImportResult> held = heldMessage(e, importFailed))
            return *held;
        return refused(ImportResult::End::Unreadable,
                       QStringLiteral("A(z) %1 állomány nem olvasható!\r\n%2").arg(shownFile, data::userReason(e)));
    }
}

} // namespace

ImportResult importExchangeFile(const QString &sourceFile, const Progress &progress)
{
    const QFileInfo file(sourceFile);
    // No folder at all (a cancelled picker) names the file alone.
    if (sourceFile.trimmed().isEmpty() || !file.isFile())
        return refused(ImportResult::End::Unreadable,
                       QStringLiteral("Nem található a(z) %1 állomány!")
                           .arg(sourceFile.trimmed().isEmpty() ? kExchangeFileName : sourceFile));
    const QString path = file.absoluteFilePath();
    if (!isAccessFile(path))
        return importDatabaseFile(path, path, progress);
    // The staged copy holds patient data: in a folder of its own, readable
    // by this user only, removed with it.
    const QTemporaryDir staging;
    const QString staged = QDir(staging.path()).filePath(kExchangeFileName);
    const QString error = staging.isValid() ? stageAccessFile(path, staged) : staging.errorString();
    if (!error.isEmpty())
        return refused(ImportResult::End::Unreadable,
                       QStringLiteral("A(z) %1 állomány nem olvasható!\r\n%2").arg(path, error));
    return importDatabaseFile(staged, path, progress);
}

QString importDoneText(const ImportResult &result)
{
    QString text = QStringLiteral("Összemásolás kész!");
    if (!result.notTaken.isEmpty())
        text += QStringLiteral("\r\n\r\nNem került át:\r\n") + result.notTaken.join(QStringLiteral("\r\n"));
    return text;
}

} // namespace lum::exchange
