// The windows of the reference data, driven under the offscreen platform:
// the table browser with its frames, the institution record, the
// workstation identifier and the other parameters.
#include "data/database.h"
#include "data/pagedmodel.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "platform/setupini.h"
#include "refdata/egyebparform.h"
#include "refdata/gepazonform.h"
#include "refdata/institution.h"
#include "refdata/intad.h"
#include "refdata/karbform.h"
#include "sheet/sickpay.h"
#include "tests/support/files.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTabWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace lum::refdata;
using lum::data::DbFile;

namespace {

// Runs one statement on the given database file, binding the values to its placeholders in order;
// the list is empty by default, so a statement without placeholders needs no values.
void sql(DbFile file, const QString &statement, const QVariantList &values = {})
{
    lum::data::exec(file, statement, values);
}

// Counts the rows of a table, with the name in double quotes so names that need quoting also work;
// a result that is not a number reads as 0 through toInt.
int count(DbFile file, const QString &table)
{
    return lum::data::scalar(file, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInt();
}

// Opens the browser on a table as the main window does: the index goes into
// Label9 after showing, the activation loads it.
void openOn(karbform &w, int index)
{
    w.Label9->setText(QString::number(index));
    w.Form_Activate();
}

using lum::test::readFile;

} // namespace

// Each private slot is a Qt Test function run in declaration order, a slot ending in _data
// supplies the rows for the test of the same name, and cleanup runs after every test function.
class TestRefdataWindows : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Clears the settings path and the message window hook that some tests set, so the next
        // test starts without them.
        lum::settings::setIniPath(QString());
        karbform::setMessageWindow({});
    }

    // ---- table browser ------------------------------------------------------

    void eachTableChoiceLoadsItsTable_data()
    {
        // One row per browsed table: its index, the caption expected above the grid, and the text
        // expected in Label13 beside it, left empty where Label13 must stay hidden.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("beside");
        // Only indexes 0 and 16 get a Label13 text, and it matches the row that the test puts into
        // KozlonySzam or Frissites.
        for (const BrowsedTable &t : browsedTables()) {
            QString beside;
            if (t.index == 0)
                beside = "2026/14";
            else if (t.index == 16)
                beside = "Frissítés dátuma: 2026.11.30.";
            QTest::newRow(qPrintable(t.listEntry)) << t.index << t.caption << beside;
        }
    }
    void eachTableChoiceLoadsItsTable()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, beside);
        lum::test::WorkFolder folder;
        // Both rows go in for every table, so for every other index the hidden Label13 shows that
        // the text depends on the table, not on these rows existing.
        sql(DbFile::Beav, "INSERT INTO KozlonySzam VALUES ('2026/14')");
        sql(DbFile::Gyogysz, "INSERT INTO Frissites VALUES ('2026.11.30.')");
        const BrowsedTable *t = browsedTable(index);
        // Two rows in every table, through its own first column.
        for (int i = 0; i < 2; ++i)
            sql(t->file, QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(t->recordSource));
        karbform w;
        w.show();
        openOn(w, index);
        QCOMPARE(w.Combo1->currentIndex(), index);
        QCOMPARE(w.Combo1->currentText(), t->listEntry);
        QCOMPARE(w.DBGrid1Caption->text(), caption);
        QCOMPARE(w.Data1->table(), t->recordSource);
        // Label1 holds the row count and Label10 the current position counted from 1, while
        // currentRow counts from 0; with two rows the browser stands at "1" and row 0.
        QCOMPARE(w.Label1->text(), QStringLiteral("2"));
        QCOMPARE(w.Label10->text(), QStringLiteral("1"));
        QCOMPARE(w.currentRow(), 0);
        // isVisibleTo checks against the window itself, so the label's own shown state is what
        // counts.
        QCOMPARE(w.Label13->isVisibleTo(&w), !beside.isEmpty());
        if (!beside.isEmpty())
            QCOMPARE(w.Label13->text(), beside);
        // More than one column shows the model read the real columns of the table and not just the
        // single column used to insert the rows.
        QVERIFY(w.Data1->columnCount() > 1);
    }

    void aTableThatCannotBeOpenedShowsNothing()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        sql(DbFile::Lummod, "INSERT INTO IRSZ VALUES ('7621', 'Pécs')");
        // Removing this file makes the table at index 16 unreadable, while the file holding IRSZ
        // stays.
        QFile::remove(folder.file("gyogysz2.mdb"));
        karbform w;
        w.show();
        // A readable table is loaded first, so the failed load must also clear what that table
        // left in the counters and the grid.
        openOn(w, 4);
        QCOMPARE(w.Label1->text(), QStringLiteral("1"));
        openOn(w, 16);
        // The failed load reports exactly one message.
        QCOMPARE(script.texts().size(), 1);
        // No count for the table not read, never 0.
        QCOMPARE(w.Label1->text(), QString());
        QCOMPARE(w.Label10->text(), QString());
        QCOMPARE(w.Data1->columnCount(), 0);
        // Delete after the failed load finds no current row and warns, and the IRSZ row of the
        // table shown before stays in the database.
        w.SSPanel5_Click();
        QCOMPARE(script.texts().last(), QStringLiteral("Nincs kijelölve törlendő adat!"));
        QCOMPARE(lum::data::scalar(DbFile::Lummod, "SELECT COUNT(*) FROM IRSZ").toInt(), 1);
    }

    void emptyTableAndNavigation()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        karbform w;
        w.show();
        // The table at index 7 starts empty, so both counters show 0 and the cursor has no row.
        openOn(w, 7);
        QCOMPARE(w.Label1->text(), QStringLiteral("0"));
        QCOMPARE(w.Label10->text(), QStringLiteral("0"));
        // Stepping on the empty table shows nothing; the only message comes from the delete, as
        // the comparison below requires.
        w.Command3_Click();
        w.Command4_Click();
        w.SSPanel5_Click();
        QCOMPARE(script.texts(), QStringList{"Nincs kijelölve törlendő adat!"});
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));

        script.clear();
        sql(DbFile::Lummod, "INSERT INTO ALLAMPOL VALUES ('Ausztria','AUT','AT'), ('Magyarország','HUN','HU'), ('Szlovákia','SVK','SK')");
        // Combo1_Click reloads the table chosen in the list, which picks up the three rows
        // inserted after the first load.
        w.Combo1_Click();
        QCOMPARE(w.Label1->text(), QStringLiteral("3"));
        // Command3 steps back and warns with the exclamation icon at the first row; Command4 steps
        // forward.
        w.Command3_Click();
        QCOMPARE(script.texts(), QStringList{"Adatbázis eleje!"});
        QCOMPARE(script.last().icon(), int(lum::ui::Exclamation));
        // Two steps forward from row 0 reach row 2, shown as position 3; the third step stays
        // there and warns that the end is reached.
        w.Command4_Click();
        w.Command4_Click();
        QCOMPARE(w.Label10->text(), QStringLiteral("3"));
        w.Command4_Click();
        QCOMPARE(script.texts().last(), QStringLiteral("Adatbázis vége!"));
        QCOMPARE(w.currentRow(), 2);
        // Command2 jumps to the first row and Command1 to the last; the last holds the third row
        // inserted, whose ROV is SVK.
        w.Command2_Click();
        QCOMPARE(w.Label10->text(), QStringLiteral("1"));
        w.Command1_Click();
        QCOMPARE(w.Label10->text(), QStringLiteral("3"));
        QCOMPARE(w.Data1->value(w.currentRow(), "ROV").toString(), QStringLiteral("SVK"));
    }

    void sortAndNarrowLiterally()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        // The names hold a quote and the SQL LIKE wildcards % and _, so each case below can only
        // pass if the typed text is matched literally.
        const QStringList names = {"O'Brien Tamás", "Árvíztűrő Éva", "árvíz Ödön", "Kiss 50% Anna", "Kovács_Béla", "Zala Ágnes"};
        for (int i = 0; i < names.size(); ++i)
            sql(DbFile::Lumdata, "INSERT INTO Paciensek (ID, Neve) VALUES (?, ?)", {i + 1, names[i]});
        karbform w;
        w.show();
        openOn(w, 14);
        QCOMPARE(w.Label1->text(), QStringLiteral("6"));
        const int neve = w.Data1->columnIndex("Neve");

        // Without a selected column: the warnings, nothing changes.
        w.sort("N");
        w.narrow("R");
        // The sort and the narrowing warn with different texts and titles, and nothing is sorted
        // or narrowed.
        QCOMPARE(script.texts(), (QStringList{"Nincs kijelölve oszlop!", "Jelöljön ki oszlopot!"}));
        QCOMPARE(script.shown()[0].title, QStringLiteral("Figyelmeztetés"));
        QCOMPARE(script.shown()[1].title, QStringLiteral("Hiba"));

        w.setSelectedColumn(neve);
        struct Case {
            QString mode, typed;
            QStringList rows;
        };
        // "R" finds the trimmed text anywhere in the value, ignoring letter case even for accented
        // capitals (" ÁRVÍZ " finds both árvíz names) but not accents ("arviz" finds none); "T"
        // needs the whole value, so "árvíz ödön" matches while "árvíz" alone matches nothing.
        const QList<Case> cases = {
            {"R", "'", {"O'Brien Tamás"}},
            {"R", " ÁRVÍZ ", {"Árvíztűrő Éva", "árvíz Ödön"}},
            {"R", "%", {"Kiss 50% Anna"}},
            {"R", "_", {"Kovács_Béla"}},
            {"T", "árvíz ödön", {"árvíz Ödön"}},
            {"T", "árvíz", {}},
            {"R", "arviz", {}},
        };
        for (const Case &c : cases) {
            // Queues the answer that the prompt of the next narrow reads; every narrow below takes
            // one, and none is left over at the end.
            script.input(c.typed);
            w.narrow(c.mode);
            QStringList shown;
            for (int r = 0; r < w.Data1->rowCount(); ++r)
                shown << w.Data1->value(r, neve).toString();
            QCOMPARE(shown, c.rows);
            // While narrowed, Label1 shows "Szűkitve:" with the row count instead of the plain
            // count; the second case gives "Szűkitve: 2".
            QCOMPARE(w.Label1->text(), QStringLiteral("Szűkitve: %1").arg(c.rows.size()));
        }
        // A narrowed list sorted descending keeps its narrowing.
        script.input("árvíz");
        w.narrow("R");
        // Sorting with "CS" puts Árvíztűrő Éva first among the two narrowed rows and keeps only
        // those two rows.
        w.sort("CS");
        QCOMPARE(w.Data1->value(0, neve).toString(), QStringLiteral("Árvíztűrő Éva"));
        QCOMPARE(w.Data1->rowCount(), 2);
        // An empty answer shows the whole table; "Mindent mutat" the plain count, unsorted.
        script.input("  ");
        w.narrow("R");
        QCOMPARE(w.Data1->rowCount(), 6);
        w.sort("N");
        // With "N" the row árvíz Ödön comes first among the six.
        QCOMPARE(w.Data1->value(0, neve).toString(), QStringLiteral("árvíz Ödön"));
        // mindmenu_Click brings back the plain count and the unsorted order, so the first row
        // inserted, names[0], is on top again.
        w.mindmenu_Click();
        QCOMPARE(w.Label1->text(), QStringLiteral("6"));
        QCOMPARE(w.Data1->value(0, neve).toString(), names[0]);

        // A whole-number column: "T" compares numbers, "R" only refreshes.
        w.setSelectedColumn(w.Data1->columnIndex("ID"));
        script.input("3");
        w.narrow("T");
        QCOMPARE(w.Data1->rowCount(), 1);
        QCOMPARE(w.Data1->value(0, neve).toString(), names[2]);
        script.input("x");
        w.narrow("T");
        QCOMPARE(w.Label1->text(), QStringLiteral("Szűkitve: 0"));
        w.mindmenu_Click();
        w.setSelectedColumn(w.Data1->columnIndex("ID")); // a load drops the column selection
        script.input("3");
        // On a number column "R" ignores the typed value and shows all 6 rows, yet it still takes
        // the queued answer, as the zero pending count shows.
        w.narrow("R");
        QCOMPARE(w.Data1->rowCount(), 6);
        QCOMPARE(script.pending(), 0);
    }

    void deleteWithThePatientGuard()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        // The TAJ of patient B equals the Szem_szam of the BETEG row, which is what makes B
        // undeletable; A and C have no such row.
        sql(DbFile::Lumdata, "INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (1, '111111111', 'A'), (2, '222222222', 'B'), (3, '333333333', 'C')");
        sql(DbFile::Lumdata, "INSERT INTO BETEG (Azonosito, Szem_szam) VALUES ('AAA0000001', '222222222')");
        karbform w;
        w.show();
        openOn(w, 14);
        w.Command4_Click(); // patient B
        script.answer(lum::ui::Yes);
        // Delete asks first, and after the Yes the guard refuses B with kPaciensNemTorolheto, so
        // the table still has 3 rows.
        w.SSPanel5_Click();
        QCOMPARE(script.texts(), (QStringList{"Biztos törölni akarja?", kPaciensNemTorolheto}));
        // The confirmation combines the YesNo buttons and the question icon in one style value.
        QCOMPARE(script.shown()[0].style, int(lum::ui::YesNo) | int(lum::ui::Question));
        QCOMPARE(count(DbFile::Lumdata, "Paciensek"), 3);
        // No: nothing happens.
        script.clear();
        w.Command4_Click(); // patient C, no sheet
        script.answer(lum::ui::No);
        w.SSPanel5_Click();
        QCOMPARE(count(DbFile::Lumdata, "Paciensek"), 3);
        // The same row asked again with Yes is deleted: C goes and 2 rows remain.
        script.answer(lum::ui::Yes);
        w.SSPanel5_Click();
        QCOMPARE(count(DbFile::Lumdata, "Paciensek"), 2);
        QCOMPARE(w.currentRow(), 1); // the row before it
        QCOMPARE(w.Data1->value(w.currentRow(), "Neve").toString(), QStringLiteral("B"));
        // Deleting the first row leaves the position where it was.
        w.Command2_Click();
        script.answer(lum::ui::Yes);
        w.SSPanel5_Click();
        QCOMPARE(w.currentRow(), 0);
        QCOMPARE(w.Data1->value(0, "Neve").toString(), QStringLiteral("B"));
    }

    void deletingASheetTakesItsRowsAlong()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        // Each of the two sheets gets two EUSZOLG rows, one TAPPENZ, one EU_ADATL and two Receptek
        // rows, so the counts after one delete show that exactly one sheet's rows went: BETEG 2 to
        // 1, EUSZOLG 4 to 2, Receptek 4 to 2.
        for (const char *id : {"AAA0000001", "AAA0000002"}) {
            sql(DbFile::Lumdata, "INSERT INTO BETEG (Azonosito) VALUES (?)", {id});
            sql(DbFile::Lumdata, "INSERT INTO EUSZOLG (Azonosito, Beav) VALUES (?, '11111'), (?, '22222')", {id, id});
            sql(DbFile::Lumdata, "INSERT INTO TAPPENZ (TAZON) VALUES (?)", {id});
            sql(DbFile::Lumdata, "INSERT INTO EU_ADATL (EU_AZON) VALUES (?)", {id});
            sql(DbFile::Lumdata, "INSERT INTO Receptek (Venyazonosito, AAzonosito) VALUES ('R1', ?), ('R2', ?)",
                {id, id});
        }
        // each closed a case of another sheet: the deleted one's closing
        // stays its own, so that no later closing sheet takes that case
        for (const char *id : {"AAA0000001", "AAA0000002"})
            lum::sheet::zarasKapcsolatIr(QString::fromLatin1(id), QStringLiteral("AAA0000009"));
        karbform w;
        w.show();
        // The table at index 10 lists the sheets and opens at AAA0000001, the sheet whose rows
        // disappear below.
        openOn(w, 10);
        script.answer(lum::ui::Yes);
        w.SSPanel5_Click();
        QCOMPARE(count(DbFile::Lumdata, "BETEG"), 1);
        QCOMPARE(count(DbFile::Lumdata, "EUSZOLG"), 2);
        QCOMPARE(count(DbFile::Lumdata, "TAPPENZ"), 1);
        QCOMPARE(count(DbFile::Lumdata, "EU_ADATL"), 1);
        // Both closing links are still in TappenzZaras, read sorted and joined with a space,
        // including the one written by the deleted sheet.
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT group_concat(ZaroAzon, ' ') FROM (SELECT ZaroAzon "
                                                    "FROM TappenzZaras ORDER BY ZaroAzon)")
                     .toString(),
                 QStringLiteral("AAA0000001 AAA0000002"));
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT Azonosito FROM EUSZOLG LIMIT 1").toString(),
                 QStringLiteral("AAA0000002"));
        // The prescriptions written on the deleted sheet go, the other sheet's stay.
        QCOMPARE(count(DbFile::Lumdata, "Receptek"), 2);
        QCOMPARE(
            lum::data::scalar(DbFile::Lumdata, "SELECT COUNT(*) FROM Receptek WHERE AAzonosito = 'AAA0000002'").toInt(),
            2);
        // A failing delete is told (with the database's number, never its
        // English text nor the statement) and removes nothing, whether it
        // fails before the prescriptions went or after them, at the sheet's own row.
        for (const char *table : {"TAPPENZ", "BETEG"}) {
            // A trigger that aborts every delete on TAPPENZ or on BETEG makes the delete fail at
            // two different steps; all counts staying as they were means the steps done before the
            // failure are undone as well. RAISE(ABORT) gives SQLite result code 19, the number the
            // message shows.
            sql(DbFile::Lumdata, QStringLiteral("CREATE TRIGGER stop BEFORE DELETE ON %1 BEGIN"
                                                " SELECT RAISE(ABORT, 'zárolt tábla'); END")
                                     .arg(QLatin1String(table)));
            script.clear();
            script.answer(lum::ui::Yes);
            w.SSPanel5_Click();
            QCOMPARE(script.texts().last(),
                     QStringLiteral("A törlés nem sikerült!\r\nHiba történt az adatbázis használata közben! (19)"));
            QCOMPARE(count(DbFile::Lumdata, "BETEG"), 1);
            QCOMPARE(count(DbFile::Lumdata, "EUSZOLG"), 2);
            QCOMPARE(count(DbFile::Lumdata, "TAPPENZ"), 1);
            QCOMPARE(count(DbFile::Lumdata, "EU_ADATL"), 1);
            QCOMPARE(count(DbFile::Lumdata, "Receptek"), 2);
            // Dropping the trigger frees the name stop for the next round and makes the previous
            // table deletable again.
            sql(DbFile::Lumdata, "DROP TRIGGER stop");
        }
    }

    void newAndModifyRefuseOrDoNothing_data()
    {
        // A row with a message expects that text once from new and once from modify; an empty
        // message expects both buttons to do nothing visible.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::newRow("BEAV") << 0 << kKodszotarNemModosithato;
        QTest::newRow("Kizarva") << 1 << "";
        QTest::newRow("DIAGNOS") << 3 << kKodszotarNemModosithato;
        QTest::newRow("BETEG") << 10 << kNemModosithato;
        QTest::newRow("EUSZOLG") << 11 << kKodszotarNemModosithato;
        QTest::newRow("TAPPENZ") << 12 << kKodszotarNemModosithato;
        QTest::newRow("EU_ADATL") << 13 << "";
        QTest::newRow("GYOGYSZ") << 16 << "";
        QTest::newRow("Receptek") << 17 << "";
        QTest::newRow("Tranzakciok") << 18 << "";
    }
    void newAndModifyRefuseOrDoNothing()
    {
        QFETCH(int, index);
        QFETCH(QString, message);
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        QStringList shown;
        // The hook collects the refusal texts instead of showing a window, and checks that the
        // caller widget is always given; a QVERIFY failing inside the lambda only returns from the
        // lambda.
        karbform::setMessageWindow([&](const QString &text, QWidget *caller) {
            shown << text;
            QVERIFY(caller);
        });
        karbform w;
        w.show();
        openOn(w, index);
        w.SSPanel4_Click();
        // Label2 records the last button pressed, F after SSPanel4 and M after SSPanel3, even when
        // the table refuses both.
        QCOMPARE(w.Label2->text(), QStringLiteral("F"));
        w.SSPanel3_Click();
        QCOMPARE(w.Label2->text(), QStringLiteral("M"));
        const QStringList expected = message.isEmpty() ? QStringList() : QStringList{message, message};
        QCOMPARE(shown, expected);
        QVERIFY(script.shown().isEmpty());
        QVERIFY(w.DBGrid1->isEnabled());
        // No edit frame opens, the grid stays enabled, and no dialog from Script appears.
        QCOMPARE(w.openFrame(), EditFrame::None);
        // Another table chosen in the list; the next activation (the message
        // window closing) brings back the table of Label9.
        w.Combo1->setCurrentIndex(index == 4 ? 5 : 4);
        QVERIFY(w.DBGrid1Caption->text() != browsedTable(index)->caption);
        // The activation loads the table named in Label9, not the one chosen in Combo1.
        w.Form_Activate();
        QCOMPARE(w.DBGrid1Caption->text(), browsedTable(index)->caption);
    }

    void modifyLocksTheBrowserUntilTheFrameCloses()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        karbform w;
        w.show();
        // The table at index 6 starts empty, so modify only warns and its frame stays hidden.
        openOn(w, 6);
        w.SSPanel3_Click();
        QCOMPARE(script.texts(), QStringList{"Nincs módosítható adat!"});
        QCOMPARE(script.last().icon(), int(lum::ui::Exclamation));
        QVERIFY(!w.SSFrame2->isVisible());

        // The second row holds 2 in the number column and NULL in the next one, which the frame
        // must show as "2" and as an empty box.
        sql(DbFile::Lummod, "INSERT INTO SZAKREND VALUES ('111111111','Sebészet',1.5,'','0','0','0','0','0'), "
                            "('222222222','Belgyógyászat',2,NULL,'1','2','3','4','5')");
        openOn(w, 5);
        w.Command4_Click();
        // From row 0 Command4 reaches the second row, so the frame is filled from 222222222.
        w.SSPanel3_Click();
        QVERIFY(w.SSFrame6->isVisible());
        QCOMPARE(w.Label6->text(), QStringLiteral("Módosítás"));
        QCOMPARE(w.Text14[0]->text(), QStringLiteral("222222222"));
        QCOMPARE(w.Text14[2]->text(), QStringLiteral("2"));
        QCOMPARE(w.Text14[3]->text(), QString());
        // While the frame is open every listed browser control and the mindmenu action are
        // disabled, so the row cannot change under the frame.
        for (QWidget *c : std::initializer_list<QWidget *>{w.DBGrid1, w.SSPanel1, w.SSPanel3, w.SSPanel4, w.SSPanel5,
                                                          w.SSPanel6, w.Combo1, w.Command1, w.Command2, w.Command3, w.Command4})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(!w.mindmenu->isEnabled());
        // An activation while the frame is open keeps table and row.
        w.Label9->setText("4");
        w.Form_Activate();
        QCOMPARE(w.DBGrid1Caption->text(), QStringLiteral("Szakrendelő kódszótár"));
        QCOMPARE(w.currentRow(), 1);
        w.Text14[1]->setText("Belgyógyászat 2");
        w.Text14[4]->setText(" ");
        // SSCommand11 stores the change, closes the frame and enables the browser again; the count
        // stays 2 because the row is updated in place.
        w.SSCommand11_Click();
        QVERIFY(!w.SSFrame6->isVisible());
        QVERIFY(w.DBGrid1->isEnabled());
        QVERIFY(w.Combo1->isEnabled());
        QCOMPARE(lum::data::scalar(DbFile::Lummod, "SELECT REND_NEV || '/' || ST FROM SZAKREND WHERE REND_KOD = '222222222'").toString(),
                 QStringLiteral("Belgyógyászat 2/1"));
        QCOMPARE(count(DbFile::Lummod, "SZAKREND"), 2);
        // Cancel enables again without storing; Enter in the last box does nothing.
        w.SSPanel4_Click();
        QTest::keyClick(w.Text14[8], Qt::Key_Return);
        QVERIFY(w.SSFrame6->isVisible());
        // A new frame shows "0,000" in the number box, with a decimal comma and three places, and
        // "0" in the last box.
        QCOMPARE(w.Text14[2]->text(), QStringLiteral("0,000"));
        QCOMPARE(w.Text14[8]->text(), QStringLiteral("0"));
        // SSCommand12 closes the frame without storing and enables the buttons again.
        w.SSCommand12_Click();
        QVERIFY(w.SSPanel4->isEnabled());
        QCOMPARE(count(DbFile::Lummod, "SZAKREND"), 2);
    }

    void newDoctorThroughTheFrame()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        karbform w;
        w.show();
        openOn(w, 6);
        w.SSPanel4_Click();
        QVERIFY(w.SSFrame2->isVisible());
        QCOMPARE(w.Label5->text(), QStringLiteral("Új felvétele"));
        // A refused store leaves the frame open in its mode.
        w.Text3[0]->setText("12345");
        // SSCommand3 stores; an empty doctor name is refused with a message and the frame stays
        // open in its new mode.
        w.SSCommand3_Click();
        QCOMPARE(script.texts(), QStringList{"Kitöltetlen: ORVOSNÉV!"});
        QVERIFY(w.SSFrame2->isVisible());
        w.Text3[1]->setText("Dr. Kiss Anna");
        w.Text3[2]->setText("3");
        // Enter in the rank box stores.
        w.Text3[4]->setFocus();
        // Enter in Text3[4] stores the way SSCommand3 does, and the browser reloads to show the
        // one doctor.
        QTest::keyClick(w.Text3[4], Qt::Key_Return);
        QVERIFY(!w.SSFrame2->isVisible());
        QCOMPARE(count(DbFile::Lummod, "ORVOSOK"), 1);
        QCOMPARE(w.Data1->rowCount(), 1);
        // The same code again is refused and the grid stands on that doctor.
        w.SSPanel4_Click();
        w.Text3[0]->setText("12345");
        w.Text3[1]->setText("Dr. Más");
        w.Text3[2]->setText("4");
        // A second doctor with the same code is refused, nothing is added, and the grid moves to
        // the row that already holds the code.
        w.SSCommand3_Click();
        QCOMPARE(script.texts().last(), QStringLiteral("Ilyen orvoskód már van az adatbázisban, újra nem rögzíthető!"));
        QCOMPARE(w.currentRow(), 0);
        QCOMPARE(count(DbFile::Lummod, "ORVOSOK"), 1);
        // Ctrl-X closes the window also while the frame is open.
        QPointer<karbform> guard(&w);
        QTest::keyClick(w.Text3[1], Qt::Key_X, Qt::ControlModifier);
        QVERIFY(!w.isVisible());
    }

    void ctrlKeysRunNewAndModify()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        sql(DbFile::Lummod, "INSERT INTO IRSZ VALUES ('7621', 'Pécs')");
        karbform w;
        w.show();
        openOn(w, 4);
        // Ctrl-U on the grid opens the new frame with Text1 empty, and Ctrl-O from inside that
        // frame switches it to modify the current row.
        QTest::keyClick(w.DBGrid1, Qt::Key_U, Qt::ControlModifier);
        QVERIFY(w.SSFrame1->isVisible());
        QCOMPARE(w.Text1->text(), QString());
        QTest::keyClick(w.Text1, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(w.Label4->text(), QStringLiteral("Módosítás"));
        QCOMPARE(w.Text2->text(), QStringLiteral("Pécs"));
        w.Text2->setText("Pécs-Somogy");
        w.Text2->setFocus();
        // Enter in Text2 stores; one IRSZ row with the new name shows the row was updated, not
        // added.
        QTest::keyClick(w.Text2, Qt::Key_Return);
        QCOMPARE(lum::data::scalar(DbFile::Lummod, "SELECT Nev FROM IRSZ").toString(), QStringLiteral("Pécs-Somogy"));
        QCOMPARE(count(DbFile::Lummod, "IRSZ"), 1);
    }

    void functionKeyFrame()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        sql(DbFile::Beav, "INSERT INTO BEAV (BEAV_KOD, BEAV_NEV) VALUES ('11111', 'Vizsgálat'), ('13000', 'Kötés'), "
                          "('21130', 'Injekció 13'), ('31130', 'Más')");
        karbform w;
        w.show();
        // The table at index 9 is the one whose new frame is SSFrame5.
        openOn(w, 9);
        w.SSPanel4_Click();
        QVERIFY(w.SSFrame5->isVisible());
        // The frame is placed 1000 twips from the top, converted to pixels by the screen helper.
        QCOMPARE(w.SSFrame5->y(), lum::screen::twipsToPixelsY(1000));
        // A function key fills Text12 with its number and Bill with its name, F2 giving 113 and F9
        // giving 120; any other key is refused with a message and clears both boxes.
        QTest::keyClick(w.Text12, Qt::Key_F2);
        QCOMPARE(w.Text12->text(), QStringLiteral("113"));
        QCOMPARE(w.Bill->text(), QStringLiteral("F2"));
        QTest::keyClick(w.Text12, Qt::Key_A);
        QCOMPARE(script.texts(), QStringList{"Nem engedélyezett billentyű!"});
        QCOMPARE(w.Text12->text(), QString());
        QCOMPARE(w.Bill->text(), QString());
        QTest::keyClick(w.Text12, Qt::Key_F9);
        QCOMPARE(w.Text12->text(), QStringLiteral("120"));
        QCOMPARE(w.Bill->text(), QStringLiteral("F9"));

        // The picker: shown by "...", a search runs through the matches.
        w.Command5_Click();
        QVERIFY(w.beavFrame->isVisible());
        // Setting KerPar moves the picker to the first match, and each Command7 goes to the next
        // one, wrapping back to the first after the last of the three.
        w.KerPar->setText("13");
        auto current = [&] { return w.beav->value(w.DBGrid2->currentIndex().row(), "BEAV_KOD").toString(); };
        QCOMPARE(current(), QStringLiteral("13000"));
        w.Command7_Click();
        QCOMPARE(current(), QStringLiteral("21130"));
        w.Command7_Click();
        QCOMPARE(current(), QStringLiteral("31130"));
        w.Command7_Click();
        QCOMPARE(current(), QStringLiteral("13000"));
        // pickIntervention copies the picker's current code into Text13 and hides the picker.
        w.pickIntervention();
        QCOMPARE(w.Text13->text(), QStringLiteral("13000"));
        QVERIFY(!w.beavFrame->isVisible());
        // Typing a code moves the picker to the first code that begins with it.
        w.Text13->setText("2");
        QCOMPARE(current(), QStringLiteral("21130"));
        // SSCommand9 stores the key as name, " - " and number, and BEAVKOD as typed in Text13, not
        // the longer code the picker stands on.
        w.SSCommand9_Click();
        QCOMPARE(lum::data::scalar(DbFile::Lummod, "SELECT FUNKCIO || '|' || BEAVKOD FROM FUNKCIO").toString(),
                 QStringLiteral("F9 - 120|2"));
        // Modify shows the key code and its name.
        w.SSPanel3_Click();
        QCOMPARE(w.Text12->text(), QStringLiteral("120"));
        QCOMPARE(w.Bill->text(), QStringLiteral("F9"));
    }

    void patientFrameNewAndModify()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        sql(DbFile::Lummod, "INSERT INTO ALLAMPOL VALUES ('Magyarország', 'HUN', 'HU')");
        karbform w;
        w.show();
        openOn(w, 14);
        w.SSPanel4_Click();
        QVERIFY(w.SSFrame7->isVisible());
        // A new patient frame starts with these defaults and an empty date mask.
        QCOMPARE(w.Combo3->currentText(), QStringLiteral("0: üres azonosító"));
        QCOMPARE(w.Combo2->currentText(), QStringLiteral("1: Férfi"));
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("____.__.__."));
        w.Text15[0]->setText("123456788");
        w.MaskEdBox1->setMaskText("1970.01.02.");
        // These fill Text15[1] to Text15[7]; typing the nationality code HUN fills Allam with its
        // name from ALLAMPOL.
        const QStringList values = {"Kovács Éva", "7621", "Pécs", "Fő u. 1.", "Tóth Mária", "", "HUN"};
        for (int i = 0; i < values.size(); ++i)
            w.Text15[i + 1]->setText(values[i]);
        QCOMPARE(w.Allam->text(), QStringLiteral("Magyarország"));
        w.Text15[7]->setFocus();
        // Enter in Text15[7] stores the patient and closes the frame.
        QTest::keyClick(w.Text15[7], Qt::Key_Return);
        QVERIFY(!w.SSFrame7->isVisible());
        // The first patient gets ID 1, the empty date mask is stored as its mask text, and Utolsok
        // records 1 as the last patient.
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT ID || '|' || Neve || '|' || Azon_tipus || '|' || KgyLe FROM Paciensek").toString(),
                 QStringLiteral("1|Kovács Éva|0: üres azonosító|____.__.__."));
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT UTPaciens FROM Utolsok").toInt(), 1);
        w.SSPanel3_Click();
        QCOMPARE(w.Label14->text(), QStringLiteral("Módosítás"));
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("1970.01.02."));
        QCOMPARE(w.Text15[3]->text(), QStringLiteral("Pécs"));
        w.Text15[1]->setText("Kovács Éva Mária");
        // A stored address longer than the box's limit is kept whole.
        const QString longAddress = QString(40, QLatin1Char('x'));
        sql(DbFile::Lumdata, "UPDATE Paciensek SET Cim = ?", {longAddress});
        // The update went straight to the database, so the model is refreshed before the frame
        // reads the row again.
        w.Data1->refresh();
        w.SSPanel3_Click();
        QCOMPARE(w.Text15[4]->text(), longAddress);
        w.Text15[1]->setText("Kovács Éva Mária");
        w.SSCommand14_Click();
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT Cim FROM Paciensek").toString(), longAddress);
        // A single row with the new name shows that modify updated the patient in place.
        QCOMPARE(count(DbFile::Lumdata, "Paciensek"), 1);
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT ID || '|' || Neve FROM Paciensek").toString(),
                 QStringLiteral("1|Kovács Éva Mária"));
    }

    void drugFrame()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        karbform w;
        w.show();
        // The table at index 15 is the one whose new frame is SajgyogyszFrame, with Tabl. as the
        // default form.
        openOn(w, 15);
        w.SSPanel4_Click();
        QVERIFY(w.SajgyogyszFrame->isVisible());
        QCOMPARE(w.Forma->currentText(), QStringLiteral("Tabl."));
        w.Nev->setText("Algopyrin");
        // The store refuses a drug without its use, and Sz holds a single space by default.
        w.SSCommand16_Click();
        QCOMPARE(script.texts(), QStringList{"Alkalmazás, dózis kitöltése kötelező!"});
        QCOMPARE(w.Sz->text(), QStringLiteral(" "));
        w.Alkalmazas->setPlainText("naponta\n3x1");
        w.TTT->setFocus();
        // Enter in TTT stores; the stored use keeps its line break.
        QTest::keyClick(w.TTT, Qt::Key_Return);
        QVERIFY(!w.SajgyogyszFrame->isVisible());
        QCOMPARE(lum::data::scalar(DbFile::Lummod, "SELECT Forma || '|' || Sz || '|' || Alkalmazas FROM Gyogyszer").toString(),
                 QStringLiteral("Tabl.| |naponta\n3x1"));
    }

    // The use of an own drug takes at most 50 typed characters (line breaks
    // included), as the prescriptions' fixed fields hold; a longer stored use
    // is shown and stored back whole.
    void drugUseTypingLimit()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        karbform w;
        w.show();
        w.activateWindow();
        // The window must be active so the typed keys reach the focused editor.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        openOn(w, 15);
        w.SSPanel4_Click();
        w.Alkalmazas->setFocus();
        QTest::keyClicks(w.Alkalmazas, QString(30, QLatin1Char('a')));
        QTest::keyClick(w.Alkalmazas, Qt::Key_Return);
        QTest::keyClicks(w.Alkalmazas, QString(30, QLatin1Char('b')));
        // 30 letters and a line break make 31 characters, so only 19 of the 30 b's fit into the
        // 50.
        QCOMPARE(w.Alkalmazas->toPlainText(), QString(30, QLatin1Char('a')) + QLatin1Char('\n') + QString(19, QLatin1Char('b')));
        QTest::keyClick(w.Alkalmazas, Qt::Key_Return);
        // At 50 characters a further Return is dropped as well.
        QCOMPARE(w.Alkalmazas->toPlainText().size(), 50);
        // Deleting makes room again.
        QTest::keyClick(w.Alkalmazas, Qt::Key_Backspace);
        // Backspace frees one place, so "c" fits and "d" is dropped.
        QTest::keyClicks(w.Alkalmazas, "cd");
        QVERIFY(w.Alkalmazas->toPlainText().endsWith(QLatin1Char('c')));

        const QString stored = QString(70, QLatin1Char('x'));
        sql(DbFile::Lummod, "INSERT INTO Gyogyszer (Forma, Nev, Sz, Mennyiseg, Alkalmazas, TTT) VALUES ('Tabl.', 'Név', ' ', ' ', ?, '')",
            {stored});
        w.SSCommand15_Click();
        // Opening again loads the inserted drug, whose 70-character use is longer than typing
        // allows.
        openOn(w, 15);
        w.SSPanel3_Click();
        QCOMPARE(w.Alkalmazas->toPlainText(), stored);
        // Typing into a use already over the limit adds nothing, while the store writes the whole
        // text back.
        QTest::keyClicks(w.Alkalmazas, "y");
        QCOMPARE(w.Alkalmazas->toPlainText(), stored);
        w.SSCommand16_Click();
        QCOMPARE(lum::data::scalar(DbFile::Lummod, "SELECT Alkalmazas FROM Gyogyszer").toString(), stored);
    }

    // Columns take the width of their heading and values where the grid has
    // room, so nothing ends in "..." beside empty space.
    void browserColumnsFitTheirValues()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        const QString name = QStringLiteral("Dr. Hosszúnevű Beküldő Kristóf Bálint Elemér");
        sql(DbFile::Lummod, "INSERT INTO BEKULDO (KOD, NEV) VALUES ('123456789', ?)", {name});
        karbform w;
        w.show();
        openOn(w, 8);
        const QFontMetrics metrics = w.DBGrid1->fontMetrics();
        // The 45-character name and the 9-digit code fit inside their columns without being cut.
        QVERIFY(w.DBGrid1->columnWidth(1) > metrics.horizontalAdvance(name));
        QVERIFY(w.DBGrid1->columnWidth(0) > metrics.horizontalAdvance(QStringLiteral("123456789")));
        int total = 0;
        for (int c = 0; c < w.Data1->columnCount(); ++c)
            total += w.DBGrid1->columnWidth(c);
        // All columns together stay narrower than the viewport, so no column was stretched past
        // its values.
        QVERIFY(total < w.DBGrid1->viewport()->width());
    }

    // Only the rows on the screen are measured: a long value further down
    // does not widen its column at opening, and the column grows to it once
    // its row comes on the screen (nothing stays cut at the first rows' width).
    void browserColumnsGrowAsOtherRowsComeOnScreen()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        const QString name = QStringLiteral("Dr. Hosszúnevű Beküldő Kristóf Bálint Elemér");
        {
            lum::data::Transaction tx(DbFile::Lummod);
            // 400 rows with the short name come first, coded 000000001 to 000000400, and the long
            // name goes last under 999999999, far below the first screen.
            sql(DbFile::Lummod, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                "INSERT INTO BEKULDO (KOD, NEV) SELECT printf('%09d', i), 'Dr. Kis' FROM n");
            sql(DbFile::Lummod, "INSERT INTO BEKULDO (KOD, NEV) VALUES ('999999999', ?)", {name});
            tx.commit();
        }
        karbform w;
        w.show();
        openOn(w, 8);
        QCoreApplication::processEvents(); // the grid laid out, as before any click of the user
        const int wanted = w.DBGrid1->fontMetrics().horizontalAdvance(name);
        QVERIFY(w.DBGrid1->columnWidth(1) > w.DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("Dr. Kis")));
        QVERIFY(w.DBGrid1->columnWidth(1) < wanted);
        // Command1 jumps to the last row and brings the long name on screen; QTRY waits because
        // the column widens only after events are processed.
        w.Command1_Click();
        QTRY_VERIFY(w.DBGrid1->columnWidth(1) > wanted);
        const int grown = w.DBGrid1->columnWidth(1);
        // Back at the first rows the column keeps its width.
        w.Command2_Click();
        QCoreApplication::processEvents();
        QCOMPARE(w.DBGrid1->columnWidth(1), grown);
    }

    // A list of several pages: the last row, a sort by an indexed column and
    // a narrowing read the right rows (the million-row timing is in
    // bench/grid_bench).
    void manyPagesOpenCountSortAndNarrow()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        constexpr int kSheets = 5000;
        {
            lum::data::Transaction tx(DbFile::Lumdata);
            // Sheet i gets Naplo i and Szem_szam (i*7919) mod 1000000000 padded to 9 digits; i=1
            // gives 000007919, and since 5000*7919 stays below the modulus, every value is unique.
            sql(DbFile::Lumdata,
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                "INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, Naplo) "
                "SELECT printf('AAA%07d', i), printf('%09d', (i * 7919) % 1000000000), '2026.12.14.', i FROM n");
            tx.commit();
        }
        karbform w;
        w.show();
        openOn(w, 10);
        QCOMPARE(w.Label1->text(), QString::number(kSheets));
        // Command1 goes to the last of 5000 rows, AAA0005000, and Command3 steps back to
        // AAA0004999.
        w.Command1_Click();
        QCOMPARE(w.Label10->text(), QString::number(kSheets));
        QCOMPARE(w.Data1->value(w.currentRow(), "Azonosito").toString(), QStringLiteral("AAA0005000"));
        w.Command3_Click();
        QCOMPARE(w.Data1->value(w.currentRow(), "Azonosito").toString(), QStringLiteral("AAA0004999"));
        w.setSelectedColumn(w.Data1->columnIndex("Naplo"));
        // "CS" on Naplo puts 5000 on row 0 and 1 on the last row, 4999, so the whole list is read
        // sorted and not just the first page.
        w.sort("CS");
        QCOMPARE(w.Data1->value(0, "Naplo").toInt(), kSheets);
        QCOMPARE(w.Data1->value(kSheets - 1, "Naplo").toInt(), 1);
        w.setSelectedColumn(w.Data1->columnIndex("Szem_szam"));
        script.input("000007919");
        // "T" with 000007919 finds only sheet 1; "R" with 79190 must find as many rows as instr
        // counts in SQL, sheet 10 being one of them.
        w.narrow("T");
        QCOMPARE(w.Label1->text(), QStringLiteral("Szűkitve: 1"));
        script.input("79190");
        w.narrow("R");
        QCOMPARE(w.Data1->rowCount(),
                 lum::data::scalar(DbFile::Lumdata, "SELECT COUNT(*) FROM BETEG WHERE instr(Szem_szam, '79190') > 0").toInt());
    }

    // ---- institution --------------------------------------------------------

    void institutionWindowStatusLineAndStore()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        // The settings go to setup.ini in the work folder, which the store writes below.
        lum::settings::setIniPath(folder.file("setup.ini"));
        sql(DbFile::Lummod, "INSERT INTO IRSZ VALUES ('7621', 'Pécs'), ('1011', 'Budapest')");
        intad w;
        w.show();
        w.Form_Activate();
        QCOMPARE(w.Text1->text(), QString());
        // The account and tax masks start with spaces in their digit places and their dashes in
        // place.
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("        -        -        "));
        QCOMPARE(w.MaskEdBox2->maskText(), QStringLiteral("        - -  "));
        QVERIFY(w.SSCheck1->isChecked());
        w.SSCommand1_Click();
        // A missing required field is reported in the status line SSPanel9, one field at a time,
        // and a box of spaces counts as empty.
        QCOMPARE(w.SSPanel9->text(), QStringLiteral(" Hiba: Az intézet neve mező üresen maradt!"));
        w.Text1->setText("Városi Rendelőintézet");
        w.Text2->setText("1234");
        w.Text3->setText("     ");
        w.SSCommand1_Click();
        QCOMPARE(w.SSPanel9->text(), QStringLiteral(" Hiba: Az ellátó orvos kódja mező üresen maradt!"));
        w.Text3->setText("12345");
        w.Text4->setText("12345678");
        // Typing a postal code looks up its city in IRSZ; "1" alone already gives Budapest, the
        // city of 1011.
        w.Irsz->setText("1");
        QCOMPARE(w.Text5->text(), QStringLiteral("Budapest"));
        w.Irsz->setText("7621");
        QCOMPARE(w.Text5->text(), QStringLiteral("Pécs"));
        w.Text8->setText("0201");
        w.SSCommand1_Click();
        // An 8-digit code in Text4 is refused with a dialog titled "Hiba" instead of the status
        // line, and no intezet row is written.
        QCOMPARE(script.texts(), QStringList{"Hiba: a szakrendelő kódja 9 jegyű!"});
        QCOMPARE(script.last().title, QStringLiteral("Hiba"));
        QCOMPARE(count(DbFile::Lumdata, "intezet"), 0);
        w.Text4->setText("123456789");
        w.Text6->setText("login");
        w.Text7->setText("jelszo");
        w.SSCommand1_Click();
        QCOMPARE(w.SSPanel9->text(), QStringLiteral(" Adatok tárolása megtörtént!"));
        // The unfilled masks are stored as their mask text, spaces and dashes included.
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT Int_nev || '|' || Bankszamla || '|' || Adoig_szam || '|' || irsz FROM intezet").toString(),
                 QStringLiteral("Városi Rendelőintézet|        -        -        |        - -  |7621"));
        const QByteArray ini = readFile(folder.file("setup.ini"));
        // The login section comes first in the ini file, and the typed password does not appear in
        // the file as typed.
        QVERIFY(ini.startsWith("[ZUDAK]\r\nLogin=login\r\nPassword={lumaren-secret-2}"));
        QVERIFY(!ini.contains("jelszo"));

        // A new window shows the stored record and the login.
        intad again;
        again.show();
        again.Form_Activate();
        QCOMPARE(again.Text1->text(), QStringLiteral("Városi Rendelőintézet"));
        QCOMPARE(again.Text5->text(), QStringLiteral("Pécs"));
        QCOMPARE(again.Text6->text(), QStringLiteral("login"));
        // A new window reads the stored record and the login, password included, back as they were
        // typed.
        QCOMPARE(again.Text7->text(), QStringLiteral("jelszo"));
        // Later activations keep typed institution data but reread the login.
        again.Text1->setText("Gépelt");
        again.Text6->setText("gépelt login");
        again.Form_Activate();
        QCOMPARE(again.Text1->text(), QStringLiteral("Gépelt"));
        QCOMPARE(again.Text6->text(), QStringLiteral("login"));
    }

    // A login or password in setup.ini longer than the 20 characters the
    // fields take is shown whole and stored back whole; typing stays limited.
    void institutionKeepsALongStoredLogin()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        lum::settings::setIniPath(folder.file("setup.ini"));
        const QString login = QStringLiteral("felhasznalo.nev.hosszabb.mint.husz");
        const QString password = QStringLiteral("jelszó-ami-hosszabb-húsz-karakternél");
        // Writes a login and password longer than 20 characters straight into the settings, past
        // the window's typing limit.
        QVERIFY(saveZudak(login, password));
        sql(DbFile::Lumdata, "INSERT INTO intezet (Int_nev, Gyogyi_kod, Orv_kod, Szakrend_kod, City, Kvf_kod) "
                             "VALUES ('Rendelő', '1234', '12345', '123456789', 'Pécs', '0201')");
        intad w;
        w.show();
        w.Form_Activate();
        QCOMPARE(w.Text6->text(), login);
        QCOMPARE(w.Text7->text(), password);
        // Storing unchanged writes both long values back whole.
        w.SSCommand1_Click();
        QCOMPARE(w.SSPanel9->text(), QStringLiteral(" Adatok tárolása megtörtént!"));
        QCOMPARE(zudakLogin(), login);
        QCOMPARE(zudakPassword(), password);

        w.Text6->clear();
        // Typing is still cut at 20 characters.
        QTest::keyClicks(w.Text6, QString(25, QLatin1Char('n')));
        QCOMPARE(w.Text6->text(), QString(20, QLatin1Char('n')));
    }

    // A masked field reached by Enter or Tab takes the typed digits from its
    // first empty place (they used to land past the mask and be dropped, and
    // the account and tax number were stored blank).
    void maskedFieldsTakeDigitsAfterAKeyMove_data()
    {
        // The key is stored as an int so one row per key works with Qt::Key below.
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }
    void maskedFieldsTakeDigitsAfterAKeyMove()
    {
        QFETCH(int, key);
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        lum::settings::setIniPath(folder.file("setup.ini"));
        // The intezet row holds '0' as its account, yet the mask still opens empty, as checked
        // below.
        sql(DbFile::Lumdata, "INSERT INTO intezet (Int_nev, Gyogyi_kod, Orv_kod, Szakrend_kod, City, Kvf_kod, Bankszamla) "
                             "VALUES ('Rendelő', '1234', '12345', '123456789', 'Pécs', '0201', '0')");
        intad w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("        -        -        "));
        w.Cim->setFocus();
        QTest::keyClicks(w.Cim, "Kossuth utca 1.");
        // Enter and Tab both move the focus from Cim to MaskEdBox1.
        QTest::keyClick(w.Cim, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), w.MaskEdBox1);
        // The 24 digits fill the three groups of 8 in order.
        QTest::keyClicks(w.MaskEdBox1, "117000161234567800000000");
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("11700016-12345678-00000000"));
        QTest::keyClick(w.MaskEdBox1, Qt::Key(key));
        QCOMPARE(QApplication::focusWidget(), w.MaskEdBox2);
        // The 11 digits fill the groups of 8, 1 and 2.
        QTest::keyClicks(w.MaskEdBox2, "12345678242");
        QCOMPARE(w.MaskEdBox2->maskText(), QStringLiteral("12345678-2-42"));
        w.SSCommand1_Click();
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT Bankszamla || '|' || Adoig_szam FROM intezet").toString(),
                 QStringLiteral("11700016-12345678-00000000|12345678-2-42"));
    }

    // A partly filled date: Enter from the sex list puts the cursor after the
    // year, where the month goes.
    void maskedFieldEnteredAtItsFirstEmptyPlace()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        // Only the year is filled in the birth date, so the first empty place is right after
        // "1980.", at position 5.
        sql(DbFile::Lumdata, "INSERT INTO Paciensek (ID, TAJ, Neve, Szul_dat) VALUES (1, '123456788', 'Kiss Éva', '1980.__.__.')");
        karbform w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        openOn(w, 14);
        w.SSPanel3_Click();
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("1980.__.__."));
        QCOMPARE(w.MaskEdBox1->firstEmptyPosition(), 5);
        w.Combo2->setFocus();
        // Enter in Combo2 moves the focus to MaskEdBox1, and the four digits fill the month and
        // the day.
        QTest::keyClick(w.Combo2, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.MaskEdBox1);
        QTest::keyClicks(w.MaskEdBox1, "0512");
        QCOMPARE(w.MaskEdBox1->maskText(), QStringLiteral("1980.05.12."));
    }

    void institutionStoreReportsAFailedSettingsWrite()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        // A folder named setup.ini makes writing the settings fail.
        QVERIFY(QDir(folder.path()).mkdir("setup.ini"));
        lum::settings::setIniPath(folder.file("setup.ini"));
        intad w;
        w.show();
        w.Form_Activate();
        w.Text1->setText("Név");
        w.Text2->setText("1234");
        w.Text3->setText("12345");
        w.Text4->setText("123456789");
        w.Text5->setText("Pécs");
        w.Text8->setText("0201");
        w.SSCommand1_Click();
        // The intezet row is stored even though writing the login fails, and the status line
        // reports that failure.
        QCOMPARE(count(DbFile::Lumdata, "intezet"), 1);
        QVERIFY(w.SSPanel9->text().startsWith(" Hiba: A bejelentkező adatok tárolása nem sikerült"));
    }

    // ---- workstation identifier --------------------------------------------

    void workstationWindow()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        gepazonform w;
        w.show();
        w.Form_Activate();
        QCOMPARE(w.Text1->text(), QString());
        // Typing in Text1 is limited to 3 characters.
        QCOMPARE(lum::ui::typingLimit(w.Text1), 3);
        w.Text1->setText("   ");
        // An identifier of spaces is refused as empty, with no icon, and the window stays open.
        w.SSCommand1_Click();
        QCOMPARE(script.texts(), QStringList{"Nem maradhat üresen a gépazonosító mező!"});
        QCOMPARE(script.last().title, QStringLiteral("Figyelmeztetés"));
        QCOMPARE(script.last().icon(), int(lum::ui::NoIcon));
        QVERIFY(w.isVisible());
        // The new sheet's rule and message for an identifier that is too short.
        script.clear();
        w.Text1->setText("K1");
        w.SSCommand1_Click();
        QCOMPARE(script.texts(), QStringList{"A gépazonosítónak pontosan három karakterből kell állnia!"});
        QVERIFY(w.isVisible());
        w.Text1->setText("K01");
        // Enter in Text1 stores the identifier and closes the window; a new window reads it back.
        QTest::keyClick(w.Text1, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT Gepazon FROM Gepazonosito").toString(), QStringLiteral("K01"));
        gepazonform again;
        again.show();
        again.Form_Activate();
        QCOMPARE(again.Text1->text(), QStringLiteral("K01"));
    }

    // ---- other parameters ---------------------------------------------------

    void otherParamsWindowLoadsAndStores()
    {
        lum::test::WorkFolder folder;
        lum::ui::Script script;
        const QString ini = folder.file("setup.ini");
        lum::settings::setIniPath(ini);
        Egyebparform w;
        // The checkbox texts and the hidden Akvo_foly hold before the window is first shown.
        QCOMPARE(w.Check1->text(), QStringLiteral("BE"));
        QCOMPARE(w.Akvo_szink->text(), QStringLiteral("KI"));
        QVERIFY(w.Akvo_foly->isHidden());
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // With no ini file yet, showing loads the defaults: Check1 checked, A4, an empty rect and
        // the first tab.
        QVERIFY(w.Check1->isChecked());
        QCOMPARE(w.elsznyilnyom->currentText(), QStringLiteral("A4"));
        QCOMPARE(w.rect->text(), QString());
        QCOMPARE(w.SSTab1->currentIndex(), 0);

        // Leaving the notice choice and the kind field.
        w.Combo1->setFocus();
        // Leaving Combo1 turns "nem" into the list entry Nem.
        w.Combo1->setEditText("nem");
        w.def_beavtip->setFocus();
        QCOMPARE(w.Combo1->currentText(), QStringLiteral("Nem"));
        // Leaving def_beavtip turns its text into a capital; V is accepted silently, while X is
        // kept but reported as unknown.
        w.def_beavtip->setText("v");
        w.Text7->setFocus();
        QCOMPARE(w.def_beavtip->text(), QStringLiteral("V"));
        QVERIFY(script.shown().isEmpty());
        w.def_beavtip->setFocus();
        w.def_beavtip->setText("x");
        w.Text7->setFocus();
        QCOMPARE(w.def_beavtip->text(), QStringLiteral("X"));
        QCOMPARE(script.texts(), QStringList{"Ilyen beavatkozás típus nincs!"});
        // ... and the store refuses it.
        w.SSCommand1_Click();
        QCOMPARE(script.texts().last(), QStringLiteral("Ilyen beavatkozás típus nincs!"));
        QVERIFY(!QFile::exists(ini));
        w.def_beavtip->setText("C");
        w.Text7->setText("Súly");
        w.Text12->setText("5");
        w.Check1->setChecked(false);
        // Check1's text follows its state, KI when unchecked.
        QCOMPARE(w.Check1->text(), QStringLiteral("KI"));
        w.amblapFteltunt->setChecked(true);
        w.elsznyilnyom->setCurrentIndex(1);
        w.rect->setText("100");
        script.clear();
        w.SSCommand1_Click();
        QCOMPARE(script.texts(), QStringList{"Adatok eltárolása sikeres!"});
        QCOMPARE(script.last().icon(), int(lum::ui::Information));
        // The four fields read together give N, Súly, then 50.
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, "SELECT Amb_ert || Felh1_nev || Felh1_hossz || Attunes FROM EGYEBPAR").toString(),
                 QStringLiteral("NSúly50"));
        // The ini is written with CRLF line ends and these sections in this order; keys not set
        // are written empty, the second paper size is A5, and rect becomes TOP under VENY.
        QCOMPARE(readFile(ini), QByteArray("[VENY]\r\nTOP=100\r\nLEFT=\r\n[ADATLAP_DEF]\r\nBEAV_TIP=C\r\nFT_EL=1\r\n"
                                           "[ELSZNYILNYOM]\r\nMERET=A5\r\n"
                                           "[FRISSITES]\r\nURL=\r\nPROXY_NEV=\r\nPROXY_PORT=\r\nPROXY_ENG=0\r\n"
                                           "[AKVO]\r\nSZINK=0\r\nELERES=\r\nDEF_SZOLG=0\r\n"));

        // A new window shows what was stored.
        Egyebparform again;
        again.show();
        // A new window reads back every value stored above.
        again.Form_Activate();
        QCOMPARE(again.Combo1->currentText(), QStringLiteral("Nem"));
        QCOMPARE(again.Text7->text(), QStringLiteral("Súly"));
        QCOMPARE(again.Text12->text(), QStringLiteral("5"));
        QVERIFY(!again.Check1->isChecked());
        QCOMPARE(again.def_beavtip->text(), QStringLiteral("C"));
        QVERIFY(again.amblapFteltunt->isChecked());
        QCOMPARE(again.elsznyilnyom->currentText(), QStringLiteral("A5"));
        QCOMPARE(again.rect->text(), QStringLiteral("100"));
    }
};

// QTEST_MAIN makes the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestRefdataWindows)
#include "tst_refdata_windows.moc"
