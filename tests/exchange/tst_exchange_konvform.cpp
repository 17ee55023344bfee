/*
 * Drives the conversion window offscreen. It checks the DOS layout it opens with and the 1.x
 * layout that `tipus` "2" plus `Form_Activate` switches to. It also covers the select-all link, a
 * start with nothing ticked, a DOS run from DBF tables written into a temporary folder, a failing
 * run, and a 1.x run while another process holds the database file. `init` gives each test its own
 * settings file, and each test opens its own `WorkFolder`. A `lum::ui::Script` made before an
 * action gathers the boxes that action shows.
 */
#include "data/database.h"
#include "dbffixture.h"
#include "exchange/konvform.h"
#include "platform/dialogs.h"
#include "data/sqlerror.h"
#include "platform/setupini.h"
#include "tests/support/eventbeat.h"
#include "tests/support/files.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/lockwaits.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using lum::exchange::KonvForm;

// The conversion window: its two modes, the select-all link and a DOS run.
class TestKonvForm : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_settings; // each test's own setup.ini
private slots:
    // A fresh `setup.ini` for every test keeps the folder that `dosRunShowsProgressAndEnds` leaves
    // in the settings out of the next test, where `Text1` is expected to start at the home folder.
    void init()
    {
        m_settings = std::make_unique<QTemporaryDir>();
        lum::settings::setIniPath(m_settings->filePath(QStringLiteral("setup.ini")));
    }
    void cleanup()
    {
        // The settings path is cleared before the temporary directory is deleted, so the settings
        // never point into a removed folder.
        lum::settings::setIniPath(QString());
        m_settings.reset();
    }
    void loadsWithTheDosLayout();
    void modeTwoShowsTheVersion1Layout();
    void selectAllTogglesEveryBox();
    void nothingTickedOnlySaysSo();
    void dosRunShowsProgressAndEnds();
    void failedDosRunShowsNoDoneMarks();
    void version1RunBesideAWriterKeepsTheWindowAlive();
};

void TestKonvForm::loadsWithTheDosLayout()
{
    lum::test::WorkFolder wf;
    KonvForm w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Konvertálás DOS Lumarenből"));
    // With an empty settings file, the folder field falls back to the home directory.
    QCOMPARE(w.Text1->text(), QDir::homePath()); // no run yet
    // `Konv12Button` shares `Command2`'s place and stays hidden in the DOS mode; mode 2 shows it
    // instead of `Command2`.
    QCOMPARE(w.Konv12Button->pos(), w.Command2->pos());
    QVERIFY(w.Konv12Button->isHidden());
    QCOMPARE(w.SSPanel[0]->text(), QStringLiteral("Azonosit.dbf"));
    QCOMPARE(w.SSPanel[9]->text(), QStringLiteral("Tappenz.dbf"));
    QCOMPARE(w.SSPanel11->text(), QStringLiteral("[    Folyamatjelző    ]"));
    for (int i = 0; i < KonvForm::kRows; ++i) {
        QCOMPARE(w.CountPanel[i]->text(), QStringLiteral("0/0"));
        // Row i's count panel is named `SSPanel` with the number 13 + i, so row 0 is `SSPanel13`
        // and row 1 is `SSPanel14`.
        QCOMPARE(w.CountPanel[i]->objectName(), QStringLiteral("SSPanel%1").arg(13 + i));
        QVERIFY(w.Image1[i]->isHidden());
    }
}

void TestKonvForm::modeTwoShowsTheVersion1Layout()
{
    lum::test::WorkFolder wf;
    KonvForm w;
    w.show();
    w.tipus->setText(QStringLiteral("2"));
    // Activation runs twice and must give the same layout both times.
    for (int twice = 0; twice < 2; ++twice) {
        w.Form_Activate();
        QVERIFY(w.Konv12Button->isVisible());
        QVERIFY(!w.Command2->isVisible());
        QVERIFY(!w.Label1->isVisible());
        for (QCheckBox *c : w.Check1)
            QVERIFY(!c->isVisible());
        // Mode 2 renames rows 0, 6 and 7, while rows 1 and 9 keep their DOS file names.
        QCOMPARE(w.SSPanel[0]->text(), QStringLiteral("Azonosít"));
        QCOMPARE(w.SSPanel[1]->text(), QStringLiteral("Bekuldo.dbf"));
        QCOMPARE(w.SSPanel[6]->text(), QStringLiteral("Egyéb"));
        QCOMPARE(w.SSPanel[7]->text(), QStringLiteral("Páciensek"));
        QCOMPARE(w.SSPanel[9]->text(), QStringLiteral("Tappenz.dbf"));
    }
}

void TestKonvForm::selectAllTogglesEveryBox()
{
    lum::test::WorkFolder wf;
    KonvForm w;
    // The first click ticks every box and turns the link into its clear caption; the second click
    // unticks them all and restores the caption.
    w.Label1_Click();
    QCOMPARE(w.Label1->text(), QStringLiteral("Kijelölés megszüntetése"));
    for (QCheckBox *c : w.Check1)
        QVERIFY(c->isChecked());
    w.Label1_Click();
    QCOMPARE(w.Label1->text(), QStringLiteral("Mindent kijelöl"));
    for (QCheckBox *c : w.Check1)
        QVERIFY(!c->isChecked());
}

void TestKonvForm::nothingTickedOnlySaysSo()
{
    lum::test::WorkFolder wf;
    KonvForm w;
    // The script exists before the click, so the refusal box is caught instead of shown.
    lum::ui::Script script;
    w.Command2_Click();
    QCOMPARE(script.texts(), QStringList{QStringLiteral("Nincs kijelölve adatbázis!")});
    QCOMPARE(script.last().icon(), int(lum::ui::Critical));
    // A refused start leaves every input enabled, so the user can tick a table and try again.
    QVERIFY(w.Text1->isEnabled());
    QVERIFY(w.Command2->isEnabled());
    QVERIFY(w.Check1[0]->isEnabled());
}

void TestKonvForm::dosRunShowsProgressAndEnds()
{
    // Skips when no DBF writer is available to build the source tables.
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QList<QJsonArray> records;
    for (int i = 0; i < 10; ++i)
        records << QJsonArray{QStringLiteral("K%1").arg(i), QStringLiteral("Beküldő %1").arg(i)};
    // Ten `bekuldo` records and an empty `funkcio` table; ticking boxes 1 and 6 selects these two.
    QVERIFY(lum::test::writeDbf(
        dos.path(),
        {lum::test::dbfTable(QStringLiteral("bekuldo"), QStringLiteral("KOD C(9); NEV C(65)"), records),
         lum::test::dbfTable(QStringLiteral("funkcio"), QStringLiteral("FUNKCIO C(8); BEAVKOD C(5)"), {})}));
    KonvForm w;
    w.show();
    w.Text1->setText(dos.path());
    w.Check1[1]->setChecked(true);
    w.Check1[6]->setChecked(true);
    lum::ui::Script script;
    w.Command2_Click();
    QCOMPARE(script.texts(), QStringList{QStringLiteral("Konvertálás sikeresen lezajlott!")});
    // Ten records give count 10 with the progress bar's maximum and value both at 10, while the
    // empty table keeps its "0/0".
    QCOMPARE(w.CountPanel[1]->text(), QStringLiteral("10"));
    QCOMPARE(w.ProgressBar[1]->maximum(), 10);
    QCOMPARE(w.ProgressBar[1]->value(), 10);
    QCOMPARE(w.CountPanel[6]->text(), QStringLiteral("0/0")); // an empty table
    QVERIFY(w.Image1[1]->isVisible());
    QVERIFY(w.Image1[6]->isVisible());
    QVERIFY(!w.Image1[2]->isVisible());
    // A finished run hides the start button and locks the inputs.
    QVERIFY(!w.Command2->isVisible());
    QVERIFY(!w.Text1->isEnabled());
    QVERIFY(!w.Check1[0]->isEnabled());
    // The ten records arrive in `BEKULDO` of the Lummod database.
    QCOMPARE(lum::data::scalar(lum::data::DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM BEKULDO")).toInt(), 10);
    // The next opening proposes the folder of this run.
    QCOMPARE(KonvForm().Text1->text(), dos.path());
}

void TestKonvForm::failedDosRunShowsNoDoneMarks()
{
    REQUIRE_DBF_WRITER();
    lum::test::WorkFolder wf;
    QTemporaryDir dos;
    QVERIFY(lum::test::writeDbf(dos.path(),
                                {lum::test::dbfTable(QStringLiteral("bekuldo"), QStringLiteral("KOD C(9); NEV C(65)"),
                                                     {QJsonArray{"K1", "Egy"}})}));
    KonvForm w;
    w.show();
    w.Text1->setText(dos.path());
    w.Check1[1]->setChecked(true);
    w.Check1[9]->setChecked(true); // no tappenz.dbf in the folder
    lum::ui::Script script;
    w.Command2_Click();
    // The missing `tappenz.dbf` makes the whole run fail with a single box, error -3024.
    QCOMPARE(script.shown().size(), 1);
    QVERIFY(script.last().text.startsWith(QStringLiteral("Hiba történt a konvertálás során! -3024")));
    QCOMPARE(script.last().title, QStringLiteral("Hiba"));
    for (QLabel *mark : w.Image1)
        QVERIFY(!mark->isVisible()); // nothing of the run was kept
    QVERIFY(!w.Command2->isVisible());
    // Even the close button stays disabled after the failure.
    QVERIFY(!w.Command1->isEnabled());
    // The `bekuldo` table read before the failure is not kept either.
    QCOMPARE(lum::data::scalar(lum::data::DbFile::Lummod, QStringLiteral("SELECT COUNT(*) FROM BEKULDO")).toInt(), 0);
}

// The 1.x run started from the window beside another program inside a write
// transaction on lumdata.mdb for the whole run: the replacement waits its
// second for the file's exclusive lock and tells the file in use, and the
// window's events go on throughout, that wait included.
void TestKonvForm::version1RunBesideAWriterKeepsTheWindowAlive()
{
    // Skips when the sqlite3 tool that holds the lock is not installed.
    REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
    lum::test::WorkFolder wf;
    // The working folder's own file is the 1.x file converted.
    for (const char *sql :
         {"INSERT INTO Gepazonosito (Gepazon) VALUES ('ABC')", "INSERT INTO EGYEBPAR (Amb_ert) VALUES ('N')"})
        lum::data::exec(lum::data::DbFile::Lumdata, QString::fromUtf8(sql));
    // Everything is closed before the file's bytes are read and before the other process locks it.
    lum::data::closeAll();
    const QByteArray before = lum::test::readFile(wf.file(QStringLiteral("lumdata.mdb")));
    // A Reserved lock keeps the other process inside a write transaction until `writer` goes away.
    lum::test::LockingProcess writer(wf.file(QStringLiteral("lumdata.mdb")), lum::test::LockingProcess::Reserved);
    QVERIFY(writer.isLocked());

    KonvForm w;
    w.show();
    // `tipus` must be set before `Form_Activate`, which reads it to switch to the 1.x layout.
    w.tipus->setText(QStringLiteral("2"));
    w.Form_Activate();
    // The source folder is the working folder itself, so the run converts its own `lumdata.mdb`.
    w.Text1->setText(wf.path());
    lum::ui::Script script;
    lum::test::EventBeat beat;
    int firedBeforeTheWait = -1;
    {
        // The callback notes the beat count when the lock wait starts, so only the events taken
        // from then on are counted below.
        const lum::test::LockWaitsSeen wait([&] { firedBeforeTheWait = beat.fired(); });
        QTest::mouseClick(w.Konv12Button, Qt::LeftButton);
        beat.stop();
        // Exactly one wait: the run gives up after it instead of waiting again.
        QCOMPARE(wait.waits(), 1);
    }
    // Error 70 comes with the in-use text.
    QCOMPARE(script.texts(), QStringList{QStringLiteral("Hiba történt a konvertálás során: 70\n") + lum::data::kInUseText});
    // The window took events from the wait's start on, not only around it.
    QVERIFY2(beat.fired() - firedBeforeTheWait >= lum::test::kAliveBeats, qPrintable(beat.seen()));
    lum::data::closeAll();
    // Byte equality with the copy taken before shows the failed run wrote nothing to the file.
    QCOMPARE(lum::test::readFile(wf.file(QStringLiteral("lumdata.mdb"))), before);
}

QTEST_MAIN(TestKonvForm)
#include "tst_exchange_konvform.moc"
