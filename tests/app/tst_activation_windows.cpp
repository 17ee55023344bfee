// Coming back to a window from another program is no activation: what the user
// typed and has not stored, the table browser's table, narrowing, sort and
// position, the focus, and the place a window was moved to all stay. A window
// of the program in between still activates the window, which then runs its
// activation rule (reloads, re-centres, takes the focus) as before. The windows
// are the real ones, opened as the menu opens them, in a sample working folder,
// and driven with the keyboard (and a click into a window, as a user switches).
#include "app/windows.h"
#include "data/database.h"
#include "data/pagedmodel.h"
#include "data/workfolder.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "platform/setupini.h"
#include "print/document.h"
#include "print/frmpreview.h"
#include "refdata/karbform.h"
#include "sheet/kortortenet.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "shell/nemform.h"
#include "shell/openform.h"
#include "shell/openings.h"
#include "tests/support/programswitch.h"
#include "tests/support/recordingprinter.h"
#include "tests/support/workfolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace lum::test;
using lum::data::DbFile;

// How a row opens its window, given a window of the program to call it from.
using Opener = std::function<QWidget *(QWidget *)>;
Q_DECLARE_METATYPE(Opener)

namespace {

const QDate kToday(2026, 12, 14);

QString textOf(QWidget *window, const QString &name)
{
    auto *field = window->findChild<QLineEdit *>(name);
    return field ? field->text() : QStringLiteral("<no field %1>").arg(name);
}

// A click on an item of a pop-up menu.
void choose(QMenu *menu, QAction *item)
{
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    settleEvents();
}

} // namespace

class TestActivationWindows : public QObject, private RecordingPrinter {
    Q_OBJECT
private:
    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<QWidget> m_other; // another window of the program

    // A window opened as its menu item opens it, active.
    QWidget *openItem(const QString &item)
    {
        QWidget *w = lum::shell::openChild(lum::shell::openingForItem(item, kToday));
        if (!w || !clickInto(w))
            return nullptr;
        return w;
    }

    // Another window of the program is active for a moment, then the user
    // clicks back into the window.
    bool throughAnotherWindow(QWidget *window)
    {
        m_other->show();
        if (!clickInto(m_other.get()))
            return false;
        m_other->hide();
        return clickInto(window);
    }

    // Another program is used for a moment, then the user clicks back.
    static bool throughAnotherProgram(QWidget *window) { return useAnotherProgram() && clickInto(window); }

private slots:
    void initTestCase()
    {
        lum::app::registerAllWindows();
        lum::shell::registerShellWindows();
    }

    void init()
    {
        startRecording();
        m_folder = std::make_unique<WorkFolder>(WorkFolder::Empty);
        QCOMPARE(lum::data::initWorkingFolder(m_folder->path(), true), QString());
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(kToday, QTime(9, 30)));
        m_main = std::make_unique<QWidget>();
        m_main->setObjectName(QStringLiteral("lumindul"));
        lum::shell::setMainWindow(m_main.get());
        m_main->show();
        m_other = std::make_unique<QWidget>();
        m_other->setObjectName(QStringLiteral("other"));
        new QLineEdit(m_other.get());
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != m_main.get() && w != m_other.get() && w->isVisible())
                w->close();
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lum::shell::setMainWindow(nullptr);
        m_other.reset();
        m_main.reset();
        lum::settings::setIniPath(QString());
        m_clock.reset();
        lum::data::closeAll();
        m_folder.reset();
        stopRecording();
    }

    // A value typed into a settings window and not stored stays through a
    // switch of programs; a window of the program in between brings back the
    // stored value, as every activation of these windows does.
    void typedValueStaysThroughAnotherProgram_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        const auto row = [](const char *name, const char *item, const char *field, const char *typed) {
            QTest::newRow(name) << QString::fromUtf8(item) << QString::fromUtf8(field) << QString::fromUtf8(typed);
        };
        row("other parameters: default intervention kind", "egyebek", "def_beavtip", "V");
        row("institution: the online check's login", "int", "Text6", "ujbelepo");
        row("workstation identifier", "gepazon", "Text1", "QQQ");
    }
    void typedValueStaysThroughAnotherProgram()
    {
        QFETCH(QString, item);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        lum::ui::Script boxes;
        const QPointer<QWidget> w = openItem(item);
        QVERIFY(w);
        const QString stored = textOf(w, field);
        QVERIFY(tabTo(field));
        QVERIFY(typeKeys(typed));
        const QString shown = textOf(w, field);
        QVERIFY2(shown.contains(typed), qPrintable(shown));

        QVERIFY(throughAnotherProgram(w));
        QCOMPARE(textOf(w, field), shown);
        QCOMPARE(focusedName(), field);

        QVERIFY(throughAnotherWindow(w));
        QCOMPARE(textOf(w, field), stored);
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'|')));
    }

    // The table browser keeps the table the user chose, its narrowing, its
    // sort and the row the user moved to; a window of the program in between
    // loads the table of the menu item again, whole.
    void tableBrowserKeepsItsListThroughAnotherProgram()
    {
        lum::ui::Script boxes;
        for (int i = 1; i <= 40; ++i)
            lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, Neve) VALUES (?, ?)"),
                            {100 + i, QStringLiteral("Beteg %1").arg(i, 2, 10, QLatin1Char('0'))});
        const QPointer<QWidget> window = openItem(QStringLiteral("beavatkoz"));
        QVERIFY(window);
        auto *w = qobject_cast<lum::refdata::karbform *>(window.data());
        QVERIFY(w);
        const QString interventions = w->Label1->text();

        // Páciensek from the table list, then the grid, on the name column.
        QVERIFY(tabTo(QStringLiteral("Combo1")));
        QVERIFY(typeKeys(QStringLiteral("P")));
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("Páciensek"));
        QVERIFY(tabTo(QStringLiteral("DBGrid1")));
        const int neve = w->Data1->columnIndex("Neve");
        while (w->DBGrid1->currentIndex().column() < neve)
            QVERIFY(pressKey(Qt::Key_Right));
        // Narrowed to part of the name, sorted descending, three rows down.
        boxes.input(QStringLiteral("Beteg"));
        QVERIFY(pressKey(Qt::Key_Menu));
        choose(w->dmenu, w->szukreszmenu);
        QVERIFY(pressKey(Qt::Key_Menu));
        choose(w->dmenu, w->csokkenomenu);
        for (int i = 0; i < 3; ++i)
            QVERIFY(pressKey(Qt::Key_Down));
        const auto current = [w] { return w->Data1->value(w->DBGrid1->currentIndex().row(), "Neve").toString(); };
        QCOMPARE(w->Label1->text(), QStringLiteral("Szűkitve: 40"));
        QCOMPARE(w->Data1->value(0, "Neve").toString(), QStringLiteral("Beteg 40"));
        QCOMPARE(current(), QStringLiteral("Beteg 37"));
        const QString counter = w->Label10->text();

        QVERIFY(throughAnotherProgram(w));
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("Páciensek"));
        QCOMPARE(w->Label1->text(), QStringLiteral("Szűkitve: 40"));
        QCOMPARE(w->Data1->value(0, "Neve").toString(), QStringLiteral("Beteg 40"));
        QCOMPARE(current(), QStringLiteral("Beteg 37"));
        QCOMPARE(w->Label10->text(), counter);
        QCOMPARE(focusedName(), QStringLiteral("DBGrid1"));
        // The user goes on where they were.
        QVERIFY(pressKey(Qt::Key_Down));
        QCOMPARE(current(), QStringLiteral("Beteg 36"));

        // A click on the main window, disabled while the browser is open,
        // brings it to the front but gives it no use: no activation either.
        QVERIFY(!m_main->isEnabled());
        QVERIFY(clickInto(m_main.get()));
        QVERIFY(clickInto(w));
        QCOMPARE(w->Label1->text(), QStringLiteral("Szűkitve: 40"));
        QCOMPARE(current(), QStringLiteral("Beteg 36"));

        QVERIFY(throughAnotherWindow(w));
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("Beavatkozás kódszótár"));
        QCOMPARE(w->Label1->text(), interventions);
        QCOMPARE(boxes.pending(), 0);
    }

    // The focus stays in the field the user moved to in the exchange window;
    // a window of the program in between puts it into the period's first
    // field, as the window's activation does.
    void focusStaysThroughAnotherProgram()
    {
        lum::ui::Script boxes;
        const QPointer<QWidget> w = openItem(QStringLiteral("osszfloppmenu"));
        QVERIFY(w);
        QCOMPARE(focusedName(), QStringLiteral("Tol"));
        QVERIFY(tabTo(QStringLiteral("Ig")));
        QVERIFY(typeKeys(QStringLiteral("2026")));
        QVERIFY(throughAnotherProgram(w));
        QCOMPARE(focusedName(), QStringLiteral("Ig"));
        QVERIFY(typeKeys(QStringLiteral("12")));
        auto *ig = w->findChild<lum::ui::MaskedEdit *>(QStringLiteral("Ig"));
        QVERIFY(ig);
        QVERIFY2(ig->maskText().startsWith(QStringLiteral("2026.12")), qPrintable(ig->maskText()));

        QVERIFY(throughAnotherWindow(w));
        QCOMPARE(focusedName(), QStringLiteral("Tol"));
    }

    // The path picker keeps a typed path; a window of the program in between
    // starts it afresh, as its activation does.
    void pathPickerKeepsATypedPathThroughAnotherProgram()
    {
        QWidget caller;
        caller.show();
        const QPointer<lum::shell::openform> picker = lum::shell::showOpenform(&caller, QStringLiteral("1"));
        QVERIFY(picker);
        QVERIFY(clickInto(picker));
        const QString start = picker->Text1->text();
        QVERIFY(tabTo(QStringLiteral("Text1")));
        QVERIFY(typeKeys(QStringLiteral("/masik/mappa")));
        const QString typed = picker->Text1->text();
        QVERIFY(typed != start);

        QVERIFY(throughAnotherProgram(picker));
        QCOMPARE(picker->Text1->text(), typed);

        QVERIFY(throughAnotherWindow(picker));
        QCOMPARE(picker->Text1->text(), start);
        picker->close();
    }

    // A window that centres or sizes itself on activation stays where the
    // user moved it through a switch of programs and when it is restored
    // from the task bar; a window of the program in between places it again
    // where its activation does.
    void placeStaysThroughAnotherProgram_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<bool>("placedByActivation");
        const auto item = [](const char *name) {
            return Opener([name](QWidget *) {
                return lum::shell::openChild(lum::shell::openingForItem(QString::fromLatin1(name), kToday));
            });
        };
        QTest::newRow("table browser") << item("irszam") << true;
        QTest::newRow("fund report") << item("er") << true;
        QTest::newRow("sick-pay report") << item("hetjel") << true;
        QTest::newRow("live update") << item("prfrissmenu") << true;
        QTest::newRow("about box") << item("nevj") << true;
        QTest::newRow("flag reset") << item("flmen") << false;
        QTest::newRow("message window") << Opener([](QWidget *caller) -> QWidget * {
            lum::shell::Uzenet_Mutat(QStringLiteral("Nem módosítható!"), caller);
            return lum::shell::nemform::instance();
        }) << true;
        QTest::newRow("patient history") << Opener([](QWidget *) -> QWidget * {
            auto *w = new lum::sheet::KortortenetForm;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->show();
            return w;
        }) << true;
    }
    void placeStaysThroughAnotherProgram()
    {
        QFETCH(Opener, open);
        QFETCH(bool, placedByActivation);
        lum::ui::Script boxes;
        QWidget caller;
        caller.show();
        const QPointer<QWidget> w = open(&caller);
        QVERIFY(w);
        QVERIFY(clickInto(w));
        const QRect placed = w->geometry();
        // The user drags the window aside and makes it larger, where it can be.
        w->setGeometry(placed.translated(40, 30).adjusted(0, 0, 20, 10));
        settleEvents();
        const QRect moved = w->geometry();

        QVERIFY(throughAnotherProgram(w));
        QCOMPARE(w->geometry(), moved);
        // Minimised while another program is used, restored from the task bar.
        w->showMinimized();
        settleEvents();
        QVERIFY(useAnotherProgram());
        w->showNormal();
        settleEvents();
        QVERIFY(clickInto(w));
        QCOMPARE(w->geometry().topLeft(), moved.topLeft());

        QVERIFY(throughAnotherWindow(w));
        if (placedByActivation) // centred again, give or take the rounding of twips
            QVERIFY((w->geometry().center() - placed.center()).manhattanLength() <= 4);
        else
            QCOMPARE(w->geometry().topLeft(), moved.topLeft());
    }

    // The print preview keeps the page where the user scrolled it; a window
    // of the program in between (the print dialog) shows the page afresh.
    void previewKeepsItsScrollThroughAnotherProgram()
    {
        lum::print::qcPrinter doc;
        doc.ResetItems();
        doc.AddText(QStringLiteral("oldal"), QStringLiteral("Arial"), 12);
        lum::print::frmPreview w;
        w.setDocument(&doc);
        w.show();
        QVERIFY(clickInto(&w));
        QVERIFY(w.vsPreview->isVisible());
        // A click into the bar below its handle scrolls down by a page.
        QTest::mouseClick(w.vsPreview, Qt::LeftButton, {},
                          QPoint(w.vsPreview->width() / 2, w.vsPreview->height() * 3 / 4));
        settleEvents();
        const int scrolled = w.vsPreview->value();
        QVERIFY(scrolled > 0);

        QVERIFY(throughAnotherProgram(&w));
        QCOMPARE(w.vsPreview->value(), scrolled);

        QVERIFY(throughAnotherWindow(&w));
        QCOMPARE(w.vsPreview->value(), 0);
        w.hide();
    }
};

QTEST_MAIN(TestActivationWindows)
#include "tst_activation_windows.moc"
