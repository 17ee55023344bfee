// The exchange window driven offscreen: its three openings, the refusals of
// the export, an export started by Enter in `Ig`, two daily backups of one
// day, an import, and the two boxes of a folder that cannot be written. A
// daily backup beside a reader of osszedata.mdb and an import beside a reader
// of lumdata.mdb, whose writes spill to the file: one wait, then the lock told.
#include "data/database.h"
#include "data/sqlerror.h"
#include "exchange/exchangedb.h"
#include "exchange/osszemasolasform.h"
#include "exchange/register.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "sheet/closinglinks.h"
#include "shell/childwindows.h"
#include "shell/openings.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/lockwaits.h"
#include "tests/support/peers.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <optional>

using lum::data::DbFile;
using namespace lum::exchange;

namespace {

void run(const QString &sql, const QVariantList &values = {})
{
    lum::data::exec(DbFile::Lumdata, sql, values);
}

void oneSheet(const QString &gepazon, const QString &id, const QString &day)
{
    run(QStringLiteral("DELETE FROM Gepazonosito"));
    run(QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES (?)"), {gepazon});
    run(QStringLiteral("UPDATE AZONOSIT SET End_azon = ?"), {id});
    run(QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID, F_datum) VALUES (?, 0, ?)"), {id, day});
}

// Sheets of one day, as many as `count`: more than a small page cache holds.
void manySheets(const QString &gepazon, int count, const QString &day)
{
    run(QStringLiteral("DELETE FROM Gepazonosito"));
    run(QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES (?)"), {gepazon});
    run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO BETEG (Azonosito, PaciensID, F_datum, Szakrend, Igenylo, Orvkod, Szem_szam) "
                       "SELECT ? || printf('%07d', i), 0, ?, 'SZAKREND1', 'IGENYLO01', 'ORV01', "
                       "printf('%09d', 100000000 + i) FROM n"),
        {count, gepazon, day});
    run(QStringLiteral("UPDATE AZONOSIT SET End_azon = ? || printf('%07d', ?)"), {gepazon, count});
}

// What the window's run told with another program reading `file` from
// before it, let go `releaseAfterMs` into the run's first wait (-1: held
// until the run ends). The wait is seen before the time is counted, so the
// reader never lets go before the run meets it, however slow the run's way
// there.
struct RunBesideAReader {
    bool locked = false;
    int waits = 0;
    QStringList texts;
    int firstIcon = -1;
};
RunBesideAReader runBesideAReader(OsszeMasolasForm &w, const QString &file, int releaseAfterMs)
{
    RunBesideAReader out;
    lum::test::LockingProcess other(file, lum::test::LockingProcess::Read);
    out.locked = other.isLocked();
    if (!out.locked)
        return out;
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&other] { other.release(); });
    lum::ui::Script boxes;
    const lum::test::LockWaitsSeen count([&] {
        if (releaseAfterMs >= 0)
            release.start(releaseAfterMs);
    });
    w.Indit->click();
    out.waits = count.waits();
    out.texts = boxes.texts();
    if (!boxes.shown().isEmpty())
        out.firstIcon = boxes.shown().at(0).icon();
    return out;
}

// A reader that stays past the wait, and one that lets go within it.
void heldFileCases()
{
    QTest::addColumn<int>("releaseAfterMs");
    QTest::addColumn<bool>("done");
    QTest::newRow("held throughout") << -1 << false;
    QTest::newRow("let go after a second") << 1000 << true;
}

// The window as the menu item leaves it: the mode's captions set.
void setMode(OsszeMasolasForm &w, const QString &item)
{
    const lum::shell::Opening o = lum::shell::openingForItem(item, lum::clock::today());
    w.tipus->setText(o.mode);
    for (const auto &group : o.settings)
        for (const lum::shell::FieldSetting &s : group)
            if (s.kind == lum::shell::FieldSetting::SetText)
                lum::shell::setControlText(&w, s.field, s.text);
            else if (s.kind == lum::shell::FieldSetting::AppendText)
                lum::shell::setControlText(&w, s.field, lum::shell::controlText(&w, s.field) + s.text);
}

} // namespace

class TestExchangeWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerWindows(); }

    void theMenuItemsOpenItInTheirModes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("mode");
        QTest::newRow("export") << "osszfloppmenu"
                                << "FCREATE";
        QTest::newRow("import") << "osszeelinditmenu"
                                << "FCOPY";
        QTest::newRow("backup") << "napiment"
                                << "NAPIMENT";
    }
    void theMenuItemsOpenItInTheirModes()
    {
        QFETCH(QString, item);
        QFETCH(QString, mode);
        const lum::shell::Opening o = lum::shell::openingForItem(item, QDate(2026, 12, 14));
        QCOMPARE(o.window, QStringLiteral("OsszeMasolasForm"));
        QCOMPARE(o.mode, mode);
        QVERIFY(lum::shell::isRegistered(o.window));
        lum::test::WorkFolder folder;
        std::unique_ptr<QWidget> w(lum::shell::loadWindow(o.window));
        QVERIFY(qobject_cast<OsszeMasolasForm *>(w.get()));
        // Every control the openings address exists under its name.
        for (const auto &group : o.settings)
            for (const lum::shell::FieldSetting &s : group)
                if (!s.field.isEmpty())
                    QVERIFY2(w->findChild<QWidget *>(s.field), qPrintable(s.field));
        QCOMPARE(lum::shell::controlText(w.get(), QStringLiteral("utvonal")), folder.path());
    }

    // An empty period field, refused by the export, gets the focus back with
    // its text selected; the user drives the window by the keyboard alone.
    void aRefusedPeriodReturnsTheFocus_data()
    {
        QTest::addColumn<QString>("typed"); // \r is Enter
        QTest::addColumn<QString>("field");
        QTest::newRow("start empty") << "\r\r"
                                     << "Tol";
        QTest::newRow("end empty") << "20261201\r\r"
                                   << "Ig";
    }
    void aRefusedPeriodReturnsTheFocus()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        lum::test::WorkFolder folder;
        OsszeMasolasForm w;
        setMode(w, QStringLiteral("osszfloppmenu"));
        lum::ui::Script boxes;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(lum::test::focusedName(), QStringLiteral("Tol"));
        for (const QChar key : typed)
            QVERIFY(key == u'\r' ? lum::test::pressKey(Qt::Key_Return) : lum::test::typeKeys(QString(key)));
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Időszak kitöltése helytelen!")});
        QCOMPARE(lum::test::focusedName(), field);
        auto *refused = w.findChild<lum::ui::MaskedEdit *>(field);
        QVERIFY(refused->hasSelectedText());
        QVERIFY(lum::test::typeKeys(QStringLiteral("20261231")));
        QCOMPARE(refused->maskText(), QStringLiteral("2026.12.31."));
    }

    // The copy of a database file (the last step of an export and of the
    // daily backup) goes in steps and tells each one, so that the window
    // moves while a large file is copied; the copy is whole.
    void theCopyTellsItsProgressStepByStep()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.mdb"));
        QVERIFY(QFile(source).open(QIODevice::WriteOnly)); // an empty file is an empty database
        {
            QSqlDatabase d = lum::data::openPath(source, QStringLiteral("test:copy"));
            lum::data::exec(d, QStringLiteral("CREATE TABLE t (b BLOB)"));
            // Nine megabytes: more than two steps of the copy.
            for (int i = 0; i < 9; ++i)
                lum::data::exec(d, QStringLiteral("INSERT INTO t VALUES (randomblob(1048576))"));
        }
        lum::data::closePath(QStringLiteral("test:copy"));
        QList<QPair<int, int>> told;
        const CopyResult copy = copyDatabaseFile(source, dir.filePath(QStringLiteral("copy.mdb")),
                                                 [&](int done, int pages) { told << qMakePair(done, pages); });
        QVERIFY2(copy.ok(), qPrintable(copy.reason));
        QVERIFY2(told.size() >= 3, qPrintable(QString::number(told.size())));
        for (qsizetype i = 1; i < told.size(); ++i)
            QVERIFY(told.at(i).first > told.at(i - 1).first);
        QCOMPARE(told.last().first, told.last().second);
        {
            QSqlDatabase d =
                lum::data::openPath(dir.filePath(QStringLiteral("copy.mdb")), QStringLiteral("test:copied"));
            const auto value = [&](const QString &sql) {
                QSqlQuery q = lum::data::exec(d, sql);
                return q.next() ? q.value(0) : QVariant();
            };
            QCOMPARE(value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            QCOMPARE(value(QStringLiteral("SELECT sum(length(b)) FROM t")).toLongLong(), 9LL << 20);
        }
        lum::data::closePath(QStringLiteral("test:copied"));
    }

    void theExportIsRefusedWithoutPeriodOrFolder()
    {
        lum::test::WorkFolder folder;
        OsszeMasolasForm w;
        setMode(w, QStringLiteral("osszfloppmenu"));
        lum::ui::Script boxes;
        w.Indit->click();
        w.Tol->setMaskText(QStringLiteral("2026.12.01."));
        w.Indit->click();
        w.Ig->setMaskText(QStringLiteral("2026.12.31."));
        w.utvonal->clear(); // a cancelled picker
        w.Indit->click();
        QCOMPARE(boxes.texts(), (QStringList{"Időszak kitöltése helytelen!", "Időszak kitöltése helytelen!",
                                             "Nem adott meg cél útvonalat!"}));
        for (const lum::ui::Shown &box : boxes.shown())
            QCOMPARE(box.icon(), int(lum::ui::Critical));
        QVERIFY(!w.OK->isVisibleTo(&w));
    }

    void enterInIgExportsIntoTheChosenFolder()
    {
        lum::test::WorkFolder folder;
        oneSheet(QStringLiteral("AAA"), QStringLiteral("AAA0000001"), QStringLiteral("2026.12.14."));
        QTemporaryDir target;
        OsszeMasolasForm w;
        setMode(w, QStringLiteral("osszfloppmenu"));
        w.utvonal->setText(target.path());
        w.Tol->setMaskText(QStringLiteral("2026.12.14."));
        w.Ig->setMaskText(QStringLiteral("2026.12.14."));
        lum::ui::Script boxes;
        w.show();
        w.Ig->setFocus();
        QTest::keyClick(w.Ig, Qt::Key_Return);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Az összemásolás elkészült a ") + target.path()
                                            + QStringLiteral("/osszedata.mdb állományba!")});
        QCOMPARE(boxes.last().icon(), int(lum::ui::Information));
        QVERIFY(w.OK->isVisibleTo(&w));
        QCOMPARE(w.Maximum->text(), QStringLiteral("17"));
        QVERIFY(QFile::exists(target.path() + QStringLiteral("/osszedata.mdb")));
    }

    void severalDailyBackupsOfOneDay()
    {
        lum::test::WorkFolder folder;
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(18, 0)));
        oneSheet(QStringLiteral("AAA"), QStringLiteral("AAA0000001"), QStringLiteral("2026.12.14."));
        OsszeMasolasForm w;
        setMode(w, QStringLiteral("napiment"));
        QCOMPARE(w.utvonal->text(), folder.path() + QStringLiteral("/Napimentesek/20261214"));
        w.Tol->setMaskText(QStringLiteral("2026.12.01."));
        w.Ig->setMaskText(QStringLiteral("2026.12.31."));
        lum::ui::Script boxes;
        w.Indit->click();
        w.Indit->click();
        w.Indit->click();
        const QString base = folder.path() + QStringLiteral("/Napimentesek/20261214");
        const QString done = QStringLiteral("Az összemásolás elkészült a %1/osszedata.mdb állományba!");
        QCOMPARE(boxes.texts(), (QStringList{done.arg(base), done.arg(base + QStringLiteral("_2")),
                                             done.arg(base + QStringLiteral("_3"))}));
        QCOMPARE(w.utvonal->text(), base + QStringLiteral("_3"));
        for (const char *day : {"", "_2", "_3"})
            QVERIFY(QFile::exists(base + QLatin1String(day) + QStringLiteral("/osszedata.mdb")));
    }

    void aFolderThatCannotBeWrittenGivesTwoBoxes()
    {
        lum::test::WorkFolder folder;
        lum::test::UnwritableFolder locked;
        REQUIRE_PEER(locked.isLocked(), "neither folder permissions nor a read-only mount stop writing here");
        OsszeMasolasForm w;
        setMode(w, QStringLiteral("osszfloppmenu"));
        w.utvonal->setText(locked.path());
        w.Tol->setMaskText(QStringLiteral("2026.12.01."));
        w.Ig->setMaskText(QStringLiteral("2026.12.31."));
        lum::ui::Script boxes;
        w.Indit->click();
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(boxes.texts(), (QStringList{"Hiba: 70", "Hozzáférés tiltva! (70)\r\n Válaszzon másik útvonalat!"}));
        QCOMPARE(boxes.shown().at(0).icon(), 0);
        QCOMPARE(boxes.shown().at(1).icon(), int(lum::ui::Critical));
        QVERIFY(!w.OK->isVisibleTo(&w));
    }

    void importFromTheChosenFolder()
    {
        QTemporaryDir transfer;
        {
            lum::test::WorkFolder a;
            oneSheet(QStringLiteral("AAA"), QStringLiteral("AAA0000001"), QStringLiteral("2026.12.14."));
            fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
            QVERIFY(copyExchangeFile(transfer.path()).ok());
        }
        lum::test::WorkFolder b;
        run(QStringLiteral("DELETE FROM Gepazonosito"));
        run(QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('BBB')"));
        OsszeMasolasForm w;
        setMode(w, QStringLiteral("osszeelinditmenu"));
        w.utvonal->setText(transfer.path());
        lum::ui::Script boxes;
        w.Indit->click();
        w.Indit->click();
        w.utvonal->clear(); // a cancelled picker
        w.Indit->click();
        QCOMPARE(boxes.texts().value(0), QStringLiteral("Összemásolás kész!"));
        QCOMPARE(boxes.shown().at(0).icon(), int(lum::ui::Information));
        QVERIFY(boxes.texts().value(1).contains(QStringLiteral("már bemásolták")));
        QCOMPARE(boxes.texts().value(2), QStringLiteral("Nem található a(z) osszedata.mdb állomány!"));
        QCOMPARE(boxes.shown().at(2).icon(), int(lum::ui::Critical));
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT Azonosito FROM BETEG")).toString(),
                 QStringLiteral("BBB0000001"));
    }

    // The daily backup of sheets whose pages spill from a small cache to
    // osszedata.mdb, which another program reads: one wait, then the lock
    // told (every statement that spilt waited the whole time-out before);
    // a reader that lets go within the time-out is waited out.
    void backupBesideAReaderWaitsOnce_data() { heldFileCases(); }
    void backupBesideAReaderWaitsOnce()
    {
        QFETCH(int, releaseAfterMs);
        QFETCH(bool, done);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder;
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(18, 0)));
        manySheets(QStringLiteral("AAA"), 4000, QStringLiteral("2026.12.14."));
        // A few pages of cache: the export's writes spill to the file.
        lum::data::exec(DbFile::Osszedata, QStringLiteral("PRAGMA default_cache_size = 5"));
        lum::data::closeAll();
        OsszeMasolasForm w;
        setMode(w, QStringLiteral("napiment"));
        w.Tol->setMaskText(QStringLiteral("2026.12.01."));
        w.Ig->setMaskText(QStringLiteral("2026.12.31."));
        const RunBesideAReader r = runBesideAReader(w, folder.file(QStringLiteral("osszedata.mdb")), releaseAfterMs);
        QVERIFY(r.locked);
        QCOMPARE(r.waits, 1);
        QCOMPARE(r.texts.size(), 1);
        if (done) {
            QVERIFY(r.texts.at(0).startsWith(QStringLiteral("Az összemásolás elkészült")));
        } else {
            // The file held is named.
            QCOMPARE(r.texts.at(0), QStringLiteral("Hiba történt a leválogatás során!\r\nA(z) %1 adatbázist egy másik "
                                                   "program használja, próbálja újra később!")
                                        .arg(folder.file(QStringLiteral("osszedata.mdb"))));
            QCOMPARE(r.firstIcon, int(lum::ui::Critical));
        }
    }

    // The import of sheets whose pages spill from a small cache to
    // lumdata.mdb, which another program reads: one wait, then the lock
    // told, nothing imported; a reader that lets go within the time-out is
    // waited out and the sheets imported.
    void importBesideAReaderWaitsOnce_data() { heldFileCases(); }
    void importBesideAReaderWaitsOnce()
    {
        QFETCH(int, releaseAfterMs);
        QFETCH(bool, done);
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        QTemporaryDir transfer;
        {
            lum::test::WorkFolder a;
            manySheets(QStringLiteral("AAA"), 4000, QStringLiteral("2026.12.14."));
            fillExchangeDatabase(QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."));
            QVERIFY(copyExchangeFile(transfer.path()).ok());
        }
        lum::test::WorkFolder b;
        run(QStringLiteral("DELETE FROM Gepazonosito"));
        run(QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('BBB')"));
        lum::sheet::zarasKapcsolatokElokeszitese(); // nothing left to work out at the import
        // A few pages of cache: the import's writes spill to the file.
        run(QStringLiteral("PRAGMA cache_size = 5"));
        OsszeMasolasForm w;
        setMode(w, QStringLiteral("osszeelinditmenu"));
        w.utvonal->setText(transfer.path());
        const RunBesideAReader r = runBesideAReader(w, b.file(QStringLiteral("lumdata.mdb")), releaseAfterMs);
        QVERIFY(r.locked);
        QCOMPARE(r.waits, 1);
        QCOMPARE(r.texts.size(), 1);
        const qint64 sheets =
            lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG")).toLongLong();
        if (done) {
            QCOMPARE(r.texts.at(0), QStringLiteral("Összemásolás kész!"));
            QCOMPARE(sheets, 4000);
        } else {
            QCOMPARE(r.texts.at(0), QStringLiteral("Hiba történt az összemásolás során, az adatok nem változtak!\r\n"
                                                   "A(z) %1 adatbázist egy másik program használja, próbálja újra "
                                                   "később!")
                                        .arg(b.file(QStringLiteral("lumdata.mdb"))));
            QCOMPARE(r.firstIcon, int(lum::ui::Critical));
            QCOMPARE(sheets, 0);
        }
    }
};

QTEST_MAIN(TestExchangeWindow)
#include "tst_exchange_window.moc"
