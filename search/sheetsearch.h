#pragma once

#include "data/pagedmodel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <memory>
#include <optional>

struct sqlite3;

// The searches of the sheet search window as plain functions: the criteria
// of the four search modes and the move to a matching sheet of the list.
// Typed text reaches SQL only as bound values and matches literally.
namespace lum::search {

enum class KeresesiMod { Taj, Nev, Naplo, Datum };

// The columns of the sheet list, in order, with their headings.
QStringList lapOszlopok();
QStringList lapFejlecek();
// The columns and headings of the patient list.
QStringList paciensOszlopok();
QStringList paciensFejlecek();

// The years of the log-number search: the current year down to 2007.
QStringList evszamok(int aktualisEv);

// A log number typed with an optional decimal comma, rounded half to even;
// nothing for a text that is no number or beyond a 32-bit whole number.
std::optional<qint32> naploSzam(const QString &typed);

// A condition on BETEG (or Paciensek) with its bound values, and the one
// column it reads when it reads one (whose index finds its rows in order).
struct Feltetel {
    QString where;
    QVariantList values;
    QString oszlop;
};

// The criterion of the TAJ, log-number and date modes for the typed text;
// nothing when the text gives none (an empty trimmed text, a log number that
// is no number, a log number without a year).
std::optional<Feltetel> feltetel(KeresesiMod mod, const QString &typed, const QString &ev = QString());
// The sheets of one TAJ (the name mode's second step); none for a TAJ that
// is empty or all blanks.
Feltetel tajFeltetel(const QString &taj);

// The patients whose name begins with the trimmed text (letter case ignored,
// accents significant), as a condition on Paciensek; nothing for an empty text.
std::optional<Feltetel> nevFeltetel(const QString &typed);

enum class Irany { Elso, Elozo, Kovetkezo, Utolso };

// What a look-up needs of a list, taken from its model on the window's
// thread, so that the look-up can run on a connection (and a thread) of its
// own while the window goes on.
struct Lista {
    QString table;
    QStringList order; // the order's columns; empty: stored order
    bool descending = false;
    bool keyed = false; // the whole table, read by key
    int count = 0;
    std::shared_ptr<const lum::data::RowidList> rowids; // a listed table's rows, in order
    QVector<lum::data::PagedModel::SortKey> keys;       // a keyed order's sampled keys
    int keyStep = lum::data::PagedModel::kDefaultSortKeyStep;
};
Lista lista(const lum::data::PagedModel &model);

// The row a previous or next match is looked for from: its position and key.
struct Kiindulas {
    int row = -1;
    qint64 rowid = -1;
    QVariantList values; // the row's values of the order's columns
};
Kiindulas kiindulas(const lum::data::PagedModel &model, int row);

// A row found: its position in the list (-1 when the look-up could not tell
// it cheaply: the model's rowOf tells it) and its rowid; none: rowid -1.
struct Talalat {
    int row = -1;
    qint64 rowid = -1;
    bool found() const { return rowid >= 0; }
};

// The row of the list that matches the condition: the first or the last of
// the list, or the nearest above or below the row `from`, exactly, in the
// list's own order (whole or narrowed, sorted on any column or stored, either
// way). Runs on `db`, a connection of the list's file (the model's own or
// one of a look-up's own, on any thread); `stop`, when set, ends it with a
// DbError (as does sqlite3_interrupt on `db`).
//
// A condition on the column the list is ordered by reads that column's index
// in order. Otherwise the matches are counted through their index up to a
// few: many are looked for first among the list's own rows from where the
// look-up starts, a page at a time, where one in a few hundred turns up soon;
// then (and for few) every match is taken and the first of them in the
// list's order chosen: sorted by the order's key for a whole table, found by
// walking the list's rowids in memory for a listed one. No bound cuts the
// answer: a look-up that takes long runs where it does not block the window.
Talalat talalat(sqlite3 *db, const Lista &lista, const Feltetel &f, Irany irany, const Kiindulas &from = {},
                const std::atomic<bool> *stop = nullptr);

// The same on the model's own connection, now; -1 when no row matches.
int talalat(const lum::data::PagedModel &model, const Feltetel &f, Irany irany, int aktualis = -1);

} // namespace lum::search
