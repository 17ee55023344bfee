#pragma once

#include "data/database.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVector>

// The rows of one table for a read-only grid, without loading the table: the
// row count comes from COUNT(*), and rows are read a page at a time (LIMIT and
// OFFSET) as the grid shows them. Sorting and narrowing are SQL; the typed
// value of a narrowing is always a bound parameter. Rows are identified by
// their rowid, so that a frame or a delete acts on the row it was given even
// when the list has moved since.
namespace lum::refdata {

// Field types as the narrowing tells them apart (the Access engine's numbers).
enum FieldType { ShortInt = 3, LongInt = 4, Double = 7, DateTime = 8, Text = 10, Memo = 12, OtherType = 0 };

class BrowseModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString name;
        FieldType type = OtherType;
    };

    explicit BrowseModel(QObject *parent = nullptr);

    // Opens a table of a database file: every column, natural order, no
    // narrowing. Throws data::DbError when the table cannot be read.
    void open(data::DbFile file, const QString &table);
    // Shows no table at all (a table that could not be opened).
    void close();
    // Reads the rows again (after a change through another path), keeping the
    // order and the narrowing.
    void refresh();
    // Drops the order and the narrowing and reads the table again.
    void reset();

    // Orders the rows by a column (kept with the narrowing until the next reset).
    void setOrder(int column, bool descending);
    // Narrows the rows by an SQL condition with bound values (replaces an
    // earlier narrowing, drops the order). The condition is built by the
    // program; typed text only ever comes in through values.
    void setFilter(const QString &condition, const QVariantList &values);
    bool isFiltered() const { return !m_filter.isEmpty(); }
    bool isOrdered() const { return m_orderColumn >= 0; }

    data::DbFile file() const { return m_file; }
    QString table() const { return m_table; }
    const QList<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // without regard to case; -1 when missing

    qint64 rowId(int row) const;       // -1 outside the rows
    int rowOf(qint64 rowId) const;     // the row's position in the list, -1 when not shown
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Headings that replace column names (the picker's "Kód", "Megnevezés" ...).
    void setHeading(int column, const QString &heading);

    // A quoted SQL identifier.
    static QString quoted(const QString &name);

private:
    static constexpr int kPageSize = 200;
    static constexpr int kMaxPages = 64;
    using Row = QVector<QVariant>; // rowid first, then the columns
    const QVector<Row> &page(int number) const;
    QString whereSql() const;
    QString orderSql() const;
    void recount();

    data::DbFile m_file = data::DbFile::Lumdata;
    QString m_table;
    QList<Column> m_columns;
    QString m_filter;
    QVariantList m_filterValues;
    int m_orderColumn = -1;
    bool m_descending = false;
    int m_count = 0;
    mutable QHash<int, QVector<Row>> m_pages;
    QHash<int, QString> m_headings;
};

// Sorting by the grid's selected column (mode "N" ascending, "CS" descending).
// Without a selected column (below 0) it warns "Nincs kijelölve oszlop!" and
// changes nothing. A narrowing stays.
void Oszlop_Rendez(BrowseModel &model, int selectedColumn, const QString &mode, QWidget *parent = nullptr);

// Narrowing by the grid's selected column to the value the user types (mode
// "T" whole value, "R" part). Without a selected column: "Jelöljön ki
// oszlopot!". An empty value shows the whole table again. Returns false when
// the list was left unchanged because no column was selected.
bool Oszlop_Szukit(BrowseModel &model, int selectedColumn, const QString &mode, QWidget *parent = nullptr);

// The narrowing condition itself: the SQL condition and its values for a
// typed value on a column, or an empty condition when the type and mode give
// none. A value that is not a number of a numeric column matches no row.
struct Narrowing {
    bool none = true; // no condition for this type and mode
    QString condition;
    QVariantList values;
};
Narrowing narrowingFor(const BrowseModel::Column &column, const QString &mode, const QString &typed);

} // namespace lum::refdata
