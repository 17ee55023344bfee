#pragma once

#include "sheet/sheetrecord.h"

#include <QDate>
#include <QString>
#include <QStringList>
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
// corrected: the case its save closed. The save keeps that link in a table
// of its own (`TappenzZaras`: the closing sheet's identifier and the TAZON
// of the case, none when it closed nothing), beside TAPPENZ, whose layout
// the exchange and older folders rely on; the sheets that reach a folder
// without one get theirs worked out from the order they were stored in
// (sheet/closinglinks.h). A sheet that closed nothing, or that was stored
// with no closing code, works on the patient's open case begun on or before
// its stored visit date, as a new closing does. A sheet stored with a
// closing code that has no link is one the records cannot tell about:
// `ketseges`, and no case is touched; where its link is still to be worked
// out and that cannot be done now (a file another program holds, one that
// may not be written), the failure is thrown instead, its cause for the user.
struct ZaroLapEsete {
    std::optional<TappenzEset> eset;
    bool ketseges = false;
    bool kapcsolt = false; // the sheet's link is kept (a case, or nothing)
};
ZaroLapEsete javitottZaroLapEsete(const QString &azonosito, const QString &taj);
// What a correction says when several cases can be the one its sheet closed.
extern const QString kKetsegesZaras;
// What the save of a closing sheet (codes 3 to 5) does to the cases. A new
// sheet closes the open case of its TAJ. A corrected sheet works on the case
// it closed (`javitottZaroLapEsete`, under the TAJ it was stored with) while
// that case is one of the person the sheet names; otherwise the closing moves
// with the sheet: the case it closed gets back the state it had before
// (`visszanyitando`: open, its closing empty), and the closing goes to the
// open case of the person the sheet names now, begun by the sheet's visit
// date. Where the closing cannot move without harm (that person has no such
// case, or the earlier person's cases went on since), `elutasitas` says why
// and no case is to change.
struct ZarasTerv {
    std::optional<TappenzEset> zarando;        // the case the closing is written into
    std::optional<TappenzEset> visszanyitando; // the case this sheet closed, opened again
    bool ketseges = false;                     // several cases can be the one it closed
    bool kapcsolt = false;                     // the sheet's link is kept (a case, or nothing)
    QString elutasitas;                        // why the closing cannot move
};
ZarasTerv zarasTerve(const SheetRecord &rec);
// The reasons of `ZarasTerv::elutasitas`.
extern const QString kZarasNemViheto;
extern const QString kZarasNemNyithatoUjra;
// A closing frame that shows another case than the one the save writes, or
// a closing the save refuses to move: the frame is prepared again.
bool zaroKeretElavult(const SheetRecord &rec);
// The closing sheet `zaroAzon` closed the case `tazon` (a null text: no
// case). Written inside the save's transaction; a folder without the table
// gets it first (the links of its older sheets are worked out at the next
// start or load, see sheet/closinglinks.h).
void zarasKapcsolatIr(const QString &zaroAzon, const QString &tazon);
// The statements that make the link table and its index in a file that has
// none (each does nothing where they are already made).
const QStringList &zarasTablaUtasitasai();

// Age in whole years on `nap` of a person born on `szuletes`.
int eletkor(const QDate &szuletes, const QDate &nap);
// The age a case opened by the sheet is prepared for. The frame's own age
// stays while the frame holds the sheet's own opening (SSPanel63 is the
// sheet's identifier) counted from the birth date the sheet still has: a
// case loaded for correction keeps the age stored with it, whatever day the
// correction is made. Otherwise the age is counted from the birth date on
// today's date, or for a sheet being corrected on the sheet's own date.
int tappenzEletkor(const SheetRecord &rec);
// A frame that holds a parent's case: an opening code and an age below 12.
bool szuloEset(const SheetRecord &rec);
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
// from the open case (a closing), shows the refusal messages. A sheet being
// corrected that opened a case of its own edits that case: the other open
// cases of the patient refuse nothing, and the frame shows the case's values.
TappenzElokeszites Tappenz_Eset(SheetRecord &rec);

// The values of the sheet that the preparation reads for an opening: the
// fitness-for-work code, the TAJ, the name, birth date, address, unit, sex
// and main diagnosis.
QString tappenzAlapja(const SheetRecord &rec);
// An opening whose frame was not prepared from the sheet as it stands: never
// prepared (a case loaded without a TAJ counts as never), or the sheet
// changed since.
bool tappenzElavult(const SheetRecord &rec);
// The preparation run again on a frame already filled (the sheet changed
// since): what the frame's fields hold stays, an empty field takes the
// preparation's value. Only the sheet's values, the age and the parent's
// fields follow the sheet.
TappenzElokeszites Tappenz_Ujra(SheetRecord &rec);

// The frame's "Tárol": the first missing value, with the field that gets
// the focus; nullopt when the frame is complete.
struct TappenzHiany {
    QString uzenet;
    QString SheetRecord::*mezo = nullptr;
};
std::optional<TappenzHiany> Tappenz_Tarol_Ellenoriz(const SheetRecord &rec, bool szuloMezokLathatok);
// The parent's name and TAJ of a parent's case: the first one missing.
std::optional<TappenzHiany> szuloHiany(const SheetRecord &rec);

} // namespace lum::sheet
