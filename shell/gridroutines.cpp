#include "shell/gridroutines.h"

#include "data/collation.h"
#include "data/database.h"
#include "platform/dialogs.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>

namespace lum::shell {
namespace {

constexpr int box(int buttons, int icon) { return buttons | icon; }

// A name as it may stand in a statement: plain names as they are, others quoted.
QString identifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool isStatement(const QString &recordSource)
{
    return recordSource.startsWith(QStringLiteral("select")); // lower case only, as ever
}

// A trailing top-level ORDER BY of a statement goes before a new one is added,
// so a sort of a sorted statement sorts by the new column only.
QString withoutOrder(const QString &sql)
{
    const int at = int(sql.lastIndexOf(QStringLiteral(" order by "), -1, Qt::CaseInsensitive));
    if (at < 0)
        return sql;
    const QString tail = sql.mid(at);
    if (tail.contains(QLatin1Char(')')) || tail.contains(QLatin1Char('\'')) || tail.contains(QLatin1Char('?')))
        return sql;
    return sql.left(at);
}

// Declared types of a table's columns by name (case folded).
QHash<QString, QString> declaredTypes(const QSqlDatabase &db, const QString &table)
{
    QHash<QString, QString> types;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(identifier(table))))
        while (q.next())
            types.insert(q.value(1).toString().toLower(), q.value(2).toString());
    return types;
}

} // namespace

int fieldTypeOf(const QString &declaredType)
{
    const QString t = declaredType.trimmed().toUpper();
    if (t.startsWith(QStringLiteral("SMALLINT")) || t.startsWith(QStringLiteral("SHORT")))
        return ShortField;
    if (t.startsWith(QStringLiteral("INT")) || t.startsWith(QStringLiteral("BIGINT")) || t.startsWith(QStringLiteral("LONG")))
        return LongField;
    if (t.startsWith(QStringLiteral("REAL")) || t.startsWith(QStringLiteral("DOUBLE")) || t.startsWith(QStringLiteral("FLOAT")))
        return DoubleField;
    if (t.startsWith(QStringLiteral("DATE")) || t.startsWith(QStringLiteral("TIMESTAMP")))
        return DateField;
    if (t.startsWith(QStringLiteral("MEMO")) || t.startsWith(QStringLiteral("LONGTEXT")) || t == u"TEXT")
        return MemoField;
    if (t.startsWith(QStringLiteral("TEXT")) || t.startsWith(QStringLiteral("VARCHAR")) || t.startsWith(QStringLiteral("CHAR")))
        return TextField;
    return OtherField;
}

// --- SqlPageModel

SqlPageModel::SqlPageModel(QObject *parent) : QAbstractTableModel(parent) {}

QList<QSqlRecord> SqlPageModel::page(int offset) const
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    if (!q.prepare(m_sql + QStringLiteral(" LIMIT ? OFFSET ?")))
        throw lum::data::DbError(q.lastError().text() + QStringLiteral(" [") + m_sql + QLatin1Char(']'));
    for (const QVariant &v : m_values)
        q.addBindValue(v);
    q.addBindValue(kPageRows + 1); // one more tells whether a further page exists
    q.addBindValue(offset);
    lum::data::exec(q);
    QList<QSqlRecord> rows;
    while (q.next())
        rows.append(q.record());
    if (offset == 0)
        const_cast<SqlPageModel *>(this)->m_fields = q.record();
    return rows;
}

void SqlPageModel::setStatement(const QSqlDatabase &database, const QString &sql, const QVariantList &values)
{
    const QSqlDatabase oldDb = m_db;
    const QString oldSql = m_sql;
    const QVariantList oldValues = m_values;
    const QSqlRecord oldFields = m_fields;
    m_db = database;
    m_sql = sql;
    m_values = values;
    QList<QSqlRecord> rows;
    try {
        rows = page(0);
    } catch (...) {
        m_db = oldDb;
        m_sql = oldSql;
        m_values = oldValues;
        m_fields = oldFields;
        throw;
    }
    beginResetModel();
    m_more = rows.size() > kPageRows;
    if (m_more)
        rows.removeLast();
    m_rows = rows;
    endResetModel();
}

int SqlPageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SqlPageModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
}

QVariant SqlPageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).value(index.column());
}

QVariant SqlPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return fieldName(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SqlPageModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_more;
}

void SqlPageModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    QList<QSqlRecord> rows = page(int(m_rows.size()));
    m_more = rows.size() > kPageRows;
    if (m_more)
        rows.removeLast();
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows.append(rows);
    endInsertRows();
}

QString SqlPageModel::fieldName(int column) const
{
    return m_fields.fieldName(column);
}

QSqlRecord SqlPageModel::record(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QSqlRecord();
}

// --- DataSource

DataSource::DataSource(const QSqlDatabase &database, const QString &recordSource, QObject *parent)
    : QObject(parent), m_db(database), m_recordSource(recordSource), m_model(new SqlPageModel(this))
{
}

void DataSource::setRecordSource(const QString &recordSource, const QVariantList &values)
{
    m_recordSource = recordSource;
    m_values = values;
}

QString DataSource::statement() const
{
    return isStatement(m_recordSource) ? m_recordSource : QStringLiteral("select * from ") + identifier(m_recordSource);
}

void DataSource::refresh()
{
    m_model->setStatement(m_db, statement(), isStatement(m_recordSource) ? m_values : QVariantList());
}

// --- the routines

int selectedColumn(const QTableView *grid)
{
    if (!grid || !grid->selectionModel())
        return -1;
    const QModelIndexList columns = grid->selectionModel()->selectedColumns();
    return columns.isEmpty() ? -1 : columns.first().column();
}

void Oszlop_Rendez(DataSource &source, QTableView *grid, const QString &mode)
{
    const int column = selectedColumn(grid);
    if (column < 0) {
        lum::ui::msgBox(QStringLiteral("Nincs kijelölve oszlop!"), box(lum::ui::OkOnly, lum::ui::Exclamation),
                        QStringLiteral("Figyelmeztetés"), grid);
        return;
    }
    const QString kept = source.recordSource();
    const QVariantList keptValues = source.boundValues();
    const QString field = identifier(source.model()->fieldName(column));
    QString sorted = isStatement(kept) ? withoutOrder(kept) + QStringLiteral(" order by ") + field
                                       : QStringLiteral("select * from ") + identifier(kept) + QStringLiteral(" order by ") + field;
    if (mode == u"CS")
        sorted += QStringLiteral(" desc");
    source.setRecordSource(sorted, isStatement(kept) ? keptValues : QVariantList());
    try {
        source.refresh();
    } catch (...) {
        source.setRecordSource(kept, keptValues);
        throw;
    }
    // The caller's own record source again, without reading: the rows stay sorted.
    source.setRecordSource(kept, keptValues);
}

void Oszlop_Szukit(QTableView *grid, DataSource &source, const QString &tableName, const QString &mode)
{
    const int column = selectedColumn(grid);
    if (column < 0) {
        lum::ui::msgBox(QStringLiteral("Jelöljön ki oszlopot!"), box(lum::ui::OkOnly, lum::ui::Critical), QStringLiteral("Hiba"), grid);
        return;
    }
    const QString answer = lum::ui::inputBox(QStringLiteral("Kérem az értéket, amire szűkíteni akar!"),
                                             QStringLiteral("Adatkérés"), QString(), nullptr, grid);
    const QString typed = answer.trimmed();

    // A statement passed as the table is narrowed as a sub-select, with its own values.
    const bool fromStatement = isStatement(tableName);
    const QString from = fromStatement ? QLatin1Char('(') + tableName + QLatin1Char(')') : identifier(tableName);
    const QVariantList baseValues = fromStatement && tableName == source.recordSource() ? source.boundValues() : QVariantList();

    if (typed.isEmpty()) {
        source.setRecordSource(QStringLiteral("select * from ") + from, baseValues);
        source.refresh();
        source.setRecordSource(tableName, baseValues);
        grid->setFocus();
        return;
    }

    const QString name = source.model()->fieldName(column);
    int type = OtherField;
    if (!fromStatement) {
        type = fieldTypeOf(declaredTypes(source.database(), tableName).value(name.toLower()));
    } else {
        // Without a table, the type of the value shown in the first row decides.
        const QVariant v = source.model()->record(0).value(column);
        type = v.typeId() == QMetaType::Double ? DoubleField
             : (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) ? LongField
                                                                                    : TextField;
    }
    const QString f = identifier(name);
    QString criterion;
    QVariant value;
    const bool whole = mode == u"T";
    const bool part = mode == u"R";
    bool ok = false;
    switch (type) {
    case ShortField:
        if (whole) {
            const short n = typed.toShort(&ok);
            if (ok)
                criterion = f + QStringLiteral(" = ?"), value = int(n);
        }
        break;
    case LongField:
        if (whole) {
            const qint32 n = typed.toInt(&ok);
            if (ok)
                criterion = f + QStringLiteral(" = ?"), value = n;
        }
        break;
    case DoubleField:
        if (whole) {
            const double d = QString(typed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok)
                criterion = f + QStringLiteral(" = ?"), value = d;
        }
        break;
    case DateField:
        if (whole)
            criterion = QStringLiteral("substr(%1, 1, 11) = ?").arg(f), value = typed;
        else if (part)
            criterion = QStringLiteral("INSTR(%1, ?) > 0").arg(f), value = typed;
        break;
    case TextField:
        if (whole)
            criterion = f + QStringLiteral(" = ? COLLATE HU"), value = typed;
        else if (part)
            criterion = lum::data::containsClause(f), value = typed;
        break;
    case MemoField:
        if (whole)
            criterion = f + QStringLiteral(" = ? COLLATE HU"), value = typed;
        break;
    default:
        break;
    }
    // Where no criterion applies (or the value is no number of the column's
    // type) the record source stays as it was; the grid is read again anyway.
    if (!criterion.isEmpty())
        source.setRecordSource(QStringLiteral("select * from ") + from + QStringLiteral(" where ") + criterion,
                               baseValues + QVariantList{value});
    source.refresh();
    grid->setFocus();
}

void Szoveg_Kijelol(QLineEdit *field)
{
    if (field)
        field->setSelection(0, int(field->text().size()));
}

QColor colourFromBgrText(const QString &text)
{
    const qlonglong v = text.trimmed().toLongLong();
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void Cella_Szinez(int column, int row, const QString &backColour, const QString &foreColour, bool bold, QTableWidget *grid)
{
    if (!grid || column < 0 || row < 0 || column >= grid->columnCount() || row >= grid->rowCount())
        return;
    grid->setCurrentCell(row, column);
    QTableWidgetItem *item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setBackground(colourFromBgrText(backColour));
    item->setForeground(colourFromBgrText(foreColour));
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
}

void Sor_Oszlop_Szinez(const QString &mode, int first, int last, int fixed, const QString &backColour,
                       const QString &foreColour, bool bold, QTableWidget *grid)
{
    if (mode == u"sor") {
        for (int i = first; i <= last; ++i)
            Cella_Szinez(i, fixed, backColour, foreColour, bold, grid);
    } else if (mode == u"oszlop") {
        for (int i = first; i <= last; ++i)
            Cella_Szinez(fixed, i, backColour, foreColour, bold, grid);
    }
}

} // namespace lum::shell
