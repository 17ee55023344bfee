#pragma once

// Grid and text-field routines shared by the windows that show database
// tables in grids (table browser, sheet search, code picker) and by the text
// fields of every window.
//
// A bound grid is a QTableView over a DataSource: the data source holds its
// record source (a table name or a select statement, with the values bound to
// its "?" placeholders) and a SqlPageModel that reads the rows in pages with
// LIMIT/OFFSET as the view asks for them, so a grid over a large table never
// reads, or counts, every row to show its first screen. Typed values reach
// SQL only as bound values.
//
//     DataSource source(lum::data::db(DbFile::Beav), QStringLiteral("BEAV"));
//     source.refresh();
//     view->setModel(source.model());
//     Oszlop_Rendez(source, view, QStringLiteral("N"));        // sort ascending
//     Oszlop_Szukit(view, source, source.recordSource(), QStringLiteral("R"));

#include <QAbstractTableModel>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

class QLineEdit;
class QTableView;
class QTableWidget;

namespace lum::shell {

// Field types as the narrowing tells them apart (the old engine's numbers).
enum FieldType : int { ShortField = 3, LongField = 4, DoubleField = 7, DateField = 8, TextField = 10, MemoField = 12, OtherField = 0 };
// The type of a column from its declared type ("INTEGER", "TEXT(30)", "REAL" ...).
int fieldTypeOf(const QString &declaredType);

// The rows of one statement, read page by page as a view scrolls.
class SqlPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 256;
    explicit SqlPageModel(QObject *parent = nullptr);

    // Runs the statement again from its first page; throws DbError when the
    // database refuses it (the model then keeps its earlier rows).
    void setStatement(const QSqlDatabase &database, const QString &sql, const QVariantList &values);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;

    QString fieldName(int column) const;
    // The full row as stored (for callers that pick a row).
    QSqlRecord record(int row) const;

private:
    QList<QSqlRecord> page(int offset) const;
    QSqlDatabase m_db;
    QString m_sql;
    QVariantList m_values;
    QSqlRecord m_fields;
    QList<QSqlRecord> m_rows;
    bool m_more = false;
};

// A data source control: its record source and the rows it shows.
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(const QSqlDatabase &database, const QString &recordSource = QString(), QObject *parent = nullptr);

    QString recordSource() const { return m_recordSource; }
    QVariantList boundValues() const { return m_values; }
    // Sets the record source without reading (values bind to its "?" in order).
    void setRecordSource(const QString &recordSource, const QVariantList &values = {});
    // Reads the record source again (a table name reads the whole table).
    void refresh();
    // The statement that refresh runs for the current record source.
    QString statement() const;

    SqlPageModel *model() const { return m_model; }
    QSqlDatabase database() const { return m_db; }

private:
    QSqlDatabase m_db;
    QString m_recordSource;
    QVariantList m_values;
    SqlPageModel *m_model;
};

// The grid's selected column (a column selected by its header), or -1.
int selectedColumn(const QTableView *grid);

// Sorts the grid by its selected column: mode "N" ascending, "CS" descending.
// The record source is set back afterwards, so sorts never pile up.
void Oszlop_Rendez(DataSource &source, QTableView *grid, const QString &mode);
// Narrows the grid to the rows whose selected column matches a value asked
// from the user: mode "T" whole match, "R" part match. tableName is the table
// (the callers pass their data source's record source).
void Oszlop_Szukit(QTableView *grid, DataSource &source, const QString &tableName, const QString &mode);

// Selects the whole text of a field (on focus).
void Szoveg_Kijelol(QLineEdit *field);

// Colours are the decimal text of a 24-bit value in blue-green-red order.
QColor colourFromBgrText(const QString &text);
// Makes the cell current and sets its back colour, fore colour and bold flag.
void Cella_Szinez(int column, int row, const QString &backColour, const QString &foreColour, bool bold, QTableWidget *grid);
// Cella_Szinez along a row ("sor": columns first..last of row fixed) or a
// column ("oszlop": rows first..last of column fixed).
void Sor_Oszlop_Szinez(const QString &mode, int first, int last, int fixed, const QString &backColour,
                       const QString &foreColour, bool bold, QTableWidget *grid);

} // namespace lum::shell
