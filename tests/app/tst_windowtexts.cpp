// The captions of the windows of the documents, search, report, statistics,
// sick-pay and exchange parts of the program, and of their fixed controls,
// exactly as the user must see them, each window opened as the main window
// opens it (its menu item, so the mode's caption is part of it).
#include "app/windows.h"
#include "platform/dialogs.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "tests/support/workfolder.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QtTest>

namespace {

// The text a control shows: a frame's title, a button's or a label's caption.
QString shownText(const QWidget *w)
{
    // A group box shows its frame title, which it keeps as its title rather than under the text
    // property that buttons and labels use.
    if (const auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    // A widget without a text property gives an invalid variant, so this returns an empty string
    // and the row's comparison fails rather than the test crashing.
    return w->property("text").toString();
}

} // namespace

// Each data row opens one window through a main-window menu item, as the user would, and compares
// either the window's caption or one named control's text with the exact expected string.
class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first row; every row's runItem and loadedWindow call relies on it
    // having run.
    void initTestCase() { lum::app::registerAllWindows(); }

    void textsAreExact_data()
    {
        QTest::addColumn<QString>("item");    // the main window's menu item that opens it
        QTest::addColumn<QString>("window");  // the window's name
        QTest::addColumn<QString>("control"); // empty: the window's caption
        // Compared exactly: the run of blanks in the report captions, trailing spaces and the
        // leading space of the statistics titles all count.
        QTest::addColumn<QString>("text");
        // Plain UTF-8 literals; each field is converted with fromUtf8 below, so the accented
        // letters arrive intact.
        struct Row {
            const char *item, *window, *control, *text;
        };
        // The same window and control can appear under several items because the caption depends
        // on the mode the item opens; for example levForm's caption ends in "- Eredeti" under er
        // and "- Javítás" under jav.
        const Row rows[] = {
            // The monthly report window in its three modes.
            {"er", "levForm", "", "Havi jelentéskészítés   - Eredeti"},
            {"jav", "levForm", "", "Havi jelentéskészítés   - Javítás"},
            {"eujel", "levForm", "", "Havi jelentéskészítés   - EU jelentés"},
            {"er", "levForm", "SSPanel1", "Időszak (éééé.hh): "},
            {"er", "levForm", "SSPanel2", "-"},
            {"jav", "levForm", "SSPanel12", "Elszámolási időszak (éééé.hh): "},
            {"er", "levForm", "Command1", "Leválogatás"},
            {"er", "levForm", "Command3", "Mentési út..."},
            {"er", "levForm", "SSPanel3", "Összes input rekord:"},
            {"er", "levForm", "SSPanel4", "Input rekord az adott időszakban: "},
            {"er", "levForm", "SSPanel5", "Output rekord:"},
            {"er", "levForm", "SSPanel6", "Összes beavatkozás (db):"},
            // The report-flag reset.
            {"flmen", "flujForm", "", "Floppy mezők visszaírása"},
            {"flmen", "flujForm", "SSPanel1", "Időszak (éééé.hh): "},
            {"flmen", "flujForm", "Option1", "Eredeti"},
            {"flmen", "flujForm", "Option2", "Javított"},
            {"flmen", "flujForm", "Option3", "Mindkettő"},
            {"flmen", "flujForm", "Command1", "Visszaállítás"},
            // The statistics window: its caption and each mode's title.
            {"betforg", "statisztForm", "", "Statisztikák készítése"},
            {"betforg", "statisztForm", "Label4", " Betegforgalmi napló"},
            {"haviosszmunk", "statisztForm", "Label3", " Havi összesítő az orvosi rendelés teljesítményéről"},
            {"haviossz", "statisztForm", "Label3", " Havi összesítő a beküldőkről"},
            {"haviossz", "statisztForm", "SSPanel10", " Mely beküldőkre kér listát?"},
            {"osszlist", "statisztForm", "Label3", " Összesített lista az elvégzett beavatkozásokról"},
            {"lumlist", "statisztForm", "", "Statisztikák készítése - Betegforgalmi napló"},
            {"lumlist", "statisztForm", "Label4", " Lumaren lista a beküldőkről"},
            {"egyktgki", "statisztForm", "Label2", " Egyéni szolgáltatás és ráfordított költség kimutatás"},
            {"osszlisn", "statisztForm", "Label2", " Összesített lista"},
            {"vizdijstatmenu", "statisztForm", "Label2", " Vizitdíj statisztika"},
            // The weekly sick-pay report.
            {"hetjel", "Levform_tappenz", "", "Táppénzes jelentéskészítés (heti) - Eredeti"},
            {"javjel", "Levform_tappenz", "", "Táppénzes jelentéskészítés (heti) - Javitás"},
            // The exchange window in its three modes.
            {"osszfloppmenu", "OsszeMasolasForm", "", "Összemásolandó állomány előállítása"},
            {"osszfloppmenu", "OsszeMasolasForm", "Indit", "Leválogatás"},
            {"osszfloppmenu", "OsszeMasolasForm", "UtGomb", "Cél útvonala..."},
            {"osszeelinditmenu", "OsszeMasolasForm", "", "Összemásolás elindítása"},
            {"osszeelinditmenu", "OsszeMasolasForm", "Indit", "Összemásolás"},
            {"osszeelinditmenu", "OsszeMasolasForm", "UtGomb", "Forrás útvonala..."},
            {"napiment", "OsszeMasolasForm", "", "Napi mentés készítése"},
            {"napiment", "OsszeMasolasForm", "Indit", "Napi mentés"},
            // The conversion window.
            {"konv11menu", "KonvForm", "", "Konvertálás Vondara 1.x-ről 2.x-re"},
            {"konvdosmenu", "KonvForm", "Label3", "DOS Lumaren elérési út:"},
            {"konvdosmenu", "KonvForm", "Command1", "..."},
            {"konvdosmenu", "KonvForm", "Command2", "Indít"},
            {"konvdosmenu", "KonvForm", "Label1", "Mindent kijelöl"},
            // The sheet search, its patient list's caption among them.
            {"admod", "modindulForm", "", "Beteg azonosítása"},
            {"admod", "modindulForm", "SSPanel1", "<Enter vagy dupla klikk> Adatlap kiválasztása"},
            {"admod", "modindulForm", "PaciensGridCaption", "Válasszon az alábbi listából!"},
            {"admod", "modindulForm", "Option1", "TAJ szerint"},
            {"admod", "modindulForm", "Option2", "Név szerint"},
            {"admod", "modindulForm", "Option3", "Naplószám szerint"},
            {"admod", "modindulForm", "Option4", "Dátum szerint"},
            {"admod", "modindulForm", "Frame1", "Keresési módok:"},
        };
        // The row name joins item, window and control, for example "er levForm SSPanel1"; a
        // caption row's name ends in a blank, as in "er levForm ".
        for (const Row &r : rows)
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2 %3")
                               .arg(QLatin1String(r.item), QLatin1String(r.window), QLatin1String(r.control))))
                << QString::fromUtf8(r.item) << QString::fromUtf8(r.window) << QString::fromUtf8(r.control)
                << QString::fromUtf8(r.text);
    }
    void textsAreExact()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, text);
        // The folder, the script and the main window live only until the end of this row, so each
        // row builds them anew.
        lum::test::WorkFolder folder(lum::test::WorkFolder::Sample);
        lum::ui::Script script;
        lum::shell::lumindul main;
        // Opens the window by the menu item's name, so any mode text the item adds to the caption
        // is part of what gets compared.
        main.runItem(item);
        QWidget *w = lum::shell::loadedWindow(window);
        // When the window did not load, the failure message lists the texts the script collected,
        // one per line, to show what appeared instead.
        QVERIFY2(w, qPrintable(script.texts().join(u'\n')));
        // An empty control column selects the window's own caption.
        if (control.isEmpty()) {
            QCOMPARE(w->windowTitle(), text);
        } else {
            // findChild searches all descendants by object name, so a control nested inside a
            // frame is found too.
            const QWidget *c = w->findChild<QWidget *>(control);
            QVERIFY2(c, qPrintable(control));
            QCOMPARE(shownText(c), text);
        }
        // Closes every loaded window except the main one, so this row leaves no window open for
        // the next row.
        const auto windows = lum::shell::loadedWindows();
        for (QWidget *open : windows)
            if (open != &main)
                open->close();
        // Lets the pending close events be handled before the main window and the work folder go
        // out of scope.
        QCoreApplication::processEvents();
    }
};

// QTEST_MAIN creates a full GUI application object, which these widget windows need.
QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
