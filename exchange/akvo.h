#pragma once

#include "platform/fileerrors.h"
#include "platform/outcome.h"
#include "refdata/otherparams.h"
#include "sheet/sheetrecord.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// The transfer of patients into the AKVO practice system's database AKVO.mdb:
// the synchronisation of a saved sheet's patient (Akvo_szink), the bulk
// transfer of every patient (AKVO_atadas) and the provider list
// (AKVO_Szolg_friss) of the other-parameters window.
//
// The database belongs to the practice system. Here it is an SQLite file with
// the practice system's table and column names (schema data/schema/akvo.sql);
// this program reads only SZOLGALTATO, ALLAMPOLGARSAG and SZEMELY and only adds
// SZEMELY rows, never changes one.
namespace lum::exchange {

inline const QString kAkvoNoFile = QStringLiteral("Ezen az útvonalon nem található AKVO adat file!");
inline const QString kAkvoUnknown = QStringLiteral("Ismeretlen hiba történt az AKVO adatátadás során!");
inline const QString kAkvoNoProvider =
    QStringLiteral("Nincs ilyen szolgáltató az AKVO rendszerben!\r\nPáciens felvétele nem lehetséges!");
inline const QString kAkvoSyncOff = QStringLiteral("Nincs bekapocsolva a szinkronizáció engedélyezése!");
inline const QString kAkvoNothingToPass = QStringLiteral("Nincs átemelhető adat!");
inline const QString kAkvoTransferDone = QStringLiteral(" páciens átadása kész!");
// The folder of AKVO.mdb did not answer within mounts::kAnswerLimitMs (a
// share whose server went away): the operation ends there, what it passed
// before stays.
inline const QString kAkvoNoAnswer = QStringLiteral("Az AKVO adatátadás most nem lehetséges!\r\n") + err::kNoAnswerText;

// The citizenship a person gets when AKVO has no row for its code.
inline constexpr qint64 kAkvoDefaultCitizenship = 113;

// The identifier type as the practice system codes it: "0" becomes "7", "5"
// becomes "0", every other value (no value included) stays as it is.
QVariant akvoTajTip(const QVariant &azonTipus);

// One person to be passed, before its provider and card number are known.
struct AkvoPerson {
    QVariant tajTip;      // TAJTIP, already mapped
    QVariant taj;         // TAJ
    QVariant nev;         // NEV
    QVariant allampolg;   // the citizenship code, looked up for IDALLPOLG
    QVariant anyjaNeve;   // ANYJANEVE
    QVariant szulIdo;     // SZULIDO
    QVariant lhIrsz;      // LHIRSZ
    QVariant lhVaros;     // LHVAROS
    QVariant lhCim;       // LHCIM
    QVariant kozGyogy;    // KOZGYOGY
};

// The person of a sheet: the fields of the entry window, TAJ as passed.
AkvoPerson akvoPersonOfSheet(const QString &taj, const sheet::SheetRecord &rec);

// The synchronisation of one saved sheet's patient. szinkBe: the SZINK
// setting (on above 0); folder: the folder of AKVO.mdb. The outcome is
// empty when the patient was added, was already there or the setting is off,
// otherwise the message to show.
Outcome akvoSyncSheet(int szinkBe, const QString &folder, const QString &taj, const sheet::SheetRecord &rec);

// Akvo_szink as the save calls it: the settings the entry window read at its
// last activation, the message shown here. The save goes on whatever happens.
void Akvo_szink(const QString &taj, const sheet::SheetRecord &rec);

// AKVO_Szolg_friss: the providers of AKVO.mdb in the folder, in the table's
// order. On failure the outcome's message, and the list is not touched.
Outcome akvoProviders(const QString &folder, QList<refdata::AkvoProvider> *providers);

// AKVO_atadas: every patient of Paciensek to the provider (no value: no entry
// of the list is selected). progress(done, total) is called with 0 before the
// first patient and after each one. The outcome is the closing message or the
// failure that ended the transfer.
Outcome akvoTransfer(bool syncOn, const QString &folder, std::optional<qint64> provider,
                     const std::function<void(int done, int total)> &progress = {});

// Puts Akvo_szink into the save's hooks and the provider list and the bulk
// transfer into the other-parameters window.
void registerPracticeSystem();

} // namespace lum::exchange
