// The eight lists composed from small data sets: the document's items, the
// messages of empty selections and failures, and the numbers as printed.
#include "statfixture.h"

#include "statistics/lists.h"
#include "statistics/selection.h"

#include "tests/support/workfolder.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/numbers.h"
#include "print/document.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

using namespace lum::test::stats;
using lum::print::qcPrinter;
namespace st = lum::statistics;

namespace {
// A lone carriage return: body lines of the lists end with it, some headings and totals do not, so
// each expected text adds it only where the list does.
const QString CR = QString(QChar(13));

// Fields in order: categories, first day, last day, first code, last code; the code is a unit for
// the traffic log and an Igenylo value for the referrer list.
st::DaySelection days(const QStringList &categories, const QString &fromCode, const QString &toCode)
{
    return {categories, QStringLiteral("2026.03.01."), QStringLiteral("2026.03.31."), fromCode, toCode};
}
// First and last month are the same, so the list reads one month; the code range follows, then one
// category, 01 unless given.
st::MonthSelection months(const QString &fromCode, const QString &toCode, const QString &category = QStringLiteral("01"))
{
    return {QStringLiteral("2026.03"), QStringLiteral("2026.03"), fromCode, toCode, category};
}
} // namespace

// Every test function, and every data row of one, starts from a fresh work folder and a clock
// fixed at one moment, made in init and dropped in cleanup.
class TestStatsLists : public QObject {
    Q_OBJECT

    std::unique_ptr<lum::test::WorkFolder> m_folder;
    // Held from init to cleanup so the date printed after Készült is the same on every run.
    std::unique_ptr<lum::clock::FixedClock> m_clock;

    // Patients 1 to 5 (TAJ 100000001 to 100000005) for the generated sheets.
    static void fivePatients()
    {
        // Each TAJ is the id appended to an eight-digit prefix, so id 3 gets 100000003; generated
        // sheets use PaciensID i % 7, so values 0 and 6 find no patient row.
        for (int id = 1; id <= 5; ++id)
            patient(id, QStringLiteral("10000000%1").arg(id), QStringLiteral("Őri Ágnes #%1").arg(id));
    }

private slots:
    // A new folder per test keeps the rows of one test out of the next one's lists.
    void init()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>();
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    }
    // The databases are closed before the work folder is released, the same close-first order
    // databaseErrorStopsTheList keeps before it removes a file.
    void cleanup()
    {
        m_clock.reset();
        lum::data::closeAll();
        m_folder.reset();
    }

    // wholeGrouped rounds half away from zero, groups thousands with a space and leaves zero
    // empty, which is why the lists show blank cells for zero; generalNumber keeps the fraction
    // with a decimal comma and no grouping.
    void numbersInHungarianForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("general");
        QTest::newRow("zero") << 0.0 << "" << "0";
        // 0.4 rounds to zero, so its whole form is as empty as zero's.
        QTest::newRow("below half") << 0.4 << "" << "0,4";
        // Half away from zero gives 3 here, while the intervention list below rounds its forints
        // half to even; the two roundings differ.
        QTest::newRow("half away from zero") << 2.5 << "3" << "2,5";
        QTest::newRow("thousands") << 1234.0 << "1 234" << "1234";
        QTest::newRow("millions") << 12345678.4 << "12 345 678" << "12345678,4";
        // -1234.5 becomes -1 235: away from zero, not toward the larger value.
        QTest::newRow("negative") << -1234.5 << "-1 235" << "-1234,5";
        // As doubles 0.1 + 0.2 lands slightly above 0.3; the general form still prints 0,3.
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << "" << "0,3";
        QTest::newRow("product") << 3 * 12.5 << "38" << "37,5";
        // Five billion is above the 32-bit signed maximum and still prints exactly.
        QTest::newRow("beyond 32 bits") << 5000000000.0 << "5 000 000 000" << "5000000000";
    }
    void numbersInHungarianForm()
    {
        QFETCH(double, value);
        QFETCH(QString, whole);
        QFETCH(QString, general);
        QCOMPARE(lum::text::wholeGrouped(value), whole);
        QCOMPARE(lum::text::generalNumber(value), general);
    }

    // selectedCategories turns the eleven category boxes into codes in box order: box 0 gives 01,
    // box 7 gives 0A, box 10 gives 61.
    void categoriesAndFields()
    {
        // Value-initialised, so every box starts unticked and no category is named.
        std::array<bool, 11> boxes{};
        QVERIFY(st::selectedCategories(boxes, false).isEmpty());
        boxes[7] = true; // 0A alone
        QCOMPARE(st::selectedCategories(boxes, false), QStringList{QStringLiteral("0A")});
        boxes[7] = false;
        boxes[0] = boxes[10] = true;
        QCOMPARE(st::selectedCategories(boxes, false), (QStringList{QStringLiteral("01"), QStringLiteral("61")}));
        // The all-categories box names all eleven whatever the boxes show.
        QCOMPARE(st::selectedCategories(boxes, true).size(), 11);
        // ter_ell is checked with boxes 0 and 10 still ticked from above.
        QVERIFY(st::ter_ell(boxes, 0, 0));
        QVERIFY(!st::ter_ell(boxes, 1, 9));
        QVERIFY(!st::ter_ell(boxes, 5, 4));
        QVERIFY(st::ter_ell(boxes, 0, 10));

        // intervalValid accepts equal bounds and a first day before the last, and refuses a
        // reversed pair, an empty last day and a day with a blank in place of a digit.
        QVERIFY(st::intervalValid(QStringLiteral("2026.03.01."), QStringLiteral("2026.03.01.")));
        QVERIFY(st::intervalValid(QStringLiteral("2026.03.01."), QStringLiteral("2026.03.02.")));
        QVERIFY(!st::intervalValid(QStringLiteral("2026.03.02."), QStringLiteral("2026.03.01.")));
        QVERIFY(!st::intervalValid(QStringLiteral("2026.03.01."), st::kEmptyDay));
        QVERIFY(!st::intervalValid(QStringLiteral("2026.03.0 ."), QStringLiteral("2026.03.05.")));

        // categoryCodeValid ignores surrounding blanks but not letter case, refuses an empty code,
        // and refuses 07 although it has the same shape as accepted codes.
        QVERIFY(st::categoryCodeValid(QStringLiteral("0A")));
        QVERIFY(st::categoryCodeValid(QStringLiteral(" 61 ")));
        QVERIFY(!st::categoryCodeValid(QStringLiteral("0a")));
        QVERIFY(!st::categoryCodeValid(QString()));
        QVERIFY(!st::categoryCodeValid(QStringLiteral("07")));
    }

    // Mode 1: unit and category breaks, the sheet block, a missing patient,
    // identifiers padded to nine places, one total over every unit.
    void trafficLog()
    {
        // Multiplier 1 for both units: the log prints unit names, not forints.
        unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 1);
        unit(QStringLiteral("0200"), QStringLiteral("Sebészet"), 1);
        // Patient 1 keeps the helper's default sex and birth date, printed at indent 105 of each
        // of its sheet lines.
        patient(1, QStringLiteral("123456789"), QStringLiteral("Kiss Anna"));
        // Values every sheet shares; F_ido, Igenylo B1 and Diag1 A01 appear on each printed sheet
        // line.
        const QVariantMap common{{QStringLiteral("F_ido"), QStringLiteral("08:00:00")}, {QStringLiteral("Ell_tip"), QStringLiteral("1")},
                                 {QStringLiteral("Igenylo"), QStringLiteral("B1")}, {QStringLiteral("Diag1"), QStringLiteral("A01")}};
        // Adds a common value only where the sheet does not set that column, so the sheet's own
        // values win.
        auto with = [&](QVariantMap m) {
            for (auto it = common.begin(); it != common.end(); ++it)
                if (!m.contains(it.key()))
                    m.insert(it.key(), it.value());
            return m;
        };
        // S1: patient 1 with a nine-digit TAJ and two accident codes, which the log prints run
        // together as Bale.: 12.
        sheet(QStringLiteral("S1"), with({{QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("Terites"), QStringLiteral("01")},
                                          {QStringLiteral("Naplo"), 1}, {QStringLiteral("PaciensID"), 1},
                                          {QStringLiteral("F_datum"), QStringLiteral("2026.03.02.")},
                                          {QStringLiteral("Szem_szam"), QStringLiteral("123456789")},
                                          {QStringLiteral("Baleset1"), QStringLiteral("1")}, {QStringLiteral("Baleset2"), QStringLiteral("2")}}));
        // Stored B before A; the log lists them by code as A (1), B (2).
        line(QStringLiteral("S1"), QStringLiteral("B"), 2);
        line(QStringLiteral("S1"), QStringLiteral("A"), 1);
        // S2: PaciensID 99 has no patient row, and its seven-digit TAJ is padded with blanks to
        // nine places.
        sheet(QStringLiteral("S2"), with({{QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("Terites"), QStringLiteral("02")},
                                          {QStringLiteral("Naplo"), 2}, {QStringLiteral("PaciensID"), 99},
                                          {QStringLiteral("F_datum"), QStringLiteral("2026.03.31.")},
                                          {QStringLiteral("Szem_szam"), QStringLiteral("1234567")}}));
        // S3 opens the second unit; its twelve-digit TAJ prints whole, never cut to nine.
        sheet(QStringLiteral("S3"), with({{QStringLiteral("Szakrend"), QStringLiteral("0200")}, {QStringLiteral("Terites"), QStringLiteral("02")},
                                          {QStringLiteral("Naplo"), 3}, {QStringLiteral("PaciensID"), 1},
                                          {QStringLiteral("F_datum"), QStringLiteral("2026.03.01.")},
                                          {QStringLiteral("Szem_szam"), QStringLiteral("123456789012")}}));
        // Outside the day interval, of a category not chosen, of a unit outside the range.
        sheet(QStringLiteral("S4"), with({{QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("Terites"), QStringLiteral("01")},
                                          {QStringLiteral("F_datum"), QStringLiteral("2026.04.01.")}}));
        sheet(QStringLiteral("S5"), with({{QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("Terites"), QStringLiteral("03")},
                                          {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}}));
        sheet(QStringLiteral("S6"), with({{QStringLiteral("Szakrend"), QStringLiteral("0300")}, {QStringLiteral("Terites"), QStringLiteral("01")},
                                          {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}}));

        // The callback keeps the last value and maximum reported; the comma operator assigns both
        // in one statement.
        qcPrinter doc;
        lum::ui::Script script;
        int lastValue = -1, lastMax = -1;
        st::BetForg_naplo_Nyom(doc, days({QStringLiteral("01"), QStringLiteral("02")}, QStringLiteral("0100"), QStringLiteral("0200")),
                               [&](int v, int m) { lastValue = v, lastMax = m; });
        // Script records the message boxes shown while it lives; none means the list ran without a
        // message.
        QVERIFY(script.shown().isEmpty());
        // The bar ends full.
        QVERIFY(lastMax > 0);
        QCOMPARE(lastValue, lastMax);
        const QStringList t = texts(doc);
        // 36 items with S1 to S3 only, the total at item 35 among them.
        QCOMPARE(t.size(), 36);
        // The composing date comes from the fixed clock, not from the data.
        QCOMPARE(t[1], QStringLiteral("Készült: 2026.12.14."));
        QCOMPARE(t[3], QStringLiteral("Ambuláns betegforgalmi napló"));
        QCOMPARE(t[5], QStringLiteral("2026.03.01. - 2026.03.31."));
        QCOMPARE(t[8], QStringLiteral("<b>Munkahely: <LINDENT=30>0100 Belgyógyászat</LINDENT></b>") + CR);
        QCOMPARE(t[9], QStringLiteral("<b>Kategória: <LINDENT=30>01</LINDENT></b>") + CR);
        QVERIFY(t[10].startsWith(QStringLiteral("Ssz.<LINDENT=13>Neve")));
        // The rule under the column heading is 81 underscores.
        QCOMPARE(t[11], QString(81, QLatin1Char('_')) + CR);
        // Indent 40 holds Ell_tip and the text after the TAJ slash the patient's Azon_tipus, which
        // is why S2, with no patient row, shows nothing after its slash.
        QCOMPARE(t[12], QStringLiteral("1<LINDENT=13>Kiss Anna</LINDENT><LINDENT=40>1</LINDENT><LINDENT=50>2026.03.02. - 08:00:00</LINDENT>"
                                       "<LINDENT=83>123456789/1</LINDENT><LINDENT=105>1/1970.01.01.</LINDENT>"
                                       "<LINDENT=130>B1</LINDENT><LINDENT=150>A01, </LINDENT>")
                            + CR);
        // Accident codes 1 and 2 are joined with nothing between; Orvos stays empty because no
        // sheet sets Orvkod.
        QCOMPARE(t[13], QStringLiteral("Tov.: <LINDENT=15>Bale.: 12</LINDENT><LINDENT=35>Orvos: </LINDENT>") + CR);
        QCOMPARE(t[15], QStringLiteral("Beavatkozások: A (1), B (2), ") + CR);
        // A blank line ends each sheet's block.
        QCOMPARE(t[16], QStringLiteral(" ") + CR);
        // Same unit, new category: a blank line and the category line only.
        QCOMPARE(t[17], QStringLiteral(" ") + CR);
        QCOMPARE(t[18], QStringLiteral("<b>Kategória: <LINDENT=30>02</LINDENT></b>") + CR);
        // A patient missing from Paciensek: nothing of the previous patient.
        QCOMPARE(t[19], QStringLiteral("2<LINDENT=13></LINDENT><LINDENT=40>1</LINDENT><LINDENT=50>2026.03.31. - 08:00:00</LINDENT>"
                                       "<LINDENT=83>  1234567/</LINDENT><LINDENT=105>/</LINDENT>"
                                       "<LINDENT=130>B1</LINDENT><LINDENT=150>A01, </LINDENT>")
                            + CR);
        // S2 has no lines, so only the label is printed.
        QCOMPARE(t[22], QStringLiteral("Beavatkozások: ") + CR);
        // New unit with the same category: heading and rule before the unit and category lines.
        QCOMPARE(t[24], QStringLiteral(" ") + CR);
        // The heading repeated before a new unit uses other tab stops than the first one, Neve at
        // 10 instead of 13.
        QVERIFY(t[25].startsWith(QStringLiteral("Ssz.<LINDENT=10>Neve")));
        QVERIFY(t[25].contains(QStringLiteral("<LINDENT=100>NEM/Születési idő</LINDENT>")));
        QCOMPARE(t[26], QString(81, QLatin1Char('_')) + CR);
        QCOMPARE(t[27], QStringLiteral("<b>Munkahely: <LINDENT=30>0200 Sebészet</LINDENT></b>") + CR);
        QCOMPARE(t[28], QStringLiteral("<b>Kategória: <LINDENT=30>02</LINDENT></b>") + CR);
        // S3's twelve-digit TAJ with patient 1's Azon_tipus after the slash.
        QVERIFY(t[29].contains(QStringLiteral("<LINDENT=83>123456789012/1</LINDENT>")));
        QCOMPARE(t[34], QStringLiteral(" "));
        // One count over both units, not one per unit.
        QCOMPARE(t[35], QStringLiteral("Munkahely összesen:  3"));
        QVERIFY(item(doc, 35)->FontBold());
        QCOMPARE(item(doc, 12)->FontSize(), 9.0);
        QCOMPARE(item(doc, 8)->FontSize(), 11.0);
    }

    // With an empty folder the log shows one critical message titled Hiba, and the document keeps
    // only its eight heading items.
    void trafficLogWithoutSheets()
    {
        qcPrinter doc;
        lum::ui::Script script;
        st::BetForg_naplo_Nyom(doc, days({QStringLiteral("01")}, QStringLiteral("0100"), QStringLiteral("0200")));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Nincs nyomtatható adat!")});
        QCOMPARE(script.last().title, QStringLiteral("Hiba"));
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));
        QCOMPARE(doc.ItemCount(), 8);
    }

    // The title page of the monthly summary: four items, the title 12-point bold with alignment 1,
    // and a page counter in header 2 built from the #pagenumber# and #pagetotal# placeholders.
    void titlePage()
    {
        qcPrinter doc;
        st::Rend_teljesites_nyom(doc);
        QCOMPARE(texts(doc), (QStringList{QStringLiteral(" "), QStringLiteral("Készült: 2026.12.14."), QStringLiteral(" "),
                                          QStringLiteral("Havi összesítő az orvosi rendelés teljesítményéről")}));
        QCOMPARE(item(doc, 3)->FontSize(), 12.0);
        QVERIFY(item(doc, 3)->FontBold());
        QCOMPARE(item(doc, 3)->Alignment(), 1);
        QCOMPARE(doc.Header(2)->Text(), QStringLiteral("#pagenumber# / #pagetotal# .oldal"));
        // Headers 2 and 3 are set, header 0 is not.
        QVERIFY(doc.SetHeader(2) && doc.SetHeader(3) && !doc.SetHeader(0));
    }

    // Mode 3: a referrer's lines, its subtotal, the next referrer, the grand
    // total with the sum of the points per unit; forints unrounded until printed.
    void referrerSummary()
    {
        // At 1.5, X1's two pieces of 10 points give 20 points and 30 forints, X2's three pieces 30
        // points and 45 forints, so B1's subtotal reads 5, 50, 75.
        unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 1.5);
        intervention(QStringLiteral("X1"), QStringLiteral("Első"), 10);
        intervention(QStringLiteral("X2"), QStringLiteral("Második"), 10);
        const QVariantMap b1{{QStringLiteral("Igenylo"), QStringLiteral("B1")}, {QStringLiteral("Terites"), QStringLiteral("01")},
                             {QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}};
        // b2 differs from b1 only in Igenylo.
        QVariantMap b2 = b1;
        b2[QStringLiteral("Igenylo")] = QStringLiteral("B2");
        sheet(QStringLiteral("R1"), b1);
        line(QStringLiteral("R1"), QStringLiteral("X1"), 2);
        line(QStringLiteral("R1"), QStringLiteral("X2"), 3);
        sheet(QStringLiteral("R2"), b2);
        line(QStringLiteral("R2"), QStringLiteral("X1"), 1);
        // R3 is category 02 while months() selects 01, so its seven pieces stay out of every
        // total.
        QVariantMap other = b2;
        other[QStringLiteral("Terites")] = QStringLiteral("02");
        sheet(QStringLiteral("R3"), other);
        line(QStringLiteral("R3"), QStringLiteral("X1"), 7);

        qcPrinter doc;
        lum::ui::Script script;
        // Igenylo B1 to B2, one month, category 01.
        st::Bekuldok_havi_nyom(doc, months(QStringLiteral("B1"), QStringLiteral("B2")));
        QVERIFY(script.shown().isEmpty());
        const QStringList t = texts(doc);
        QCOMPARE(t[6], QStringLiteral("Időszak: 2026.03 - 2026.03"));
        QCOMPARE(t[7], QStringLiteral("Térítési kategória: 01"));
        QCOMPARE(t[8], QStringLiteral("Beküldő: B1 - B2"));
        QCOMPARE(t[10], QStringLiteral("Eset: "));
        // The first fourteen items are the heading block.
        const QStringList rest = t.mid(14);
        // The grand total adds the per-piece points of the three printed lines, 10 + 10 + 10 = 30,
        // pieces 5 + 1 = 6, points 50 + 10 = 60 and forints 75 + 15 = 90.
        const QStringList expected = {
            QStringLiteral("B1"),
            QStringLiteral("X1<LINDENT=10>Első</LINDENT><LINDENT=110>10</LINDENT><LINDENT=90>2</LINDENT><LINDENT=130>20</LINDENT>"
                           "<LINDENT=150>30</LINDENT>") + CR,
            QStringLiteral("X2<LINDENT=10>Második</LINDENT><LINDENT=110>10</LINDENT><LINDENT=90>3</LINDENT><LINDENT=130>30</LINDENT>"
                           "<LINDENT=150>45</LINDENT>") + CR,
            QStringLiteral("Szakrendelő összesen:<LINDENT=90>5</LINDENT><LINDENT=130>50</LINDENT><LINDENT=150>75</LINDENT>") + CR,
            QString(),
            QStringLiteral("B2"),
            QStringLiteral("X1<LINDENT=10>Első</LINDENT><LINDENT=110>10</LINDENT><LINDENT=90>1</LINDENT><LINDENT=130>10</LINDENT>"
                           "<LINDENT=150>15</LINDENT>") + CR,
            QStringLiteral("Szakrendelő összesen:<LINDENT=90>1</LINDENT><LINDENT=130>10</LINDENT><LINDENT=150>15</LINDENT>") + CR,
            QString(),
            QStringLiteral("Összesen: <LINDENT=10></LINDENT><LINDENT=90>6</LINDENT><LINDENT=110>30</LINDENT><LINDENT=130>60</LINDENT>"
                           "<LINDENT=150>90</LINDENT>") + CR,
        };
        QCOMPARE(rest, expected);
        // The referrer heading and the grand total are bold.
        QVERIFY(item(doc, 14)->FontBold());
        QVERIFY(item(doc, 23)->FontBold());
        // The scratch table holds this run's rows, the referrer included.
        QCOMPARE(lum::data::scalar(lum::data::DbFile::Lumseged,
                                   QStringLiteral("SELECT COUNT(*) FROM EUSZOLG WHERE IGENYLO IS NOT NULL")).toInt(), 3);
        // A second run empties the table first and gives the same document.
        st::Bekuldok_havi_nyom(doc, months(QStringLiteral("B1"), QStringLiteral("B2")));
        // The document is composed afresh, not appended to: from item 14 on it equals the first
        // run's lines exactly.
        QCOMPARE(texts(doc).mid(14), expected);
        // Counted without the Igenylo condition this time, so no row of any other kind is left in
        // the table either.
        QCOMPARE(lum::data::scalar(lum::data::DbFile::Lumseged, QStringLiteral("SELECT COUNT(*) FROM EUSZOLG")).toInt(), 3);
    }

    // The referrers come in the order of their comparison (case aside),
    // equal ones in the order their sheets are stored, whatever the order in
    // which the sheets were stored.
    void referrersInTheirOrderWhateverTheSheetsOrder()
    {
        unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 1);
        intervention(QStringLiteral("X1"), QStringLiteral("Első"), 10);
        // a1 and A1 are equal aside from case; a1 is stored second and A1 fourth.
        const QStringList stored{QStringLiteral("B2"), QStringLiteral("a1"), QStringLiteral("B1"), QStringLiteral("A1")};
        // R1 holds B2, R2 a1 and so on, each with one X1 line of quantity i + 1.
        for (int i = 0; i < stored.size(); ++i) {
            const QString id = QStringLiteral("R%1").arg(i + 1);
            sheet(id, {{QStringLiteral("Igenylo"), stored[i]}, {QStringLiteral("Terites"), QStringLiteral("01")},
                       {QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}});
            line(id, QStringLiteral("X1"), i + 1);
        }
        qcPrinter doc;
        // The range A1 to B2 takes in a1 as well, its comparison setting case aside.
        st::Bekuldok_havi_nyom(doc, months(QStringLiteral("A1"), QStringLiteral("B2")));
        const QStringList t = texts(doc);
        QStringList headings;
        // Headings are the bold items after the heading block other than the grand total; a1 is
        // expected before A1 because its sheet was stored first.
        for (int i = 14; i < doc.ItemCount(); ++i)
            if (item(doc, i)->FontBold() && !t[i].startsWith(QStringLiteral("Összesen")))
                headings << t[i];
        QCOMPARE(headings, (QStringList{QStringLiteral("a1"), QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("B2")}));
    }

    void referrerForintsRoundedOnlyWhenPrinted()
    {
        // At 1.24 one X1 piece is 12.4 forints, printed 12; two such lines make 24.8, printed 25,
        // where adding the printed 12s would give 24.
        unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 1.24);
        intervention(QStringLiteral("X1"), QStringLiteral("Első"), 10);
        sheet(QStringLiteral("R1"), {{QStringLiteral("Igenylo"), QStringLiteral("B1")}, {QStringLiteral("Terites"), QStringLiteral("01")},
                                     {QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}});
        line(QStringLiteral("R1"), QStringLiteral("X1"), 1);
        line(QStringLiteral("R1"), QStringLiteral("X1"), 1);
        line(QStringLiteral("R1"), QStringLiteral("X9"), 0); // unknown code, quantity 0
        qcPrinter doc;
        st::Bekuldok_havi_nyom(doc, months(QStringLiteral("B1"), QStringLiteral("B1")));
        const QStringList t = texts(doc);
        // The first X1 line, right after the B1 heading at item 14.
        QVERIFY(t[15].endsWith(QStringLiteral("<LINDENT=150>12</LINDENT>") + CR));
        // X9 has no BEAV row and quantity 0: a blank name and empty cells, zero and missing values
        // both printing empty.
        QCOMPARE(t[17], QStringLiteral("X9<LINDENT=10> </LINDENT><LINDENT=110></LINDENT><LINDENT=90></LINDENT><LINDENT=130></LINDENT>"
                                       "<LINDENT=150></LINDENT>") + CR);
        QVERIFY(t[18].endsWith(QStringLiteral("<LINDENT=150>25</LINDENT>") + CR));
    }

    void monthlyListsWithoutData()
    {
        // No sheet: the message, the ten heading lines. Sheets without
        // interventions: fourteen lines, no message.
        for (int mode : {3, 4}) {
            qcPrinter doc;
            lum::ui::Script script;
            st::RunFields f;
            f.months = months(QStringLiteral("0"), QStringLiteral("9"));
            // runReport returns true even when the list has nothing to print; only the message
            // tells.
            QVERIFY(st::runReport(mode, doc, f));
            QCOMPARE(script.texts(), QStringList{QStringLiteral("Nincs nyomtatható adat!")});
            QCOMPARE(script.last().icon(), int(lum::ui::Critical));
            // Ten items: the heading block and no body.
            QCOMPARE(doc.ItemCount(), 10);
        }
        // E1 has no lines; Igenylo 1 and Szakrend 1 both lie in the code range 0 to 9, so mode 3,
        // which selects by Igenylo, and mode 4, which selects by Szakrend, both take it.
        sheet(QStringLiteral("E1"), {{QStringLiteral("Igenylo"), QStringLiteral("1")}, {QStringLiteral("Szakrend"), QStringLiteral("1")},
                                     {QStringLiteral("Terites"), QStringLiteral("01")}, {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}});
        for (int mode : {3, 4}) {
            qcPrinter doc;
            lum::ui::Script script;
            st::RunFields f;
            f.months = months(QStringLiteral("0"), QStringLiteral("9"));
            QVERIFY(st::runReport(mode, doc, f));
            QVERIFY(script.shown().isEmpty());
            // Fourteen items and no message once a sheet is selected, although it has no
            // interventions.
            QCOMPARE(doc.ItemCount(), 14);
        }
    }

    // Mode 4: quantities summed per unit and code, forints rounded half to
    // even, names cut at 55, unit breaks and a unit missing from SZAKREND.
    void interventionsByUnit()
    {
        // Unit 0100 multiplies by 1.25; unit 0300 used below has no SZAKREND row.
        unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 1.25);
        unit(QStringLiteral("0200"), QStringLiteral("Sebészet"), 1);
        // Longer than 55 characters, so the printed name is cut to its first 55.
        const QString longName = QStringLiteral("Hosszú nevű beavatkozás, amelynek a neve jóval több ötvenöt betűnél");
        intervention(QStringLiteral("X1"), longName, 10);
        // 13.5 points print as 14 in the points column and give 13.5 forints at multiplier 1, also
        // printed 14.
        intervention(QStringLiteral("Y1"), QStringLiteral("Fél pont"), 13.5);
        auto sheetOf = [](const QString &id, const QString &unitCode) {
            sheet(id, {{QStringLiteral("Szakrend"), unitCode}, {QStringLiteral("Terites"), QStringLiteral("01")},
                       {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}});
        };
        // The X1 lines of U1 and U2, 2 and 3 pieces, are summed into one line of 5 for unit 0100.
        sheetOf(QStringLiteral("U1"), QStringLiteral("0100"));
        line(QStringLiteral("U1"), QStringLiteral("X1"), 2);
        sheetOf(QStringLiteral("U2"), QStringLiteral("0100"));
        line(QStringLiteral("U2"), QStringLiteral("X1"), 3);
        sheetOf(QStringLiteral("U3"), QStringLiteral("0200"));
        line(QStringLiteral("U3"), QStringLiteral("Y1"), 1);
        // Z1 has no BEAV row: its 1234 pieces print grouped as 1 234, with no points or forints.
        line(QStringLiteral("U3"), QStringLiteral("Z1"), 1234);
        // U4's unit 0300 has no SZAKREND row: its heading has no name and its forints stay empty,
        // while points are still counted.
        sheetOf(QStringLiteral("U4"), QStringLiteral("0300"));
        line(QStringLiteral("U4"), QStringLiteral("X1"), 1);

        qcPrinter doc;
        lum::ui::Script script;
        // The unit range 0100 to 0300 takes in all four sheets.
        st::Elvegz_beav_nyom(doc, months(QStringLiteral("0100"), QStringLiteral("0300")));
        QVERIFY(script.shown().isEmpty());
        // Grand total: points 10 + 13.5 + 10 = 33.5, printed 34; points times pieces 50 + 13.5 +
        // 10 = 73.5, printed 74; pieces 5 + 1235 + 1 = 1241; forints 62.5 + 13.5 = 76, unit 0300
        // adding none.
        const QStringList expected = {
            QStringLiteral("Szakrendelő: 0100 - Belgyógyászat"),
            QStringLiteral(" "),
            // 5 x 10 points x 1.25 = 62.5 forints: half to even.
            QStringLiteral("X1<LINDENT=10>") + longName.left(55) + QStringLiteral("</LINDENT><LINDENT=110>10</LINDENT><LINDENT=90>5</LINDENT>"
                                                                            "<LINDENT=130>50</LINDENT><LINDENT=150>62</LINDENT>") + CR,
            QStringLiteral("Szakrendelő összesen:<LINDENT=10></LINDENT><LINDENT=110>10</LINDENT><LINDENT=90>5</LINDENT>"
                           "<LINDENT=130>50</LINDENT><LINDENT=150>62</LINDENT>") + CR,
            QStringLiteral(" "),
            QStringLiteral("Szakrendelő: 0200 - Sebészet"),
            QStringLiteral(" "),
            // 13.5 forints: half to even gives 14.
            QStringLiteral("Y1<LINDENT=10>Fél pont</LINDENT><LINDENT=110>14</LINDENT><LINDENT=90>1</LINDENT>"
                           "<LINDENT=130>14</LINDENT><LINDENT=150>14</LINDENT>") + CR,
            QStringLiteral("Z1<LINDENT=10> </LINDENT><LINDENT=110></LINDENT><LINDENT=90>1 234</LINDENT>"
                           "<LINDENT=130></LINDENT><LINDENT=150></LINDENT>") + CR,
            QStringLiteral("Szakrendelő összesen:<LINDENT=10></LINDENT><LINDENT=110>14</LINDENT><LINDENT=90>1 235</LINDENT>"
                           "<LINDENT=130>14</LINDENT><LINDENT=150>14</LINDENT>") + CR,
            QStringLiteral(" "),
            QStringLiteral("Szakrendelő: 0300 - "),
            QStringLiteral(" "),
            QStringLiteral("X1<LINDENT=10>") + longName.left(55) + QStringLiteral("</LINDENT><LINDENT=110>10</LINDENT><LINDENT=90>1</LINDENT>"
                                                                            "<LINDENT=130>10</LINDENT><LINDENT=150></LINDENT>") + CR,
            QStringLiteral("Szakrendelő összesen:<LINDENT=10></LINDENT><LINDENT=110>10</LINDENT><LINDENT=90>1</LINDENT>"
                           "<LINDENT=130>10</LINDENT><LINDENT=150></LINDENT>") + CR,
            QStringLiteral(" "),
            QStringLiteral("Összesen:<LINDENT=10></LINDENT><LINDENT=110>34</LINDENT><LINDENT=90>1 241</LINDENT>"
                           "<LINDENT=130>74</LINDENT><LINDENT=150>76</LINDENT>") + CR,
        };
        QCOMPARE(texts(doc).mid(14), expected);
        // Item 30 is the grand total and bold; item 17, the 0100 subtotal, is not.
        QVERIFY(item(doc, 14 + 16)->FontBold());
        QVERIFY(!item(doc, 14 + 3)->FontBold());
    }

    // Forints of a line and of a unit beyond the 32-bit range are summed and
    // printed whole.
    void largeForintSums()
    {
        unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 1);
        // A million points a piece: two lines of 1500 give 3000 pieces and 3 000 000 000 forints
        // at multiplier 1, above the 32-bit signed maximum of 2 147 483 647.
        intervention(QStringLiteral("X1"), QStringLiteral("Drága"), 1000000);
        sheet(QStringLiteral("U1"), {{QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("Terites"), QStringLiteral("01")},
                                     {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}});
        line(QStringLiteral("U1"), QStringLiteral("X1"), 1500);
        line(QStringLiteral("U1"), QStringLiteral("X1"), 1500);
        qcPrinter doc;
        lum::ui::Script script;
        // Mode 4 through runReport with only the month fields set; the empty braces leave the
        // first and last members default.
        QVERIFY(st::runReport(4, doc, {{}, months(QStringLiteral("0100"), QStringLiteral("0100")), {}}));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(texts(doc).last(), QStringLiteral("Összesen:<LINDENT=10></LINDENT><LINDENT=110>1 000 000</LINDENT><LINDENT=90>3 000</LINDENT>"
                                                   "<LINDENT=130>3 000 000 000</LINDENT><LINDENT=150>3 000 000 000</LINDENT>") + CR);
    }

    // Mode 5: referrer and category headings, the sheet line with and
    // without a patient, the diagnosis list, interventions with points.
    void referrerList()
    {
        // Two patients share TAJ 123456789; L1's line prints patient 1's name, sex 2 and birth
        // date, not the second patient's.
        patient(1, QStringLiteral("123456789"), QStringLiteral("Kiss Anna"), QStringLiteral("2"), QStringLiteral("1980.05.06."));
        patient(2, QStringLiteral("123456789"), QStringLiteral("Második Kiss"));
        // 95 characters, printed cut to 90.
        const QString longName = QString(95, QLatin1Char('n'));
        intervention(QStringLiteral("X1"), longName, 12.5);
        // Every sheet here has unit 0100, log number 7 and the same day and time; only Igenylo,
        // Terites, TAJ and the extra columns differ.
        auto sheetOf = [](const QString &id, const QString &referrer, const QString &category, const QString &taj, QVariantMap more = {}) {
            more.insert(QStringLiteral("Igenylo"), referrer);
            more.insert(QStringLiteral("Terites"), category);
            more.insert(QStringLiteral("Szem_szam"), taj);
            more.insert(QStringLiteral("Szakrend"), QStringLiteral("0100"));
            more.insert(QStringLiteral("F_datum"), QStringLiteral("2026.03.05."));
            more.insert(QStringLiteral("F_ido"), QStringLiteral("10:00:00"));
            more.insert(QStringLiteral("Naplo"), 7);
            sheet(id, more);
        };
        // Diag2 is two blanks: the diagnosis line prints A01,C03 with the blank one left out.
        sheetOf(QStringLiteral("L1"), QStringLiteral("B1"), QStringLiteral("01"), QStringLiteral("123456789"),
                {{QStringLiteral("Diag1"), QStringLiteral("A01")}, {QStringLiteral("Diag2"), QStringLiteral("  ")},
                 {QStringLiteral("Diag3"), QStringLiteral("C03")}});
        // Stored X1 before Q9; the list prints Q9 first, by code, and Q9 having no BEAV row its
        // points print as 0 after the asterisk.
        line(QStringLiteral("L1"), QStringLiteral("X1"), 2);
        line(QStringLiteral("L1"), QStringLiteral("Q9"), 1);
        // L2: a three-digit TAJ no patient has, padded to nine places, with Aztip 3 after the
        // slash and no sex or birth date column.
        sheetOf(QStringLiteral("L2"), QStringLiteral("B1"), QStringLiteral("02"), QStringLiteral("999"), {{QStringLiteral("Aztip"), QStringLiteral("3")}});
        // L3: a twelve-digit TAJ printed whole, nothing after its slash since the sheet sets no
        // Aztip.
        sheetOf(QStringLiteral("L3"), QStringLiteral("B2"), QStringLiteral("02"), QStringLiteral("123456789012"));

        qcPrinter doc;
        lum::ui::Script script;
        // Igenylo B1 to B2, categories 01 and 02.
        st::Bekuldok_lumaren_nyom(doc, days({QStringLiteral("01"), QStringLiteral("02")}, QStringLiteral("B1"), QStringLiteral("B2")));
        QVERIFY(script.shown().isEmpty());
        const QStringList expected = {
            QStringLiteral("<b>Beküldő: <LINDENT=30>B1</LINDENT></b>") + CR,
            QStringLiteral("<b>Kategória: <LINDENT=30>01</LINDENT></b>") + CR,
            QStringLiteral("Ssz.<LINDENT=10>Neve</LINDENT><LINDENT=50>Ellát. idő</LINDENT><LINDENT=83>TAJ/Tip</LINDENT>"
                           "<LINDENT=110>NEM/Születési idő</LINDENT><LINDENT=150>Munkahely</LINDENT>")
                + CR,
            QString(81, QLatin1Char('_')) + CR,
            QStringLiteral("7<LINDENT=10>Kiss Anna</LINDENT><LINDENT=50>2026.03.05., "
                           "10:00:00</LINDENT><LINDENT=83>123456789/1</LINDENT>"
                           "<LINDENT=110>2/1980.05.06.</LINDENT><LINDENT=150>0100</LINDENT>")
                + CR,
            QStringLiteral("BNO-k: <LINDENT=15> A01,C03</LINDENT>") + CR,
            CR,
            QStringLiteral("<LINDENT=5>Q9<LINDENT=15> </LINDENT></LINDENT><LINDENT=140>1*0</LINDENT>") + CR,
            QStringLiteral("<LINDENT=5>X1<LINDENT=15>") + longName.left(90)
                + QStringLiteral("</LINDENT></LINDENT><LINDENT=140>2*12,5</LINDENT>") + CR,
            QStringLiteral(" ") + CR,
            QStringLiteral("<b>Kategória: <LINDENT=30>02</LINDENT></b>") + CR,
            QStringLiteral(
                "7<LINDENT=10></LINDENT><LINDENT=50>2026.03.05., 10:00:00</LINDENT><LINDENT=83>      999/3</LINDENT>"
                "<LINDENT=150>0100</LINDENT>")
                + CR,
            QStringLiteral("BNO-k: <LINDENT=15> </LINDENT>") + CR,
            CR,
            QStringLiteral(" ") + CR,
            QStringLiteral("<b>Beküldő: <LINDENT=30>B2</LINDENT></b>") + CR,
            QStringLiteral("<b>Kategória: <LINDENT=30>02</LINDENT></b>") + CR,
            QStringLiteral(
                "7<LINDENT=10></LINDENT><LINDENT=50>2026.03.05., 10:00:00</LINDENT><LINDENT=83>123456789012/</LINDENT>"
                "<LINDENT=150>0100</LINDENT>")
                + CR,
            QStringLiteral("BNO-k: <LINDENT=15> </LINDENT>") + CR,
            CR,
            QStringLiteral(" "),
            QStringLiteral("Beküldők összesen:  3"),
        };
        // The first eight items are the heading block; the last line counts the three sheets.
        QCOMPARE(texts(doc).mid(8), expected);
    }

    // Mode 6: one patient's sheets by unit, the totals after each sheet and
    // unit, unrounded numbers on the lines and the rounded cost line.
    void individualCostStatement()
    {
        institution();
        // Patient 5 has another TAJ and must not appear anywhere.
        patient(5, QStringLiteral("111111111"), QStringLiteral("Más Beteg"));
        // 0100 at multiplier 2, 0200 at 1.1: X3's three pieces of 12.5 points make 37.5 points, 75
        // forints in 0100 and 41.25 in 0200.
        unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 2);
        unit(QStringLiteral("0200"), QStringLiteral("Sebészet"), 1.1);
        // A 50-character name, printed cut to 45.
        intervention(QStringLiteral("X3"), QString(50, QLatin1Char('x')), 12.5);
        diagnosis(QStringLiteral("A01"), QStringLiteral("Kolera"));
        auto sheetOf = [](const QString &id, const QString &unitCode, const QString &date, QVariantMap more = {}) {
            more.insert(QStringLiteral("Szem_szam"), QStringLiteral("123456789"));
            more.insert(QStringLiteral("PaciensID"), 77); // no such patient row
            more.insert(QStringLiteral("Szakrend"), unitCode);
            more.insert(QStringLiteral("F_datum"), date);
            more.insert(QStringLiteral("Diag1"), QStringLiteral("A01"));
            sheet(id, more);
        };
        // C1 adds a blank Diag3, left out of the print, and ZZZ, which has no DIAGNOS row and
        // prints with an empty name.
        sheetOf(QStringLiteral("C1"), QStringLiteral("0100"), QStringLiteral("2026.01.10."),
                {{QStringLiteral("Diag3"), QStringLiteral("  ")}, {QStringLiteral("Diag4"), QStringLiteral("ZZZ")}});
        line(QStringLiteral("C1"), QStringLiteral("X3"), 3);
        // C2 has no lines; its day total prints zeros rather than empty cells.
        sheetOf(QStringLiteral("C2"), QStringLiteral("0100"), QStringLiteral("2026.02.10."));
        sheetOf(QStringLiteral("C3"), QStringLiteral("0200"), QStringLiteral("2026.03.31."));
        line(QStringLiteral("C3"), QStringLiteral("X3"), 3);
        sheetOf(QStringLiteral("C4"), QStringLiteral("0200"), QStringLiteral("2026.04.01.")); // after the range

        qcPrinter doc;
        lum::ui::Script script;
        // The TAJ is typed with surrounding blanks and still matches; the period covers three
        // months.
        st::Egyeni_koltseg_nyom(doc, {QStringLiteral("2026.01"), QStringLiteral("2026.03"), QStringLiteral(" 123456789 "), false});
        QVERIFY(script.shown().isEmpty());
        const QStringList t = texts(doc);
        QCOMPARE(t[6], QStringLiteral("  neve:</LINDENT><LINDENT=50>Próba Szakrendelő</LINDENT>") + CR);
        QCOMPARE(t[9], QStringLiteral("  adóigazgatási azonosító száma:</LINDENT><LINDENT=50>12345678-1-06</LINDENT> ") + CR);
        // 99 underscores close the institution block, 100 the patient block.
        QCOMPARE(t[10], QString(99, QLatin1Char('_')));
        // No patient row for the sheet's patient: an empty block, never another patient.
        QCOMPARE(t.mid(11, 5), (QStringList{QStringLiteral("BETEG ADATOK:"), QStringLiteral("  neve:</LINDENT><LINDENT=50></LINDENT>") + CR,
                                            QStringLiteral("  TAJ:</LINDENT><LINDENT=50></LINDENT>") + CR,
                                            QStringLiteral("  lakcíme:</LINDENT><LINDENT=50> - , </LINDENT>") + CR,
                                            QString(100, QLatin1Char('_'))}));
        QCOMPARE(t[16], QStringLiteral("Munkahely: 0100 Belgyógyászat"));
        QVERIFY(item(doc, 16)->FontItalic() && item(doc, 16)->FontBold());
        QCOMPARE(item(doc, 16)->FontSize(), 12.0);
        QCOMPARE(t[17], QStringLiteral("<LINDENT=5>2026.01.10.</LINDENT>") + CR);
        QVERIFY(item(doc, 17)->FontUnderline());
        QCOMPARE(t[20], QStringLiteral("<LINDENT=10>A01 Kolera</LINDENT>") + CR);
        QCOMPARE(t[21], QStringLiteral("<LINDENT=10>ZZZ  </LINDENT>") + CR);
        // Line cells hold unrounded numbers in the general form: 12,5 points, 37,5 and 75.
        QCOMPARE(t[25], QStringLiteral("<LINDENT=10>X3 ") + QString(45, QLatin1Char('x'))
                            + QStringLiteral("</LINDENT><LINDENT=80>3</LINDENT><LINDENT=110>12,5</LINDENT><LINDENT=130>37,5</LINDENT>"
                                             "<LINDENT=150>75</LINDENT>") + CR);
        QCOMPARE(item(doc, 25)->FontSize(), 8.0);
        QCOMPARE(t[26], QStringLiteral("<LINDENT=40>Nap összesen: </LINDENT><LINDENT=80>3</LINDENT><LINDENT=110>12,5</LINDENT>"
                                       "<LINDENT=130>37,5</LINDENT><LINDENT=150>75</LINDENT>") + CR);
        // The second sheet has no interventions: zeros in its day total.
        QCOMPARE(t[34], QStringLiteral("<LINDENT=40>Nap összesen: </LINDENT><LINDENT=80>0</LINDENT><LINDENT=110>0</LINDENT>"
                                       "<LINDENT=130>0</LINDENT><LINDENT=150>0</LINDENT>") + CR);
        QCOMPARE(t[35], QStringLiteral("<LINDENT=30>Munkahely összesen: </LINDENT><LINDENT=80>3</LINDENT><LINDENT=110>12,5</LINDENT>"
                                       "<LINDENT=130>37,5</LINDENT><LINDENT=150>75</LINDENT>") + CR);
        QCOMPARE(t[36], QStringLiteral(" "));
        QCOMPARE(t[37], QStringLiteral("Munkahely: 0200 Sebészet"));
        QCOMPARE(t[38], QStringLiteral(" "));
        // In unit 0200 the same line gives 41,25 forints, left unrounded.
        QVERIFY(t.contains(QStringLiteral("<LINDENT=10>X3 ") + QString(45, QLatin1Char('x'))
                           + QStringLiteral("</LINDENT><LINDENT=80>3</LINDENT><LINDENT=110>12,5</LINDENT><LINDENT=130>37,5</LINDENT>"
                                            "<LINDENT=150>41,25</LINDENT>") + CR));
        // Cost total: 6 pieces, 12.5 + 12.5 = 25 points, 75 points times pieces, and 75 + 41.25 =
        // 116.25 forints printed rounded as 116.
        QCOMPARE(t.last(), QStringLiteral("<LINDENT=30>Költség összesen: </LINDENT><LINDENT=80>6</LINDENT><LINDENT=110>25</LINDENT>"
                                          "<LINDENT=130>75</LINDENT><LINDENT=150>116</LINDENT>") + CR);
        QCOMPARE(item(doc, doc.ItemCount() - 1)->FontSize(), 12.0);
        // C4 lies after the period, and none of its text appears.
        QCOMPARE(t.count(QStringLiteral("2026.04.01.")), 0);
    }

    void individualCostStatementUnknownTaj()
    {
        institution();
        // The only sheet with this TAJ lies outside the period, and no patient row has the TAJ.
        sheet(QStringLiteral("C1"), {{QStringLiteral("Szem_szam"), QStringLiteral("123456789")}, {QStringLiteral("F_datum"), QStringLiteral("2026.05.01.")}});
        qcPrinter doc;
        lum::ui::Script script;
        st::Egyeni_koltseg_nyom(doc, {QStringLiteral("2026.01"), QStringLiteral("2026.03"), QStringLiteral("123456789"), false});
        // This message carries the program's title, not Hiba.
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Nincs ilyen TAJ számú beteg!")});
        QCOMPARE(script.last().title, lum::ui::kProgramTitle);
        // Eleven items: the heading and institution block, no patient block.
        QCOMPARE(doc.ItemCount(), 11);
    }

    // Mode 7: ambulatory and inpatient columns per code and their totals.
    void combinedList()
    {
        institution();
        // A 70-character name, printed cut to 60.
        intervention(QStringLiteral("X1"), QString(70, QLatin1Char('v')), 1);
        intervention(QStringLiteral("Y1"), QStringLiteral("Fekvő"), 1);
        int n = 0;
        // Each call adds the next sheet K1, K2 and so on in unit 0100, with one line unless code
        // is empty.
        auto sheetWith = [&](const QString &category, const QString &code, int quantity) {
            const QString id = QStringLiteral("K%1").arg(++n);
            sheet(id, {{QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("Terites"), category},
                       {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}});
            if (!code.isEmpty())
                line(id, code, quantity);
        };
        // Categories 01 and 02 count in the column at 105 (2 + 3 = 5), category 06 in the one at
        // 134 (4), and the last column holds their sum, 9.
        sheetWith(QStringLiteral("01"), QStringLiteral("X1"), 2);
        sheetWith(QStringLiteral("02"), QStringLiteral("X1"), 3);
        sheetWith(QStringLiteral("06"), QStringLiteral("X1"), 4);
        // Y1 has only category 06 pieces: an empty first cell and 1 000 in the second.
        sheetWith(QStringLiteral("06"), QStringLiteral("Y1"), 1000);
        // A sheet with no lines changes no total.
        sheetWith(QStringLiteral("01"), QString(), 0);

        qcPrinter doc;
        st::Ossz_lista_nyom(doc, {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0100"), false});
        const QStringList t = texts(doc);
        QCOMPARE(t[3], QStringLiteral("Próba Szakrendelő, Szeged"));
        QCOMPARE(t[5], QStringLiteral("Összesített lista az ellátott ambuláns és fekvőbeteg esetekről"));
        QCOMPARE(t[8], QStringLiteral("Szakrendelő: 0100"));
        // Unit total: 5 in the first column, 4 + 1000 = 1 004 in the second, 1 009 in all.
        QCOMPARE(t.mid(12), (QStringList{
                                QStringLiteral("X1<LINDENT=15>") + QString(60, QLatin1Char('v'))
                                    + QStringLiteral("</LINDENT><LINDENT=105>  5 </LINDENT><LINDENT=134>  4 </LINDENT><LINDENT=160>  9</LINDENT>") + CR,
                                QStringLiteral("Y1<LINDENT=15>Fekvő</LINDENT><LINDENT=105>   </LINDENT><LINDENT=134>  1 000 </LINDENT>"
                                               "<LINDENT=160>  1 000</LINDENT>") + CR,
                                QString(),
                                QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT><LINDENT=105>  5 </LINDENT><LINDENT=134>  1 004 </LINDENT>"
                                               "<LINDENT=160>  1 009</LINDENT>") + CR,
                            }));
    }

    // Mode 8: one line per sheet, "-1" for a missing patient, the doctor's
    // name, amounts and their total grouped; all units on request.
    void visitFees()
    {
        institution();
        unit(QStringLiteral("0100"), QStringLiteral("Belgyógyászat"), 1);
        patient(1, QStringLiteral("123456789"), QStringLiteral("Kiss Anna"));
        doctor(QStringLiteral("D1"), QStringLiteral("Dr. Egy"));
        // Every sheet has doctor D1 and the same day and time, printed to the minute.
        auto sheetOf = [](const QString &id, const QString &unitCode, const QVariant &patientId, const QVariant &amount) {
            sheet(id, {{QStringLiteral("Szakrend"), unitCode}, {QStringLiteral("PaciensID"), patientId},
                       {QStringLiteral("Orvkod"), QStringLiteral("D1")}, {QStringLiteral("F_datum"), QStringLiteral("2026.03.02.")},
                       {QStringLiteral("F_ido"), QStringLiteral("08:30:00")}, {QStringLiteral("VizDijOsszeg"), amount}});
        };
        sheetOf(QStringLiteral("V1"), QStringLiteral("0100"), 1, 1500);
        // V2: PaciensID 42 has no row and the amount is null, giving -1 for the name and an empty
        // amount.
        sheetOf(QStringLiteral("V2"), QStringLiteral("0100"), 42, QVariant());
        // V3 is in unit 0200, outside a 0100 selection.
        sheetOf(QStringLiteral("V3"), QStringLiteral("0200"), 1, 700);

        qcPrinter doc;
        // Unit 0100 only: the total is V1's 1 500.
        st::VizDijStat_Nyom(doc, {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0100"), false});
        QStringList t = texts(doc);
        QCOMPARE(t[8], QStringLiteral("Szakrendelő: 0100 - Belgyógyászat"));
        QCOMPARE(t.mid(11), (QStringList{
                                QStringLiteral("Kiss Anna (123456789)<LINDENT=80>2026.03.02. 08:30</LINDENT><LINDENT=110>  Dr. Egy </LINDENT>"
                                               "<LINDENT=150>  1 500 </LINDENT>") + CR,
                                QStringLiteral("-1<LINDENT=80>2026.03.02. 08:30</LINDENT><LINDENT=110>  Dr. Egy </LINDENT>"
                                               "<LINDENT=150>   </LINDENT>") + CR,
                                QString(),
                                QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT><LINDENT=150>  1 500 Ft </LINDENT>") + CR,
                            }));
        // Empty code with the all-units flag: the heading names no unit, and all three sheets
        // print, totalling 1500 + 700 = 2 200.
        st::VizDijStat_Nyom(doc, {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QString(), true});
        t = texts(doc);
        QCOMPARE(t[8], QStringLiteral("Szakrendelő:  - "));
        // Eleven heading items, three sheet lines, a blank and the total.
        QCOMPARE(t.size(), 11 + 5);
        QCOMPARE(t.last(), QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT><LINDENT=150>  2 200 Ft </LINDENT>") + CR);
        // A code typed with a blank matches no sheet.
        st::VizDijStat_Nyom(doc, {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0100 "), false});
        // The total cell stays empty rather than showing 0 Ft.
        QCOMPARE(texts(doc).last(), QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT><LINDENT=150>   Ft </LINDENT>") + CR);
    }

    // The visit fees of a period of many batches of rows, some sheets of
    // another month between them, enough for a helper thread: the rows read
    // ahead there make the same document, line for line in stored order, as
    // the rows read on the selection's own connection (as inside a
    // transaction).
    void visitFeesReadAheadAsOnTheProgramsConnection()
    {
        institution();
        // The angle brackets in the name check that texts() gives back the characters the list
        // escaped for printing.
        doctor(QStringLiteral("D1"), QStringLiteral("Dr. Egy <1>"));
        fivePatients();
        // 21 000 sheets: every tenth is dated in the following month, every fourth has a null
        // amount, every third has doctor D1 and the rest D9, which has no ORVOSOK row.
        lum::data::exec(
            lum::data::DbFile::Lumdata,
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 21000) "
                "INSERT INTO BETEG (Azonosito, Szakrend, PaciensID, Orvkod, F_datum, F_ido, VizDijOsszeg) "
                "SELECT 'S' || i, '0100', i % 7, CASE WHEN i % 3 = 0 THEN 'D1' ELSE 'D9' END, "
                "CASE WHEN i % 10 = 0 THEN '2026.04.01.' ELSE '2026.03.' || printf('%02d', 1 + i % 28) || '.' END, "
                "printf('%02d:%02d:00', i % 24, i % 60), CASE WHEN i % 4 = 0 THEN NULL ELSE i * 100 END FROM n"));
        const st::UnitSelection march{QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0100"),
                                      false};
        // Outside a transaction the rows are not read on the selection's own connection.
        QVERIFY(!st::VisitFees(march).readOnSelectionConnection());
        qcPrinter ahead;
        st::VizDijStat_Nyom(ahead, march);
        qcPrinter onConnection;
        {
            // While this transaction is open the rows are read on the selection's own connection;
            // it ends at the closing brace, after the list is composed.
            lum::data::Transaction tx(lum::data::DbFile::Lumdata);
            QVERIFY(st::VisitFees(march).readOnSelectionConnection());
            st::VizDijStat_Nyom(onConnection, march);
        }
        const QStringList lines = texts(ahead);
        QCOMPARE(lines, texts(onConnection));
        // 21 000 less the 2 100 sheets of the following month leaves 18 900 lines, plus 11 heading
        // items, the blank and the total.
        QCOMPARE(lines.size(), 11 + 18900 + 2);
        // Sheet 1 first, a patient of no row, sheet 9 before 11 (10 is April's).
        QCOMPARE(
            lines[11],
            QStringLiteral("Őri Ágnes #1 (100000001)<LINDENT=80>2026.03.02. 01:01</LINDENT><LINDENT=110>   </LINDENT>"
                           "<LINDENT=150>  100 </LINDENT>")
                + CR);
        // Sheet 7: PaciensID 7 % 7 = 0 has no row, so the line starts with -1; day 1 + 7 = 8, time
        // 07:07.
        QVERIFY(lines[17].startsWith(QStringLiteral("-1<LINDENT=80>2026.03.08. 07:07")));
        QVERIFY(lines[19].startsWith(QStringLiteral("Őri Ágnes #2 (100000002)<LINDENT=80>2026.03.10. 09:09")));
        QVERIFY(lines[20].startsWith(QStringLiteral("Őri Ágnes #4 (100000004)<LINDENT=80>2026.03.12. 11:11")));
        // Sheet 12: 12 % 3 = 0 gives D1, and 12 % 4 = 0 a null amount, so the amount cell is
        // empty.
        QVERIFY(lines[21].contains(QStringLiteral("<LINDENT=110>  Dr. Egy <1> </LINDENT><LINDENT=150>   </LINDENT>")));
        // Amounts i * 100 over the i up to 21 000 divisible neither by 4 nor by 10: 220 510 500
        // less 66 160 500 is 154 350 000, times 100 gives 15 435 000 000.
        QCOMPARE(lines.last(),
                 QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT><LINDENT=150>  15 435 000 000 Ft </LINDENT>")
                     + CR);
    }

    // On a large table the lists' long statements run beside the window
    // (their first step, the scratch table's statements and commit, the last
    // steps that free a sort): the documents are those the same lists make
    // without a window to keep painted, and the window's progress is called
    // throughout, up to the whole bar.
    void listsBesideTheWindowAsWithout()
    {
        institution();
        fivePatients();
        // 12 000 sheets spread over units 0100 to 0102 (i % 3) and Igenylo B0 to B3 (i % 4), all
        // category 01 and within one month.
        lum::data::exec(
            lum::data::DbFile::Lumdata,
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                "INSERT INTO BETEG (Azonosito, Szakrend, Igenylo, PaciensID, Terites, F_datum, F_ido, Naplo) "
                "SELECT 'S' || i, '010' || (i % 3), 'B' || (i % 4), i % 7, '01', "
                "'2026.03.' || printf('%02d', 1 + i % 28) || '.', printf('%02d:%02d:00', i % 24, i % 60), "
                "i FROM n"));
        // Each sheet gets one X line of 1 or 2 pieces, and every fifth by rowid an extra Y1 line.
        lum::data::exec(
            lum::data::DbFile::Lumdata,
            QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny) SELECT Azonosito, 'X' || (rowid % 7), "
                           "1 + rowid % 2 FROM BETEG UNION ALL SELECT Azonosito, 'Y1', 1 FROM BETEG "
                           "WHERE rowid % 5 = 0"));
        const st::DaySelection days{{QStringLiteral("01")},
                                    QStringLiteral("2026.03.01."),
                                    QStringLiteral("2026.03.31."),
                                    QStringLiteral("0100"),
                                    QStringLiteral("0102")};
        const st::DaySelection referrers{{QStringLiteral("01")},
                                         QStringLiteral("2026.03.01."),
                                         QStringLiteral("2026.03.31."),
                                         QStringLiteral("B0"),
                                         QStringLiteral("B3")};
        const st::MonthSelection byReferrer{QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("B0"),
                                            QStringLiteral("B3"), QStringLiteral("01")};
        const st::MonthSelection byUnit{QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0100"),
                                        QStringLiteral("0102"), QStringLiteral("01")};
        const st::UnitSelection allUnits{QStringLiteral("2026.03"), QStringLiteral("2026.03"), QString(), true};
        // Each list with its selection, composed once with a recording progress and once with
        // none.
        const std::vector<std::pair<const char *, std::function<void(qcPrinter &, const st::Progress &)>>> lists = {
            {"traffic log", [&](qcPrinter &d, const st::Progress &p) { st::BetForg_naplo_Nyom(d, days, p); }},
            {"referrer list", [&](qcPrinter &d, const st::Progress &p) { st::Bekuldok_lumaren_nyom(d, referrers, p); }},
            {"referrer summary",
             [&](qcPrinter &d, const st::Progress &p) { st::Bekuldok_havi_nyom(d, byReferrer, p); }},
            {"interventions by unit", [&](qcPrinter &d, const st::Progress &p) { st::Elvegz_beav_nyom(d, byUnit, p); }},
            // The whole table read in its own order: its progress told by rowid.
            {"visit fees", [&](qcPrinter &d, const st::Progress &p) { st::VizDijStat_Nyom(d, allUnits, p); }},
        };
        for (const auto &[name, compose] : lists) {
            qcPrinter beside, plain;
            int calls = 0, last = 0, maximum = 0;
            // A failed QVERIFY2 in the callback records the failure and returns from the callback
            // only; the list goes on composing.
            compose(beside, [&](int value, int max) {
                ++calls;
                QVERIFY2(value >= last, name); // the bar never goes back
                last = value;
                maximum = max;
            });
            // An empty std::function: the same list composed with no progress to report.
            compose(plain, {});
            const QStringList lines = texts(beside);
            // More than 20 lines, so the comparison covers the body and not only the heading.
            QVERIFY2(lines.size() > 20, name);
            QVERIFY2(lines == texts(plain), name);
            // At least one call, and the last value reaches the last maximum reported.
            QVERIFY2(calls > 0 && last == maximum, name);
        }
    }

    // A period selects the sheets whose date begins with a month between the
    // typed ones, whatever the bounds' length and however the stored dates
    // are written (letter case, a shorter date, a date of the last month
    // followed by more text).
    void periodSelectsByTheDatesFirstCharacters_data()
    {
        // The expected total compares the first seven characters of each stored date with the
        // bounds as typed, whole, under the HU collation, whatever their length.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("one month") << "2026.03"
                                   << "2026.03";
        QTest::newRow("two months") << "2026.02"
                                    << "2026.03";
        QTest::newRow("shorter bounds") << "2026.0"
                                        << "2026.1";
        QTest::newRow("longer bounds") << "2026.03.15"
                                       << "2026.12.01";
        QTest::newRow("letters") << "2026.a"
                                 << "2026.Z";
        QTest::newRow("blanks") << "2026.  "
                                << "2026.03";
        QTest::newRow("reversed") << "2026.04"
                                  << "2026.03";
    }
    void periodSelectsByTheDatesFirstCharacters()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Stored dates that probe a seven-character comparison: a shorter date, a single-digit
        // month, letters of both cases, a blank in the month, a matching month followed by U+FFFF,
        // a later year and an empty value.
        const QStringList dates = {"2026.02.28.",
                                   "2026.03.01.",
                                   "2026.03.31.",
                                   "2026.03",
                                   "2026.3.05.",
                                   "2026.04.01.",
                                   "2026.1",
                                   "2026.10.05.",
                                   "2026.12.31.",
                                   "2026.A1",
                                   "2026.b",
                                   "2026. 3.01.",
                                   "2026.03" + QString(QChar(0xFFFF)),
                                   "2027.01.01.",
                                   QString()};
        // Sheet i gets amount 2 to the power i, so the sum of the selected amounts has one bit per
        // selected sheet and any wrong sheet changes it; fifteen bits fit in an int.
        for (int i = 0; i < dates.size(); ++i)
            sheet(QStringLiteral("P%1").arg(i), {{QStringLiteral("Szakrend"), QStringLiteral("0100")},
                                                 {QStringLiteral("F_datum"), dates[i]},
                                                 {QStringLiteral("VizDijOsszeg"), 1 << i}});
        // What the period means, said directly.
        const int expected = lum::data::scalar(lum::data::DbFile::Lumdata,
                                               QStringLiteral("SELECT TOTAL(VizDijOsszeg) FROM BETEG WHERE "
                                                              "substr(F_datum, 1, 7) COLLATE HU BETWEEN ? AND ?"),
                                               {from, to})
                                 .toInt();
        // Every sheet has unit 0100, so only the period decides; the selection's rows are read one
        // by one and their amounts summed.
        st::VisitFees fees({from, to, QStringLiteral("0100"), false});
        int selected = 0;
        st::VisitFees::Row r;
        while (fees.next(r))
            selected += int(r.amount);
        QCOMPARE(selected, expected);
    }

    // Typed values are data, never SQL.
    void typedQuotesAreValues()
    {
        // A unit code containing a quote, stored and later typed the same way.
        sheet(QStringLiteral("Q1"), {{QStringLiteral("Szakrend"), QStringLiteral("0'1")}, {QStringLiteral("Terites"), QStringLiteral("01")},
                                     {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}, {QStringLiteral("VizDijOsszeg"), 10}});
        qcPrinter doc;
        lum::ui::Script script;
        st::RunFields f;
        f.unit = {QStringLiteral("2026.03"), QStringLiteral("2026.03"), QStringLiteral("0'1"), false};
        // Mode 8 reads f.unit; the quoted code matches the sheet, and the total is its 10.
        QVERIFY(st::runReport(8, doc, f));
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(texts(doc).last(), QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT><LINDENT=150>  10 Ft </LINDENT>") + CR);
        // A typed text shaped like an SQL condition matches no unit, so the total is empty.
        f.unit.code = QStringLiteral("' OR 1=1 --");
        QVERIFY(st::runReport(8, doc, f));
        QCOMPARE(texts(doc).last(), QStringLiteral("<LINDENT=15>munkahely összesen: </LINDENT><LINDENT=150>   Ft </LINDENT>") + CR);
    }

    // A selection of most of a large table is read in the table's order and
    // sorted, a narrow one through an index: both give the sheets in the
    // list's order, each with its own interventions.
    void largeSelectionsKeepTheListsOrder_data()
    {
        QTest::addColumn<int>("list");              // 1 traffic log, 5 referrer list
        QTest::addColumn<QStringList>("selection"); // first code, last code, last day
        // Every unit over the year selects most of the table, one unit or one month a narrow part,
        // so both ways of reading named above are exercised.
        QTest::newRow("traffic log, every unit, year") << 1 << QStringList{"0100", "0103", "2026.12.31."};
        QTest::newRow("traffic log, one unit, year") << 1 << QStringList{"0101", "0101", "2026.12.31."};
        QTest::newRow("traffic log, every unit, one month") << 1 << QStringList{"0100", "0103", "2026.01.31."};
        QTest::newRow("referrer list, every referrer, year") << 5 << QStringList{"H00000", "H00059", "2026.12.31."};
        QTest::newRow("referrer list, a few referrers, year") << 5 << QStringList{"H00000", "H00004", "2026.12.31."};
    }
    void largeSelectionsKeepTheListsOrder()
    {
        QFETCH(int, list);
        QFETCH(QStringList, selection);
        const QString fromCode = selection[0], toCode = selection[1], toDay = selection[2];
        using lum::data::DbFile;
        // 12,000 sheets (more than the size from which the table's share
        // decides), log numbers repeating so that the rowid breaks ties.
        lum::data::exec(
            DbFile::Lumdata,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                           "INSERT INTO BETEG (Azonosito, Szakrend, Terites, F_datum, F_ido, Naplo, Igenylo) "
                           "SELECT printf('W%05d', i), printf('01%02d', i % 4), "
                           "CASE i % 3 WHEN 0 THEN '01' WHEN 1 THEN '02' ELSE '0A' END, "
                           "printf('2026.%02d.%02d.', 1 + i % 12, 1 + (i * 7) % 28), printf('%02d:00:00', i % 3), "
                           "(i * 37) % 100, printf('H%05d', i % 60) FROM n"));
        // Lines only on every 500th sheet by rowid, and an extra A0 line of 9 pieces on every
        // 1000th; for rowid 1000 the expected text is A0/9 B6/0, since 1000 % 7 = 6 and 1000 % 5 =
        // 0.
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) "
                                       "SELECT Azonosito, 'B' || (rowid % 7), rowid % 5, 'A' FROM BETEG "
                                       "WHERE rowid % 500 = 0 UNION ALL SELECT Azonosito, 'A0', 9, 'A' FROM BETEG "
                                       "WHERE rowid % 1000 = 0"));
        // Categories 01 and 0A, from the year's first day to toDay; the codes are units for the
        // log and Igenylo values for the referrer list.
        const st::DaySelection sel{
            {QStringLiteral("01"), QStringLiteral("0A")}, QStringLiteral("2026.01.01."), toDay, fromCode, toCode};
        // The column the code range applies to, spliced into the query text; the other values are
        // bound.
        const QString code = list == 1 ? QStringLiteral("Szakrend") : QStringLiteral("Igenylo");
        QStringList expected;
        // The expected order: code, Terites, F_datum, F_ido, Naplo and rowid last, each sheet's
        // lines by Beav then rowid, written as rowid:lines.
        QSqlQuery q = lum::data::exec(
            DbFile::Lumdata,
            QStringLiteral(
                "SELECT b.rowid, (SELECT group_concat(Beav || '/' || Menny, ' ') FROM (SELECT Beav, Menny FROM "
                "EUSZOLG e WHERE e.Azonosito = b.Azonosito ORDER BY Beav, rowid)) FROM BETEG b WHERE Terites IN "
                "('01', '0A') AND F_datum >= ? AND F_datum <= ? AND %1 >= ? AND %1 <= ? ORDER BY %1, Terites, "
                "F_datum, F_ido, Naplo, rowid")
                .arg(code),
            {sel.fromDay, sel.toDay, fromCode, toCode});
        while (q.next())
            expected << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        // More than 100 sheets, so each case really reads a large selection.
        QVERIFY(expected.size() > 100);

        QStringList read;
        // Joins a sheet's lines as group_concat does, code/quantity separated by blanks; a sheet
        // with no lines gives an empty string on both sides.
        auto join = [](const auto &lines) {
            QStringList parts;
            for (const auto &l : lines)
                parts << l.code + QLatin1Char('/') + l.quantity;
            return parts.join(QLatin1Char(' '));
        };
        if (list == 1) {
            st::TrafficLog log(sel);
            // sheetCount agrees with the query before any sheet is read.
            QCOMPARE(log.sheetCount(), int(expected.size()));
            st::TrafficLog::Sheet s;
            while (log.next(s))
                read << s.values[st::TrafficLog::RowId].toString() + QLatin1Char(':') + join(s.lines);
        } else {
            st::ReferrerList log(sel);
            QCOMPARE(log.sheetCount(), int(expected.size()));
            st::ReferrerList::Sheet s;
            while (log.next(s))
                read << s.values[st::ReferrerList::RowId].toString() + QLatin1Char(':') + join(s.lines);
        }
        // The same rowids in the same order, each with its own lines.
        QCOMPARE(read, expected);
    }

    // A database that cannot be read stops the list with a message; no
    // half-built list is previewed.
    void databaseErrorStopsTheList()
    {
        sheet(QStringLiteral("S1"), {{QStringLiteral("Szakrend"), QStringLiteral("0100")}, {QStringLiteral("Terites"), QStringLiteral("01")},
                                     {QStringLiteral("F_datum"), QStringLiteral("2026.03.05.")}});
        // The databases are closed before beav.mdb is removed, and the removal itself is checked.
        lum::data::closeAll();
        QVERIFY(QFile::remove(m_folder->file(QStringLiteral("beav.mdb"))));
        qcPrinter doc;
        lum::ui::Script script;
        st::RunFields f;
        f.months = months(QStringLiteral("0100"), QStringLiteral("0100"));
        // Mode 4 needs BEAV from the removed file: runReport returns false and shows one
        // exclamation message whose text, digits included, is compared whole.
        QVERIFY(!st::runReport(4, doc, f));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba lépett fel a nyomtatás során!53")});
        QCOMPARE(script.last().icon(), int(lum::ui::Exclamation));
    }
};

// QTEST_MAIN supplies main, creating the application object and running every private slot in
// turn, with init and cleanup around each.
QTEST_MAIN(TestStatsLists)
#include "tst_stats_lists.moc"
