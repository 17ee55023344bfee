// The main window under an open sheet. While the entry window is open the
// main window is disabled, and the window system's close of it (its close
// box, Alt+F4) is refused: the program never ends with a sheet open, so the
// typed sheet stays and the sheet's own closing (Ctrl-X) still removes the
// intervention lines of a new sheet left unstored. The main window stays
// disabled under a correction also when the search window it was loaded
// from closes first. Driven on the real windows with the user's keys, clicks
// and the window system's close.
#include "app/windows.h"
#include "data/database.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "search/modindulform.h"
#include "sheet/lumad.h"
#include "sheet/lumad_widgets.h"
#include "shell/childwindows.h"
#include "shell/lumindul.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/programswitch.h"
#include "tests/support/programwindows.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace lum::test;
using namespace lum::test::sheet;
using lum::data::DbFile;
using lum::sheet::lumad;
using lum::shell::lumindul;

namespace {

const QString kLapA = QStringLiteral("AB10000050");
const QString kLapB = QStringLiteral("AB10000051");

// The shown top-level window of that name, or nullptr.
QWidget *shownWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

int linesOf(const QString &sheet)
{
    return sor(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) AS n FROM EUSZOLG WHERE Azonosito = ?"), {sheet})
        .value(QStringLiteral("n"))
        .toInt();
}

} // namespace

class TestMainWindowClose : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<lumindul> m_main;
    std::unique_ptr<lum::ui::Script> m_script;
    QPointer<lum::search::modindulForm> m_search;

    // "&Adatkezelés" opened with Alt+A, its item chosen with the arrow keys
    // and Enter, as the user does in the main window.
    [[nodiscard]] bool menuItem(int downs)
    {
        if (!pressKeyInActiveWindow(Qt::Key_A, Qt::AltModifier))
            return false;
        for (int i = 0; i < downs; ++i)
            if (!pressKeyInActiveWindow(Qt::Key_Down))
                return false;
        return pressKeyInActiveWindow(Qt::Key_Return);
    }

    // A new sheet from the menu ("Adatok felvitele"), the patient's TAJ typed
    // (which brings the patient), and an intervention line added from its
    // code field: the line is stored at once.
    [[nodiscard]] lumad *newSheetWithLine()
    {
        if (!menuItem(0))
            return nullptr;
        lumad *entry = lumad::instance();
        if (!entry || !QTest::qWaitForWindowActive(entry))
            return nullptr;
        QTest::mouseClick(entry->Text15, Qt::LeftButton);
        if (!typeKeys(kTaj) || lumad::text(entry->Text4) != u"Kovács János")
            return nullptr;
        // Leaving the TAJ offers the online check: not now.
        m_script->answer(lum::ui::No);
        QTest::mouseClick(entry->Text36, Qt::LeftButton);
        settleEvents();
        if (m_script->texts() != QStringList{QStringLiteral("Akarja a TAJ jogviszonyt leellenőrizni most?")})
            return nullptr;
        m_script->clear();
        if (!typeKeys(QStringLiteral("11042")) || !pressKey(Qt::Key_Return))
            return nullptr;
        return linesOf(lumad::text(entry->SSPanel54)) == 1 ? entry : nullptr;
    }

    // Sheet A loaded for correction from the search window ("Adatok
    // módosítása"), its doctor typed over.
    [[nodiscard]] lumad *correctionTypedOver()
    {
        if (!menuItem(1))
            return nullptr;
        m_search = qobject_cast<lum::search::modindulForm *>(shownWindow(QStringLiteral("modindulForm")));
        if (!m_search || !QTest::qWaitForWindowActive(m_search)
            || !QTest::qWaitFor([this] { return !m_search->keresesFolyamatban(); }, 20000))
            return nullptr;
        if (!tabTo(QStringLiteral("DBGrid1")) || !pressKey(Qt::Key_Return))
            return nullptr;
        lumad *entry = lumad::instance();
        if (!entry || !QTest::qWaitForWindowActive(entry) || lumad::text(entry->SSPanel54) != kLapA)
            return nullptr;
        if (!tabTo(QStringLiteral("Text13")) || !typeKeys(QStringLiteral("54321")))
            return nullptr;
        return entry;
    }

private slots:
    void initTestCase() { lum::app::registerAllWindows(); }

    void init()
    {
        m_folder = std::make_unique<WorkFolder>();
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        QVERIFY(useSetupIni(*m_folder, "[ADATLAP_DEF]\r\nBEAV_TIP=A\r\n[AKVO]\r\nSZINK=  \r\n"));
        alapadatok();
        sql(DbFile::Lumdata, QStringLiteral("UPDATE Beallitasok SET Elso_inditas = 0"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('54321', 'Dr. Más Ottó')"));
        betegKetLappal(kLapA, kLapB);
        sql(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = ?"), {kLapB});
        m_script = std::make_unique<lum::ui::Script>();
        m_main = std::make_unique<lumindul>();
        m_main->show();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }

    void cleanup()
    {
        // The program's end told the event loop to quit: the next case starts
        // as a new run of the program does.
        if (m_main && m_main->programEnded()) {
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
        for (int round = 0; round < 3; ++round) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != m_main.get())
                    w->close();
            settleEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_main.reset();
        m_script.reset();
        lum::settings::setIniPath(QString());
        m_clock.reset();
        lum::data::closeAll();
        m_folder.reset();
    }

    void sheets_data()
    {
        QTest::addColumn<bool>("correction");
        QTest::addColumn<QString>("companion");
        QTest::newRow("new sheet") << false << QString();
        QTest::newRow("new sheet, prescription open") << false << QStringLiteral("ReceptForm");
        QTest::newRow("correction") << true << QString();
        QTest::newRow("correction, prescription open") << true << QStringLiteral("ReceptForm");
        QTest::newRow("correction, combined statement list open") << true << QStringLiteral("amblapokForm");
    }

    // The window system's close of the main window is refused while a sheet
    // is open, whatever holds the entry window; the sheet's own closing then
    // goes as always, and afterwards the same close ends the program.
    void mainWindowCloseRefusedUnderAnOpenSheet_data() { sheets_data(); }
    void mainWindowCloseRefusedUnderAnOpenSheet()
    {
        QFETCH(bool, correction);
        QFETCH(QString, companion);
        QPointer<lumad> entry = correction ? correctionTypedOver() : newSheetWithLine();
        QVERIFY2(entry, qPrintable(m_script->texts().join(u'|')));
        const QString sheet = lumad::text(entry->SSPanel54);
        const QString doctor = lumad::text(entry->Text13);
        const QString patient = lumad::text(entry->Text4);
        QPointer<QWidget> other;
        if (!companion.isEmpty()) {
            QTest::mouseClick(companion == u"ReceptForm" ? entry->SSCommand1 : entry->OsszElszNyilButton,
                              Qt::LeftButton);
            other = shownWindow(companion);
            QVERIFY(other);
            QVERIFY(!entry->isEnabled());
        }
        QVERIFY(!m_main->isEnabled());

        windowSystemClose(m_main.get());
        QVERIFY2(!m_main->programEnded(), "the program ended with a sheet open");
        QVERIFY(m_main->isVisible());
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(lumad::instance(), entry.data());
        QCOMPARE(lumad::text(entry->SSPanel54), sheet);
        QCOMPARE(lumad::text(entry->Text13), doctor);
        QCOMPARE(lumad::text(entry->Text4), patient);
        QCOMPARE(lumad::text(entry->Text15), kTaj);
        QCOMPARE(linesOf(sheet), 1);
        QVERIFY(!other || other->isVisible());
        QVERIFY(!m_main->isEnabled());

        // The user closes the companion and the sheet as usual.
        if (other) {
            windowSystemClose(other);
            QVERIFY(!other || !other->isVisible());
            QVERIFY(entry && entry->isEnabled());
        }
        QVERIFY(clickInto(entry));
        QVERIFY(pressKey(Qt::Key_X, Qt::ControlModifier));
        QTRY_VERIFY(!entry);
        QVERIFY(!lumad::instance());
        // A new sheet left unstored takes its line along; a stored sheet keeps its own.
        QCOMPARE(linesOf(sheet), correction ? 1 : 0);
        // The search window of a correction stays open, over the enabled main window.
        QVERIFY(m_main->isEnabled());
        if (correction) {
            QVERIFY(m_search && m_search->isVisible());
            windowSystemClose(m_search);
            QTRY_VERIFY(!m_search);
        }
        QVERIFY(!m_main->programEnded());
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(u'|')));

        windowSystemClose(m_main.get());
        QVERIFY(m_main->programEnded());
    }

    void searchWindowCloses_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Esc in the search field") << true;
        QTest::newRow("window system's close") << false;
    }

    // The search window closed under the correction it loaded leaves the
    // main window disabled: its menu's new sheet cannot take the place of
    // the correction, and its close is refused. Once the correction is
    // closed, the main window is enabled.
    void searchWindowClosedUnderACorrection_data() { searchWindowCloses_data(); }
    void searchWindowClosedUnderACorrection()
    {
        QFETCH(bool, escape);
        QPointer<lumad> entry = correctionTypedOver();
        QVERIFY2(entry, qPrintable(m_script->texts().join(u'|')));
        QVERIFY(clickInto(m_search));
        if (escape)
            QVERIFY(pressKey(Qt::Key_Escape));
        else
            windowSystemClose(m_search);
        QTRY_VERIFY(!m_search);
        QVERIFY(!m_main->isEnabled());

        // Alt+A and Enter: "Adatok felvitele", had the main window taken them.
        QVERIFY(pressKeyInActiveWindow(Qt::Key_A, Qt::AltModifier));
        QVERIFY(pressKeyInActiveWindow(Qt::Key_Return));
        QVERIFY(entry && entry->isVisible());
        QCOMPARE(lumad::instance(), entry.data());
        QCOMPARE(lumad::text(entry->SSPanel54), kLapA);
        QCOMPARE(lumad::text(entry->Text13), QStringLiteral("54321"));
        QVERIFY(!m_main->isEnabled());

        windowSystemClose(m_main.get());
        QVERIFY2(!m_main->programEnded(), "the program ended with a sheet open");
        QCOMPARE(lumad::instance(), entry.data());

        QVERIFY(clickInto(entry));
        QVERIFY(pressKey(Qt::Key_X, Qt::ControlModifier));
        QTRY_VERIFY(!entry);
        QVERIFY(m_main->isEnabled());
        QCOMPARE(m_script->shown().size(), 0);
    }
};

QTEST_MAIN(TestMainWindowClose)
#include "tst_mainwindowclose.moc"
