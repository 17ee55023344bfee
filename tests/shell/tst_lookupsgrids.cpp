// Code-to-name look-ups and the grid and text-field routines.
#include "data/database.h"
#include "platform/dialogs.h"
#include "data/pagedmodel.h"
#include "shell/gridroutines.h"
#include "shell/lookups.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using lum::data::DbFile;
using namespace lum::shell;

namespace {

// Runs one statement on the given database file, binding values to its placeholders in order.
void sql(DbFile file, const QString &statement, const QVariantList &values = {})
{
    lum::data::exec(file, statement, values);
}

// Reads one column as strings for the rows the model reports now, so it reflects any narrowing or
// order in force.
QStringList column(const lum::data::PagedModel *model, int col)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->data(model->index(r, col)).toString();
    return out;
}

// BEAV with a few interventions, shown in a grid.
struct Grid {
    // Declared first so its databases exist before source opens BEAV; members are destroyed in
    // reverse, so the view goes before the model it shows and the folder goes last.
    lum::test::WorkFolder folder;
    lum::data::PagedModel source;
    QTableView view;
    Grid()
    {
        // 22222 and 44444 share 10.5 points and have names that differ only in case and suffix,
        // and 22222 holds a quote; the sort and narrowing cases rely on these rows.
        const QList<QVariantList> rows = {
            {QStringLiteral("11111"), QStringLiteral("Vérvétel"), 40.0},
            {QStringLiteral("22222"), QStringLiteral("Ápolás O'Brien szerint"), 10.5},
            {QStringLiteral("33333"), QStringLiteral("EKG vizsgálat"), 120.0},
            {QStringLiteral("44444"), QStringLiteral("ápolás"), 10.5},
        };
        for (const QVariantList &r : rows)
            sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES (?, ?, ?)"), r);
        // Opened after the inserts so the model starts with all four rows.
        source.open(DbFile::Beav, QStringLiteral("BEAV"));
        view.setModel(&source);
    }
    int col(const char *name) const { return source.columnIndex(QLatin1String(name)); }
    QStringList codes() const { return column(&source, col("BEAV_KOD")); }
};

} // namespace

class TestLookupsGrids : public QObject {
    Q_OBJECT
private slots:
    // --- look-ups

    void fallbacksForMissingRows()
    {
        // An empty work folder gives the fallbacks: 0.0 points, "0" as a name, "-1" for an unknown
        // patient ID, and an empty string for the rest.
        lum::test::WorkFolder folder;
        QCOMPARE(Beav_Pontszam(QStringLiteral("99999")), 0.0);
        QCOMPARE(Beav_Megnevezes(QStringLiteral("99999")), QStringLiteral("0"));
        QCOMPARE(Paciens_Nev_Taj(42), QStringLiteral("-1"));
        QCOMPARE(Orvos_Neve(QStringLiteral("12345")), QString());
        QCOMPARE(Szakrend_Neve(QStringLiteral("010000001")), QString());
        QCOMPARE(Ellatasok_Listaja(QStringLiteral("ABC0000001")), QString());
    }

    void foundValuesAndCurrentContents()
    {
        lum::test::WorkFolder folder;
        sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('11111', 'Vérvétel', 40.5)"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (7, '111111110', 'Kiss Anna')"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (8, '222222220', NULL)"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Dr. Első')"));
        // Two rows share the same doctor code, so the look-up has to settle on one of them.
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Dr. Második')"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV) VALUES ('010000001', 'Belgyógyászat')"));
        QCOMPARE(Beav_Pontszam(QStringLiteral("11111")), 40.5);
        QCOMPARE(Beav_Megnevezes(QStringLiteral("11111")), QStringLiteral("Vérvétel"));
        QCOMPARE(Paciens_Nev_Taj(7), QStringLiteral("Kiss Anna (111111110)"));
        // A NULL name leaves only the space and the TAJ number in brackets.
        QCOMPARE(Paciens_Nev_Taj(8), QStringLiteral(" (222222220)"));
        QCOMPARE(Orvos_Neve(QStringLiteral("12345")), QStringLiteral("Dr. Első")); // the first row decides
        QCOMPARE(Szakrend_Neve(QStringLiteral("010000001")), QStringLiteral("Belgyógyászat"));

        // Each call sees the table as it is now.
        sql(DbFile::Lummod, QStringLiteral("UPDATE SZAKREND SET REND_NEV = 'Kardiológia'"));
        sql(DbFile::Beav, QStringLiteral("DELETE FROM BEAV"));
        // Neither look-up keeps a cached value: the renamed specialty and the deleted row show up
        // at once.
        QCOMPARE(Szakrend_Neve(QStringLiteral("010000001")), QStringLiteral("Kardiológia"));
        QCOMPARE(Beav_Pontszam(QStringLiteral("11111")), 0.0);
    }

    void codesAreLookedUpWhole()
    {
        lum::test::WorkFolder folder;
        // The doubled quote stores the code A'1 in the table.
        sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('A''1', 'Idézőjeles', 3)"));
        sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('B%', 'Százalék', 4)"));
        QCOMPARE(Beav_Megnevezes(QStringLiteral("A'1")), QStringLiteral("Idézőjeles"));
        // Codes are bound as values, so an injected condition matches nothing and "B" does not
        // match "B%" as a pattern; only equality counts.
        QCOMPARE(Beav_Megnevezes(QStringLiteral("' OR '1'='1")), QStringLiteral("0"));
        QCOMPARE(Beav_Megnevezes(QStringLiteral("B")), QStringLiteral("0"));
        QCOMPARE(Beav_Pontszam(QStringLiteral("B%")), 4.0);
    }

    void interventionList()
    {
        lum::test::WorkFolder folder;
        sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('11111', 'Vérvétel', 40)"));
        sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('22222', 'EKG', 120)"));
        // Adds one service line with quantity 1 for the given sheet and intervention code.
        auto line = [](const char *sheet, const char *code) {
            sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES (?, ?, 1, 'A')"),
                {QString::fromLatin1(sheet), QString::fromLatin1(code)});
        };
        line("AAA0000001", "22222");
        line("AAA0000002", "11111");
        line("AAA0000002", "22222");
        line("AAA0000002", "99999");
        QCOMPARE(Ellatasok_Listaja(QStringLiteral("AAA0000001")), QStringLiteral(" EKG(22222)"));
        // The list starts with a space and joins "name(code)" items with ", " in insertion order;
        // a code missing from BEAV shows the same "0" that Beav_Megnevezes returns.
        QCOMPARE(Ellatasok_Listaja(QStringLiteral("AAA0000002")), QStringLiteral(" Vérvétel(11111), EKG(22222), 0(99999)"));
    }

    // --- sort

    void sortNeedsASelectedColumn()
    {
        // A fresh grid has no selected column, so both routines stop before touching the model.
        Grid g;
        lum::ui::Script script;
        Oszlop_Rendez(g.source, &g.view, QStringLiteral("N"));
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Nincs kijelölve oszlop!")});
        QCOMPARE(script.last().style, lum::ui::OkOnly | lum::ui::Exclamation);
        QCOMPARE(script.last().title, QStringLiteral("Figyelmeztetés"));
        // Narrowing without a column gives a different, critical warning from sorting.
        Oszlop_Szukit(&g.view, g.source, QStringLiteral("R"));
        QCOMPARE(script.last().text, QStringLiteral("Jelöljön ki oszlopot!"));
        QCOMPARE(script.last().style, lum::ui::OkOnly | lum::ui::Critical);
        QCOMPARE(script.last().title, QStringLiteral("Hiba"));
        // Only the two warnings were shown; neither routine went on to ask for a value.
        QCOMPARE(script.shown().size(), 2); // no input box was asked
        QVERIFY(!g.source.isOrdered());
    }

    // Each sort orders by its own column only; equal values keep the stored
    // order in the sort's direction.
    void sortDoesNotPileUp()
    {
        Grid g;
        g.view.selectColumn(g.col("NEMET_PONT"));
        Oszlop_Rendez(g.source, &g.view, QStringLiteral("CS"));
        // "CS" orders 120, 40, 10.5, 10.5 from high to low; the two 10.5 rows come out 44444
        // before 22222, which is their stored order reversed.
        QCOMPARE(g.codes(), (QStringList{"33333", "11111", "44444", "22222"}));
        QCOMPARE(g.source.table(), QStringLiteral("BEAV"));
        g.view.selectColumn(g.col("BEAV_NEV"));
        Oszlop_Rendez(g.source, &g.view, QStringLiteral("N"));
        // By the name only (Hungarian order, case ignored: "Ápolás O'Brien..." after "ápolás").
        QCOMPARE(g.codes(), (QStringList{"44444", "22222", "33333", "11111"}));
        // Refreshing reruns the query with the order kept.
        g.source.refresh(); // a refresh keeps the order
        QCOMPARE(g.codes(), (QStringList{"44444", "22222", "33333", "11111"}));
    }

    // A statement with bound values is sorted and narrowed like a table.
    void statementSourceSortsAndNarrowsWithItsValues()
    {
        Grid g;
        // The bound 100 leaves out 33333 (120 points); the statement itself orders by code from
        // high to low.
        g.source.openStatement(DbFile::Beav, QStringLiteral("select * from BEAV where NEMET_PONT < ? order by BEAV_KOD desc"), {100.0});
        QCOMPARE(g.codes(), (QStringList{"44444", "22222", "11111"}));
        g.view.selectColumn(g.col("BEAV_NEV"));
        // Sorting by name from low to high gives ápolás, Ápolás O'Brien, Vérvétel, which happens
        // to match the previous order.
        Oszlop_Rendez(g.source, &g.view, QStringLiteral("N"));
        QCOMPARE(g.codes(), (QStringList{"44444", "22222", "11111"}));
        g.view.selectColumn(g.col("NEMET_PONT"));
        lum::ui::Script script;
        // The answer uses a decimal comma, as in the table row for narrowing by number.
        script.input(QStringLiteral("10,5"));
        Oszlop_Szukit(&g.view, g.source, QStringLiteral("T"));
        QCOMPARE(g.codes(), (QStringList{"44444", "22222"}));
        // Narrowing adds its own condition but keeps the statement's bound 100 as its first value.
        QCOMPARE(g.source.statementValues(), QVariantList{100.0});
    }

    void refusedStatementKeepsTheRowsShown()
    {
        Grid g;
        // The unknown table is rejected with DbError, and the model still shows the four BEAV rows
        // it had before.
        QVERIFY_THROWS_EXCEPTION(lum::data::DbError,
                                 g.source.openStatement(DbFile::Beav, QStringLiteral("select * from NINCS_ILYEN")));
        QCOMPARE(g.source.rowCount(), 4);
        QCOMPARE(g.source.table(), QStringLiteral("BEAV"));
    }

    // --- narrowing

    void narrowing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("codes");
        // Blanks around the answer are trimmed and case is ignored, so the part "ápolás" matches
        // both names that contain it.
        QTest::newRow("part, blanks trimmed, case ignored") << "BEAV_NEV" << "R" << "  ÁPOLÁS " << QStringList{"22222", "44444"};
        QTest::newRow("part with a quote is literal") << "BEAV_NEV" << "R" << "O'Brien" << QStringList{"22222"};
        // "%" is searched as a plain character, not as a LIKE wildcard, and no name contains it.
        QTest::newRow("part with wildcards is literal") << "BEAV_NEV" << "R" << "%" << QStringList{};
        QTest::newRow("whole, case ignored") << "BEAV_NEV" << "T" << "Ápolás" << QStringList{"44444"};
        // A whole-value match on a number reads "10,5" as 10.5.
        QTest::newRow("whole number") << "NEMET_PONT" << "T" << "10,5" << QStringList{"22222", "44444"};
        // A part match on a number column narrows nothing, so all four rows stay.
        QTest::newRow("number, part match: unchanged") << "NEMET_PONT" << "R" << "10" << QStringList{"11111", "22222", "33333", "44444"};
        // An answer that is not a number matches no row instead of failing.
        QTest::newRow("not a number: no row") << "NEMET_PONT" << "T" << "tíz" << QStringList{};
    }
    void narrowing()
    {
        QFETCH(QString, field);
        QFETCH(QString, mode);
        QFETCH(QString, answer);
        QFETCH(QStringList, codes);
        Grid g;
        // Field names are plain ASCII, so converting them to Latin-1 keeps them intact for the
        // column look-up.
        g.view.selectColumn(g.col(field.toLatin1().constData()));
        lum::ui::Script script;
        script.input(answer);
        Oszlop_Szukit(&g.view, g.source, mode);
        QCOMPARE(script.last().text, QStringLiteral("Kérem az értéket, amire szűkíteni akar!"));
        QCOMPARE(script.last().title, QStringLiteral("Adatkérés"));
        QStringList got = g.codes();
        got.sort();
        QCOMPARE(got, codes);
        QCOMPARE(g.source.rowCount(), codes.size());
        // Narrowing only limits what the model shows; the table still holds all four rows.
        QCOMPARE(lum::data::scalar(DbFile::Beav, QStringLiteral("SELECT COUNT(*) FROM BEAV")).toInt(), 4);
    }

    // A second narrowing starts again from the whole record source, and
    // drops the order.
    void narrowingReplacesTheEarlierOne()
    {
        Grid g;
        g.view.selectColumn(g.col("NEMET_PONT"));
        lum::ui::Script script;
        // The queued answers are used in turn: "10.5" for the first narrowing and "vérvétel" for
        // the second.
        script.input(QStringLiteral("10.5")).input(QStringLiteral("vérvétel"));
        // A decimal point is read as well as a comma, which leaves the two 10.5 rows.
        Oszlop_Szukit(&g.view, g.source, QStringLiteral("T"));
        QCOMPARE(g.source.rowCount(), 2);
        g.view.selectColumn(g.col("NEMET_PONT")); // reading again drops the selection
        Oszlop_Rendez(g.source, &g.view, QStringLiteral("CS"));
        // The source is both ordered and filtered before the second narrowing.
        QVERIFY(g.source.isOrdered() && g.source.isFiltered());
        g.view.selectColumn(g.col("BEAV_NEV"));
        // 11111 has 40 points, so finding it shows that the 10.5 filter was dropped rather than
        // combined, and the order set by "CS" goes with it.
        Oszlop_Szukit(&g.view, g.source, QStringLiteral("T"));
        QCOMPARE(g.codes(), QStringList{"11111"});
        QVERIFY(!g.source.isOrdered());
    }

    void emptyOrCancelledAnswerShowsTheWholeTable_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("blank") << false;
        QTest::newRow("cancel") << true;
    }
    void emptyOrCancelledAnswerShowsTheWholeTable()
    {
        QFETCH(bool, cancel);
        Grid g;
        // A filter is set directly, with its value bound to the placeholder.
        g.source.setFilter(QStringLiteral("BEAV_KOD = ?"), {QStringLiteral("11111")});
        QCOMPARE(g.source.rowCount(), 1);
        g.view.selectColumn(0);
        lum::ui::Script script;
        // The second argument tells the script whether the input box is accepted; false means it
        // is cancelled.
        script.input(QStringLiteral("   "), !cancel);
        Oszlop_Szukit(&g.view, g.source, QStringLiteral("R"));
        // A blank answer and a cancelled one both remove the earlier filter instead of keeping it.
        QCOMPARE(g.source.rowCount(), 4);
        QVERIFY(!g.source.isFiltered());
    }

    void dateColumnNarrowsByDay()
    {
        lum::test::WorkFolder folder;
        // The log table is made on the spot in the Lumseged file, with its times stored as dotted
        // date text.
        sql(DbFile::Lumseged, QStringLiteral("CREATE TABLE Naplo (Mikor DATETIME, Mi TEXT(20) COLLATE HU)"));
        sql(DbFile::Lumseged, QStringLiteral("INSERT INTO Naplo VALUES ('2026.03.04. 08:00:00', 'a'), "
                                             "('2026.03.04. 17:30:00', 'b'), ('2026.03.05. 08:00:00', 'c')"));
        lum::data::PagedModel source;
        source.open(DbFile::Lumseged, QStringLiteral("Naplo"));
        QTableView view;
        view.setModel(&source);
        view.selectColumn(0);
        lum::ui::Script script;
        // A day given without a time matches every row on that day, here 08:00 and 17:30, and not
        // the row on the next day.
        script.input(QStringLiteral("2026.03.04."));
        Oszlop_Szukit(&view, source, QStringLiteral("T"));
        QCOMPARE(column(&source, 1), (QStringList{"a", "b"}));
    }

    void fieldTypes()
    {
        using lum::data::fieldTypeOf;
        // Each declared type maps to its own number; TEXT with a length differs from bare TEXT,
        // and an unlisted type such as BLOB gives 0.
        QCOMPARE(fieldTypeOf(QStringLiteral("INTEGER")), 4);
        QCOMPARE(fieldTypeOf(QStringLiteral("SMALLINT")), 3);
        QCOMPARE(fieldTypeOf(QStringLiteral("REAL")), 7);
        QCOMPARE(fieldTypeOf(QStringLiteral("DATETIME")), 8);
        QCOMPARE(fieldTypeOf(QStringLiteral("TEXT(30)")), 10);
        QCOMPARE(fieldTypeOf(QStringLiteral("TEXT")), 12);
        QCOMPARE(fieldTypeOf(QStringLiteral("BLOB")), 0);
    }

    // --- text field and cell colours

    void textSelection()
    {
        QLineEdit field(QStringLiteral("Árvíztűrő"));
        field.setCursorPosition(3);
        // The whole text is selected wherever the cursor was, and accented letters count as single
        // characters.
        Szoveg_Kijelol(&field);
        QCOMPARE(field.selectionStart(), 0);
        QCOMPARE(field.selectedText(), QStringLiteral("Árvíztűrő"));
    }

    void cellColours()
    {
        QTableWidget grid(4, 3);
        // The column comes before the row, so cell (row 1, column 2) becomes current; colours are
        // decimal BGR, so 12648384 = 0xC0FFC0 gives red 192, green 255, blue 192.
        Cella_Szinez(2, 1, QStringLiteral("12648384"), QStringLiteral("255"), true, &grid);
        QCOMPARE(grid.currentRow(), 1);
        QCOMPARE(grid.currentColumn(), 2);
        // The grid had no item at this cell, so colouring must have created one.
        QCOMPARE(grid.item(1, 2)->background().color(), QColor(192, 255, 192)); // pale green
        QCOMPARE(grid.item(1, 2)->foreground().color(), QColor(255, 0, 0));     // 255 is red
        QVERIFY(grid.item(1, 2)->font().bold());

        // "sor" colours columns 0 to 2 of row 3; 16711680 = 0xFF0000 puts 255 in the blue byte.
        Sor_Oszlop_Szinez(QStringLiteral("sor"), 0, 2, 3, QStringLiteral("16711680"), QStringLiteral("0"), false, &grid);
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid.item(3, c)->background().color(), QColor(0, 0, 255)); // 0xFF0000 BGR is blue
        QCOMPARE(grid.currentColumn(), 2); // the last cell coloured is current
        // "oszlop" colours rows 0 to 1 of column 0; row 2 is past the range and keeps no item.
        Sor_Oszlop_Szinez(QStringLiteral("oszlop"), 0, 1, 0, QStringLiteral("65280"), QStringLiteral("0"), false, &grid);
        QCOMPARE(grid.item(0, 0)->background().color(), QColor(0, 255, 0));
        QCOMPARE(grid.item(1, 0)->background().color(), QColor(0, 255, 0));
        QVERIFY(!grid.item(2, 0));
        // A start after the end and an unknown mode both colour no cell, so these cells still have
        // no item.
        Sor_Oszlop_Szinez(QStringLiteral("sor"), 2, 1, 0, QStringLiteral("65280"), QStringLiteral("0"), false, &grid);
        Sor_Oszlop_Szinez(QStringLiteral("mas"), 0, 2, 2, QStringLiteral("65280"), QStringLiteral("0"), false, &grid);
        QVERIFY(!grid.item(0, 1) && !grid.item(2, 1));
    }
};

// QTEST_MAIN creates the QApplication the widgets and views need before running the slots.
QTEST_MAIN(TestLookupsGrids)
#include "tst_lookupsgrids.moc"
