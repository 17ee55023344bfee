#pragma once

#include "data/pagedmodel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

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
// The sheets of one TAJ (the name mode's second step).
Feltetel tajFeltetel(const QString &taj);

// The patients whose name begins with the trimmed text (letter case ignored,
// accents significant), as a condition on Paciensek; nothing for an empty text.
std::optional<Feltetel> nevFeltetel(const QString &typed);

enum class Irany { Elso, Elozo, Kovetkezo, Utolso };

// The row of the model's list that matches the condition: the first or the
// last of the list, or the nearest above or below the row `aktualis`.
// -1 when none does. The model is a table source (the sheets or the
// patients) in any order, narrowed or not.
//
// The work is bounded whatever the table's size: a condition that few rows
// meet is answered through its column's index and those rows sorted in the
// list's order; one that many meet by the list's own rows from the start (or
// from the current row), a page at a time, where one soon turns up; only
// matches crowded far from there are sorted all.
int talalat(const lum::data::PagedModel &model, const Feltetel &f, Irany irany, int aktualis = -1);

} // namespace lum::search
