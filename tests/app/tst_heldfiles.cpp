// Each database file held by another program (the sqlite3 tool inside a
// transaction) while the windows are driven as a user drives them: every
// look-up and button that meets the lock tells it in the window's own words
// with the in-use text, never SQLite's English text nor a statement, and the
// program goes on. The test runs under the program's application object, so
// a failure that escaped a window would be told by its last net, which the
// test counts as a fault of that window.
#include "app/windows.h"
#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "exchange/exchangedb.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "platform/setupini.h"
#include "refdata/institution.h"
#include "refdata/otherparams.h"
#include "search/modindulform.h"
#include "sheet/closinglinks.h"
#include "sheet/companions.h"
#include "sheet/kortortenet.h"
#include "sheet/lumad.h"
#include "sheet/lumad_widgets.h"
#include "sheet/save.h"
#include "sheet/tappenzlista.h"
#include "shell/application.h"
#include "shell/childwindows.h"
#include "shell/nemform.h"
#include "shell/openings.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/programswitch.h"
#include "tests/support/programwindows.h"
#include "tests/support/recordingprinter.h"
#include "tests/support/userkeys.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QAbstractItemView>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace lum::test;
using namespace lum::test::sheet;
using lum::data::DbFile;
using lum::data::kInUseText;
using lum::sheet::lumad;

namespace {

const QDate kToday(2026, 12, 14);
const QString kLapA = QStringLiteral("AB10000050");

// What the user drives once the file is held; its result is whatever the
// window showed besides message boxes (a panel's text), or nothing.
using Drive = std::function<QString()>;
// What the window needs before the file is held; false when it could not be had.
using Prepare = std::function<bool()>;

// A text a user reads that speaks SQL or SQLite's English.
bool speaksSql(const QString &text)
{
    static const QRegularExpression sql(
        QStringLiteral(R"(\b(SELECT|INSERT|UPDATE|DELETE|PRAGMA|FROM)\b|database|locked|\[)"));
    return sql.match(text).hasMatch();
}

// The menu item's window, opened and active as the user sees it.
QWidget *open(const QString &item)
{
    return openMenuItem(item, kToday);
}

void click(QWidget *window, const QString &control)
{
    if (QWidget *w = window ? window->findChild<QWidget *>(control) : nullptr)
        QTest::mouseClick(w, Qt::LeftButton);
    settleEvents();
}

// Every row of a table, value by value in stored order.
QVariantList storedRows(DbFile file, const QString &table)
{
    QSqlQuery q = lum::data::exec(file, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    QVariantList values;
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i);
    return values;
}

} // namespace

Q_DECLARE_METATYPE(Drive)
Q_DECLARE_METATYPE(Prepare)
Q_DECLARE_METATYPE(std::function<void()>)

class TestHeldFiles : public QObject, private RecordingPrinter {
    Q_OBJECT
private:
    std::unique_ptr<ProgramWindows> m_program;
    QPointer<QWidget> m_window;

    // Sheet A loaded, an intervention line's quantity typed first, then round
    // to the code field.
    bool lineTyped()
    {
        return loadSheet() && tabTo(QStringLiteral("Text37")) && typeKeys(QStringLiteral("1"))
               && tabTo(QStringLiteral("Text36"));
    }
    // The line's code typed and Enter.
    static QString codeEntered()
    {
        if (!typeKeys(QStringLiteral("11042")) || !pressKey(Qt::Key_Return))
            return QStringLiteral("(the keys found no field)");
        return QString();
    }
    // Sheet A's regular-report flag, which every save of it sets to 0.
    static int floppyOfA()
    {
        return sor(DbFile::Lumdata, QStringLiteral("SELECT Floppy FROM BETEG WHERE Azonosito = ?"), {kLapA})
            .value(QStringLiteral("Floppy"))
            .toInt();
    }

    // Sheet A stored whole by the program's own save (in place of the
    // fixture's short row), so that storing it again passes every check.
    static bool storeWholeSheetA()
    {
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM BETEG WHERE Azonosito = ?"), {kLapA});
        lum::sheet::SheetRecord r = teljesLap();
        r.SSPanel54 = r.SSPanel63 = kLapA;
        r.MaskEdBox2 = QStringLiteral("2026.12.01.");
        lum::ui::Script script;
        script.answer(lum::ui::No); // no next sheet
        return lum::sheet::Adatlap_Tarol(r, lum::sheet::SaveContext{}).eredmeny == lum::sheet::TarolasEredmeny::Tarolva;
    }

    // Sheet A loaded from the search window into the entry window.
    bool loadSheet()
    {
        m_window = loadListedSheet(kToday, kLapA);
        return m_window != nullptr;
    }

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
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES "
                                           "('120101001', 'Belgyógyászat', 1)"));
        paciens();
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, Szakrend, Orvkod, "
                           "PaciensID, ElszNyil, EU_LAP, Diag1) VALUES "
                           "(?, ?, '2026.12.01.', '09:00:00', 41, '0100', '12345', 1, '50', '1', 'J0190')"),
            {kLapA, kTaj});
        beavatkozas(kLapA, QStringLiteral("23456"));
        // Every connection is open before the file is held, and meets the
        // lock after a short wait rather than the program's five seconds.
        shortenBusyWait(150);
        m_program->main().setEnabled(true);
    }

    void cleanup()
    {
        m_program->closeOtherWindows();
        stopRecording();
    }

    void heldFileIsTold_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lock");
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<Drive>("drive");
        QTest::addColumn<QString>("told");
        const int exclusive = LockingProcess::Exclusive;
        const Prepare nothing = [] { return true; };
        const Prepare sheet = [this] { return loadSheet(); };

        QTest::newRow("the sheet window opened for a new sheet") << "lumdata.mdb" << exclusive << nothing << Drive([] {
            lum::shell::runOperation(QStringLiteral("Uj"));
            return QString();
        }) << QStringLiteral("Az ablak nem nyitható meg!\r\n") + kInUseText;
        QTest::newRow("an intervention code and Enter")
            << "lumdata.mdb" << exclusive << Prepare([this] { return lineTyped(); }) << Drive(codeEntered)
            << kInUseText;
        // The diagnosis is neither refused as unknown nor taken unchecked.
        QTest::newRow("a diagnosis code left") << "diagnos.mdb" << exclusive << Prepare([this] {
            return loadSheet() && tabTo(QStringLiteral("Text31"));
        }) << Drive([] {
            if (!typeKeys(QStringLiteral("J0191")) || !pressKey(Qt::Key_Tab))
                return QStringLiteral("(the keys found no field)");
            return focusedName() == QStringLiteral("Text31") ? QString() : QStringLiteral("(the field was left)");
        }) << kInUseText;
        QTest::newRow("the combined statement's sheet list") << "lumdata.mdb" << exclusive << sheet << Drive([] {
            QTest::mouseClick(lumad::instance()->OsszElszNyilButton, Qt::LeftButton);
            settleEvents();
            return QString();
        }) << QStringLiteral("A dokumentum nem állítható össze!\r\n") + kInUseText;
        QTest::newRow("the table browser opened") << "lumdata.mdb" << exclusive << nothing << Drive([] {
            open(QStringLiteral("paciensmenu"));
            return QString();
        }) << kInUseText;
        QTest::newRow("a row deleted in the table browser") << "lummod.mdb" << exclusive << Prepare([this] {
            m_window = open(QStringLiteral("irszam"));
            return m_window != nullptr;
        }) << Drive([this] {
            click(m_window, QStringLiteral("SSPanel5")); // "Biztos törölni akarja?" Yes
            return QString();
        }) << QStringLiteral("A törlés nem sikerült!\r\n") + kInUseText;
        QTest::newRow("the workstation window") << "lumdata.mdb" << exclusive << nothing << Drive([] {
            open(QStringLiteral("gepazon"));
            return QString();
        }) << kInUseText;
        QTest::newRow("the institution window") << "lumdata.mdb" << exclusive << nothing << Drive([] {
            QWidget *w = open(QStringLiteral("int"));
            auto *panel = w ? w->findChild<QLabel *>(QStringLiteral("SSPanel9")) : nullptr;
            return panel ? panel->text().trimmed() : QString();
        }) << lum::refdata::kInstitutionUnreadable + QStringLiteral("\r\n") + kInUseText;
        // The code lists of the entry window do not open empty, as if the
        // table had no rows; the focus stays in the field.
        const auto f1In = [](const QString &field) {
            return Drive([field] {
                if (!pressKey(Qt::Key_F1))
                    return QStringLiteral("(the keys found no field)");
                return focusedName() == field ? QString() : QStringLiteral("(the field was left)");
            });
        };
        QTest::newRow("the unit field's F1 list")
            << "lummod.mdb" << exclusive << Prepare([this] { return loadSheet() && tabTo(QStringLiteral("Text11")); })
            << f1In(QStringLiteral("Text11")) << QStringLiteral("A lista nem olvasható be!\r\n") + kInUseText;
        QTest::newRow("the doctor field's F1 list")
            << "lummod.mdb" << exclusive << Prepare([this] { return loadSheet() && tabTo(QStringLiteral("Text13")); })
            << f1In(QStringLiteral("Text13")) << QStringLiteral("A lista nem olvasható be!\r\n") + kInUseText;
        QTest::newRow("the TAJ field's F1 list")
            << "lumdata.mdb" << exclusive << Prepare([this] { return loadSheet() && tabTo(QStringLiteral("Text15")); })
            << f1In(QStringLiteral("Text15")) << QStringLiteral("A lista nem olvasható be!\r\n") + kInUseText;
        QTest::newRow("the other-parameters window") << "lumdata.mdb" << exclusive << nothing << Drive([] {
            open(QStringLiteral("egyebek"));
            return QString();
        }) << lum::refdata::kEgyebparUnreadable + QStringLiteral("\r\n") + kInUseText;
        // The code picker over a table it cannot read does not open empty.
        QTest::newRow("the code picker of a diagnosis")
            << "diagnos.mdb" << exclusive << Prepare([this] { return loadSheet() && tabTo(QStringLiteral("Text31")); })
            << f1In(QStringLiteral("Text31")) << QStringLiteral("A lista nem olvasható be!\r\n") + kInUseText;
        // The history's search does not count the sheets it could not read as none.
        QTest::newRow("the patient history's search") << "lumdata.mdb" << exclusive << Prepare([this] {
            return loadSheet() && pressKey(Qt::Key_K, Qt::ControlModifier) && lum::sheet::KortortenetForm::instance();
        }) << Drive([] {
            auto *history = lum::sheet::KortortenetForm::instance();
            QTest::mouseClick(history->Command4, Qt::LeftButton); // "Feldolgozás"
            settleEvents();
            return history->db->text() == QStringLiteral("0") ? QStringLiteral("(the count says no sheet)") : QString();
        }) << QStringLiteral("A lista nem olvasható be!\r\n") + kInUseText;
        // The sheet search's look-ups, on a thread of their own, tell the
        // failure when their answer comes; the list stays where it stood.
        const auto searchWindow = [this](const QString &typed) {
            return Prepare([this, typed] {
                // a second sheet of the TAJ, below the first match
                sql(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido) VALUES "
                                   "('AB10000051', ?, '2026.12.02.', '09:00:00')"),
                    {kTaj});
                m_window = open(QStringLiteral("admod"));
                return searchAnswered(m_window) && typeKeys(typed) && searchAnswered(m_window);
            });
        };
        const QString searchFailed = QStringLiteral("A keresés nem sikerült!\r\n") + kInUseText;
        QTest::newRow("a TAJ typed into the sheet search")
            << "lumdata.mdb" << exclusive << searchWindow(QString()) << Drive([this] {
                   if (!typeKeys(QStringLiteral("1")) || !searchAnswered(m_window))
                       return QStringLiteral("(no answer came)");
                   return QString();
               })
            << searchFailed;
        QTest::newRow("the sheet search's \">>\"")
            << "lumdata.mdb" << exclusive << searchWindow(QStringLiteral("1")) << Drive([this] {
                   click(m_window, QStringLiteral("Command1"));
                   return searchAnswered(m_window) ? QString() : QStringLiteral("(no answer came)");
               })
            << searchFailed;
        // No window of the program opens the sick-pay case list: it is shown
        // here as an opener would show it.
        QTest::newRow("the sick-pay case list") << "lumdata.mdb" << exclusive << sheet << Drive([] {
            auto *list = new lum::sheet::TappenzListaForm(lum::sheet::entryWindowOf(*lumad::instance()));
            list->show();
            (void)QTest::qWaitForWindowActive(list);
            settleEvents();
            return QString();
        }) << QStringLiteral("A lista nem olvasható be!\r\n") + kInUseText;
        QTest::newRow("the sick-pay report's unit look-up") << "lummod.mdb" << exclusive << Prepare([this] {
            m_window = open(QStringLiteral("hetjel"));
            return m_window && QTest::qWaitForWindowActive(m_window) && focusedName() == QStringLiteral("Text1");
        }) << Drive([] {
            if (!typeKeys(QStringLiteral("120101001")) || !pressKey(Qt::Key_Tab))
                return QStringLiteral("(the keys found no field)");
            auto *message = lum::shell::nemform::instance();
            return message ? message->SSPanel1->text() : QString();
        }) << QStringLiteral("A megnevezés nem olvasható ki!\r\n") + kInUseText;
        // Another program only reads: the program's statements go through,
        // and its commit is refused.
        const int read = LockingProcess::Read;
        QTest::newRow("the sheet window opened while another program reads")
            << "lumdata.mdb" << read << nothing << Drive([] {
                   lum::shell::runOperation(QStringLiteral("Uj"));
                   return QString();
               })
            << QStringLiteral("Az ablak nem nyitható meg!\r\n") + kInUseText;
        QTest::newRow("the sheet stored while another program reads") << "lumdata.mdb" << read << Prepare([this] {
            return storeWholeSheetA() && loadSheet();
        }) << Drive([] {
            return pressKey(Qt::Key_W, Qt::ControlModifier) ? QString() : QStringLiteral("(no field took the key)");
        }) << QStringLiteral("Az adatlap tárolása nem sikerült, az adatok nem változtak!\r\n") + kInUseText;
        QTest::newRow("an intervention line while another program reads")
            << "lumdata.mdb" << read << Prepare([this] { return lineTyped(); }) << Drive(codeEntered) << kInUseText;
    }
    void heldFileIsTold()
    {
        QFETCH(QString, file);
        QFETCH(int, lock);
        QFETCH(Prepare, prepare);
        QFETCH(Drive, drive);
        QFETCH(QString, told);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::ui::Script script;
        QVERIFY2(prepare(), qPrintable(script.texts().join(u'|')));
        script.clear();

        const int lines = darab(DbFile::Lumdata, QStringLiteral("EUSZOLG"));
        LockingProcess other(m_program->folder().file(file), LockingProcess::Lock(lock));
        QVERIFY(other.isLocked());
        QStringList shown;
        const QString shownBeside = drive();
        shown << script.texts();
        if (!shownBeside.isEmpty())
            shown << shownBeside;
        // A drive that saw the window go wrong says so in brackets.
        QVERIFY2(!shownBeside.startsWith(u'('), qPrintable(shownBeside));
        for (const QString &text : std::as_const(shown)) {
            QVERIFY2(!text.startsWith(lum::shell::kUnexpectedFailure), qPrintable(text));
            QVERIFY2(!speaksSql(text), qPrintable(text));
            QVERIFY2(!text.startsWith(QStringLiteral("Nincs ilyen")), qPrintable(text));
        }
        // Told once for the one action.
        QVERIFY2(shown.count(told) == 1, qPrintable(shown.join(u'|')));
        QVERIFY(m_program->main().isVisible());
        // Nothing half done stays: no transaction left open, no line added.
        other.release();
        QVERIFY(!lum::data::inTransaction(lum::data::db(DbFile::Lumdata)));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EUSZOLG")), lines);
    }

    // Another program writing for a while: the sheet's save waits for it,
    // as every statement waits, and stores once it has let go.
    void saveWaitsForAnotherWriter()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QVERIFY(storeWholeSheetA());
        sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Floppy = 1 WHERE Azonosito = ?"), {kLapA});
        lum::ui::Script script;
        QVERIFY2(loadSheet(), qPrintable(script.texts().join(u'|')));
        script.clear();
        lum::data::waitForLocks(lum::data::handleOf(lum::data::db(DbFile::Lumdata)), lum::data::kBusyTimeoutMs);
        LockingProcess writer(m_program->folder().file(QStringLiteral("lumdata.mdb")), LockingProcess::Reserved);
        QVERIFY(writer.isLocked());
        QObject inScope;
        QTimer::singleShot(1500, &inScope, [&] { writer.release(); });
        QVERIFY(pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join(u'|')));
        QCOMPARE(floppyOfA(), 0);
    }

    // The closing links' one try beside another program's read (the start's
    // step, and the same step of the exchange export): its commit refused,
    // it is taken back whole, so once the reader has let go another program
    // writes at once, and the program opens the sheet window and stores.
    void linkStepBesideAReaderLeavesNoLock_data()
    {
        QTest::addColumn<std::function<void()>>("step");
        QTest::newRow("the start") << std::function<void()>([] { lum::sheet::zarasKapcsolatokElokesziteseProba(); });
        QTest::newRow("the exchange export") << std::function<void()>([] {
            try {
                lum::exchange::fillExchangeDatabase(QStringLiteral("2026.12.01."), QStringLiteral("2026.12.31."));
            } catch (const lum::data::DbError &) {
                // told by its window; what matters here is the lock left behind
            }
        });
    }
    void linkStepBesideAReaderLeavesNoLock()
    {
        QFETCH(std::function<void()>, step);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        // A folder stored by an earlier version: its links are yet to be worked out.
        QVERIFY(storeWholeSheetA());
        sql(DbFile::Lumdata, QStringLiteral("DROP TABLE IF EXISTS TappenzZaras"));
        sql(DbFile::Lumdata, QStringLiteral("UPDATE BETEG SET Floppy = 1 WHERE Azonosito = ?"), {kLapA});
        {
            LockingProcess reader(m_program->folder().file(QStringLiteral("lumdata.mdb")), LockingProcess::Read);
            QVERIFY(reader.isLocked());
            step();
            QVERIFY(!lum::data::inTransaction(lum::data::db(DbFile::Lumdata)));
        }
        {
            // The tool waits for no lock: it takes the write lock only if
            // the step left none behind.
            LockingProcess writer(m_program->folder().file(QStringLiteral("lumdata.mdb")), LockingProcess::Reserved);
            QVERIFY(writer.isLocked());
        }
        lum::ui::Script script;
        QVERIFY2(loadSheet(), qPrintable(script.texts().join(u'|')));
        QVERIFY(pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join(u'|')));
        QCOMPARE(floppyOfA(), 0);
    }

    // The sheet search window and the table browser opened while another
    // program holds lumdata.mdb: the lock is told once, and no count stands
    // for the list that was not read (never 0); once the file is free the
    // user's next search or step reads the list, and the browser's step to
    // the end goes there with the same press.
    void listOpenedUnderALockIsReadAfter_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("count"); // the label that counts the list
        QTest::newRow("the sheet search, a TAJ and Enter") << "admod" << "SSPanel4";
        QTest::newRow("the table browser's step to the end") << "paciensmenu" << "Label1";
    }
    void listOpenedUnderALockIsReadAfter()
    {
        QFETCH(QString, item);
        QFETCH(QString, count);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        if (item != u"admod") // a list whose end is not its first row
            sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (2, '111111110', "
                                                "'Nagy Éva'), (3, '222222220', 'Kis Ádám')"));
        lum::ui::Script script;
        {
            LockingProcess other(m_program->folder().file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other.isLocked());
            m_window = open(item);
            QVERIFY(m_window);
            QVERIFY(searchAnswered(m_window) || item != u"admod");
            QCOMPARE(script.texts(), QStringList{kInUseText});
            for (const QString &label : {count, QStringLiteral("Label10")})
                if (auto *shown = m_window->findChild<QLabel *>(label))
                    QVERIFY2(shown->text().trimmed() != u"0", qPrintable(label + QStringLiteral(" says 0")));
        }
        script.clear();
        int rows = 0;
        if (item == u"admod") {
            QCOMPARE(focusedName(), QStringLiteral("Text1"));
            QVERIFY(typeKeys(kTaj));
            QVERIFY(searchAnswered(m_window));
            QVERIFY(pressKey(Qt::Key_Return));
            rows = 1; // sheet A
        } else {
            click(m_window, QStringLiteral("Command1")); // "Ugrás a végére"
            rows = darab(DbFile::Lumdata, QStringLiteral("Paciensek"));
        }
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join(u'|')));
        auto *grid = m_window->findChild<QAbstractItemView *>(QStringLiteral("DBGrid1"));
        QVERIFY(grid && grid->model());
        QVERIFY(rows > 0);
        QCOMPARE(grid->model()->rowCount(), rows);
        QCOMPARE(m_window->findChild<QLabel *>(count)->text().trimmed(), QString::number(rows));
        if (item != u"admod") {
            // One press does what it says: the list read, the cursor on its last row.
            QCOMPARE(grid->currentIndex().row(), rows - 1);
            QCOMPARE(m_window->findChild<QLabel *>(QStringLiteral("Label10"))->text().trimmed(), QString::number(rows));
        }
    }

    // A code typed key by key while its file is held by another program:
    // the look-up its field makes as it is typed waits for nothing, so
    // every key is in the field at once; leaving the field waits once and
    // tells the lock, the focus staying; once the file is free the look-up
    // is done when the field is left.
    void lookUpsAsTypedWaitForNoLock_data()
    {
        QTest::addColumn<Prepare>("prepare"); // the sheet the code is typed into
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shows"); // the control the look-up fills
        QTest::addColumn<QString>("found");
        const Prepare newSheet = [] {
            return lum::shell::runOperation(QStringLiteral("Uj")) && lumad::instance()
                   && QTest::qWaitForWindowActive(lumad::instance());
        };
        const Prepare sheetA = [this] { return loadSheet(); };
        QTest::newRow("a TAJ into a new sheet")
            << newSheet << "lumdata.mdb" << "Text15" << kTaj << "Text4" << "Kovács János";
        QTest::newRow("a diagnosis code")
            << sheetA << "diagnos.mdb" << "Text31" << "J0191" << "SSPanel36" << "Arcüreg-gyulladás, egyéb";
        QTest::newRow("a postcode") << sheetA << "lummod.mdb" << "Text5" << "2000" << "Text6" << "Szentendre";
    }
    void lookUpsAsTypedWaitForNoLock()
    {
        QFETCH(Prepare, prepare);
        QFETCH(QString, file);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shows);
        QFETCH(QString, found);
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        sql(DbFile::Diagnos, QStringLiteral("INSERT INTO DIAGNOS (D_KOD, D_NEV) VALUES ('J0191', 'Arcüreg-gyulladás, egyéb')"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('2000', 'Szentendre')"));
        lum::ui::Script script;
        QVERIFY(prepare());
        lumad *entry = lumad::instance();
        settleEvents();
        script.answer(lum::ui::No); // the stored TAJ's insurance check, passing its field: not now
        QVERIFY2(tabTo(field), qPrintable(focusedName()));
        auto *typedInto = entry->findChild<QWidget *>(field);
        auto *filled = entry->findChild<QWidget *>(shows);
        QVERIFY(typedInto && filled);
        script.clear();
        // The waits of the program for a held file, long enough to show its
        // sign: each wait is counted.
        shortenBusyWait(1000);
        int waits = 0;
        lum::data::setLockWaitSign([&waits](bool waiting) { waits += waiting ? 1 : 0; });
        const auto noSign = qScopeGuard([] { lum::data::setLockWaitSign(nullptr); });
        {
            LockingProcess other(m_program->folder().file(file));
            QVERIFY(other.isLocked());
            for (int i = 0; i < typed.size(); ++i) {
                QVERIFY(typeKeys(typed.mid(i, 1)));
                QCOMPARE(lum::ui::fieldText(typedInto).trimmed(), typed.left(i + 1));
            }
            QCOMPARE(waits, 0);
            QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join(u'|')));
            // Left while the file is held: one wait, told once, the field kept.
            QVERIFY(pressKey(Qt::Key_Tab));
            QCOMPARE(script.texts(), QStringList{kInUseText});
            QCOMPARE(waits, 1);
            QCOMPARE(focusedName(), field);
        }
        script.clear();
        script.answer(lum::ui::No); // the TAJ's insurance check: not now
        QVERIFY(pressKey(Qt::Key_Tab));
        QCOMPARE(lum::ui::fieldText(filled), found);
        QVERIFY(focusedName() != field);
        QStringList told = script.texts();
        told.removeAll(QStringLiteral("Akarja a TAJ jogviszonyt leellenőrizni most?"));
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
    }

    // The institution's store refused for a lock tells its cause whole: the
    // status line breaks it into lines that fit, inside the window.
    void institutionStoreFailureShowsWhole()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM intezet"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev, Gyogyi_kod, Orv_kod, Szakrend_kod, irsz, "
                                            "City, cim, Kvf_kod) VALUES ('Városi Rendelő', '12345', '54321', "
                                            "'123456789', '1111', 'Budapest', 'Fő utca 1.', '0101')"));
        lum::ui::Script script;
        QWidget *window = open(QStringLiteral("int"));
        QVERIFY(window);
        auto *status = window->findChild<QLabel *>(QStringLiteral("SSPanel9"));
        QVERIFY(status);
        {
            LockingProcess other(m_program->folder().file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other.isLocked());
            click(window, QStringLiteral("SSCommand1")); // "Tárol"
        }
        QCOMPARE(status->text(), QStringLiteral(" Hiba: Az adatok tárolása nem sikerült! ") + kInUseText);
        const QSize needs = status->wordWrap() ? QSize(status->width(), status->heightForWidth(status->width()))
                                               : status->sizeHint();
        QVERIFY2(needs.width() <= status->width() && needs.height() <= status->height(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(needs.width())
                                .arg(needs.height())
                                .arg(status->width())
                                .arg(status->height())));
        QVERIFY(window->rect().contains(status->geometry()));
    }

    // The other parameters opened while another program holds lumdata.mdb:
    // the fields of the row that could not be read are not offered, and a
    // store of the other settings (a proxy), after the other program let go,
    // leaves the stored row as it was.
    void otherParamsUnreadAreNotStoredOver()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM EGYEBPAR"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EGYEBPAR (Amb_ert, Felh1_nev, Felh1_hossz, Felh2_nev, "
                                            "Felh2_hossz, Attunes) VALUES ('N', 'Súly', 5, 'Vércsoport', 3, 0)"));
        const QVariantList before = storedRows(DbFile::Lumdata, QStringLiteral("EGYEBPAR"));
        lum::ui::Script script;
        QWidget *window = nullptr;
        {
            LockingProcess other(m_program->folder().file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other.isLocked());
            window = open(QStringLiteral("egyebek"));
            QVERIFY(window);
            QCOMPARE(script.texts(),
                     QStringList{lum::refdata::kEgyebparUnreadable + QStringLiteral("\r\n") + kInUseText});
        }
        script.clear();
        // To the tab "Frissítés" and its proxy address, as the user goes.
        QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
        QVERIFY(pressKey(Qt::Key_Tab, Qt::ControlModifier));
        QVERIFY(tabTo(QStringLiteral("ProxyCim")));
        QVERIFY(typeKeys(QStringLiteral("proxy.example")));
        click(window, QStringLiteral("SSCommand1")); // "Tárol"
        QCOMPARE(script.texts(), QStringList{lum::refdata::kStoreSucceeded});
        QCOMPARE(lum::settings::readValue(QStringLiteral("FRISSITES"), QStringLiteral("PROXY_NEV")),
                 QStringLiteral("proxy.example"));
        QCOMPARE(storedRows(DbFile::Lumdata, QStringLiteral("EGYEBPAR")), before);
    }

    // The institution window opened while another program holds lumdata.mdb:
    // the record's fields are not offered, so what the user types goes into
    // the login alone, and its store, after the other program let go, leaves
    // the stored record as it was.
    void institutionUnreadIsNotStoredOver()
    {
        REQUIRE_PEER(!LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM intezet"));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev, Gyogyi_kod, Orv_kod, Szakrend_kod, irsz, "
                                            "City, cim, Bankszamla, Adoig_szam, Kvf_kod) VALUES ('Városi Rendelő', "
                                            "'12345', '54321', '123456789', '1111', 'Budapest', 'Fő utca 1.', "
                                            "'11111111-22222222-33333333', '12345678-1-12', '0101')"));
        const QVariantList before = storedRows(DbFile::Lumdata, QStringLiteral("intezet"));
        // What a user who finds the fields empty types into each he reaches.
        const QHash<QString, QString> typed = {{QStringLiteral("Text1"), QStringLiteral("Új név")},
                                               {QStringLiteral("Text2"), QStringLiteral("99999")},
                                               {QStringLiteral("Text3"), QStringLiteral("88888")},
                                               {QStringLiteral("Text4"), QStringLiteral("777777777")},
                                               {QStringLiteral("Irsz"), QStringLiteral("9999")},
                                               {QStringLiteral("Text5"), QStringLiteral("Falu")},
                                               {QStringLiteral("Cim"), QStringLiteral("Kert u. 2.")},
                                               {QStringLiteral("MaskEdBox1"), QStringLiteral("1")},
                                               {QStringLiteral("MaskEdBox2"), QStringLiteral("2")},
                                               {QStringLiteral("Text8"), QStringLiteral("9999")},
                                               {QStringLiteral("Text6"), QStringLiteral("rendelo")},
                                               {QStringLiteral("Text7"), QStringLiteral("titok")}};
        lum::ui::Script script;
        QWidget *window = nullptr;
        QStringList shownAtOpening;
        {
            LockingProcess other(m_program->folder().file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other.isLocked());
            window = open(QStringLiteral("int"));
            QVERIFY(window);
            shownAtOpening = script.texts();
            QSet<QString> reached;
            for (int i = 0; i < 30 && focusedName() != QStringLiteral("SSCommand1"); ++i) {
                const QString field = focusedName();
                if (typed.contains(field) && !reached.contains(field)) {
                    reached.insert(field);
                    QVERIFY(typeKeys(typed.value(field)));
                }
                QVERIFY(pressKey(Qt::Key_Tab));
            }
            QVERIFY(reached.contains(QStringLiteral("Text6")));
        }
        script.clear();
        click(window, QStringLiteral("SSCommand1")); // "Tárol"
        QCOMPARE(storedRows(DbFile::Lumdata, QStringLiteral("intezet")), before);
        QCOMPARE(shownAtOpening,
                 QStringList{lum::refdata::kInstitutionUnreadable + QStringLiteral("\r\n") + kInUseText});
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("SSPanel9"))->text(),
                 QStringLiteral(" Adatok tárolása megtörtént!"));
        QCOMPARE(lum::settings::readValue(QStringLiteral("ZUDAK"), QStringLiteral("Login")), QStringLiteral("rendelo"));
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join(u'|')));
    }
};

int main(int argc, char **argv)
{
    lum::shell::Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestHeldFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_heldfiles.moc"
