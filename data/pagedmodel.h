#pragma once

#include "data/database.h"
#include "data/rowids.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <algorithm>
#include <memory>

// The one model behind every grid and list over database rows: the table
// browser, the code picker, the patient history, the F1 lists and every list
// to come.
//
// The record source is a table (every column, rows identified by rowid) or a
// select statement with values bound to its "?" in order. Rows are read a page
// at a time as a view shows them, and never by position alone:
// - a table without a filter, in stored order or ordered by a column that
//   an index leads with and that holds no empty value, is read by key (the sort value and the rowid), forwards from the
//   page before or backwards from the page after, so the next, previous and last pages cost one short index read
//   whatever the table's size;
// - any other order of a table, and every filtered table, is put once into a
//   list of rowids in that order, kept in memory and read by position (a
//   page: its rows by rowid); every statement is put once into a temporary
//   table of its rows. A list is built again only by a new order, filter or
//   refresh. A narrowing of a large table is read in parts side by side,
//   each on a connection of its own (see rowids.h).
// The count is taken once per filter (and per refresh); a whole table whose
// file keeps its row count (lum_rowcount) is not counted at all. Sorting and
// narrowing are SQL; a typed value reaches SQL only as a bound value.
// A keyed order of a large table also keeps its sort keys: the key of every
// sortKeyStep()th row, sampled once per order after the first screen is
// shown (a few milliseconds at a time, while the program waits for the user)
// or as far as a jump needs them. A jump into the middle and the position of
// a row then read from the nearest sampled key instead of passing every row
// before it.
// Nothing of the model runs a statement from inside a long statement of its
// connection that lets events through (data/progress.h): a key slice whose
// timer fires there, the drop of an old list and a page a repaint asks for
// wait until the connection is free (the page shows empty meanwhile and is
// read again then).
namespace lum::data {

// Field types as the narrowing tells them apart (the old engine's numbers).
enum FieldType : int {
    ShortField = 3,
    LongField = 4,
    DoubleField = 7,
    DateField = 8,
    TextField = 10,
    MemoField = 12,
    OtherField = 0
};
// The type of a column from its declared type ("INTEGER", "TEXT(30)", "REAL" ...).
FieldType fieldTypeOf(const QString &declaredType);

class PagedModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString name;
        FieldType type = OtherField;
    };
    static constexpr int kPageRows = 200;

    explicit PagedModel(QObject *parent = nullptr);
    ~PagedModel() override;

    // Opens a table: every column, stored order, no filter. Throws DbError
    // when the table cannot be read.
    // With a list of columns, only those, in that order.
    void open(DbFile file, const QString &table, const QStringList &columns = {});
    void open(const QSqlDatabase &database, const QString &table, const QStringList &columns = {});
    // Opens a select statement with its bound values. Throws DbError when the
    // database refuses it (the model then keeps what it showed before).
    void openStatement(DbFile file, const QString &sql, const QVariantList &values = {});
    void openStatement(const QSqlDatabase &database, const QString &sql, const QVariantList &values = {});
    // Shows nothing at all.
    void close();
    // Reads the rows again (after a change through another path), keeping
    // the order and the filter.
    void refresh();
    // Drops the order and the filter and reads again.
    void reset();

    // Orders the rows by a column (kept with the filter until the next reset),
    // and rows of equal values by a second column when one is given (the
    // same direction). Equal values keep the stored order, in the direction
    // of the sort. A table is read by key when an index leads with the order's
    // columns and none of them is empty.
    void setOrder(int column, bool descending, int thenColumn = -1);
    // Narrows the rows by an SQL condition with bound values; replaces an
    // earlier filter and drops the order. The condition is the program's own;
    // typed text only ever comes in through values. `column`, when given, is
    // the only column the condition reads (its index may then serve it).
    void setFilter(const QString &condition, const QVariantList &values, const QString &column = {});
    bool isFiltered() const { return !m_filter.isEmpty(); }
    // Whether the rows of the list were read: false before the first open,
    // after close() and after an open, refresh, order or filter whose read
    // failed (a file another program holds). A list not read shows no rows,
    // and its window shows no count for it (never 0) and reads it again at
    // the user's next search or step.
    bool isRead() const { return m_read; }
    bool isOrdered() const { return m_orderColumn >= 0; }
    int orderColumn() const { return m_orderColumn; }
    int thenColumn() const { return m_thenColumn; }
    // The names of the order's columns (none for the stored order).
    QStringList orderFields() const;
    bool isDescending() const { return m_descending; }

    QSqlDatabase database() const { return m_db; }
    // The table of a table source, empty for a statement.
    QString table() const { return m_table; }
    bool isStatement() const { return !m_statement.isEmpty(); }
    QString statement() const { return m_statement; }
    QVariantList statementValues() const { return m_statementValues; }

    const QList<Column> &columns() const { return m_columns; }
    int columnIndex(const QString &name) const; // without regard to case; -1 when missing
    QString fieldName(int column) const;

    // The rowid of a shown row (a statement's row: its position from 1); -1 outside.
    qint64 rowId(int row) const;
    // The position of a stored row in the list, -1 when it is not shown.
    int rowOf(qint64 rowId) const;
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString &column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Headings that replace column names (the picker's "Kód", "Megnevezés" ...).
    void setHeading(int column, const QString &heading);

    // How pages are read now (for the benchmark and the tests).
    enum class Access { None, Keyed, Listed };
    Access access() const { return m_access; }

    // Rows between two sampled sort keys (for the tests; applies from the
    // next order), and whether the keys of the current order are complete.
    static constexpr int kDefaultSortKeyStep = 4096;
    void setSortKeyStep(int rows) { m_keyStep = std::max(2, rows); }
    int sortKeyStep() const { return m_keyStep; }
    bool sortKeysComplete() const { return m_keysComplete; }

    // A sampled sort key: the order's values (of orderFields()) and the rowid
    // of the row at an ascending position that is a multiple of the step.
    struct SortKey {
        QVariantList values;
        qint64 rowid = 0;
    };
    // The keys sampled so far, in ascending order (for a look-up that counts
    // positions on a connection of its own).
    QVector<SortKey> sortKeys() const { return m_keys; }
    // The rows of a listed table in the list's order, shared with a reader
    // that outlives a new list (null when the list is not one).
    std::shared_ptr<const RowidList> listedRowids() const { return m_rowids; }
    // Tells a keyed list where a stored row stands (found by a look-up of its
    // own): the page around it is then read from that row's key, not from
    // the nearest sampled key or the list's end. Forgotten at the next order,
    // filter or refresh.
    void noteRowAt(int row, qint64 rowId);
    // A number that changes whenever the list is read anew (order, filter,
    // refresh): a position found before stays good while it is the same.
    int listGeneration() const { return m_keysGeneration; }

private:
    using Row = QVector<QVariant>; // rowid (or position) first, then the columns
    struct Page {
        QVector<Row> rows;
    };
    // Stored columns from which a row is read more dearly than an index
    // entry of one of them and a sort of the matches (see buildList).
    static constexpr int kWideTableColumns = 8;
    QString leadingIndex(const QString &column) const; // an index of every row that leads with it, or empty
    QString leadingIndex(const QStringList &columns) const;
    bool fewMatch() const; // whether a sample of the rows says fewer than a quarter pass the filter
    void load();
    void dropList();
    void buildList();
    QString whereSql(const QString &extra = QString()) const;
    QString orderSql(bool backwards) const;
    QString keyCondition(bool after) const;
    QVariantList keyValues(const Row &row) const;
    QVector<Row> readRows(const QString &sql, const QVariantList &values) const;
    QVector<Row> listedRows(int from, int to) const;
    const Page &page(int number) const;
    // An empty page for now, read again (the view told) once the connection
    // is free.
    const Page &pageLater(int number) const;
    QVector<Row> keyedPage(int number) const;

    // Sampled sort keys of a keyed order: the keys of the rows at ascending
    // positions 0, step, 2 * step ...
    bool samplesKeys() const;
    QString keyTuple() const; // "(column, [then column,] rowid)"
    QVector<Row> anchoredPage(int first, int size) const;
    static QString marksFor(const SortKey &key); // "?, ?[, ?]" for a key's values and rowid
    void dropKeys();
    void scheduleKeys();
    // Samples keys until index `upTo` exists or the order's end is reached, for
    // at most `budgetMs` milliseconds (negative: no limit). True when key
    // `upTo` exists.
    bool extendKeys(int upTo, double budgetMs) const;
    // The ascending position of a row's key, when the sampled keys tell it
    // cheaply; -1 otherwise.
    int ascendingPositionOf(const QVariantList &values, qint64 rowid) const;

    QSqlDatabase m_db;
    QString m_table;
    QString m_statement;
    QVariantList m_statementValues;
    QList<Column> m_columns;
    QString m_select; // the shown columns of a table source, quoted
    QString m_filter;
    QVariantList m_filterValues;
    QString m_filterColumn; // the one column the filter reads, when known
    int m_orderColumn = -1;
    int m_thenColumn = -1;
    bool m_descending = false;
    Access m_access = Access::None;
    QString m_list;                      // the temporary table of a listed statement
    std::shared_ptr<RowidList> m_rowids; // the rows of a listed table, in the list's order
    int m_anchorRow = -1;                // a row a look-up placed (noteRowAt)
    qint64 m_anchorId = -1;
    int m_count = 0;
    bool m_countStale = true;
    bool m_read = false; // the last read of the list succeeded
    bool m_dense = false; // stored order without gaps: position p is rowid p + 1
    mutable QHash<int, Page> m_pages;
    mutable QSet<int> m_pagesLater; // pages asked for while the connection was pumping
    int m_keyStep = kDefaultSortKeyStep;
    mutable QVector<SortKey> m_keys;
    mutable bool m_keysComplete = false;
    int m_keysGeneration = 0; // a new order, filter or refresh stops the sampling of the last one
    QHash<int, QString> m_headings;
};

// The condition of a narrowing: for a typed value on a column, the SQL
// condition and its values, or none when the type and mode give none.
// Mode "T" whole value, "R" part. A whole text matches without regard to case
// (= ? COLLATE HU); a part is a literal contains; a value that is no number of
// a numeric column matches no row.
struct Narrowing {
    bool none = true;
    QString condition;
    QVariantList values;
    QString column; // the one column the condition reads
};
Narrowing narrowingFor(const PagedModel::Column &column, const QString &mode, const QString &typed);

} // namespace lum::data
