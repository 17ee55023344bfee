// Stored sheets brought back into the entry window for correction: every
// field compared with the stored rows, the failures that must load nothing,
// and a correction stored again by the entry window's save.
#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "data/workfolder.h"
#include "exchange/exchangedb.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "refdata/tables.h"
#include "search/loadsheet.h"
#include "sheet/closinglinks.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"
#include "sheet/save.h"
#include "sheet/sickpay.h"
#include "sheet/tajcheck.h"
#include "sickpay/weekly.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/eventbeat.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using lum::data::DbFile;
using lum::sheet::lumad;
using namespace lum::test::sheet;

namespace {

const QString kE = lum::dates::kEmptyDate;

// Stores a sheet row with the given columns.
void lap(const QVariantMap &cols)
{
    QStringList names, marks;
    QVariantList values;
    for (auto it = cols.begin(); it != cols.end(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        values << it.value();
    }
    sql(DbFile::Lumdata,
        QStringLiteral("INSERT INTO BETEG (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
}

// A complete stored sheet; `more` replaces or adds columns.
QVariantMap alapLap(const QString &azon, const QVariantMap &more = {})
{
    QVariantMap m{{"Azonosito", azon},     {"PaciensID", 7},        {"Szakrend", "0100"},   {"Igenylo", "123456789"},
                  {"Orvkod", "12345"},     {"Naplo", 42},           {"Szem_szam", kTaj},    {"F_datum", "2026.12.01."},
                  {"F_ido", "09:30:00"},   {"Terites", "01"},       {"Baleset1", "1"},      {"Baleset2", "2"},
                  {"Ell_tip", "1"},        {"Tova", "0"},           {"Labor", "1"},         {"Rtg", "0"},
                  {"Ctmr", "0"},           {"K_kep", "0"},          {"Fizio", "0"},         {"Utkltg", "0"},
                  {"Recept", "2"},         {"Gyogyseg", "0"},       {"Gyogyfurd", "0"},     {"Felh1", "12-es"},
                  {"Felh2", "rejtett"},    {"Diag1", "J0190"},      {"Diag2", " "},         {"Jav", "0"},
                  {"Er_azon", " "},        {"Enaplo", " "},         {"Floppy", 1},          {"Floppy2", 1},
                  {"NOTE", "megjegyzés"},  {"BeutOrvos", "54321"},  {"BeutIndok", "ABC"},   {"ElszNyil", "10"},
                  {"Termen", "0"},         {"VizitDij", "01"},      {"VizitdijFizMod", "1"}};
    for (auto it = more.begin(); it != more.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

void paciens(int id, const QString &taj, const QString &neve)
{
    sql(DbFile::Lumdata,
        QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                       "Leanykori_neve, KgySzam, KgyLe, Azon_tipus, Nem, Szul_dat) VALUES "
                       "(?, ?, ?, '1112', 'Régi város', 'Kő utca 3.', 'HUN', 'Anya Anna', NULL, 'K-1', "
                       "'2027.01.31.', '1 - TAJ szám', '2 - Nő', '1975.05.06.')"),
        {id, taj, neve});
}

// The folder as a version before this one left it: nothing notes the
// closing sheets stored without a link.
void jelzokNelkul()
{
    for (const char *t : {"TappenzZarasFuggo_uj_lap", "TappenzZarasFuggo_zarokod", "TappenzZarasFuggo_kapcsolat"})
        sql(DbFile::Lumdata, QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(QLatin1String(t)));
    sql(DbFile::Lumdata, QStringLiteral("DROP TABLE IF EXISTS TappenzZarasFuggo"));
    sql(DbFile::Lumdata, QStringLiteral("DROP TABLE IF EXISTS TappenzZarasVerzio"));
}

// A case of the patient of kTaj as the save writes it: opened by `tazon`
// with its log number on `kezdet`, and closed with `megszmod` by the doctor
// `zaroorv` on its last day `veg` (Null: still open).
void esetSor(const QString &tazon, int naplo, const QString &kezdet, const QVariant &megszmod = {},
             const QVariant &veg = {}, const QVariant &zaroorv = {})
{
    const QVariant thetveg = veg.isNull() ? QVariant() : QVariant(lum::sheet::hetKulcs(veg.toString()));
    sql(DbFile::Lumdata,
        QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tszuldat, Tirszam, Tcity, Tutca, Tdiag, Tszakrend, "
                       "Tnaploszam, Eletkor, Kkallkezd, Kezdorvkod, ELOZONAPLO, Jav, Trl, Felvmod, Tapjell, Tbetnev, "
                       "Gyertaj, Megszmod, Kkallveg, Zaroorvkod, Thetveg) VALUES (?, ?, '1975.05.06.', '1112', "
                       "'Régi város', 'Kő utca 3.', 'J0190', '0100', ?, 51, ?, '12345', 0, '0', '0', '1', '2', "
                       "'Kovács Éva', '', ?, ?, ?, ?)"),
        {tazon, kTaj, naplo, kezdet, megszmod, veg, zaroorv, thetveg});
}

// Case A opened by AB10000001 on 2026.11.01. and closed by AB10000002 on
// 2026.11.09.; case B opened by AB10000003 on 2026.12.01., still open. As an
// earlier version stored them: no links kept.
void zartEsNyitottEset()
{
    jelzokNelkul();
    sql(DbFile::Lumdata, QStringLiteral("DROP TABLE IF EXISTS TappenzZaras"));
    lap(alapLap(QStringLiteral("AB10000001"), {{"K_kep", "1"}, {"F_datum", "2026.11.01."}}));
    lap(alapLap(QStringLiteral("AB10000002"), {{"K_kep", "3"}, {"F_datum", "2026.11.10."}}));
    lap(alapLap(QStringLiteral("AB10000003"), {{"K_kep", "1"}, {"F_datum", "2026.12.01."}}));
    esetSor(QStringLiteral("AB10000001"), 501, QStringLiteral("2026.11.01."), QStringLiteral("3"),
            QStringLiteral("2026.11.09."), QStringLiteral("54321"));
    esetSor(QStringLiteral("AB10000003"), 502, QStringLiteral("2026.12.01."));
}

// A new sheet of the patient stored by the save as the entry window stores
// it: an opening (code 1) with its first day, or a closing (code 3) of the
// open case with its end mode and last day. A child's (born `szuletett`)
// opening is the parent's case, `szuloTaj`'s.
bool ujLap(const QString &azon, const QString &kod, const QString &nap, const QString &tpNap,
           const QString &megszmod = QStringLiteral("K"), const QString &taj = kTaj,
           const QString &nev = QStringLiteral("Kovács János"), const QString &szuletett = QString(),
           const QString &szuloTaj = QString())
{
    using namespace lum::sheet;
    SheetRecord r = teljesLap();
    r.SSPanel54 = r.SSPanel63 = azon;
    r.Text15 = taj;
    r.Text4 = nev;
    r.MaskEdBox2 = nap;
    r.Text25 = kod;
    if (!szuletett.isEmpty())
        r.MaskEdBox4 = szuletett;
    beavatkozas(azon);
    Tappenz_Eset(r);
    if (!szuloTaj.isEmpty()) {
        r.Text46 = QStringLiteral("Kovács János");
        r.Text47 = szuloTaj;
    }
    r.Text40 = QStringLiteral("I");
    r.Text41 = QStringLiteral("5");
    r.Text43 = r.Text45 = QStringLiteral("11111");
    if (kod == QStringLiteral("1")) {
        r.MaskEdBox5 = tpNap;
    } else {
        r.Text39 = megszmod;
        r.MaskEdBox6 = tpNap;
    }
    return Adatlap_Tarol(r, {}).eredmeny == TarolasEredmeny::Tarolva;
}

// Sheets stored one after the other by the save, each "identifier code
// visit-date sick-pay-day" (see ujLap).
bool ujLapok(const QStringList &lapok)
{
    for (const QString &l : lapok) {
        const QStringList p = l.split(QLatin1Char(' '));
        if (!ujLap(p[0], p[1], p[2], p[3]))
            return false;
    }
    return true;
}

bool bongeszobenTorol(const QString &azon);

// An exchange file of workstation CD2 (its counter at 41, the patient of
// kTaj its patient 7) with the sheets stored there by the save (as ujLapok),
// those of `toroltek` then deleted in the table browser, exported for the
// period from `tol` to the end of November and copied into `mappa`; from an
// older workstation, the file carries no links.
QString masikGepFajla(const QTemporaryDir &mappa, const QStringList &lapok, bool regiGep,
                      const QString &tol = QStringLiteral("2026.11.01."), const QStringList &toroltek = {})
{
    const QString fajl = QDir(mappa.path()).filePath(lum::exchange::kExchangeFileName);
    {
        lum::test::WorkFolder masik;
        alapadatok();
        sql(DbFile::Lumdata, QStringLiteral("UPDATE Gepazonosito SET Gepazon = 'CD2'"));
        sql(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = 'CD20000041'"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('1111', 'Budapest')"));
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        if (!ujLapok(lapok))
            return QString();
        for (const QString &azon : toroltek)
            if (!bongeszobenTorol(azon))
                return QString();
        lum::exchange::fillExchangeDatabase(tol, QStringLiteral("2026.11.30."));
        if (!lum::exchange::copyExchangeFile(mappa.path()).ok())
            return QString();
    }
    if (regiGep) {
        {
            const QSqlDatabase f = lum::data::openPath(fajl, QStringLiteral("regi-osszedata"));
            lum::data::exec(f, QStringLiteral("DROP TABLE TappenzZaras"));
        }
        lum::data::closePath(QStringLiteral("regi-osszedata"));
    }
    return fajl;
}

// The links kept, "sheet>case" ("-": closed nothing), by sheet.
QString kapcsolatok()
{
    return sor(DbFile::Lumdata, QStringLiteral("SELECT group_concat(ZaroAzon || '>' || IFNULL(TAZON, '-'), ' ') "
                                               "AS k FROM (SELECT * FROM TappenzZaras ORDER BY ZaroAzon)"))
        .value("k")
        .toString();
}

// The sheet deleted in the table browser, as its delete button deletes it.
bool bongeszobenTorol(const QString &azon)
{
    const qint64 sorszam =
        lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT rowid FROM BETEG WHERE Azonosito = ?"), {azon})
            .toLongLong();
    return lum::refdata::deleteBrowsedRow(*lum::refdata::browsedTable(10), sorszam).message.isEmpty();
}

// Case X opened by AB10000001 (first day 2026.11.02.) and closed by
// AB10000002 (visit 2026.11.20., last day 2026.11.16.); case Y opened by
// AB10000003 (visit 2026.11.25., first day `yKezdet`) and closed by
// AB10000004 (2026.12.04.). All stored by the save.
bool ketLezartEset(const QString &yKezdet)
{
    paciens(7, kTaj, QStringLiteral("Kovács János"));
    return ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.02."),
                 QStringLiteral("2026.11.02."))
           && ujLap(QStringLiteral("AB10000002"), QStringLiteral("3"), QStringLiteral("2026.11.20."),
                    QStringLiteral("2026.11.16."))
           && ujLap(QStringLiteral("AB10000003"), QStringLiteral("1"), QStringLiteral("2026.11.25."), yKezdet)
           && ujLap(QStringLiteral("AB10000004"), QStringLiteral("3"), QStringLiteral("2026.12.04."),
                    QStringLiteral("2026.12.04."));
}

// The weekly sick-pay report of unit 0100 and doctor 11111 for the week of
// `nap`: each case begun (or closed) that week as its insured TAJ / child's
// TAJ, age, first day, and for a closed case its last day and end mode.
QStringList hetiJelentes(lum::sickpay::Step step, const QString &nap)
{
    using namespace lum::sickpay;
    RunInput week;
    week.mode = QStringLiteral("0");
    week.unit = QStringLiteral("0100");
    week.doctor = QStringLiteral("11111");
    week.year = nap.left(4);
    week.week = lum::sheet::hetKulcs(nap).mid(2);
    QStringList out;
    const QString jav = QStringLiteral("0");
    for (const Case &c : selectCases(step, week, jav, jav)) {
        const QVariantList row = levalRow(step, recordKind(step, jav, jav), c);
        QString sor = row.at(3).toString() + QLatin1Char('/') + row.at(4).toString() + QLatin1Char(' ')
                      + row.at(6).toString() + QLatin1Char(' ') + row.at(10).toString();
        if (step == Step::Closed)
            sor += QLatin1Char('-') + row.at(11).toString() + QLatin1Char(' ') + row.at(12).toString();
        out << sor;
    }
    return out;
}

} // namespace

class TestSearchLoad : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<lum::ui::Script> m_script;

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    static lumad &w()
    {
        lumad *window = lumad::instance();
        if (!window)
            throw std::runtime_error("no entry window");
        return *window;
    }
    // Loads through the loader and returns the shown window.
    lumad *betolt(const QString &azon)
    {
        if (!lum::search::Adatlap_Betolt(azon))
            return nullptr;
        settle();
        return lumad::instance();
    }
    // Tab, as the user presses it, until the focus is in the field `mezo`.
    static bool tabEddig(const QString &mezo)
    {
        constexpr int kFields = 20; // more than the sick-pay frame holds
        for (int i = 0; i < kFields && lum::test::focusedName() != mezo; ++i)
            if (!lum::test::pressKey(Qt::Key_Tab))
                return false;
        return lum::test::focusedName() == mezo;
    }
    // Tab to each field of the sick-pay frame in turn and type its value over it.
    static bool keretbeGepel(const QStringList &parok)
    {
        for (int i = 0; i + 1 < parok.size(); i += 2)
            if (!tabEddig(parok[i]) || !lum::test::typeKeys(parok[i + 1]))
                return false;
        return true;
    }
    // A date field clicked at its first place, as a user does, and typed.
    static bool datumGepel(QWidget *mezo, const QString &szamjegyek)
    {
        QTest::mouseClick(mezo, Qt::LeftButton, Qt::NoModifier, QPoint(2, mezo->height() / 2));
        settle();
        return lum::test::focusedWidget() == mezo && lum::test::typeKeys(szamjegyek);
    }
    // The folder as the previous version left it (no links kept), then
    // opened by this version as the program's start opens it.
    static void elozoVerzioMappaja()
    {
        jelzokNelkul();
        sql(DbFile::Lumdata, QStringLiteral("DROP TABLE TappenzZaras"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
    }
    // Each case as TAZON:end mode:last day, in stored order.
    static QString esetekSql()
    {
        return QStringLiteral("SELECT group_concat(TAZON || ':' || IFNULL(Megszmod, '-') || ':' || "
                              "IFNULL(Kkallveg, '-'), ' ') AS e FROM (SELECT * FROM TAPPENZ ORDER BY rowid)");
    }
    // The other data (Ctrl-E), down to the fitness-for-work code, the code
    // typed and the field left.
    static bool kodGepel(const QString &kod)
    {
        if (!lum::test::pressKey(Qt::Key_E, Qt::ControlModifier))
            return false;
        constexpr int kMostMoves = 40;
        for (int i = 0; i < kMostMoves && lum::test::focusedName() != QStringLiteral("Text25"); ++i)
            if (!lum::test::pressKey(Qt::Key_Down))
                return false;
        return lum::test::focusedName() == QStringLiteral("Text25") && lum::test::typeKeys(kod)
               && lum::test::pressKey(Qt::Key_Down);
    }
    // The frame opened by its button, the closing fields typed over
    // ("field", "keys" ...), and stored without a word.
    void zarasJavit(const QStringList &parok)
    {
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        QVERIFY(keretbeGepel(parok));
        tarolUzenetNelkul();
    }
    // The loaded closing sheet shows no case; a closing typed into its frame
    // ("field", "keys" ...) is refused at the save, the records not telling
    // which case the sheet closed, and no case changes.
    void zarasElutasitva(const QStringList &parok)
    {
        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();
        check({"Text39", "", "MaskEdBox6", kE});
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        QVERIFY(keretbeGepel(parok));
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(m_script->texts(), QStringList{lum::sheet::kKetsegesZaras});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), elotte);
    }
    // Ctrl-W, which must store without a word.
    void tarolUzenetNelkul()
    {
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
    }
    static void ablakBezar()
    {
        if (lumad *window = lumad::instance()) {
            window->close();
            delete window;
        }
        settle();
    }
    // The TAJ field clicked, its text marked with Home and Shift-End, the
    // new TAJ typed over it and the field left with Tab; the online check
    // offered on leaving is declined.
    bool tajGepel(const QString &taj)
    {
        QTest::mouseClick(w().Text15, Qt::LeftButton);
        settle();
        if (lum::test::focusedWidget() != w().Text15 || !lum::test::pressKey(Qt::Key_Home)
            || !lum::test::pressKey(Qt::Key_End, Qt::ShiftModifier))
            return false;
        m_script->answer(lum::ui::No);
        const bool typed = lum::test::typeKeys(taj) && lum::test::pressKey(Qt::Key_Tab);
        settle();
        return typed && lumad::text(w().Text15) == taj;
    }
    void check(const QStringList &pairs)
    {
        for (int i = 0; i + 1 < pairs.size(); i += 2) {
            const QWidget *control = w().findChild<QWidget *>(pairs[i]);
            QVERIFY2(control, qPrintable(pairs[i]));
            QVERIFY2(lumad::text(control) == pairs[i + 1],
                     qPrintable(pairs[i] + QStringLiteral(": '") + lumad::text(control) + QStringLiteral("' != '") +
                                pairs[i + 1] + QLatin1Char('\'')));
        }
    }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>();
        // The entry window's part in the table browser's delete of a sheet,
        // as the program's start registers it.
        lum::sheet::registerWindows();
    }
    void cleanupTestCase() { m_folder.reset(); }

    void init()
    {
        lum::test::emptyEveryTable({DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos});
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 12)));
        m_script = std::make_unique<lum::ui::Script>();
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        QFile ini(m_folder->file(QStringLiteral("setup.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[ADATLAP_DEF]\r\nBEAV_TIP=A\r\n[AKVO]\r\nSZINK=  \r\n");
        ini.close();
        alapadatok();
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('1111', 'Budapest'), ('1112', 'Budapest XI')"));
        lum::sheet::companionLinks() = {};
        lumad::setStoreHandler(nullptr);
    }

    void cleanup()
    {
        ablakBezar();
        m_script.reset();
        m_clock.reset();
        lum::settings::setIniPath(QString());
    }

    // A sheet with a TAJ: every field of the table, its patient by the exact TAJ.
    void sheetWithTaj()
    {
        paciens(6, QStringLiteral("123456780"), QStringLiteral("Más Ember")); // a lower TAJ
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        lap(alapLap(kAzonosito, {{"Terites", "0R"}, {"TerReszlDij", 1500.5}, {"Diag3", "J0190"}}));
        beavatkozas();
        QVERIFY(betolt(kAzonosito));
        check({"SSPanel54", kAzonosito, "SSPanel63", kAzonosito, "SSPanel55", "Javítás",
               "SSPanel2", "Teszt Szakrendelő", "intcim", "1111 - Budapest, Fő utca 1.",
               "Text1", "0", "Text2", "", "Text3", " ", "Text11", "0100", "Text12", "123456789",
               "BeutaloKelte", kE, "Text13", "12345", "Text14", "42",
               "Text15", kTaj, "Text4", "Kovács Éva", "Text5", "1112", "Text6", "Budapest XI", "Text7", "Kő utca 3.",
               "Text8", "HUN", "Text9", "Anya Anna", "Text10", "", "Text16", "1", "Text17", "2", "MaskEdBox4", "1975.05.06.",
               "KGYSzam", "K-1", "KGYLe", "2027.01.31.",
               "Text19", "0R", "Text71", "1500,5", "Text20", "12", "Text21", "1", "Text52", "", "Text22", "0",
               "Text31", "J0190", "SSPanel36", "Arcüreg-gyulladás", "Text32", "", "SSPanel39", "",
               "Text33", "J0190", "SSPanel57", "Arcüreg-gyulladás", "Text34", "", "Text35", "",
               "Text36", "", "Text37", "", "BeavJelleg", "A",
               "Text18", "1", "Text23", "0", "Text25", "0", "Text28", "2",
               "VizDijOsszeg", "0", "Text65", "12-es", "Text66", "",
               "MaskEdBox1", kE, "MaskEdBox2", "2026.12.01.", "MaskEdBox3", "09:30",
               "Text49", "megjegyzés", "Text70", "54321", "Text73", "ABC", "Text48", "10", "Text72", "0",
               "Text74", "01", "Text75", "1",
               "Text38", "", "Text50", "", "Text51", ""});
        QVERIFY(w().Text71->isVisibleTo(&w()));
        QVERIFY(w().Alt_eng());
        QCOMPARE(w().interventionRowCount(), 1);
        // nothing written: the report flags and the row stay
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT Floppy, Floppy2 FROM BETEG")).value("Floppy").toInt(), 1);
        QCOMPARE(m_script->shown().size(), 0);
    }

    // Sheets without TAJ, missing patients, converted sheets.
    void patientAndConvertedSheets_data()
    {
        QTest::addColumn<QVariantMap>("more");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no TAJ: the patient by its identifier")
            << QVariantMap{{"Szem_szam", ""}}
            << QStringList{"Text15", "", "Text4", "Kovács Éva", "Text5", "1112", "Text16", "1", "Text17", "2",
                           "MaskEdBox4", "1975.05.06.", "Text8", "HUN"};
        QTest::newRow("no TAJ, patient gone")
            << QVariantMap{{"Szem_szam", QVariant()}, {"PaciensID", 99}}
            << QStringList{"Text15", "", "Text4", "", "Text5", "", "Text6", "", "Text8", "HUN", "MaskEdBox4", kE};
        QTest::newRow("no TAJ, no patient identifier")
            << QVariantMap{{"Szem_szam", " "}, {"PaciensID", QVariant()}}
            << QStringList{"Text15", "", "Text4", "", "Text9", "", "Text16", ""};
        QTest::newRow("a TAJ no patient has: never a longer TAJ that begins with it")
            << QVariantMap{{"Szem_szam", "12345678"}}
            << QStringList{"Text15", "12345678", "Text4", "", "Text8", "HUN", "MaskEdBox4", kE};
        QTest::newRow("converted sheet: hh:mm time, correction data, Null columns")
            << QVariantMap{{"F_ido", "08:05"}, {"TIPUS", "01"}, {"Jav", "1"}, {"Er_azon", "0200"}, {"Enaplo", "17"},
                           {"Edatum", "2006.03.04."}, {"Labor", QVariant()}, {"NOTE", QVariant()},
                           {"VizDijOsszeg", 600}, {"BeutaloKelte", "2026.11.30."}, {"Felh1", "   "}}
            << QStringList{"MaskEdBox3", "08:05", "Text1", "1", "Text2", "0200", "Text3", "17",
                           "MaskEdBox1", "2006.03.04.", "Text18", "", "Text49", "", "VizDijOsszeg", "600",
                           "BeutaloKelte", "2026.11.30.", "Text65", "", "Text71", "0"};
    }
    void patientAndConvertedSheets()
    {
        QFETCH(QVariantMap, more);
        QFETCH(QStringList, expected);
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        paciens(8, QStringLiteral("123456789"), QStringLiteral("Hosszabb Taj"));
        lap(alapLap(kAzonosito, more));
        QVERIFY(betolt(kAzonosito));
        check(expected);
    }

    // The EU sheet: marker Null, "0", "1" with and without its row.
    void euSheet()
    {
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        lap(alapLap(QStringLiteral("AB10000001"), {{"EU_LAP", "1"}}));
        lap(alapLap(QStringLiteral("AB10000002"), {{"EU_LAP", "0"}}));
        lap(alapLap(QStringLiteral("AB10000003"), {{"EU_LAP", "1"}}));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EU_ADATL VALUES ('AB10000001', 'AT', 'E112', 'Huber', 'Anna', "
                                            "'1970.01.02.', 'X123', 'AZ9', 'K77', NULL, '2026.01.01.', '2026.12.31.', "
                                            "'Kasse', '1010 Wien', 'Ring 1', 'M1', '42')"));
        QVERIFY(betolt(QStringLiteral("AB10000001")));
        QCOMPARE(w().text(w().Text52), QStringLiteral("1"));
        const lum::sheet::EuSheet eu = w().euSheet();
        const QStringList got{eu.Text53, eu.Text54, eu.Text55, eu.Text56, eu.MaskEdBox7, eu.Text57, eu.Text58,
                              eu.Text59, eu.MaskEdBox8, eu.MaskEdBox9, eu.MaskEdBox10, eu.Text60, eu.Text61,
                              eu.Text62, eu.Text63, eu.Text64};
        QCOMPARE(got, (QStringList{"AT", "E112", "Huber", "Anna", "1970.01.02.", "X123", "AZ9", "K77", kE,
                                   "2026.01.01.", "2026.12.31.", "Kasse", "1010 Wien", "Ring 1", "M1", "42"}));
        // the next sheet keeps nothing of it
        for (const char *azon : {"AB10000002", "AB10000003"}) {
            QVERIFY(betolt(QString::fromLatin1(azon)));
            const lum::sheet::EuSheet e = w().euSheet();
            QVERIFY(e.Text53.isEmpty() && e.Text55.isEmpty() && e.Text64.isEmpty());
            QCOMPARE(e.MaskEdBox8, kE);
        }
        QCOMPARE(w().text(w().Text52), QStringLiteral("1"));
    }

    // The sick-pay case: an open case of its own, a closing code, none.
    void sickPayCase()
    {
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        lap(alapLap(QStringLiteral("AB10000001"), {{"K_kep", "1"}}));
        lap(alapLap(QStringLiteral("AB10000002"), {{"K_kep", "4"}}));
        lap(alapLap(QStringLiteral("AB10000003"), {{"K_kep", "0"}}));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tszuldat, Tcity, Tutca, Tdiag, "
                                            "Tnaploszam, Eletkor, Kkallkezd, Kezdorvkod, ELOZONAPLO, Jav, Trl, Felvmod, "
                                            "Tapjell, Tbetnev, Gyertaj) VALUES ('AB10000001', '  ', '1975.05.06.', NULL, "
                                            "'Kő utca 3.', 'J0190', 501, 51, '2026.12.01.', '12345', NULL, '0', '1', "
                                            "'1', '2', 'Kovács Éva', NULL)"));
        QVERIFY(betolt(QStringLiteral("AB10000001")));
        check({"SSPanel63", "AB10000001", "Text38", "501", "SSPanel87", "Kovács Éva", "SSPanel88", "1975.05.06.",
               "SSPanel89", " Kő utca 3.", "SSPanel93", "", "SSPanel90", "J0190", "SSPanel91", "51", "Text42", "",
               "Text40", "1", "Text41", "2", "MaskEdBox5", "2026.12.01.", "Text43", "12345", "Text44", "",
               "MaskEdBox6", kE, "Text39", "", "Text45", "", "Text50", "0", "Text51", "1"});
        QVERIFY(w().tappenz_command->isVisible());
        for (const char *azon : {"AB10000002", "AB10000003"}) {
            QVERIFY(betolt(QString::fromLatin1(azon)));
            check({"Text38", "", "SSPanel87", "", "MaskEdBox5", kE, "Text51", azon[9] == '3' ? "" : "0"});
            // A closing code shows the frame's button even without a stored case; no code, no button.
            QCOMPARE(w().tappenz_command->isVisible(), azon[9] == '2');
        }
    }

    // A child's case (the patient under 12) is the parent's: loaded and stored
    // again, the case keeps the parent's TAJ and name and the child's TAJ.
    void childSickPayCaseStoredBack()
    {
        const QString gyerek = QStringLiteral("111111110");
        const QString szulo = kTaj;
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                           "Azon_tipus, Nem, Szul_dat) VALUES (8, ?, 'Kovács Kata', '1112', 'Régi város', 'Kő utca 3.', "
                           "'HUN', 'Kovács Anna', '1 - TAJ szám', '2 - Nő', '2020.03.04.')"),
            {gyerek});
        lap(alapLap(kAzonosito, {{"K_kep", "1"}, {"PaciensID", 8}, {"Szem_szam", gyerek}}));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tszuldat, Tirszam, Tcity, Tutca, "
                                            "Tdiag, Tszakrend, Tnaploszam, Eletkor, Kkallkezd, Kezdorvkod, ELOZONAPLO, "
                                            "Jav, Trl, Felvmod, Tapjell, Tbetnev, Gyertaj) VALUES (?, ?, '2020.03.04.', "
                                            "'1112', 'Régi város', 'Kő utca 3.', 'J0190', '0100', 501, 6, "
                                            "'2026.12.01.', '12345', NULL, '0', '0', '1', '2', 'Kovács Anna', ?)"),
            {kAzonosito, szulo, gyerek});
        beavatkozas();
        QVERIFY(betolt(kAzonosito));
        check({"Text46", "Kovács Anna", "Text47", szulo, "Text42", gyerek, "SSPanel93", gyerek});
        lum::sheet::SheetRecord rec = w().record();
        const auto valasz = lum::sheet::Adatlap_Tarol(rec, {});
        QVERIFY2(valasz.eredmeny == lum::sheet::TarolasEredmeny::Tarolva,
                 qPrintable(valasz.elutasitas ? valasz.elutasitas->message : valasz.hiba));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 1);
        const QVariantMap t = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM TAPPENZ"));
        QCOMPARE(t.value("TTAJSZAM").toString().trimmed(), szulo);
        QCOMPARE(t.value("Tbetnev").toString(), QStringLiteral("Kovács Anna"));
        QCOMPARE(t.value("Gyertaj").toString().trimmed(), gyerek);
    }

    // A child born 2014.06.15 whose case was opened on 2026.06.10, at 11: the
    // sheet loaded on 2026.06.20, after the twelfth birthday, and stored
    // without a change leaves the case as it was, the parent's with its age.
    void childCaseCorrectedAfterTwelfthBirthday()
    {
        const QString gyerek = QStringLiteral("000000000");
        const QString szulo = QStringLiteral("111111110");
        m_clock->set(QDateTime(QDate(2026, 6, 20), QTime(9, 0)));
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                           "Azon_tipus, Nem, Szul_dat) VALUES (8, ?, 'Kovács Kata', '1112', 'Budapest XI', "
                           "'Kő utca 3.', 'HUN', 'Kovács Anna', '1 - TAJ szám', '2 - Nő', '2014.06.15.')"),
            {gyerek});
        lap(alapLap(kAzonosito, {{"K_kep", "1"}, {"PaciensID", 8}, {"Szem_szam", gyerek}, {"F_datum", "2026.06.10."}}));
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tnem, Tszuldat, Tirszam, Tcity, Tutca, Tdiag, "
                           "Tszakrend, Tnaploszam, Eletkor, Kkallkezd, Kezdorvkod, ELOZONAPLO, Thet, Jav, Trl, Atv, "
                           "Felvmod, Tapjell, Tbetnev, Gyertaj) VALUES (?, ?, '2', '2014.06.15.', '1112', "
                           "'Budapest XI', 'Kő utca 3.', 'J0190', '0100', 501, 11, '2026.06.10.', '12345', 0, ?, "
                           "'0', '0', '0', 'I', '5', 'Kovács Anna', ?)"),
            {kAzonosito, szulo, lum::sheet::hetKulcs(QStringLiteral("2026.06.10.")), gyerek});
        beavatkozas();
        const QVariantMap elotte = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM TAPPENZ"));
        QVERIFY(betolt(kAzonosito));
        check({"SSPanel91", "11", "SSPanel93", gyerek, "Text46", "Kovács Anna", "Text47", szulo});
        QVERIFY(!lum::sheet::tappenzElavult(w().record())); // the loaded frame is the case as stored
        // The frame opened by its button asks for the parent: the case is the parent's.
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        QVERIFY(w().SSFrame6->isVisible());
        QVERIFY(w().Text46->isVisible() && w().Text47->isVisible());
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM TAPPENZ")), elotte);
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT Floppy FROM BETEG")).value("Floppy").toInt(), 0); // stored
    }

    // Sheet A opened a case, B closed it, C opened a newer one: A corrected
    // (its case deleted and another opening doctor typed into the frame)
    // edits A's case and leaves the open one alone.
    void oldOpeningCorrectedWhileNewerCaseOpen()
    {
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        zartEsNyitottEset();
        beavatkozas(QStringLiteral("AB10000001"));
        const QString ujabb = QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = 'AB10000003'");
        const QVariantMap ujabbElotte = sor(DbFile::Lumdata, ujabb);

        QVERIFY(betolt(QStringLiteral("AB10000001")));
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text40"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(lum::test::pressKey(Qt::Key_Return));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text43"));
        QVERIFY(lum::test::typeKeys(QStringLiteral("33333")));
        constexpr int kFrameFields = 20;
        for (int i = 0; i < kFrameFields && lum::test::focusedName() != QStringLiteral("Text51"); ++i)
            QVERIFY(lum::test::pressKey(Qt::Key_Tab));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text51"));
        QVERIFY(lum::test::typeKeys(QStringLiteral("1")));
        QCOMPARE(lumad::text(w().Text51), QStringLiteral("1"));
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        const QVariantMap a = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = 'AB10000001'"));
        QCOMPARE(a.value("Trl").toString(), QStringLiteral("1"));
        QCOMPARE(a.value("Kezdorvkod").toString(), QStringLiteral("33333"));
        QCOMPARE(a.value("Megszmod").toString(), QStringLiteral("3")); // its closing stays
        QCOMPARE(sor(DbFile::Lumdata, ujabb), ujabbElotte);
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 2);
    }

    // A closing sheet is no key of its case. Corrected, it shows and works on
    // the case it closed, and never closes the patient's case begun after it.
    void closingSheetCorrected()
    {
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        zartEsNyitottEset();
        beavatkozas(QStringLiteral("AB10000002"));
        const QString esetek = QStringLiteral("SELECT group_concat(TAZON || ':' || IFNULL(Megszmod, '-') || ':' || "
                                              "IFNULL(Kkallveg, '-') || ':' || IFNULL(Zaroorvkod, '-'), ' ') AS e "
                                              "FROM (SELECT * FROM TAPPENZ ORDER BY rowid)");
        const QString elotte = sor(DbFile::Lumdata, esetek).value("e").toString();
        QCOMPARE(elotte, QStringLiteral("AB10000001:3:2026.11.09.:54321 AB10000003:-:-:-"));

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"SSPanel63", "AB10000001", "Text38", "501", "MaskEdBox5", "2026.11.01.", "Text39", "3", "MaskEdBox6",
               "2026.11.09.", "Text45", "54321"});
        auto tarol = [&] {
            lum::sheet::SheetRecord rec = w().record();
            const auto valasz = lum::sheet::Adatlap_Tarol(rec, {});
            QVERIFY2(valasz.eredmeny == lum::sheet::TarolasEredmeny::Tarolva,
                     qPrintable(valasz.elutasitas ? valasz.elutasitas->message : valasz.hiba));
        };
        // stored unchanged: accepted, no case changes
        tarol();
        QCOMPARE(sor(DbFile::Lumdata, esetek).value("e").toString(), elotte);
        // a corrected closing date goes to the case the sheet closed
        QVERIFY(betolt(QStringLiteral("AB10000002")));
        w().setText(w().MaskEdBox6, QStringLiteral("2026.11.08."));
        tarol();
        QCOMPARE(sor(DbFile::Lumdata, esetek).value("e").toString(),
                 QStringLiteral("AB10000001:3:2026.11.08.:54321 AB10000003:-:-:-"));

        // Without the case it closed, the sheet has nothing to close: the newer
        // open case stays open, and the unchanged sheet is stored.
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM TAPPENZ WHERE TAZON = 'AB10000001'"));
        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"Text39", "", "MaskEdBox6", kE, "Text45", ""});
        tarol();
        QCOMPARE(sor(DbFile::Lumdata, esetek).value("e").toString(), QStringLiteral("AB10000003:-:-:-"));
        // even when the user types a closing into it
        QVERIFY(betolt(QStringLiteral("AB10000002")));
        w().setText(w().Text39, QStringLiteral("3"));
        w().setText(w().Text45, QStringLiteral("54321"));
        w().setText(w().MaskEdBox6, QStringLiteral("2026.11.09."));
        tarol();
        QCOMPARE(sor(DbFile::Lumdata, esetek).value("e").toString(), QStringLiteral("AB10000003:-:-:-"));
    }

    // A closing sheet corrected works on the case its save closed, found by
    // the link the save keeps, never on the patient's later case begun
    // before the sheet's visit date or before a visit date corrected now.
    void closingSheetCorrectedEditsTheCaseItClosed_data()
    {
        QTest::addColumn<QString>("yKezdet");
        QTest::addColumn<bool>("csakDatum");
        QTest::newRow("end mode and last day") << QStringLiteral("2026.11.18.") << false;
        QTest::newRow("visit date only") << QStringLiteral("2026.11.25.") << true;
    }
    void closingSheetCorrectedEditsTheCaseItClosed()
    {
        QFETCH(QString, yKezdet);
        QFETCH(bool, csakDatum);
        using lum::sickpay::Step;
        QVERIFY(ketLezartEset(yKezdet));
        const QString y = QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = 'AB10000003'");
        const QVariantMap yElotte = sor(DbFile::Lumdata, y);
        QCOMPARE(yElotte.value("Kkallveg").toString(), QStringLiteral("2026.12.04."));

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"SSPanel63", "AB10000001", "MaskEdBox5", "2026.11.02.", "Text39", "K", "MaskEdBox6", "2026.11.16."});
        if (csakDatum) {
            QVERIFY(datumGepel(w().MaskEdBox2, QStringLiteral("20261130")));
            check({"MaskEdBox2", "2026.11.30."});
        } else {
            QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
            settle();
            QVERIFY(keretbeGepel({"Text39", "H", "MaskEdBox6", "20261117"}));
            check({"Text39", "H", "MaskEdBox6", "2026.11.17."});
        }
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        const QVariantMap x = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = 'AB10000001'"));
        const QString xVeg = csakDatum ? QStringLiteral("2026.11.16.") : QStringLiteral("2026.11.17.");
        QCOMPARE(x.value("Megszmod").toString(), csakDatum ? QStringLiteral("K") : QStringLiteral("H"));
        QCOMPARE(x.value("Kkallveg").toString(), xVeg);
        QCOMPARE(x.value("Thetveg").toString(), lum::sheet::hetKulcs(xVeg));
        QCOMPARE(sor(DbFile::Lumdata, y), yElotte);
        // loaded again, the sheet shows the case it closed
        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"SSPanel63", "AB10000001", "MaskEdBox6", xVeg});

        // The weekly report names each case's own closing, in its own week.
        const QString tb = kTaj + QStringLiteral("/ 46 ");
        QCOMPARE(hetiJelentes(Step::Closed, xVeg),
                 QStringList{tb + QStringLiteral("20261102-") + lum::sickpay::asYmd(xVeg).toString()
                             + (csakDatum ? QStringLiteral(" K") : QStringLiteral(" H"))});
        QCOMPARE(hetiJelentes(Step::Closed, QStringLiteral("2026.12.04.")),
                 QStringList{tb + lum::sickpay::asYmd(yKezdet).toString() + QStringLiteral("-20261204 K")});
    }

    // P has case X opened by S0, Q case Z opened by S5; S1 closed one of
    // them. S1's TAJ corrected to the other patient's takes its closing
    // along: the case it closed is open again exactly as before S1 was
    // stored, the other patient's open case is closed with the frame's
    // closing, the frame shows that case, and the weekly report names him.
    void closingSheetTajCorrected_data()
    {
        QTest::addColumn<bool>("qAlatt"); // S1 was stored under Q's TAJ by mistake
        QTest::newRow("P's closing corrected to Q") << false;
        QTest::newRow("a closing stored under Q corrected to P") << true;
    }
    void closingSheetTajCorrected()
    {
        QFETCH(bool, qAlatt);
        using lum::sickpay::Step;
        const QString p = kTaj, q = QStringLiteral("111111110");
        const QString pNev = QStringLiteral("Kovács János"), qNev = QStringLiteral("Szabó Péter");
        paciens(7, p, pNev);
        paciens(8, q, qNev);
        QVERIFY(ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.02."),
                      QStringLiteral("2026.11.02.")));
        QVERIFY(ujLap(QStringLiteral("AB10000005"), QStringLiteral("1"), QStringLiteral("2026.11.10."),
                      QStringLiteral("2026.11.10."), QStringLiteral("K"), q, qNev));
        const QString regi = qAlatt ? QStringLiteral("AB10000005") : QStringLiteral("AB10000001");
        const QString uj = qAlatt ? QStringLiteral("AB10000001") : QStringLiteral("AB10000005");
        const QString ujTaj = qAlatt ? p : q;
        const QString eset = QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = ?");
        const QVariantMap regiElotte = sor(DbFile::Lumdata, eset, {regi});
        QVERIFY(ujLap(QStringLiteral("AB10000002"), QStringLiteral("3"), QStringLiteral("2026.11.20."),
                      QStringLiteral("2026.11.16."), QStringLiteral("K"), qAlatt ? q : p, qAlatt ? qNev : pNev));
        QCOMPARE(sor(DbFile::Lumdata, eset, {regi}).value("Kkallveg").toString(), QStringLiteral("2026.11.16."));
        const QVariantMap ujElotte = sor(DbFile::Lumdata, eset, {uj});
        QVERIFY(ujElotte.value("Megszmod").isNull());

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"SSPanel63", regi, "Text39", "K", "MaskEdBox6", "2026.11.16."});
        QVERIFY(tajGepel(ujTaj));
        check({"Text4", qAlatt ? pNev : qNev});
        // The frame follows the TAJ: the case the closing now goes to, the closing kept.
        m_script->clear();
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QVERIFY(w().SSFrame6->isVisible());
        check({"SSPanel63", uj, "SSPanel93", ujTaj, "SSPanel87", qAlatt ? pNev : qNev, "MaskEdBox5",
               ujElotte.value("Kkallkezd").toString(), "Text39", "K", "MaskEdBox6", "2026.11.16."});
        QCOMPARE(lum::test::focusedName(), QStringLiteral("MaskEdBox6"));
        QVERIFY(lum::test::typeKeys(QStringLiteral("20261117")));
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));

        QCOMPARE(sor(DbFile::Lumdata, eset, {regi}), regiElotte);
        QVariantMap vart = ujElotte;
        vart.insert(QStringLiteral("Megszmod"), QStringLiteral("K"));
        vart.insert(QStringLiteral("Kkallveg"), QStringLiteral("2026.11.17."));
        vart.insert(QStringLiteral("Zaroorvkod"), QStringLiteral("11111"));
        vart.insert(QStringLiteral("Thetveg"), lum::sheet::hetKulcs(QStringLiteral("2026.11.17.")));
        QCOMPARE(sor(DbFile::Lumdata, eset, {uj}), vart);
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT Szem_szam FROM BETEG WHERE Azonosito = 'AB10000002'"))
                     .value("Szem_szam")
                     .toString(),
                 ujTaj);
        // The weekly report of the closing's week names the person the sheet names.
        QCOMPARE(hetiJelentes(Step::Closed, QStringLiteral("2026.11.17.")),
                 QStringList{ujTaj + QStringLiteral("/ 46 ")
                             + lum::sickpay::asYmd(ujElotte.value("Kkallkezd").toString()).toString()
                             + QStringLiteral("-20261117 K")});
        // loaded again, the sheet shows the case it closed now
        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"SSPanel63", uj, "SSPanel93", ujTaj, "MaskEdBox6", "2026.11.17."});
    }

    // Where the closing cannot move with the TAJ, the correction says why
    // (when the frame is opened and when the sheet is stored) and nothing
    // changes: the patient the sheet now names has no case open at its
    // visit, or the case it closed cannot be opened again because its
    // patient's cases went on since.
    void closingSheetTajCorrectionRefused_data()
    {
        QTest::addColumn<QString>("zKezdet"); // "" : Q has no case
        QTest::addColumn<bool>("pUjabb");     // P opened a newer case since
        QTest::addColumn<QString>("uzenet");
        QTest::newRow("Q has no case") << QString() << false << lum::sheet::kZarasNemViheto;
        QTest::newRow("Q's case begun after the visit")
            << QStringLiteral("2026.11.23.") << false << lum::sheet::kZarasNemViheto;
        QTest::newRow("P has a newer case")
            << QStringLiteral("2026.11.10.") << true << lum::sheet::kZarasNemNyithatoUjra;
    }
    void closingSheetTajCorrectionRefused()
    {
        QFETCH(QString, zKezdet);
        QFETCH(bool, pUjabb);
        QFETCH(QString, uzenet);
        const QString q = QStringLiteral("111111110");
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        paciens(8, q, QStringLiteral("Szabó Péter"));
        QVERIFY(ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.02."),
                      QStringLiteral("2026.11.02.")));
        if (!zKezdet.isEmpty())
            QVERIFY(ujLap(QStringLiteral("AB10000005"), QStringLiteral("1"), zKezdet, zKezdet, QStringLiteral("K"), q,
                          QStringLiteral("Szabó Péter")));
        QVERIFY(ujLap(QStringLiteral("AB10000002"), QStringLiteral("3"), QStringLiteral("2026.11.20."),
                      QStringLiteral("2026.11.16.")));
        if (pUjabb)
            QVERIFY(ujLap(QStringLiteral("AB10000003"), QStringLiteral("1"), QStringLiteral("2026.11.25."),
                          QStringLiteral("2026.11.25.")));
        const QString mind =
            QStringLiteral("SELECT (SELECT group_concat(x, ' ') FROM (SELECT TAZON || ':' || "
                           "TTAJSZAM || ':' || IFNULL(Megszmod, '-') || ':' || IFNULL(Kkallveg, '-') "
                           "AS x FROM TAPPENZ ORDER BY rowid)) || ' / ' || (SELECT group_concat(x, ' ') "
                           "FROM (SELECT ZaroAzon || '>' || IFNULL(TAZON, '-') AS x FROM TappenzZaras "
                           "ORDER BY ZaroAzon)) AS m");
        const QString elotte = sor(DbFile::Lumdata, mind).value("m").toString();
        const QString lap = QStringLiteral("SELECT * FROM BETEG WHERE Azonosito = 'AB10000002'");
        const QVariantMap lapElotte = sor(DbFile::Lumdata, lap);

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        QVERIFY(tajGepel(q));
        m_script->clear();
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        QCOMPARE(m_script->texts(), QStringList{uzenet});
        QVERIFY(!w().SSFrame6->isVisible());
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(m_script->texts(), QStringList{uzenet});
        QCOMPARE(m_script->last().title, QStringLiteral("Hiba"));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text15"));
        QCOMPARE(sor(DbFile::Lumdata, mind).value("m").toString(), elotte);
        QCOMPARE(sor(DbFile::Lumdata, lap), lapElotte);
        // the TAJ put back, the sheet is stored as it was
        QVERIFY(tajGepel(kTaj));
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QCOMPARE(sor(DbFile::Lumdata, mind).value("m").toString(), elotte);
    }

    // The sick-pay frame of a new sheet and of a correction, opening and
    // closing: it opens with the focus in the first field the save stores,
    // Tab reaches exactly the fields the save stores, and every value typed
    // into them is in the case after Ctrl-W.
    void frameTakesOnlyStoredInput_data()
    {
        QTest::addColumn<bool>("javitas");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("elso");
        QTest::addColumn<QStringList>("mezok");
        const QStringList nyito{"Text38", "Text40", "Text41", "MaskEdBox5", "Text43", "Text44"};
        const QStringList zaro{"MaskEdBox6", "Text39", "Text45"};
        QTest::newRow("new, opening") << false << "1"
                                      << "Text40" << nyito;
        QTest::newRow("new, closing") << false << "3"
                                      << "MaskEdBox6" << zaro;
        QTest::newRow("correction, opening") << true << "1"
                                             << "Text40" << nyito + QStringList{"Text50", "Text51"};
        QTest::newRow("correction, closing") << true << "3"
                                             << "MaskEdBox6" << zaro;
    }
    void frameTakesOnlyStoredInput()
    {
        QFETCH(bool, javitas);
        QFETCH(QString, kod);
        QFETCH(QString, elso);
        QFETCH(QStringList, mezok);
        // what is typed into each field, and the case's column and value it gives
        const QHash<QString, QStringList> gepelt{
            {"Text38", {"777", "Tnaploszam", "777"}},
            {"Text40", {"A", "Felvmod", "A"}},
            {"Text41", {"3", "Tapjell", "3"}},
            {"MaskEdBox5", {"20261101", "Kkallkezd", "2026.11.01."}},
            {"Text43", {"22222", "Kezdorvkod", "22222"}},
            {"Text44", {"9", "ELOZONAPLO", "9"}},
            {"Text50", {"1", "Jav", "1"}},
            {"Text51", {"1", "Trl", "1"}},
            {"MaskEdBox6", {"20261213", "Kkallveg", "2026.12.13."}},
            {"Text39", {"H", "Megszmod", "H"}},
            {"Text45", {"33333", "Zaroorvkod", "33333"}},
        };
        const bool zaras = kod == QStringLiteral("3");
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        if (zaras || javitas)
            QVERIFY(ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.02."),
                          QStringLiteral("2026.11.02.")));
        if (zaras && javitas)
            QVERIFY(ujLap(QStringLiteral("AB10000002"), QStringLiteral("3"), QStringLiteral("2026.11.20."),
                          QStringLiteral("2026.11.16.")));
        const QString lapAzon =
            javitas ? (zaras ? QStringLiteral("AB10000002") : QStringLiteral("AB10000001")) : kAzonosito;
        const QString esetAzon = zaras || javitas ? QStringLiteral("AB10000001") : kAzonosito;

        m_script->clear();
        if (javitas) {
            QVERIFY(betolt(lapAzon));
            QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        } else {
            beavatkozas(kAzonosito);
            QVERIFY(lum::sheet::openSheet(teljesLap()));
            QVERIFY(QTest::qWaitForWindowActive(&w()));
            settle();
            // the other data, then down to the fitness-for-work field
            QVERIFY(lum::test::pressKey(Qt::Key_E, Qt::ControlModifier));
            for (int i = 0; i < 20 && lum::test::focusedName() != QStringLiteral("Text25"); ++i)
                QVERIFY(lum::test::pressKey(Qt::Key_Down));
            QCOMPARE(lum::test::focusedName(), QStringLiteral("Text25"));
            QVERIFY(lum::test::typeKeys(kod) && lum::test::pressKey(Qt::Key_Down));
        }
        settle();
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QVERIFY(w().SSFrame6->isVisible());
        QCOMPARE(lum::test::focusedName(), elso);

        // Tab round the frame: every control that takes the focus but its buttons
        QStringList korben;
        for (int i = 0; i < 40; ++i) {
            QWidget *f = lum::test::focusedWidget();
            QVERIFY(f && w().SSFrame6->isAncestorOf(f));
            if (!qobject_cast<QPushButton *>(f) && !korben.contains(f->objectName()))
                korben << f->objectName();
            QVERIFY(lum::test::pressKey(Qt::Key_Tab));
        }
        korben.sort();
        QStringList vart = mezok;
        vart.sort();
        QCOMPARE(korben, vart);

        for (const QString &mezo : mezok)
            QVERIFY2(tabEddig(mezo) && lum::test::typeKeys(gepelt[mezo][0]), qPrintable(mezo));
        m_script->answer(lum::ui::No); // a new sheet: "Kíván új beteget rögzíteni?"
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(m_script->shown().size(), javitas ? 0 : 1);
        const QVariantMap t = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = ?"), {esetAzon});
        for (const QString &mezo : mezok)
            QVERIFY2(t.value(gepelt[mezo][1]).toString() == gepelt[mezo][2],
                     qPrintable(mezo + QStringLiteral(": ") + t.value(gepelt[mezo][1]).toString()));
    }

    // A folder stored by the previous version (its closing sheets without
    // links), opened by this one: each closing sheet works on the case its
    // save closed, worked out from the order the sheets were stored in.
    // X opened by AB10000001 and closed by AB10000002 (visit 11.20.); Y
    // opened by AB10000003 (visit 11.25., first day 11.18.), still open. The
    // closing code taken away and given back: X's closing is corrected, not Y
    // closed the day before it began.
    void olderFolderClosingCodeTakenAwayAndGivenBack()
    {
        using lum::sickpay::Step;
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLapok({"AB10000001 1 2026.11.02. 2026.11.02.", "AB10000002 3 2026.11.20. 2026.11.16.",
                         "AB10000003 1 2026.11.25. 2026.11.18."}));
        elozoVerzioMappaja();
        const QString y = QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = 'AB10000003'");
        const QVariantMap yElotte = sor(DbFile::Lumdata, y);

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        QVERIFY(kodGepel(QStringLiteral("0")));
        tarolUzenetNelkul();
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT K_kep FROM BETEG WHERE Azonosito = 'AB10000002'"))
                     .value("K_kep")
                     .toString(),
                 QStringLiteral("0"));
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:K:2026.11.16. AB10000003:-:-"));

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        QVERIFY(kodGepel(QStringLiteral("3")));
        check({"SSPanel63", "AB10000001", "MaskEdBox5", "2026.11.02."});
        QVERIFY(keretbeGepel({"Text39", "H", "Text45", "11111", "MaskEdBox6", "20261117"}));
        tarolUzenetNelkul();
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:H:2026.11.17. AB10000003:-:-"));
        QCOMPARE(sor(DbFile::Lumdata, y), yElotte);
        QCOMPARE(hetiJelentes(Step::Closed, QStringLiteral("2026.11.17.")),
                 QStringList{kTaj + QStringLiteral("/ 46 20261102-20261117 H")});
    }

    // An older folder's closing sheet that closed nothing (stored while no
    // case was open) closes nothing when corrected; the sheet that closed X
    // corrects X's closing.
    void olderFolderClosingThatClosedNothing()
    {
        using lum::sickpay::Step;
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLapok({"AB10000001 1 2026.11.02. 2026.11.02.", "AB10000002 3 2026.11.20. 2026.11.16.",
                         "AB10000003 3 2026.11.27. 2026.11.26."}));
        elozoVerzioMappaja();
        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();
        QCOMPARE(elotte, QStringLiteral("AB10000001:K:2026.11.16."));

        QVERIFY(betolt(QStringLiteral("AB10000003")));
        check({"Text39", "", "MaskEdBox6", kE});
        zarasJavit({"Text39", "H", "Text45", "11111", "MaskEdBox6", "20261126"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), elotte);

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"SSPanel63", "AB10000001", "Text39", "K", "MaskEdBox6", "2026.11.16."});
        zarasJavit({"Text39", "H", "MaskEdBox6", "20261115"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), QStringLiteral("AB10000001:H:2026.11.15."));
        QCOMPARE(hetiJelentes(Step::Closed, QStringLiteral("2026.11.15.")),
                 QStringList{kTaj + QStringLiteral("/ 46 20261102-20261115 H")});
    }

    // An older folder's patient with two closed cases, each closed by its own
    // sheet: the order of the sheets tells which case each closed, whether Y
    // began before the first closing sheet's visit or after it. Worked out
    // once: a link taken away later is not worked out again at every start.
    void olderFolderTwoClosedCases_data()
    {
        QTest::addColumn<QString>("yKezdet");
        QTest::newRow("Y begun before the first closing visit") << QStringLiteral("2026.11.18.");
        QTest::newRow("Y begun after it") << QStringLiteral("2026.11.25.");
    }
    void olderFolderTwoClosedCases()
    {
        QFETCH(QString, yKezdet);
        using lum::sickpay::Step;
        QVERIFY(ketLezartEset(yKezdet));
        elozoVerzioMappaja();
        const QString kapcsolatok = QStringLiteral("SELECT group_concat(ZaroAzon || '>' || IFNULL(TAZON, '-'), ' ') "
                                                   "AS k FROM (SELECT * FROM TappenzZaras ORDER BY ZaroAzon)");
        QCOMPARE(sor(DbFile::Lumdata, kapcsolatok).value("k").toString(),
                 QStringLiteral("AB10000002>AB10000001 AB10000004>AB10000003"));

        QVERIFY(betolt(QStringLiteral("AB10000004")));
        check({"SSPanel63", "AB10000003", "Text39", "K", "MaskEdBox6", "2026.12.04."});
        zarasJavit({"Text39", "H", "MaskEdBox6", "20261203"});
        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"SSPanel63", "AB10000001", "MaskEdBox6", "2026.11.16."});
        zarasJavit({"MaskEdBox6", "20261117"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:K:2026.11.17. AB10000003:H:2026.12.03."));
        QCOMPARE(hetiJelentes(Step::Closed, QStringLiteral("2026.12.03.")),
                 QStringList{kTaj + QStringLiteral("/ 46 ") + lum::sickpay::asYmd(yKezdet).toString()
                             + QStringLiteral("-20261203 H")});

        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM TappenzZaras WHERE ZaroAzon = 'AB10000004'"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(sor(DbFile::Lumdata, kapcsolatok).value("k").toString(), QStringLiteral("AB10000002>AB10000001"));
    }

    // An older folder (no links kept) whose first closing of the patient is
    // gone: X closed by AB10000002, which was then deleted in the table
    // browser or given code 0; Y opened by AB10000003 and closed by
    // AB10000004, the only closing sheet after it. Given code 0, X was closed
    // by a sheet no longer among them before Y was opened, so the order
    // tells that AB10000004 closed Y; the table browser works the deleted
    // sheet's link out before it goes, and keeps it. Either way the
    // correction of AB10000004 is stored on Y, X unchanged.
    void olderFolderFirstClosingGone_data()
    {
        QTest::addColumn<bool>("torolve");
        QTest::newRow("deleted in the table browser") << true;
        QTest::newRow("given code 0") << false;
    }
    void olderFolderFirstClosingGone()
    {
        QFETCH(bool, torolve);
        QVERIFY(ketLezartEset(QStringLiteral("2026.11.25.")));
        jelzokNelkul();
        sql(DbFile::Lumdata, QStringLiteral("DROP TABLE TappenzZaras"));
        if (torolve) {
            QVERIFY(bongeszobenTorol(QStringLiteral("AB10000002")));
        } else {
            sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET K_kep = '0' WHERE Azonosito = 'AB10000002'"));
        }
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
        QCOMPARE(kapcsolatok(), torolve ? QStringLiteral("AB10000002>AB10000001 AB10000004>AB10000003")
                                        : QStringLiteral("AB10000004>AB10000003"));

        QVERIFY(betolt(QStringLiteral("AB10000004")));
        check({"SSPanel63", "AB10000003", "Text39", "K", "MaskEdBox6", "2026.12.04."});
        zarasJavit({"Text39", "H", "MaskEdBox6", "20261203"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:K:2026.11.16. AB10000003:H:2026.12.03."));
    }

    // X (AB10000042) opened on 2026.11.02. and closed by AB10000043 on its
    // last day 2026.11.06.; AB10000043 then deleted by an earlier version
    // whose delete kept no link: a folder without links, or one the previous
    // version worked out, whose delete took the sheet's link along. Another
    // program then stores AB10000050, a closing sheet of the same patient,
    // while no case of hers is open: it closed nothing. Stored weeks after
    // X's end, the records cannot tell it from X's own closing typed late:
    // it gets no link and a closing typed into it is refused, X unchanged.
    // Stored the next day, as closings are, it is taken for X's closing and
    // corrects X, as before.
    void closingAfterAGoneClosing_data()
    {
        QTest::addColumn<bool>("kapcsolatTabla");
        QTest::addColumn<QString>("nap");
        QTest::addColumn<bool>("kapcsolt");
        QTest::newRow("a folder without links, weeks later") << false << QStringLiteral("2026.11.23.") << false;
        QTest::newRow("the link gone with the sheet, weeks later") << true << QStringLiteral("2026.11.23.") << false;
        QTest::newRow("a folder without links, the next day") << false << QStringLiteral("2026.11.07.") << true;
        QTest::newRow("the link gone with the sheet, the next day") << true << QStringLiteral("2026.11.07.") << true;
    }
    void closingAfterAGoneClosing()
    {
        QFETCH(bool, kapcsolatTabla);
        QFETCH(QString, nap);
        QFETCH(bool, kapcsolt);
        jelzokNelkul();
        sql(DbFile::Lumdata, QStringLiteral("DROP TABLE IF EXISTS TappenzZaras"));
        if (kapcsolatTabla)
            elozoVerzioKonyvelese();
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        lap(alapLap(QStringLiteral("AB10000042"), {{"K_kep", "1"}, {"F_datum", "2026.11.02."}}));
        beavatkozas(QStringLiteral("AB10000042"));
        esetSor(QStringLiteral("AB10000042"), 501, QStringLiteral("2026.11.02."), QStringLiteral("K"),
                QStringLiteral("2026.11.06."), QStringLiteral("54321"));
        lap(alapLap(QStringLiteral("AB10000050"), {{"K_kep", "3"}, {"F_datum", nap}}));
        beavatkozas(QStringLiteral("AB10000050"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();
        QCOMPARE(elotte, QStringLiteral("AB10000042:K:2026.11.06."));

        QVERIFY(betolt(QStringLiteral("AB10000050")));
        if (kapcsolt) {
            QCOMPARE(kapcsolatok(), QStringLiteral("AB10000050>AB10000042"));
            check({"SSPanel63", "AB10000042", "Text39", "K", "MaskEdBox6", "2026.11.06."});
            zarasJavit({"MaskEdBox6", "20261105"});
            QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                     QStringLiteral("AB10000042:K:2026.11.05."));
            return;
        }
        QCOMPARE(kapcsolatok(), QString());
        zarasElutasitva({"Text39", "K", "Text45", "11111", "MaskEdBox6", "20261122"});
    }

    // The same through an exchange file that carries no links (from an
    // older workstation): there X was opened on 2026.11.02. and closed by
    // CD20000043 (last day 2026.11.08.), which was deleted before the
    // export, and CD20000050 (visit 2026.11.20.) was stored while no case
    // was open. Here the copy of CD20000050 gets no link, a closing typed
    // into it is refused, and X's copy keeps its end.
    void importedClosingAfterAGoneClosing()
    {
        QTemporaryDir atvitel;
        const QString fajl =
            masikGepFajla(atvitel,
                          {QStringLiteral("CD20000042 1 2026.11.02. 2026.11.02."),
                           QStringLiteral("CD20000043 3 2026.11.09. 2026.11.08."),
                           QStringLiteral("CD20000050 3 2026.11.20. 2026.11.19.")},
                          true, QStringLiteral("2026.11.01."), {QStringLiteral("CD20000043")});
        QVERIFY(!fajl.isEmpty());
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        const lum::exchange::ImportResult r = lum::exchange::importExchangeFile(fajl);
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(r.firstId, QStringLiteral("AB10000042"));
        QCOMPARE(r.lastId, QStringLiteral("AB10000043"));
        QCOMPARE(kapcsolatok(), QString());
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), QStringLiteral("AB10000042:K:2026.11.08."));

        QVERIFY(betolt(QStringLiteral("AB10000043")));
        zarasElutasitva({"Text39", "K", "Text45", "11111", "MaskEdBox6", "20261119"});
    }

    // Another program stores S (AB10000002), a closing sheet of the patient,
    // while X is open, and closes X (last day 2026.11.16.); the table browser
    // deletes S before any start has worked its link out: in a folder this
    // version worked out (S noted by its bookkeeping), or in an older one it
    // never did (the start met the file held). The delete works S's link out
    // first, so X stays S's closing: T (AB10000003), a closing sheet another
    // program stores afterwards while no case is open, closed nothing, and a
    // closing typed into it changes no case.
    void notedClosingDeletedInTheTableBrowser_data()
    {
        QTest::addColumn<bool>("regiMappa");
        QTest::newRow("noted in a folder worked out") << false;
        QTest::newRow("in a folder never worked out") << true;
    }
    void notedClosingDeletedInTheTableBrowser()
    {
        QFETCH(bool, regiMappa);
        if (regiMappa) {
            jelzokNelkul();
            sql(DbFile::Lumdata, QStringLiteral("DROP TABLE IF EXISTS TappenzZaras"));
        } else {
            QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // a folder worked out
        }
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        lap(alapLap(QStringLiteral("AB10000001"), {{"K_kep", "1"}, {"F_datum", "2026.11.02."}}));
        esetSor(QStringLiteral("AB10000001"), 501, QStringLiteral("2026.11.02."), QStringLiteral("K"),
                QStringLiteral("2026.11.16."), QStringLiteral("54321"));
        lap(alapLap(QStringLiteral("AB10000002"), {{"K_kep", "3"}, {"F_datum", "2026.11.17."}}));
        if (!regiMappa)
            QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT ZaroAzon FROM TappenzZarasFuggo"))
                         .toString(),
                     QStringLiteral("AB10000002"));
        QVERIFY(bongeszobenTorol(QStringLiteral("AB10000002")));
        lap(alapLap(QStringLiteral("AB10000003"), {{"K_kep", "3"}, {"F_datum", "2026.11.18."}}));
        beavatkozas(QStringLiteral("AB10000003"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001 AB10000003>-"));

        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();
        QCOMPARE(elotte, QStringLiteral("AB10000001:K:2026.11.16."));
        QVERIFY(betolt(QStringLiteral("AB10000003")));
        check({"Text39", "", "MaskEdBox6", kE});
        zarasJavit({"Text39", "K", "Text45", "11111", "MaskEdBox6", "20261117"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), elotte);
    }

    // A folder an older version kept no links in: X closed by AB10000002,
    // which that version deleted or gave code 0; Y opened by AB10000003 and
    // closed by AB10000004. The previous version worked the folder out and
    // could not place AB10000004 (X still open when Y was opened, by its
    // rules), so left it without a link. This version works that sheet out
    // once by its own rules, at the start or, the start having met the file
    // held, at the sheet's load: AB10000004 closed Y, and its correction is
    // stored on Y, X unchanged.
    void previousVersionsUnplacedClosing_data()
    {
        QTest::addColumn<bool>("torolve");
        QTest::addColumn<bool>("indulas");
        QTest::newRow("deleted, the start") << true << true;
        QTest::newRow("deleted, the load") << true << false;
        QTest::newRow("given code 0, the start") << false << true;
        QTest::newRow("given code 0, the load") << false << false;
    }
    void previousVersionsUnplacedClosing()
    {
        QFETCH(bool, torolve);
        QFETCH(bool, indulas);
        QVERIFY(ketLezartEset(QStringLiteral("2026.11.25.")));
        jelzokNelkul();
        sql(DbFile::Lumdata, QStringLiteral("DROP TABLE TappenzZaras"));
        if (torolve) {
            for (const char *u : {"DELETE FROM EUSZOLG WHERE Azonosito = 'AB10000002'",
                                  "DELETE FROM BETEG WHERE Azonosito = 'AB10000002'"})
                sql(DbFile::Lumdata, QLatin1String(u));
        } else {
            sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET K_kep = '0' WHERE Azonosito = 'AB10000002'"));
        }
        elozoVerzioKonyvelese();
        if (indulas) {
            QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
            QCOMPARE(kapcsolatok(), QStringLiteral("AB10000004>AB10000003"));
        }

        QVERIFY(betolt(QStringLiteral("AB10000004")));
        check({"SSPanel63", "AB10000003", "Text39", "K", "MaskEdBox6", "2026.12.04."});
        zarasJavit({"Text39", "H", "MaskEdBox6", "20261203"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:K:2026.11.16. AB10000003:H:2026.12.03."));
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000004>AB10000003"));
    }

    // X opened by AB10000001 and closed by AB10000002; Y opened by
    // AB10000003, still open; AB10000004 (visit 11.10., before Y began),
    // stored with code 0, is given code 4 by another program's correction,
    // which closed nothing. In an older folder (no links) and in one of this
    // version (the start works out the sheet noted): AB10000004 closed
    // nothing, the older closing keeps X and its correction is stored on X,
    // and a closing typed into AB10000004 changes no case.
    void closingCodeGivenByAnotherProgram_data()
    {
        QTest::addColumn<bool>("regiMappa");
        QTest::newRow("older folder") << true;
        QTest::newRow("this version's folder") << false;
    }
    void closingCodeGivenByAnotherProgram()
    {
        QFETCH(bool, regiMappa);
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // a folder worked out
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLapok({"AB10000001 1 2026.11.02. 2026.11.02.", "AB10000002 3 2026.11.20. 2026.11.16.",
                         "AB10000003 1 2026.11.25. 2026.11.18.", "AB10000004 0 2026.11.10. 2026.11.10."}));
        sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET K_kep = '4' WHERE Azonosito = 'AB10000004'"));
        if (regiMappa)
            elozoVerzioMappaja();
        else
            QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the next start
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001 AB10000004>-"));

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        check({"SSPanel63", "AB10000001", "Text39", "K", "MaskEdBox6", "2026.11.16."});
        zarasJavit({"MaskEdBox6", "20261115"});
        const QString utana = QStringLiteral("AB10000001:K:2026.11.15. AB10000003:-:-");
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), utana);
        QVERIFY(betolt(QStringLiteral("AB10000004")));
        check({"Text39", "", "MaskEdBox6", kE});
        zarasJavit({"Text39", "K", "Text45", "11111", "MaskEdBox6", "20261109"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), utana);
    }

    // X opened by AB10000001 and closed by AB10000002, which is then deleted
    // in the table browser; another program stores AB10000003, a closing
    // sheet of the same patient, while no case is open. X stays the deleted
    // sheet's closing: AB10000003 closed nothing, and a typo fix of its last
    // day changes no case.
    void deletedClosingKeepsItsCase()
    {
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // a folder worked out
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLapok({"AB10000001 1 2026.11.02. 2026.11.02.", "AB10000002 3 2026.11.20. 2026.11.16."}));
        QVERIFY(bongeszobenTorol(QStringLiteral("AB10000002")));
        lap(alapLap(QStringLiteral("AB10000003"), {{"K_kep", "3"}, {"F_datum", "2026.11.27."}}));
        beavatkozas(QStringLiteral("AB10000003"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the next start
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001 AB10000003>-"));

        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();
        QCOMPARE(elotte, QStringLiteral("AB10000001:K:2026.11.16."));
        QVERIFY(betolt(QStringLiteral("AB10000003")));
        check({"Text39", "", "MaskEdBox6", kE});
        zarasJavit({"Text39", "K", "Text45", "11111", "MaskEdBox6", "20261126"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), elotte);
    }

    // The program's own bookkeeping damaged while it runs (the table of
    // noted sheets dropped, or made again with other columns): the entry
    // window's saves store their sheets, an ordinary one and a closing with
    // its link, and the next start makes the bookkeeping again, so that a
    // closing another program stores afterwards is worked out.
    void damagedBookkeepingFailsNoSave_data()
    {
        QTest::addColumn<QString>("karosit");
        QTest::newRow("made again with other columns")
            << QStringLiteral("CREATE TABLE TappenzZarasFuggo (Azonosito TEXT)");
        QTest::newRow("dropped") << QString();
    }
    void damagedBookkeepingFailsNoSave()
    {
        QFETCH(QString, karosit);
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.02."),
                      QStringLiteral("2026.11.02.")));
        sql(DbFile::Lumdata, QStringLiteral("DROP TABLE TappenzZarasFuggo"));
        if (!karosit.isEmpty())
            sql(DbFile::Lumdata, karosit);
        QVERIFY(ujLap(QStringLiteral("AB10000002"), QStringLiteral("0"), QStringLiteral("2026.11.05."),
                      QStringLiteral("2026.11.05.")));
        QVERIFY(ujLap(QStringLiteral("AB10000003"), QStringLiteral("3"), QStringLiteral("2026.11.20."),
                      QStringLiteral("2026.11.16.")));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("BETEG")), 3);
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000003>AB10000001"));

        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the next start
        lap(alapLap(QStringLiteral("AB10000004"), {{"K_kep", "3"}, {"F_datum", "2026.11.27."}}));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba());
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000003>AB10000001 AB10000004>-"));
    }

    // A trigger of the bookkeeping replaced by one of the same name that
    // notes nothing; another program then stores Z's opening and its
    // closing. The next start sees the trigger is not the program's: it
    // makes it again and works the folder out, and the closing's correction
    // is stored on Z.
    void triggerThatNotesNothing()
    {
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
        QVERIFY(ketLezartEset(QStringLiteral("2026.11.18.")));
        sql(DbFile::Lumdata, QStringLiteral("DROP TRIGGER TappenzZarasFuggo_uj_lap"));
        sql(DbFile::Lumdata, QStringLiteral("CREATE TRIGGER \"TappenzZarasFuggo_uj_lap\" AFTER INSERT ON \"BETEG\" "
                                            "BEGIN SELECT 1; END"));
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tnaploszam, Eletkor, Kkallkezd, Trl, Megszmod, "
                           "Kkallveg, Zaroorvkod) VALUES ('AB10000005', ?, 503, 46, '2026.12.07.', '0', 'K', "
                           "'2026.12.09.', '11111')"),
            {kTaj});
        lap(alapLap(QStringLiteral("AB10000005"), {{"K_kep", "1"}, {"F_datum", "2026.12.07."}}));
        lap(alapLap(QStringLiteral("AB10000006"), {{"K_kep", "3"}, {"F_datum", "2026.12.10."}}));
        beavatkozas(QStringLiteral("AB10000006"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the next start
        QVERIFY2(kapcsolatok().contains(QStringLiteral("AB10000006>AB10000005")), qPrintable(kapcsolatok()));

        QVERIFY(betolt(QStringLiteral("AB10000006")));
        check({"SSPanel63", "AB10000005", "MaskEdBox6", "2026.12.09."});
        zarasJavit({"MaskEdBox6", "20261208"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:K:2026.11.16. AB10000003:K:2026.12.04. AB10000005:K:2026.12.08."));
    }

    // The month's exchange into another workstation carries which case each
    // closing sheet closed, also from a workstation whose exchange file has
    // no such table (worked out on arrival). O1 opens a case 11.01., closed
    // by C1 (11.05.); N (11.08., code 4) closed nothing; O2 opens a case
    // 11.10., closed by C2 (11.15.). Each imported sheet corrected there does
    // what it did on the workstation that stored it.
    void closingsCorrectedAfterTheExchange_data()
    {
        QTest::addColumn<bool>("regiGep");
        QTest::newRow("links carried") << false;
        QTest::newRow("from an older workstation") << true;
    }
    void closingsCorrectedAfterTheExchange()
    {
        QFETCH(bool, regiGep);
        using lum::sickpay::Step;
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLapok({"AB10000001 1 2026.11.01. 2026.11.01.", "AB10000002 3 2026.11.05. 2026.11.05.",
                         "AB10000003 4 2026.11.08. 2026.11.08.", "AB10000004 1 2026.11.10. 2026.11.10.",
                         "AB10000005 3 2026.11.15. 2026.11.15."}));
        lum::exchange::fillExchangeDatabase(QStringLiteral("2026.11.01."), QStringLiteral("2026.11.30."));
        QTemporaryDir atvitel;
        QVERIFY(lum::exchange::copyExchangeFile(atvitel.path()).ok());
        const QString fajl = QDir(atvitel.path()).filePath(lum::exchange::kExchangeFileName);
        if (regiGep) {
            {
                const QSqlDatabase f = lum::data::openPath(fajl, QStringLiteral("regi-osszedata"));
                lum::data::exec(f, QStringLiteral("DROP TABLE TappenzZaras"));
            }
            lum::data::closePath(QStringLiteral("regi-osszedata"));
        }

        // The other workstation, CD2, its counter at 41.
        lum::test::WorkFolder masik;
        alapadatok();
        sql(DbFile::Lumdata, QStringLiteral("UPDATE Gepazonosito SET Gepazon = 'CD2'"));
        sql(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = 'CD20000041'"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('1111', 'Budapest')"));
        const lum::exchange::ImportResult r = lum::exchange::importExchangeFile(fajl);
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(r.firstId, QStringLiteral("CD20000042"));
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT group_concat(ZaroAzon || '>' || IFNULL(TAZON, '-'), ' ') "
                                                     "AS k FROM (SELECT * FROM TappenzZaras ORDER BY ZaroAzon)"))
                     .value("k")
                     .toString(),
                 QStringLiteral("CD20000043>CD20000042 CD20000044>- CD20000046>CD20000045"));
        const auto ablakKi = qScopeGuard([this] { ablakBezar(); });

        // C2 corrects O2's case.
        QVERIFY(betolt(QStringLiteral("CD20000046")));
        check({"SSPanel63", "CD20000045", "MaskEdBox6", "2026.11.15."});
        zarasJavit({"Text39", "H", "MaskEdBox6", "20261114"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("CD20000042:K:2026.11.05. CD20000045:H:2026.11.14."));
        // N shows no case and, given a closing, closes none.
        QVERIFY(betolt(QStringLiteral("CD20000044")));
        check({"Text39", "", "MaskEdBox6", kE});
        zarasJavit({"Text39", "K", "Text45", "11111", "MaskEdBox6", "20261109"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("CD20000042:K:2026.11.05. CD20000045:H:2026.11.14."));
        QCOMPARE(hetiJelentes(Step::Closed, QStringLiteral("2026.11.09.")),
                 QStringList{kTaj + QStringLiteral("/ 46 20261110-20261114 H")});
        // C1 corrects O1's case.
        QVERIFY(betolt(QStringLiteral("CD20000043")));
        check({"SSPanel63", "CD20000042", "MaskEdBox6", "2026.11.05."});
        zarasJavit({"Text39", "H", "MaskEdBox6", "20261104"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("CD20000042:H:2026.11.04. CD20000045:H:2026.11.14."));
        QCOMPARE(hetiJelentes(Step::Closed, QStringLiteral("2026.11.04.")),
                 QStringList{kTaj + QStringLiteral("/ 46 20261101-20261104 H")});
    }

    // A folder that has the link table, made by the previous version at its
    // first closing save with the links of the sheets it stored itself, and
    // closing sheets stored before it without one: the start works out the
    // links they lack, and their corrections land on the case the order of
    // the sheets tells. A closing sheet an earlier version stores afterwards
    // (no link) is worked out at the next start.
    void olderClosingsOfAFolderThatHasTheTable()
    {
        QVERIFY(ketLezartEset(QStringLiteral("2026.11.18.")));
        jelzokNelkul();
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM TappenzZaras WHERE ZaroAzon IN ('AB10000002', 'AB10000004')"));
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
        QCOMPARE(kapcsolatok(), QStringLiteral("AB10000002>AB10000001 AB10000004>AB10000003"));

        QVERIFY(betolt(QStringLiteral("AB10000004")));
        check({"SSPanel63", "AB10000003", "Text39", "K", "MaskEdBox6", "2026.12.04."});
        zarasJavit({"Text39", "H", "MaskEdBox6", "20261203"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:K:2026.11.16. AB10000003:H:2026.12.03."));
        ablakBezar();

        // An earlier version, run on the folder again: Z opened by AB10000005
        // and closed by its AB10000006, stored without a link.
        QVERIFY(ujLap(QStringLiteral("AB10000005"), QStringLiteral("1"), QStringLiteral("2026.12.07."),
                      QStringLiteral("2026.12.07.")));
        lap(alapLap(QStringLiteral("AB10000006"), {{"K_kep", "3"}, {"F_datum", "2026.12.10."}}));
        beavatkozas(QStringLiteral("AB10000006"));
        sql(DbFile::Lumdata,
            QStringLiteral("UPDATE TAPPENZ SET Megszmod = 'K', Kkallveg = '2026.12.09.', "
                           "Zaroorvkod = '11111', Thetveg = ? WHERE TAZON = 'AB10000005'"),
            {lum::sheet::hetKulcs(QStringLiteral("2026.12.09."))});
        QVERIFY(lum::sheet::zarasKapcsolatokElokesziteseProba()); // the next start
        QVERIFY(betolt(QStringLiteral("AB10000006")));
        check({"SSPanel63", "AB10000005", "MaskEdBox6", "2026.12.09."});
        zarasJavit({"MaskEdBox6", "20261208"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:K:2026.11.16. AB10000003:H:2026.12.03. AB10000005:K:2026.12.08."));
    }

    // X opened by AB10000001 and closed by AB10000002 here; then
    // AB10000002's closing code is taken off (X stays closed, its link
    // stays) or the sheet is deleted in the table browser. A file of an
    // older workstation brings T, a closing sheet of the same patient that
    // closed nothing there: T never takes X, and a typo fix of T's closing
    // changes no case.
    void importBesideAClosingWhoseSheetChanged_data()
    {
        QTest::addColumn<bool>("torolve");
        QTest::newRow("code taken off") << false;
        QTest::newRow("deleted in the table browser") << true;
    }
    void importBesideAClosingWhoseSheetChanged()
    {
        QFETCH(bool, torolve);
        QTemporaryDir atvitel;
        const QString fajl = masikGepFajla(atvitel, {QStringLiteral("CD20000042 3 2026.11.25. 2026.11.24.")}, true);
        QVERIFY(!fajl.isEmpty());

        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLapok({"AB10000001 1 2026.11.02. 2026.11.02.", "AB10000002 3 2026.11.20. 2026.11.16."}));
        if (torolve) {
            QVERIFY(bongeszobenTorol(QStringLiteral("AB10000002")));
        } else {
            QVERIFY(betolt(QStringLiteral("AB10000002")));
            QVERIFY(kodGepel(QStringLiteral("0")));
            tarolUzenetNelkul();
            ablakBezar();
        }
        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();
        QCOMPARE(elotte, QStringLiteral("AB10000001:K:2026.11.16."));

        const lum::exchange::ImportResult r = lum::exchange::importExchangeFile(fajl);
        QVERIFY2(r.done(), qPrintable(r.message));
        const QString t = r.firstId;
        QCOMPARE(r.lastId, t);
        QVERIFY2(!kapcsolatok().contains(t + QStringLiteral(">AB10000001")), qPrintable(kapcsolatok()));

        QVERIFY(betolt(t));
        check({"Text39", "", "MaskEdBox6", kE});
        zarasJavit({"Text39", "K", "Text45", "11111", "MaskEdBox6", "20261123"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), elotte);
    }

    // A file whose period leaves out the opening of the case its closing
    // sheet closed: the link names a case the file does not carry. The sheet
    // gets no link (never "closed nothing"): when this workstation later
    // opens a case for the patient, a closing typed into that sheet's
    // correction is refused and closes no case here.
    void importWhoseLinkNamesACaseNotInTheFile()
    {
        QTemporaryDir atvitel;
        const QString fajl = masikGepFajla(atvitel,
                                           {QStringLiteral("CD20000042 1 2026.10.20. 2026.10.20."),
                                            QStringLiteral("CD20000043 3 2026.11.05. 2026.11.05.")},
                                           false);
        QVERIFY(!fajl.isEmpty());
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        const lum::exchange::ImportResult r = lum::exchange::importExchangeFile(fajl);
        QVERIFY2(r.done(), qPrintable(r.message));
        QCOMPARE(r.firstId, QStringLiteral("AB10000042"));
        QCOMPARE(r.lastId, QStringLiteral("AB10000042"));
        QCOMPARE(kapcsolatok(), QString()); // neither a case nor "closed nothing"

        QVERIFY(ujLap(QStringLiteral("AB10000050"), QStringLiteral("1"), QStringLiteral("2026.11.20."),
                      QStringLiteral("2026.11.01.")));
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), QStringLiteral("AB10000050:-:-"));
        QVERIFY(betolt(QStringLiteral("AB10000042")));
        zarasElutasitva({"Text39", "K", "Text45", "11111", "MaskEdBox6", "20261105"});
    }

    // From an older workstation, a case's opening sheet and the closing sheet
    // that closed it, for a patient with a case open here: the closing sheet
    // is linked to the case that came with it, and its correction edits that
    // case, never the one open here.
    void wholeCaseArrivingBesideALocalOpenCase()
    {
        QTemporaryDir atvitel;
        const QString fajl = masikGepFajla(atvitel,
                                           {QStringLiteral("CD20000042 1 2026.11.03. 2026.11.03."),
                                            QStringLiteral("CD20000043 3 2026.11.10. 2026.11.09.")},
                                           true);
        QVERIFY(!fajl.isEmpty());
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.01."),
                      QStringLiteral("2026.11.01.")));
        const lum::exchange::ImportResult r = lum::exchange::importExchangeFile(fajl);
        QVERIFY2(r.done(), qPrintable(r.message));
        const QString nyito = r.firstId, zaro = r.lastId;
        QCOMPARE(kapcsolatok(), zaro + QLatin1Char('>') + nyito);

        QVERIFY(betolt(zaro));
        check({"SSPanel63", nyito, "MaskEdBox5", "2026.11.03.", "Text39", "K", "MaskEdBox6", "2026.11.09."});
        zarasJavit({"MaskEdBox6", "20261108"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:-:- ") + nyito + QStringLiteral(":K:2026.11.08."));
    }

    // Children of one parent: C1's case and C2's, both the parent's (his TAJ
    // in TTAJSZAM). C1's closing sheet corrected to C2's TAJ takes its
    // closing to C2's open case; neither the sibling's case nor the parent's
    // own newer one stands in the way of C1's case opening again. Only a
    // newer case of C1 himself does, and that is the reason given.
    void closingMovedBetweenSiblings_data()
    {
        QTest::addColumn<QString>("kozben"); // "", "szulo": the parent's own case since, "gyerek": C1's newer case
        QTest::addColumn<QString>("uzenet");
        QTest::newRow("the sibling's open case") << QString() << QString();
        QTest::newRow("and the parent's own newer case") << QStringLiteral("szulo") << QString();
        QTest::newRow("the child's own newer case") << QStringLiteral("gyerek") << lum::sheet::kZarasNemNyithatoUjra;
    }
    void closingMovedBetweenSiblings()
    {
        QFETCH(QString, kozben);
        QFETCH(QString, uzenet);
        const QString p = kTaj, c1 = QStringLiteral("111111110"), c2 = QStringLiteral("222222220");
        const QString c1Nev = QStringLiteral("Kovács Kata"), c2Nev = QStringLiteral("Kovács Bence");
        const QString c1Szul = QStringLiteral("2020.03.04."), c2Szul = QStringLiteral("2018.05.06.");
        paciens(7, p, QStringLiteral("Kovács János"));
        const QString gyerek = QStringLiteral(
            "INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, Azon_tipus, Nem, "
            "Szul_dat) VALUES (?, ?, ?, '1112', 'Régi város', 'Kő utca 3.', 'HUN', 'Kovács Anna', '1 - TAJ szám', "
            "'2 - Nő', ?)");
        sql(DbFile::Lumdata, gyerek, {8, c1, c1Nev, c1Szul});
        sql(DbFile::Lumdata, gyerek, {9, c2, c2Nev, c2Szul});
        QVERIFY(ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.02."),
                      QStringLiteral("2026.11.02."), QStringLiteral("K"), c1, c1Nev, c1Szul, p));
        const QString eset = QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = ?");
        const QVariantMap e1Nyitva = sor(DbFile::Lumdata, eset, {QStringLiteral("AB10000001")});
        QVERIFY(ujLap(QStringLiteral("AB10000002"), QStringLiteral("3"), QStringLiteral("2026.11.20."),
                      QStringLiteral("2026.11.16."), QStringLiteral("K"), c1, c1Nev, c1Szul));
        if (kozben == QStringLiteral("szulo"))
            QVERIFY(ujLapok({"AB10000003 1 2026.11.21. 2026.11.21.", "AB10000004 3 2026.11.22. 2026.11.22."}));
        if (kozben == QStringLiteral("gyerek"))
            QVERIFY(ujLap(QStringLiteral("AB10000003"), QStringLiteral("1"), QStringLiteral("2026.11.25."),
                          QStringLiteral("2026.11.25."), QStringLiteral("K"), c1, c1Nev, c1Szul, p));
        QVERIFY(ujLap(QStringLiteral("AB10000005"), QStringLiteral("1"), QStringLiteral("2026.11.23."),
                      QStringLiteral("2026.11.10."), QStringLiteral("K"), c2, c2Nev, c2Szul, p));
        const QVariantMap e1 = sor(DbFile::Lumdata, eset, {QStringLiteral("AB10000001")});
        QCOMPARE(e1.value("Gyertaj").toString(), c1);
        QCOMPARE(e1.value("Kkallveg").toString(), QStringLiteral("2026.11.16."));
        const QVariantMap e2 = sor(DbFile::Lumdata, eset, {QStringLiteral("AB10000005")});
        QCOMPARE(e2.value("TTAJSZAM").toString(), p);
        QVERIFY(e2.value("Megszmod").isNull());
        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();

        QVERIFY(betolt(QStringLiteral("AB10000002")));
        QVERIFY(tajGepel(c2));
        m_script->clear();
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        if (!uzenet.isEmpty()) {
            QCOMPARE(m_script->texts(), QStringList{uzenet});
            m_script->clear();
            QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
            QCOMPARE(m_script->texts(), QStringList{uzenet});
            QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), elotte);
            return;
        }
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        check({"SSPanel63", "AB10000005", "Text39", "K", "MaskEdBox6", "2026.11.16."});
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        // C1's case is open again as its opening stored it; C2's is closed.
        QCOMPARE(sor(DbFile::Lumdata, eset, {QStringLiteral("AB10000001")}), e1Nyitva);
        const QVariantMap e2Utana = sor(DbFile::Lumdata, eset, {QStringLiteral("AB10000005")});
        QCOMPARE(e2Utana.value("Megszmod").toString(), QStringLiteral("K"));
        QCOMPARE(e2Utana.value("Kkallveg").toString(), QStringLiteral("2026.11.16."));
        QVERIFY(kapcsolatok().contains(QStringLiteral("AB10000002>AB10000005")));
    }

    // When another program held lumdata.mdb at the start, the start's link
    // step gives up at once (no wait of its own); the first load of a closing
    // sheet in a large older folder then works the links out with the
    // window's events going on.
    void deferredWorkOutKeepsTheWindowAlive()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        zartEsNyitottEset();
        beavatkozas(QStringLiteral("AB10000001"));
        beavatkozas(QStringLiteral("AB10000002"));
        // The sheets of 15,000 other patients, each with two cases that its
        // own closing sheets closed: opening, closing, opening, closing.
        constexpr int kLapok = 60000;
        sql(DbFile::Lumdata,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < %1) "
                           "INSERT INTO BETEG (Azonosito, Szem_szam, K_kep, F_datum) SELECT 'CD0' || printf('%07d', "
                           "i + 1), printf('9%08d', i / 4), CASE i % 2 WHEN 0 THEN '1' ELSE '3' END, '2026.10.01.' "
                           "FROM n")
                .arg(kLapok));
        sql(DbFile::Lumdata,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 2 FROM n WHERE i + 2 < %1) "
                           "INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Megszmod, Kkallveg, Trl, Kkallkezd) SELECT 'CD0' "
                           "|| printf('%07d', i + 1), printf('9%08d', i / 4), 'K', '2026.10.01.', '0', '2026.10.01.' "
                           "FROM n")
                .arg(kLapok));
        QVERIFY(betolt(QStringLiteral("AB10000001"))); // the window made, no closing sheet loaded
        {
            lum::test::LockingProcess masik(m_folder->file(QStringLiteral("lumdata.mdb")));
            QVERIFY(masik.isLocked());
            QElapsedTimer ido;
            ido.start();
            QVERIFY(!lum::sheet::zarasKapcsolatokElokesziteseProba()); // the start
            // A wait would last the whole busy time-out: the lock is held throughout.
            QVERIFY2(ido.elapsed() < lum::data::kBusyTimeoutMs, qPrintable(QString::number(ido.elapsed())));
        }
        lum::test::EventBeat utem;
        QVERIFY(betolt(QStringLiteral("AB10000002")));
        utem.stop();
        check({"SSPanel63", "AB10000001", "Text39", "3", "MaskEdBox6", "2026.11.09."});
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM TappenzZaras")).toInt(),
                 kLapok / 2 + 1);
        QVERIFY2(utem.tookEvents(), qPrintable(utem.seen()));
    }

    // An older closing sheet whose link is still to be worked out while
    // another program writes the file: its load tells the file in use (a
    // frame read empty is never shown, nor stored), and once the other
    // program has let go the sheet loads with the case it closed, is stored
    // unchanged, and its correction is stored.
    void pendingClosingWhileAnotherProgramWrites()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QVERIFY(ketLezartEset(QStringLiteral("2026.11.18.")));
        jelzokNelkul();
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM TappenzZaras WHERE ZaroAzon IN ('AB10000002', 'AB10000004')"));
        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();
        lum::test::shortenBusyWait(150);
        {
            lum::test::LockingProcess masik(m_folder->file(QStringLiteral("lumdata.mdb")),
                                            lum::test::LockingProcess::Reserved);
            QVERIFY(masik.isLocked());
            m_script->clear();
            QVERIFY(!betolt(QStringLiteral("AB10000004")));
            const QString shown = m_script->texts().join(QLatin1Char('|'));
            QVERIFY2(shown.contains(lum::data::kInUseText), qPrintable(shown));
            QCOMPARE(m_script->shown().size(), 1);
        }
        lum::data::waitForLocks(lum::data::handleOf(lum::data::db(DbFile::Lumdata)), lum::data::kBusyTimeoutMs);
        QVERIFY(betolt(QStringLiteral("AB10000004")));
        check({"SSPanel63", "AB10000003", "Text39", "K", "MaskEdBox6", "2026.12.04."});
        tarolUzenetNelkul();
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), elotte);
        zarasJavit({"Text39", "H", "MaskEdBox6", "20261203"});
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(),
                 QStringLiteral("AB10000001:K:2026.11.16. AB10000003:H:2026.12.03."));
    }

    // The same sheet on a lumdata.mdb that may not be written: its link
    // cannot be worked out, and a closing typed into it is refused with
    // that cause, not with its case that cannot be told.
    void pendingClosingOnAReadOnlyFile()
    {
        QVERIFY(ketLezartEset(QStringLiteral("2026.11.18.")));
        jelzokNelkul();
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM TappenzZaras WHERE ZaroAzon IN ('AB10000002', 'AB10000004')"));
        const QString elotte = sor(DbFile::Lumdata, esetekSql()).value("e").toString();
        sql(DbFile::Lumdata, QStringLiteral("PRAGMA query_only = 1"));
        const auto irhato = qScopeGuard([] { sql(DbFile::Lumdata, QStringLiteral("PRAGMA query_only = 0")); });
        QVERIFY(betolt(QStringLiteral("AB10000004")));
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        QVERIFY(keretbeGepel({"Text39", "H", "Text45", "11111", "MaskEdBox6", "20261203"}));
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        const QString shown = m_script->texts().join(QLatin1Char('|'));
        QVERIFY2(shown.contains(lum::data::kReadOnlyText), qPrintable(shown));
        QVERIFY2(!shown.contains(lum::sheet::kKetsegesZaras), qPrintable(shown));
        QCOMPARE(sor(DbFile::Lumdata, esetekSql()).value("e").toString(), elotte);
    }

    // A closing sheet stored while the patient had no open case closed
    // nothing: corrected with a closing typed, it closes none of his cases.
    void closingSheetThatClosedNothingCorrected()
    {
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.02."),
                      QStringLiteral("2026.11.02.")));
        QVERIFY(ujLap(QStringLiteral("AB10000002"), QStringLiteral("3"), QStringLiteral("2026.11.20."),
                      QStringLiteral("2026.11.16.")));
        QVERIFY(ujLap(QStringLiteral("AB10000003"), QStringLiteral("3"), QStringLiteral("2026.11.27."),
                      QStringLiteral("2026.11.26.")));
        const QString eset = QStringLiteral("SELECT * FROM TAPPENZ");
        const QVariantMap elotte = sor(DbFile::Lumdata, eset);
        QCOMPARE(elotte.value("Kkallveg").toString(), QStringLiteral("2026.11.16."));

        QVERIFY(betolt(QStringLiteral("AB10000003")));
        check({"Text39", "", "MaskEdBox6", kE});
        QTest::mouseClick(w().tappenz_command, Qt::LeftButton);
        settle();
        QVERIFY(keretbeGepel({"Text39", "H", "Text45", "11111", "MaskEdBox6", "20261126"}));
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 1);
        QCOMPARE(sor(DbFile::Lumdata, eset), elotte);
    }

    // An adult's opening sheet whose birth date is corrected to a child's:
    // the store asks for the parent as for a new sheet, and the case becomes
    // the parent's, never the child's own with himself as parent. Corrected
    // back to the adult's birth date, the case is his own again. The weekly
    // report names the insured person of each.
    void openingCorrectedAcrossTheTwelveYearLine()
    {
        using lum::sickpay::Step;
        const QString szulo = QStringLiteral("111111110");
        const QString eset = QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = 'AB10000001'");
        paciens(7, kTaj, QStringLiteral("Kovács János"));
        QVERIFY(ujLap(QStringLiteral("AB10000001"), QStringLiteral("1"), QStringLiteral("2026.11.02."),
                      QStringLiteral("2026.11.02.")));
        const QVariantMap elotte = sor(DbFile::Lumdata, eset);
        QCOMPARE(elotte.value("Eletkor").toInt(), 46);

        const auto tarol = [&](const QStringList &uzenetek) {
            m_script->clear();
            QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
            QCOMPARE(m_script->texts(), uzenetek);
        };
        QVERIFY(betolt(QStringLiteral("AB10000001")));
        QVERIFY(datumGepel(w().MaskEdBox4, QStringLiteral("20200101")));
        tarol({QStringLiteral("Kitöltetlen: SZÜLŐ NEVE!")});
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text46"));
        QVERIFY(w().SSFrame6->isVisible() && w().Text47->isVisible());
        check({"SSPanel91", "6", "Text46", "", "Text47", ""});
        QCOMPARE(sor(DbFile::Lumdata, eset), elotte);
        QVERIFY(lum::test::typeKeys(QStringLiteral("Kovács Anna")));
        tarol({QStringLiteral("Kitöltetlen: SZÜLŐ TAJ!")});
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text47"));
        QCOMPARE(sor(DbFile::Lumdata, eset), elotte);
        QVERIFY(lum::test::typeKeys(szulo));
        tarol({});
        QVariantMap t = sor(DbFile::Lumdata, eset);
        QCOMPARE(t.value("TTAJSZAM").toString(), szulo);
        QCOMPARE(t.value("Tbetnev").toString(), QStringLiteral("Kovács Anna"));
        QCOMPARE(t.value("Gyertaj").toString(), kTaj);
        QCOMPARE(t.value("Eletkor").toInt(), 6);
        QCOMPARE(t.value("Tszuldat").toString(), QStringLiteral("2020.01.01."));
        QCOMPARE(hetiJelentes(Step::Begun, QStringLiteral("2026.11.02.")),
                 QStringList{szulo + QLatin1Char('/') + kTaj + QStringLiteral(" 6 20261102")});

        // and back to the adult: his own case, no parent
        QVERIFY(betolt(QStringLiteral("AB10000001")));
        check({"Text46", "Kovács Anna", "Text47", szulo});
        QVERIFY(datumGepel(w().MaskEdBox4, QStringLiteral("19801103")));
        tarol({});
        t = sor(DbFile::Lumdata, eset);
        QCOMPARE(t.value("TTAJSZAM").toString(), kTaj);
        QCOMPARE(t.value("Tbetnev").toString(), QStringLiteral("Kovács János"));
        QCOMPARE(t.value("Gyertaj").toString(), QString());
        QCOMPARE(t.value("Eletkor").toInt(), 45); // on the sheet's date, the day before his birthday
        QCOMPARE(hetiJelentes(Step::Begun, QStringLiteral("2026.11.02.")),
                 QStringList{kTaj + QStringLiteral("/ 45 20261102")});
    }

    // A postcode that names two places: the patient's own town stays through
    // the load, the postcode field and the store; only a typed postcode proposes.
    void postcodeOfTwoPlacesKeepsTheTown()
    {
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('7311', 'Nyírmező'), "
                                           "('7311', 'Kisnyírmező'), ('7300', 'Kékfalva')"));
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        sql(DbFile::Lumdata, QStringLiteral("UPDATE Paciensek SET Irszam = '7311', City = 'Kisnyírmező'"));
        lap(alapLap(kAzonosito));
        beavatkozas();
        QVERIFY(betolt(kAzonosito));
        check({"Text5", "7311", "Text6", "Kisnyírmező"});
        // written again (as leaving the field does) it stays
        w().setText(w().Text5, QStringLiteral("7311"));
        check({"Text6", "Kisnyírmező"});
        lum::sheet::SheetRecord rec = w().record();
        QCOMPARE(int(lum::sheet::Adatlap_Tarol(rec, {}).eredmeny), int(lum::sheet::TarolasEredmeny::Tarolva));
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT City FROM Paciensek")).value("City").toString(),
                 QStringLiteral("Kisnyírmező"));
        // another postcode typed proposes its town; back to the patient's own, the town comes back
        QVERIFY(betolt(kAzonosito));
        w().setText(w().Text5, QStringLiteral("7300"));
        check({"Text6", "Kékfalva"});
        w().setText(w().Text5, QStringLiteral("7311"));
        check({"Text6", "Kisnyírmező"});
    }

    // Failures load nothing: no identifier, a sheet that is gone, a read that fails.
    void failedLoads()
    {
        QVERIFY(!lum::search::Adatlap_Betolt(QStringLiteral("   ")));
        QCOMPARE(m_script->last().text, QStringLiteral("Nincs kiválasztott beteg!"));
        QCOMPARE(m_script->last().title, QStringLiteral("Figyelmeztetés"));
        QVERIFY(!lumad::instance());

        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        lap(alapLap(QStringLiteral("AB10000001"), {{"EU_LAP", "1"}}));
        lap(alapLap(QStringLiteral("AB10000002")));
        QVERIFY(!lum::search::Adatlap_Betolt(QStringLiteral("AB10000009")));
        QVERIFY(m_script->last().text.startsWith(QStringLiteral("Az adatlap betöltése nem sikerült!")));
        QVERIFY(!lumad::instance());

        // an unreadable EU table: the whole load stops, nothing is shown
        sql(DbFile::Lumdata, QStringLiteral("ALTER TABLE EU_ADATL RENAME TO EU_ADATL_X"));
        const auto b = lum::search::lapBeolvas(QStringLiteral("AB10000001"));
        sql(DbFile::Lumdata, QStringLiteral("ALTER TABLE EU_ADATL_X RENAME TO EU_ADATL"));
        QVERIFY(!b.lap);
        QVERIFY(!b.hiba.isEmpty());

        // a window showing another sheet keeps it whole
        QVERIFY(betolt(QStringLiteral("AB10000002")));
        QVERIFY(!lum::search::Adatlap_Betolt(QStringLiteral("AB10000009")));
        QCOMPARE(w().text(w().SSPanel54), QStringLiteral("AB10000002"));
    }

    // Every sheet of the sample folder loads, each under its own identifier
    // and with its own TAJ.
    void sampleSheetsLoad()
    {
        lum::test::WorkFolder sample(lum::test::WorkFolder::Empty);
        lum::data::closeAll();
        QVERIFY(lum::data::initWorkingFolder(sample.path(), true).isEmpty());
        lum::data::setWorkingFolder(sample.path());
        QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT Azonosito, Szem_szam FROM BETEG"));
        int n = 0;
        while (q.next()) {
            const auto b = lum::search::lapBeolvas(q.value(0).toString());
            QVERIFY2(b.lap, qPrintable(b.hiba));
            QCOMPARE(b.lap->SSPanel54, q.value(0).toString());
            QCOMPARE(b.lap->Text15.trimmed(), q.value(1).toString().trimmed());
            QCOMPARE(b.lap->SSPanel55, QStringLiteral("Javítás"));
            ++n;
        }
        QVERIFY(n > 0);
    }

    // Loaded, changed and stored again: the same row, its report flags cleared.
    void correctionStored()
    {
        paciens(7, kTaj, QStringLiteral("Kovács Éva"));
        lap(alapLap(kAzonosito, {{"EU_LAP", "1"}}));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, BIZT_ORSZ, CS_NEV, KER_NEV, BIZT_SZAM) "
                                            "VALUES (?, 'AT', 'Huber', 'Anna', 'X1')"),
            {kAzonosito});
        beavatkozas();
        QVERIFY(betolt(kAzonosito));
        w().setText(w().Text14, QStringLiteral("77"));
        w().euSheet().Text55 = QStringLiteral("Huber-Meier");
        lum::sheet::SheetRecord rec = w().record();
        const auto valasz = lum::sheet::Adatlap_Tarol(rec, {});
        QCOMPARE(int(valasz.eredmeny), int(lum::sheet::TarolasEredmeny::Tarolva));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("BETEG")), 1);
        const QVariantMap s = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM BETEG"));
        QCOMPARE(s.value("Naplo").toInt(), 77);
        QCOMPARE(s.value("Floppy").toInt(), 0);
        QCOMPARE(s.value("Floppy2").toInt(), 0);
        QCOMPARE(s.value("PaciensID").toInt(), 7);
        QCOMPARE(s.value("Diag1").toString(), QStringLiteral("J0190"));
        QCOMPARE(s.value("F_ido").toString(), QStringLiteral("09:30:00"));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EU_ADATL")), 1);
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT CS_NEV FROM EU_ADATL")).value("CS_NEV").toString(),
                 QStringLiteral("Huber-Meier"));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("Paciensek")), 1);
    }
};

QTEST_MAIN(TestSearchLoad)
#include "tst_search_load.moc"
