// The reference-data windows driven with the keyboard only, as a user does:
// after a refused value the focus is back in the field the message is about
// and a correction typed there replaces that value; Esc and the browser's
// menu keys; the position counter and the last rows after a jump.
#include "data/database.h"
#include "data/pagedmodel.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "refdata/egyebparform.h"
#include "refdata/gepazonform.h"
#include "refdata/intad.h"
#include "refdata/karbform.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace lum::refdata;
using namespace lum::test;
using lum::data::DbFile;

namespace {

void sql(DbFile file, const QString &statement, const QVariantList &values = {})
{
    lum::data::exec(file, statement, values);
}

bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    settleEvents();
    return true;
}

// Enter from field to field until the named one has the focus (at most 20 steps).
bool enterTo(const QString &name)
{
    for (int i = 0; i < 20 && focusedName() != name; ++i)
        if (!pressKey(Qt::Key_Return))
            return false;
    return focusedName() == name;
}

// The table browser on a table, opened as the main window does (the index
// in Label9, then the activation), its grid reached with Tab.
std::unique_ptr<karbform> browserOn(int index)
{
    auto w = std::make_unique<karbform>();
    w->Label9->setText(QString::number(index));
    if (!showActive(w.get()))
        return nullptr;
    return w;
}

// Every focusable control a walk of `key` reaches from the current focus,
// once round the window.
QStringList walk(Qt::Key key, int steps)
{
    QStringList seen;
    for (int i = 0; i < steps; ++i) {
        if (!pressKey(key))
            break;
        QWidget *w = focusedWidget();
        if (!w->isVisible() || !w->isEnabled())
            seen << QStringLiteral("!") + w->objectName();
    }
    return seen;
}

} // namespace

class TestRefdataKeys : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { lum::settings::setIniPath(QString()); }

    // Each refusal, reached by keys alone: its message, then the focus in
    // the field it names, whose text a correction replaces.
    void refusalReturnsTheFocusToItsField()
    {
        struct Case {
            const char *name;
            std::function<QWidget *()> open; // the window, its first field focused
            QStringList keys;                // typed text, "\r" for Enter
            QString message, field, correction;
        };
        std::unique_ptr<QWidget> window;
        const auto browserNew = [&window](int index) {
            return [&window, index]() -> QWidget * {
                auto w = browserOn(index);
                if (!w || !pressKey(Qt::Key_U, Qt::ControlModifier))
                    return nullptr;
                window = std::move(w);
                return window.get();
            };
        };
        const QList<Case> cases = {
            {"postcode, empty code",
             browserNew(4),
             {"\r", "Pécs", "\r"},
             "Kitöltetlen: IRÁNYÍTÓSZÁM!",
             "Text1",
             "7621"},
            {"doctor, empty name",
             browserNew(6),
             {"12345", "\r", "\r", "3", "\r", "\r", "\r"},
             "Kitöltetlen: ORVOSNÉV!",
             "Text3(1)",
             "Dr. Kiss Anna"},
            {"citizenship, empty abbreviation",
             browserNew(7),
             {"Magyar", "\r", "\r"},
             "Kitöltetlen: RÖVIDÍTÉS!",
             "Text9",
             "HUN"},
            {"workstation, empty identifier",
             [&window]() -> QWidget * {
                 auto w = std::make_unique<gepazonform>();
                 if (!showActive(w.get()))
                     return nullptr;
                 window = std::move(w);
                 return window.get();
             },
             // Blanks only: refused with the focus where it was, the blanks selected.
             {"\x7f", "  ", "\r"},
             "Nem maradhat üresen a gépazonosító mező!",
             "Text1",
             "A12"},
            {"institution, short doctor code",
             [&window]() -> QWidget * {
                 sql(DbFile::Lumdata, "INSERT INTO intezet (Int_nev, Gyogyi_kod, Orv_kod, Szakrend_kod, City, Kvf_kod) "
                                      "VALUES ('Rendelő', '1234', '123', '123456789', 'Pécs', '0201')");
                 auto w = std::make_unique<intad>();
                 if (!showActive(w.get()))
                     return nullptr;
                 window = std::move(w);
                 return window.get();
             },
             {"@Text8", "\r"},
             "Hiba: az ellátó orvos kódja 5 jegyű!",
             "Text3",
             "12345"},
        };
        for (const Case &c : cases) {
            WorkFolder folder;
            lum::settings::setIniPath(folder.file("setup.ini"));
            lum::ui::Script script;
            QWidget *w = c.open();
            QVERIFY2(w, c.name);
            settleEvents();
            for (const QString &k : c.keys) {
                if (k == u"\r")
                    QVERIFY(pressKey(Qt::Key_Return));
                else if (k == u"\x7f")
                    QVERIFY(pressKey(Qt::Key_Delete));
                else if (k.startsWith(u'@'))
                    QVERIFY2(enterTo(k.mid(1)), c.name);
                else
                    QVERIFY(typeKeys(k));
            }
            QCOMPARE(script.texts(), QStringList{c.message});
            QCOMPARE(focusedName(), c.field);
            settleEvents(); // the queued focus moves of the closed box change nothing
            QCOMPARE(focusedName(), c.field);
            QVERIFY(typeKeys(c.correction));
            QCOMPARE(qobject_cast<QLineEdit *>(focusedWidget())->text(), c.correction);
            window.reset();
        }
    }

    void otherParamsRefusalsAndEsc()
    {
        WorkFolder folder;
        lum::settings::setIniPath(folder.file("setup.ini"));
        lum::ui::Script script;
        QPointer<Egyebparform> w = new Egyebparform;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QVERIFY(showActive(w));
        QCOMPARE(focusedName(), QStringLiteral("Combo1"));
        // A name with a length over 35: the length field takes the focus back.
        QVERIFY(pressKey(Qt::Key_Return));
        QVERIFY(typeKeys(QStringLiteral("Beutaló")));
        QVERIFY(pressKey(Qt::Key_Return));
        QVERIFY(typeKeys(QStringLiteral("40")));
        QVERIFY(pressKey(Qt::Key_Return));
        QTest::mouseClick(w->SSCommand1, Qt::LeftButton);
        settleEvents();
        QCOMPARE(script.texts().last(), QStringLiteral("Az 1. mező kitöltése helytelen!"));
        QCOMPARE(focusedName(), QStringLiteral("Text12"));
        QVERIFY(typeKeys(QStringLiteral("20")));
        QCOMPARE(w->Text12->text(), QStringLiteral("20"));
        // A kind that is none: the message on leaving, and the focus stays to correct it.
        // The field is on another tab: the user clicks that tab, then the field.
        int page = 0;
        while (page < w->SSTab1->count() && !w->SSTab1->widget(page)->isAncestorOf(w->def_beavtip))
            ++page;
        QTabBar *tabs = w->SSTab1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QTest::mouseClick(w->def_beavtip, Qt::LeftButton);
        settleEvents();
        QCOMPARE(focusedName(), QStringLiteral("def_beavtip"));
        QVERIFY(typeKeys(QStringLiteral("x")));
        QVERIFY(pressKey(Qt::Key_Tab));
        QCOMPARE(script.texts().last(), QStringLiteral("Ilyen beavatkozás típus nincs!"));
        QCOMPARE(focusedName(), QStringLiteral("def_beavtip"));
        QVERIFY(typeKeys(QStringLiteral("v")));
        QCOMPARE(w->def_beavtip->text(), QStringLiteral("v"));
        // Esc leaves the window as "Kilép" does.
        QVERIFY(pressKey(Qt::Key_Escape));
        QTRY_VERIFY(!w);
    }

    // The browser opens with the focus on the grid's current cell: the
    // arrows move at once, the Menu key and Shift+F10 open the popup menu
    // without a Tab first, and the first Tab leaves the grid.
    void opensOnTheGridsCurrentCell()
    {
        WorkFolder folder;
        lum::ui::Script script;
        for (int i = 1; i <= 3; ++i)
            sql(DbFile::Lumdata, "INSERT INTO Paciensek (ID, Neve) VALUES (?, ?)",
                {i, QStringLiteral("Beteg %1").arg(i)});
        auto w = browserOn(14);
        QVERIFY(w);
        QCOMPARE(focusedName(), QStringLiteral("DBGrid1"));
        QCOMPARE(w->DBGrid1->currentIndex(), w->Data1->index(0, 0));
        QVERIFY(pressKey(Qt::Key_Down));
        QCOMPARE(w->DBGrid1->currentIndex().row(), 1);
        for (const auto &[key, modifiers] : {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
                                             std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
            QVERIFY(pressKey(key, modifiers));
            QTRY_VERIFY(w->dmenu->isVisible());
            w->dmenu->hide();
            settleEvents();
            QCOMPARE(focusedName(), QStringLiteral("DBGrid1"));
        }
        QVERIFY(pressKey(Qt::Key_Tab));
        QVERIFY(focusedName() != QStringLiteral("DBGrid1"));
        QVERIFY(script.texts().isEmpty());
    }

    // The Menu key and Shift+F10 open the popup menu for the grid's current
    // column; its sort then orders by that column. After a sort or a
    // narrowing the counter names a row of the list shown.
    void menuKeysAndTheCounter()
    {
        WorkFolder folder;
        lum::ui::Script script;
        for (int i = 1; i <= 60; ++i)
            sql(DbFile::Lumdata, "INSERT INTO Paciensek (ID, Neve) VALUES (?, ?)",
                {i, QStringLiteral("Beteg %1").arg(i, 2, 10, QLatin1Char('0'))});
        auto w = browserOn(14);
        QVERIFY(w);
        while (focusedName() != u"DBGrid1" && focusedName() != u"")
            QVERIFY(pressKey(Qt::Key_Tab));
        QCOMPARE(focusedName(), QStringLiteral("DBGrid1"));
        const int neve = w->Data1->columnIndex("Neve");
        for (int i = 0; i < neve; ++i)
            QVERIFY(pressKey(Qt::Key_Right));
        // "Ugrás a végére" by the mouse: the counter on the last row, the rows whole.
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        settleEvents();
        QCOMPARE(w->Label10->text(), QStringLiteral("60"));
        QTableView *grid = w->DBGrid1;
        const int top = grid->rowAt(0);
        QCOMPARE(grid->rowViewportPosition(top), 0);
        const int last = grid->rowViewportPosition(59) + grid->rowHeight(59);
        QVERIFY(last <= grid->viewport()->height());

        for (const auto &[key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                             std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            grid->setFocus();
            QVERIFY(pressKey(key, modifiers));
            QTRY_VERIFY(w->dmenu->isVisible());
            w->dmenu->hide();
            QCOMPARE(w->selectedColumn(), neve);
        }
        w->csokkenomenu->trigger();
        QCOMPARE(w->Data1->value(0, neve).toString(), QStringLiteral("Beteg 60"));
        QCOMPARE(w->Label10->text(), QStringLiteral("1"));
        QCOMPARE(w->Label1->text(), QStringLiteral("60"));
        QVERIFY(script.texts().isEmpty());

        QTest::mouseClick(w->Command1, Qt::LeftButton);
        script.input(QStringLiteral("Beteg 0"));
        w->szukreszmenu->trigger();
        QCOMPARE(w->Label1->text(), QStringLiteral("Szűkitve: 9"));
        QCOMPARE(w->Label10->text(), QStringLiteral("1"));
        script.input(QStringLiteral("nincs ilyen"));
        w->szukreszmenu->trigger();
        QCOMPARE(w->Label1->text(), QStringLiteral("Szűkitve: 0"));
        QCOMPARE(w->Label10->text(), QStringLiteral("0"));
    }

    // Tab and Enter never leave the focus on a control that is hidden or
    // disabled: the browser with a frame open (its grid and panels disabled),
    // the institution and the other parameters.
    void walksSkipHiddenAndDisabledControls()
    {
        WorkFolder folder;
        lum::settings::setIniPath(folder.file("setup.ini"));
        lum::ui::Script script;
        {
            auto w = browserOn(6);
            QVERIFY(w);
            QVERIFY(walk(Qt::Key_Tab, 30).isEmpty());
            QVERIFY(pressKey(Qt::Key_U, Qt::ControlModifier));
            QCOMPARE(focusedName(), QStringLiteral("Text3(0)"));
            QCOMPARE(walk(Qt::Key_Return, 4), QStringList());
            QCOMPARE(walk(Qt::Key_Tab, 30), QStringList());
            QCOMPARE(walk(Qt::Key_Backtab, 30), QStringList());
        }
        {
            intad w;
            QVERIFY(showActive(&w));
            QCOMPARE(walk(Qt::Key_Return, 12), QStringList());
            QCOMPARE(walk(Qt::Key_Tab, 30), QStringList());
        }
        {
            Egyebparform w;
            QVERIFY(showActive(&w));
            QCOMPARE(walk(Qt::Key_Return, 12), QStringList());
            QCOMPARE(walk(Qt::Key_Tab, 40), QStringList());
        }
    }
};

QTEST_MAIN(TestRefdataKeys)
#include "tst_refdata_keys.moc"
