#include "exchange/sourcedb.h"

#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "exchange/accessdb.h"
#include "platform/fileerrors.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <sqlite3.h>

namespace lum::exchange {

QString SourceDb::findTable(const QString &name) const
{
    for (const QString &t : tables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return {};
}

int columnIndex(const QStringList &columns, const QString &name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

using data::quoted;

class SqliteSource final : public SourceDb {
public:
    explicit SqliteSource(const QString &path)
        : m_path(path), m_name(QStringLiteral("lum_source_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        if (!QFileInfo::exists(path))
            throw SourceError(QStringLiteral("Nem található: %1").arg(path));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        try {
            if (!db.open())
                throw failure(data::sqlError(db.lastError()));
            data::registerCollation(db);
            // A file another program holds is waited for as every file of
            // the program is, the windows kept alive meanwhile.
            data::waitForLocks(data::handleOf(db));
            // Read at once: a file that cannot be read says so before
            // anything is asked of its tables.
            QSqlQuery q = query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            while (q.next())
                m_tables << q.value(0).toString();
            checkEnd(q);
        } catch (const SourceError &) {
            db = QSqlDatabase();
            close();
            throw;
        }
    }
    ~SqliteSource() override { close(); }

    QStringList tables() const override { return m_tables; }

    QStringList columns(const QString &table) const override
    {
        QSqlQuery q = query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        checkEnd(q);
        return names;
    }

    qint64 rowCount(const QString &table) const override
    {
        QSqlQuery q = query(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table));
        const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
        checkEnd(q);
        return n;
    }

    void readRows(const QString &table, const std::function<bool(const QVariantList &)> &row) const override
    {
        QSqlQuery q = query(QStringLiteral("SELECT * FROM ") + quoted(table) + QStringLiteral(" ORDER BY rowid"));
        const int n = q.record().count();
        QVariantList values;
        while (q.next()) {
            values.clear();
            for (int i = 0; i < n; ++i)
                values << q.value(i);
            if (!row(values))
                return;
        }
        // A read that fails part of the way (a file cut short) ends like the
        // last row: it is told, never taken for the table's end.
        checkEnd(q);
    }

private:
    // Why the file cannot be read, in the user's words: another program's
    // lock told as the file in use, a damaged file or one that is no
    // database as such, never as a file without tables.
    SourceError failure(const data::DbError &e) const
    {
        const QString head = QStringLiteral("A(z) %1 nem olvasható: ").arg(m_path);
        if (data::isInUse(e))
            return SourceError(head + data::kInUseText, err::PermissionDenied);
        const int code = e.engineCode & 0xff;
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            return SourceError(head + QStringLiteral("az állomány sérült, vagy nem adatbázis."));
        return SourceError(head + data::userReason(e));
    }

    QSqlQuery query(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        bool ok = q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = ok && q.exec();
        if (!ok)
            throw failure(data::sqlError(q.lastError(), sql));
        return q;
    }

    // After the last row: a read that stopped on a failure throws it.
    void checkEnd(const QSqlQuery &q) const
    {
        if (q.lastError().isValid())
            throw failure(data::sqlError(q.lastError(), q.lastQuery()));
    }

    void close()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            data::forgetLockWait(data::handleOf(db));
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    QString m_path;
    QString m_name;
    QStringList m_tables;
};

} // namespace

std::unique_ptr<SourceDb> openSqliteSource(const QString &path)
{
    return std::make_unique<SqliteSource>(path);
}

std::unique_ptr<SourceDb> openDatabaseSource(const QString &path, const QString &password)
{
    if (isAccessFile(path))
        return openAccessSource(path, password);
    return openSqliteSource(path);
}

} // namespace lum::exchange
