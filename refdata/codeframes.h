#pragma once

#include "data/database.h"
#include "refdata/outcome.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The stores of the edit frames of the code tables (postcodes, units,
// doctors, citizenships, referrers, function keys) and of the own drug list:
// their checks in order, the first failing one as the outcome, and the write
// into the row the frame was opened for.
namespace lum::refdata {

// The row a frame writes: an existing row (Modify) or a new one (New).
struct RowTarget {
    data::DbFile file = data::DbFile::Lummod;
    QString table;
    qint64 rowId = -1; // -1: add a row
    bool isNew() const { return rowId < 0; }
};

// A column value as a frame box shows it: the empty text when the value is
// missing or blank after trimming, otherwise the value as stored.
QString blankSafe(const QVariant &value);

// The key name of a function-key code: "F2" for "113" ... "F9" for "120",
// empty for any other text.
QString functionKeyName(const QString &code);
// The key code of a bound key ("F2 - 113" gives "113"): the text from its sixth character on.
QString functionKeyCode(const QString &binding);

// A unit's multiplier as the frame shows it (the system's number format, decimal comma).
QString multiplierText(const QVariant &value);

// Field numbers of the frames, for the focus after a refused store.
enum IrszField { IrszText1, IrszText2 };
enum AllampolField { AllampolText8, AllampolText9 };
enum FunkcioField { FunkcioText12, FunkcioText13 };
enum DrugField { DrugForma, DrugNev, DrugSz, DrugMennyiseg, DrugAlkalmazas, DrugTtt };

Outcome storeIrsz(const RowTarget &target, const QString &text1, const QString &text2);
// boxes: the nine boxes Text14(0) to Text14(8).
Outcome storeSzakrend(const RowTarget &target, const QStringList &boxes);
// boxes: the five boxes Text3(0) to Text3(4). A new doctor whose code exists
// is refused; *existing then holds that doctor's rowid.
Outcome storeOrvosok(const RowTarget &target, const QStringList &boxes, qint64 *existing = nullptr);
Outcome storeAllampol(const RowTarget &target, const QString &text8, const QString &text9);
Outcome storeBekuldo(const RowTarget &target, const QString &text10, const QString &text11);
// keyName: the panel Bill; text12: the key code; text13: the intervention code.
// A new binding of a bound key is refused; *existing then holds its rowid.
Outcome storeFunkcio(const RowTarget &target, const QString &keyName, const QString &text12, const QString &text13,
                     qint64 *existing = nullptr);

// The own drug list. Empty quantity and Sz are set to a single blank in the
// given fields first (they keep it even when a later check refuses).
struct DrugFields {
    QString forma, nev, sz, mennyiseg, alkalmazas, ttt;
};
Outcome storeDrug(const RowTarget &target, DrugFields &fields);

// The first intervention whose code begins with the typed text (trimmed), as
// a rowid of BEAV, or -1.
qint64 firstInterventionWithPrefix(const QString &typed);
// The next intervention after afterRowId (-1: from the top) whose code or name
// contains the trimmed text, starting again from the top when there is none
// after it; -1 when none matches.
qint64 nextInterventionMatch(const QString &typed, qint64 afterRowId);

} // namespace lum::refdata
