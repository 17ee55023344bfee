// A window opened for a sheet lives and dies with its entry window. The
// prescription window, the combined-statement list, the patient history and
// the EU sheet are opened from the entry window's buttons and keys; the
// window system's close of the entry window (its close box, Alt+F4) waits
// for them as Ctrl-X does, and a sheet loaded in its place from the search
// window takes them along. The windows are the real ones, opened as the menu
// opens them, and driven with clicks and keys.
#include "app/windows.h"
#include "data/database.h"
#include "documents/amblapokform.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "search/modindulform.h"
#include "sheet/lumad.h"
#include "sheet/lumad_widgets.h"
#include "shell/childwindows.h"
#include "shell/openings.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/programswitch.h"
#include "tests/support/programwindows.h"
#include "tests/support/recordingprinter.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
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

// How the user opens a companion window from the entry window.
using Opener = std::function<void(lumad &)>;

// The shown top-level window of that name, or nullptr.
QWidget *shownWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestSheetWindows : public QObject, private RecordingPrinter {
    Q_OBJECT
private:
    std::unique_ptr<ProgramWindows> m_program;
    QWidget *m_main = nullptr;
    QPointer<lum::search::modindulForm> m_search;

    [[nodiscard]] bool searchAnswered()
    {
        return QTest::qWaitFor([this] { return m_search && !m_search->keresesFolyamatban(); }, 20000);
    }

    // The search window as the menu opens it, active, with the focus in its
    // search field.
    [[nodiscard]] bool openSearch()
    {
        QWidget *w = lum::shell::openChild(lum::shell::openingForItem(QStringLiteral("admod"), kToday));
        m_search = qobject_cast<lum::search::modindulForm *>(w);
        return m_search && QTest::qWaitForWindowActive(m_search) && searchAnswered();
    }

    // Back in the search window, the sheet list's key moves the current row,
    // and Enter loads that sheet into the entry window.
    [[nodiscard]] lumad *loadFromSearch(Qt::Key move)
    {
        if (!clickInto(m_search) || !tabTo(QStringLiteral("DBGrid1")))
            return nullptr;
        if (move != Qt::Key_unknown && !pressKey(move))
            return nullptr;
        if (!pressKey(Qt::Key_Return))
            return nullptr;
        lumad *entry = lumad::instance();
        return entry && QTest::qWaitForWindowActive(entry) ? entry : nullptr;
    }

    // Sheet A loaded from the search window, and a companion opened from it
    // as the user opens it: shown, the entry window disabled.
    [[nodiscard]] lumad *withCompanion(const QString &window, const Opener &open, QPointer<QWidget> &companion)
    {
        lumad *entry = loadFromSearch(Qt::Key_unknown);
        if (!entry || lumad::text(entry->SSPanel54) != kLapA)
            return nullptr;
        open(*entry);
        companion = shownWindow(window);
        return companion && !entry->isEnabled() ? entry : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_program = std::make_unique<ProgramWindows>(QDateTime(kToday, QTime(9, 30)),
                                                     "[ADATLAP_DEF]\r\nBEAV_TIP=A\r\n[AKVO]\r\nSZINK=  \r\n");
        m_main = &m_program->main();
    }

    void cleanupTestCase()
    {
        m_main = nullptr;
        m_program.reset();
    }

    void init()
    {
        startRecording();
        emptyEveryTable({DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos});
        alapadatok();
        betegKetLappal(kLapA, kLapB);
        m_main->setEnabled(true);
        QVERIFY(openSearch());
    }

    void cleanup()
    {
        m_program->closeOtherWindows();
        stopRecording();
    }

    void companions_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<Opener>("open");
        QTest::newRow("prescription") << "ReceptForm"
                                      << Opener([](lumad &e) { QTest::mouseClick(e.SSCommand1, Qt::LeftButton); });
        QTest::newRow("combined statement list")
            << "amblapokForm" << Opener([](lumad &e) { QTest::mouseClick(e.OsszElszNyilButton, Qt::LeftButton); });
        QTest::newRow("patient history") << "KortortenetForm"
                                         << Opener([](lumad &) { QVERIFY(pressKey(Qt::Key_K, Qt::ControlModifier)); });
        QTest::newRow("EU sheet") << "lumad_kieg2"
                                  << Opener([](lumad &e) { QTest::mouseClick(e.SSCommand3, Qt::LeftButton); });
    }

    // While a companion window holds the entry window disabled, the window
    // system's close of the entry window is refused as Ctrl-X is: the sheet
    // and the window opened for it stay. Once the companion is closed (here
    // by the window system too), the entry window is enabled and closes.
    void windowSystemCloseWaitsForTheCompanion_data() { companions_data(); }
    void windowSystemCloseWaitsForTheCompanion()
    {
        QFETCH(QString, window);
        QFETCH(Opener, open);
        lum::ui::Script script;
        QPointer<QWidget> companion;
        QPointer<lumad> entry = withCompanion(window, open, companion);
        QVERIFY2(entry, qPrintable(script.texts().join(u'|')));

        windowSystemClose(entry);
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(lumad::instance(), entry.data());
        QVERIFY(!entry->isEnabled());
        QVERIFY(companion && companion->isVisible());

        windowSystemClose(companion);
        QVERIFY(!companion || !companion->isVisible());
        QVERIFY(entry && entry->isEnabled());
        windowSystemClose(entry);
        QTRY_VERIFY(!entry);
        QVERIFY(!lumad::instance());
        QCOMPARE(backend->jobs().size(), 0);
        QCOMPARE(script.shown().size(), 0);
    }

    // A print asked for after the window system's close was refused prints,
    // from the sheet still open, and gives the entry window back.
    void printAfterRefusedClose_data()
    {
        QTest::addColumn<bool>("prescription");
        QTest::newRow("combined statement list") << false;
        QTest::newRow("prescription") << true;
    }
    void printAfterRefusedClose()
    {
        QFETCH(bool, prescription);
        lum::ui::Script script;
        QPointer<lumad> entry = loadFromSearch(Qt::Key_unknown);
        QVERIFY(entry);
        QPushButton *print = nullptr;
        if (prescription) {
            QTest::mouseClick(entry->SSCommand1, Qt::LeftButton);
            QWidget *w = shownWindow(QStringLiteral("ReceptForm"));
            QVERIFY(w);
            print = w->findChild<QPushButton *>(QStringLiteral("RKesz"));
        } else {
            QTest::mouseClick(entry->OsszElszNyilButton, Qt::LeftButton);
            auto *list = qobject_cast<lum::documents::amblapokForm *>(shownWindow(QStringLiteral("amblapokForm")));
            QVERIFY(list);
            QCOMPARE(list->amblapokList->count(), 2);
            QListWidget *l = list->amblapokList;
            QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(0)).center());
            QCOMPARE(list->selectedSheets(), QStringList{kLapA});
            print = list->Command1;
        }
        QVERIFY(print);
        QPointer<QWidget> companion = print->window();

        windowSystemClose(entry);
        QVERIFY(entry && entry->isVisible());

        script.answer(lum::ui::Yes);
        QTest::mouseClick(print, Qt::LeftButton);
        settleEvents();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(backend->jobs().size(), 1);
        QVERIFY(backend->jobs().first().finished);
        QVERIFY(!companion || !companion->isVisible());
        QVERIFY(entry && entry->isEnabled());
        QCOMPARE(lumad::instance(), entry.data());
    }

    // The search window stays usable while a sheet it loaded is open: a sheet
    // loaded in its place closes the open one, and every window opened for
    // the old sheet closes with it. The new sheet's window is enabled and
    // opens its own companion.
    void loadingAnotherSheetClosesTheCompanion_data() { companions_data(); }
    void loadingAnotherSheetClosesTheCompanion()
    {
        QFETCH(QString, window);
        QFETCH(Opener, open);
        lum::ui::Script script;
        QPointer<QWidget> companion;
        QPointer<lumad> first = withCompanion(window, open, companion);
        QVERIFY2(first, qPrintable(script.texts().join(u'|')));

        QPointer<lumad> second = loadFromSearch(Qt::Key_Down);
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(lumad::text(second->SSPanel54), kLapB);
        QVERIFY2(!companion || !companion->isVisible(), "the window opened for the old sheet is still open");
        QTRY_VERIFY(!first);
        QVERIFY(second->isEnabled());
        QVERIFY(!m_main->isEnabled());

        // the new sheet opens its own, over itself
        open(*second);
        QPointer<QWidget> again = shownWindow(window);
        QVERIFY(again);
        QVERIFY(!second->isEnabled());
        QCOMPARE(backend->jobs().size(), 0);
        QCOMPARE(script.shown().size(), 0);
    }
};

QTEST_MAIN(TestSheetWindows)
#include "tst_sheetwindows.moc"
