#include "data/attached.h"

#include "data/progress.h"
#include "data/sqlerror.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QUrl>
#include <sqlite3.h>
#include <vector>

namespace lum::data {
namespace {

// The Attached objects alive per connection and schema name (they nest).
QHash<sqlite3 *, QHash<QString, int>> &live()
{
    static QHash<sqlite3 *, QHash<QString, int>> attached;
    return attached;
}

// Files whose Attached has gone while the connection could not let go of them.
QHash<sqlite3 *, QSet<QString>> &leftBehind()
{
    static QHash<sqlite3 *, QSet<QString>> files;
    return files;
}

QByteArray detachStatement(const QString &schema)
{
    return "DETACH DATABASE " + quoted(schema).toUtf8();
}

// Whether the connection has a file attached under the schema name.
bool isAttached(sqlite3 *handle, const QString &schema)
{
    return sqlite3_db_filename(handle, schema.toUtf8().constData()) != nullptr;
}

QString uriOf(const QString &path, Attached::Access access)
{
    // mode=rw: a file that is not there is never created.
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
           + (access == Attached::Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"));
}

// The number of the file attached under the schema name among the
// connection's databases; -1 when none is.
int databaseIndex(sqlite3 *handle, const QString &schema)
{
    const QByteArray name = schema.toUtf8();
    for (int i = 0;; ++i) {
        const char *at = sqlite3_db_name(handle, i);
        if (!at)
            return -1;
        if (qstricmp(at, name.constData()) == 0)
            return i;
    }
}

// Whether the statement reads or writes database number `index` of its
// connection: its program begins a transaction on that file. A statement
// whose program cannot be looked at is taken as one that does.
bool usesDatabase(sqlite3 *handle, sqlite3_stmt *statement, int index)
{
    const char *sql = sqlite3_sql(statement);
    sqlite3_stmt *program = nullptr;
    if (!sql || sqlite3_prepare_v2(handle, QByteArray("EXPLAIN ").append(sql).constData(), -1, &program, nullptr)
                    != SQLITE_OK
        || !program) {
        sqlite3_finalize(program);
        return true;
    }
    bool uses = false;
    while (!uses && sqlite3_step(program) == SQLITE_ROW)
        uses = qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(program, 1)), "Transaction") == 0
               && sqlite3_column_int(program, 2) == index;
    sqlite3_finalize(program);
    return uses;
}

// Lets go of the statements still under way that keep the file attached
// under the schema name: the run that attached the file is over, and such a
// statement kept the file's lock, so the file could not be detached and went
// on with every later transaction of the connection. Every statement of the
// connection's cache left unfinished (the data layer's own, whichever file
// it reads: one of the main file left after its first row keeps the
// connection's read transaction on every file, the attached one's too),
// and the file's own statements under way (a query read part-way): nothing
// could read on from a detached file anyway, as a statement of it cannot
// step again. A query of another file that a caller reads on (not the
// cache's) is left as it is: reset, it would begin again from its first row.
void letGoOfStatements(sqlite3 *handle, const QString &schema)
{
    const int index = databaseIndex(handle, schema);
    if (index < 0)
        return;
    const auto usesFile = [handle, index](sqlite3_stmt *s) { return usesDatabase(handle, s, index); };
    finishCachedStatements(handle, [](sqlite3_stmt *) { return true; });
    // Listed first: a statement looked at is prepared on the same connection.
    std::vector<sqlite3_stmt *> underWay;
    for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
        if (sqlite3_stmt_busy(s))
            underWay.push_back(s);
    for (sqlite3_stmt *s : underWay)
        if (usesFile(s))
            sqlite3_reset(s);
}

// Detaches now, letting go of the statements still under way on the file;
// false when the connection cannot let go of the file now (a statement of it
// letting events through, its transaction open, a statement of another file
// under way that keeps the connection's read transaction).
bool detachNow(sqlite3 *handle, const QString &schema) noexcept
{
    if (!isAttached(handle, schema))
        return true;
    if (isPumping(handle))
        return false; // SQLite forbids a statement inside one of the connection's
    const QByteArray detach = detachStatement(schema);
    if (sqlite3_exec(handle, detach.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    letGoOfStatements(handle, schema);
    return sqlite3_exec(handle, detach.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

Attached::Attached(const QSqlDatabase &database, const QString &schema, DbFile file)
    : m_db(database), m_handle(handleOf(database)), m_schema(schema)
{
    const QString path = pathInWorkingFolder(fileName(file));
    if (!QFileInfo::exists(path))
        throw DbError(QStringLiteral("Nem található a(z) %1 állomány!").arg(fileName(file)), 53);
    attach(uriOf(path, Access::ReadWrite));
}

Attached::Attached(const QSqlDatabase &database, const QString &schema, const QString &path, Access access)
    : m_db(database), m_handle(handleOf(database)), m_schema(schema)
{
    attach(uriOf(path, access));
}

void Attached::attach(const QString &uri)
{
    if (!m_handle)
        throw DbError(QStringLiteral("not an SQLite connection"));
    detachLeftBehind(m_handle);
    int &count = live()[m_handle][m_schema];
    if (count > 0) {
        ++count; // the file a run holds already
        return;
    }
    // A file of the name that this program did not let go of (nor could
    // detach since): the run gets the file it names, not that one.
    if (isAttached(m_handle, m_schema)) {
        const QString sql = QString::fromUtf8(detachStatement(m_schema));
        try {
            exec(m_db, sql);
        } catch (const DbError &) {
            live()[m_handle].remove(m_schema);
            throw;
        }
    }
    try {
        exec(m_db, QStringLiteral("ATTACH DATABASE ? AS ") + quoted(m_schema), {uri});
    } catch (const DbError &) {
        live()[m_handle].remove(m_schema);
        throw;
    }
    leftBehind()[m_handle].remove(m_schema);
    live()[m_handle][m_schema] = 1;
    m_attachedHere = true;
}

Attached::~Attached()
{
    auto perConnection = live().find(m_handle);
    if (perConnection == live().end())
        return; // the connection was closed meanwhile, and its files with it
    auto it = perConnection->find(m_schema);
    if (it == perConnection->end())
        return;
    if (--*it > 0)
        return;
    perConnection->erase(it);
    if (perConnection->isEmpty())
        live().erase(perConnection);
    if (detachNow(m_handle, m_schema))
        return;
    leftBehind()[m_handle].insert(m_schema);
    if (isPumping(m_handle)) {
        // Let go once the statement letting events through is over.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            sqlite3 *const handle = m_handle;
            whenNotPumping(m_db, app, [handle] { detachLeftBehind(handle); });
        }
        return;
    }
    qWarning("lumaren: %s stays attached until its connection lets go of it: %s", qPrintable(m_schema),
             sqlite3_errmsg(m_handle));
}

void takeWriteLocks(const QSqlDatabase &database)
{
    sqlite3 *h = handleOf(database);
    if (!h)
        throw DbError(QStringLiteral("not an SQLite connection"));
    const QString flush = QStringLiteral("(the pages written sent to their files)");
    refuseWhilePumping(h, flush);
    // SQLite counts the busy handler's calls from a statement's start on,
    // and a flush is no statement: a preparation begins the count anew, so
    // the flush's wait is one of its own.
    sqlite3_stmt *nothing = nullptr;
    sqlite3_prepare_v2(h, "SELECT 1", -1, &nothing, nullptr);
    sqlite3_finalize(nothing);
    // On the calling thread, a few pages and a journal's sync: a wait there
    // keeps the windows alive and shows its sign as a statement's does.
    const int rc = sqlite3_db_cacheflush(h);
    if (rc != SQLITE_OK)
        throw sqliteError(rc, QString::fromUtf8(sqlite3_errstr(rc)), flush);
}

void detachLeftBehind(sqlite3 *handle) noexcept
{
    const auto it = leftBehind().find(handle);
    if (it == leftBehind().end())
        return;
    for (auto schema = it->begin(); schema != it->end();) {
        // One that a run attached again since is that run's.
        if (live().value(handle).value(*schema) > 0 || detachNow(handle, *schema))
            schema = it->erase(schema);
        else
            ++schema;
    }
    if (it->isEmpty())
        leftBehind().erase(it);
}

void forgetAttached(sqlite3 *handle) noexcept
{
    live().remove(handle);
    leftBehind().remove(handle);
}

QStringList leftOn(const QSqlDatabase &database)
{
    QStringList left;
    sqlite3 *const handle = database.isValid() && database.isOpen() ? handleOf(database) : nullptr;
    if (!handle)
        return left;
    if (sqlite3_get_autocommit(handle) == 0)
        left << QStringLiteral("an open transaction");
    for (sqlite3_stmt *s = sqlite3_next_stmt(handle, nullptr); s; s = sqlite3_next_stmt(handle, s))
        if (sqlite3_stmt_busy(s))
            left << QStringLiteral("a statement under way: ") + QString::fromUtf8(sqlite3_sql(s));
    if (hasPump(handle))
        left << QStringLiteral("a pump");
    for (int i = 0;; ++i) {
        const char *schema = sqlite3_db_name(handle, i);
        if (!schema)
            break;
        if (qstrcmp(schema, "main") != 0 && qstrcmp(schema, "temp") != 0)
            left << QStringLiteral("an attached file: ") + QString::fromUtf8(schema);
    }
    return left;
}

bool connectionIsClean(DbFile file)
{
    const QString name = connectionName(file);
    return !QSqlDatabase::contains(name) || leftOn(QSqlDatabase::database(name, false)).isEmpty();
}

QStringList leftOnConnections()
{
    QStringList left;
    for (const QString &name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase database = QSqlDatabase::database(name, false);
        if (!database.isValid())
            continue;
        for (const QString &line : leftOn(database))
            left << name + QStringLiteral(": ") + line;
    }
    return left;
}

} // namespace lum::data
