#include "sheet/sickpay.h"

#include "data/database.h"
#include "data/lookups.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "sheet/closinglinks.h"
#include "sheet/tajcheck.h"

#include <QSqlQuery>
#include <QVariant>

namespace lum::sheet {
namespace {

using lum::data::DbFile;

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

const QString kEsetOszlopok = QStringLiteral(
    "rowid, TAZON, TTAJSZAM, Tnem, Tszuldat, Tirszam, Tcity, Tutca, Tdiag, Tszakrend, Tnaploszam, Eletkor, "
    "Kkallkezd, Kezdorvkod, ELOZONAPLO, Jav, Trl, Felvmod, Tapjell, Tbetnev, Gyertaj, Megszmod");

TappenzEset esetSorbol(const QSqlQuery &q)
{
    TappenzEset e;
    e.rowid = q.value(0).toLongLong();
    QString *fields[] = {&e.TAZON, &e.TTAJSZAM,  &e.Tnem,       &e.Tszuldat, &e.Tirszam,   &e.Tcity,      &e.Tutca,
                         &e.Tdiag, &e.Tszakrend, &e.Tnaploszam, &e.Eletkor,  &e.Kkallkezd, &e.Kezdorvkod, &e.ELOZONAPLO,
                         &e.Jav,   &e.Trl,       &e.Felvmod,    &e.Tapjell,  &e.Tbetnev,   &e.Gyertaj,    &e.Megszmod};
    int i = 1;
    for (QString *f : fields)
        *f = textOf(q.value(i++));
    return e;
}

std::optional<TappenzEset> egyEset(const QString &sql, const QVariantList &values)
{
    QSqlQuery &q = lum::data::prepared(DbFile::Lumdata, sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    lum::data::exec(q);
    std::optional<TappenzEset> out;
    if (q.next())
        out = esetSorbol(q);
    q.finish();
    return out;
}

QString cim(const QString &irsz, const QString &city, const QString &utca)
{
    return irsz + QStringLiteral(" ") + city + QStringLiteral(", ") + utca;
}

// The age by the parts of the birth date text, as the preparation has
// always counted it (a part that is no number counts as 0).
int eletkorSzovegbol(const QString &szulDat, const QDate &ma)
{
    const int ev = szulDat.mid(0, 4).trimmed().toInt();
    const int ho = szulDat.mid(5, 2).trimmed().toInt();
    const int nap = szulDat.mid(8, 2).trimmed().toInt();
    int kor = ma.year() - ev;
    if (ma.month() < ho || (ma.month() == ho && ma.day() < nap))
        --kor;
    return kor;
}

std::optional<int> egesz(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

bool nyitoKod(const SheetRecord &rec)
{
    const int k = keresokepessegKod(rec.Text25);
    return k == 1 || k == 2;
}

} // namespace

std::optional<TappenzEset> nyitottEset(const QString &taj, const QString &kiveve)
{
    const QString feltetel = QStringLiteral(
        " FROM TAPPENZ WHERE (TTAJSZAM = ? OR Gyertaj = ?) AND (Megszmod IS NULL OR TRIM(Megszmod) = '') "
        "AND Trl = '0'");
    if (kiveve.isEmpty())
        return egyEset(QStringLiteral("SELECT ") + kEsetOszlopok + feltetel + QStringLiteral(" ORDER BY rowid LIMIT 1"),
                       {taj, taj});
    return egyEset(QStringLiteral("SELECT ") + kEsetOszlopok + feltetel +
                       QStringLiteral(" AND TAZON <> ? ORDER BY rowid LIMIT 1"),
                   {taj, taj, kiveve});
}

std::optional<TappenzEset> esetAzonositoval(const QString &tazon)
{
    return egyEset(QStringLiteral("SELECT ") + kEsetOszlopok +
                       QStringLiteral(" FROM TAPPENZ WHERE TAZON = ? ORDER BY rowid LIMIT 1"),
                   {tazon});
}

const QString kKetsegesZaras =
    QStringLiteral("Nem állapítható meg, melyik táppénzes esetet zárta le ez az adatlap, a lezárás nem javítható!");

ZaroLapEsete javitottZaroLapEsete(const QString &azonosito, const QString &taj)
{
    ZaroLapEsete out;
    const QString azon = azonosito.trimmed();
    // What is still to be worked out (a folder never worked out, closing
    // sheets stored since without a link) is worked out now, unless another
    // program holds the file; then the sheet is answered as it is.
    lum::data::DbError nemLevezetheto{QString()};
    const bool levezetve = zarasKapcsolatokElokesziteseProba(&nemLevezetheto);
    bool semmitNemZart = false;
    if (lum::data::hasTable(DbFile::Lumdata, QStringLiteral("TappenzZaras"))) {
        QSqlQuery q = lum::data::exec(DbFile::Lumdata,
                                      QStringLiteral("SELECT TAZON FROM TappenzZaras WHERE ZaroAzon = ?"), {azon});
        if (q.next()) {
            out.kapcsolt = true;
            if (!q.value(0).isNull()) {
                out.eset = esetAzonositoval(q.value(0).toString());
                return out;
            }
            semmitNemZart = true;
        }
    }
    // Without a case of its own, the sheet as stored bounds the case (the
    // loader and the save read the same, whatever the fields hold now).
    QDate lapNapja;
    {
        QSqlQuery lap = lum::data::exec(
            DbFile::Lumdata,
            QStringLiteral("SELECT F_datum, K_kep FROM BETEG WHERE Azonosito = ? ORDER BY rowid LIMIT 1"), {azon});
        if (!lap.next())
            return out;
        lapNapja = naptariDatum(textOf(lap.value(0)));
        const int k = keresokepessegKod(textOf(lap.value(1)));
        // Stored with a closing code and no link: which case its save closed
        // could not be worked out from the records.
        if (!semmitNemZart && k >= 3 && k <= 5) {
            // Its link may only be waiting for the work-out, which could not
            // be done now (a file another program holds, one that may not be
            // written, a full disk): that is the cause the user is told, not
            // that the records cannot tell.
            if (!levezetve)
                throw nemLevezetheto;
            out.ketseges = true;
            return out;
        }
    }
    // It closed nothing (or had no closing code): the patient's open case
    // begun by its visit date, never one begun after it.
    if (!lapNapja.isValid())
        return out;
    QSqlQuery &q = lum::data::prepared(
        DbFile::Lumdata, QStringLiteral("SELECT ") + kEsetOszlopok
                             + QStringLiteral(" FROM TAPPENZ WHERE (TTAJSZAM = ? OR Gyertaj = ?) AND (Megszmod IS NULL "
                                              "OR TRIM(Megszmod) = '') AND Trl = '0' ORDER BY rowid"));
    q.addBindValue(taj);
    q.addBindValue(taj);
    lum::data::exec(q);
    while (q.next()) {
        TappenzEset e = esetSorbol(q);
        const QDate kezdet = naptariDatum(e.Kkallkezd);
        if (kezdet.isValid() && kezdet <= lapNapja) {
            out.eset = std::move(e);
            break;
        }
    }
    q.finish();
    return out;
}

const QStringList &zarasTablaUtasitasai()
{
    static const QStringList utasitasok{
        zarasTablaDdl(QStringLiteral("main")),
        QStringLiteral("CREATE INDEX IF NOT EXISTS main.\"TappenzZaras_TAZON\" ON \"TappenzZaras\" (\"TAZON\")")};
    return utasitasok;
}

void zarasKapcsolatIr(const QString &zaroAzon, const QString &tazon)
{
    // A folder that another program held at the start may still lack the
    // table: it is made here, and the links of the folder's older sheets are
    // worked out at the next start or load (sheet/closinglinks.h), never
    // inside the save.
    for (const QString &utasitas : zarasTablaUtasitasai())
        lum::data::exec(DbFile::Lumdata, utasitas);
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT OR REPLACE INTO \"TappenzZaras\" (\"ZaroAzon\", \"TAZON\") VALUES (?, ?)"),
                    {zaroAzon.trimmed(), tazon.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(tazon)});
}

const QString kZarasNemViheto = QStringLiteral(
    "A lezárás nem vihető át a javított TAJ számú betegre, mert nincs az ellátás napjáig megkezdett, nyitott "
    "táppénzes esete!");
const QString kZarasNemNyithatoUjra = QStringLiteral(
    "A lezárás nem vihető át a javított TAJ számú betegre, mert az adatlap által lezárt eset nem nyitható újra: "
    "a korábbi betegnek azóta újabb táppénzes esete van!");

namespace {

// A case of the person with this TAJ: insured, or the child of a parent's case.
bool esetSzemelye(const TappenzEset &e, const QString &taj)
{
    const QString t = taj.trimmed();
    return !t.isEmpty() && (e.TTAJSZAM.trimmed() == t || e.Gyertaj.trimmed() == t);
}

// The TAJ a sheet was stored with; nullopt when the sheet is not stored.
std::optional<QString> taroltTaj(const QString &azonosito)
{
    QSqlQuery q = lum::data::exec(
        DbFile::Lumdata, QStringLiteral("SELECT Szem_szam FROM BETEG WHERE Azonosito = ? ORDER BY rowid LIMIT 1"),
        {azonosito.trimmed()});
    if (!q.next())
        return std::nullopt;
    return textOf(q.value(0));
}

// The person a case is of, by his own TAJ: the child of a parent's case,
// else the insured.
QString esetSzemelyTaj(const TappenzEset &e)
{
    return lum::lookup::namesPatient(e.Gyertaj) ? e.Gyertaj : e.TTAJSZAM;
}

// The case `e` opened again would stand open beside, or behind, another
// valid case of its person: one still open, or one begun after it. The
// children of one parent are told apart by their own TAJ: a child's case
// stands in no sibling's way, nor in the parent's, and the parent's own
// cases stand in no child's way.
bool utanaMasEset(const TappenzEset &e)
{
    const QString taj = esetSzemelyTaj(e);
    if (!lum::lookup::namesPatient(taj))
        return false;
    return lum::data::hasRow(
        DbFile::Lumdata,
        QStringLiteral("SELECT 1 FROM TAPPENZ WHERE rowid IN (SELECT rowid FROM TAPPENZ WHERE Gyertaj = ? UNION "
                       "SELECT rowid FROM TAPPENZ WHERE TTAJSZAM = ? AND NOT COALESCE(%1, 0)) AND Trl = '0' "
                       "AND rowid <> ? AND (rowid > ? OR Megszmod IS NULL OR TRIM(Megszmod) = '')")
            .arg(lum::lookup::namesPatientSql(QStringLiteral("Gyertaj"))),
        {taj, taj, e.rowid, e.rowid});
}

} // namespace

ZarasTerv zarasTerve(const SheetRecord &rec)
{
    ZarasTerv out;
    if (!rec.isCorrection()) {
        out.zarando = nyitottEset(rec.Text15);
        return out;
    }
    // The case the sheet closed is the one its save found under the TAJ it
    // was stored with, whatever TAJ the correction gives it.
    const QString tarolt = taroltTaj(rec.SSPanel54).value_or(rec.Text15);
    ZaroLapEsete regi = javitottZaroLapEsete(rec.SSPanel54, tarolt);
    out.kapcsolt = regi.kapcsolt;
    if (regi.ketseges) {
        out.ketseges = true;
        return out;
    }
    if (regi.eset && esetSzemelye(*regi.eset, rec.Text15)) {
        out.zarando = std::move(regi.eset);
        return out;
    }
    if (!regi.eset && tarolt.trimmed() == rec.Text15.trimmed())
        return out;
    // The sheet names another person than the case it works on: no case of
    // a person it no longer names is written, the closing moves with it.
    if (regi.eset && regi.eset->lezart()) {
        out.visszanyitando = std::move(regi.eset);
        if (out.visszanyitando->Trl.trimmed() == QStringLiteral("0") && utanaMasEset(*out.visszanyitando)) {
            out.elutasitas = kZarasNemNyithatoUjra;
            return out;
        }
    }
    std::optional<TappenzEset> uj = nyitottEset(rec.Text15);
    if (uj) {
        const QDate kezdet = naptariDatum(uj->Kkallkezd);
        const QDate lapNapja = naptariDatum(rec.MaskEdBox2);
        if (!kezdet.isValid() || !lapNapja.isValid() || kezdet > lapNapja)
            uj.reset(); // a case begun after the visit was not open at it
    }
    if (!uj) {
        if (out.visszanyitando)
            out.elutasitas = kZarasNemViheto;
        return out;
    }
    out.zarando = std::move(uj);
    return out;
}

bool zaroKeretElavult(const SheetRecord &rec)
{
    const int k = keresokepessegKod(rec.Text25);
    if (k < 3 || k > 5)
        return false;
    const ZarasTerv terv = zarasTerve(rec);
    return !terv.elutasitas.isEmpty() || (terv.zarando && terv.zarando->TAZON != rec.SSPanel63);
}

int eletkor(const QDate &szuletes, const QDate &nap)
{
    int kor = nap.year() - szuletes.year();
    if (nap.month() < szuletes.month() || (nap.month() == szuletes.month() && nap.day() < szuletes.day()))
        --kor;
    return kor;
}

int tappenzEletkor(const SheetRecord &rec)
{
    const bool sajatNyitas = !rec.SSPanel54.trimmed().isEmpty() && rec.SSPanel63.trimmed() == rec.SSPanel54.trimmed();
    if (sajatNyitas && rec.SSPanel88 == rec.MaskEdBox4)
        if (const auto kor = egesz(rec.SSPanel91))
            return *kor;
    QDate nap = lum::clock::today();
    if (rec.isCorrection())
        if (const QDate lapNapja = naptariDatum(rec.MaskEdBox2); lapNapja.isValid())
            nap = lapNapja;
    return eletkorSzovegbol(rec.MaskEdBox4, nap);
}

bool szuloEset(const SheetRecord &rec)
{
    const auto kor = egesz(rec.SSPanel91);
    return nyitoKod(rec) && kor && *kor < 12;
}

QString tappenzAlapja(const SheetRecord &rec)
{
    return QStringList{QString::number(keresokepessegKod(rec.Text25)),
                       rec.Text15,
                       rec.Text4,
                       rec.MaskEdBox4,
                       rec.Text5,
                       rec.Text6,
                       rec.Text7,
                       rec.Text11,
                       rec.Text17,
                       rec.Text31}
        .join(QChar(0x1F)); // the unit separator, which no field holds
}

bool tappenzElavult(const SheetRecord &rec)
{
    return nyitoKod(rec) && rec.tappenzAlap != tappenzAlapja(rec);
}

int keresokepessegKod(const QString &text25)
{
    bool ok = false;
    const int k = text25.trimmed().toInt(&ok);
    return ok ? k : 0;
}

void Tappenz_Mezok_Torol(SheetRecord &rec)
{
    for (QString *p : {&rec.SSPanel65, &rec.SSPanel87, &rec.SSPanel88, &rec.SSPanel89, &rec.SSPanel90,
                       &rec.SSPanel91, &rec.SSPanel92, &rec.SSPanel93, &rec.Text38, &rec.Text40, &rec.Text41,
                       &rec.Text42, &rec.Text43, &rec.Text44, &rec.Text46, &rec.Text47})
        p->clear();
    rec.MaskEdBox5 = lum::dates::kEmptyDate;
    rec.Text50 = QStringLiteral("0");
    rec.Text51 = QStringLiteral("0");
}

TappenzElokeszites Tappenz_Eset(SheetRecord &rec)
{
    TappenzElokeszites out;
    const int betegKor = tappenzEletkor(rec); // read before the frame is cleared
    rec.tappenzAlap = tappenzAlapja(rec);
    Tappenz_Mezok_Torol(rec);
    out.javitasMezok = rec.isCorrection();
    const int k = keresokepessegKod(rec.Text25);
    const bool nyitas = k == 1 || k == 2;
    const bool zaras = k >= 3 && k <= 5;

    // A corrected sheet that opened a case edits that case, whatever other
    // case of the patient is open now.
    const std::optional<TappenzEset> sajat =
        nyitas && rec.isCorrection() ? esetAzonositoval(rec.SSPanel54) : std::nullopt;
    const auto nyitott = sajat ? std::nullopt : nyitottEset(rec.Text15);
    if (!nyitott) {
        QSqlQuery &q = lum::data::prepared(
            DbFile::Lumdata, QStringLiteral("SELECT TN FROM \"DEFAULT\" WHERE SZAKREND = ? ORDER BY rowid LIMIT 1"));
        q.addBindValue(rec.Text11.trimmed());
        lum::data::exec(q);
        rec.Text38 = q.next() ? QString::number(q.value(0).toLongLong() + 1) : QStringLiteral("1");
        q.finish();
    }
    // A corrected closing sheet works on the case it closed, never on a newer
    // one, and on a case of the person it names now.
    ZarasTerv terv;
    if (zaras && rec.isCorrection())
        terv = zarasTerve(rec);
    else
        terv.zarando = nyitott;
    const auto &zarando = terv.zarando;
    if (terv.ketseges || !terv.elutasitas.isEmpty()) {
        ui::msgBox(terv.ketseges ? kKetsegesZaras : terv.elutasitas, ui::Critical);
        out.hiba = true;
        return out;
    }
    if (zaras && !zarando) {
        ui::msgBox(QStringLiteral("Ez az eset nem zárható le, mert nem került még kiírásra!"), ui::Critical);
        out.hiba = true;
        return out;
    }
    if (nyitas && nyitott) {
        ui::msgBox(QStringLiteral("A páciens táppénzes állománya már nyitott!"), ui::Critical);
        out.hiba = true;
        return out;
    }

    if (nyitas) {
        out.mod = TappenzElokeszites::Nyitas;
        out.betegKor = betegKor;
        out.szuloMezok = out.betegKor < 12;
        rec.SSPanel87 = rec.Text4;
        rec.SSPanel88 = rec.MaskEdBox4;
        rec.SSPanel89 = cim(rec.Text5, rec.Text6, rec.Text7);
        rec.SSPanel93 = rec.Text15;
        rec.SSPanel90 = rec.Text31;
        rec.SSPanel91 = QString::number(out.betegKor);
        rec.SSPanel92 = rec.Text17;
        rec.SSPanel65 = rec.Text11;
        const QVariant tpNaplo = lum::data::scalar(
            DbFile::Lumdata, QStringLiteral("SELECT Tp_naplo FROM AZONOSIT ORDER BY rowid LIMIT 1"));
        rec.Text38 = QString::number(tpNaplo.toLongLong() + 1);
        // A stored sheet being corrected shows its own case's typed values again.
        if (sajat) {
            rec.Text38 = sajat->Tnaploszam;
            rec.Text40 = sajat->Felvmod;
            rec.Text41 = sajat->Tapjell;
            rec.MaskEdBox5 = sajat->Kkallkezd.isEmpty() ? lum::dates::kEmptyDate : sajat->Kkallkezd;
            rec.Text43 = sajat->Kezdorvkod;
            rec.Text44 = sajat->ELOZONAPLO;
            rec.Text50 = sajat->Jav;
            rec.Text51 = sajat->Trl;
            // The parent only of a case stored as a parent's: an adult's own
            // case corrected to a child's asks for the parent, as a new one does.
            if (out.szuloMezok && !sajat->Gyertaj.trimmed().isEmpty()) {
                rec.Text46 = sajat->Tbetnev;
                rec.Text47 = sajat->TTAJSZAM;
                rec.Text42 = sajat->Gyertaj;
            }
        }
        out.nyitoMezok = true;
        out.zaroMezok = false;
        return out;
    }

    if (zaras) {
        const TappenzEset &e = *zarando;
        out.mod = TappenzElokeszites::Zaras;
        rec.SSPanel63 = e.TAZON;
        rec.SSPanel65 = e.Tszakrend;
        rec.SSPanel93 = e.TTAJSZAM;
        rec.SSPanel92 = e.Tnem;
        rec.SSPanel91 = e.Eletkor;
        rec.SSPanel87 = e.Tbetnev;
        rec.SSPanel88 = e.Tszuldat;
        rec.SSPanel89 = cim(e.Tirszam, e.Tcity, e.Tutca);
        rec.SSPanel90 = e.Tdiag;
        rec.Text38 = e.Tnaploszam;
        rec.MaskEdBox5 = e.Kkallkezd;
        rec.Text43 = e.Kezdorvkod;
        rec.Text50 = e.Jav;
        rec.Text51 = e.Trl;
        rec.Text40 = e.Felvmod;
        rec.Text41 = e.Tapjell;
        rec.Text47 = e.TTAJSZAM;
        rec.Text46 = e.Tbetnev;
        rec.Text42 = e.Gyertaj;
        rec.Text44 = e.ELOZONAPLO;
        out.nyitoMezok = false;
        out.zaroMezok = true;
    }
    return out;
}

TappenzElokeszites Tappenz_Ujra(SheetRecord &rec)
{
    const SheetRecord elotte = rec;
    const TappenzElokeszites out = Tappenz_Eset(rec);
    if (out.mod != TappenzElokeszites::Nyitas)
        return out;
    for (QString SheetRecord::*mezo :
         {&SheetRecord::Text38, &SheetRecord::Text40, &SheetRecord::Text41, &SheetRecord::Text43, &SheetRecord::Text44,
          &SheetRecord::Text50, &SheetRecord::Text51})
        if (!(elotte.*mezo).trimmed().isEmpty())
            rec.*mezo = elotte.*mezo;
    // The parent typed stays while the case is still a parent's; a case that
    // became the patient's own names no parent.
    if (out.szuloMezok)
        for (QString SheetRecord::*mezo : {&SheetRecord::Text46, &SheetRecord::Text47})
            if (!(elotte.*mezo).trimmed().isEmpty())
                rec.*mezo = elotte.*mezo;
    if (!lum::dates::isEmptyDate(elotte.MaskEdBox5) && !elotte.MaskEdBox5.trimmed().isEmpty())
        rec.MaskEdBox5 = elotte.MaskEdBox5;
    return out;
}

std::optional<TappenzHiany> Tappenz_Tarol_Ellenoriz(const SheetRecord &rec, bool szuloMezokLathatok)
{
    const int k = keresokepessegKod(rec.Text25);
    auto ures = [](const QString &s) { return s.trimmed().isEmpty(); };
    if (k > 0 && k < 3) {
        if (ures(rec.Text40))
            return TappenzHiany{QStringLiteral("Kitöltetlen: FELVÉTELI MÓD!"), &SheetRecord::Text40};
        if (ures(rec.Text41))
            return TappenzHiany{QStringLiteral("Kitöltetlen: TÁPPÉNZ JELLEG!"), &SheetRecord::Text41};
        if (ures(rec.Text43))
            return TappenzHiany{QStringLiteral("Kitöltetlen: ORVOS PECSÉTSZÁM!"), &SheetRecord::Text43};
        if (rec.MaskEdBox5 == lum::dates::kEmptyDate)
            return TappenzHiany{QStringLiteral("Kitöltetlen: KEZDŐ DÁTUM!"), &SheetRecord::MaskEdBox5};
    }
    if (k > 2 && k < 6) {
        if (ures(rec.Text39))
            return TappenzHiany{QStringLiteral("Kitöltetlen: MEGSZÜNTETÉS MÓDJA!"), &SheetRecord::Text39};
        if (ures(rec.Text45))
            return TappenzHiany{QStringLiteral("Kitöltetlen: ORVOS PECSÉTSZÁM!"), &SheetRecord::Text45};
        if (rec.MaskEdBox6 == lum::dates::kEmptyDate)
            return TappenzHiany{QStringLiteral("Kitöltetlen: ZÁRÓ DÁTUM!"), &SheetRecord::MaskEdBox6};
    }
    if (szuloMezokLathatok)
        return szuloHiany(rec);
    return std::nullopt;
}

std::optional<TappenzHiany> szuloHiany(const SheetRecord &rec)
{
    if (rec.Text46.trimmed().isEmpty())
        return TappenzHiany{QStringLiteral("Kitöltetlen: SZÜLŐ NEVE!"), &SheetRecord::Text46};
    if (rec.Text47.trimmed().isEmpty())
        return TappenzHiany{QStringLiteral("Kitöltetlen: SZÜLŐ TAJ!"), &SheetRecord::Text47};
    return std::nullopt;
}

} // namespace lum::sheet
