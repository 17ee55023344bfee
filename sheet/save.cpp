/*
 * Checks an entry-window sheet and stores it in lumdata. The field rules (`lapSzabalyok`) run
 * first, then the sick-pay plan (`tappenzTerv`), and both fill one `TaroltErtekek` with the parsed
 * values that the writes use. The first refusal names its record field through a member pointer,
 * and nothing is written. An accepted sheet looks up its patient by TAJ and may ask to create one,
 * then writes the patient, the sheet, the sick-pay case, the EU sheet and, for a new sheet, the
 * counters, all in one transaction. Only after the commit are the online check linked, the sync
 * hook called and the printed notice offered, so their failures leave the stored sheet as it is.
 */
#include "sheet/save.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "sheet/closinglinks.h"
#include "sheet/interventions.h"
#include "sheet/sickpay.h"
#include "sheet/tajcheck.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <limits>
#include <utility>
#include <vector>

namespace lum::sheet {
namespace {

using lum::data::DbFile;
using Column = std::pair<QString, QVariant>;

// The value stored for an empty text column (see `vagyBlank`), so such a column holds one space
// rather than nothing.
const QString kBlank = QStringLiteral(" ");
const QString kCrLf = QStringLiteral("\r\n");

// Text made only of whitespace counts as empty, just like "".
bool ures(const QString &s)
{
    return s.trimmed().isEmpty();
}

// Only an empty or all-blank text is replaced; any other text is returned untrimmed, so " A" stays
// " A" while "   " becomes " ".
QString vagyBlank(const QString &s)
{
    return ures(s) ? kBlank : s;
}

// A whole number made of digits only (after trimming).
std::optional<qint64> egeszSzam(const QString &text)
{
    // Up to 18 digits, so `toLongLong` cannot overflow qint64. Signs, inner blanks and the empty
    // text give nullopt. "0042" gives 42.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

// A decimal number with the Hungarian decimal comma: "1500,5".
std::optional<double> tizedesSzam(const QString &text)
{
    // Accepts "12", "12,5" and ",5". Refuses "12,", "1.5", "-3" and "", so a point typed instead
    // of the comma fails the rule.
    static const QRegularExpression number(QStringLiteral("^\\d+(,\\d+)?$|^,\\d+$"));
    QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// The visit time as a time of day: "hh:mm", hours 00-23, minutes 00-59.
bool napszak(const QString &text)
{
    // Matched against the text as given, with no trimming: "08:30" passes, while "8:30", "24:00"
    // and "08:30 " fail.
    static const QRegularExpression hhmm(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return hhmm.match(text).hasMatch();
}

// Every refusal here is a critical failure. `mezo` is the record member whose control the window
// focuses; the default nullptr focuses none.
Elutasitas hiba(const QString &uzenet, const QString &cim = QString(), QString SheetRecord::*mezo = nullptr)
{
    return Elutasitas{Outcome::fail(uzenet, ui::Critical, cim), mezo};
}

// An empty field is stored as the empty text, never as "no value": a null
// QString would bind as NULL.
QVariant ertek(const QVariant &v)
{
    // Only a null QString is changed. An empty but non-null text and values of other types are
    // bound as they are.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QString::fromLatin1("");
    return v;
}

// Binds `values` positionally, in the order of the `?` marks. The query is returned by reference
// from `lum::data::prepared`, and each caller calls `finish()` once it has read what it needs.
QSqlQuery &futtat(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = lum::data::prepared(DbFile::Lumdata, sql);
    for (const QVariant &v : values)
        q.addBindValue(ertek(v));
    lum::data::exec(q);
    return q;
}

// Table and column names are double-quoted so that names such as the DEFAULT table are read as
// identifiers. Example: `beszur("Utolsok", {{"UTPaciens", 7}})` runs INSERT INTO "Utolsok"
// ("UTPaciens") VALUES (?) with 7 bound.
void beszur(const QString &table, const std::vector<Column> &cols)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const auto &[name, value] : cols) {
        names << QLatin1Char('"') + name + QLatin1Char('"');
        marks << QStringLiteral("?");
        values << value;
    }
    futtat(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')),
                                                                     marks.join(QLatin1Char(','))),
           values)
        .finish();
}

void modosit(const QString &table, qint64 rowid, const std::vector<Column> &cols)
{
    // With no columns the SET clause would be empty and the statement invalid, so an unchanged row
    // costs no write at all.
    if (cols.empty())
        return;
    QStringList sets;
    QVariantList values;
    for (const auto &[name, value] : cols) {
        sets << QLatin1Char('"') + name + QStringLiteral("\" = ?");
        values << value;
    }
    // The rowid is bound last because the WHERE placeholder comes after all the SET placeholders.
    values << rowid;
    futtat(QStringLiteral("UPDATE \"%1\" SET %2 WHERE rowid = ?").arg(table, sets.join(QLatin1Char(','))), values)
        .finish();
}

// Returns the first column of the first row as an integer, or nullopt when the query yields no
// row.
std::optional<qint64> elsoSor(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery &q = futtat(sql, values);
    std::optional<qint64> out;
    if (q.next())
        out = q.value(0).toLongLong();
    q.finish();
    return out;
}

// The validation rules of the sick-pay frame: the values the case needs.
std::optional<Elutasitas> tappenzTerv(const SheetRecord &rec, TaroltErtekek &e)
{
    // `keresokepessegKod` turns the fitness-for-work field into the case kind: 1 or 2 opens a
    // case, 3 to 5 closes one, and any other code leaves `e.tappenz` untouched.
    e.k = keresokepessegKod(rec.Text25);
    // A Text38 that is not a whole number gives 0, and this value is only used if `szamlalokIr`
    // creates the unit's DEFAULT row.
    if (e.k > 0 && e.k < 6) // the sick-pay log base of a unit row created by this save
        e.tnUjSor = egeszSzam(rec.Text38).value_or(0);
    const QString hibaCim = QStringLiteral("Hiba");
    if (e.k == 1 || e.k == 2) {
        // A corrected sheet that opened a case edits it, whatever other case
        // of the patient is open now; any other opening is refused while the
        // patient has an open case, and stores none.
        if (rec.isCorrection())
            if (const auto sajat = esetAzonositoval(rec.SSPanel54))
                e.sajatEset = sajat->rowid;
        // The sheet itself is still accepted: `e.tappenz` stays unset, so `tappenzIr` writes no
        // case.
        if (!e.sajatEset && nyitottEset(rec.Text15)) {
            e.tappenzKihagyva = true;
            return std::nullopt;
        }
        const auto tpNaplo = egeszSzam(rec.Text38);
        if (!tpNaplo)
            return hiba(QStringLiteral("Hibás a táppénzes naplósorszám!"), hibaCim, &SheetRecord::Text38);
        if (!naptariDatum(rec.MaskEdBox5).isValid())
            return hiba(QStringLiteral("Hibás a keresőképtelenség kezdő dátuma!"), hibaCim, &SheetRecord::MaskEdBox5);
        // Starts as 0 so that an empty previous log number is stored as 0, while a filled one must
        // be a whole number.
        std::optional<qint64> elozo = 0;
        if (!ures(rec.Text44))
            elozo = egeszSzam(rec.Text44);
        if (!elozo)
            return hiba(QStringLiteral("Hibás az előző naplósorszám!"), hibaCim, &SheetRecord::Text44);
        // The age the frame was prepared and filled for, so that the case is
        // the parent's exactly when the frame asked for the parent.
        const auto kor = egeszSzam(rec.SSPanel91);
        // If SSPanel91 is not a whole number, the age is worked out again from the record.
        e.betegKor = kor ? int(*kor) : tappenzEletkor(rec);
        // A parent's case is never stored without the insured parent.
        if (e.betegKor < 12)
            if (const auto hiany = szuloHiany(rec))
                return hiba(hiany->uzenet, hibaCim, hiany->mezo);
        e.tappenz = TaroltErtekek::Nyitas;
        e.tpNaplo = *tpNaplo;
        e.elozoNaplo = *elozo;
        // The week keys (`thet` here, `thetveg` for a closing) are derived from the start and end
        // dates and stored with the case.
        e.thet = hetKulcs(rec.MaskEdBox5);
    } else if (e.k >= 3 && e.k <= 5) {
        // A corrected closing sheet works on the case its save closed (or on
        // an open case begun by its date), never on a case the patient began
        // later; where the records cannot tell which case it closed, none is.
        // One whose TAJ now names another person takes its closing along, or
        // is refused with the reason (`zarasTerve`).
        const bool zaroMezokUresek = ures(rec.Text39) && ures(rec.Text45) && rec.MaskEdBox6 == lum::dates::kEmptyDate;
        ZarasTerv terv = zarasTerve(rec);
        // A doubtful closing is refused only when the user has filled a closing field. With all of
        // them empty, the code falls through and closes nothing.
        if (terv.ketseges && !zaroMezokUresek)
            return hiba(kKetsegesZaras, hibaCim, &SheetRecord::Text39);
        if (!terv.elutasitas.isEmpty())
            return hiba(terv.elutasitas, hibaCim, &SheetRecord::Text15);
        const std::optional<TappenzEset> &nyitott = terv.zarando;
        if (rec.isCorrection())
            // A sheet given its closing code now keeps what it closed, also
            // when that is nothing, so that its next correction knows it.
            e.semmitNemZar = !terv.ketseges && !terv.kapcsolt;
        else
            e.semmitNemZar = !nyitott; // kept, so that a correction knows it closed nothing
        if (!nyitott)
            return std::nullopt; // nothing to close: nothing is written
        // For example, a correction whose case is still open, whose closing fields are empty and
        // that has nothing to reopen is accepted without writing a closing.
        if (rec.isCorrection() && !nyitott->lezart() && zaroMezokUresek && !terv.visszanyitando)
            return std::nullopt; // a correction that closes nothing it did not close before
        if (!naptariDatum(rec.MaskEdBox6).isValid())
            return hiba(QStringLiteral("Hibás a keresőképtelenség záró dátuma!"), hibaCim, &SheetRecord::MaskEdBox6);
        e.tappenz = TaroltErtekek::Zaras;
        // `zarandoEset` is the row that gets the closing, and `zartEset` is its case identifier,
        // which the sheet's closing link records.
        e.zarandoEset = nyitott->rowid;
        e.zartEset = nyitott->TAZON;
        e.thetveg = hetKulcs(rec.MaskEdBox6);
        if (terv.visszanyitando)
            e.visszanyitandoEset = terv.visszanyitando->rowid;
    }
    return std::nullopt;
}

// --- the writes, all inside one transaction of lumdata.mdb ---

struct Paciens {
    std::optional<qint64> rowid; // the known patient's row
    qint64 id = 0;               // the patient identifier of the sheet
    bool uj = false;             // a new patient row with `id`
};

// Listed in the same order as `paciensMezok`, so index i pairs a column with its field. TAJ is not
// in this list; the insert puts it between indexes 8 and 9.
const char *const kPaciensOszlopok[] = {"Neve",           "Irszam",  "City",    "Cim",
                                        "Allampol_rov",   "Anyja_neve", "Leanykori_neve", "KgySzam",
                                        "KgyLe",          "Azon_tipus", "Nem",     "Szul_dat"};

QStringList paciensMezok(const SheetRecord &r)
{
    return {r.Text4, r.Text5, r.Text6, r.Text7, r.Text8, r.Text9, r.Text10, r.KGYSzam, r.KGYLe, r.Text16, r.Text17,
            r.MaskEdBox4};
}

void paciensIr(const SheetRecord &rec, const Paciens &p)
{
    const QStringList mezok = paciensMezok(rec);
    if (p.rowid) {
        QSqlQuery &q = futtat(QStringLiteral("SELECT Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                                             "Leanykori_neve, KgySzam, KgyLe, Azon_tipus, Nem, Szul_dat "
                                             "FROM Paciensek WHERE rowid = ?"),
                              {*p.rowid});
        std::vector<Column> changed;
        // If the row has gone meanwhile, nothing is read, `changed` stays empty and `modosit`
        // writes nothing.
        if (q.next())
            for (int i = 0; i < 12; ++i) {
                const QVariant stored = q.value(i);
                // A NULL column counts as changed, and the comparison ignores surrounding blanks,
                // so " Kiss" against "Kiss" is not rewritten.
                if (stored.isNull() || stored.toString().trimmed() != mezok.at(i).trimmed())
                    changed.emplace_back(QString::fromLatin1(kPaciensOszlopok[i]), mezok.at(i));
            }
        q.finish();
        modosit(QStringLiteral("Paciensek"), *p.rowid, changed);
        return;
    }
    // A patient the user declined to register gets no row, and the sheet is stored with patient
    // identifier 0.
    if (!p.uj)
        return;
    std::vector<Column> cols{{QStringLiteral("ID"), p.id}};
    for (int i = 0; i < 9; ++i)
        cols.emplace_back(QString::fromLatin1(kPaciensOszlopok[i]), mezok.at(i));
    cols.emplace_back(QStringLiteral("TAJ"), rec.Text15);
    for (int i = 9; i < 12; ++i)
        cols.emplace_back(QString::fromLatin1(kPaciensOszlopok[i]), mezok.at(i));
    beszur(QStringLiteral("Paciensek"), cols);
    // Utolsok's first row records the last issued patient identifier. The identifier of the next
    // new patient is derived from it and from MAX(ID) in `Adatlap_Tarol`.
    if (const auto utolsok = elsoSor(QStringLiteral("SELECT rowid FROM Utolsok ORDER BY rowid LIMIT 1")))
        modosit(QStringLiteral("Utolsok"), *utolsok, {{QStringLiteral("UTPaciens"), p.id}});
    else
        beszur(QStringLiteral("Utolsok"), {{QStringLiteral("UTPaciens"), p.id}});
}

void lapIr(const SheetRecord &rec, const TaroltErtekek &e, qint64 paciensId)
{
    std::optional<qint64> rowid;
    // A correction updates its stored row, found by the trimmed identifier. If no such row exists,
    // it is inserted like a new sheet.
    if (rec.isCorrection())
        rowid = elsoSor(QStringLiteral("SELECT rowid FROM BETEG WHERE Azonosito = ? ORDER BY rowid LIMIT 1"),
                        {rec.SSPanel54.trimmed()});
    std::vector<Column> c;
    auto datum = [&](const char *name, const QString &mask) {
        // An empty date mask adds no column. The insert then gives that column no value, and an
        // update keeps the stored date.
        if (mask != lum::dates::kEmptyDate)
            c.emplace_back(QString::fromLatin1(name), mask);
    };
    // The identifier is written only on insert; an update never changes it.
    if (!rowid)
        c.emplace_back(QStringLiteral("Azonosito"), rec.SSPanel54);
    c.emplace_back(QStringLiteral("PaciensID"), paciensId);
    c.emplace_back(QStringLiteral("Szakrend"), rec.Text11);
    c.emplace_back(QStringLiteral("Igenylo"), vagyBlank(rec.Text12));
    datum("BeutaloKelte", rec.BeutaloKelte);
    c.emplace_back(QStringLiteral("Orvkod"), vagyBlank(rec.Text13));
    c.emplace_back(QStringLiteral("Naplo"), e.naplo);
    c.emplace_back(QStringLiteral("Szem_szam"), rec.Text15);
    datum("F_datum", rec.MaskEdBox2);
    c.emplace_back(QStringLiteral("F_ido"), e.fIdo);
    c.emplace_back(QStringLiteral("Terites"), rec.Text19);
    // The two-character accident code is split into two columns. "12" stores "1" and "2", while a
    // one-character "3" stores "3" in both.
    c.emplace_back(QStringLiteral("Baleset1"), rec.Text20.left(1));
    c.emplace_back(QStringLiteral("Baleset2"), rec.Text20.right(1));
    c.emplace_back(QStringLiteral("Ell_tip"), rec.Text21);
    c.emplace_back(QStringLiteral("Tova"), rec.Text22);
    c.emplace_back(QStringLiteral("Labor"), rec.Text18);
    c.emplace_back(QStringLiteral("Rtg"), rec.Text23);
    c.emplace_back(QStringLiteral("Ctmr"), rec.Text24);
    c.emplace_back(QStringLiteral("K_kep"), rec.Text25);
    c.emplace_back(QStringLiteral("Fizio"), rec.Text26);
    c.emplace_back(QStringLiteral("Utkltg"), rec.Text27);
    c.emplace_back(QStringLiteral("Recept"), rec.Text28);
    c.emplace_back(QStringLiteral("Gyogyseg"), rec.Text29);
    c.emplace_back(QStringLiteral("Gyogyfurd"), rec.Text30);
    const QString felh[5] = {rec.Text65, rec.Text66, rec.Text67, rec.Text68, rec.Text69};
    // A user field is written only when EGYEBPAR names it and it is filled. Otherwise its column
    // is left out, and a corrected sheet keeps its stored value.
    for (int i = 0; i < 5; ++i)
        if (rec.felhHasznalt[size_t(i)] && !ures(felh[i]))
            c.emplace_back(QStringLiteral("Felh%1").arg(i + 1), felh[i].trimmed());
    const QString diag[5] = {rec.Text31, rec.Text32, rec.Text33, rec.Text34, rec.Text35};
    for (int i = 0; i < 5; ++i)
        c.emplace_back(QStringLiteral("Diag%1").arg(i + 1), vagyBlank(diag[i]));
    c.emplace_back(QStringLiteral("Jav"), rec.Text1);
    c.emplace_back(QStringLiteral("Er_azon"), vagyBlank(rec.Text2));
    datum("Edatum", rec.MaskEdBox1);
    c.emplace_back(QStringLiteral("Enaplo"), vagyBlank(rec.Text3));
    c.emplace_back(QStringLiteral("Floppy"), 0);
    c.emplace_back(QStringLiteral("Floppy2"), 0);
    c.emplace_back(QStringLiteral("NOTE"), vagyBlank(rec.Text49));
    c.emplace_back(QStringLiteral("EU_LAP"), rec.Text52.trimmed());
    c.emplace_back(QStringLiteral("BeutOrvos"), vagyBlank(rec.Text70));
    // Unlike the fields above, an empty referral reason is stored as the empty text, not as a
    // blank.
    c.emplace_back(QStringLiteral("BeutIndok"), ures(rec.Text73) ? QString::fromLatin1("") : rec.Text73);
    c.emplace_back(QStringLiteral("TerReszlDij"), e.terReszlDij);
    c.emplace_back(QStringLiteral("ElszNyil"), vagyBlank(rec.Text48));
    c.emplace_back(QStringLiteral("Termen"), vagyBlank(rec.Text72));
    c.emplace_back(QStringLiteral("VizitDij"), vagyBlank(rec.Text74));
    c.emplace_back(QStringLiteral("VizitdijFizMod"), vagyBlank(rec.Text75));
    c.emplace_back(QStringLiteral("VizDijOsszeg"), e.vizDijOsszeg);
    if (rowid)
        modosit(QStringLiteral("BETEG"), *rowid, c);
    else
        beszur(QStringLiteral("BETEG"), c);
}

// The workstation's counter row, created when the table has none.
qint64 azonositSor()
{
    // The first row by rowid is the workstation's counter row.
    if (const auto rowid = elsoSor(QStringLiteral("SELECT rowid FROM AZONOSIT ORDER BY rowid LIMIT 1")))
        return *rowid;
    beszur(QStringLiteral("AZONOSIT"), {{QStringLiteral("Tp_naplo"), 0}});
    // This reads back the row just inserted, so the optional is not empty here.
    return *elsoSor(QStringLiteral("SELECT rowid FROM AZONOSIT ORDER BY rowid LIMIT 1"));
}

void tappenzIr(SheetRecord &rec, const TaroltErtekek &e)
{
    if (e.tappenz == TaroltErtekek::Zaras) {
        // The case this sheet closed before, of a person it no longer names,
        // is open again as the opening stored it: no closing.
        if (e.visszanyitandoEset)
            futtat(QStringLiteral("UPDATE TAPPENZ SET Megszmod = NULL, Kkallveg = NULL, Zaroorvkod = NULL, "
                                  "Thetveg = NULL WHERE rowid = ?"),
                   {*e.visszanyitandoEset})
                .finish();
        // `zarandoEset` is always set when the plan chose a closing (see `tappenzTerv`).
        modosit(QStringLiteral("TAPPENZ"), *e.zarandoEset,
                {{QStringLiteral("Megszmod"), rec.Text39},
                 {QStringLiteral("Kkallveg"), rec.MaskEdBox6},
                 {QStringLiteral("Zaroorvkod"), rec.Text45},
                 {QStringLiteral("Thetveg"), e.thetveg}});
        // The sheet is linked to the case it closed, so a later correction can tell which case
        // that was.
        zarasKapcsolatIr(rec.SSPanel54, e.zartEset);
        return;
    }
    if (e.semmitNemZar)
        zarasKapcsolatIr(rec.SSPanel54, QString());
    if (e.tappenz != TaroltErtekek::Nyitas)
        return;
    QString ttaj, tbetnev, gyertaj;
    // From age 12 the patient is the insured person. Below 12 the case carries the parent's TAJ
    // and name from Text46/Text47.
    if (e.betegKor >= 12) {
        ttaj = rec.SSPanel93;
        tbetnev = rec.SSPanel87;
    } else {
        // The case is the parent's; the child's TAJ goes into Gyertaj.
        ttaj = rec.Text47;
        tbetnev = rec.Text46;
        // The record's Text42 is set here, and the window copies it back into its field after a
        // successful save.
        rec.Text42 = rec.SSPanel93;
        gyertaj = rec.Text42;
    }
    std::vector<Column> c{
        {QStringLiteral("TAZON"), rec.SSPanel54},     {QStringLiteral("TTAJSZAM"), ttaj},
        {QStringLiteral("Tnem"), rec.Text17},         {QStringLiteral("Tszuldat"), rec.SSPanel88},
        {QStringLiteral("Tirszam"), rec.Text5},       {QStringLiteral("Tcity"), rec.Text6},
        {QStringLiteral("Tutca"), rec.Text7},         {QStringLiteral("Tdiag"), rec.SSPanel90},
        {QStringLiteral("Tszakrend"), rec.Text11},    {QStringLiteral("Tnaploszam"), e.tpNaplo},
        {QStringLiteral("Eletkor"), e.betegKor},      {QStringLiteral("Kkallkezd"), rec.MaskEdBox5},
        {QStringLiteral("Kezdorvkod"), rec.Text43},   {QStringLiteral("ELOZONAPLO"), e.elozoNaplo},
        {QStringLiteral("Thet"), e.thet},             {QStringLiteral("Jav"), rec.Text50},
        {QStringLiteral("Trl"), rec.Text51},          {QStringLiteral("Atv"), QStringLiteral("0")},
        {QStringLiteral("Felvmod"), rec.Text40},      {QStringLiteral("Tapjell"), rec.Text41},
        {QStringLiteral("Tbetnev"), tbetnev},         {QStringLiteral("Gyertaj"), gyertaj},
    };
    // A corrected opening sheet rewrites its own case row and does not move the log counter.
    if (e.sajatEset) {
        modosit(QStringLiteral("TAPPENZ"), *e.sajatEset, c);
        return;
    }
    beszur(QStringLiteral("TAPPENZ"), c);
    // A newly opened case advances the workstation's sick-pay log number.
    const qint64 row = azonositSor();
    // The counter only rises. With 120 stored, a case numbered 118 leaves it at 120, while 121
    // raises it to 121. A NULL counter is always set.
    futtat(QStringLiteral("UPDATE AZONOSIT SET Tp_naplo = ? WHERE rowid = ? AND (Tp_naplo IS NULL OR Tp_naplo < ?)"),
           {e.tpNaplo, row, e.tpNaplo})
        .finish();
}

void euIr(const SheetRecord &rec)
{
    // The EU sheet row is written only when the EU flag is exactly "1" after trimming.
    if (rec.Text52.trimmed() != QStringLiteral("1"))
        return;
    const EuSheet &eu = rec.eu;
    std::vector<Column> c{
        {QStringLiteral("EU_AZON"), rec.SSPanel54},
        {QStringLiteral("BIZT_ORSZ"), eu.Text53.trimmed()},
        {QStringLiteral("NYOMT_JELL"), eu.Text54.trimmed()},
        {QStringLiteral("CS_NEV"), eu.Text55.trimmed()},
        {QStringLiteral("KER_NEV"), eu.Text56.trimmed()},
        {QStringLiteral("SZUL_DAT"), eu.MaskEdBox7.trimmed()},
        {QStringLiteral("BIZT_SZAM"), eu.Text57.trimmed()},
        {QStringLiteral("BIZT_AZON"), eu.Text58.trimmed()},
        {QStringLiteral("EKARTYA"), eu.Text59.trimmed()},
        {QStringLiteral("EKARTYA_LE"), eu.MaskEdBox8},
        {QStringLiteral("NYOMT_TOL"), eu.MaskEdBox9},
        {QStringLiteral("NYOMT_IG"), eu.MaskEdBox10},
        {QStringLiteral("BIZT_NEV"), eu.Text60.trimmed()},
        {QStringLiteral("BIZT_VAROS"), eu.Text61.trimmed()},
        {QStringLiteral("BIZT_CIM"), eu.Text62.trimmed()},
        {QStringLiteral("MUNK_AZON"), eu.Text63.trimmed()},
        {QStringLiteral("ELLAT_AZON"), eu.Text64.trimmed()},
    };
    std::optional<qint64> rowid;
    // As with BETEG, a correction updates the EU row under its identifier if there is one, and
    // inserts a row otherwise.
    if (rec.isCorrection())
        rowid = elsoSor(QStringLiteral("SELECT rowid FROM EU_ADATL WHERE EU_AZON = ? ORDER BY rowid LIMIT 1"),
                        {rec.SSPanel54.trimmed()});
    if (rowid)
        modosit(QStringLiteral("EU_ADATL"), *rowid, c);
    else
        beszur(QStringLiteral("EU_ADATL"), c);
}

void szamlalokIr(const SheetRecord &rec, const TaroltErtekek &e)
{
    // End_azon is the last issued sheet identifier. `Uj` reads it back through
    // `kovetkezoAzonosito` to build the next identifier.
    modosit(QStringLiteral("AZONOSIT"), azonositSor(), {{QStringLiteral("End_azon"), rec.SSPanel54}});
    const QString egyseg = rec.Text11.trimmed();
    const QString orvos = rec.Text13.trimmed();
    const auto rowid =
        elsoSor(QStringLiteral("SELECT rowid FROM \"DEFAULT\" WHERE SZAKREND = ? ORDER BY rowid LIMIT 1"), {egyseg});
    std::vector<Column> c{{QStringLiteral("SZAKREND"), egyseg}};
    // An empty doctor field keeps the unit's stored doctor, which `egysegAjanlat` proposes for the
    // next sheet.
    if (!orvos.isEmpty())
        c.emplace_back(QStringLiteral("ORVKOD"), orvos);
    // The stored log number is the one this sheet used. `egysegAjanlat` proposes NAPLO + 1, so a
    // sheet logged as 57 makes the next proposal 58.
    c.emplace_back(QStringLiteral("NAPLO"), e.naplo);
    if (rowid) {
        modosit(QStringLiteral("DEFAULT"), *rowid, c);
    } else {
        // TN is written only when the unit's row is created; an existing row keeps its own.
        c.emplace_back(QStringLiteral("TN"), e.tnUjSor);
        beszur(QStringLiteral("DEFAULT"), c);
    }
}

// --- after the commit ---

void ellenorzesKapcsol(const SheetRecord &rec)
{
    // Without a transaction code there is no online check to link.
    if (ures(rec.tranzkod))
        return;
    // Runs against the Biztell database after the sheet's commit. A failure here only warns, and
    // the stored sheet stays.
    try {
        // Only a check of this sheet's patient: the log row keeps the TAJ
        // the check sent (trimmed); identifier and code as shown, untrimmed.
        QSqlQuery &q = lum::data::prepared(
            DbFile::Biztell, QStringLiteral("UPDATE Tranzakciok SET Adatlap = ? WHERE Kod = ? AND TAJ = ?"));
        q.addBindValue(rec.SSPanel54);
        q.addBindValue(rec.tranzkod);
        q.addBindValue(rec.Text15.trimmed());
        lum::data::exec(q);
        q.finish();
    } catch (const lum::data::DbError &error) {
        ui::msgBox(QStringLiteral("Az online ellenőrzés nem kapcsolható az adatlaphoz!") + kCrLf + error.message,
                   ui::Exclamation, QStringLiteral("Figyelmeztetés"));
    }
}

void ertesitesFelajanl(const SheetRecord &rec, const SaveContext &ctx)
{
    // The offer needs both the "I" setting and the print hook. Without either, no question is
    // asked.
    if (ctx.ambErt != QStringLiteral("I") || !ctx.hooks.ambErtesitesNyom)
        return;
    try {
        if (ui::msgBox(QStringLiteral("Ambuláns értesítés nyomtatása?"), int(ui::YesNo) | ui::Question,
                       QStringLiteral("Nyomtatás")) != ui::Yes)
            return;
        ctx.hooks.ambErtesitesNyom(rec);
        // "Yes" prints directly, and "No" opens the preview. A missing hook for the chosen way
        // does nothing.
        const int kozvetlen = ui::msgBox(QStringLiteral("Nyomtatás közvetlenül az alapértelmezett nyomtatóra?") + kCrLf +
                                             QStringLiteral("Ha a 'Nem' gombra kattint, akkor a nyomtatási kép jelenik meg."),
                                         int(ui::YesNo) | ui::Question);
        if (kozvetlen == ui::Yes) {
            if (ctx.hooks.nyomtat)
                ctx.hooks.nyomtat();
        } else if (ctx.hooks.elonezet) {
            ctx.hooks.elonezet();
        }
    } catch (const NoticeError &error) {
        // Error number 482 gets the no-printer message; any other `NoticeError` ends the offer
        // silently.
        if (error.number == 482)
            ui::msgBox(QStringLiteral("Nincs telepítve nyomtató, Ambuláns adatlap nem nyomtatható ki!"), ui::Exclamation);
    } catch (const std::exception &) {
        // any other failure of the notice ends the offer silently
    }
}

// The rules of the sheet's own fields, in order (the sick-pay frame aside).
std::optional<Elutasitas> lapSzabalyok(const SheetRecord &rec, TaroltErtekek &e)
{
    // The first rule that fails decides the message and the focused field, so the order of these
    // checks is what the user sees. For example, an empty town is reported before an empty unit.
    if (ures(rec.Text5))
        return hiba(QStringLiteral("Lakcím-Város nincs kitöltve!"), QString(), &SheetRecord::Text5);
    if (ures(rec.Text11))
        return hiba(QStringLiteral("Szakrendelés nincs kitöltve!"), QString(), &SheetRecord::Text11);
    if (ures(rec.Text15))
        return hiba(QStringLiteral("TAJ szám nincs kitöltve!"), QString(), &SheetRecord::Text15);
    // Parsed here because the sheet and the unit's DEFAULT row both store the number as an
    // integer.
    const auto naplo = egeszSzam(rec.Text14);
    if (!naplo) // empty, or no whole number
        return hiba(QStringLiteral("Hibás naplósorszám!"), QString(), &SheetRecord::Text14);
    e.naplo = *naplo;
    if (ures(rec.Text16))
        return hiba(QStringLiteral("Hibás azonosító típus!"), QString(), &SheetRecord::Text16);
    if (ures(rec.Text17))
        return hiba(QStringLiteral("Nincs kitöltve a beteg neme!"), QString(), &SheetRecord::Text17);
    if (rec.MaskEdBox4 == lum::dates::kEmptyDate)
        return hiba(QStringLiteral("Születési dátum nincs kitöltve!"), QString(), &SheetRecord::MaskEdBox4);
    if (!naptariDatum(rec.MaskEdBox4).isValid())
        return hiba(QStringLiteral("Hibás a születési dátum, kérem javítsa!"), QStringLiteral("Hiba!"),
                    &SheetRecord::MaskEdBox4);
    if (ures(rec.Text19))
        return hiba(QStringLiteral("Térítési kategória nincs kitöltve!"), QString(), &SheetRecord::Text19);
    // The "0R" payment category requires the partial fee.
    if (rec.Text19.trimmed() == QStringLiteral("0R") && ures(rec.Text71))
        return hiba(QStringLiteral("Térítés részleges díja nincs kitöltve!"), QString(), &SheetRecord::Text71);
    // A partial fee that is filled in is checked and stored whatever the category is.
    if (!ures(rec.Text71)) {
        const auto dij = tizedesSzam(rec.Text71);
        if (!dij)
            return hiba(QStringLiteral("Hibás a térítés részleges díja!"), QString(), &SheetRecord::Text71);
        e.terReszlDij = *dij;
    }
    if (ures(rec.Text20))
        return hiba(QStringLiteral("Baleset mező nincs kitöltve!"), QString(), &SheetRecord::Text20);
    if (ures(rec.Text21))
        return hiba(QStringLiteral("Ellátás típusa nincs kitöltve!"), QString(), &SheetRecord::Text21);
    if (ures(rec.Text22))
        return hiba(QStringLiteral("Továbbküldés nincs kitöltve!"), QString(), &SheetRecord::Text22);
    if (ures(rec.Text4))
        return hiba(QStringLiteral("Beteg neve nincs kitöltve!"), QString(), &SheetRecord::Text4);
    if (ures(rec.Text9))
        return hiba(QStringLiteral("Anyja neve nincs kitöltve!"), QString(), &SheetRecord::Text9);
    if (ures(rec.Text8))
        return hiba(QStringLiteral("Állampolgárság nincs kitöltve!"), QString(), &SheetRecord::Text8);
    const QString ido = rec.MaskEdBox3.trimmed();
    // The trimmed time must have all five characters. `napszak` then checks the untrimmed mask, so
    // trailing blanks also fail.
    if (ido == QStringLiteral(":") || ido.size() < 5 || !napszak(rec.MaskEdBox3))
        return hiba(QStringLiteral("Nem megfelelő az ellátási idő!"), QString(), &SheetRecord::MaskEdBox3);
    e.fIdo = lum::dates::visitTime(rec.MaskEdBox3);
    // The sheet must already have at least one intervention line under its identifier. The refusal
    // focuses Text36.
    if (beavatkozasDb(rec.SSPanel54) == 0)
        return hiba(QStringLiteral("Minimum egy Oeno kitöltése kötelező!"), QString(), &SheetRecord::Text36);
    // With the EU flag set, the four required EU fields must be filled.
    if (rec.Text52.trimmed() == QStringLiteral("1") &&
        (ures(rec.eu.Text53) || ures(rec.eu.Text55) || ures(rec.eu.Text56) || ures(rec.eu.Text57)))
        return hiba(QStringLiteral("Eu lap kitöltése helytelen!"), QString(), &SheetRecord::Text52);
    // A visit-fee amount that is not a whole number is stored as 0 rather than refused.
    e.vizDijOsszeg = int(egeszSzam(rec.VizDijOsszeg).value_or(0));
    return std::nullopt;
}

} // namespace

// Runs the same two rule sets as the save, without writing anything and without refreshing the
// sick-pay frame. `ertekek`, if given, is filled only when the sheet is accepted.
std::optional<Elutasitas> Adatlap_Ellenoriz(const SheetRecord &rec, TaroltErtekek *ertekek)
{
    TaroltErtekek e;
    if (auto lap = lapSzabalyok(rec, e))
        return lap;
    if (auto tp = tappenzTerv(rec, e))
        return tp;
    if (ertekek)
        *ertekek = e;
    return std::nullopt;
}

TarolasValasz Adatlap_Tarol(SheetRecord &rec, const SaveContext &ctx)
{
    TarolasValasz valasz;
    // Shows the failure with the database's reason, marks the answer as an error and returns it,
    // so each failing path ends in one statement.
    auto sikertelen = [&](const QString &szoveg) {
        ui::msgBox(QStringLiteral("Az adatlap tárolása nem sikerült, az adatok nem változtak!") + kCrLf + szoveg,
                   ui::Critical, QStringLiteral("Hiba"));
        valasz.eredmeny = TarolasEredmeny::Hiba;
        valasz.hiba = szoveg;
        return valasz;
    };
    try {
        TaroltErtekek e;
        auto elutasitas = lapSzabalyok(rec, e);
        // The sick-pay plan runs only after the field rules have passed, so a field refusal never
        // refills the frame.
        if (!elutasitas) {
            // A frame filled before the sheet changed is filled again, so the
            // case is stored for the person and the age the sheet now names.
            if (tappenzElavult(rec))
                valasz.tappenzUjra = Tappenz_Ujra(rec);
            elutasitas = tappenzTerv(rec, e);
            // A closing frame shows the case the closing is written into
            // (a corrected TAJ moved it).
            if (!elutasitas && e.tappenz == TaroltErtekek::Zaras && rec.SSPanel63 != e.zartEset)
                valasz.tappenzUjra = Tappenz_Ujra(rec);
        }
        // A refusal is shown here and returned with its field, and nothing has been written.
        if (elutasitas) {
            showOutcome(*elutasitas);
            valasz.elutasitas = elutasitas;
            return valasz;
        }

        // The patient, found by TAJ; the question comes before any write.
        Paciens p;
        {
            // The trimmed TAJ finds the patient. If several rows share it, the one with the lowest
            // rowid is used.
            QSqlQuery &q = futtat(QStringLiteral("SELECT rowid, ID FROM Paciensek WHERE TAJ = ? ORDER BY rowid LIMIT 1"),
                                  {rec.Text15.trimmed()});
            if (q.next()) {
                p.rowid = q.value(0).toLongLong();
                p.id = q.value(1).toLongLong();
            }
            q.finish();
        }
        // The question comes only for an unknown TAJ. Answering "No" leaves `p.uj` false and
        // `p.id` 0.
        if (!p.rowid &&
            ui::msgBox(QStringLiteral("Ilyen TAJ számú beteg nincs a Páciens törzsben!") + kCrLf +
                           QStringLiteral("Kivánja most rögzíteni?"),
                       int(ui::YesNo) | ui::Question, QStringLiteral("Kérdés")) == ui::Yes) {
            // Never an identifier that a stored patient already holds.
            const qint64 utolso = lum::data::scalar(DbFile::Lumdata,
                                                    QStringLiteral("SELECT UTPaciens FROM Utolsok ORDER BY rowid LIMIT 1"))
                                      .toLongLong();
            const qint64 legnagyobb =
                lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT MAX(ID) FROM Paciensek")).toLongLong();
            // Taking the greater of the two skips identifiers already in use. For example, Utolsok
            // 41 and MAX(ID) 45 give 46, and with both tables empty the first identifier is 1.
            p.id = std::max(utolso, legnagyobb) + 1;
            // The limit matches `paciensId`, which the answer holds as an int.
            if (p.id > std::numeric_limits<qint32>::max())
                return sikertelen(QStringLiteral("Nem adható ki több páciensazonosító."));
            p.uj = true;
        }
        valasz.paciensId = int(p.id);

        {
            // The writes run in this order. A `DbError` from any of them skips `commit()`, and the
            // catch below reports that the data did not change.
            lum::data::Transaction tx(DbFile::Lumdata);
            // The program's own bookkeeping, damaged meanwhile by another
            // program, fails no save: it is left for the next start.
            zarasJelzokIrasElott(lum::data::db(DbFile::Lumdata));
            paciensIr(rec, p);
            lapIr(rec, e, p.id);
            // Takes the record non-const because a parent's case writes the child's TAJ into
            // Text42.
            tappenzIr(rec, e);
            euIr(rec);
            // Only a new sheet moves the identifier and log counters; a correction keeps the
            // numbers it already has.
            if (!rec.isCorrection())
                szamlalokIr(rec, e);
            tx.commit();
        }
    } catch (const lum::data::DbError &error) {
        // The database's reason; the statement means nothing to the user.
        return sikertelen(lum::data::userReason(error));
    }

    // These steps run after the commit, outside the transaction, so none of them can undo the
    // stored sheet.
    ellenorzesKapcsol(rec);
    if (ctx.hooks.akvoSzink)
        ctx.hooks.akvoSzink(rec.Text15, rec);
    ertesitesFelajanl(rec, ctx);

    valasz.eredmeny = TarolasEredmeny::Tarolva;
    // A corrected sheet is neither closed nor followed by the new-sheet question; the window stays
    // open.
    if (rec.isCorrection())
        return valasz;
    valasz.bezar = true;
    // After a new sheet the window always closes, and the answer only decides whether a new sheet
    // starts.
    valasz.ujLap = ui::msgBox(QStringLiteral("Adatok eltárolása megtörtént!") + kCrLf +
                                  QStringLiteral("Kíván új beteget rögzíteni?"),
                              int(ui::YesNo) | ui::Question) == ui::Yes;
    return valasz;
}

} // namespace lum::sheet
