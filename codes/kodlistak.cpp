/*
 * Holds fixed tables of coded values and the pick lists that use them, and answers lookups against
 * both. Each code list is a set of display strings of the form code, colon, blank, text, plus the
 * code's length. The lookups cut codes and texts out of those strings by that length. Pick lists
 * are numbered 1 to 24 and tie a target field name and a code width to a code list or to a
 * database table. One static string is shared by Kategoria_Megnevez, which writes it, and
 * KategoriaSzoveg, which reads it, so the second reports whatever the first last matched.
 */
#include "codes/kodlistak.h"

#include <array>

namespace lum::codes {
namespace {

// One code list: every entry starts with exactly codeLength characters of code, then ": " and the
// text, which is what kodok, bejegyzes and leiras rely on when they cut entries apart.
struct ListData {
    int codeLength;
    QStringList entries;
};

// Builds the tables once, on first call, as a function-local static, so C++ makes their start-up
// thread-safe and they live to the program's end. References handed out by the functions below
// stay valid for that whole time.
const std::array<ListData, kKodlistaCount> &allLists()
{
    // dataOf indexes this array with Kodlista's numeric value, so the lists must stay in the order
    // of that enum's values, as the comments naming each list follow. Inserting a list out of
    // order would make every later lookup answer from its neighbour.
    static const std::array<ListData, kKodlistaCount> lists{{
        // Labor
        {1,
         {QStringLiteral("0: Nem történt"), QStringLiteral("1: kislabor és kémiai vizsgálatok"),
          QStringLiteral("2: szerológia"), QStringLiteral("3: kislabor és szerológia együtt"),
          QStringLiteral("4: tenyésztéses mikrobiológiai vizsgálat"),
          QStringLiteral("5: tenyésztés és rezisztencia vizsgálat"),
          QStringLiteral("6: izotóp laborvizsgálat (in vitro)"),
          QStringLiteral("7: izotóp laborvizsgálat (in vivo)"),
          QStringLiteral("8: vizsgálat kérése vérellátótól"),
          QStringLiteral("9: egyéb speciális laborvizsgálat")}},
        // Kepalkoto
        {1,
         {QStringLiteral("0: NEM történt"), QStringLiteral("1: csak mellkas röntgen vizsgálat"),
          QStringLiteral("2: egyéb natív röntgen vizsgálat"),
          QStringLiteral("3: kontrasztanyagos röntgen vizsgálat (kivéve angiográfia)"),
          QStringLiteral("4: angiográfia"),
          QStringLiteral("5: többféle natív és / vagy kontrasztos vizsg. (kivéve angiográfia)"),
          QStringLiteral("6: angigráfia és egyéb képalkotó vizsgálat együtt"), QStringLiteral("7: ultrahang"),
          QStringLiteral("8: izotóp"), QStringLiteral("9: egyéb képalkotó vizsgálat")}},
        // CtMrPet
        {1,
         {QStringLiteral("0: NEM történt"), QStringLiteral("1: CT vizsgálat"), QStringLiteral("2: MRI vizsgálat"),
          QStringLiteral("3: PET vizsgálat"), QStringLiteral("4: CT-MRI-PET vizsgálat")}},
        // Keresokepesseg
        {1,
         {QStringLiteral("0: keresőképesség elbírálása nem történt"),
          QStringLiteral("1: keresőképtelenség megállapítása korébban keresőképes személynél"),
          QStringLiteral("2: keresőképtelen személy kontrollja és további keresőképtelenség megállapítása"),
          QStringLiteral("3: keresőképtelen személy kontrollja és újbóli keresőképesség megállapítása"),
          QStringLiteral("4: keresőképtelenség lezárása halál miatt"),
          QStringLiteral("5: keresőképtelenség lezárása egyéb ok miatt")}},
        // Fizio
        {1,
         {QStringLiteral("0: NEM történt"), QStringLiteral("1: száraz egyéni therápia"),
          QStringLiteral("2: száraz csoportos therápia"), QStringLiteral("3: nedves egyéni therápia"),
          QStringLiteral("4: nedves csoportos therápia"), QStringLiteral("5: száraz és nedves csoportos therápia"),
          QStringLiteral("6: elektrotherápia"), QStringLiteral("7: nedves és elektromos therápia együtt"),
          QStringLiteral("8: fény- és klímatherápia")}},
        // Utikoltseg
        {1,
         {QStringLiteral("0: útiköltség-térítéssel kapcsolatos esemény nem történt"),
          QStringLiteral("1: az útiköltség-térítés indokoltságát a rendelés igazolta"),
          QStringLiteral("2: a szakorvosi rendelés útiköltség-utalványt állított ki"),
          QStringLiteral("3: betegszállítás megrendelése")}},
        // Nem
        {1, {QStringLiteral("1: Férfi"), QStringLiteral("2: Nő")}},
        // AzonTipus
        {1,
         {QStringLiteral("0: üres azonosító"), QStringLiteral("1: TAJ"),
          QStringLiteral("2: 6. hónapnál fiatalabb gyermek képzett TAJ száma"), QStringLiteral("3: igazolványszám"),
          QStringLiteral("4: 'Segítő jobb' engedélyszám"), QStringLiteral("5: Menedékes igazolványszám"),
          QStringLiteral("6: Ismeretlen TAJ számú ill. elhunyt beteg")}},
        // Terites
        {2,
         {QStringLiteral("01: magyar biztosítás alapján végzett ellátás"),
          QStringLiteral("02: magyar biztosítással nem rendelkező menekült ellátása"),
          QStringLiteral("03: államközi szerződés alapján végzett ellátás"),
          QStringLiteral("04: egyéb, magyar biztosítással nem rendelkező el nem számolható ellátást igénybe vevő "
                         "személyek térítésköteles ellátása"),
          QStringLiteral("05: menedékes járóbeteg"), QStringLiteral("06: fekvőbeteg részére végzett ellátás"),
          QStringLiteral("09: külföldön élő magyarok központi költségvetésből támogatott ellátása (Segítő Jobb)"),
          QStringLiteral("0A: befogadott külföldi állampolgár"),
          QStringLiteral("0D: menekült, menedékes státusz kérelmező"),
          QStringLiteral("0E: elszámoláson alapuló nemz. szerződés alapján történő ellátás"),
          QStringLiteral("0F: magyar biztosítással rend. betegnek, kizárólag orvosbiológiai kutatás keretében "
                         "végz. beavatkozást is tartalmazó ellátása"),
          QStringLiteral("0G: magyar biztosítással rend. betegnek, kizárólag orvosbiológiai kutatás keretében "
                         "végz. beavatkozása miatt beköv. szövődmény ell."),
          QStringLiteral("0K: Külföldi donor ellátása"),
          QStringLiteral("0R: magyar biztosítás alapján részleges térítés ellenében végzett ellátás"),
          QStringLiteral("0M: magyar biztosítás alapján méltányosságból átvállalt térítés ellenében végzett ellátás"),
          QStringLiteral("0S: a Magyar Köztársaság területén tartózkodó beteg 4. § (10) és (11) bekezdése szerinti, "
                         "más forrásból meg nem térülő sürgősségi ellátása")}},
        // Baleset. The work accident is "11", the code the fund's format and
        // the field check know (the accident codes 0x mean "no accident").
        {2,
         {QStringLiteral("00: Az ellátás balesettel nem függ össze"),
          QStringLiteral("11: munkahelyi baleset munkahely területén és/vagy munkavégzés közben"),
          QStringLiteral("16: Ellátást nyújtó egészségügyi intézményben történt baleset"),
          QStringLiteral("20: Foglalkozási megbetegedés miatti egészségügyi ellátás"),
          QStringLiteral("21: Közúti baleset KRESZ hatálya alá tartozó gépjárművel"),
          QStringLiteral("22: közúti baleset tömegközlekedési eszközön"), QStringLiteral("31: Háztartási Baleset"),
          QStringLiteral("32: Sportbaleset"), QStringLiteral("34: Állat okozta baleset"),
          QStringLiteral("40: Közterületen történt baleset"),
          QStringLiteral("41: Baleset feltételezhető, de körülményei nem ismertek"),
          QStringLiteral("42: Idegenkezűség következtében létrejött baleset"),
          QStringLiteral("43: A fentiekbe nem sorolható egyéb baleset")}},
        // EllTipus
        {1,
         {QStringLiteral("1: Első szakellátás az adott betegséggel kapcsolatban"), QStringLiteral("2: Visszarendelés"),
          QStringLiteral("3: Szakorvosi konzílium"), QStringLiteral("4: Elsősegélynyújtás"),
          QStringLiteral("5: Tartósan gondozott beteg kontrollvizsgálata"), QStringLiteral("6: szűrés"),
          QStringLiteral("7: gondozásba vétel"), QStringLiteral("8: gondozott beteg ellátása")}},
        // Tovakuldes
        {1,
         {QStringLiteral("0: Továbbküldés nem történt"), QStringLiteral("1: Más járóbetegszakrendelésre küldve"),
          QStringLiteral("2: Háziorvosi szolgálathoz irányítva"),
          QStringLiteral("3: A beküldő háziorvoshoz visszairányítva"), QStringLiteral("4: Meghalt"),
          QStringLiteral("5: Saját szakorvosi rendelésre visszairányítva"),
          QStringLiteral("6: A beküldő szakrendeléshez visszairányítva"),
          QStringLiteral("7: Fekvőbeteg gyógyintézetbe utalva"), QStringLiteral("8: Házi szakápolásra utalva")}},
        // EuLap
        {1, {QStringLiteral("0: Nincs"), QStringLiteral("1: EU-adatlap hozzákapcsolása")}},
        // TpFelvMod
        {1,
         {QStringLiteral("I: Induló"), QStringLiteral("A: Átvett"), QStringLiteral("D: Új diagnózis"),
          QStringLiteral("H: Kórházból"), QStringLiteral("V: Visszamenőleges")}},
        // TpMegszMod
        {1,
         {QStringLiteral("K: Keresőképes"), QStringLiteral("A: Átadva"), QStringLiteral("H: Kórházba"),
          QStringLiteral("L: Táppénz joga lejárt"), QStringLiteral("B: Beteg kérésére"),
          QStringLiteral("D: Diagnózis változás"), QStringLiteral("R: Rokkantosítva"), QStringLiteral("E: Meghalt")}},
        // TpJelleg
        {1,
         {QStringLiteral("1: Üzemi baleset"), QStringLiteral("2: Foglalkozási megbetegedés"),
          QStringLiteral("3: Közúti baleset"), QStringLiteral("4: Egyéb baleset"),
          QStringLiteral("5: Beteg gyermek ápolása"), QStringLiteral("6: Terhesség-szülés miatti keresőképtelenség"),
          QStringLiteral("7: Közegészségügyi okból foglalkoztatástól eltiltás vagy hatósági elkülönítés"),
          QStringLiteral("8: Egyéb keresőképtelenség, illetve veszélyeztetett terhessé")}},
        // ElszNyil (the last entry has two blanks after its colon)
        {2,
         {QStringLiteral("10: az elszámolási nyilatkozat szabályszerű átadása megtörtént"),
          QStringLiteral("20: az elszámolási nyilatkozat szabályszerű átadása nem történt meg"),
          QStringLiteral("50: a biztosított Vhr. 25/A. §-ának (4)-(5) bekezdése szerinti ellátása nem fejeződött be "
                         "(összetartozó kezelési sorozat nem utolsó eseménye)"),
          QStringLiteral("60:  a Vhr. 25/A. §-ának (6) bekezdése alapján az elszámolási nyilatkozatot nem kell "
                         "kiállítani")}},
        // Vizitdij
        {2,
         {QStringLiteral("01: az ellátásért alapösszegű vizitdíj fizetése történt"),
          QStringLiteral("02: az ellátásért emelt összegű vizitdíj fizetése történt"),
          QStringLiteral("03: vizitdíj fizetése alóli mentesség 18 év alatti biztosított ellátás okán"),
          QStringLiteral("04: vizitdíj fizetése alóli mentesség egyéb jogszabályi feltételek alapján"),
          QStringLiteral("05: az ellátásért vizitdíj fizetése nem történt"),
          QStringLiteral("06: a vizitdíj fizetés alóli mentesség az egészségügyi szolgáltató döntése alapján")}},
        // VizitdijFizMod
        {2,
         {QStringLiteral("01: készpénzzel"), QStringLiteral("02: vizitbérlettel"),
          QStringLiteral("03: az erre a célra rendszeresített automata által kiadott vizitdíj befizetését igazoló "
                         "bizonylattal"),
          QStringLiteral("04: pénztári kártyával"), QStringLiteral("05: készpénz-helyettesítő eszközzel")}},
        // BeavJelleg
        {1,
         {QStringLiteral("A: akut beavatkozás"), QStringLiteral("V: választott időpontban végzett beavatkozás"),
          QStringLiteral("C: orvos biológiai kutatás során szövődmény miatt végzett akut beavatkozás"),
          QStringLiteral("D: orvos biológiai kutatás során szövődmény miatt választott időpontban végzett "
                         "beavatkozás")}},
    }};
    return lists;
}

// Maps an enum value straight to its array slot, with no range check: any Kodlista passed in must
// lie below kKodlistaCount.
const ListData &dataOf(Kodlista list)
{
    return allLists()[static_cast<size_t>(list)];
}

// The 24 pick-list rows, held in code order so that valasztoLista can reach code N at slot N-1
// without a search.
const std::array<ValasztoLista, 24> &pickLists()
{
    // A row backed by a fixed code list: its width is taken from that list's codeLength, so for
    // row 11 (Terites) it is 2, and the flag is true.
    auto fixed = [](int code, const char *field, Kodlista list, const QString &title) {
        return ValasztoLista{code, QString::fromLatin1(field), dataOf(list).codeLength, true, list, title};
    };
    // A row backed by a database table rather than a code list: the width is given explicitly, the
    // flag is false and the list member is set to Kodlista::Labor for every such row.
    auto table = [](int code, const char *field, int width, const QString &title) {
        return ValasztoLista{code, QString::fromLatin1(field), width, false, Kodlista::Labor, title};
    };
    // Keep each row at the position of its code; row 19 has an empty title, and field names must
    // be unique for valasztoListaMezohoz to find the right row, since it returns the first match.
    static const std::array<ValasztoLista, 24> rows{{
        fixed(1, "Text18", Kodlista::Labor, QStringLiteral("Laborvizsgálat kérés")),
        fixed(2, "Text23", Kodlista::Kepalkoto, QStringLiteral("Képalkotó vizsgálat kérés")),
        fixed(3, "Text24", Kodlista::CtMrPet, QStringLiteral("CT-MRI-PET vizsgálat kérés")),
        fixed(4, "Text25", Kodlista::Keresokepesseg, QStringLiteral("Keresőképesség elbírálása")),
        fixed(5, "Text26", Kodlista::Fizio, QStringLiteral("Fiziotherápiás vizsgálat kérés")),
        fixed(6, "Text27", Kodlista::Utikoltseg, QStringLiteral("Útiköltség téritési igény kérés")),
        table(7, "Text11", 9, QStringLiteral("Szakrendelő kódszótár")),
        table(8, "Text13", 5, QStringLiteral("Orvosok")),
        fixed(9, "Text17", Kodlista::Nem, QStringLiteral("A beteg neme")),
        fixed(10, "Text16", Kodlista::AzonTipus, QStringLiteral("Személyazonosító típusa")),
        fixed(11, "Text19", Kodlista::Terites, QStringLiteral("Térítési kategória")),
        fixed(12, "Text20", Kodlista::Baleset, QStringLiteral("Baleset minősítése")),
        fixed(13, "Text21", Kodlista::EllTipus, QStringLiteral("Ellátás típusa")),
        fixed(14, "Text22", Kodlista::Tovakuldes, QStringLiteral("Továbbküldés")),
        fixed(15, "Text52", Kodlista::EuLap, QStringLiteral("EU-adatlap")),
        fixed(16, "Text40", Kodlista::TpFelvMod, QStringLiteral("Keresőképtelen állományba felvétel")),
        fixed(17, "Text39", Kodlista::TpMegszMod, QStringLiteral("Keresőképtelen állomány megszüntetése")),
        table(18, "Text15", 9, QStringLiteral("Páciensek")),
        table(19, "Text12", 9, QString()),
        fixed(20, "Text48", Kodlista::ElszNyil, QStringLiteral("Elszámolási nyilatkozat")),
        fixed(21, "Text74", Kodlista::Vizitdij, QStringLiteral("Vizitdíj")),
        fixed(22, "Text75", Kodlista::VizitdijFizMod, QStringLiteral("Vizitdíj fizetésének módja")),
        fixed(23, "BeavJelleg", Kodlista::BeavJelleg, QStringLiteral("Beavatkozás jellege")),
        fixed(24, "Text41", Kodlista::TpJelleg, QStringLiteral("Táppénz jellege")),
    }};
    return rows;
}

// The last category text found by Kategoria_Megnevez; it starts empty and keeps its value between
// calls.
QString &kategoriaSzoveg()
{
    static QString text;
    return text;
}

} // namespace

// Returns a reference into the static table, valid for the whole run; callers see the full "code:
// text" strings, not bare codes.
const QStringList &kodlista(Kodlista list)
{
    return dataOf(list).entries;
}

// The number of leading characters of each entry that form its code, for example 1 for Labor and 2
// for Baleset.
int kodHossz(Kodlista list)
{
    return dataOf(list).codeLength;
}

// Cuts each entry to its code length; for Terites that yields "01", "02" and so on up to "0S", in
// the list's order.
QStringList kodok(Kodlista list)
{
    QStringList out;
    const ListData &d = dataOf(list);
    for (const QString &e : d.entries)
        out << e.left(d.codeLength);
    return out;
}

// Works because no entry in the tables is an empty string, so a non-empty answer from bejegyzes
// means the code was found.
bool kodListaban(Kodlista list, const QString &code)
{
    return !bejegyzes(list, code).isEmpty();
}

// Finds the whole entry whose code is exactly code, comparing case-sensitively; for Nem, "2" gives
// "2: Nő" while "3" or "02" gives an empty string.
QString bejegyzes(Kodlista list, const QString &code)
{
    const ListData &d = dataOf(list);
    // A code of the wrong length is rejected up front, so "1" never matches the two-character "11"
    // of Baleset by prefix.
    if (code.size() != d.codeLength)
        return {};
    // The first entry with the code wins, should a list ever hold a code twice.
    for (const QString &e : d.entries)
        if (e.left(d.codeLength) == code)
            return e;
    return {};
}

// Returns only the text part of an entry, or an empty string when the code is not in the list.
QString leiras(Kodlista list, const QString &code)
{
    const QString entry = bejegyzes(list, code);
    if (entry.isEmpty())
        return {};
    // Skips the code plus the two characters ": "; for "01: készpénzzel" in VizitdijFizMod, mid(4)
    // gives "készpénzzel". The ElszNyil "60" entry keeps one leading blank here.
    return entry.mid(kodHossz(list) + 2);
}

// Codes outside 1 to 24 give nullptr; a valid code returns a pointer into the static rows that
// stays valid for the program's life.
const ValasztoLista *valasztoLista(int valasztoKod)
{
    if (valasztoKod < 1 || valasztoKod > 24)
        return nullptr;
    return &pickLists()[static_cast<size_t>(valasztoKod - 1)];
}

// A linear search over all 24 rows by target field name, exact and case-sensitive; nullptr when no
// row names that field.
const ValasztoLista *valasztoListaMezohoz(const QString &celMezo)
{
    for (const ValasztoLista &row : pickLists())
        if (row.celMezo == celMezo)
            return &row;
    return nullptr;
}

// Turns a chosen display line into the value stored in the field: the line's first hossz
// characters. For code 11 and "0A: befogadott külföldi állampolgár" the width is 2, so "0A" is
// returned; an unknown code gives an empty string.
QString valasztas(int valasztoKod, const QString &entry)
{
    const ValasztoLista *row = valasztoLista(valasztoKod);
    if (!row)
        return {};
    return entry.left(row->hossz);
}

// Looks the category up in its own twelve-row table, not in the Terites list, so codes in Terites
// but absent here, such as "0E", "0K", "0M" and "0S", find no row.
QString Kategoria_Megnevez(const QString &code)
{
    static const std::array<std::pair<const char *, QString>, 12> table{{
        {"01", QStringLiteral("biztosított járóbeteg")},
        {"02", QStringLiteral("menekült járóbeteg")},
        {"03", QStringLiteral("államközi szerződés alapján ellátott járóbeteg")},
        {"04", QStringLiteral("nem biztosított járóbeteg")},
        {"05", QStringLiteral("menedékes járóbeteg")},
        {"06", QStringLiteral("fekvőbeteg")},
        {"09", QStringLiteral("költségvetésből támogatott ellátás")},
        {"0A", QStringLiteral("befogadott külföldi állampolgár")},
        {"0D", QStringLiteral("menekült, menedékes státuszt kérelmező")},
        {"0F", QStringLiteral("magyar biztosítással rend. betegnek, kizárólag orvosbiológiai kutatás keretében végz. "
                              "beavatkozást is tartalmazó ellátása")},
        {"0G", QStringLiteral("magyar biztosítással rend. betegnek, kizárólag orvosbiológiai kutatás keretében végz. "
                              "beavatkozása miatt beköv. szövődmény ell.")},
        {"0R", QStringLiteral("magyar bizt. alapján részl. tér. ell. végzett ell.")},
    }};
    // On a match the shared text is overwritten; on no match it is left as it was, so the function
    // then returns the previous call's text, or an empty string if nothing has matched yet.
    for (const auto &[c, text] : table)
        if (code == QLatin1String(c)) {
            kategoriaSzoveg() = text;
            break;
        }
    return kategoriaSzoveg();
}

// Reads the shared text without changing it, so it depends on an earlier call to
// Kategoria_Megnevez having set it.
QString KategoriaSzoveg()
{
    return kategoriaSzoveg();
}

} // namespace lum::codes
