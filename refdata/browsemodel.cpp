#include "platform/numbers.h"
#include "refdata/browsemodel.h"

#include "data/collation.h"
#include "platform/dialogs.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace lum::refdata {

BrowseModel::BrowseModel(QObject *parent) : QAbstractTableModel(parent) {}

// Doubling each embedded double quote keeps a name such as a"b one identifier, "a""b", instead of
// ending the quoting early.
QString BrowseModel::quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

namespace {
// Classifies the declared type by its prefix: "INTEGER" gives LongInt and "VARCHAR(50)" gives
// Text, but a bare "TEXT" gives Memo, because only a length in parentheses makes Text; an empty or
// unrecognised declaration gives OtherType, which narrowingFor never narrows.
FieldType typeOf(const QString &declared)
{
    const QString t = declared.trimmed().toUpper();
    if (t.startsWith(QLatin1String("INT")))
        return LongInt;
    if (t.startsWith(QLatin1String("REAL")) || t.startsWith(QLatin1String("DOUBLE")) || t.startsWith(QLatin1String("FLOAT")))
        return Double;
    if (t.startsWith(QLatin1String("TEXT")) || t.startsWith(QLatin1String("VARCHAR")) || t.startsWith(QLatin1String("CHAR")))
        return t.contains(QLatin1Char('(')) ? Text : Memo;
    if (t.startsWith(QLatin1String("DATE")))
        return DateTime;
    return OtherType;
}
} // namespace

void BrowseModel::open(data::DbFile file, const QString &table)
{
    QList<Column> columns;
    QSqlQuery info = data::exec(file, QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (info.next())
        columns.append({info.value(1).toString(), typeOf(info.value(2).toString())});
    if (columns.isEmpty())
        throw data::DbError(QStringLiteral("Nem található a(z) %1 tábla!").arg(table));
    beginResetModel();
    m_file = file;
    m_table = table;
    m_columns = columns;
    m_filter.clear();
    m_filterValues.clear();
    m_orderColumn = -1;
    m_descending = false;
    m_pages.clear();
    m_count = 0;
    // Once the reset has begun it must be ended even when counting fails, because begin and
    // endResetModel have to pair; the view then shows the new columns with a count of 0.
    try {
        recount();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void BrowseModel::close()
{
    beginResetModel();
    m_table.clear();
    m_columns.clear();
    m_filter.clear();
    m_filterValues.clear();
    m_orderColumn = -1;
    m_pages.clear();
    m_count = 0;
    endResetModel();
}

void BrowseModel::recount()
{
    // Pages are dropped before counting so that no row read under an earlier order or narrowing is
    // shown again; the narrowing's values are bound to the "?" marks of the WHERE text.
    m_pages.clear();
    const QVariant n = data::scalar(m_file, QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(quoted(m_table), whereSql()),
                                    m_filterValues);
    m_count = n.toInt();
}

void BrowseModel::refresh()
{
    if (m_table.isEmpty())
        return;
    beginResetModel();
    try {
        recount();
    } catch (...) {
        // The count is zeroed before the paired endResetModel, so after a failed count the view
        // shows no rows rather than a count whose pages cannot be read.
        m_count = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

void BrowseModel::reset()
{
    m_filter.clear();
    m_filterValues.clear();
    m_orderColumn = -1;
    m_descending = false;
    refresh();
}

void BrowseModel::setOrder(int column, bool descending)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_orderColumn = column;
    m_descending = descending;
    refresh();
}

void BrowseModel::setFilter(const QString &condition, const QVariantList &values)
{
    m_filter = condition;
    m_filterValues = values;
    // A new narrowing drops the order, while setOrder keeps the narrowing; the two are not
    // symmetric.
    m_orderColumn = -1;
    m_descending = false;
    refresh();
}

QString BrowseModel::whereSql() const
{
    return m_filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_filter;
}

QString BrowseModel::orderSql() const
{
    // rowid is the last sort key in both branches, so rows with equal values keep one fixed order
    // and consecutive LIMIT/OFFSET pages neither repeat nor skip a row.
    if (m_orderColumn < 0)
        return QStringLiteral(" ORDER BY rowid");
    return QStringLiteral(" ORDER BY %1%2, rowid")
        .arg(quoted(m_columns.at(m_orderColumn).name), m_descending ? QStringLiteral(" DESC") : QString());
}

const QVector<BrowseModel::Row> &BrowseModel::page(int number) const
{
    auto it = m_pages.constFind(number);
    if (it != m_pages.constEnd())
        return *it;
    // The cache holds at most kMaxPages pages (64 × 200 = 12800 rows); when full it is emptied
    // entirely, and the pages read next refill it.
    if (m_pages.size() >= kMaxPages)
        m_pages.clear();
    QVector<Row> rows;
    try {
        QVariantList values = m_filterValues;
        // The values follow the order of the "?" marks: the narrowing's values for WHERE first,
        // then LIMIT and OFFSET; page 3 binds 200 and 600.
        values << kPageSize << number * kPageSize;
        QSqlQuery q = data::exec(m_file,
                                 QStringLiteral("SELECT rowid, * FROM %1%2%3 LIMIT ? OFFSET ?")
                                     .arg(quoted(m_table), whereSql(), orderSql()),
                                 values);
        const int width = q.record().count();
        while (q.next()) {
            Row row(width);
            for (int i = 0; i < width; ++i)
                row[i] = q.value(i);
            rows.append(row);
        }
    } catch (const data::DbError &) {
        // A table that changed under the grid shows the rows it can.
    }
    // A short or empty page from a failed read is cached too and is not read again until the next
    // refresh; rowId and value check the index against its size.
    return *m_pages.insert(number, rows);
}

int BrowseModel::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 BrowseModel::rowId(int row) const
{
    if (row < 0 || row >= m_count)
        return -1;
    // Row 450 lies on page 450 / 200 = 2, at index 50.
    const auto &p = page(row / kPageSize);
    const int at = row % kPageSize;
    // Index 0 of a cached row is the rowid from "SELECT rowid, *".
    return at < p.size() ? p.at(at).value(0).toLongLong() : -1;
}

int BrowseModel::rowOf(qint64 id) const
{
    if (id < 0 || m_table.isEmpty())
        return -1;
    if (m_orderColumn < 0) {
        // In the natural order the position is the number of rows before it.
        if (!data::hasRow(m_file, QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?%2")
                                      .arg(quoted(m_table), m_filter.isEmpty() ? QString() : QStringLiteral(" AND (") + m_filter + QLatin1Char(')')),
                          QVariantList{id} + m_filterValues))
            return -1;
        // Here the narrowing's values come first, matching "(condition) AND rowid < ?"; with shown
        // rowids 3, 7 and 9, id 9 has two rows before it and gives position 2.
        QVariantList values = m_filterValues;
        values << id;
        return data::scalar(m_file, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2rowid < ?")
                                        .arg(quoted(m_table), m_filter.isEmpty() ? QString() : QStringLiteral("(") + m_filter + QStringLiteral(") AND ")),
                            values)
            .toInt();
    }
    // With a sort order the position cannot be counted, so pages are read in turn until the rowid
    // appears; on a large table this can fill and empty the page cache several times.
    for (int p = 0; p * kPageSize < m_count; ++p) {
        const auto &rows = page(p);
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).value(0).toLongLong() == id)
                return p * kPageSize + i;
    }
    return -1;
}

QVariant BrowseModel::value(int row, int column) const
{
    if (row < 0 || row >= m_count || column < 0 || column >= m_columns.size())
        return QVariant();
    const auto &p = page(row / kPageSize);
    const int at = row % kPageSize;
    // Table column n is index n + 1 of the row because the rowid comes first.
    return at < p.size() ? p.at(at).value(column + 1) : QVariant();
}

QVariant BrowseModel::value(int row, const QString &column) const
{
    // An unknown name gives index -1, which value rejects with an empty QVariant.
    return value(row, columnIndex(column));
}

int BrowseModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int BrowseModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant BrowseModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QVariant v = value(index.row(), index.column());
    // Only the display role formats doubles, in the Hungarian locale with 15 significant digits
    // (2.5 shows as "2,5"); the edit role gets the double itself.
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::Double)
        return QLocale(QLocale::Hungarian).toString(v.toDouble(), 'g', 15);
    return v;
}

QVariant BrowseModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // A heading set through setHeading wins over the column name; open and close leave m_headings
    // as it is, so headings outlive the table they were set for.
    if (orientation == Qt::Horizontal && m_headings.contains(section))
        return m_headings.value(section);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns.at(section).name) : QVariant();
    return QVariant();
}

void BrowseModel::setHeading(int column, const QString &heading)
{
    m_headings.insert(column, heading);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void Oszlop_Rendez(BrowseModel &model, int selectedColumn, const QString &mode, QWidget *parent)
{
    if (selectedColumn < 0) {
        ui::msgBox(QStringLiteral("Nincs kijelölve oszlop!"), ui::Exclamation, QStringLiteral("Figyelmeztetés"), parent);
        return;
    }
    // Any mode other than "CS" or "N" only rereads the rows, keeping the order and narrowing.
    if (mode == QLatin1String("CS"))
        model.setOrder(selectedColumn, true);
    else if (mode == QLatin1String("N"))
        model.setOrder(selectedColumn, false);
    else
        model.refresh();
}

Narrowing narrowingFor(const BrowseModel::Column &column, const QString &mode, const QString &typed)
{
    const QString value = typed.trimmed();
    const QString col = BrowseModel::quoted(column.name);
    const bool whole = mode == QLatin1String("T");
    const bool part = mode == QLatin1String("R");
    Narrowing n;
    switch (column.type) {
    case ShortInt:
    case LongInt:
    case Double:
        // Numeric columns narrow only on a whole value; mode "R" returns n with none still true.
        if (!whole)
            return n;
        n.none = false;
        if (const auto number = lum::text::typedNumber(value)) {
            double v = *number;
            if (column.type != Double)
                v = std::nearbyint(v); // whole numbers round like a conversion does
            n.condition = col + QStringLiteral(" = ?");
            n.values << v;
        } else {
            n.condition = QStringLiteral("0"); // not a number of the column: no row
        }
        return n;
    case DateTime:
        if (whole) {
            n.none = false;
            // Only the first 11 characters of the stored value must equal the typed text; anything
            // after them is ignored.
            n.condition = QStringLiteral("substr(%1, 1, 11) = ?").arg(col);
            n.values << value;
        } else if (part) {
            n.none = false;
            n.condition = data::containsClause(col);
            n.values << value;
        }
        return n;
    case Text:
        if (whole) {
            n.none = false;
            n.condition = col + QStringLiteral(" = ?");
            n.values << value;
        } else if (part) {
            n.none = false;
            n.condition = data::containsClause(col);
            n.values << value;
        }
        return n;
    case Memo:
        // A memo column narrows only on a whole value; mode "R" gives no condition.
        if (whole) {
            n.none = false;
            n.condition = col + QStringLiteral(" = ?");
            n.values << value;
        }
        return n;
    case OtherType: return n;
    }
    return n;
}

bool Oszlop_Szukit(BrowseModel &model, int selectedColumn, const QString &mode, QWidget *parent)
{
    if (selectedColumn < 0 || selectedColumn >= model.columns().size()) {
        ui::msgBox(QStringLiteral("Jelöljön ki oszlopot!"), ui::Critical, QStringLiteral("Hiba"), parent);
        return false;
    }
    const QString answer = ui::inputBox(QStringLiteral("Kérem az értéket, amire szűkíteni akar!"),
                                        QStringLiteral("Adatkérés"), QString(), nullptr, parent);
    // A blank or spaces-only answer drops order and narrowing through reset and still counts as a
    // change, returning true.
    if (answer.trimmed().isEmpty()) {
        model.reset();
        return true;
    }
    const Narrowing n = narrowingFor(model.columns().at(selectedColumn), mode, answer);
    // When the column's type and the mode give no condition, the list is only reread, keeping any
    // earlier order and narrowing.
    if (n.none)
        model.refresh();
    else
        model.setFilter(n.condition, n.values); // starts again from the whole table
    return true;
}

} // namespace lum::refdata
