// The sheet save: validation order and messages, the rows it writes with
// their encodings, correction mode, sick-pay cases, counters, the hooks after
// the commit, and a failure that leaves every table as it was.
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "sheet/interventions.h"
#include "sheet/save.h"
#include "sheet/sickpay.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/workfolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <functional>

using namespace lum::sheet;
using namespace lum::test::sheet;
using lum::data::DbFile;

namespace {

// The mask an empty date field holds; the save stores it as no value for the visit and referral
// dates, while the EU row keeps it as text.
const QString kEmptyDate = QStringLiteral("    .  .  .");
// Shown when the sheet's TAJ has no patient row; the answer decides whether a patient is created.
const QString kPatientQuestion =
    QStringLiteral("Ilyen TAJ számú beteg nincs a Páciens törzsben!\r\nKivánja most rögzíteni?");
// The last question of a new-sheet save; answering No sets bezar and leaves ujLap false.
const QString kDoneQuestion = QStringLiteral("Adatok eltárolása megtörtént!\r\nKíván új beteget rögzíteni?");

// The whole BETEG row of one sheet as a column-to-value map, for kAzonosito by default.
QVariantMap beteg(const QString &azonosito = kAzonosito)
{
    return sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM BETEG WHERE Azonosito = ?"), {azonosito});
}

// The sick-pay case whose TAZON is the identifier of the sheet that opened it; a later closing
// sheet updates this same row.
QVariantMap tappenz(const QString &tazon)
{
    return sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = ?"), {tazon});
}

// A single value from the Lumdata file, used for the counters and single patient fields.
QVariant egy(const QString &statement, const QVariantList &values = {})
{
    return lum::data::scalar(DbFile::Lumdata, statement, values);
}

// Every table the save writes, as text, to compare before and after.
QString allapot()
{
    QString out;
    for (const char *table : {"Paciensek", "Utolsok", "BETEG", "TAPPENZ", "EU_ADATL", "AZONOSIT", "DEFAULT"}) {
        // Rows are read in rowid order so the text is stable between calls; DEFAULT needs its
        // quotes because it is an SQL keyword.
        QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)));
        out += QLatin1String(table) + QLatin1Char(':');
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// A new sheet whose sick-pay frame the preparation filled for an opening.
SheetRecord nyitoLap(const QString &azonosito)
{
    // teljesLap supplies a sheet that passes the save's rules; only the sick-pay part is added
    // here.
    SheetRecord r = teljesLap();
    r.SSPanel54 = azonosito;
    r.SSPanel63 = azonosito;
    // Code 1 makes Tappenz_Eset prepare an opening: sickPayOpenAndClose expects Text38 501 and an
    // age of 46 from it.
    r.Text25 = QStringLiteral("1");
    // The frame is prepared before the fields below are set, so Tappenz_Eset does not overwrite
    // the kind, start date and doctor filled afterwards.
    Tappenz_Eset(r);
    r.Text40 = QStringLiteral("I");
    r.Text41 = QStringLiteral("8");
    r.MaskEdBox5 = QStringLiteral("2009.02.15.");
    r.Text43 = QStringLiteral("11111");
    return r;
}

const QString kChildTaj = QStringLiteral("000000000");
const QString kParentTaj = QStringLiteral("111111110");

// A child's sheet (born 2014.06.15.) that opens a case: its frame prepared
// on today's date and filled, the parent's name and TAJ too.
SheetRecord gyermekNyitoLap(const QString &kezdet)
{
    SheetRecord r = teljesLap();
    // The child's TAJ and birth date go in before the frame is prepared, so the age it counts is
    // the child's.
    r.Text15 = kChildTaj;
    r.MaskEdBox4 = QStringLiteral("2014.06.15.");
    r.Text25 = QStringLiteral("1");
    Tappenz_Eset(r);
    r.Text40 = QStringLiteral("I");
    r.Text41 = QStringLiteral("5");
    // The start date is a parameter so that each test can place it on its own clock day.
    r.MaskEdBox5 = kezdet;
    r.Text43 = QStringLiteral("11111");
    // The parent's name and TAJ are filled after the frame, which asks for them in a parent's
    // case.
    r.Text46 = QStringLiteral("Szülő Anna");
    r.Text47 = kParentTaj;
    return r;
}

} // namespace

// Qt Test case for Adatlap_Tarol and its helpers; Qt Test calls init before and cleanup after each
// test function, so each test starts with a fresh work folder, the fixed day 2026-12-14 and one
// intervention line under kAzonosito.
class TestSheetSave : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storesCompleteSheet();
    void encodings();
    void validationOrder();
    void validationPasses();
    void correctionSave();
    void correctionOfVanishedRow();
    void knownPatient();
    void newPatientIdentifier();
    void declinedPatient();
    void sickPayOpenAndClose();
    void sickPayRefusedOpening();
    void sickPayCorrectionOwnCase();
    void sickPayChild();
    void sickPayCorrectionKeepsTheCasesAge();
    void sickPayFrameFollowsTheSheet();
    void sickPayCorrectionOfAnOldOpening();
    void counters();
    void euRow();
    void afterCommit();
    void noticeOffer();
    void failureLeavesDatabases_data();
    void failureLeavesDatabases();

private:
    // Both are held by pointer so that init can create them anew and cleanup destroy them for each
    // test function.
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
};

void TestSheetSave::init()
{
    m_folder = std::make_unique<lum::test::WorkFolder>();
    // 10:00 on 2026-12-14 is the save day unless a test builds its own FixedClock; the ages and
    // dates expected below are counted from it.
    m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    alapadatok();
    // One intervention line under kAzonosito lets the fixture's full sheet pass the rule that
    // needs at least one.
    beavatkozas();
}

void TestSheetSave::cleanup()
{
    // The clock is released first and the folder last, the reverse of the order they were created
    // in.
    m_clock.reset();
    m_folder.reset();
}

void TestSheetSave::storesCompleteSheet()
{
    SheetRecord r = teljesLap();
    r.Text12 = QStringLiteral("B1");
    r.Text70 = QStringLiteral("54321");
    r.Text73 = QStringLiteral("IND");
    r.BeutaloKelte = QStringLiteral("2026.12.01.");
    r.Text10 = QStringLiteral("Kiss Mária");
    r.KGYSzam = QStringLiteral("K-1");
    r.KGYLe = QStringLiteral("2027.01.31.");
    r.Text19 = QStringLiteral("0R");
    // A comma decimal: TerReszlDij must come out as the number 1500.5.
    r.Text71 = QStringLiteral("1500,5");
    // A two-character accident code is split, so Baleset1 gets "1" and Baleset2 gets "6"; a
    // one-character code fills both, as encodings shows.
    r.Text20 = QStringLiteral("16");
    r.Text21 = QStringLiteral("2");
    r.Text22 = QStringLiteral("3");
    r.Text18 = QStringLiteral("1");
    r.Text23 = QStringLiteral("7");
    r.Text24 = QStringLiteral("2");
    r.Text26 = QStringLiteral("6");
    r.Text27 = QStringLiteral("1");
    r.Text28 = QStringLiteral("2");
    r.Text29 = QStringLiteral("12");
    r.Text30 = QStringLiteral("1");
    r.Text32 = QStringLiteral("I10");
    r.Text49 = QStringLiteral("első sor\r\nmásodik sor");
    // User field 1 is in use, so its text is stored trimmed as "12"; field 2 is not, so Text66 is
    // ignored and Felh2 is null.
    r.Text65 = QStringLiteral("  12 ");
    r.felhHasznalt = {true, false, false, false, false};
    r.Text66 = QStringLiteral("not in use");
    // The earlier sheet's correction data in Text1, Text2, MaskEdBox1 and Text3 land in Jav,
    // Er_azon, Edatum and Enaplo.
    r.Text1 = QStringLiteral("1");
    r.Text2 = QStringLiteral("0200");
    r.MaskEdBox1 = QStringLiteral("2026.11.30.");
    r.Text3 = QStringLiteral("17");
    r.Text74 = QStringLiteral("05");
    r.Text75 = QStringLiteral("01");
    r.VizDijOsszeg = QStringLiteral("600");
    r.Text72 = QStringLiteral("3");
    r.Text48 = QStringLiteral("20");

    lum::ui::Script script;
    // Yes to the patient question creates the patient; No to the last question closes the window
    // instead of starting a new sheet.
    script.answer(lum::ui::Yes).answer(lum::ui::No);
    const TarolasValasz v = Adatlap_Tarol(r, SaveContext{});
    // The enum is compared as an int so that QCOMPARE can print it.
    QCOMPARE(int(v.eredmeny), int(TarolasEredmeny::Tarolva));
    QCOMPARE(script.texts(), (QStringList{kPatientQuestion, kDoneQuestion}));
    QCOMPARE(script.shown()[0].title, QStringLiteral("Kérdés"));
    QCOMPARE(script.shown()[1].title, QStringLiteral("lumaren"));
    QCOMPARE(script.shown()[1].style, int(lum::ui::YesNo) | lum::ui::Question);
    QVERIFY(v.bezar);
    QVERIFY(!v.ujLap);
    // The fixture's last patient number is 41, so the new patient gets 41 + 1 = 42.
    QCOMPARE(v.paciensId, 42);

    const QVariantMap b = beteg();
    // F_ido 09:30:00 comes from the sheet's own time with seconds added, not from the 10:00 clock.
    const QList<QPair<const char *, QVariant>> expected{
        {"Azonosito", kAzonosito},   {"PaciensID", 42},
        {"Szakrend", "0100"},        {"Igenylo", "B1"},
        {"BeutaloKelte", "2026.12.01."}, {"Orvkod", "12345"},
        {"Naplo", 42},               {"Szem_szam", kTaj},
        {"F_datum", "2026.12.14."},  {"F_ido", "09:30:00"},
        {"Terites", "0R"},           {"Baleset1", "1"},
        {"Baleset2", "6"},           {"Ell_tip", "2"},
        {"Tova", "3"},               {"Labor", "1"},
        {"Rtg", "7"},                {"Ctmr", "2"},
        {"K_kep", "0"},              {"Fizio", "6"},
        {"Utkltg", "1"},             {"Recept", "2"},
        {"Gyogyseg", "12"},          {"Gyogyfurd", "1"},
        {"Felh1", "12"},             {"Felh2", QVariant()},
        {"Diag1", "J0190"},          {"Diag2", "I10"},
        {"Diag3", " "},              {"Diag5", " "},
        {"Jav", "1"},                {"Er_azon", "0200"},
        {"Edatum", "2026.11.30."},   {"Enaplo", "17"},
        {"Floppy", 0},               {"Floppy2", 0},
        {"NOTE", QStringLiteral("első sor\r\nmásodik sor")},
        {"EU_LAP", "0"},             {"BeutOrvos", "54321"},
        {"BeutIndok", "IND"},        {"TerReszlDij", 1500.5},
        {"ElszNyil", "20"},          {"Termen", "3"},
        {"VizitDij", "05"},          {"VizitdijFizMod", "01"},
        {"VizDijOsszeg", 600},       {"TIPUS", QVariant()},
    };
    // A null expectation needs a null column, doubles are compared as numbers, and everything else
    // as non-null text.
    for (const auto &[column, value] : expected) {
        const QVariant stored = b.value(QLatin1String(column));
        if (value.isNull())
            QVERIFY2(stored.isNull(), column);
        else if (value.typeId() == QMetaType::Double)
            QCOMPARE(stored.toDouble(), value.toDouble());
        else
            QVERIFY2(!stored.isNull() && stored.toString() == value.toString(),
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(column), stored.toString())));
    }

    const QVariantMap p = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM Paciensek"));
    QCOMPARE(p.value(QStringLiteral("ID")).toInt(), 42);
    QCOMPARE(p.value(QStringLiteral("TAJ")).toString(), kTaj);
    QCOMPARE(p.value(QStringLiteral("Neve")).toString(), QStringLiteral("Kovács János"));
    // Text10 is stored as the patient's Leanykori_neve.
    QCOMPARE(p.value(QStringLiteral("Leanykori_neve")).toString(), QStringLiteral("Kiss Mária"));
    QCOMPARE(p.value(QStringLiteral("KgyLe")).toString(), QStringLiteral("2027.01.31."));
    QCOMPARE(p.value(QStringLiteral("Szul_dat")).toString(), QStringLiteral("1980.11.03."));
    // The patient counter in Utolsok moves to the new ID.
    QCOMPARE(egy(QStringLiteral("SELECT UTPaciens FROM Utolsok")).toInt(), 42);
    // End_azon becomes the saved identifier, and the next preparation continues from it.
    QCOMPARE(egy(QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(), kAzonosito);
    // The unit had no DEFAULT row, so the save created one with the sheet's doctor and log number;
    // TN is 0 because no sick-pay case was written.
    const QVariantMap d = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM \"DEFAULT\""));
    QCOMPARE(d.value(QStringLiteral("SZAKREND")).toString(), QStringLiteral("0100"));
    QCOMPARE(d.value(QStringLiteral("ORVKOD")).toString(), QStringLiteral("12345"));
    QCOMPARE(d.value(QStringLiteral("NAPLO")).toInt(), 42);
    QCOMPARE(d.value(QStringLiteral("TN")).toInt(), 0);
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 0);
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EU_ADATL")), 0);
}

// The values stored for empty and special fields, one sheet per case.
void TestSheetSave::encodings()
{
    // One sheet per case, each with a single change and the column whose stored value is checked.
    struct Case {
        const char *name;
        std::function<void(SheetRecord &)> change;
        const char *column;
        QVariant expected; // null: no value
    };
    const QList<Case> cases{
        {"empty referral date", [](SheetRecord &) {}, "BeutaloKelte", QVariant()},
        {"empty doctor", [](SheetRecord &r) { r.Text13 = QStringLiteral("  "); }, "Orvkod", " "},
        {"empty note", [](SheetRecord &) {}, "NOTE", " "},
        {"empty referrer", [](SheetRecord &) {}, "Igenylo", " "},
        {"empty referral reason", [](SheetRecord &) {}, "BeutIndok", ""},
        {"empty referring doctor", [](SheetRecord &) {}, "BeutOrvos", " "},
        {"empty partial fee", [](SheetRecord &) {}, "TerReszlDij", 0.0},
        {"fee without decimals", [](SheetRecord &r) { r.Text71 = QStringLiteral("1500"); }, "TerReszlDij", 1500.0},
        {"one-character accident 1", [](SheetRecord &r) { r.Text20 = QStringLiteral("7"); }, "Baleset1", "7"},
        {"one-character accident 2", [](SheetRecord &r) { r.Text20 = QStringLiteral("7"); }, "Baleset2", "7"},
        {"EU flag trimmed", [](SheetRecord &r) { r.Text52 = QStringLiteral(" 0"); }, "EU_LAP", "0"},
        {"empty visit date", [](SheetRecord &r) { r.MaskEdBox2 = kEmptyDate; }, "F_datum", QVariant()},
        {"unit as typed", [](SheetRecord &r) { r.Text11 = QStringLiteral("0100 "); }, "Szakrend", "0100 "},
        {"log number as number", [](SheetRecord &r) { r.Text14 = QStringLiteral(" 0042"); }, "Naplo", 42},
        {"named empty user field", [](SheetRecord &r) { r.felhHasznalt[0] = true; r.Text65 = QStringLiteral(" "); },
         "Felh1", QVariant()},
        {"empty visit fee", [](SheetRecord &r) { r.VizDijOsszeg = QString(); }, "VizDijOsszeg", 0},
        {"empty correction data", [](SheetRecord &r) { r.Text3 = QString(); }, "Enaplo", " "},
    };
    lum::ui::Script script;
    // n is incremented before use, so the identifiers start at AB10000101 and rise by one, and
    // every case stores a separate sheet.
    int n = 100;
    for (const Case &c : cases) {
        SheetRecord r = teljesLap();
        // arg(n, 7, 10, '0') pads to seven digits, so 101 becomes 0000101.
        r.SSPanel54 = QStringLiteral("AB1%1").arg(++n, 7, 10, QLatin1Char('0'));
        // Each new identifier needs its own intervention line to pass the save's rules.
        beavatkozas(r.SSPanel54);
        c.change(r);
        QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
        const QVariant stored = beteg(r.SSPanel54).value(QLatin1String(c.column));
        if (c.expected.isNull())
            QVERIFY2(stored.isNull(), c.name);
        else if (c.expected.typeId() == QMetaType::Double)
            QVERIFY2(stored.toDouble() == c.expected.toDouble(), c.name);
        else
            QVERIFY2(!stored.isNull() && stored.toString() == c.expected.toString(),
                     qPrintable(QStringLiteral("%1: '%2'").arg(QLatin1String(c.name), stored.toString())));
    }
}

// Every rule in order: the first failing one shows its message and nothing is written.
void TestSheetSave::validationOrder()
{
    struct Case {
        // The title defaults to lumaren, the usual title of field messages, and focus to null;
        // focus is the member pointer the refusal must name.
        Case(const char *n, std::function<void(SheetRecord &)> c, const QString &m,
             const QString &t = QStringLiteral("lumaren"), QString SheetRecord::*f = nullptr)
            : name(n), change(std::move(c)), message(m), title(t), focus(f) {}
        const char *name;
        std::function<void(SheetRecord &)> change;
        QString message;
        QString title;
        QString SheetRecord::*focus; // the field that gets the focus
    };
    // The list follows the order in which the save checks its rules; cases that break two rules
    // show which one is checked first.
    const QList<Case> cases{
        {"postcode", [](SheetRecord &r) { r.Text5 = QStringLiteral("   "); },
         QStringLiteral("Lakcím-Város nincs kitöltve!"), QStringLiteral("lumaren"), &SheetRecord::Text5},
        {"unit before TAJ",
         [](SheetRecord &r) {
             // Both unit and TAJ are cleared, and the unit message proves the unit is checked
             // earlier.
             r.Text11.clear();
             r.Text15.clear();
         },
         QStringLiteral("Szakrendelés nincs kitöltve!"), QStringLiteral("lumaren"), &SheetRecord::Text11},
        {"TAJ", [](SheetRecord &r) { r.Text15 = QStringLiteral(" "); }, QStringLiteral("TAJ szám nincs kitöltve!"),
         QStringLiteral("lumaren"), &SheetRecord::Text15},
        {"log number", [](SheetRecord &r) { r.Text14.clear(); }, QStringLiteral("Hibás naplósorszám!"),
         QStringLiteral("lumaren"), &SheetRecord::Text14},
        {"log number no number", [](SheetRecord &r) { r.Text14 = QStringLiteral("4,2"); },
         QStringLiteral("Hibás naplósorszám!"), QStringLiteral("lumaren"), &SheetRecord::Text14},
        {"identifier type", [](SheetRecord &r) { r.Text16.clear(); }, QStringLiteral("Hibás azonosító típus!"),
         QStringLiteral("lumaren"), &SheetRecord::Text16},
        {"sex", [](SheetRecord &r) { r.Text17.clear(); }, QStringLiteral("Nincs kitöltve a beteg neme!"),
         QStringLiteral("lumaren"), &SheetRecord::Text17},
        {"birth date empty", [](SheetRecord &r) { r.MaskEdBox4 = kEmptyDate; },
         QStringLiteral("Születési dátum nincs kitöltve!"), QStringLiteral("lumaren"), &SheetRecord::MaskEdBox4},
        {"birth date 30 February", [](SheetRecord &r) { r.MaskEdBox4 = QStringLiteral("2023.02.30."); },
         QStringLiteral("Hibás a születési dátum, kérem javítsa!"), QStringLiteral("Hiba!"), &SheetRecord::MaskEdBox4},
        {"birth date with a blank", [](SheetRecord &r) { r.MaskEdBox4 = QStringLiteral("1980.1 .03."); },
         QStringLiteral("Hibás a születési dátum, kérem javítsa!"), QStringLiteral("Hiba!"), &SheetRecord::MaskEdBox4},
        {"payment category", [](SheetRecord &r) { r.Text19.clear(); },
         QStringLiteral("Térítési kategória nincs kitöltve!"), QStringLiteral("lumaren"), &SheetRecord::Text19},
        {"partial fee", [](SheetRecord &r) { r.Text19 = QStringLiteral("0R"); },
         QStringLiteral("Térítés részleges díja nincs kitöltve!"), QStringLiteral("lumaren"), &SheetRecord::Text71},
        {"partial fee no number",
         [](SheetRecord &r) {
             // Category 0R needs a partial fee, and two commas are no number, so the fee is
             // refused as wrong rather than as missing.
             r.Text19 = QStringLiteral("0R");
             r.Text71 = QStringLiteral(",,");
         },
         QStringLiteral("Hibás a térítés részleges díja!"), QStringLiteral("lumaren"), &SheetRecord::Text71},
        {"accident", [](SheetRecord &r) { r.Text20.clear(); }, QStringLiteral("Baleset mező nincs kitöltve!"),
         QStringLiteral("lumaren"), &SheetRecord::Text20},
        {"visit type", [](SheetRecord &r) { r.Text21.clear(); }, QStringLiteral("Ellátás típusa nincs kitöltve!"),
         QStringLiteral("lumaren"), &SheetRecord::Text21},
        {"onward referral", [](SheetRecord &r) { r.Text22.clear(); }, QStringLiteral("Továbbküldés nincs kitöltve!"),
         QStringLiteral("lumaren"), &SheetRecord::Text22},
        {"name", [](SheetRecord &r) { r.Text4.clear(); }, QStringLiteral("Beteg neve nincs kitöltve!"),
         QStringLiteral("lumaren"), &SheetRecord::Text4},
        {"mother", [](SheetRecord &r) { r.Text9.clear(); }, QStringLiteral("Anyja neve nincs kitöltve!"),
         QStringLiteral("lumaren"), &SheetRecord::Text9},
        {"citizenship", [](SheetRecord &r) { r.Text8.clear(); }, QStringLiteral("Állampolgárság nincs kitöltve!"),
         QStringLiteral("lumaren"), &SheetRecord::Text8},
        {"empty time", [](SheetRecord &r) { r.MaskEdBox3 = QStringLiteral("  :  "); },
         QStringLiteral("Nem megfelelő az ellátási idő!"), QStringLiteral("lumaren"), &SheetRecord::MaskEdBox3},
        {"short time", [](SheetRecord &r) { r.MaskEdBox3 = QStringLiteral(" 9:30"); },
         QStringLiteral("Nem megfelelő az ellátási idő!"), QStringLiteral("lumaren"), &SheetRecord::MaskEdBox3},
        {"no time of day", [](SheetRecord &r) { r.MaskEdBox3 = QStringLiteral("25:70"); },
         QStringLiteral("Nem megfelelő az ellátási idő!"), QStringLiteral("lumaren"), &SheetRecord::MaskEdBox3},
        {"minutes 60", [](SheetRecord &r) { r.MaskEdBox3 = QStringLiteral("23:60"); },
         QStringLiteral("Nem megfelelő az ellátási idő!"), QStringLiteral("lumaren"), &SheetRecord::MaskEdBox3},
        {"blank in time", [](SheetRecord &r) { r.MaskEdBox3 = QStringLiteral("9 :30"); },
         QStringLiteral("Nem megfelelő az ellátási idő!"), QStringLiteral("lumaren"), &SheetRecord::MaskEdBox3},
        {"no intervention", [](SheetRecord &r) { r.SSPanel54 = QStringLiteral("AB10000099"); },
         QStringLiteral("Minimum egy Oeno kitöltése kötelező!"), QStringLiteral("lumaren"), &SheetRecord::Text36},
        {"EU sheet",
         [](SheetRecord &r) {
             // The EU flag is on but the EU data is not complete, so the EU check refuses and
             // focuses Text52.
             r.Text52 = QStringLiteral("1");
             r.eu.Text53 = QStringLiteral("DE");
             r.eu.Text56 = QStringLiteral("Hans");
             r.eu.Text57 = QStringLiteral("X1");
         },
         QStringLiteral("Eu lap kitöltése helytelen!"), QStringLiteral("lumaren"), &SheetRecord::Text52},
        {"sick-pay log number",
         [](SheetRecord &r) {
             // A sick-pay opening with a date but a log number that is not numeric; the sick-pay
             // rules use the title Hiba.
             r.Text25 = QStringLiteral("1");
             r.MaskEdBox5 = QStringLiteral("2026.12.14.");
             r.Text38 = QStringLiteral("x");
         },
         QStringLiteral("Hibás a táppénzes naplósorszám!"), QStringLiteral("Hiba"), &SheetRecord::Text38},
        {"sick-pay first day",
         [](SheetRecord &r) {
             // Code 2 with a numeric log number, but the start date is left as the fixture's sheet
             // has it, which this rule refuses, focusing MaskEdBox5.
             r.Text25 = QStringLiteral("2");
             r.Text38 = QStringLiteral("7");
         },
         QStringLiteral("Hibás a keresőképtelenség kezdő dátuma!"), QStringLiteral("Hiba"), &SheetRecord::MaskEdBox5},
    };
    lum::ui::Script script;
    // The state before the loop must still hold after every refused save.
    const QString before = allapot();
    for (const Case &c : cases) {
        // Messages are cleared for each case, so each case shows exactly its own message.
        script.clear();
        SheetRecord r = teljesLap();
        c.change(r);
        const TarolasValasz v = Adatlap_Tarol(r, SaveContext{});
        // Each case must be refused and show one Critical message with the expected text and
        // title, and its refusal must name the field to focus.
        QVERIFY2(v.eredmeny == TarolasEredmeny::Elutasitva, c.name);
        QVERIFY2(script.texts() == QStringList{c.message}, qPrintable(QLatin1String(c.name) + QLatin1Char(':') + script.texts().join(QLatin1Char('|'))));
        QVERIFY2(script.last().title == c.title, c.name);
        QVERIFY2(script.last().icon() == lum::ui::Critical, c.name);
        QVERIFY2(v.elutasitas && v.elutasitas->mezo == c.focus, c.name);
    }
    QCOMPARE(allapot(), before);
}

// Values that look odd but pass the save's own rules.
void TestSheetSave::validationPasses()
{
    const QList<std::function<void(SheetRecord &)>> passing{
        [](SheetRecord &r) { r.Text15 = QStringLiteral("123456789"); },          // wrong check digit
        [](SheetRecord &r) { r.Text71.clear(); r.Text19 = QStringLiteral("01"); }, // no partial fee needed
        [](SheetRecord &r) { r.Text52 = QStringLiteral("0"); },                    // EU window not read
        [](SheetRecord &r) { r.Text52 = QString(); },
        [](SheetRecord &r) { r.MaskEdBox3 = QStringLiteral("00:00"); },
        [](SheetRecord &r) { r.MaskEdBox3 = QStringLiteral("23:59"); },
        [](SheetRecord &r) { r.Text25 = QStringLiteral("6"); },                    // no sick-pay case
        [](SheetRecord &r) { r.Text25 = QStringLiteral("3"); },                    // nothing to close
    };
    for (const auto &change : passing) {
        SheetRecord r = teljesLap();
        change(r);
        // Adatlap_Ellenoriz is called on its own, without a save; an empty result means no rule
        // refused.
        const auto refusal = Adatlap_Ellenoriz(r);
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->message) : "");
    }
}

void TestSheetSave::correctionSave()
{
    lum::ui::Script script;
    SheetRecord r = teljesLap();
    // The first save stores the sheet as new, creating its BETEG row and advancing the counters.
    Adatlap_Tarol(r, SaveContext{});
    // Setting the flags and moving NAPLO to 77 makes the correction's effect on each visible.
    sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Floppy = 1, Floppy2 = 1"));
    sql(DbFile::Lumdata, QStringLiteral("UPDATE \"DEFAULT\" SET NAPLO = 77"));
    // End_azon after the first save, compared again after the correction.
    const QString endAzon = egy(QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString();

    // Setting SSPanel55 turns the next save into a correction of the stored sheet.
    r.SSPanel55 = QStringLiteral("Javítás");
    r.MaskEdBox2 = kEmptyDate;            // keeps the stored visit date
    r.Text12 = QStringLiteral("B9");
    r.Text9 = QStringLiteral("Új Anya");
    // The sheet's log number 43 is stored on the BETEG row, but the DEFAULT row must keep its 77.
    r.Text14 = QStringLiteral("43");
    script.clear();
    const TarolasValasz v = Adatlap_Tarol(r, SaveContext{});
    QCOMPARE(int(v.eredmeny), int(TarolasEredmeny::Tarolva));
    QCOMPARE(script.shown().size(), 0); // no message at all
    // After a correction bezar is false.
    QVERIFY(!v.bezar);
    // There is still one BETEG row: the correction updated the row rather than adding one.
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("BETEG")), 1);
    const QVariantMap b = beteg();
    // Both flags are cleared, so the corrected sheet counts as changed again.
    QCOMPARE(b.value(QStringLiteral("Floppy")).toInt(), 0);
    QCOMPARE(b.value(QStringLiteral("Floppy2")).toInt(), 0);
    QCOMPARE(b.value(QStringLiteral("F_datum")).toString(), QStringLiteral("2026.12.14."));
    QCOMPARE(b.value(QStringLiteral("Igenylo")).toString(), QStringLiteral("B9"));
    QCOMPARE(b.value(QStringLiteral("Naplo")).toInt(), 43);
    // The patient row is updated with the corrected mother's name.
    QCOMPARE(egy(QStringLiteral("SELECT Anyja_neve FROM Paciensek")).toString(), QStringLiteral("Új Anya"));
    // the counters are left alone
    QCOMPARE(egy(QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(), endAzon);
    QCOMPARE(egy(QStringLiteral("SELECT NAPLO FROM \"DEFAULT\"")).toInt(), 77);
}

void TestSheetSave::correctionOfVanishedRow()
{
    lum::ui::Script script;
    SheetRecord r = teljesLap();
    // Blanks around the correction text still mean correction mode.
    r.SSPanel55 = QStringLiteral(" Javítás ");
    // No BETEG row exists under the identifier, yet the correction stores the sheet instead of
    // failing.
    QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    QCOMPARE(beteg().value(QStringLiteral("Azonosito")).toString(), kAzonosito);
    // The counter stays at the fixture's AB10000041 although a row was inserted, so a correction
    // does not advance End_azon.
    QCOMPARE(egy(QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(), QStringLiteral("AB10000041"));
}

void TestSheetSave::knownPatient()
{
    // Two patients share the sheet's TAJ; the save must pick ID 7, the earlier row by rowid.
    sql(DbFile::Lumdata,
        QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                       "Leanykori_neve, KgySzam, KgyLe, Azon_tipus, Nem, Szul_dat) VALUES (7, ?, 'Kovács János  ', "
                       "'1111', 'Budapest', 'Fő utca 2.', 'HUN', 'Nagy Mária', 'Régi', NULL, '    .  .  .', '1', '1', "
                       "'1980.11.03.')"),
        {kTaj});
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (8, ?, 'Második')"), {kTaj});
    lum::ui::Script script;
    SheetRecord r = teljesLap();
    // The changed address must reach patient 7's row.
    r.Text7 = QStringLiteral("Fő utca 3.");
    const TarolasValasz v = Adatlap_Tarol(r, SaveContext{});
    // The first matching row, patient 7, is returned.
    QCOMPARE(v.paciensId, 7);
    QCOMPARE(script.texts(), QStringList{kDoneQuestion}); // no patient question
    const QVariantMap p = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM Paciensek WHERE ID = 7"));
    QCOMPARE(p.value(QStringLiteral("Neve")).toString(), QStringLiteral("Kovács János  ")); // trailing blanks only: untouched
    QCOMPARE(p.value(QStringLiteral("Cim")).toString(), QStringLiteral("Fő utca 3."));
    QCOMPARE(p.value(QStringLiteral("Leanykori_neve")).toString(), QString()); // cleared
    QVERIFY(!p.value(QStringLiteral("Leanykori_neve")).isNull());             // to the empty text
    QVERIFY(!p.value(QStringLiteral("KgySzam")).isNull());                    // null gets the field's text
    // The second patient with the same TAJ is left untouched.
    QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT Neve FROM Paciensek WHERE ID = 8")).value(QStringLiteral("Neve")).toString(),
             QStringLiteral("Második"));
    // A known patient does not advance the patient counter, which stays at 41.
    QCOMPARE(egy(QStringLiteral("SELECT UTPaciens FROM Utolsok")).toInt(), 41);
    QCOMPARE(beteg().value(QStringLiteral("PaciensID")).toInt(), 7);
}

// A new patient never gets an identifier that a stored patient holds.
void TestSheetSave::newPatientIdentifier()
{
    // A stored patient with ID 100 is above the counter's 41, so the new ID must be 100 + 1 = 101
    // rather than 42.
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (100, '000000000', 'Más')"));
    lum::ui::Script script;
    SheetRecord r = teljesLap();
    QCOMPARE(Adatlap_Tarol(r, SaveContext{}).paciensId, 101);
    // Utolsok takes the ID that was actually issued.
    QCOMPARE(egy(QStringLiteral("SELECT UTPaciens FROM Utolsok")).toInt(), 101);
    QCOMPARE(egy(QStringLiteral("SELECT COUNT(*) FROM Paciensek WHERE ID = 101 AND TAJ = ?"), {kTaj}).toInt(), 1);
}

void TestSheetSave::declinedPatient()
{
    lum::ui::Script script;
    // No to the patient question: the sheet is stored without a patient.
    script.answer(lum::ui::No);
    QStringList akvo;
    SaveContext ctx;
    // akvoSzink records the TAJ it was called with.
    ctx.hooks.akvoSzink = [&](const QString &taj, const SheetRecord &) { akvo << taj; };
    SheetRecord r = teljesLap();
    const TarolasValasz v = Adatlap_Tarol(r, ctx);
    QCOMPARE(int(v.eredmeny), int(TarolasEredmeny::Tarolva));
    // PaciensID 0 marks a sheet without a patient, and the patient counter stays at 41.
    QCOMPARE(v.paciensId, 0);
    QCOMPARE(beteg().value(QStringLiteral("PaciensID")).toInt(), 0);
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("Paciensek")), 0);
    QCOMPARE(egy(QStringLiteral("SELECT UTPaciens FROM Utolsok")).toInt(), 41);
    QCOMPARE(akvo, QStringList{kTaj}); // called also after No
}

void TestSheetSave::sickPayOpenAndClose()
{
    lum::ui::Script script;
    SheetRecord r = nyitoLap(kAzonosito);
    QCOMPARE(r.Text38, QStringLiteral("501")); // Tp_naplo + 1
    // Born 1980.11.03. with the birthday already passed by 2026.12.14., so 2026 - 1980 = 46.
    QCOMPARE(r.SSPanel91, QStringLiteral("46"));
    QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    QVariantMap t = tappenz(kAzonosito);
    QCOMPARE(t.value(QStringLiteral("TTAJSZAM")).toString(), kTaj);
    QCOMPARE(t.value(QStringLiteral("Tbetnev")).toString(), QStringLiteral("Kovács János"));
    // An adult's own case has no child TAJ.
    QCOMPARE(t.value(QStringLiteral("Gyertaj")).toString(), QString());
    QCOMPARE(t.value(QStringLiteral("Tszuldat")).toString(), QStringLiteral("1980.11.03."));
    QCOMPARE(t.value(QStringLiteral("Tdiag")).toString(), QStringLiteral("J0190"));
    QCOMPARE(t.value(QStringLiteral("Tszakrend")).toString(), QStringLiteral("0100"));
    QCOMPARE(t.value(QStringLiteral("Tnaploszam")).toInt(), 501);
    QCOMPARE(t.value(QStringLiteral("Eletkor")).toInt(), 46); // born 1980.11.03., saved 2026.12.14.
    QCOMPARE(t.value(QStringLiteral("Kkallkezd")).toString(), QStringLiteral("2009.02.15."));
    // Thet is derived from the start date 2009.02.15.; the end date 2009.03.02. gives Thetveg 0910
    // further down.
    QCOMPARE(t.value(QStringLiteral("Thet")).toString(), QStringLiteral("0907"));
    QCOMPARE(t.value(QStringLiteral("ELOZONAPLO")).toInt(), 0);
    QCOMPARE(t.value(QStringLiteral("Jav")).toString(), QStringLiteral("0"));
    QCOMPARE(t.value(QStringLiteral("Trl")).toString(), QStringLiteral("0"));
    QCOMPARE(t.value(QStringLiteral("Atv")).toString(), QStringLiteral("0"));
    QCOMPARE(t.value(QStringLiteral("Felvmod")).toString(), QStringLiteral("I"));
    QCOMPARE(t.value(QStringLiteral("Tapjell")).toString(), QStringLiteral("8"));
    // A null Megszmod marks the case as open; the closing below fills it.
    QVERIFY(t.value(QStringLiteral("Megszmod")).isNull());
    // the opened case advances the workstation's sick-pay log number;
    // the unit's new DEFAULT row takes it as its base
    QCOMPARE(egy(QStringLiteral("SELECT Tp_naplo FROM AZONOSIT")).toInt(), 501);
    QCOMPARE(egy(QStringLiteral("SELECT TN FROM \"DEFAULT\"")).toInt(), 501);

    // the next sheet closes it
    const QString second = QStringLiteral("AB10000043");
    beavatkozas(second);
    SheetRecord c = teljesLap();
    c.SSPanel54 = second;
    // Code 3 closes the patient's open case.
    c.Text25 = QStringLiteral("3");
    const TappenzElokeszites prep = Tappenz_Eset(c);
    QCOMPARE(int(prep.mod), int(TappenzElokeszites::Zaras));
    QVERIFY(!prep.hiba);
    // Tappenz_Eset points SSPanel63 at the opening sheet's identifier and reuses its log number
    // 501, so the save updates that case's row.
    QCOMPARE(c.SSPanel63, kAzonosito);
    QCOMPARE(c.Text38, QStringLiteral("501"));
    c.Text39 = QStringLiteral("K");
    c.MaskEdBox6 = QStringLiteral("2009.03.02.");
    c.Text45 = QStringLiteral("22222");
    QCOMPARE(int(Adatlap_Tarol(c, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    t = tappenz(kAzonosito);
    QCOMPARE(t.value(QStringLiteral("Megszmod")).toString(), QStringLiteral("K"));
    QCOMPARE(t.value(QStringLiteral("Kkallveg")).toString(), QStringLiteral("2009.03.02."));
    QCOMPARE(t.value(QStringLiteral("Zaroorvkod")).toString(), QStringLiteral("22222"));
    QCOMPARE(t.value(QStringLiteral("Thetveg")).toString(), QStringLiteral("0910"));
    // The closing adds no row.
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 1);
    // The closing sheet's own BETEG row stores code 3 in K_kep.
    QCOMPARE(beteg(second).value(QStringLiteral("K_kep")).toString(), QStringLiteral("3"));

    // nothing open any more: a closing is refused and the save writes no case
    script.clear();
    SheetRecord d = teljesLap();
    d.Text25 = QStringLiteral("4");
    QVERIFY(Tappenz_Eset(d).hiba);
    QCOMPARE(script.texts(), QStringList{QStringLiteral("Ez az eset nem zárható le, mert nem került még kiírásra!")});
    QCOMPARE(d.Text38, QStringLiteral("502")); // the unit's proposal, DEFAULT.TN + 1
}

void TestSheetSave::sickPayRefusedOpening()
{
    lum::ui::Script script;
    SheetRecord r = nyitoLap(kAzonosito);
    Adatlap_Tarol(r, SaveContext{});
    const QString second = QStringLiteral("AB10000043");
    beavatkozas(second);
    script.clear();
    SheetRecord s = teljesLap();
    s.SSPanel54 = second;
    // Code 2 opens a case, but one is already open under this TAJ, so the preparation is refused.
    s.Text25 = QStringLiteral("2");
    QVERIFY(Tappenz_Eset(s).hiba);
    QCOMPARE(script.texts(), QStringList{QStringLiteral("A páciens táppénzes állománya már nyitott!")});
    // The sheet is filled and saved anyway: the save stores it but writes no second case and
    // leaves Tp_naplo at 501.
    s.Text38 = QStringLiteral("600");
    s.MaskEdBox5 = QStringLiteral("2026.12.14.");
    QCOMPARE(int(Adatlap_Tarol(s, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 1); // no second open case
    QCOMPARE(egy(QStringLiteral("SELECT Tp_naplo FROM AZONOSIT")).toInt(), 501);
    // The second sheet itself is stored.
    QVERIFY(!beteg(second).isEmpty());
}

// Correcting the sheet that opened the case edits that case; its own open
// case is no refusal.
void TestSheetSave::sickPayCorrectionOwnCase()
{
    lum::ui::Script script;
    SheetRecord r = nyitoLap(kAzonosito);
    Adatlap_Tarol(r, SaveContext{});
    script.clear();
    // The opening sheet is now corrected.
    r.SSPanel55 = QStringLiteral("Javítás");
    const TappenzElokeszites prep = Tappenz_Eset(r);
    QVERIFY(!prep.hiba);
    // javitasMezok is set, and the stored case's values are loaded into the frame.
    QVERIFY(prep.javitasMezok);
    QCOMPARE(r.Text40, QStringLiteral("I")); // the stored case's values are shown again
    QCOMPARE(r.MaskEdBox5, QStringLiteral("2009.02.15."));
    // Text41 becomes Tapjell and Text51 becomes Trl, both written to the same case row.
    r.Text41 = QStringLiteral("4");
    r.Text51 = QStringLiteral("1");
    QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    // The correction shows no message.
    QCOMPARE(script.shown().size(), 0);
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 1);
    const QVariantMap t = tappenz(kAzonosito);
    QCOMPARE(t.value(QStringLiteral("Tapjell")).toString(), QStringLiteral("4"));
    QCOMPARE(t.value(QStringLiteral("Trl")).toString(), QStringLiteral("1"));
    QCOMPARE(egy(QStringLiteral("SELECT Tp_naplo FROM AZONOSIT")).toInt(), 501); // no new case
    // a deleted case is no open case any more
    QVERIFY(!nyitottEset(kTaj));
}

void TestSheetSave::sickPayChild()
{
    const QString childTaj = kChildTaj;
    const QString parentTaj = kParentTaj;
    lum::ui::Script script;
    // Each step is a save day and whether the case should be the parent's.
    struct Step {
        QDate today;
        bool parent;
    };
    // born 15 June 2014: 11 on 14 June 2025, 12 on 15 June 2026
    for (const Step &step : {Step{QDate(2025, 6, 14), true}, Step{QDate(2026, 6, 15), false}}) {
        // A fresh folder, base data and line for each step keep the two saves apart.
        lum::test::WorkFolder wf;
        alapadatok();
        beavatkozas();
        // The step's clock decides the age; the start date is 2025.06.14. in both steps.
        lum::clock::FixedClock clock(QDateTime(step.today, QTime(8, 0)));
        SheetRecord r = gyermekNyitoLap(QStringLiteral("2025.06.14."));
        // Under twelve the case is the parent's: on 2025-06-14 the child is 10, while on
        // 2026-06-15, the twelfth birthday itself, the child already counts as 12.
        QCOMPARE(szuloEset(r), step.parent);
        QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
        const QVariantMap t = tappenz(kAzonosito);
        if (step.parent) {
            // A parent's case is stored under the parent's TAJ and name, with the child's TAJ in
            // Gyertaj.
            QCOMPARE(t.value(QStringLiteral("TTAJSZAM")).toString(), parentTaj);
            QCOMPARE(t.value(QStringLiteral("Tbetnev")).toString(), QStringLiteral("Szülő Anna"));
            QCOMPARE(t.value(QStringLiteral("Gyertaj")).toString(), childTaj);
            QCOMPARE(t.value(QStringLiteral("Eletkor")).toInt(), 10);
            // The preparation also copied the child's TAJ into Text42.
            QCOMPARE(r.Text42, childTaj);
            // found from the child's sheets and from the parent's own
            QVERIFY(nyitottEset(childTaj));
            QVERIFY(nyitottEset(parentTaj));
        } else {
            // From twelve on the case is the child's own, with no Gyertaj.
            QCOMPARE(t.value(QStringLiteral("TTAJSZAM")).toString(), childTaj);
            QCOMPARE(t.value(QStringLiteral("Gyertaj")).toString(), QString());
            QCOMPARE(t.value(QStringLiteral("Eletkor")).toInt(), 12);
        }
    }
}

// A child's case corrected after the child's twelfth birthday stays the
// parent's: a correction takes the age stored with the case, and changes only
// what was corrected.
void TestSheetSave::sickPayCorrectionKeepsTheCasesAge()
{
    const QString childTaj = kChildTaj;
    const QString parentTaj = kParentTaj;
    lum::ui::Script script;
    SheetRecord r;
    {
        // This clock covers only the block: on 2026-06-10 the child, born 2014-06-15, is still 11.
        lum::clock::FixedClock sheetDay(QDateTime(QDate(2026, 6, 10), QTime(9, 0)));
        r = gyermekNyitoLap(QStringLiteral("2026.06.10."));
        QCOMPARE(r.SSPanel91, QStringLiteral("11"));
        // The sheet's own date is used later, when a corrected birth date counts the age again.
        r.MaskEdBox2 = QStringLiteral("2026.06.10.");
        QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    }
    // The case row as first stored, compared whole after each correction.
    const QVariantMap stored = tappenz(kAzonosito);
    QCOMPARE(stored.value(QStringLiteral("TTAJSZAM")).toString(), parentTaj);
    QCOMPARE(stored.value(QStringLiteral("Gyertaj")).toString(), childTaj);
    QCOMPARE(stored.value(QStringLiteral("Eletkor")).toInt(), 11);

    // From here the clock is past the twelfth birthday, so counting by the clock would give 12.
    lum::clock::FixedClock afterBirthday(QDateTime(QDate(2026, 6, 20), QTime(9, 0)));
    // kJavitas switches the saves below to correction mode.
    r.SSPanel55 = kJavitas;
    script.clear();
    QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    // The correction changed nothing on the sheet, so the case row is identical.
    QCOMPARE(tappenz(kAzonosito), stored);
    // the code field passed again prepares the frame with the case's own age
    const TappenzElokeszites prep = Tappenz_Eset(r);
    QVERIFY(!prep.hiba);
    QVERIFY(prep.szuloMezok);
    // The frame's age comes from the case, 11, not from the clock.
    QCOMPARE(r.SSPanel91, QStringLiteral("11"));
    QCOMPARE(r.Text47, parentTaj);
    QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    QCOMPARE(tappenz(kAzonosito), stored);
    // None of these correction saves shows a message.
    QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(QLatin1Char('|'))));

    // A corrected birth date counts the age again, on the sheet's own date.
    struct Step {
        const char *birth;
        int age;
        bool parents;
    };
    // Counted on the sheet date 2026.06.10.: born 2014.06.12., the birthday is two days away, so
    // age 11 and a parent's case; born 2014.06.09., the birthday has passed, so age 12 and the
    // child's own case under the patient's name.
    for (const Step step : {Step{"2014.06.12.", 11, true}, Step{"2014.06.09.", 12, false}}) {
        r.MaskEdBox4 = QString::fromLatin1(step.birth);
        QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
        const QVariantMap t = tappenz(kAzonosito);
        QCOMPARE(t.value(QStringLiteral("Tszuldat")).toString(), QString::fromLatin1(step.birth));
        QCOMPARE(t.value(QStringLiteral("Eletkor")).toInt(), step.age);
        QCOMPARE(t.value(QStringLiteral("TTAJSZAM")).toString(), step.parents ? parentTaj : childTaj);
        QCOMPARE(t.value(QStringLiteral("Tbetnev")).toString(),
                 step.parents ? QStringLiteral("Szülő Anna") : QStringLiteral("Kovács János"));
        QCOMPARE(t.value(QStringLiteral("Gyertaj")).toString(), step.parents ? childTaj : QString());
    }
    // Every correction rewrote the same single row.
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 1);
}

// The sheet changed after its sick-pay frame was filled: the save fills the
// frame again, so the case is stored for the person and the age the sheet
// now names, and a parent's case never without the parent.
void TestSheetSave::sickPayFrameFollowsTheSheet()
{
    // The same TAJ as kParentTaj, written out here.
    const QString parentTaj = QStringLiteral("111111110");
    lum::ui::Script script;
    SheetRecord r = nyitoLap(kAzonosito); // an adult: the parent's fields not asked for
    QCOMPARE(r.SSPanel91, QStringLiteral("46"));
    // The birth date changes after the frame was filled: born 2020.01.01., the patient is 6 on
    // 2026.12.14., so the case becomes a parent's.
    r.MaskEdBox4 = QStringLiteral("2020.01.01.");
    const QString before = allapot();
    // Each pass expects one refusal and then fills the field it named, so the next pass meets the
    // next rule: the parent's name first, then the parent's TAJ.
    for (const auto &[message, field] : {std::pair{QStringLiteral("Kitöltetlen: SZÜLŐ NEVE!"), &SheetRecord::Text46},
                                         std::pair{QStringLiteral("Kitöltetlen: SZÜLŐ TAJ!"), &SheetRecord::Text47}}) {
        script.clear();
        const TarolasValasz v = Adatlap_Tarol(r, SaveContext{});
        QCOMPARE(int(v.eredmeny), int(TarolasEredmeny::Elutasitva));
        QCOMPARE(script.texts(), QStringList{message});
        QCOMPARE(script.last().title, QStringLiteral("Hiba"));
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));
        QVERIFY(v.elutasitas && v.elutasitas->mezo == field);
        // The refused save leaves every table as it was.
        QCOMPARE(allapot(), before);
        QCOMPARE(r.SSPanel91, QStringLiteral("6")); // a parent's case now
        // The refilled frame also copies the new birth date into SSPanel88.
        QCOMPARE(r.SSPanel88, QStringLiteral("2020.01.01."));
        // what the frame held stays
        QCOMPARE(r.Text40, QStringLiteral("I"));
        QCOMPARE(r.MaskEdBox5, QStringLiteral("2009.02.15."));
        QCOMPARE(r.Text38, QStringLiteral("501"));
        // The member-pointer assignment fills whichever field this pass was about.
        r.*field = field == &SheetRecord::Text46 ? QStringLiteral("Kovács Anna") : parentTaj;
    }
    script.clear();
    // With both parent fields filled, the case is stored as the parent's and the patient's TAJ
    // goes to Gyertaj.
    QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    QVariantMap t = tappenz(kAzonosito);
    QCOMPARE(t.value(QStringLiteral("TTAJSZAM")).toString(), parentTaj);
    QCOMPARE(t.value(QStringLiteral("Tbetnev")).toString(), QStringLiteral("Kovács Anna"));
    QCOMPARE(t.value(QStringLiteral("Gyertaj")).toString(), kTaj);
    QCOMPARE(t.value(QStringLiteral("Eletkor")).toInt(), 6);
    QCOMPARE(t.value(QStringLiteral("Tszuldat")).toString(), QStringLiteral("2020.01.01."));
    QCOMPARE(t.value(QStringLiteral("Felvmod")).toString(), QStringLiteral("I"));

    // The other way round, with a name typed after the frame was filled: the
    // patient's own case under the new name.
    const QString second = QStringLiteral("AB10000043");
    beavatkozas(second);
    SheetRecord c = teljesLap();
    c.SSPanel54 = c.SSPanel63 = second;
    // The second sheet starts as a child's case, so the frame asks for the parent's fields.
    c.Text15 = QStringLiteral("000000000");
    c.MaskEdBox4 = QStringLiteral("2020.01.01.");
    c.Text25 = QStringLiteral("2");
    QVERIFY(Tappenz_Eset(c).szuloMezok);
    c.Text40 = QStringLiteral("A");
    c.Text41 = QStringLiteral("1");
    c.MaskEdBox5 = QStringLiteral("2026.12.14.");
    c.Text43 = QStringLiteral("11111");
    c.Text46 = QStringLiteral("Kovács Anna");
    c.Text47 = parentTaj;
    // The birth date and the name change after the frame: the save refills it for a 46-year-old
    // under the new name, and the parent fields play no part.
    c.MaskEdBox4 = QStringLiteral("1980.11.03.");
    c.Text4 = QStringLiteral("Kovács Jenő");
    QCOMPARE(int(Adatlap_Tarol(c, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    t = tappenz(second);
    QCOMPARE(t.value(QStringLiteral("TTAJSZAM")).toString(), QStringLiteral("000000000"));
    QCOMPARE(t.value(QStringLiteral("Tbetnev")).toString(), QStringLiteral("Kovács Jenő"));
    QCOMPARE(t.value(QStringLiteral("Gyertaj")).toString(), QString());
    QCOMPARE(t.value(QStringLiteral("Eletkor")).toInt(), 46);
    QCOMPARE(t.value(QStringLiteral("Felvmod")).toString(), QStringLiteral("A"));
}

// A correction of an old opening sheet edits its own case while the patient
// has a newer open case.
void TestSheetSave::sickPayCorrectionOfAnOldOpening()
{
    lum::ui::Script script;
    // The old opening, then its closing, then a newer opening with its own start date.
    SheetRecord a = nyitoLap(kAzonosito);
    QCOMPARE(int(Adatlap_Tarol(a, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    const QString closing = QStringLiteral("AB10000043");
    beavatkozas(closing);
    SheetRecord b = teljesLap();
    b.SSPanel54 = b.SSPanel63 = closing;
    b.Text25 = QStringLiteral("3");
    QVERIFY(!Tappenz_Eset(b).hiba);
    b.Text39 = QStringLiteral("K");
    b.MaskEdBox6 = QStringLiteral("2009.03.02.");
    b.Text45 = QStringLiteral("22222");
    QCOMPARE(int(Adatlap_Tarol(b, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    const QString newer = QStringLiteral("AB10000044");
    beavatkozas(newer);
    SheetRecord c = nyitoLap(newer);
    c.MaskEdBox5 = QStringLiteral("2009.04.01.");
    QCOMPARE(int(Adatlap_Tarol(c, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    const QVariantMap newerCase = tappenz(newer);
    // The patient now has the newer case open.
    QVERIFY(nyitottEset(kTaj));

    script.clear();
    a.SSPanel55 = kJavitas;
    // Preparing the correction of the old opening is not refused because of the newer open case;
    // it loads the old case's number 501 and doctor 11111.
    const TappenzElokeszites prep = Tappenz_Eset(a);
    QVERIFY(!prep.hiba);
    QCOMPARE(a.Text38, QStringLiteral("501")); // the case's own values
    QCOMPARE(a.Text43, QStringLiteral("11111"));
    // Text51 and Text43 change Trl and Kezdorvkod of the old case only.
    a.Text51 = QStringLiteral("1");
    a.Text43 = QStringLiteral("33333");
    QCOMPARE(int(Adatlap_Tarol(a, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(QLatin1Char('|'))));
    const QVariantMap t = tappenz(kAzonosito);
    QCOMPARE(t.value(QStringLiteral("Trl")).toString(), QStringLiteral("1"));
    QCOMPARE(t.value(QStringLiteral("Kezdorvkod")).toString(), QStringLiteral("33333"));
    QCOMPARE(t.value(QStringLiteral("Megszmod")).toString(), QStringLiteral("K")); // its closing stays
    // The newer case row is untouched.
    QCOMPARE(tappenz(newer), newerCase);
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 2);
}

void TestSheetSave::counters()
{
    // An existing DEFAULT row for unit 0100 with doctor 99999, NAPLO 41 and TN 9.
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES ('0100', '99999', 41, 9)"));
    lum::ui::Script script;
    SheetRecord r = teljesLap();
    r.Text13 = QStringLiteral("   "); // a blank doctor keeps the stored one
    // The sheet's log number 45 overwrites NAPLO; it is not 41 + 1.
    r.Text14 = QStringLiteral("45");
    Adatlap_Tarol(r, SaveContext{});
    const QVariantMap d = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM \"DEFAULT\""));
    QCOMPARE(d.value(QStringLiteral("ORVKOD")).toString(), QStringLiteral("99999"));
    QCOMPARE(d.value(QStringLiteral("NAPLO")).toInt(), 45);
    // No sick-pay case is on this sheet, so TN keeps its 9.
    QCOMPARE(d.value(QStringLiteral("TN")).toInt(), 9);
    QCOMPARE(egy(QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(), kAzonosito);
    // AZONOSIT keeps a single row, updated to the saved identifier.
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("AZONOSIT")), 1);

    // a unit's first sheet creates its row; with a sick-pay code the base is
    // the sheet's sick-pay log number, even when no case was written
    const QString second = QStringLiteral("AB10000043");
    beavatkozas(second);
    SheetRecord s = teljesLap();
    s.SSPanel54 = second;
    // Unit 0200 has no DEFAULT row yet.
    s.Text11 = QStringLiteral("0200");
    // Code 3 finds no open case, so no TAPPENZ row is written, yet the log number 77 becomes TN.
    s.Text25 = QStringLiteral("3");
    s.Text38 = QStringLiteral("77");
    Adatlap_Tarol(s, SaveContext{});
    const QVariantMap n = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM \"DEFAULT\" WHERE SZAKREND = '0200'"));
    // The doctor and the log number come from the sheet, 12345 and 42, as in storesCompleteSheet.
    QCOMPARE(n.value(QStringLiteral("ORVKOD")).toString(), QStringLiteral("12345"));
    QCOMPARE(n.value(QStringLiteral("NAPLO")).toInt(), 42);
    QCOMPARE(n.value(QStringLiteral("TN")).toInt(), 77);
    QCOMPARE(egy(QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(), second);
}

void TestSheetSave::euRow()
{
    lum::ui::Script script;
    SheetRecord r = teljesLap();
    // The flag, the country and the insurance number are stored trimmed: " 1" gives 1, " DE "
    // gives DE, "X123 " gives X123.
    r.Text52 = QStringLiteral(" 1");
    r.eu.Text53 = QStringLiteral(" DE ");
    r.eu.Text55 = QStringLiteral("Müller");
    r.eu.Text56 = QStringLiteral("Hans");
    r.eu.Text57 = QStringLiteral("X123 ");
    r.eu.MaskEdBox7 = QStringLiteral("1970.01.02.");
    r.eu.MaskEdBox9 = QStringLiteral("2026.01.01.");
    Adatlap_Tarol(r, SaveContext{});
    QVariantMap e = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM EU_ADATL"));
    // The EU row is keyed by the sheet's identifier.
    QCOMPARE(e.value(QStringLiteral("EU_AZON")).toString(), kAzonosito);
    QCOMPARE(e.value(QStringLiteral("BIZT_ORSZ")).toString(), QStringLiteral("DE"));
    QCOMPARE(e.value(QStringLiteral("BIZT_SZAM")).toString(), QStringLiteral("X123"));
    QCOMPARE(e.value(QStringLiteral("SZUL_DAT")).toString(), QStringLiteral("1970.01.02."));
    QCOMPARE(e.value(QStringLiteral("EKARTYA_LE")).toString(), kEmptyDate); // untrimmed
    QCOMPARE(e.value(QStringLiteral("NYOMT_TOL")).toString(), QStringLiteral("2026.01.01."));
    QCOMPARE(e.value(QStringLiteral("MUNK_AZON")).toString(), QString());
    QCOMPARE(beteg().value(QStringLiteral("EU_LAP")).toString(), QStringLiteral("1"));
    // a correction edits the row; turning the flag to 0 leaves it
    r.SSPanel55 = QStringLiteral("Javítás");
    r.eu.Text55 = QStringLiteral("Schmidt");
    // A correction with the flag still at 1 edits the existing EU row.
    Adatlap_Tarol(r, SaveContext{});
    r.Text52 = QStringLiteral("0");
    Adatlap_Tarol(r, SaveContext{});
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EU_ADATL")), 1);
    QCOMPARE(egy(QStringLiteral("SELECT CS_NEV FROM EU_ADATL")).toString(), QStringLiteral("Schmidt"));
}

// The check link, the practice-system call and the notice come after the
// commit: none of them runs inside the transaction.
void TestSheetSave::afterCommit()
{
    // Two transactions in Biztell share the same TAJ; only the one the sheet names may be linked.
    sql(DbFile::Biztell, QStringLiteral("INSERT INTO Tranzakciok (Kod, TAJ) VALUES ('TR-1', ?), ('TR-2', ?)"), {kTaj, kTaj});
    lum::ui::Script script;
    bool committed = false;
    SaveContext ctx;
    // When called, the hook checks that no transaction is open on Lumdata and that the sheet can
    // already be read back.
    ctx.hooks.akvoSzink = [&](const QString &, const SheetRecord &) {
        // the save's transaction has ended, its sheet stored
        committed = !lum::data::inTransaction(lum::data::db(DbFile::Lumdata)) && !beteg().isEmpty();
    };
    SheetRecord r = teljesLap();
    // The sheet names TR-2, so only that row gets the identifier in Adatlap.
    r.tranzkod = QStringLiteral("TR-2");
    Adatlap_Tarol(r, ctx);
    QVERIFY(committed);
    QCOMPARE(lum::data::scalar(DbFile::Biztell, QStringLiteral("SELECT Adatlap FROM Tranzakciok WHERE Kod = 'TR-2'")).toString(),
             kAzonosito);
    // TR-1, though it has the same TAJ, stays unlinked.
    QVERIFY(lum::data::scalar(DbFile::Biztell, QStringLiteral("SELECT Adatlap FROM Tranzakciok WHERE Kod = 'TR-1'")).isNull());
}

void TestSheetSave::noticeOffer()
{
    lum::ui::Script script;
    QStringList calls;
    SaveContext ctx;
    ctx.ambErt = QStringLiteral("I");
    ctx.hooks.ambErtesitesNyom = [&](const SheetRecord &rec) { calls << QStringLiteral("compose ") + rec.SSPanel54; };
    // The print hook fails with NoticeError; the save shows an Exclamation message for it and
    // carries on.
    ctx.hooks.nyomtat = [&] {
        calls << QStringLiteral("print");
        throw NoticeError(482);
    };
    ctx.hooks.elonezet = [&] { calls << QStringLiteral("preview"); };
    SheetRecord r = teljesLap();
    // Answers in order: Yes to the patient, Yes to the offer, Yes to direct printing, No to the
    // last question.
    script.answer(lum::ui::Yes).answer(lum::ui::Yes).answer(lum::ui::Yes).answer(lum::ui::No);
    const TarolasValasz v = Adatlap_Tarol(r, ctx);
    // The notice is composed for the sheet first; direct printing then calls nyomtat, not
    // elonezet.
    QCOMPARE(calls, (QStringList{QStringLiteral("compose AB10000042"), QStringLiteral("print")}));
    QCOMPARE(script.texts(),
             (QStringList{kPatientQuestion, QStringLiteral("Ambuláns értesítés nyomtatása?"),
                          QStringLiteral("Nyomtatás közvetlenül az alapértelmezett nyomtatóra?\r\n"
                                         "Ha a 'Nem' gombra kattint, akkor a nyomtatási kép jelenik meg."),
                          QStringLiteral("Nincs telepítve nyomtató, Ambuláns adatlap nem nyomtatható ki!"), kDoneQuestion}));
    QCOMPARE(script.shown()[1].title, QStringLiteral("Nyomtatás"));
    // The print failure is shown as an Exclamation rather than Critical, and the last question
    // still follows.
    QCOMPARE(script.shown()[3].icon(), int(lum::ui::Exclamation));
    QCOMPARE(egy(QStringLiteral("SELECT End_azon FROM AZONOSIT")).toString(), kAzonosito); // counters still advance
    QVERIFY(v.bezar);

    // correction mode: the offer (No: preview), then nothing else
    calls.clear();
    script.clear();
    r.SSPanel55 = QStringLiteral("Javítás");
    // Yes to the offer, then No to direct printing, which opens the preview instead.
    script.answer(lum::ui::Yes).answer(lum::ui::No);
    Adatlap_Tarol(r, ctx);
    QCOMPARE(calls, (QStringList{QStringLiteral("compose AB10000042"), QStringLiteral("preview")}));
    // Only the two printing questions appear: in correction mode neither the patient question nor
    // the last question is asked.
    QCOMPARE(script.shown().size(), 2);
    // any other value than "I": no offer
    script.clear();
    ctx.ambErt = QStringLiteral("N");
    Adatlap_Tarol(r, ctx);
    QCOMPARE(script.shown().size(), 0);
}

void TestSheetSave::failureLeavesDatabases_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<bool>("forced");
    // Each forced row adds a trigger that aborts any insert into one table the save writes; forced
    // tells the test that the cause can be dropped afterwards.
    QTest::newRow("EU row")
        << QStringList{"CREATE TRIGGER fail BEFORE INSERT ON EU_ADATL BEGIN SELECT RAISE(ABORT, 'forced'); END"}
        << true;
    QTest::newRow("sick-pay case")
        << QStringList{"CREATE TRIGGER fail BEFORE INSERT ON TAPPENZ BEGIN SELECT RAISE(ABORT, 'forced'); END"} << true;
    QTest::newRow("last counter")
        << QStringList{"CREATE TRIGGER fail BEFORE INSERT ON \"DEFAULT\" BEGIN SELECT RAISE(ABORT, 'forced'); END"}
        << true;
    // A sheet stored under the identifier meanwhile (another workstation's
    // copy merged in): the unique identifier refuses the new sheet.
    QTest::newRow("identifier already stored")
        << QStringList{"INSERT INTO BETEG (Azonosito) VALUES ('AB10000042')"} << false;
}

// A failure between two writes leaves every table as it was.
void TestSheetSave::failureLeavesDatabases()
{
    QFETCH(QStringList, setup);
    QFETCH(bool, forced);
    // The setup runs before the save, so the failure hits that save.
    for (const QString &statement : std::as_const(setup))
        sql(DbFile::Lumdata, statement);
    lum::ui::Script script;
    // An opening sheet with EU data, so the save writes BETEG, TAPPENZ, EU_ADATL and DEFAULT rows
    // and each trigger is reached.
    SheetRecord r = nyitoLap(kAzonosito);
    r.Text52 = QStringLiteral("1");
    r.eu.Text53 = QStringLiteral("DE");
    r.eu.Text55 = QStringLiteral("Müller");
    r.eu.Text56 = QStringLiteral("Hans");
    r.eu.Text57 = QStringLiteral("X1");
    // The state before the save, compared again after the failure.
    const QString before = allapot();
    const TarolasValasz v = Adatlap_Tarol(r, SaveContext{});
    // A database failure gives Hiba, not Elutasitva.
    QCOMPARE(int(v.eredmeny), int(TarolasEredmeny::Hiba));
    QCOMPARE(allapot(), before);
    QCOMPARE(script.shown().size(), 2); // the patient question, then the failure
    // 19 is SQLite's constraint result code, which both a RAISE(ABORT) trigger and a clash on the
    // unique identifier produce, so every row expects the same text.
    QVERIFY(script.last().text.startsWith(QStringLiteral("Az adatlap tárolása nem sikerült, az adatok nem változtak!\r\n")));
    QCOMPARE(script.last().icon(), int(lum::ui::Critical));
    // The database's number in Hungarian, never its English text nor the statement that failed.
    QCOMPARE(script.last().text, QStringLiteral("Az adatlap tárolása nem sikerült, az adatok nem változtak!\r\n"
                                                "Hiba történt az adatbázis használata közben! (19)"));
    // The identifier row has no trigger to drop, so only forced rows retry.
    if (!forced)
        return;
    // the sheet can be stored once the cause is gone
    sql(DbFile::Lumdata, QStringLiteral("DROP TRIGGER fail"));
    // Once the trigger is gone, the same record is stored, with one case and one EU row.
    QCOMPARE(int(Adatlap_Tarol(r, SaveContext{}).eredmeny), int(TarolasEredmeny::Tarolva));
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 1);
    QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EU_ADATL")), 1);
}

// The tests run under a QCoreApplication with no widgets, and the messages are observed through
// lum::ui::Script.
QTEST_GUILESS_MAIN(TestSheetSave)
#include "tst_sheet_save.moc"
