#include "data/pagedmodel.h"

#include "data/collation.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "platform/numbers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace lum::data {

namespace {

// Pages kept in memory; a view shows a few, the rest are read again.
constexpr int kMaxPages = 64;
// The sort keys are sampled this long at a time while the program waits for
// the user, so that the window stays responsive.
constexpr double kKeySliceMs = 8;

FieldType typeOfValue(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return LongField;
    case QMetaType::Double: return DoubleField;
    case QMetaType::QDate:
    case QMetaType::QDateTime: return DateField;
    default: return TextField;
    }
}

// The first column of the first row, or an invalid value.
QVariant firstValue(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = exec(db, sql, values);
    return q.next() ? q.value(0) : QVariant();
}

// Drops a temporary list once the current event is done: a list of millions
// of rows takes a moment to free, which the action that replaced it should
// not wait for.
void dropLater(const QSqlDatabase &db, const QString &list)
{
    const auto drop = [db, list] {
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(list));
        }
    };
    // Not from inside a statement of the connection that lets events through.
    if (QCoreApplication *app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [db, drop, app] { whenNotPumping(db, app, drop); });
    else
        drop();
}

int nextListNumber()
{
    static int n = 0;
    return ++n;
}

// The row count a file keeps for a table (the triggers of lum_rowcount keep
// it exact), when it keeps one and both its triggers are in place; a file or
// table without one gives nothing, and the rows are counted instead.
std::optional<int> keptRowCount(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT n FROM lum_rowcount WHERE tbl = ? COLLATE NOCASE AND "
            "(SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
            "tbl_name = ? COLLATE NOCASE AND lower(name) IN "
            "(lower('lum_rowcount_' || ? || '_insert'), lower('lum_rowcount_' || ? || '_delete'))) = 2")))
        return std::nullopt;
    for (int i = 0; i < 4; ++i)
        q.addBindValue(table);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

} // namespace

FieldType fieldTypeOf(const QString &declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    if (t.startsWith(QLatin1String("SMALLINT")) || t.startsWith(QLatin1String("SHORT")))
        return ShortField;
    if (t.startsWith(QLatin1String("INT")) || t.startsWith(QLatin1String("BIGINT"))
        || t.startsWith(QLatin1String("LONG")))
        return LongField;
    if (t.startsWith(QLatin1String("REAL")) || t.startsWith(QLatin1String("DOUBLE"))
        || t.startsWith(QLatin1String("FLOAT")))
        return DoubleField;
    if (t.startsWith(QLatin1String("DATE")) || t.startsWith(QLatin1String("TIMESTAMP")))
        return DateField;
    if (t.startsWith(QLatin1String("MEMO")) || t.startsWith(QLatin1String("LONGTEXT")))
        return MemoField;
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("VARCHAR"))
        || t.startsWith(QLatin1String("CHAR")))
        return t.contains(QLatin1Char('(')) ? TextField : MemoField; // a text without a length is a memo
    return OtherField;
}

PagedModel::PagedModel(QObject *parent) : QAbstractTableModel(parent) {}

PagedModel::~PagedModel()
{
    dropList();
}

void PagedModel::open(DbFile file, const QString &table, const QStringList &shown)
{
    open(lum::data::db(file), table, shown);
}

void PagedModel::open(const QSqlDatabase &database, const QString &table, const QStringList &shown)
{
    QList<Column> all;
    QSqlQuery info = exec(database, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (info.next())
        all.append({info.value(1).toString(), fieldTypeOf(info.value(2).toString())});
    if (all.isEmpty())
        throw DbError(QStringLiteral("Nem található a(z) %1 tábla!").arg(table));
    QList<Column> columns = shown.isEmpty() ? all : QList<Column>();
    for (const QString &name : shown) {
        const auto it = std::find_if(all.cbegin(), all.cend(),
                                     [&](const Column &c) { return c.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (it == all.cend())
            throw DbError(QStringLiteral("Nem található a(z) %1 oszlop!").arg(name));
        columns.append(*it);
    }
    QStringList select;
    for (const Column &c : std::as_const(columns))
        select << quoted(c.name);
    beginResetModel();
    dropList();
    m_db = database;
    m_table = table;
    m_statement.clear();
    m_statementValues.clear();
    m_columns = columns;
    m_select = select.join(QStringLiteral(", "));
    m_filter.clear();
    m_filterValues.clear();
    m_filterColumn.clear();
    m_orderColumn = -1;
    m_thenColumn = -1;
    m_descending = false;
    m_access = Access::None;
    try {
        load();
    } catch (...) {
        m_count = 0;
        m_access = Access::None;
        endResetModel();
        throw;
    }
    endResetModel();
}

void PagedModel::openStatement(DbFile file, const QString &sql, const QVariantList &values)
{
    openStatement(lum::data::db(file), sql, values);
}

void PagedModel::openStatement(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    // The columns as the statement gives them (its rows are read later).
    QSqlQuery q(database);
    if (!q.prepare(QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(sql)))
        throw sqlError(q.lastError(), sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    exec(q);
    const QSqlRecord rec = q.record();
    QList<Column> columns;
    for (int i = 0; i < rec.count(); ++i)
        columns.append({rec.fieldName(i), typeOfValue(rec.field(i).metaType())});

    const QSqlDatabase oldDb = m_db;
    const QString oldTable = m_table, oldStatement = m_statement, oldFilter = m_filter, oldList = m_list,
                  oldFilterColumn = m_filterColumn;
    const QVariantList oldValues = m_statementValues, oldFilterValues = m_filterValues;
    const QList<Column> oldColumns = m_columns;
    const int oldOrder = m_orderColumn, oldThen = m_thenColumn, oldCount = m_count;
    const bool oldDesc = m_descending, oldRead = m_read;
    const Access oldAccess = m_access;
    m_list.clear(); // the old list stays until the new one is made
    m_db = database;
    m_table.clear();
    m_statement = sql;
    m_statementValues = values;
    m_columns = columns;
    m_filter.clear();
    m_filterValues.clear();
    m_filterColumn.clear();
    m_orderColumn = -1;
    m_thenColumn = -1;
    m_descending = false;
    try {
        load();
    } catch (...) {
        m_db = oldDb;
        m_table = oldTable;
        m_statement = oldStatement;
        m_statementValues = oldValues;
        m_columns = oldColumns;
        m_filter = oldFilter;
        m_filterValues = oldFilterValues;
        m_filterColumn = oldFilterColumn;
        m_orderColumn = oldOrder;
        m_thenColumn = oldThen;
        m_descending = oldDesc;
        m_access = oldAccess;
        m_count = oldCount;
        m_list = oldList;
        m_read = oldRead;
        throw;
    }
    // The new rows are in place: the view starts again.
    if (!oldList.isEmpty())
        dropLater(oldDb, oldList);
    m_rowids.reset();
    beginResetModel();
    m_pages.clear();
    endResetModel();
}

void PagedModel::close()
{
    beginResetModel();
    dropList();
    dropKeys();
    m_table.clear();
    m_statement.clear();
    m_statementValues.clear();
    m_columns.clear();
    m_filter.clear();
    m_filterValues.clear();
    m_filterColumn.clear();
    m_orderColumn = -1;
    m_thenColumn = -1;
    m_descending = false;
    m_access = Access::None;
    m_pages.clear();
    m_count = 0;
    m_read = false;
    endResetModel();
}

void PagedModel::dropList()
{
    m_rowids.reset();
    if (m_list.isEmpty())
        return;
    dropLater(m_db, m_list);
    m_list.clear();
}

QString PagedModel::leadingIndex(const QString &column) const
{
    return leadingIndex(QStringList{column});
}

// Of the indexes that lead with the columns, the one of the fewest columns:
// its entries come in the order of those columns and the rowid.
QString PagedModel::leadingIndex(const QStringList &columns) const
{
    QSqlQuery idx = exec(m_db, QStringLiteral("PRAGMA index_list(%1)").arg(quoted(m_table)));
    QStringList indexes;
    while (idx.next())
        if (!idx.value(4).toBool()) // a partial index holds only some rows
            indexes << idx.value(1).toString();
    QString best;
    int bestWidth = 0;
    for (const QString &index : std::as_const(indexes)) {
        QStringList names;
        QSqlQuery info = exec(m_db, QStringLiteral("PRAGMA index_info(%1)").arg(quoted(index)));
        while (info.next())
            names << info.value(2).toString();
        bool leads = names.size() >= columns.size();
        for (int i = 0; leads && i < columns.size(); ++i)
            leads = names.at(i).compare(columns.at(i), Qt::CaseInsensitive) == 0;
        if (leads && (best.isEmpty() || names.size() < bestWidth)) {
            best = index;
            bestWidth = int(names.size());
        }
    }
    return best;
}

QStringList PagedModel::orderFields() const
{
    QStringList fields;
    if (m_orderColumn >= 0)
        fields << m_columns.at(m_orderColumn).name;
    if (m_orderColumn >= 0 && m_thenColumn >= 0)
        fields << m_columns.at(m_thenColumn).name;
    return fields;
}

// The order's columns and the rowid as a row value.
QString PagedModel::keyTuple() const
{
    QStringList parts;
    for (const QString &f : orderFields())
        parts << quoted(f);
    parts << QStringLiteral("rowid");
    return QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool PagedModel::fewMatch() const
{
    // Short runs of stored rows spread over the table (neighbours are often
    // alike), tested by the filter.
    constexpr int runs = 64;
    constexpr qint64 runRows = 32;
    const qint64 top =
        firstValue(m_db, QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(quoted(m_table))).toLongLong();
    QStringList parts;
    QVariantList values;
    for (int i = 0; i < runs; ++i) {
        const qint64 from = top * i / runs + 1;
        parts << QStringLiteral("SELECT CASE WHEN (%1) THEN 1 ELSE 0 END AS m FROM %2 WHERE rowid BETWEEN ? AND ?")
                     .arg(m_filter, quoted(m_table));
        values << m_filterValues << from << from + runRows - 1;
    }
    QSqlQuery q =
        exec(m_db, QStringLiteral("SELECT COUNT(*), TOTAL(m) FROM (%1)").arg(parts.join(QStringLiteral(" UNION ALL "))),
             values);
    return q.next() && q.value(1).toDouble() * 4 < std::max(q.value(0).toDouble(), 1.0);
}

QString PagedModel::whereSql(const QString &extra) const
{
    QStringList parts;
    if (!m_filter.isEmpty())
        parts << QLatin1Char('(') + m_filter + QLatin1Char(')');
    if (!extra.isEmpty())
        parts << extra;
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString PagedModel::orderSql(bool backwards) const
{
    const bool desc = m_descending != backwards;
    const QString dir = desc ? QStringLiteral(" DESC") : QString();
    QStringList parts;
    for (const QString &f : orderFields())
        parts << quoted(f) + dir;
    parts << QStringLiteral("rowid") + dir;
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// The rows after (or before) a key in the list's order.
QString PagedModel::keyCondition(bool after) const
{
    const bool greater = after != m_descending;
    const QString op = greater ? QStringLiteral(">") : QStringLiteral("<");
    if (m_orderColumn < 0)
        return QStringLiteral("rowid %1 ?").arg(op);
    // The plain column bound lets the index find the first row; the row value
    // decides among equal values.
    const QString col = quoted(m_columns.at(m_orderColumn).name);
    const QString marks = m_thenColumn >= 0 ? QStringLiteral("?, ?, ?") : QStringLiteral("?, ?");
    return QStringLiteral("%1 %2= ? AND %3 %2 (%4)").arg(col, op, keyTuple(), marks);
}

QVariantList PagedModel::keyValues(const Row &row) const
{
    if (m_orderColumn < 0)
        return {row.value(0)};
    const QVariant v = row.value(m_orderColumn + 1);
    if (m_thenColumn >= 0)
        return {v, v, row.value(m_thenColumn + 1), row.value(0)};
    return {v, v, row.value(0)};
}

void PagedModel::buildList()
{
    if (isStatement()) {
        const QString name = QStringLiteral("lum_list_%1").arg(nextListNumber());
        QStringList parts;
        for (const QString &f : orderFields())
            parts << quoted(f) + (m_descending ? QStringLiteral(" DESC") : QString());
        const QString order =
            parts.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
        exec(m_db,
             QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM (%2)%3%4").arg(name, m_statement, whereSql(), order),
             m_statementValues + m_filterValues);
        dropList();
        m_list = name;
        m_count = firstValue(m_db, QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM temp.%1").arg(name)).toInt();
        return;
    }
    // A filter on one column of a wide table reads that column's index
    // instead of the rows: an entry is the value and the rowid, a row of many
    // columns is many times that. Sorted on that column, the index's order is
    // the list's; in the stored order the matches' rowids are sorted after,
    // which costs less than reading the wide rows only while the matches are
    // few. On a table of a few narrow columns the two reads are alike.
    const bool sameOrder = m_orderColumn >= 0 && m_thenColumn < 0
                           && m_columns.at(m_orderColumn).name.compare(m_filterColumn, Qt::CaseInsensitive) == 0;
    QString index;
    if (!m_filterColumn.isEmpty() && (sameOrder || m_orderColumn < 0)
        && firstValue(m_db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?)"), {m_table}).toInt()
               >= kWideTableColumns) {
        const QString leading = leadingIndex(m_filterColumn);
        if (!leading.isEmpty() && (sameOrder || fewMatch()))
            index = leading;
    }
    // On a large table the index, or every row of a narrowing in stored
    // order, is read in parts, one on each core.
    RowidList rowids;
    bool read = false;
    if (!index.isEmpty()) {
        read = scanIndexSideBySide(m_db, m_table, index, m_filterColumn, whereSql(), m_filterValues, rowids);
        if (read && !sameOrder)
            std::sort(rowids.begin(), rowids.end());
        else if (read && m_descending)
            std::reverse(rowids.begin(), rowids.end());
    } else if (m_orderColumn < 0 && !m_filter.isEmpty()) {
        read = scanSideBySide(m_db, m_table, whereSql(), m_filterValues, rowids);
    }
    if (!read) {
        const QString source =
            quoted(m_table) + (index.isEmpty() ? QString() : QStringLiteral(" INDEXED BY ") + quoted(index));
        readRowids(m_db, QStringLiteral("SELECT rowid FROM %1%2%3").arg(source, whereSql(), orderSql(false)),
                   m_filterValues, rowids);
    }
    dropList();
    m_rowids = std::make_shared<RowidList>(std::move(rowids));
    m_count = int(m_rowids->size());
}

void PagedModel::load()
{
    m_read = false;
    m_pages.clear();
    dropKeys();
    if (isStatement()) {
        m_access = Access::Listed;
        buildList();
        m_read = true;
        return;
    }
    // A filter is listed: a keyed read would walk the stored order or the
    // order's index testing the filter on rows it does not show, for every
    // page a jump or the last page reads (the list passes them once).
    bool keyed = m_orderColumn < 0 && m_filter.isEmpty();
    if (!keyed && m_filter.isEmpty()) {
        // An index that leads with the order's columns, and no empty value
        // under the filter (empty values would need a key of their own).
        const QStringList cols = orderFields();
        keyed = !leadingIndex(cols).isEmpty();
        for (const QString &col : cols) {
            if (!keyed)
                break;
            QSqlQuery nulls = exec(m_db,
                                   QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1")
                                       .arg(quoted(m_table), whereSql(quoted(col) + QStringLiteral(" IS NULL"))),
                                   m_filterValues);
            keyed = !nulls.next();
        }
    }
    if (keyed) {
        // Another order of the same rows keeps the count.
        const bool counted = m_access != Access::None && !m_countStale;
        dropList();
        m_access = Access::Keyed;
        if (!counted) {
            const std::optional<int> kept = m_filter.isEmpty() ? keptRowCount(m_db, m_table) : std::nullopt;
            m_count =
                kept ? *kept
                     : firstValue(m_db, QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(quoted(m_table), whereSql()),
                                  m_filterValues)
                           .toInt();
            m_dense = m_filter.isEmpty()
                      && firstValue(m_db, QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(quoted(m_table)))
                                 .toLongLong()
                             == m_count;
        }
        m_countStale = false;
        scheduleKeys();
    } else {
        m_access = Access::Listed;
        buildList();
        m_countStale = false;
    }
    m_read = true;
}

void PagedModel::refresh()
{
    if (m_table.isEmpty() && m_statement.isEmpty())
        return;
    beginResetModel();
    m_countStale = true;
    try {
        load();
    } catch (...) {
        m_count = 0;
        m_pages.clear();
        endResetModel();
        throw;
    }
    endResetModel();
}

void PagedModel::reset()
{
    m_filter.clear();
    m_filterValues.clear();
    m_filterColumn.clear();
    m_orderColumn = -1;
    m_thenColumn = -1;
    m_descending = false;
    refresh();
}

void PagedModel::setOrder(int column, bool descending, int thenColumn)
{
    if (column < 0 || column >= m_columns.size())
        return;
    if (thenColumn == column || thenColumn >= m_columns.size())
        thenColumn = -1;
    beginResetModel();
    // The same columns the other way round have the same sampled keys (they
    // are kept in ascending order).
    const bool sameColumn = column == m_orderColumn && thenColumn == m_thenColumn && m_access == Access::Keyed;
    const QVector<SortKey> keys = sameColumn ? m_keys : QVector<SortKey>();
    const bool keysComplete = sameColumn && m_keysComplete;
    m_orderColumn = column;
    m_thenColumn = thenColumn;
    m_descending = descending;
    // The same rows in another order: the count stays.
    try {
        load();
    } catch (...) {
        m_count = 0;
        m_pages.clear();
        endResetModel();
        throw;
    }
    if (sameColumn && samplesKeys()) {
        m_keys = keys;
        m_keysComplete = keysComplete;
    }
    endResetModel();
}

void PagedModel::setFilter(const QString &condition, const QVariantList &values, const QString &column)
{
    m_filter = condition;
    m_filterValues = values;
    m_filterColumn = column;
    m_orderColumn = -1;
    m_thenColumn = -1;
    m_descending = false;
    refresh();
}

QVector<PagedModel::Row> PagedModel::readRows(const QString &sql, const QVariantList &values) const
{
    QVector<Row> rows;
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw sqlError(q.lastError(), sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    exec(q);
    const int width = int(m_columns.size()) + 1;
    while (q.next()) {
        Row row(width);
        for (int i = 0; i < width; ++i)
            row[i] = q.value(i);
        rows.append(row);
    }
    return rows;
}

// The rows of a table's list from position `from` up to `to` (excluded),
// read by their rowids. A row deleted since the list was made shows empty
// in its place.
QVector<PagedModel::Row> PagedModel::listedRows(int from, int to) const
{
    if (from >= to)
        return {};
    QVariantList ids;
    QStringList marks;
    const RowidList &list = *m_rowids;
    for (int i = from; i < to; ++i) {
        ids << list[i];
        marks << QStringLiteral("?");
    }
    QHash<qint64, Row> found;
    for (Row &row : readRows(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                                 .arg(m_select, quoted(m_table), marks.join(QLatin1Char(','))),
                             ids)) {
        const qint64 id = row.value(0).toLongLong();
        found.insert(id, std::move(row));
    }
    QVector<Row> rows;
    rows.reserve(to - from);
    const int width = int(m_columns.size()) + 1;
    for (int i = from; i < to; ++i) {
        Row row = found.value(list[i]);
        if (row.isEmpty()) {
            row.resize(width);
            row[0] = list[i];
        }
        rows.append(std::move(row));
    }
    return rows;
}

QVector<PagedModel::Row> PagedModel::keyedPage(int number) const
{
    const int first = number * kPageRows;
    const int size = std::min(kPageRows, m_count - first);
    const QString from = QStringLiteral("SELECT rowid, %1 FROM %2").arg(m_select, quoted(m_table));
    const auto forward = [&](const QString &cond, const QVariantList &keys, int limit, int offset) {
        return readRows(from + whereSql(cond) + orderSql(false) + QStringLiteral(" LIMIT ? OFFSET ?"),
                        m_filterValues + keys + QVariantList{limit, offset});
    };
    const auto backward = [&](const QString &cond, const QVariantList &keys, int limit, int offset) {
        QVector<Row> rows = readRows(from + whereSql(cond) + orderSql(true) + QStringLiteral(" LIMIT ? OFFSET ?"),
                                     m_filterValues + keys + QVariantList{limit, offset});
        std::reverse(rows.begin(), rows.end());
        return rows;
    };
    if (m_dense && m_orderColumn < 0) // every position is its rowid
        return readRows(from + QStringLiteral(" WHERE rowid BETWEEN ? AND ? ORDER BY rowid"),
                        {first + 1, first + size});
    // A jump far from both ends of a sorted table: from the nearest sampled
    // key before the page, sampling on to it when that passes fewer rows than
    // reading from the nearer end would.
    const int fromEnd = m_count - first - size;
    if (samplesKeys() && std::min(first, fromEnd) > m_keyStep && !m_pages.contains(number - 1)
        && !m_pages.contains(number + 1)) {
        const int ascFirst = m_descending ? fromEnd : first; // the page's rows in ascending order
        const int key = ascFirst / m_keyStep;
        const int built = int(m_keys.size());
        const bool near =
            key < built
            || (!m_keysComplete && qint64(key - std::max(built - 1, 0)) * m_keyStep <= std::min(first, fromEnd));
        if (near && extendKeys(key, -1)) {
            const SortKey k = m_keys.at(key);
            const QString col = quoted(m_columns.at(m_orderColumn).name);
            const QString ascending = orderSql(m_descending); // the keys' order
            QVector<Row> rows = readRows(from
                                             + QStringLiteral(" WHERE %1 >= ? AND %2 >= (%3)%4 LIMIT ? OFFSET ?")
                                                   .arg(col, keyTuple(), marksFor(k), ascending),
                                         QVariantList{k.values.value(0)} + k.values
                                             + QVariantList{k.rowid, size, ascFirst - key * m_keyStep});
            if (m_descending)
                std::reverse(rows.begin(), rows.end());
            return rows;
        }
    }
    if (m_anchorRow >= first && m_anchorRow < first + size)
        return anchoredPage(first, size);
    if (number == 0)
        return forward(QString(), {}, size, 0);
    const auto before = m_pages.constFind(number - 1);
    if (before != m_pages.constEnd() && before->rows.size() == kPageRows)
        return forward(keyCondition(true), keyValues(before->rows.last()), size, 0);
    const auto after = m_pages.constFind(number + 1);
    if (after != m_pages.constEnd() && !after->rows.isEmpty())
        return backward(keyCondition(false), keyValues(after->rows.first()), size, 0);
    // A jump: from the nearer end of the list (the last page reads backwards
    // from the end without passing any row).
    if (fromEnd <= first)
        return backward(QString(), {}, size, fromEnd);
    return forward(QString(), {}, size, first);
}

bool PagedModel::samplesKeys() const
{
    return m_access == Access::Keyed && m_orderColumn >= 0 && m_filter.isEmpty() && !isStatement()
           && m_count > 2 * m_keyStep;
}

void PagedModel::dropKeys()
{
    m_keys.clear();
    m_keysComplete = false;
    ++m_keysGeneration;
    m_anchorRow = -1;
    m_anchorId = -1;
}

void PagedModel::noteRowAt(int row, qint64 rowId)
{
    if (m_access != Access::Keyed || row < 0 || row >= m_count)
        return;
    m_anchorRow = row;
    m_anchorId = rowId;
    // Pages read before from farther keys stay good; the page of the row is
    // read from it when it is not in memory yet.
}

// The page that holds the noted row: the rows before it read backwards from
// its key, the row itself, the rows after it read forwards.
QVector<PagedModel::Row> PagedModel::anchoredPage(int first, int size) const
{
    const QString from = QStringLiteral("SELECT rowid, %1 FROM %2").arg(m_select, quoted(m_table));
    const QVector<Row> self =
        readRows(from + whereSql(QStringLiteral("rowid = ?")), m_filterValues + QVariantList{m_anchorId});
    if (self.isEmpty())
        return {}; // gone since: the page shows empty rows rather than others' in their places
    const QVariantList key = keyValues(self.first());
    const int before = m_anchorRow - first;
    QVector<Row> rows = readRows(from + whereSql(keyCondition(false)) + orderSql(true) + QStringLiteral(" LIMIT ?"),
                                 m_filterValues + key + QVariantList{before});
    std::reverse(rows.begin(), rows.end());
    rows += self;
    rows += readRows(from + whereSql(keyCondition(true)) + orderSql(false) + QStringLiteral(" LIMIT ?"),
                     m_filterValues + key + QVariantList{size - before - 1});
    return rows;
}

QString PagedModel::marksFor(const SortKey &key)
{
    QStringList marks;
    for (int i = 0; i <= key.values.size(); ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

void PagedModel::scheduleKeys()
{
    if (!samplesKeys() || m_keysComplete || !QCoreApplication::instance())
        return;
    const int generation = m_keysGeneration;
    // The timer may fire inside a long statement of the same connection that
    // lets events through: the slice then waits for the statement.
    QTimer::singleShot(0, this, [this, generation] {
        whenNotPumping(m_db, this, [this, generation] {
            if (generation != m_keysGeneration || !samplesKeys())
                return;
            extendKeys(std::numeric_limits<int>::max(), kKeySliceMs);
            scheduleKeys();
        });
    });
}

bool PagedModel::extendKeys(int upTo, double budgetMs) const
{
    if (upTo < m_keys.size())
        return true;
    if (m_keysComplete)
        return false;
    QElapsedTimer timer;
    timer.start();
    const QStringList fields = orderFields();
    const QString col = quoted(fields.first());
    const QString table = quoted(m_table);
    QStringList quotedFields;
    for (const QString &f : fields)
        quotedFields << quoted(f);
    const QString select = quotedFields.join(QStringLiteral(", "));
    const QString ascending = orderSql(m_descending); // the keys are kept in ascending order
    const int width = int(fields.size());
    const auto keyOf = [width](const QSqlQuery &q) {
        SortKey k;
        for (int i = 0; i < width; ++i)
            k.values << q.value(i);
        k.rowid = q.value(width).toLongLong();
        return k;
    };
    try {
        const ReadTogether together(m_db);
        if (m_keys.isEmpty()) {
            QSqlQuery first =
                exec(m_db, QStringLiteral("SELECT %1, rowid FROM %2%3 LIMIT 1").arg(select, table, ascending));
            if (!first.next()) {
                m_keysComplete = true;
                return false;
            }
            m_keys.append(keyOf(first));
        }
        // Each step passes the rows up to the next key inside SQLite, on the
        // order's index, without reading them out and without comparing them
        // (a text column's comparison on every passed row would cost more
        // than the passing): it starts at the first row of the last key's
        // first value, so the offset adds the rows of that value before the key.
        QSqlQuery next(m_db);
        next.setForwardOnly(true);
        QSqlQuery before(m_db);
        before.setForwardOnly(true);
        const QString tail = fields.size() > 1 ? QStringLiteral("(%1, rowid) < (?, ?)").arg(quoted(fields.at(1)))
                                               : QStringLiteral("rowid < ?");
        if (!next.prepare(QStringLiteral("SELECT %1, rowid FROM %2 WHERE %3 >= ?%4 LIMIT 1 OFFSET ?")
                              .arg(select, table, col, ascending))
            || !before.prepare(QStringLiteral("SELECT COUNT(*) FROM %2 WHERE %1 = ? AND %3").arg(col, table, tail)))
            throw sqlError(next.lastError().isValid() ? next.lastError() : before.lastError());
        while (upTo >= m_keys.size()) {
            if (budgetMs >= 0 && timer.nsecsElapsed() / 1e6 > budgetMs)
                break;
            const SortKey last = m_keys.last();
            for (const QVariant &v : last.values)
                before.addBindValue(v);
            before.addBindValue(last.rowid);
            exec(before);
            const qint64 sameBefore = before.next() ? before.value(0).toLongLong() : 0;
            before.finish();
            next.addBindValue(last.values.first());
            next.addBindValue(sameBefore + m_keyStep);
            exec(next);
            if (!next.next()) {
                m_keysComplete = true;
                break;
            }
            m_keys.append(keyOf(next));
            next.finish();
        }
    } catch (const DbError &) {
        // Keys that cannot be read are no keys: the order reads as it would without them.
        m_keys.clear();
        m_keysComplete = true;
    }
    return upTo < m_keys.size();
}

int PagedModel::ascendingPositionOf(const QVariantList &values, qint64 rowid) const
{
    if (!samplesKeys() || m_keys.isEmpty())
        return -1;
    const QString col = quoted(m_columns.at(m_orderColumn).name);
    const QString table = quoted(m_table);
    const QString tuple = keyTuple();
    const QString marks = marksFor(m_keys.first());
    try {
        const ReadTogether together(m_db);
        // Whether the row's key is at or after a sampled key, answered by
        // SQLite with the columns' own comparison (their collation).
        QSqlQuery probe(m_db);
        probe.setForwardOnly(true);
        if (!probe.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ? AND %2 >= (%3)").arg(table, tuple, marks)))
            return -1;
        const auto atOrAfter = [&](int key) {
            probe.addBindValue(rowid);
            for (const QVariant &v : m_keys.at(key).values)
                probe.addBindValue(v);
            probe.addBindValue(m_keys.at(key).rowid);
            exec(probe);
            const bool yes = probe.next();
            probe.finish();
            return yes;
        };
        // The last sampled key at or before the row's key; beyond the last
        // key sampled so far the rows are not bounded.
        int lo = 0, hi = int(m_keys.size()) - 1;
        if (atOrAfter(hi)) {
            if (!m_keysComplete)
                return -1;
            lo = hi;
        } else {
            while (hi - lo > 1) {
                const int mid = lo + (hi - lo) / 2;
                if (atOrAfter(mid))
                    lo = mid;
                else
                    hi = mid;
            }
        }
        const SortKey &k = m_keys.at(lo);
        const QVariant between =
            firstValue(m_db,
                       QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 >= ? AND %2 <= ? AND %3 >= (%4) AND %3 < (%4)")
                           .arg(table, col, tuple, marks),
                       QVariantList{k.values.first(), values.first()} + k.values + QVariantList{k.rowid} + values
                           + QVariantList{rowid});
        return lo * m_keyStep + between.toInt();
    } catch (const DbError &) {
        return -1;
    }
}

const PagedModel::Page &PagedModel::page(int number) const
{
    auto it = m_pages.constFind(number);
    if (it != m_pages.constEnd())
        return *it;
    // A repaint or a timer inside a long statement of the same connection
    // reads nothing: the rows show empty until the statement lets go, and are
    // then asked for again.
    if (isPumping(m_db))
        return pageLater(number);
    if (m_pages.size() >= kMaxPages) {
        // Keep the pages next to the one asked for: they give its keys.
        QHash<int, Page> kept;
        for (int n : {number - 1, number + 1})
            if (m_pages.contains(n))
                kept.insert(n, m_pages.value(n));
        m_pages = kept;
    }
    Page p;
    try {
        if (m_access == Access::Keyed) {
            p.rows = keyedPage(number);
        } else if (m_access == Access::Listed) {
            const int first = number * kPageRows + 1;
            const int last = std::min(m_count, first + kPageRows - 1);
            if (isStatement()) {
                p.rows =
                    readRows(QStringLiteral("SELECT rowid, * FROM temp.%1 WHERE rowid BETWEEN ? AND ? ORDER BY rowid")
                                 .arg(m_list),
                             {first, last});
            } else {
                p.rows = listedRows(first - 1, last);
            }
        }
    } catch (const DbError &) {
        // A table that changed under the grid shows the rows it can.
    }
    return *m_pages.insert(number, p);
}

const PagedModel::Page &PagedModel::pageLater(int number) const
{
    static const Page none;
    if (m_pagesLater.isEmpty())
        whenNotPumping(m_db, const_cast<PagedModel *>(this), [this] {
            auto *self = const_cast<PagedModel *>(this);
            const QSet<int> pages = std::exchange(self->m_pagesLater, {});
            for (const int number : pages) {
                const int first = number * kPageRows;
                if (first < m_count && !m_columns.isEmpty())
                    emit self->dataChanged(index(first, 0),
                                           index(std::min(m_count, first + kPageRows) - 1, int(m_columns.size()) - 1));
            }
        });
    m_pagesLater.insert(number);
    return none;
}

int PagedModel::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString PagedModel::fieldName(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column).name : QString();
}

qint64 PagedModel::rowId(int row) const
{
    if (row < 0 || row >= m_count)
        return -1;
    const Page &p = page(row / kPageRows);
    const int at = row % kPageRows;
    return at < p.rows.size() ? p.rows.at(at).value(0).toLongLong() : -1;
}

int PagedModel::rowOf(qint64 id) const
{
    if (id < 0 || m_access == Access::None)
        return -1;
    try {
        if (m_access == Access::Listed) {
            if (isStatement())
                return id >= 1 && id <= m_count ? int(id - 1) : -1;
            // A row just shown is usually in a page read already.
            for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
                for (int i = 0; i < it->rows.size(); ++i)
                    if (it->rows.at(i).value(0).toLongLong() == id)
                        return it.key() * kPageRows + i;
            if (!m_rowids)
                return -1;
            const auto at = std::find(m_rowids->cbegin(), m_rowids->cend(), id);
            return at == m_rowids->cend() ? -1 : int(at - m_rowids->cbegin());
        }
        if (m_dense && m_orderColumn < 0)
            return id >= 1 && id <= m_count ? int(id - 1) : -1;
        // Keyed: the number of rows before it in the order.
        QVariantList key{id};
        if (m_orderColumn >= 0) {
            QStringList cols;
            for (const QString &f : orderFields())
                cols << quoted(f);
            QSqlQuery q =
                exec(m_db,
                     QStringLiteral("SELECT %1 FROM %2%3")
                         .arg(cols.join(QStringLiteral(", ")), quoted(m_table), whereSql(QStringLiteral("rowid = ?"))),
                     m_filterValues + QVariantList{id});
            if (!q.next())
                return -1;
            QVariantList values;
            for (int i = 0; i < cols.size(); ++i)
                values << q.value(i);
            key = QVariantList{values.first()} + values + QVariantList{id};
            const int ascending = ascendingPositionOf(values, id);
            if (ascending >= 0)
                return m_descending ? m_count - 1 - ascending : ascending;
        } else if (!exec(m_db,
                         QStringLiteral("SELECT 1 FROM %1%2")
                             .arg(quoted(m_table), whereSql(QStringLiteral("rowid = ?"))),
                         m_filterValues + QVariantList{id})
                        .next()) {
            return -1;
        }
        return firstValue(
                   m_db,
                   QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(quoted(m_table), whereSql(keyCondition(false))),
                   m_filterValues + key)
            .toInt();
    } catch (const DbError &) {
        return -1;
    }
}

QVariant PagedModel::value(int row, int column) const
{
    if (row < 0 || row >= m_count || column < 0 || column >= m_columns.size())
        return QVariant();
    const Page &p = page(row / kPageRows);
    const int at = row % kPageRows;
    return at < p.rows.size() ? p.rows.at(at).value(column + 1) : QVariant();
}

QVariant PagedModel::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}

int PagedModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int PagedModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant PagedModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant v = value(index.row(), index.column());
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::Double)
        return QLocale(QLocale::Hungarian).toString(v.toDouble(), 'g', 15); // general number format
    return v;
}

QVariant PagedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (m_headings.contains(section))
        return m_headings.value(section);
    return section >= 0 && section < m_columns.size() ? QVariant(m_columns.at(section).name) : QVariant();
}

void PagedModel::setHeading(int column, const QString &heading)
{
    m_headings.insert(column, heading);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Narrowing narrowingFor(const PagedModel::Column &column, const QString &mode, const QString &typed)
{
    const QString value = typed.trimmed();
    const QString col = quoted(column.name);
    const bool whole = mode == QLatin1String("T");
    const bool part = mode == QLatin1String("R");
    Narrowing n;
    n.column = column.name;
    switch (column.type) {
    case ShortField:
    case LongField:
    case DoubleField: {
        if (!whole)
            return n;
        n.none = false;
        const auto number = lum::text::typedNumber(value);
        double v = number.value_or(0);
        if (number && column.type != DoubleField)
            v = std::nearbyint(v); // whole numbers round as a conversion does
        const bool fits = number && (column.type != ShortField || (v >= -32768 && v <= 32767))
                          && (column.type != LongField || (v >= -2147483648.0 && v <= 2147483647.0));
        if (fits) {
            n.condition = col + QStringLiteral(" = ?");
            n.values << v;
        } else {
            n.condition = QStringLiteral("0"); // no number of the column: no row equals it
        }
        return n;
    }
    case DateField:
        if (whole) {
            n.none = false;
            n.condition = QStringLiteral("substr(%1, 1, 11) = ?").arg(col);
            n.values << value;
        } else if (part) {
            n.none = false;
            n.condition = containsClause(col);
            n.values << value;
        }
        return n;
    case TextField:
    case MemoField:
        if (whole) {
            n.none = false;
            n.condition = col + QStringLiteral(" = ? COLLATE HU");
            n.values << value;
        } else if (part && column.type == TextField) {
            n.none = false;
            n.condition = containsClause(col);
            n.values << value;
        }
        return n;
    case OtherField: return n;
    }
    return n;
}

} // namespace lum::data
