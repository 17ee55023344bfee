#include "exchange/sourcedb.h"

#include "data/database.h"
#include "exchange/accessdb.h"

#include <QFileInfo>
#include <QUuid>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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
        : m_name(QStringLiteral("lum_source_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        if (!QFileInfo::exists(path))
            throw SourceError(QStringLiteral("Nem található: %1").arg(path));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw SourceError(text);
        }
        data::registerCollation(db);
    }
    ~SqliteSource() override
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }

    QStringList tables() const override { return QSqlDatabase::database(m_name, false).tables(QSql::Tables); }

    QStringList columns(const QString &table) const override
    {
        const QSqlRecord rec = QSqlDatabase::database(m_name, false).record(table);
        QStringList names;
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        return names;
    }

    qint64 rowCount(const QString &table) const override
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoted(table)) || !q.next())
            throw SourceError(q.lastError().text());
        return q.value(0).toLongLong();
    }

    void readRows(const QString &table, const std::function<bool(const QVariantList &)> &row) const override
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT * FROM ") + quoted(table) + QStringLiteral(" ORDER BY rowid")))
            throw SourceError(q.lastError().text());
        const int n = q.record().count();
        QVariantList values;
        while (q.next()) {
            values.clear();
            for (int i = 0; i < n; ++i)
                values << q.value(i);
            if (!row(values))
                break;
        }
    }

private:
    QString m_name;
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
