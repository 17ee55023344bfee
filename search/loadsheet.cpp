#include "search/loadsheet.h"

#include "data/database.h"
#include "data/lookups.h"
#include "data/sqlerror.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "sheet/lumad.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"
#include "sheet/sickpay.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

namespace lum::search {
namespace {

using lum::data::DbFile;
using lum::sheet::SheetRecord;

const QString kUresIdo = QStringLiteral("  :  ");

QVariantMap elsoSor(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, sql, values);
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i).toLower(), q.value(i));
    return out;
}

// A column as stored; Null is the empty text.
QString szoveg(const QVariantMap &sor, const char *oszlop)
{
    const QVariant v = sor.value(QString::fromLatin1(oszlop).toLower());
    if (v.isNull())
        return QString::fromLatin1("");
    if (v.typeId() == QMetaType::Double) {
        // A stored amount shows with the decimal comma the save reads back.
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return v.toString();
}

// A code column: empty when it holds nothing but blanks.
QString kod(const QVariantMap &sor, const char *oszlop)
{
    const QString s = szoveg(sor, oszlop);
    return s.trimmed().isEmpty() ? QString::fromLatin1("") : s;
}

// A date column: the empty mask when it holds nothing.
QString datum(const QVariantMap &sor, const char *oszlop)
{
    const QString s = szoveg(sor, oszlop);
    return s.trimmed().isEmpty() || lum::dates::isEmptyDate(s) ? lum::dates::kEmptyDate : s;
}

bool nulle(const QVariantMap &sor, const char *oszlop)
{
    return sor.value(QString::fromLatin1(oszlop).toLower()).isNull();
}

// The town of a postcode as the entry window completes it: the town stored
// with the patient when it is one of the postcode's places (a postcode may
// name several), else the first place whose postcode begins with it, else the
// stored town.
QString helyseg(const QString &irszam, const QString &taroltVaros)
{
    const QString typed = irszam.trimmed();
    if (typed.isEmpty())
        return QString::fromLatin1("");
    if (!taroltVaros.trimmed().isEmpty() && lum::lookup::postcodeHasPlace(typed, taroltVaros))
        return taroltVaros;
    if (const auto place = lum::lookup::placeByPostcodePrefix(typed))
        return *place;
    return taroltVaros;
}

void uresBeteg(SheetRecord &r)
{
    r.Text4 = r.Text5 = r.Text6 = r.Text7 = r.Text9 = r.Text10 = r.KGYSzam = r.Text16 = r.Text17 =
        QString::fromLatin1("");
    r.Text8 = QStringLiteral("HUN");
    r.MaskEdBox4 = lum::dates::kEmptyDate;
    r.KGYLe = lum::dates::kEmptyDate;
}

void betegBol(SheetRecord &r, const QVariantMap &p)
{
    r.Text4 = szoveg(p, "Neve");
    r.Text5 = szoveg(p, "Irszam");
    r.Text6 = helyseg(r.Text5, szoveg(p, "City"));
    r.Text7 = szoveg(p, "Cim");
    r.Text8 = szoveg(p, "Allampol_rov");
    r.Text9 = szoveg(p, "Anyja_neve");
    r.Text10 = szoveg(p, "Leanykori_neve");
    // The exemption card too: the save compares it with the stored patient.
    r.KGYSzam = szoveg(p, "KgySzam");
    const QString kgyLe = szoveg(p, "KgyLe");
    r.KGYLe = kgyLe.trimmed().isEmpty() || kgyLe == lum::dates::kEmptyDateUnderscore ? lum::dates::kEmptyDate : kgyLe;
    r.Text16 = szoveg(p, "Azon_tipus").left(1);
    r.Text17 = szoveg(p, "Nem").left(1);
    r.MaskEdBox4 = datum(p, "Szul_dat");
}

// The patient of the sheet: with a TAJ the patient holding exactly that TAJ
// (the sheet's own patient first), without one the sheet's patient
// identifier. Never a patient whose TAJ merely begins with the text.
void beteg(SheetRecord &r, const QVariantMap &lap)
{
    const QString taj = szoveg(lap, "Szem_szam");
    const QVariant paciensId = lap.value(QStringLiteral("paciensid"));
    uresBeteg(r);
    if (!taj.trimmed().isEmpty()) {
        r.Text15 = taj;
        const QVariantMap p = elsoSor(QStringLiteral("SELECT * FROM Paciensek WHERE TAJ = ? "
                                                     "ORDER BY (ID IS ?) DESC, rowid LIMIT 1"),
                                      {taj.trimmed(), paciensId});
        if (!p.isEmpty())
            betegBol(r, p);
        return;
    }
    r.Text15 = QString::fromLatin1("");
    if (paciensId.isNull())
        return;
    const QVariantMap p = elsoSor(QStringLiteral("SELECT * FROM Paciensek WHERE ID = ? ORDER BY rowid LIMIT 1"),
                                  {paciensId.toLongLong()});
    if (!p.isEmpty())
        betegBol(r, p);
}

void euLap(SheetRecord &r, const QVariantMap &lap)
{
    const QString jel = szoveg(lap, "EU_LAP");
    if (jel.trimmed().isEmpty()) {
        r.Text52 = QString::fromLatin1("");
        return;
    }
    r.Text52 = jel;
    r.eu = lum::sheet::EuSheet{};
    if (jel.trimmed() != QStringLiteral("1"))
        return;
    const QVariantMap e = elsoSor(QStringLiteral("SELECT * FROM EU_ADATL WHERE EU_AZON = ? ORDER BY rowid LIMIT 1"),
                                  {szoveg(lap, "Azonosito")});
    if (e.isEmpty())
        return;
    lum::sheet::EuSheet &eu = r.eu;
    eu.Text53 = szoveg(e, "BIZT_ORSZ");
    eu.Text54 = szoveg(e, "NYOMT_JELL");
    eu.Text55 = szoveg(e, "CS_NEV");
    eu.Text56 = szoveg(e, "KER_NEV");
    eu.MaskEdBox7 = datum(e, "SZUL_DAT");
    eu.Text57 = szoveg(e, "BIZT_SZAM");
    eu.Text58 = szoveg(e, "BIZT_AZON");
    eu.Text59 = szoveg(e, "EKARTYA");
    eu.MaskEdBox8 = datum(e, "EKARTYA_LE");
    eu.MaskEdBox9 = datum(e, "NYOMT_TOL");
    eu.MaskEdBox10 = datum(e, "NYOMT_IG");
    eu.Text60 = szoveg(e, "BIZT_NEV");
    eu.Text61 = szoveg(e, "BIZT_VAROS");
    eu.Text62 = szoveg(e, "BIZT_CIM");
    eu.Text63 = szoveg(e, "MUNK_AZON");
    eu.Text64 = szoveg(e, "ELLAT_AZON");
}

void tappenz(SheetRecord &r, const QVariantMap &lap)
{
    bool szam = false;
    const int k = szoveg(lap, "K_kep").trimmed().toInt(&szam);
    if (!szam || k <= 0 || k >= 6) {
        for (QString *mezo : {&r.Text38, &r.Text39, &r.Text40, &r.Text41, &r.Text42, &r.Text43, &r.Text44, &r.Text45,
                              &r.Text50, &r.Text51})
            *mezo = QString::fromLatin1("");
        return;
    }
    QVariantMap t = elsoSor(QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = ? ORDER BY rowid LIMIT 1"),
                            {r.SSPanel54.trimmed()});
    if (t.isEmpty() && k >= 3) {
        // A closing sheet is no key of its case: the case it closed is the one
        // the save keeps with it (the save's correction works on the same).
        // Shown with its closing values, storing the sheet unchanged changes
        // nothing; where several cases can be it, none is shown.
        // A link still to be worked out while another program holds the
        // file is no case the sheet lacks: the load tells the held file and
        // shows nothing, so that no frame read empty is stored (the sheet is
        // loaded again once the file is free). On a file that may not be
        // written the sheet shows no case; its save tells why.
        std::optional<lum::sheet::TappenzEset> eset;
        try {
            eset = lum::sheet::javitottZaroLapEsete(r.SSPanel54, r.Text15).eset;
        } catch (const lum::data::DbError &e) {
            if (!lum::data::isReadOnly(e))
                throw;
        }
        if (eset && eset->lezart())
            t = elsoSor(QStringLiteral("SELECT * FROM TAPPENZ WHERE rowid = ?"), {eset->rowid});
    }
    if (t.isEmpty())
        return;
    r.SSPanel63 = szoveg(t, "TAZON");
    r.Text38 = szoveg(t, "TNAPLOSZAM");
    r.SSPanel87 = szoveg(t, "TBETNEV");
    r.SSPanel88 = szoveg(t, "TSZULDAT");
    r.SSPanel89 = szoveg(t, "TCITY") + QLatin1Char(' ') + szoveg(t, "TUTCA");
    r.SSPanel93 = kod(t, "TTAJSZAM");
    r.SSPanel90 = szoveg(t, "TDIAG");
    r.SSPanel91 = szoveg(t, "ELETKOR");
    r.Text42 = kod(t, "GYERTAJ");
    r.Text40 = szoveg(t, "FELVMOD");
    r.Text41 = szoveg(t, "TAPJELL");
    r.MaskEdBox5 = datum(t, "KKALLKEZD");
    r.Text43 = szoveg(t, "KEZDORVKOD");
    r.Text44 = kod(t, "ELOZONAPLO");
    if (!nulle(t, "KKALLVEG"))
        r.MaskEdBox6 = datum(t, "KKALLVEG");
    if (!nulle(t, "MEGSZMOD"))
        r.Text39 = szoveg(t, "MEGSZMOD");
    if (!nulle(t, "ZAROORVKOD"))
        r.Text45 = szoveg(t, "ZAROORVKOD");
    r.Text50 = szoveg(t, "JAV");
    r.Text51 = szoveg(t, "TRL");
    // A child's case belongs to the parent: TTAJSZAM and TBETNEV are the
    // parent's, GYERTAJ the child's. The parent fields and the child's TAJ go
    // where the save reads them, so that storing the corrected sheet writes
    // the case's columns back unchanged instead of an empty parent.
    if (!r.Text42.isEmpty()) {
        r.Text46 = szoveg(t, "TBETNEV");
        r.Text47 = kod(t, "TTAJSZAM");
        r.SSPanel93 = r.Text42;
    }
    // The frame holds the case as stored, its age included: storing the sheet
    // unchanged writes the case back unchanged. A case that names no TAJ is
    // filled from the sheet when it is stored.
    if (!r.SSPanel93.trimmed().isEmpty())
        r.tappenzAlap = lum::sheet::tappenzAlapja(r);
}

void intezet(SheetRecord &r)
{
    r.SSPanel2 = r.intcim = QString::fromLatin1("");
    const QVariantMap i =
        elsoSor(QStringLiteral("SELECT Int_nev, Irsz, City, cim FROM intezet ORDER BY rowid LIMIT 1"), {});
    if (i.isEmpty())
        return;
    r.SSPanel2 = szoveg(i, "Int_nev");
    if (!nulle(i, "Irsz"))
        r.intcim = szoveg(i, "Irsz");
    if (!nulle(i, "City"))
        r.intcim += QStringLiteral(" - ") + szoveg(i, "City");
    if (!nulle(i, "cim"))
        r.intcim += QStringLiteral(", ") + szoveg(i, "cim");
}

} // namespace

LapBetoltes lapBeolvas(const QString &azonosito)
{
    LapBetoltes out;
    try {
        const QVariantMap lap =
            elsoSor(QStringLiteral("SELECT * FROM BETEG WHERE Azonosito = ? ORDER BY rowid LIMIT 1"), {azonosito});
        if (lap.isEmpty()) {
            out.hiba = QStringLiteral("A kiválasztott adatlap (%1) nem található!").arg(azonosito.trimmed());
            return out;
        }
        SheetRecord r; // every field cleared: nothing of an earlier sheet stays
        r.SSPanel54 = szoveg(lap, "Azonosito");
        r.SSPanel63 = r.SSPanel54;
        r.SSPanel55 = lum::sheet::kJavitas;
        r.Text1 = szoveg(lap, "Jav");
        r.Text2 = kod(lap, "Er_azon");
        r.Text3 = szoveg(lap, "Enaplo");
        r.Text11 = szoveg(lap, "Szakrend");
        r.Text12 = kod(lap, "Igenylo");
        r.BeutaloKelte = datum(lap, "BeutaloKelte");
        r.Text13 = kod(lap, "Orvkod");
        r.Text14 = szoveg(lap, "Naplo");
        beteg(r, lap);
        r.Text19 = szoveg(lap, "Terites");
        r.Text20 = szoveg(lap, "Baleset1") + szoveg(lap, "Baleset2");
        r.Text21 = szoveg(lap, "Ell_tip");
        euLap(r, lap);
        r.Text22 = kod(lap, "Tova");
        QString *const diag[] = {&r.Text31, &r.Text32, &r.Text33, &r.Text34, &r.Text35};
        QString *const nev[] = {&r.SSPanel36, &r.SSPanel39, &r.SSPanel57, &r.SSPanel58, &r.SSPanel59};
        const char *const diagOszlop[] = {"Diag1", "Diag2", "Diag3", "Diag4", "Diag5"};
        for (int i = 0; i < 5; ++i) {
            *diag[i] = kod(lap, diagOszlop[i]);
            const auto name =
                diag[i]->trimmed().isEmpty() ? std::nullopt : lum::lookup::diagnosisName(diag[i]->trimmed());
            *nev[i] = name.value_or(QString::fromLatin1(""));
        }
        r.Text36 = r.Text37 = r.BeavJelleg = r.SSPanel96 = QString::fromLatin1("");
        r.Text18 = szoveg(lap, "Labor");
        r.Text23 = szoveg(lap, "Rtg");
        r.Text24 = szoveg(lap, "Ctmr");
        r.Text25 = szoveg(lap, "K_kep");
        r.Text26 = szoveg(lap, "Fizio");
        r.Text27 = szoveg(lap, "Utkltg");
        r.Text28 = szoveg(lap, "Recept");
        r.Text29 = szoveg(lap, "Gyogyseg");
        r.Text30 = szoveg(lap, "Gyogyfurd");
        r.VizDijOsszeg = nulle(lap, "VizDijOsszeg") ? QStringLiteral("0") : szoveg(lap, "VizDijOsszeg");
        {
            const QVariantMap par =
                elsoSor(QStringLiteral("SELECT Felh1_nev, Felh2_nev, Felh3_nev, Felh4_nev, Felh5_nev "
                                       "FROM EGYEBPAR ORDER BY rowid LIMIT 1"),
                        {});
            QString *const felh[] = {&r.Text65, &r.Text66, &r.Text67, &r.Text68, &r.Text69};
            const char *const nevOszlop[] = {"Felh1_nev", "Felh2_nev", "Felh3_nev", "Felh4_nev", "Felh5_nev"};
            const char *const ertekOszlop[] = {"Felh1", "Felh2", "Felh3", "Felh4", "Felh5"};
            for (int i = 0; i < 5; ++i) {
                const bool hasznalt = !szoveg(par, nevOszlop[i]).trimmed().isEmpty();
                r.felhHasznalt[size_t(i)] = hasznalt;
                *felh[i] = hasznalt ? kod(lap, ertekOszlop[i]) : QString::fromLatin1("");
            }
        }
        r.MaskEdBox1 = datum(lap, "Edatum");
        r.MaskEdBox2 = datum(lap, "F_datum");
        const QString ido = szoveg(lap, "F_ido").left(5);
        r.MaskEdBox3 = ido.trimmed().isEmpty() ? kUresIdo : ido;
        intezet(r);
        r.Text49 = kod(lap, "NOTE");
        r.Text70 = kod(lap, "BeutOrvos");
        r.Text73 = kod(lap, "BeutIndok");
        r.Text71 = kod(lap, "TerReszlDij");
        if (r.Text71.isEmpty())
            r.Text71 = QStringLiteral("0");
        r.Text48 = kod(lap, "ElszNyil");
        r.Text72 = kod(lap, "Termen");
        r.Text74 = kod(lap, "VizitDij");
        r.Text75 = kod(lap, "VizitdijFizMod");
        tappenz(r, lap);
        out.lap = r;
    } catch (const lum::data::DbError &error) {
        out.hiba = lum::data::userReason(error);
    }
    return out;
}

bool Adatlap_Betolt(const QString &valasztottAzon, QWidget *parent)
{
    if (valasztottAzon.trimmed().isEmpty()) {
        lum::ui::msgBox(QStringLiteral("Nincs kiválasztott beteg!"), lum::ui::Critical,
                        QStringLiteral("Figyelmeztetés"), parent);
        return false;
    }
    const LapBetoltes b = lapBeolvas(valasztottAzon);
    if (!b.lap) {
        lum::ui::msgBox(QStringLiteral("Az adatlap betöltése nem sikerült!") + QStringLiteral("\r\n") + b.hiba,
                        lum::ui::Critical, QStringLiteral("Hiba"), parent);
        return false;
    }
    lum::sheet::lumad *window = lum::sheet::openSheet(*b.lap);
    if (!window)
        return false;
    // A sheet with a sick-pay code brings its case into the frame; the
    // button lets the user open the frame to see or correct it.
    const int k = lum::sheet::keresokepessegKod(b.lap->Text25);
    if (k >= 1 && k <= 5)
        window->tappenz_command->show();
    return true;
}

} // namespace lum::search
