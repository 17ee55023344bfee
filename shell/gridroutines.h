#pragma once

// Grid and text-field routines shared by the windows that show database
// tables in grids (table browser, sheet search, code picker) and by the text
// fields of every window.
//
// A bound grid is a QTableView over a lum::data::PagedModel (its record
// source: a table or a select statement with bound values). Sorting and
// narrowing act on that model by the grid's selected column; the rules of a
// narrowing are lum::data::narrowingFor, the same for every grid.
//
//     lum::data::PagedModel model;
//     model.open(DbFile::Beav, QStringLiteral("BEAV"));
//     view->setModel(&model);
//     Oszlop_Rendez(model, view, QStringLiteral("N"));        // sort ascending
//     Oszlop_Szukit(view, model, QStringLiteral("R"));        // part match

#include "data/pagedmodel.h"

#include <QColor>
#include <QString>

class QLineEdit;
class QTableView;
class QTableWidget;
class QWidget;

namespace lum::shell {

// The grid's selected column (a column selected by its header), or -1.
int selectedColumn(const QTableView *grid);

// Sorts by the selected column: mode "N" ascending, "CS" descending (any
// other mode reads the rows again). A narrowing stays. Without a selected
// column (below 0) it warns "Nincs kijelölve oszlop!" and changes nothing.
// A statement the database refuses throws DbError; the rows shown stay.
void Oszlop_Rendez(lum::data::PagedModel &model, int selectedColumn, const QString &mode, QWidget *parent = nullptr);
void Oszlop_Rendez(lum::data::PagedModel &model, QTableView *grid, const QString &mode);

// Narrows to the rows whose selected column matches a value asked from the
// user: mode "T" whole match, "R" part match. A narrowing starts from the
// whole record source (it replaces an earlier one) and drops the order; an
// empty or cancelled answer shows the whole record source again; where the
// column's type gives no condition the rows are read again unchanged.
// Without a selected column: "Jelöljön ki oszlopot!" and false.
bool Oszlop_Szukit(lum::data::PagedModel &model, int selectedColumn, const QString &mode, QWidget *parent = nullptr);
// The same for a grid, which gets the focus afterwards.
bool Oszlop_Szukit(QTableView *grid, lum::data::PagedModel &model, const QString &mode);

// Fits the grid's columns to their headings and to the values of the rows on
// the screen only (a table of millions of rows costs no more than a short
// one), each at most `widest` pixels. With `widenOnly` a column only grows:
// called again as other rows come on the screen, it stops cutting their
// longer values without the columns jumping back and forth. A grid not yet
// shown is fitted when it is shown (before that no row is on its screen).
void fitColumnsToScreen(QTableView *grid, int widest, bool widenOnly = false);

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
