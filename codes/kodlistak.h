#pragma once

#include <QString>
#include <QStringList>

// The twenty coded-field lists of the sheet. Every entry is the code, a colon,
// a blank and the description, exactly as the F1 pick list shows it. These
// lists are the one source of the codes: the pick list shows them, a pick
// writes the entry's code, and the field checks accept a code when it stands
// in the field's list.
namespace lum::codes {

enum class Kodlista {
    Labor,          // laboratory request (Text18)
    Kepalkoto,      // imaging request (Text23)
    CtMrPet,        // CT, MRI or PET request (Text24)
    Keresokepesseg, // fitness-for-work assessment (Text25)
    Fizio,          // physiotherapy request (Text26)
    Utikoltseg,     // travel-cost claim (Text27)
    Nem,            // sex (Text17)
    AzonTipus,      // identifier type (Text16)
    Terites,        // payment category (Text19)
    Baleset,        // accident class (Text20)
    EllTipus,       // visit type (Text21)
    Tovakuldes,     // onward referral (Text22)
    EuLap,          // EU-sheet flag (Text52)
    TpFelvMod,      // sick-pay start mode (Text40)
    TpMegszMod,     // sick-pay end mode (Text39)
    TpJelleg,       // kind of sick pay (Text41)
    ElszNyil,       // settlement statement (Text48)
    Vizitdij,       // visit fee (Text74)
    VizitdijFizMod, // visit-fee payment mode (Text75)
    BeavJelleg,     // intervention kind (BeavJelleg)
};
inline constexpr int kKodlistaCount = 20;

// The entries of a list, index 0 first.
const QStringList &kodlista(Kodlista list);
// Length of the list's codes (1 or 2).
int kodHossz(Kodlista list);
// The codes of a list, in entry order.
QStringList kodok(Kodlista list);
// True when code, compared exactly (untrimmed, case-sensitive), is a code of the list.
bool kodListaban(Kodlista list, const QString &code);
// The entry whose code is code ("16: Ellátást ..."), or the empty text.
QString bejegyzes(Kodlista list, const QString &code);
// The description after the code and ": " of the entry whose code is code, or the empty text.
QString leiras(Kodlista list, const QString &code);

// The F1 pick list: ValasztoKod (the target code shown in Label3) -> target field,
// how many characters a pick writes, entries and title. Codes 7, 8, 18 and 19
// target fields whose entries come from a code table, not from these lists.
struct ValasztoLista {
    int valasztoKod = 0;
    QString celMezo;   // object name of the target field ("Text20")
    int hossz = 0;     // characters written by a pick
    bool kodlistas = false; // entries from `lista` (false: a code table fills the list)
    Kodlista lista = Kodlista::Labor;
    QString cim;       // title of the list (SSPanel35)
};
// The pick-list row of ValasztoKod, or nullptr for an unknown code.
const ValasztoLista *valasztoLista(int valasztoKod);
// The row that fills the pick list of a field (by its object name), or nullptr.
const ValasztoLista *valasztoListaMezohoz(const QString &celMezo);
// What a pick writes into the target: the first `hossz` characters of the entry
// (the empty text when nothing is selected).
QString valasztas(int valasztoKod, const QString &entry);

// Short description of a payment category for the notice. The code is
// compared whole and exactly; an unknown code leaves the previous text
// (the empty text after start). Returns KategoriaSzoveg.
QString Kategoria_Megnevez(const QString &code);
QString KategoriaSzoveg();

} // namespace lum::codes
