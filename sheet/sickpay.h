#pragma once

#include "sheet/sheetrecord.h"

#include <QDate>
#include <QString>
#include <optional>

// Sick-pay cases (TAPPENZ): the open case of a TAJ, the preparation of the
// sick-pay frame when the fitness-for-work code is left, and the check of the
// frame's "Tárol" button. The case itself is written by the sheet save.
namespace lum::sheet {

// A stored case, as the frame shows it.
struct TappenzEset {
    qint64 rowid = 0;
    QString TAZON, TTAJSZAM, Tnem, Tszuldat, Tirszam, Tcity, Tutca, Tdiag, Tszakrend;
    QString Tnaploszam, Eletkor, Kkallkezd, Kezdorvkod, ELOZONAPLO, Jav, Trl, Felvmod, Tapjell, Tbetnev, Gyertaj;
    QString Megszmod; // blank while the case is open
    bool lezart() const { return !Megszmod.trimmed().isEmpty(); }
};

// The open case of a TAJ: the first case whose TTAJSZAM or Gyertaj is the TAJ,
// whose end mode is empty and whose deletion marker is "0". A case whose
// TAZON is `kiveve` (the sheet's own case in correction mode) does not count.
std::optional<TappenzEset> nyitottEset(const QString &taj, const QString &kiveve = QString());
// The case opened by a sheet (TAZON equal to the identifier, untrimmed).
std::optional<TappenzEset> esetAzonositoval(const QString &tazon);
// The case that a stored closing sheet (codes 3 to 5) works on when it is
// corrected. The sheet keeps no key of the case it closed, so that case is
// recognised as the patient's valid closed case that began last on or before
// the sheet's date `lapDatum`; when there is none, the patient's open case,
// if it began by then. A case begun after the sheet's date is never one:
// correcting an old closing sheet must not close the patient's newer case.
std::optional<TappenzEset> javitottZaroLapEsete(const QString &taj, const QString &lapDatum);

// Age in whole years on `nap` of a person born on `szuletes`.
int eletkor(const QDate &szuletes, const QDate &nap);
// The fitness-for-work code as a whole number; 0 when it is no number.
int keresokepessegKod(const QString &text25);

// Clears the working fields of the frame (Tappenz_Mezok_Torol).
void Tappenz_Mezok_Torol(SheetRecord &rec);

// What the preparation decided; the window shows and enables fields by it.
struct TappenzElokeszites {
    enum Mod { Semmi, Nyitas, Zaras };
    Mod mod = Semmi;
    bool hiba = false;          // TappenzHiba: the opening or closing was refused
    bool szuloMezok = false;    // show Text42, Text46, Text47 (patient under 12)
    bool javitasMezok = false;  // show "Javítás:", "Törlés:", Text50, Text51 (correction mode)
    bool nyitoMezok = false;    // enable Text40, Text41, MaskEdBox5, Text43, Text44
    bool zaroMezok = false;     // enable Text39, Text45, MaskEdBox6
    int betegKor = 0;           // BetegKor
};
// Tappenz_Eset: fills the frame of the record from the sheet (an opening) or
// from the open case (a closing), shows the refusal messages.
TappenzElokeszites Tappenz_Eset(SheetRecord &rec);

// The frame's "Tárol": the first missing value, with the field that gets
// the focus; nullopt when the frame is complete.
struct TappenzHiany {
    QString uzenet;
    QString SheetRecord::*mezo = nullptr;
};
std::optional<TappenzHiany> Tappenz_Tarol_Ellenoriz(const SheetRecord &rec, bool szuloMezokLathatok);

} // namespace lum::sheet
