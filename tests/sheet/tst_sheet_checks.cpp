// The pure checks of the sheet: TAJ rule, week numbers, the coded-field lists.
#include "platform/dialogs.h"
#include "codes/kodlistak.h"
#include "sheet/sickpay.h"
#include "sheet/tajcheck.h"

#include <QtTest>

using namespace lum::sheet;
namespace codes = lum::codes;

// Each slot with a _data twin runs once per row added there, and QFETCH reads that row's columns
// by name.
class TestSheetChecks : public QObject {
    Q_OBJECT

private slots:
    void taj_data();
    void taj();
    void tajAgainstFormula();
    void week_data();
    void week();
    void weekAgainstCalendar();
    void weekKey_data();
    void weekKey();
    void calendarDate_data();
    void calendarDate();
    void listsShape();
    void pickWritesCode_data();
    void pickWritesCode();
    void listLookups();
    void kategoria();
    void sickPayFrame_data();
    void sickPayFrame();
    void age();
};

void TestSheetChecks::taj_data()
{
    QTest::addColumn<QString>("taj");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    // Two kinds of failure show a message: a wrong length or check digit gets the "Hiba!" title,
    // while a non-digit gets the "lumaren" title.
    const QString hiba = QStringLiteral("Hiba!");
    // Worked check: weight 3 on digits 1, 3, 5, 7 and weight 7 on digits 2, 4, 6, 8 give 3·16 +
    // 7·20 = 188, whose last digit 8 matches the ninth digit. For 123456789 the same sum fails,
    // since 8 ≠ 9.
    QTest::newRow("check digit 8") << "123456788" << true << QString() << QString();
    QTest::newRow("wrong check digit") << "123456789" << false << QStringLiteral("Hibás a TAJ szám, kérem javítsa!") << hiba;
    // All zeros sum to 0, which matches the final 0, so the rule accepts this number.
    QTest::newRow("nine zeros") << "000000000" << true << QString() << QString();
    QTest::newRow("eight digits") << "12345678" << false
                                  << QStringLiteral("A TAJ számnak 9 számjegyűnek kell lennie !") << hiba;
    QTest::newRow("empty") << "" << false << QStringLiteral("A TAJ számnak 9 számjegyűnek kell lennie !") << hiba;
    QTest::newRow("ten digits") << "1234567880" << false
                                << QStringLiteral("A TAJ számnak 9 számjegyűnek kell lennie !") << hiba;
    QTest::newRow("letter last") << "12345678A" << false << QStringLiteral("Ez a Taj. nem felel meg az előírásoknak!")
                                 << QStringLiteral("lumaren");
    QTest::newRow("blank in 5") << "1234 6788" << false << QStringLiteral("Ez a Taj. nem felel meg az előírásoknak!")
                                << QStringLiteral("lumaren");
}

void TestSheetChecks::taj()
{
    QFETCH(QString, taj);
    QFETCH(bool, valid);
    QFETCH(QString, message);
    QFETCH(QString, title);
    lum::ui::Script script;
    // TAJ_Ervenyes only decides; TAJ_Ellenor gives the same answer and also shows at most one
    // message through the script.
    QCOMPARE(TAJ_Ervenyes(taj), valid);
    QCOMPARE(script.shown().size(), 0); // the silent rule shows nothing
    QCOMPARE(TAJ_Ellenor(taj), valid);
    if (message.isEmpty()) {
        QCOMPARE(script.shown().size(), 0);
    } else {
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.last().text, message);
        QCOMPARE(script.last().title, title);
        // The "lumaren" message carries no icon (0), while "Hiba!" messages carry the Critical
        // icon.
        QCOMPARE(script.last().icon(), title == QStringLiteral("lumaren") ? 0 : int(lum::ui::Critical));
    }
}

// Every nine-digit number of a sample against the check-digit formula.
void TestSheetChecks::tajAgainstFormula()
{
    // A fixed seed and a linear congruential step make every run test the same 20000 numbers.
    quint32 seed = 12345;
    for (int n = 0; n < 20000; ++n) {
        seed = seed * 1103515245u + 12345u;
        // Taking the value mod 10^9 and zero-padding it to nine places keeps numbers with leading
        // zeros in the sample.
        const QString taj = QStringLiteral("%1").arg(seed % 1000000000u, 9, 10, QLatin1Char('0'));
        int d[9];
        for (int i = 0; i < 9; ++i)
            d[i] = taj.at(i).digitValue();
        // The same weighting as in the row "check digit 8", written out independently of
        // TAJ_Ervenyes.
        const bool expected = (3 * (d[0] + d[2] + d[4] + d[6]) + 7 * (d[1] + d[3] + d[5] + d[7])) % 10 == d[8];
        QCOMPARE(TAJ_Ervenyes(taj), expected);
    }
}

void TestSheetChecks::week_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");
    // 1 January 2010 was a Friday: its week is week 1 of 2010.
    QTest::newRow("2010-01-01") << QDate(2010, 1, 1) << 1;
    QTest::newRow("2010-01-03") << QDate(2010, 1, 3) << 1;
    // Monday 4 January starts week 2: weeks begin on Monday, and week 1 is whatever part of the
    // year comes before the first Monday.
    QTest::newRow("2010-01-04") << QDate(2010, 1, 4) << 2;
    QTest::newRow("2010-12-31") << QDate(2010, 12, 31) << 53;
    // counted within its own year, not the current one: never 0
    QTest::newRow("2009-12-27") << QDate(2009, 12, 27) << 52;
    QTest::newRow("2009-02-16 week 8") << QDate(2009, 2, 16) << 8;
    // 2009 began on a Thursday, so Monday 16 February is the seventh Monday after New Year and
    // opens week 8, while Sunday the 15th is still week 7.
    QTest::newRow("2009-02-15 week 7") << QDate(2009, 2, 15) << 7;
    QTest::newRow("2009-03-02 week 10") << QDate(2009, 3, 2) << 10;
    // 2012 began on a Sunday and was a leap year: 31 December is in week 54.
    QTest::newRow("2012-01-01 Sunday") << QDate(2012, 1, 1) << 1;
    QTest::newRow("2012-01-02 Monday") << QDate(2012, 1, 2) << 2;
    QTest::newRow("2012-12-31") << QDate(2012, 12, 31) << 54;
    // 2018 began on a Monday.
    QTest::newRow("2018-01-07") << QDate(2018, 1, 7) << 1;
    QTest::newRow("2018-01-08") << QDate(2018, 1, 8) << 2;
}

void TestSheetChecks::week()
{
    QFETCH(QDate, date);
    QFETCH(int, week);
    QCOMPARE(Het_Szama(date), week);
    // HetSzam() takes no date; the test expects it to give the same number right after
    // Het_Szama(date).
    QCOMPARE(HetSzam(), week);
}

// An independent count: 1 plus the number of Mondays after 1 January up to the date.
void TestSheetChecks::weekAgainstCalendar()
{
    for (int year = 2000; year <= 2030; ++year) {
        int mondaysSinceNewYear = 0;
        // Walks every day of the year, stopping once addDays crosses into the next year.
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
            // A Monday that is 1 January itself opens week 1 rather than week 2, hence dayOfYear()
            // > 1. In 2018 this makes 7 January week 1 and 8 January week 2.
            if (d.dayOfYear() > 1 && d.dayOfWeek() == Qt::Monday)
                ++mondaysSinceNewYear;
            QCOMPARE(Het_Szama(d), 1 + mondaysSinceNewYear);
        }
    }
}

void TestSheetChecks::weekKey_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("key");
    // The key is the last two digits of the year followed by the two-digit week: 2009.02.15. falls
    // in week 7, giving "0907".
    QTest::newRow("week 7") << "2009.02.15." << "0907";
    QTest::newRow("week 10") << "2009.03.02." << "0910";
    QTest::newRow("late December") << "2009.12.27." << "0952";
    // An unfilled date mask or a day that does not exist yields an empty key.
    QTest::newRow("empty mask") << "    .  .  ." << "";
    QTest::newRow("no such day") << "2009.02.30." << "";
}

void TestSheetChecks::weekKey()
{
    QFETCH(QString, date);
    QFETCH(QString, key);
    QCOMPARE(hetKulcs(date), key);
}

void TestSheetChecks::calendarDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Only the full "yyyy.MM.dd." form with its final stop passes, and the day must exist in that
    // month and year.
    QTest::newRow("ordinary") << "2000.06.15." << true;
    QTest::newRow("leap day") << "2024.02.29." << true;
    // 2023 is not a leap year, so 29 February fails there but passes in 2024.
    QTest::newRow("no leap day") << "2023.02.29." << false;
    QTest::newRow("30 February") << "2023.02.30." << false;
    QTest::newRow("month 13") << "2023.13.01." << false;
    QTest::newRow("empty mask") << "    .  .  ." << false;
    QTest::newRow("blank among digits") << "2023.0 .01." << false;
    QTest::newRow("no final stop") << "2023.01.01" << false;
}

void TestSheetChecks::calendarDate()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(naptariDatum(text).isValid(), valid);
}

void TestSheetChecks::listsShape()
{
    // Every entry: the code, a colon, a blank, the description; codes unique.
    const int sizes[codes::kKodlistaCount] = {10, 10, 5, 6, 9, 4, 2, 7, 16, 13, 8, 9, 2, 5, 8, 8, 4, 6, 5, 4};
    for (int i = 0; i < codes::kKodlistaCount; ++i) {
        const auto list = static_cast<codes::Kodlista>(i);
        QCOMPARE(codes::kodlista(list).size(), sizes[i]);
        const int w = codes::kodHossz(list);
        // If removing duplicates leaves the count unchanged, no code appears twice in the list.
        QStringList codes = codes::kodok(list);
        codes.removeDuplicates();
        QCOMPARE(codes.size(), sizes[i]);
        for (const QString &e : codes::kodlista(list)) {
            // The first kodHossz characters form the code, followed by ": ". In a width-2 list an
            // entry starts like "16: ".
            QCOMPARE(e.mid(w, 2), QStringLiteral(": "));
            // At least one character of description must follow the separator.
            QVERIFY(e.size() > w + 2);
        }
    }
    // the pick list writes exactly the code for every list it shows
    for (int code = 1; code <= 24; ++code) {
        // Pick codes 1 to 24 each have a row whose valasztoKod equals its own number; 0 and 25 lie
        // outside that range and give null.
        const codes::ValasztoLista *row = codes::valasztoLista(code);
        QVERIFY(row);
        QCOMPARE(row->valasztoKod, code);
        // For a row backed by a code list, the length it writes must equal that list's code width.
        if (row->kodlistas)
            QCOMPARE(row->hossz, codes::kodHossz(row->lista));
    }
    QVERIFY(!codes::valasztoLista(0));
    QVERIFY(!codes::valasztoLista(25));
}

void TestSheetChecks::pickWritesCode_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("written");
    QTest::newRow("accident 16") << "Text20" << 2 << "16";
    QTest::newRow("payment 0R") << "Text19" << 13 << "0R";
    QTest::newRow("kind V") << "BeavJelleg" << 1 << "V";
    QTest::newRow("statement 60") << "Text48" << 3 << "60";
    QTest::newRow("sex woman") << "Text17" << 1 << "2";
    QTest::newRow("sick-pay end E") << "Text39" << 7 << "E";
    QTest::newRow("nothing selected") << "Text21" << -1 << "";
}

void TestSheetChecks::pickWritesCode()
{
    QFETCH(QString, field);
    QFETCH(int, index);
    QFETCH(QString, written);
    // valasztoListaMezohoz finds the pick row by the field's name; every field in these rows is
    // backed by a code list.
    const codes::ValasztoLista *row = codes::valasztoListaMezohoz(field);
    QVERIFY(row);
    QVERIFY(row->kodlistas);
    // Index -1 stands for no selection and passes an empty entry, which writes nothing.
    const QString entry = index < 0 ? QString() : codes::kodlista(row->lista).at(index);
    // valasztas takes the code from the chosen entry: index 13 of the Text19 list writes "0R", and
    // index 1 of the Text17 list writes "2".
    const QString picked = codes::valasztas(row->valasztoKod, entry);
    QCOMPARE(picked, written);
    if (!picked.isEmpty())
        QVERIFY(codes::kodListaban(row->lista, picked)); // what a pick writes passes the field's check
}

void TestSheetChecks::listLookups()
{
    // kodListaban wants an exact match: letter case and a leading blank both count, and an empty
    // string is never found.
    QVERIFY(codes::kodListaban(codes::Kodlista::Terites, QStringLiteral("0R")));
    QVERIFY(!codes::kodListaban(codes::Kodlista::Terites, QStringLiteral("0r"))); // case counts
    QVERIFY(!codes::kodListaban(codes::Kodlista::Terites, QStringLiteral(" 01")));
    QVERIFY(!codes::kodListaban(codes::Kodlista::EllTipus, QStringLiteral("9")));
    QVERIFY(!codes::kodListaban(codes::Kodlista::EllTipus, QString()));
    QVERIFY(codes::kodListaban(codes::Kodlista::Baleset, QStringLiteral("11")));
    QVERIFY(!codes::kodListaban(codes::Kodlista::Baleset, QStringLiteral("01")));
    QVERIFY(!codes::kodListaban(codes::Kodlista::BeavJelleg, QStringLiteral("a")));
    // bejegyzes returns the whole entry, code and description. leiras returns only the
    // description, and an empty string for "07" in the Vizitdij list.
    QCOMPARE(codes::bejegyzes(codes::Kodlista::Baleset, QStringLiteral("16")),
             QStringLiteral("16: Ellátást nyújtó egészségügyi intézményben történt baleset"));
    QCOMPARE(codes::leiras(codes::Kodlista::ElszNyil, QStringLiteral("60")).left(5), QStringLiteral(" a Vh"));
    QCOMPARE(codes::leiras(codes::Kodlista::VizitdijFizMod, QStringLiteral("01")), QStringLiteral("készpénzzel"));
    QCOMPARE(codes::leiras(codes::Kodlista::Vizitdij, QStringLiteral("07")), QString());
}

void TestSheetChecks::kategoria()
{
    // Kategoria_Megnevez keeps its last result across calls, so this valid code must come first;
    // the next three codes are not found and leave its text unchanged.
    QCOMPARE(codes::Kategoria_Megnevez(QStringLiteral("0R")), QStringLiteral("magyar bizt. alapján részl. tér. ell. végzett ell."));
    // unknown, lower-case or padded codes leave the previous text
    QCOMPARE(codes::Kategoria_Megnevez(QStringLiteral("0r")), QStringLiteral("magyar bizt. alapján részl. tér. ell. végzett ell."));
    QCOMPARE(codes::Kategoria_Megnevez(QStringLiteral(" 01")), QStringLiteral("magyar bizt. alapján részl. tér. ell. végzett ell."));
    QCOMPARE(codes::Kategoria_Megnevez(QStringLiteral("0E")), QStringLiteral("magyar bizt. alapján részl. tér. ell. végzett ell."));
    QCOMPARE(codes::Kategoria_Megnevez(QStringLiteral("01")), QStringLiteral("biztosított járóbeteg"));
    // KategoriaSzoveg returns the text left by the last Kategoria_Megnevez call.
    QCOMPARE(codes::KategoriaSzoveg(), QStringLiteral("biztosított járóbeteg"));
}

void TestSheetChecks::sickPayFrame_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("blank"); // the field left empty
    QTest::addColumn<bool>("parent");
    QTest::addColumn<QString>("message");
    // In these rows, codes 1 and 2 check the opening fields, codes 3 to 5 the closing ones, and
    // the parent flag adds the parent's name and TAJ. Code 0 checks none of them.
    QTest::newRow("opening start mode") << "1" << "Text40" << false << "Kitöltetlen: FELVÉTELI MÓD!";
    QTest::newRow("opening kind") << "2" << "Text41" << false << "Kitöltetlen: TÁPPÉNZ JELLEG!";
    QTest::newRow("opening doctor") << "1" << "Text43" << false << "Kitöltetlen: ORVOS PECSÉTSZÁM!";
    QTest::newRow("opening first day") << "1" << "MaskEdBox5" << false << "Kitöltetlen: KEZDŐ DÁTUM!";
    QTest::newRow("closing end mode") << "3" << "Text39" << false << "Kitöltetlen: MEGSZÜNTETÉS MÓDJA!";
    QTest::newRow("closing doctor") << "5" << "Text45" << false << "Kitöltetlen: ORVOS PECSÉTSZÁM!";
    QTest::newRow("closing last day") << "4" << "MaskEdBox6" << false << "Kitöltetlen: ZÁRÓ DÁTUM!";
    QTest::newRow("parent name") << "1" << "Text46" << true << "Kitöltetlen: SZÜLŐ NEVE!";
    QTest::newRow("parent TAJ") << "1" << "Text47" << true << "Kitöltetlen: SZÜLŐ TAJ!";
    QTest::newRow("parent fields hidden") << "1" << "Text47" << false << "";
    // Under code 1 a blank closing field is not reported.
    QTest::newRow("closing fields with an opening") << "1" << "Text39" << false << "";
    QTest::newRow("code 0") << "0" << "Text40" << false << "";
}

void TestSheetChecks::sickPayFrame()
{
    QFETCH(QString, code);
    QFETCH(QString, blank);
    QFETCH(bool, parent);
    QFETCH(QString, message);
    // Every checked field gets "X" and both dates are real, so the one field blanked below is the
    // only thing missing.
    SheetRecord r;
    r.Text25 = code;
    for (QString *f : {&r.Text39, &r.Text40, &r.Text41, &r.Text43, &r.Text45, &r.Text46, &r.Text47})
        *f = QStringLiteral("X");
    r.MaskEdBox5 = QStringLiteral("2026.01.05.");
    r.MaskEdBox6 = QStringLiteral("2026.01.09.");
    // Maps each field name used in the data to a pointer to that member, used both to blank the
    // field and to compare it with the field the check reports.
    const QMap<QString, QString SheetRecord::*> fields{
        {"Text39", &SheetRecord::Text39},         {"Text40", &SheetRecord::Text40}, {"Text41", &SheetRecord::Text41},
        {"Text43", &SheetRecord::Text43},         {"Text45", &SheetRecord::Text45}, {"Text46", &SheetRecord::Text46},
        {"Text47", &SheetRecord::Text47},         {"MaskEdBox5", &SheetRecord::MaskEdBox5},
        {"MaskEdBox6", &SheetRecord::MaskEdBox6}};
    // "Blank" means the empty date mask for the two date fields and two spaces for the text
    // fields.
    r.*fields.value(blank) =
        blank.startsWith(QStringLiteral("Mask")) ? QStringLiteral("    .  .  .") : QStringLiteral("  ");
    // The result is empty when nothing is missing; otherwise it holds the message in uzenet and
    // the member pointer in mezo.
    const auto missing = Tappenz_Tarol_Ellenoriz(r, parent);
    if (message.isEmpty()) {
        QVERIFY(!missing);
    } else {
        QVERIFY(missing);
        QCOMPARE(missing->uzenet, message);
        QVERIFY(missing->mezo == fields.value(blank));
    }
}

void TestSheetChecks::age()
{
    // eletkor counts whole years completed: someone born on 15 June 2000 is 11 on 14 June 2012 and
    // turns 12 on 15 June.
    const QDate born(2000, 6, 15);
    QCOMPARE(eletkor(born, QDate(2012, 6, 14)), 11);
    QCOMPARE(eletkor(born, QDate(2012, 6, 15)), 12);
    // 3 November is not yet reached in 2026, which gives 45 rather than 46.
    QCOMPARE(eletkor(QDate(1980, 11, 3), QDate(2026, 10, 31)), 45);
    // keresokepessegKod reads " 2" as 2 despite the leading blank; a non-number or empty text
    // gives 0.
    QCOMPARE(keresokepessegKod(QStringLiteral(" 2")), 2);
    QCOMPARE(keresokepessegKod(QStringLiteral(",")), 0);
    QCOMPARE(keresokepessegKod(QString()), 0);
}

// No window is needed here, so the test runs on a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestSheetChecks)
#include "tst_sheet_checks.moc"
