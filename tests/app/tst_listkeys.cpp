// Tab leaves every list of the program as it leaves a field: Tab and Ctrl+Tab
// for the next control of the window, Shift+Tab and Ctrl+Shift+Tab for the
// previous one, so that the fields and buttons around a list are reached
// again from the keyboard. Each list is reached as a user reaches it, in the
// real windows opened from their menu items, and left with the keys.
#include "app/windows.h"
#include "data/database.h"
#include "platform/dialogs.h"
#include "search/modindulform.h"
#include "sheet/lumad.h"
#include "sheet/lumad_widgets.h"
#include "shell/application.h"
#include "shell/childwindows.h"
#include "shell/openings.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/programswitch.h"
#include "tests/support/programwindows.h"
#include "tests/support/recordingprinter.h"
#include "tests/support/userkeys.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QRadioButton>
#include <QtTest>
#include <functional>
#include <memory>

using namespace lum::test;
using namespace lum::test::sheet;
using lum::data::DbFile;
using lum::sheet::lumad;

namespace {

const QDate kToday(2026, 12, 14);
const QString kLapA = QStringLiteral("AB10000050");
const QString kLapB = QStringLiteral("AB10000051");

// Brings the focus into the list as the user does; false when it never gets there.
using Reach = std::function<bool()>;

// The menu item's window, opened and active as the user sees it.
QWidget *open(const QString &item)
{
    return openMenuItem(item, kToday);
}

// The search window as the menu opens it, answered, the focus in its search field.
lum::search::modindulForm *openSearch()
{
    auto *search = qobject_cast<lum::search::modindulForm *>(open(QStringLiteral("admod")));
    return search && searchAnswered(search) && focusedName() == QStringLiteral("Text1") ? search : nullptr;
}

// Sheet A loaded from the search window into the entry window.
lumad *loadSheet()
{
    return loadListedSheet(kToday, kLapA);
}

bool inList()
{
    return qobject_cast<QAbstractItemView *>(focusedWidget()) != nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Reach)

class TestListKeys : public QObject, private RecordingPrinter {
    Q_OBJECT
private:
    std::unique_ptr<ProgramWindows> m_program;

private slots:
    void initTestCase()
    {
        m_program = std::make_unique<ProgramWindows>(QDateTime(kToday, QTime(9, 30)),
                                                     "[ADATLAP_DEF]\r\nBEAV_TIP=A\r\n[AKVO]\r\nSZINK=  \r\n");
    }
    void cleanupTestCase() { m_program.reset(); }

    void init()
    {
        startRecording();
        emptyEveryTable({DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos});
        alapadatok();
        betegKetLappal(kLapA, kLapB);
        m_program->main().setEnabled(true);
    }

    void cleanup()
    {
        m_program->closeOtherWindows();
        stopRecording();
    }

    void tabLeavesTheList_data()
    {
        QTest::addColumn<Reach>("reach");
        QTest::newRow("the search window's sheet list")
            << Reach([] { return openSearch() && tabTo(QStringLiteral("DBGrid1")); });
        QTest::newRow("the search window's patient list") << Reach([] {
            lum::search::modindulForm *search = openSearch();
            if (!search)
                return false;
            QTest::mouseClick(search->Option2, Qt::LeftButton); // "Név szerint"
            settleEvents();
            return focusedName() == QStringLiteral("Text1") && tabTo(QStringLiteral("PaciensGrid"));
        });
        QTest::newRow("the table browser")
            << Reach([] { return open(QStringLiteral("irszam")) && tabTo(QStringLiteral("DBGrid1")); });
        QTest::newRow("the code picker of a diagnosis") << Reach([] {
            return loadSheet() && tabTo(QStringLiteral("Text31")) && pressKey(Qt::Key_F1)
                   && focusedWidget()->window()->objectName() == QStringLiteral("lumad_kieg1") && inList();
        });
        QTest::newRow("the patient history") << Reach([] {
            return loadSheet() && pressKey(Qt::Key_K, Qt::ControlModifier) && QTest::qWaitFor([] {
                       return focusedWidget()
                              && focusedWidget()->window()->objectName() == QStringLiteral("KortortenetForm");
                   })
                   && tabTo(QStringLiteral("Lista"));
        });
    }
    void tabLeavesTheList()
    {
        QFETCH(Reach, reach);
        lum::ui::Script script;
        QVERIFY2(reach(), qPrintable(focusedName() + QLatin1Char('|') + script.texts().join(u'|')));
        script.clear(); // the online check offered on the way to a field
        QPointer<QWidget> list = focusedWidget();
        QVERIFY(inList());

        // Tab to the next control, Shift+Tab back into the list.
        QVERIFY(pressKey(Qt::Key_Tab));
        QPointer<QWidget> next = focusedWidget();
        QVERIFY2(next && next != list && next->window() == list->window(), qPrintable(focusedName()));
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
        QCOMPARE(focusedWidget(), list.data());

        // Shift+Tab to the previous control, Tab back.
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
        QPointer<QWidget> previous = focusedWidget();
        QVERIFY2(previous && previous != list && previous->window() == list->window(), qPrintable(focusedName()));
        QVERIFY(pressKey(Qt::Key_Tab));
        QCOMPARE(focusedWidget(), list.data());

        // With Ctrl held, the same moves.
        QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
        QCOMPARE(focusedWidget(), next.data());
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ShiftModifier));
        QCOMPARE(focusedWidget(), list.data());
        QVERIFY(pressKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
        QCOMPARE(focusedWidget(), previous.data());
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
    }

    // Once in the sheet list, the search field and the buttons are reached
    // again from the keyboard.
    void searchFieldReachedAgainFromTheSheetList()
    {
        lum::ui::Script script;
        QVERIFY(openSearch());
        QVERIFY(tabTo(QStringLiteral("DBGrid1")));
        QVERIFY(tabTo(QStringLiteral("Text1")));
        QVERIFY(tabTo(QStringLiteral("DBGrid1")));
        QVERIFY(tabTo(QStringLiteral("SSCommand3"))); // "Beteg kiválasztása"
        QCOMPARE(script.shown().size(), 0);
    }
};

int main(int argc, char **argv)
{
    lum::shell::Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestListKeys test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_listkeys.moc"
