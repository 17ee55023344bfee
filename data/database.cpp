#include "data/database.h"

#include "data/attached.h"
#include "data/collation.h"
#include "data/progress.h"
#include "data/rowids.h"
#include "data/sqlerror.h"
#include "platform/fileerrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlResult>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace lum::data {
namespace {

QString &folderValue()
{
    static QString folder;
    return folder;
}

// Prepared statements per connection name, dropped with the connection.
std::map<QString, QHash<QString, std::shared_ptr<QSqlQuery>>> &statementCache()
{
    static std::map<QString, QHash<QString, std::shared_ptr<QSqlQuery>>> cache;
    return cache;
}

// A write that fires a trigger (the kept row counts of lumdata.mdb) keeps a
// statement journal; in memory it costs nothing, in a temporary file it made
// every row of a long transaction several system calls. Only the statement
// journals are kept in memory, whatever their size: the temporary store stays
// SQLite's default, so a sort of millions of rows and the grids' temporary
// lists spill to a file instead of holding everything in memory. SQLite takes
// this setting only before its first connection, hence at load.
[[maybe_unused]] const bool kStatementJournalsInMemory = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1) == SQLITE_OK;
// A large sort holds at least this many pages in memory per sorting thread
// before it writes a sorted part out. SQLite's 250 made 4 MB of our 16 KB
// pages, twice the cache size that bounds it otherwise, on each of four
// threads; 64 keeps the 1 MB that 250 pages of 4 KB were.
[[maybe_unused]] const bool kSortPartPages = sqlite3_config(SQLITE_CONFIG_PMASZ, 64u) == SQLITE_OK;
// SQLite counts the memory it allocates under one lock of the whole process,
// taken at every allocation: the program never asks for the count, and a
// helper thread reading a year's rows spent a fifth of its time on that lock.
[[maybe_unused]] const bool kNoMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

void registerOn(const QSqlDatabase &database)
{
    if (sqlite3 *h = handleOf(database))
        registerSqliteFunctions(h);
}

sqlite3 *handleOfDriver(const QSqlDriver *driver)
{
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(handle.constData());
    return nullptr;
}

QString resourceText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("missing resource %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

QSqlDatabase openExisting(const QString &path, const QString &name)
{
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("Nem található a(z) %1 állomány!").arg(QFileInfo(path).fileName()), 53);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // mode=rw: never create a file that is not there.
    database.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
                             + QStringLiteral("?mode=rw"));
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!database.open()) {
        const QString text = database.lastError().text();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        // The driver's text is English: it goes to the log, the user reads
        // which file could not be opened.
        throw DbError(text, 75, QStringLiteral("A(z) %1 állomány nem nyitható meg!").arg(QFileInfo(path).fileName()));
    }
    registerOn(database);
    // Our own wait for another program's lock in place of the driver's
    // busy time-out: the windows stay alive while it lasts (progress.h).
    waitForLocks(handleOf(database));
    QSqlQuery pragma(database);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // A sort too large for memory (a year's lists, a grid sorted on a column
    // without an index) sorts and merges its parts on helper threads: a year's
    // five million intervention lines in four fifths of the time on two cores,
    // about half on four or more, for a few megabytes. The HU collation they
    // call is reentrant.
    const int cores = QThread::idealThreadCount();
    pragma.exec(QStringLiteral("PRAGMA threads = %1").arg(cores > 1 ? std::min(cores, 4) : 0));
    return database;
}

// The statements of a schema that create a (not unique) index, by the
// index's name.
std::vector<std::pair<QString, QString>> indexStatements(const QString &schema)
{
    static const QRegularExpression createIndex(QStringLiteral(R"re(^\s*CREATE\s+INDEX\s+"([^"]+)"[^;]*;)re"),
                                                QRegularExpression::MultilineOption
                                                    | QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<QString, QString>> out;
    for (auto it = createIndex.globalMatch(schema); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out.emplace_back(m.captured(1), m.captured(0).trimmed());
    }
    return out;
}

// SQLite's result of a statement run whole on the handle.
int execOn(sqlite3 *handle, const char *sql)
{
    return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
}

bool isLock(int resultCode)
{
    return (resultCode & 0xff) == SQLITE_BUSY;
}

// The names of the indexes a file has (lower case), or nothing when the
// file cannot be read at once: another program holds it locked.
std::optional<QSet<QString>> indexesOf(sqlite3 *handle)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'index'", -1, &stmt, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::nullopt;
    }
    QSet<QString> names;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))).toLower());
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return names;
}

// A file made by an earlier version gets the look-up indexes its schema has
// since gained (the sheet search's date-and-time order among them) when it
// is opened. The check never waits for another program: a file that other
// program holds locked at that moment is used as it is, and checked again
// at its next opening. The missing indexes are made in one transaction,
// which waits for a lock at most one busy time-out in all. A file that
// cannot take one (read-only, an older table without the column) is used
// without it: the lists then sort.
void addMissingIndexes(const QSqlDatabase &database, DbFile file)
{
    QString schema;
    try {
        schema = schemaSql(file);
    } catch (const DbError &) {
        return;
    }
    sqlite3 *const handle = handleOf(database);
    if (!handle)
        return;
    const auto busyTimeoutBack = qScopeGuard([handle] { waitForLocks(handle, kBusyTimeoutMs); });
    waitForLocks(handle, 0);
    const std::optional<QSet<QString>> present = indexesOf(handle);
    if (!present)
        return;
    std::vector<QByteArray> missing;
    for (const auto &[name, statement] : indexStatements(schema))
        if (!present->contains(name.toLower()))
            missing.push_back(statement.toUtf8());
    if (missing.empty())
        return;

    // Every step of the transaction waits only for what is left of one
    // busy time-out.
    QElapsedTimer waited;
    waited.start();
    const auto step = [&](const char *sql) {
        waitForLocks(handle, int(std::max<qint64>(1, kBusyTimeoutMs - waited.elapsed())));
        return execOn(handle, sql);
    };
    if (step("BEGIN IMMEDIATE") != SQLITE_OK)
        return;
    for (const QByteArray &statement : missing) {
        const int rc = step(statement.constData());
        if (isLock(rc) || (rc & 0xff) == SQLITE_READONLY) {
            execOn(handle, "ROLLBACK");
            return;
        }
    }
    if (step("COMMIT") != SQLITE_OK)
        execOn(handle, "ROLLBACK");
}

} // namespace

// No statement is prepared or run on a connection while one of its
// statements lets events through (SQLite forbids it from inside its progress
// handler): whatever the events lead to is refused here, before SQLite is
// touched (see progress.h).
void refuseWhilePumping(sqlite3 *handle, const QString &sql)
{
    if (isPumping(handle))
        throw DbError(QStringLiteral("Az adatbázis egy futó művelet alatt nem használható. [") + sql + QLatin1Char(']'),
                      0, QStringLiteral("Az adatbázis egy futó művelet alatt nem használható."));
}

sqlite3 *handleOf(const QSqlDatabase &database)
{
    return handleOfDriver(database.driver());
}

QString connectionName(DbFile file)
{
    return QStringLiteral("lum:") + fileName(file);
}

QString fileName(DbFile file)
{
    switch (file) {
    case DbFile::Lumdata: return QStringLiteral("lumdata.mdb");
    case DbFile::Lummod: return QStringLiteral("lummod.mdb");
    case DbFile::Beav: return QStringLiteral("beav.mdb");
    case DbFile::Diagnos: return QStringLiteral("diagnos.mdb");
    case DbFile::Gyogysz: return QStringLiteral("gyogysz.mdb");
    case DbFile::Gyogysz2: return QStringLiteral("gyogysz2.mdb");
    case DbFile::Lumseged: return QStringLiteral("lumseged.mdb");
    case DbFile::Biztell: return QStringLiteral("Biztell.mdb");
    case DbFile::Osszedata: return QStringLiteral("osszedata.mdb");
    case DbFile::Ld2: return QStringLiteral("ld2.mdb");
    case DbFile::Akvo: return QStringLiteral("AKVO.mdb");
    }
    return {};
}

DbError::DbError(const QString &m, int n) : std::runtime_error(m.toStdString()), message(m), number(n), reason(m) {}
DbError::DbError(const QString &m, int n, const QString &r)
    : std::runtime_error(m.toStdString()), message(m), number(n), reason(r)
{
}

DbError sqliteError(int resultCode, const QString &text, const QString &statement)
{
    const QString message = statement.isEmpty() ? text : text + QStringLiteral(" [") + statement + QLatin1Char(']');
    // A file another program holds locked past the busy time-out is in use,
    // as a file another program holds open was: permission denied (70), and
    // the user is told so, not SQLite's "database is locked".
    if (isLock(resultCode)) {
        DbError error(message, lum::err::PermissionDenied, kInUseText);
        error.engineCode = resultCode;
        return error;
    }
    // A run's statement stopped because its lock stayed refused once the
    // run's one wait was spent (progress.h): the same lock.
    if ((resultCode & 0xff) == SQLITE_INTERRUPT && stoppedForLock()) {
        DbError error(message, lum::err::PermissionDenied, kInUseText);
        error.engineCode = SQLITE_BUSY;
        return error;
    }
    // SQLite says SQLITE_FULL both for a full disk and for a write cut short
    // by a file-size limit.
    const int number = (resultCode & 0xff) == SQLITE_FULL ? int(lum::err::DiskFull) : 0;
    DbError error(message, number, text);
    error.engineCode = resultCode;
    return error;
}

bool isInUse(const DbError &error)
{
    return error.number == lum::err::PermissionDenied && error.reason == kInUseText;
}

bool isReadOnly(const DbError &error)
{
    return (error.engineCode & 0xff) == SQLITE_READONLY;
}

QString userReason(const DbError &error)
{
    if (isInUse(error))
        return kInUseText;
    if (error.number == lum::err::DiskFull)
        return lum::err::kDiskFullText;
    // SQLite's own text is English and may name tables and columns: it goes
    // to the log with the statement, the user gets the engine's number.
    if (isReadOnly(error))
        return kReadOnlyText;
    if (error.engineCode != 0)
        return QStringLiteral("Hiba történt az adatbázis használata közben! (%1)").arg(error.engineCode & 0xff);
    return error.reason;
}

QString userReason(const std::exception &error)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error))
        return userReason(*db);
    return QString::fromUtf8(error.what());
}

QString withInUse(const QString &failure, const DbError &error)
{
    return isInUse(error) ? failure + QLatin1Char('\n') + error.reason : failure;
}

DbError sqlError(const QSqlError &error, const QString &statement)
{
    const QString reason = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return sqliteError(numeric ? code : SQLITE_ERROR, reason, statement);
}

void setWorkingFolder(const QString &folder)
{
    closeAll();
    folderValue() = QDir(folder).absolutePath();
}

QString workingFolder()
{
    if (folderValue().isEmpty())
        folderValue() = QDir::currentPath();
    return folderValue();
}

QString pathInWorkingFolder(const QString &name)
{
    return QDir(workingFolder()).absoluteFilePath(name);
}

bool fileExists(DbFile file)
{
    return QFileInfo::exists(pathInWorkingFolder(fileName(file)));
}

QSqlDatabase db(DbFile file)
{
    const QString name = connectionName(file);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase database = QSqlDatabase::database(name, false);
        if (database.isOpen())
            return database;
    }
    QSqlDatabase database = openExisting(pathInWorkingFolder(fileName(file)), name);
    // The working tables of lumseged.mdb are emptied at every report run and
    // hold copies of rows lumdata.mdb keeps: emptying them need not overwrite
    // every freed page with zeros (a month's working table written through
    // the journal in one step in which no window repaints). What a delete
    // writes anyway is still cleared.
    if (file == DbFile::Lumseged)
        QSqlQuery(database).exec(QStringLiteral("PRAGMA secure_delete = FAST"));
    addMissingIndexes(database, file);
    return database;
}

QSqlDatabase openPath(const QString &path, const QString &name)
{
    closePath(name);
    return openExisting(path, name);
}

void registerCollation(const QSqlDatabase &database)
{
    registerOn(database);
}

void closePath(const QString &name)
{
    statementCache().erase(name);
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase database = QSqlDatabase::database(name, false);
        closeSideBySide(database);
        forgetLockWait(handleOf(database));
        forgetAttached(handleOf(database));
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void closeAll()
{
    statementCache().clear();
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith(QStringLiteral("lum:")))
            closePath(name);
}

QSqlQuery &prepared(QSqlDatabase database, const QString &sql)
{
    refuseWhilePumping(handleOf(database), sql);
    auto &perConnection = statementCache()[database.connectionName()];
    auto it = perConnection.find(sql);
    if (it == perConnection.end()) {
        auto query = std::make_shared<QSqlQuery>(database);
        if (!query->prepare(sql))
            throw sqlError(query->lastError(), sql);
        it = perConnection.insert(sql, query);
    }
    (*it)->finish();
    return **it;
}

QSqlQuery &prepared(DbFile file, const QString &sql)
{
    return prepared(db(file), sql);
}

void finishCachedStatements(sqlite3 *handle, const std::function<bool(sqlite3_stmt *)> &which)
{
    for (auto &[name, perConnection] : statementCache())
        for (const std::shared_ptr<QSqlQuery> &query : perConnection) {
            const QVariant statement = query->result() ? query->result()->handle() : QVariant();
            if (!statement.isValid() || qstrcmp(statement.typeName(), "sqlite3_stmt*") != 0)
                continue;
            sqlite3_stmt *s = *static_cast<sqlite3_stmt *const *>(statement.constData());
            if (s && sqlite3_db_handle(s) == handle && sqlite3_stmt_busy(s) && which(s))
                query->finish();
        }
}

void exec(QSqlQuery &query)
{
    refuseWhilePumping(handleOfDriver(query.driver()), query.lastQuery());
    if (!query.exec())
        throw sqlError(query.lastError(), query.lastQuery());
}

QSqlQuery boundQuery(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    refuseWhilePumping(handleOf(database), sql);
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw sqlError(query.lastError(), sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query;
}

QSqlQuery exec(QSqlDatabase database, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = boundQuery(database, sql, values);
    exec(query);
    return query;
}

QSqlQuery exec(DbFile file, const QString &sql, const QVariantList &values)
{
    return exec(db(file), sql, values);
}

QVariant scalar(DbFile file, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(file, sql, values);
    return query.next() ? query.value(0) : QVariant();
}

bool hasRow(DbFile file, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(file, sql, values);
    return query.next();
}

bool hasTable(DbFile file, const QString &name)
{
    return hasRow(file, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {name});
}

namespace {

// A statement that begins, ends or takes back a transaction, run as every
// statement of the data layer runs: refused while the connection lets
// events through, waiting for another program's lock, failing with SQLite's
// code.
void control(const QSqlDatabase &database, const QByteArray &sql, bool beside)
{
    if (beside)
        execBeside(database, QString::fromLatin1(sql));
    else
        execScript(database, QString::fromLatin1(sql));
}

QByteArray nextSavepointName()
{
    static quint64 n = 0;
    return "lum_tx_" + QByteArray::number(++n);
}

} // namespace

bool inTransaction(const QSqlDatabase &database)
{
    sqlite3 *h = handleOf(database);
    return h && sqlite3_get_autocommit(h) == 0;
}

ReadTogether::ReadTogether(const QSqlDatabase &database) : m_handle(handleOf(database)), m_name(nextSavepointName())
{
    if (!m_handle)
        return;
    m_outermost = sqlite3_get_autocommit(m_handle) != 0;
    try {
        control(database, "SAVEPOINT " + m_name, false);
        m_open = true;
    } catch (const DbError &e) {
        m_error = e;
    }
}

ReadTogether::~ReadTogether()
{
    if (!m_open || sqlite3_get_autocommit(m_handle))
        return;
    if (sqlite3_exec(m_handle, "RELEASE " + m_name, nullptr, nullptr, nullptr) == SQLITE_OK)
        return;
    if (!m_outermost
        && sqlite3_exec(m_handle, "ROLLBACK TO " + m_name + "; RELEASE " + m_name, nullptr, nullptr, nullptr)
               == SQLITE_OK)
        return;
    if (m_outermost && !sqlite3_get_autocommit(m_handle))
        sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
}

Transaction::Transaction(DbFile file, Lock lock) : Transaction(db(file), lock) {}

Transaction::Transaction(QSqlDatabase database, Lock lock) : m_db(database)
{
    begin(lock == Lock::Write ? "BEGIN IMMEDIATE" : "BEGIN", false);
}

Transaction::Transaction(QSqlDatabase database, WriteLockBeside) : m_db(database)
{
    begin("BEGIN IMMEDIATE", true);
}

void Transaction::begin(const char *outermost, bool beside)
{
    if (inTransaction(m_db)) {
        m_savepoint = nextSavepointName();
        control(m_db, "SAVEPOINT " + m_savepoint, beside);
    } else {
        // A file an earlier run could not let go of would take part in
        // this transaction, its lock taken with the connection's own.
        detachLeftBehind(handleOf(m_db));
        control(m_db, outermost, beside);
    }
}

Transaction::~Transaction()
{
    if (!m_done)
        takeBack();
}

void Transaction::commit()
{
    end(false);
}

void Transaction::commitBeside()
{
    end(true);
}

void Transaction::end(bool beside)
{
    if (m_done)
        return;
    try {
        control(m_db, m_savepoint.isEmpty() ? QByteArray("COMMIT") : "RELEASE " + m_savepoint, beside);
    } catch (const DbError &) {
        // A commit refused (another program still reads the file, a full
        // disk) leaves SQLite's transaction open, and with it the lock that
        // keeps every other program out of the file: taken back whole.
        takeBack();
        m_done = true;
        throw;
    }
    m_done = true;
    if (m_savepoint.isEmpty())
        detachLeftBehind(handleOf(m_db));
}

void Transaction::takeBack() noexcept
{
    m_done = true;
    sqlite3 *h = handleOf(m_db);
    if (!h || sqlite3_get_autocommit(h))
        return; // SQLite has already taken it back (an I/O error, a full disk)
    const QByteArray savepoint = m_savepoint;
    const auto rollback = [h, savepoint] {
        if (sqlite3_get_autocommit(h))
            return;
        // A savepoint goes back to where it began and ends, the caller's
        // transaction going on; the outermost transaction is rolled back.
        if (!savepoint.isEmpty()
            && sqlite3_exec(h, "ROLLBACK TO " + savepoint + "; RELEASE " + savepoint, nullptr, nullptr, nullptr)
                   == SQLITE_OK)
            return;
        if (sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
            qWarning("lumaren: a transaction could not be rolled back: %s", sqlite3_errmsg(h));
        detachLeftBehind(h);
    };
    // Never from inside a statement of the connection (its busy or progress
    // handler letting events through): once it has let go.
    if (isPumping(h)) {
        if (QCoreApplication *app = QCoreApplication::instance())
            whenNotPumping(m_db, app, rollback);
        return;
    }
    rollback();
}

QString schemaSql(DbFile file)
{
    // The conversion template has the tables of lumdata.mdb, without its starting rows.
    QString base = fileName(file == DbFile::Ld2 ? DbFile::Lumdata : file).toLower();
    base.chop(4); // ".mdb"
    return resourceText(QStringLiteral(":/lumaren/schema/%1.sql").arg(base));
}

void execScript(QSqlDatabase database, const QString &sql)
{
    sqlite3 *h = handleOf(database);
    if (!h)
        throw DbError(QStringLiteral("not an SQLite connection"));
    refuseWhilePumping(h, sql);
    const QByteArray text = sql.toUtf8();
    char *error = nullptr;
    if (const int rc = sqlite3_exec(h, text.constData(), nullptr, nullptr, &error); rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "script error");
        sqlite3_free(error);
        throw sqliteError(rc, message);
    }
}

void createFile(DbFile file, const QString &path)
{
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("%1 already exists").arg(path), 58);
    const QString name = QStringLiteral("lum-create:") + path;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        if (!database.open())
            throw DbError(database.lastError().text(), 75);
        registerOn(database);
        try {
            setFilePageSize(database);
            // One transaction: a file is created whole or not at all, and quickly.
            QString script = QStringLiteral("BEGIN;\n") + schemaSql(file);
            if (file == DbFile::Lumdata)
                script += resourceText(QStringLiteral(":/lumaren/schema/lumdata-seed.sql"));
            execScript(database, script + QStringLiteral("\nCOMMIT;"));
        } catch (const DbError &) {
            database.close();
            database = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            QFile::remove(path);
            throw;
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void setFilePageSize(const QSqlDatabase &database)
{
    exec(database, QStringLiteral("PRAGMA page_size = 16384"));
}

QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace lum::data
