// The main window: load and activation checks, menus, toolbar and hover
// labels, the child-window protocol, exit and the converters.
#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "shell/childwindows.h"
#include "shell/longrun.h"
#include "shell/lumindul.h"
#include "shell/openings.h"
#include "shell/programvalues.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/lockwaits.h"
#include "tests/support/peers.h"
#include "tests/support/programswitch.h"
#include "tests/support/textfit.h"
#include "tests/support/workfolder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QtTest>
#include <optional>

using lum::data::DbFile;
using lum::shell::lumindul;

namespace {

// A stand-in for a window of a later subsystem: named controls, and a record
// of the mode it could see when shown and when activated.
class FakeWindow : public QWidget {
public:
    // Builds a top-level widget that holds hidden labels and buttons under the given object names,
    // so the main window's opening code can find, fill and show them by name; the constructor
    // stores modeField, which names the label whose text counts as the window's mode.
    FakeWindow(const QString &modeField, const QStringList &hiddenLabels, const QStringList &controls)
        : m_modeField(modeField)
    {
        // Every instance starts with this fixed title; reportCaptionSuffixOncePerOpening expects
        // "Design caption - Javítás" after two openings, which shows that the suffix is added to
        // each new window once and does not pile up.
        setWindowTitle(QStringLiteral("Design caption"));
        for (const QString &name : hiddenLabels) {
            auto *l = new QLabel(this);
            l->setObjectName(name);
            // The labels hold mode values and captions rather than visible text, so they start
            // hidden; the tests read their text through lum::shell::controlText and modeOf.
            l->hide();
        }
        for (const QString &name : controls) {
            auto *b = new QPushButton(this);
            b->setObjectName(name);
            // Every button is placed at y = 200, so a test can measure how far the opening code
            // moves one; exchangeWindowModes expects SSPanel3 at 200 minus twipsToPixelsY(350).
            b->move(10, 200);
        }
    }
    // Filled in by showEvent; it stays empty when the mode is written only after the window is
    // shown, and everyItemOpensItsWindowInItsMode checks exactly that.
    QString modeAtShow;
    // Gets one entry each time the window becomes the active window, holding the mode visible at
    // that moment.
    QStringList modesAtActivation;
    // A single counter shared by all instances and kept across tests; exitQuestion sets it to 0
    // before it counts.
    static inline int closings = 0;

protected:
    void showEvent(QShowEvent *e) override
    {
        // Records the mode before the base handler runs, so the value is the one present at the
        // moment the window is shown.
        modeAtShow = lum::shell::modeOf(this, m_modeField);
        QWidget::showEvent(e);
    }
    void changeEvent(QEvent *e) override
    {
        // ActivationChange fires both on gaining and on losing activation; the isActiveWindow
        // check keeps only the gains.
        if (e->type() == QEvent::ActivationChange && isActiveWindow())
            modesAtActivation << lum::shell::modeOf(this, m_modeField);
        QWidget::changeEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        // Counts each close event this widget receives; exitQuestion uses it to prove that ending
        // the program sends no close to a window that was loaded later.
        ++closings;
        QWidget::closeEvent(e);
    }

private:
    // Object name of the label that modeOf reads for this window, chosen per window name in
    // registerFakes.
    QString m_modeField;
};

// The twelve window names that registerFakes installs a factory for and unregisterFakes removes;
// any item whose window is not in this list is served by whatever the shell itself registers.
const QStringList kFakeWindows = {
    QStringLiteral("karbform"),         QStringLiteral("statisztForm"),
    QStringLiteral("levForm"),          QStringLiteral("Levform_tappenz"),
    QStringLiteral("OsszeMasolasForm"), QStringLiteral("KonvForm"),
    QStringLiteral("modindulForm"),     QStringLiteral("intad"),
    QStringLiteral("Egyebparform"),     QStringLiteral("gepazonform"),
    QStringLiteral("flujForm"),         QStringLiteral("FrissitForm"),
};

// Registers one factory per name in kFakeWindows; init runs it before every test function and
// every data row, so each test starts with freshly registered windows.
void registerFakes()
{
    // Object names of the hidden labels that each window gets, covering both the mode fields and
    // the caption panels the opening code writes into.
    const QStringList labels = {QStringLiteral("Label1"),    QStringLiteral("Label2"),    QStringLiteral("Label3"),
                                QStringLiteral("Label4"),    QStringLiteral("Label9"),    QStringLiteral("tipus"),
                                QStringLiteral("SSPanel6"),  QStringLiteral("SSPanel10"), QStringLiteral("SSPanel23"),
                                QStringLiteral("SSPanel25"), QStringLiteral("utvonal")};
    // Object names of the buttons that each window gets; the names ending in "Frame", plus
    // osszMunkahely, are hidden by the factory.
    const QStringList controls = {QStringLiteral("betnaploFrame"),
                                  QStringLiteral("haviosszFrame"),
                                  QStringLiteral("egyeniFrame"),
                                  QStringLiteral("osszMunkahely"),
                                  QStringLiteral("MaskEdBox1"),
                                  QStringLiteral("MaskEdBox2"),
                                  QStringLiteral("MaskEdBox3"),
                                  QStringLiteral("MaskEdBox5"),
                                  QStringLiteral("SSPanel1"),
                                  QStringLiteral("SSPanel2"),
                                  QStringLiteral("SSPanel3"),
                                  QStringLiteral("Tol"),
                                  QStringLiteral("Ig"),
                                  QStringLiteral("Indit"),
                                  QStringLiteral("UtGomb")};
    // Gives the label that carries the mode for the six windows that have one; any other window
    // falls back to Label1 through the default in the value() call below.
    const QHash<QString, QString> modeFields = {
        {QStringLiteral("karbform"), QStringLiteral("Label9")},
        {QStringLiteral("statisztForm"), QStringLiteral("Label1")},
        {QStringLiteral("levForm"), QStringLiteral("Label1")},
        {QStringLiteral("Levform_tappenz"), QStringLiteral("Label1")},
        {QStringLiteral("OsszeMasolasForm"), QStringLiteral("tipus")},
        {QStringLiteral("KonvForm"), QStringLiteral("tipus")},
    };
    for (const QString &name : kFakeWindows) {
        const QString field = modeFields.value(name, QStringLiteral("Label1"));
        // The lambda captures by value, so each factory keeps its own copies of field, labels and
        // controls after registerFakes has returned; a new FakeWindow is built on every call.
        lum::shell::registerWindow(name, [=] {
            auto *w = new FakeWindow(field, labels, controls);
            // Frames and osszMunkahely start hidden, so a visible frame shows that the opening
            // code itself turned it on; statisticsWindowSizesAndFields expects betnaploFrame
            // visible and haviosszFrame still hidden.
            for (QWidget *c : w->findChildren<QWidget *>())
                if (c->objectName().endsWith(QStringLiteral("Frame")) || c->objectName() == u"osszMunkahely")
                    c->hide();
            // Gives every window the base path "/adat"; the daily-backup opening is expected to
            // extend it, for example to "/adat/Napimentesek/20260109" with the clock fixed on
            // 2026-01-09.
            lum::shell::setControlText(w, QStringLiteral("utvonal"), QStringLiteral("/adat"));
            return w;
        });
    }
}

void unregisterFakes()
{
    // Also used in the middle of tests to imitate an installation where none of these windows
    // exists.
    for (const QString &name : kFakeWindows)
        lum::shell::unregisterWindow(name);
    // Also drops the "Uj" operation that some tests register, so the next test does not inherit a
    // counter or a throwing body.
    lum::shell::unregisterOperation(QStringLiteral("Uj"));
}

void sql(DbFile file, const QString &statement)
{
    // Runs a statement on one of the working folder's database files; the tests use it to prepare
    // rows and tables before the main window reads them.
    lum::data::exec(file, statement);
}

// A fresh working folder ships one settings row with the flag set.
// The institution record and the workstation identifier, which the main
// window asks for while they are missing.
void storeInstitution()
{
    // One row each in intezet and Gepazonosito is enough to satisfy both activation questions;
    // tests of the missing-record prompts leave this call out.
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev) VALUES ('Rendelő')"));
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('K01')"));
}

void setFirstStart(int value)
{
    // Updates every row of Beallitasok; -1 marks the flag as set and 0 as cleared, the two values
    // the tests compare against.
    sql(DbFile::Lumdata, QStringLiteral("UPDATE Beallitasok SET Elso_inditas = %1").arg(value));
}

// A working folder as an installed program has it after the first start:
// institution record, settings rows, a doctor and a unit.
void settle(int attunes)
{
    storeInstitution();
    setFirstStart(0);
    // Attunes -1 turns transparency on and 0 turns it off, the same mapping that
    // transparencyOption checks through attunesBe.
    sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EGYEBPAR (Attunes) VALUES (%1)").arg(attunes));
}

int firstStartFlag()
{
    // Reads the flag from the first row that comes back; a null result becomes 0 through toInt.
    return lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT Elso_inditas FROM Beallitasok")).toInt();
}

bool centred(QWidget *w)
{
    // Compares the outer frame with the whole screen geometry, not the available area, which is
    // what the main window's centring is measured against.
    const QRect area = w->screen()->geometry();
    const QRect outer = w->frameGeometry();
    // Allows one pixel of difference on each axis, so rounding an odd width or height when
    // centring still passes.
    return qAbs(outer.center().x() - area.center().x()) <= 1 && qAbs(outer.center().y() - area.center().y()) <= 1;
}

// The opacity, about 0.588, that a dimming child window leaves on the main window; QCOMPARE on
// doubles uses a fuzzy comparison, so rounding in the setter still matches.
constexpr double kDimmed = 150.0 / 255.0;

} // namespace

// Each private slot is a test function; QtTest calls init before and cleanup after each one, and
// after each data row of data-driven tests.
class TestLumindul : public QObject {
    Q_OBJECT
private slots:
    void init() { registerFakes(); }
    void cleanup()
    {
        // Only FakeWindow instances are deleted here; the main windows live on the test's stack
        // and are destroyed when it returns, so deleting them here would free them twice.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (dynamic_cast<FakeWindow *>(w))
                delete w;
        unregisterFakes();
        // runActivation sets the global transparency flag, and it would otherwise carry over into
        // the next test.
        lum::shell::setAttunesBe(false);
    }

    void loadSizesCentresAndTitles()
    {
        lum::test::WorkFolder folder;
        lumindul w;
        // Only the first 32 characters are compared, so anything the title carries after the
        // version prefix is not tested.
        QCOMPARE(w.windowTitle().left(32), QStringLiteral("Lumaren Járóbeteg program v2.25 "));
        // The expected outer size is given in twips, 10580 by 8655, and converted to pixels with
        // the same helper the window uses.
        QCOMPARE(w.frameGeometry().width(), lum::screen::twipsToPixelsX(10580));
        QCOMPARE(w.frameGeometry().height(), lum::screen::twipsToPixelsY(8655));
        QVERIFY(centred(&w));
        w.show(); // with its frame, the outer size stays
        QCOMPARE(w.frameGeometry().width(), lum::screen::twipsToPixelsX(10580));
        QCOMPARE(w.frameGeometry().height(), lum::screen::twipsToPixelsY(8655));
        QVERIFY(centred(&w));
    }

    void formatCheck_data()
    {
        // The column list of a recreated Tranzakciok table, and whether the format warning should
        // appear.
        QTest::addColumn<QString>("columns");
        QTest::addColumn<bool>("warned");
        QTest::newRow("TAJ in the middle") << "Datum, Kod, TAJ, Adatlap" << false;
        QTest::newRow("TAJ last") << "Kod, Adatlap, TAJ" << false;
        // Only the exact upper-case name TAJ satisfies the check; a lower-case taj column still
        // counts as the old format.
        QTest::newRow("only lower case taj") << "Kod, taj" << true;
        QTest::newRow("no TAJ at all") << "Kod, Adatlap" << true;
    }
    void formatCheck()
    {
        QFETCH(QString, columns);
        QFETCH(bool, warned);
        lum::test::WorkFolder folder;
        // The shipped table is dropped and rebuilt with only the given columns, so the check sees
        // exactly this column list.
        sql(DbFile::Biztell, QStringLiteral("DROP TABLE Tranzakciok"));
        sql(DbFile::Biztell, QStringLiteral("CREATE TABLE Tranzakciok (%1)").arg(columns));
        // Script records the message boxes the window raises and gives back scripted answers;
        // shown(), last() and texts() are what the assertions read.
        lum::ui::Script script;
        lumindul w;
        // The check returns true in both cases: an old format only warns and disables items, it
        // does not stop the program.
        QVERIFY(w.VerzioEllenorzesek());
        QVERIFY(!w.programEnded());
        QCOMPARE(script.shown().size(), warned ? 1 : 0);
        // With the warning, these three data-handling items are disabled; stati stays enabled in
        // both cases.
        for (const char *name : {"adkez", "leval", "osszemasol"})
            QCOMPARE(w.item(QString::fromLatin1(name))->isEnabled(), !warned);
        QVERIFY(w.item(QStringLiteral("stati"))->isEnabled());
        if (warned) {
            QCOMPARE(script.last().style, lum::ui::OkOnly | lum::ui::Exclamation);
            QCOMPARE(script.last().title, lum::ui::kProgramTitle);
            QVERIFY(script.last().text.startsWith(
                QStringLiteral("Az Ön adatbázis formátuma a 2.21-es verziónak nem felel meg")));
            QVERIFY(script.last().text.contains(
                QStringLiteral("lezajlik.\r\nA konvertálás megkezdéséhez a Szerviz "
                               "tevékenységek->Konvertálás->Vondara 2.21-re menüpontot kell elindítani!")));
        }
    }

    void formatCheckWithoutBiztellEndsTheProgram()
    {
        lum::test::WorkFolder folder;
        // Closes every open connection first, so no handle keeps Biztell.mdb open while the file
        // is removed.
        lum::data::closeAll();
        QVERIFY(QFile::remove(folder.file(QStringLiteral("Biztell.mdb"))));
        lum::ui::Script script;
        lumindul w;
        // A missing file makes the check return false and end the program, after a single Critical
        // message that names the file.
        QVERIFY(!w.VerzioEllenorzesek());
        QVERIFY(w.programEnded());
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Nem található a Biztell.mdb állomány!")});
        QCOMPARE(script.last().style, int(lum::ui::Critical));
    }

    void formatCheckWithoutTheTableIsSilent()
    {
        lum::test::WorkFolder folder;
        // With no Tranzakciok table at all there is nothing to check: no message appears and the
        // items stay enabled.
        sql(DbFile::Biztell, QStringLiteral("DROP TABLE Tranzakciok"));
        lum::ui::Script script;
        lumindul w;
        QVERIFY(w.VerzioEllenorzesek());
        QVERIFY(script.shown().isEmpty());
        QVERIFY(w.item(QStringLiteral("adkez"))->isEnabled());
    }

    void transparencyOption_data()
    {
        QTest::addColumn<QString>("row");
        // An empty row string means no EGYEBPAR row is inserted; the expected result for that case
        // is transparency on.
        QTest::addColumn<bool>("on");
        QTest::newRow("no row: on") << QString() << true;
        QTest::newRow("Yes") << "-1" << true;
        QTest::newRow("No") << "0" << false;
    }
    void transparencyOption()
    {
        QFETCH(QString, row);
        QFETCH(bool, on);
        lum::test::WorkFolder folder;
        storeInstitution();
        // The institution record is stored and the flag cleared, so the activation asks nothing
        // and the test sees only the effect of the transparency option.
        setFirstStart(0);
        if (!row.isEmpty())
            sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EGYEBPAR (Attunes) VALUES (%1)").arg(row));
        lum::ui::Script script;
        lumindul w;
        w.setWindowOpacity(0.5); // as a child window left it
        w.runActivation();
        // attunesBe reads the global flag that runActivation sets from the EGYEBPAR row.
        QCOMPARE(lum::shell::attunesBe(), on);
        // On: back to full opacity; off: the window is left as it is.
        QVERIFY(qAbs(w.windowOpacity() - (on ? 1.0 : 0.5)) < 0.01);
        QVERIFY(script.shown().isEmpty());
    }

    void activationShowsDateAndTimeAndCentresAgain()
    {
        lum::test::WorkFolder folder;
        // settle(0) supplies the institution record, the workstation identifier and a cleared
        // flag, so this activation has nothing to warn about.
        settle(0);
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(8, 5, 9)));
        lumindul w;
        // Moved away from the centre first, so the centred check proves that the activation
        // centred the window again.
        w.move(3, 7);
        w.runActivation();
        // The fixed clock 2026-03-04 08:05:09 has to appear as "2026.03.04." in the date field and
        // "08:05:09" in the time field.
        QCOMPARE(w.findChild<lum::ui::MaskedEdit *>(QStringLiteral("MaskEdBox5"))->maskText(),
                 QStringLiteral("2026.03.04."));
        QCOMPARE(w.findChild<lum::ui::MaskedEdit *>(QStringLiteral("MaskEdBox6"))->maskText(),
                 QStringLiteral("08:05:09"));
        QVERIFY(centred(&w));
        // With nothing to warn about, the warning list stays hidden.
        QVERIFY(!w.warningList()->isVisibleTo(&w));
    }

    // The checks run when the window becomes active, also when the user comes
    // back to it from another program (every other window's activation rule
    // does not then).
    void activationRunsWhenTheWindowBecomesActive()
    {
        lum::test::WorkFolder folder;
        settle(0);
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 0, 0)));
        lum::ui::Script script;
        lumindul w;
        w.show();
        w.activateWindow();
        // The checks run from the activation event, so the test waits for the window system to
        // make the window active and then polls with QTRY.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(w.findChild<lum::ui::MaskedEdit *>(QStringLiteral("MaskEdBox5"))->maskText(),
                     QStringLiteral("2026.05.06."));

        // The clock is moved forward 20 minutes; a new time in the field can only come from a
        // second activation.
        clock.set(QDateTime(QDate(2026, 5, 6), QTime(7, 20, 0)));
        // Both helpers return false when the window system refuses the switch, and the test fails
        // then.
        QVERIFY(lum::test::useAnotherProgram());
        QVERIFY(lum::test::clickInto(&w));
        QCOMPARE(w.findChild<lum::ui::MaskedEdit *>(QStringLiteral("MaskEdBox6"))->maskText(),
                 QStringLiteral("07:20:00"));
    }

    void returningFromAMessageBoxIsNoActivation()
    {
        lum::test::WorkFolder folder;
        settle(0);
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 0, 0)));
        lumindul w;
        auto *date = w.findChild<lum::ui::MaskedEdit *>(QStringLiteral("MaskEdBox5"));
        w.show();
        w.activateWindow();
        // The first activation writes the date of the first fixed clock.
        QTRY_COMPARE(date->maskText(), QStringLiteral("2026.05.06."));

        // The clock moves on a day; if the activation ran again, the date field would change to
        // 2026.05.07.
        clock.set(QDateTime(QDate(2026, 5, 7), QTime(7, 0, 0)));
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"));
        box->show();
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        // The box is deleted rather than closed, so focus goes back to the main window straight
        // from this program's own box.
        delete box;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // A short wait lets any queued activation handling run before the unchanged date is
        // checked.
        QTest::qWait(20);
        QCOMPARE(date->maskText(), QStringLiteral("2026.05.06.")); // not run again

        // Coming back from another window is an activation.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Polls until the rerun activation has written the new day.
        QTRY_COMPARE(date->maskText(), QStringLiteral("2026.05.07."));
    }

    void secondCopyEndsWhateverTheAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << int(lum::ui::Yes);
        QTest::newRow("No") << int(lum::ui::No);
    }
    void secondCopyEndsWhateverTheAnswer()
    {
        QFETCH(int, answer);
        lum::test::WorkFolder folder;
        // The flag is set to -1 so the last check can see that the second-copy path leaves it
        // untouched.
        setFirstStart(-1);
        lum::ui::Script script;
        script.answer(answer);
        lumindul w;
        // Marks the window as a second copy before the activation runs.
        w.setAnotherInstanceRunning(true);
        w.runActivation();
        // The program ends whether the answer is Yes or No.
        QVERIFY(w.programEnded());
        QCOMPARE(script.shown().size(), 1); // nothing after it: no institution question
        QCOMPARE(script.last().text, QStringLiteral("A program már fut egy példányban!"));
        QCOMPARE(script.last().title, QStringLiteral("Figyelmeztetés"));
        // The only message is a Yes/No question with the Critical icon and the warning title.
        QCOMPARE(script.last().style, lum::ui::YesNo | lum::ui::Critical);
        QCOMPARE(firstStartFlag(), -1);
    }

    void institutionMissingAndYesOpensTheInstitutionWindow()
    {
        lum::test::WorkFolder folder;
        // Neither storeInstitution nor an EGYEBPAR row: the institution question comes first and
        // transparency comes out on.
        setFirstStart(0);
        lum::ui::Script script;
        script.answer(lum::ui::Yes);
        lumindul w;
        // Opacity is set to full beforehand, so the check further down shows that opening the
        // institution window does not dim the main window, although transparency is on.
        w.setWindowOpacity(1.0);
        w.runActivation(); // EGYEBPAR without a row: transparency on
        QVERIFY(lum::shell::attunesBe());
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("Az intézeti adatok nincsenek kitöltve!Kívánja most kitölteni?")});
        QCOMPARE(script.last().style, lum::ui::YesNo | lum::ui::Question);
        QWidget *intad = lum::shell::loadedWindow(QStringLiteral("intad"));
        QVERIFY(intad && intad->isVisible());
        // The opened child disables the main window until it closes.
        QVERIFY(!w.isEnabled());
        QCOMPARE(w.windowOpacity(), 1.0); // not dimmed here
        QCOMPARE(w.warningList()->count(), 1);
        // After a Yes the warning line has no hint of where to fill the data in; after a No it
        // does, as institutionMissingAndNoDisablesSevenItems shows.
        QCOMPARE(w.warningList()->item(0)->text(), QStringLiteral("Az intézeti adatok nincsenek kitöltve!"));
        QVERIFY(w.warningList()->isVisibleTo(&w) && w.warningHeading()->isVisibleTo(&w));

        // The record stored, the window closed: the next activation asks nothing.
        storeInstitution();
        intad->close();
        // Lets the close handling that re-enables the main window run before the check.
        QCoreApplication::processEvents();
        QVERIFY(w.isEnabled());
        // Clears the recorded messages, so the emptiness check covers only the second activation.
        script.clear();
        w.runActivation();
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(w.warningList()->count(), 0);
        QVERIFY(!w.warningList()->isVisibleTo(&w) && !w.warningHeading()->isVisibleTo(&w));
    }

    // With the institution record there, a missing workstation identifier is
    // asked for the same way: Yes opens its window; No leaves a warning line
    // and is not asked again in the run; once stored, nothing is said.
    void workstationIsAskedForAfterTheInstitution()
    {
        lum::test::WorkFolder folder;
        setFirstStart(0);
        // Stores the institution but no workstation row, so the workstation question is the only
        // one left.
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO intezet (Int_nev) VALUES ('Rendelő')"));
        lum::ui::Script script;
        script.answer(lum::ui::Yes);
        lumindul w;
        w.runActivation();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("A gépazonosító nincs kitöltve! Kívánja most kitölteni?")});
        QCOMPARE(script.last().style, lum::ui::YesNo | lum::ui::Question);
        QWidget *gepazon = lum::shell::loadedWindow(QStringLiteral("gepazonform"));
        QVERIFY(gepazon && gepazon->isVisible());
        QVERIFY(!w.isEnabled());
        gepazon->close();
        QCoreApplication::processEvents();
        QVERIFY(w.isEnabled());

        script.clear();
        // A No this time: one message, and a warning line that says where the identifier can be
        // entered.
        script.answer(lum::ui::No);
        w.runActivation();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(w.warningList()->count(), 1);
        QCOMPARE(w.warningList()->item(0)->text(),
                 QStringLiteral("A gépazonosító nincs kitöltve! Kitöltés: Szerviz tevékenységek->Gépazonosító"));
        // Unlike a Yes, a No opens no window, so the main window stays enabled.
        QVERIFY(w.isEnabled());
        script.clear();
        // In the same run the workstation question is not asked again, yet the warning line stays.
        w.runActivation();
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(w.warningList()->count(), 1);

        // Once the identifier is stored, the next activation clears the warning list.
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('K01')"));
        w.runActivation();
        QCOMPARE(w.warningList()->count(), 0);
    }

    void institutionYesWithoutTheWindowLeavesTheMainWindowUsable()
    {
        lum::test::WorkFolder folder;
        // Without any registered windows, a Yes has nothing to open, so the main window must not
        // be left disabled.
        unregisterFakes();
        setFirstStart(0);
        lum::ui::Script script;
        script.answer(lum::ui::Yes);
        lumindul w;
        w.runActivation();
        QVERIFY(w.isEnabled());
        // The institution warning is still listed even though no window opened.
        QCOMPARE(w.warningList()->count(), 1);
    }

    void institutionMissingAndNoDisablesSevenItems()
    {
        lum::test::WorkFolder folder;
        setFirstStart(0);
        lum::ui::Script script;
        // The answers are used in order: No for this activation, Yes for the repeat further down.
        script.answer(lum::ui::No).answer(lum::ui::Yes);
        lumindul w;
        w.runActivation();
        QCOMPARE(w.warningList()->count(), 1);
        QCOMPARE(w.warningList()->item(0)->text(),
                 QStringLiteral("Az intézeti adatok nincsenek kitöltve! Kitöltés: Szerviz tevékenységek->Intézmény"));
        // The seven items that a No disables; betforg is expected to stay enabled.
        const QStringList disabled = {QStringLiteral("adkez"),   QStringLiteral("stati"),    QStringLiteral("leval"),
                                      QStringLiteral("szerviz"), QStringLiteral("napiment"), QStringLiteral("nevj"),
                                      QStringLiteral("kil")};
        for (const QString &name : disabled)
            QVERIFY2(!w.item(name)->isEnabled(), qPrintable(name));
        QVERIFY(w.item(QStringLiteral("betforg"))->isEnabled());
        QVERIFY(w.isEnabled());

        // Asked again at the next activation; a Yes there enables nothing.
        w.runActivation();
        // Two messages in total: the question is asked at each activation while the record is
        // missing.
        QCOMPARE(script.shown().size(), 2);
        for (const QString &name : disabled)
            QVERIFY(!w.item(name)->isEnabled());

        // The toolbar and the labels still work.
        lum::shell::loadedWindow(QStringLiteral("intad"))->close();
        QCoreApplication::processEvents();
        // Toolbar button 2 opens the same window as the admod item, modindulForm, although adkez
        // is disabled.
        w.toolbarButton(2)->trigger();
        QVERIFY(lum::shell::loadedWindow(QStringLiteral("modindulForm")));
        QVERIFY(!w.isEnabled());
    }

    // Each empty code table that a new installation must fill is named, in
    // this order, and the flag is cleared either way; later activations of
    // the same run name the tables still empty (a first start usually opens
    // the institution window over the list), a new run none.
    void firstStartWarnsOnceAndClearsTheFlag_data()
    {
        // Expected warning lines, one per empty code table; each says where its table is filled
        // in.
        const QString doctors = QStringLiteral(
            "Orvoskódok nincsenek kitöltve! Kitöltés: Szerviz tevékenységek->Adatbázisok karbantartása->Orvoskódok");
        const QString units = QStringLiteral("Szakrendelő kódok nincsenek kitöltve! Kitöltés: Szerviz tevékenységek->"
                                             "Adatbázisok karbantartása->Szakrendelő kódszótár");
        // The code lists cannot be typed in: the warning says where they come from.
        const QString interventions = QStringLiteral("Beavatkozás kódok nincsenek kitöltve! Betöltés: Frissítés, majd "
                                                     "az Upgrade mappából a beav.mdb a munkakönyvtárba");
        const QString diagnoses = QStringLiteral("Diagnózis kódok nincsenek kitöltve! Betöltés: Frissítés, majd az "
                                                 "Upgrade mappából a diagnos.mdb a munkakönyvtárba");
        // filled lists the tables that get a row; warnings lists the lines expected, in list
        // order.
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("fresh installation") << QStringList() << QStringList{doctors, units, interventions, diagnoses};
        QTest::newRow("only the code lists missing")
            << QStringList{"ORVOSOK", "SZAKREND"} << QStringList{interventions, diagnoses};
        QTest::newRow("only diagnoses missing") << QStringList{"ORVOSOK", "SZAKREND", "BEAV"} << QStringList{diagnoses};
        // Filling only the code lists leaves the two typed-in tables to be named, doctors first.
        QTest::newRow("code lists only") << QStringList{"BEAV", "DIAGNOS"} << QStringList{doctors, units};
        QTest::newRow("everything filled") << QStringList{"ORVOSOK", "SZAKREND", "BEAV", "DIAGNOS"} << QStringList();
    }
    void firstStartWarnsOnceAndClearsTheFlag()
    {
        QFETCH(QStringList, filled);
        QFETCH(QStringList, warnings);
        lum::test::WorkFolder folder;
        // The institution and workstation rows are stored, so no question is asked and only
        // code-table warnings appear.
        storeInstitution();
        setFirstStart(-1);
        // Each table gets one row in its own database file: ORVOSOK and SZAKREND in Lummod, BEAV
        // in Beav, DIAGNOS in Diagnos.
        if (filled.contains(u"ORVOSOK"))
            sql(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Dr. Kovács')"));
        if (filled.contains(u"SZAKREND"))
            sql(DbFile::Lummod,
                QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV) VALUES ('010000001', 'Belgyógyászat')"));
        if (filled.contains(u"BEAV"))
            sql(DbFile::Beav,
                QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('11111', 'Vizsgálat', 100)"));
        if (filled.contains(u"DIAGNOS"))
            sql(DbFile::Diagnos,
                QStringLiteral("INSERT INTO DIAGNOS (D_KOD, D_NEV) VALUES ('I10H0', 'Magasvérnyomás')"));
        lum::ui::Script script;
        lumindul w;
        w.runActivation();
        QStringList shown;
        for (int i = 0; i < w.warningList()->count(); ++i)
            shown << w.warningList()->item(i)->text();
        QCOMPARE(shown, warnings);
        // The heading shows only when there is at least one warning, but its text is set in every
        // case.
        QCOMPARE(w.warningHeading()->isVisibleTo(&w), !warnings.isEmpty());
        QCOMPARE(w.warningHeading()->text(), QStringLiteral(" ! Első indítás utáni figyelmeztetések:"));
        // The flag is cleared after the first activation even when warnings remain.
        QCOMPARE(firstStartFlag(), 0);

        // A second activation in the same run names the same tables again.
        w.runActivation();
        QStringList again;
        for (int i = 0; i < w.warningList()->count(); ++i)
            again << w.warningList()->item(i)->text();
        QCOMPARE(again, warnings);
        if (!filled.contains(u"ORVOSOK")) {
            sql(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Dr. Kovács')"));
            // With one doctor stored, the list loses exactly one line; a fresh installation goes
            // from 4 lines to 3.
            w.runActivation();
            QCOMPARE(w.warningList()->count(), warnings.size() - 1); // the doctors are there now
        }

        // A new main window on the same folder stands for the next run: the flag is already 0, so
        // no code table is named.
        lumindul next;
        next.runActivation();
        QCOMPARE(next.warningList()->count(), 0);
        QVERIFY(!next.warningHeading()->isVisibleTo(&next));
        // No message box appeared in any of the activations, because the institution and
        // workstation rows were present.
        QVERIFY(script.shown().isEmpty());
    }

    // A first start with no institution record: the institution window opens
    // over the main window, and once it has closed the main window still
    // names the empty code tables.
    void firstStartWarningsOutlastTheInstitutionWindow()
    {
        lum::test::WorkFolder folder;
        setFirstStart(-1);
        lum::ui::Script script;
        // This Yes opens the institution window over the list.
        script.answer(lum::ui::Yes); // fill the institution data now
        lumindul w;
        w.show();
        w.runActivation();
        QWidget *intad = lum::shell::loadedWindow(QStringLiteral("intad"));
        QVERIFY(intad);
        // Five lines: the institution warning plus the four empty code tables.
        QCOMPARE(w.warningList()->count(), 5);
        storeInstitution();
        intad->close();
        QCoreApplication::processEvents();
        w.runActivation();
        QStringList shown;
        for (int i = 0; i < w.warningList()->count(); ++i)
            shown << w.warningList()->item(i)->text();
        // With the institution stored, the next activation leaves the four code-table lines,
        // doctors first.
        QCOMPARE(shown.size(), 4);
        QVERIFY(shown.first().startsWith(QStringLiteral("Orvoskódok nincsenek kitöltve!")));
        QVERIFY(w.warningList()->isVisibleTo(&w));
    }

    // Every first-start warning is shown whole: one longer than the list is
    // wide goes on to a second line instead of ending in "...".
    void warningsAreShownWhole()
    {
        lum::test::WorkFolder folder;
        setFirstStart(-1);
        lum::ui::Script script;
        // A No adds the institution line, giving five lines of different lengths.
        script.answer(lum::ui::No); // the institution warning too
        lumindul w;
        w.show();
        w.runActivation();
        QCOMPARE(w.List1->count(), 5);
        // Lets the layout run, so the item rectangles and viewport size are final before they are
        // measured.
        QCoreApplication::processEvents();
        const int room = w.List1->viewport()->width();
        const int line = w.List1->fontMetrics().lineSpacing();
        int below = 0;
        for (int i = 0; i < w.List1->count(); ++i) {
            QListWidgetItem *item = w.List1->item(i);
            const QRect r = w.List1->visualItemRect(item);
            const int width = w.List1->fontMetrics().horizontalAdvance(item->text());
            // The number of lines each text needs, rounded up; a text 700 pixels wide in a
            // 300-pixel viewport needs (700 + 299) / 300 = 3 lines, and its row must then be at
            // least 3 line spacings tall.
            const int lines = (width + room - 1) / room;
            QVERIFY2(r.height() >= lines * line, qPrintable(item->text()));
            // Keeps the lowest item edge, which is then checked against the viewport height.
            below = std::max(below, r.bottom());
        }
        // The whole list fits without scrolling.
        QVERIFY(below <= w.List1->viewport()->height());
        // cutTexts must come back empty; on failure the cut texts are printed, joined with
        // semicolons.
        QVERIFY2(lum::test::cutTexts(&w).isEmpty(), qPrintable(lum::test::cutTexts(&w).join(u';')));
    }

    void failedStepsAreReportedOnceAndKeepTheTransparency()
    {
        lum::test::WorkFolder folder;
        storeInstitution();
        // Transparency is stored as on, then every Beallitasok row is deleted, so reading the
        // first-start flag fails.
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EGYEBPAR (Attunes) VALUES (-1)"));
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM Beallitasok"));
        lum::ui::Script script;
        lumindul w;
        w.runActivation(); // Beallitasok without a row
        // The failed step gives one Critical message that names the Beallitasok table.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.last().style, int(lum::ui::Critical));
        QVERIFY(script.last().text.contains(QStringLiteral("Beallitasok")));
        w.runActivation();
        QCOMPARE(script.shown().size(), 1); // told once per run
        QVERIFY(lum::shell::attunesBe());
        // The stored Attunes value is still -1 after the failed step.
        QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT Attunes FROM EGYEBPAR")).toInt(), -1);
    }

    // A table that cannot be read is told in Hungarian with the database's
    // number, never by SQLite's English text nor the statement that failed.
    void unreadableTableShowsTheReasonNotTheStatement()
    {
        lum::test::WorkFolder folder;
        storeInstitution();
        // Renaming the table makes reading EGYEBPAR fail with SQLite's "no such table" error.
        sql(DbFile::Lumdata, QStringLiteral("ALTER TABLE EGYEBPAR RENAME TO EGYEBPAR_X"));
        lum::ui::Script script;
        lumindul w;
        w.runActivation();
        QVERIFY(!script.shown().isEmpty());
        const QString text = script.shown().first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Az egyéb paraméterek nem olvashatók! ")), qPrintable(text));
        // SQLite's generic error code 1 ends the message after the Hungarian text; the checks
        // below exclude SQLite's English wording, the SQL statement and Qt's "Unable to" driver
        // text.
        QVERIFY2(text.endsWith(QStringLiteral("Hiba történt az adatbázis használata közben! (1)")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("no such table")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("SELECT"), Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Unable to")), qPrintable(text));
    }

    // The start with lumdata.mdb held by another program: the lock is told
    // once and waited for once, not again by each check that reads the file;
    // once the other program has let go, the next activation runs every
    // check, the first start's included.
    void lockAtTheStartIsToldOnce()
    {
        // The test is skipped when the sqlite3 command-line tool needed to hold the lock is not
        // found.
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder; // a new installation: no institution record, the first start's flag set
        lum::data::closeAll();        // a new session: no file opened yet
        lum::ui::Script script;
        lumindul w;
        {
            // The other process holds lumdata.mdb locked for as long as this object exists; the
            // lock goes when the block ends.
            lum::test::LockingProcess other(folder.file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other.isLocked());
            // Counts the lock waits made while it exists; one wait in the whole activation is the
            // expected result.
            const lum::test::LockWaitsSeen seen;
            w.runActivation();
            QCOMPARE(seen.waits(), 1);
            // The only message is the EGYEBPAR read failure followed by the database-in-use text.
            QCOMPARE(script.texts(),
                     QStringList{QStringLiteral("Az egyéb paraméterek nem olvashatók! ") + lum::data::kInUseText});
            // No check after the lock ran, so no warning lines were added.
            QCOMPARE(w.warningList()->count(), 0);
        }
        // While the file was held, the first-start flag was not cleared.
        QVERIFY(firstStartFlag() != 0);
        script.clear();
        script.answer(lum::ui::No);
        w.runActivation();
        // With the lock gone, the next activation runs every check: the institution question
        // first, answered No.
        QCOMPARE(script.texts().value(0),
                 QStringLiteral("Az intézeti adatok nincsenek kitöltve!Kívánja most kitölteni?"));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(firstStartFlag(), 0);
        // More than one line: the institution warning and the code-table warnings of the first
        // start.
        QVERIFY(w.warningList()->count() > 1);
    }

    // A lock the activation has told is not waited for again: the next
    // activations with the file still held are over at once and say nothing,
    // and every check runs once the file is free. A lock taken again after
    // that is a new one: waited for and told once more.
    void toldLockIsNotWaitedForAgain()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder;
        settle(0);
        lum::data::closeAll();
        lum::ui::Script script;
        lumindul w;
        // The message expected whenever the activation runs into the held file.
        const QString told = QStringLiteral("Az egyéb paraméterek nem olvashatók! ") + lum::data::kInUseText;
        // Returns how long one activation took, in milliseconds.
        const auto activation = [&w] {
            QElapsedTimer took;
            took.start();
            w.runActivation();
            return took.elapsed();
        };
        {
            lum::test::LockingProcess other(folder.file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other.isLocked());
            // The first activation under the lock waits out the whole busy time-out before giving
            // up.
            QVERIFY(activation() >= lum::data::kBusyTimeoutMs);
            QCOMPARE(script.texts(), QStringList{told});
            for (int again = 0; again < 2; ++again) {
                // A wait would last the whole time-out: the lock is held throughout.
                const qint64 ms = activation();
                QVERIFY2(ms < lum::data::kBusyTimeoutMs, qPrintable(QString::number(ms)));
            }
            // Still only the first message: the later activations said nothing.
            QCOMPARE(script.texts(), QStringList{told});
        }
        // Free: every check runs (the institution record, gone meanwhile, is asked for).
        sql(DbFile::Lumdata, QStringLiteral("DELETE FROM intezet"));
        script.answer(lum::ui::No);
        activation();
        const QString question = QStringLiteral("Az intézeti adatok nincsenek kitöltve!Kívánja most kitölteni?");
        // Two messages now: the earlier lock message and the institution question.
        QCOMPARE(script.texts(), (QStringList{told, question}));

        // A lock taken after the file was free counts as new: the activation waits the full
        // time-out and shows the message a third time.
        lum::test::LockingProcess again(folder.file(QStringLiteral("lumdata.mdb")));
        QVERIFY(again.isLocked());
        QVERIFY(activation() >= lum::data::kBusyTimeoutMs);
        QCOMPARE(script.texts(), (QStringList{told, question, told}));
    }

    // A wait for a lock that the other program lets go of in time leaves the
    // close rules as they are: a window opened after it holds the main
    // window disabled, and the window system's close of the main window is
    // refused then, not kept for later.
    void waitThatSucceededKeepsTheCloseRules()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder;
        settle(0);
        lum::data::closeAll();
        // The lock waits show the wait cursor from here on; the guard below removes that sign at
        // scope exit, so later tests do not inherit it.
        lum::shell::showLockWaitsWithCursor();
        const auto noSign = qScopeGuard([] { lum::data::setLockWaitSign({}); });
        lum::ui::Script script;
        lumindul w;
        w.show();
        {
            lum::test::LockingProcess other(folder.file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other.isLocked());
            QObject inScope;
            // The timer uses inScope as its context object, so it is cancelled if the block ends
            // first and never touches the released process object; otherwise it frees the file
            // after 600 ms.
            QTimer::singleShot(600, &inScope, [&] { other.release(); });
            // This activation blocks inside the wait until the timer frees the file.
            w.runActivation(); // waits until the other program lets go
        }
        // A wait that ended in time gives no message.
        QVERIFY(script.shown().isEmpty());
        // Opens the Egyebparform window the way its menu item would, which disables the main
        // window.
        QVERIFY(lum::shell::openChild(lum::shell::openingForItem(QStringLiteral("egyebek"), QDate(2026, 5, 6))));
        QVERIFY(!w.isEnabled());
        // Gives the window system time to show the child before the close is sent.
        QTest::qWait(200);

        QCloseEvent close; // the close box, as the window system sends it
        // The close event goes to the QWindow, as it does when the close box is pressed.
        QCoreApplication::sendEvent(w.windowHandle(), &close);
        // Closes every visible child; the main window is enabled again, and the earlier close must
        // not come back into effect now.
        for (QWidget *other : QApplication::topLevelWidgets())
            if (dynamic_cast<FakeWindow *>(other) && other->isVisible())
                other->close();
        QTest::qWait(100);
        QVERIFY(w.isEnabled());
        QVERIFY2(!w.programEnded(), "a close refused under a window was carried out later");
    }

    // While a statement waits for another program's lock the pointer is the
    // wait cursor; it is back once the wait is over.
    void lockWaitShowsTheWaitCursor()
    {
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::test::WorkFolder folder;
        lum::shell::showLockWaitsWithCursor();
        const auto noSign = qScopeGuard([] { lum::data::setLockWaitSign({}); });
        // Opens the connection before the lock is taken, so the wait happens inside the scalar
        // call below.
        lum::data::db(DbFile::Lumdata);
        std::optional<Qt::CursorShape> during;
        {
            lum::test::LockingProcess other(folder.file(QStringLiteral("lumdata.mdb")));
            QVERIFY(other.isLocked());
            QObject inScope;
            // Runs while the statement is waiting: it reads the override cursor first and only
            // then frees the file.
            QTimer::singleShot(600, &inScope, [&] {
                if (const QCursor *cursor = QGuiApplication::overrideCursor())
                    during = cursor->shape();
                other.release();
            });
            // The statement returns once the file is free; the fresh folder has one settings row.
            QCOMPARE(lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM Beallitasok")).toInt(), 1);
        }
        QCOMPARE(during, std::optional<Qt::CursorShape>(Qt::WaitCursor));
        // The cursor is restored after the wait; QTRY polls in case that happens through the event
        // loop.
        QTRY_VERIFY(!QGuiApplication::overrideCursor());
    }

    void missingCodeTableFileKeepsTheFirstStartFlag_data()
    {
        // Name of the code-table database file that is removed before the start.
        QTest::addColumn<QString>("file");
        QTest::newRow("lummod") << QStringLiteral("lummod.mdb");
        QTest::newRow("beav") << QStringLiteral("beav.mdb");
        QTest::newRow("diagnos") << QStringLiteral("diagnos.mdb");
    }
    void missingCodeTableFileKeepsTheFirstStartFlag()
    {
        QFETCH(QString, file);
        lum::test::WorkFolder folder;
        storeInstitution();
        setFirstStart(-1);
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EGYEBPAR (Attunes) VALUES (-1)"));
        // Closes every connection, so the file can be removed and the next read has to open it
        // again.
        lum::data::closeAll();
        QVERIFY(QFile::remove(folder.file(file)));
        lum::ui::Script script;
        lumindul w;
        w.runActivation();
        // One message that names the missing file.
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.last().text.contains(file));
        // The flag stays set, so the warnings can be given at a later start; transparency is still
        // read correctly.
        QCOMPARE(firstStartFlag(), -1);
        QVERIFY(lum::shell::attunesBe());
        QCOMPARE(w.warningList()->count(), 0);
    }

    void menuTreeCaptions()
    {
        lum::test::WorkFolder folder;
        lumindul w;
        // Object names paired with their exact captions, including trailing spaces and &
        // accelerator marks.
        const QList<QPair<QString, QString>> captions = {
            {QStringLiteral("adkez"), QStringLiteral("&Adatkezelés")},
            {QStringLiteral("szerviz"), QStringLiteral("Szer&viz tevékenységek")},
            {QStringLiteral("konvmenu"), QStringLiteral("Konvertálás ")},
            {QStringLiteral("kizartmenu"), QStringLiteral("Együtt nem jelenthető beav. kódok ")},
            {QStringLiteral("javjel"), QStringLiteral("Javított jelentes")},
            {QStringLiteral("napiment"), QStringLiteral("&Napi mentés")},
            {QStringLiteral("nevj"), QStringLiteral("Név&jegy")},
            {QStringLiteral("elljogvmenu"), QStringLiteral("Ellenőrzött joviszonyok")},
            {QStringLiteral("konvdosmenu"), QStringLiteral("DOS Lumaren Ambuláns v8.x- ről Vondara 1.x,2.x-re")},
        };
        // The structured binding splits each pair into the item name and its expected caption.
        for (const auto &[name, caption] : captions)
            QCOMPARE(w.item(name)->text(), caption);
        // The menu bar: five menus and the exit item that acts at once.
        QStringList top;
        // The menu bar's top-level actions in order; the last one, kil, has no submenu and acts
        // when clicked.
        for (QAction *a : w.menuBar()->actions())
            top << a->objectName();
        QCOMPARE(top, (QStringList{QStringLiteral("adkez"), QStringLiteral("stati"), QStringLiteral("leval"),
                                   QStringLiteral("szerviz"), QStringLiteral("sugomenu"), QStringLiteral("kil")}));
        QVERIFY(!w.item(QStringLiteral("kil"))->menu());
        for (const char *name : {"prfrissmenu", "helyremenu", "frissmenu"})
            QVERIFY(!w.item(QString::fromLatin1(name))->isEnabled());
        // The table browser's 19 items in display order with their indexes.
        QStringList names;
        QList<int> indexes;
        // Collects each submenu action's object name together with the table index the shell maps
        // it to.
        for (QAction *a : w.item(QStringLiteral("adkarb"))->menu()->actions()) {
            names << a->objectName();
            indexes << lum::shell::tableIndexOf(a->objectName());
        }
        QCOMPARE(names.size(), 19);
        QCOMPARE(names.first(), QStringLiteral("paciensmenu"));
        // Display order differs from index order in one place: paciensmenu, index 14, comes first,
        // followed by 0 to 13 and then 15 to 18.
        QCOMPARE(indexes, (QList<int>{14, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18}));
        // The toolbar's tooltips.
        QStringList tips;
        // The toolbar buttons are numbered from 1; buttons 1 to 6 are read here.
        for (int i = 1; i <= 6; ++i)
            tips << w.toolbarButton(i)->toolTip();
        QCOMPARE(tips, (QStringList{QStringLiteral("Új beteg felvétele"), QStringLiteral("Beteg módosítása"),
                                    QStringLiteral("Eredeti formátumú jelentés floppy előállítása"),
                                    QStringLiteral("Javított formátumú jelentés floppy előállítása"),
                                    QStringLiteral("Névjegy"), QStringLiteral("Kilépés")}));
    }

    void everyItemOpensItsWindowInItsMode_data()
    {
        // item is the menu item; window the window name it loads; field the label that carries the
        // mode; mode the expected value; dims whether the main window is dimmed.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("dims");
        // The table-browser items write their table index as the mode; 14 for paciensmenu matches
        // its tableIndexOf in menuTreeCaptions.
        QTest::newRow("paciensmenu") << "paciensmenu"
                                     << "karbform"
                                     << "Label9"
                                     << "14" << false;
        QTest::newRow("beavatkoz") << "beavatkoz"
                                   << "karbform"
                                   << "Label9"
                                   << "0" << false;
        QTest::newRow("elljogvmenu") << "elljogvmenu"
                                     << "karbform"
                                     << "Label9"
                                     << "18" << false;
        QTest::newRow("betforg") << "betforg"
                                 << "statisztForm"
                                 << "Label1"
                                 << "1" << true;
        QTest::newRow("haviossz") << "haviossz"
                                  << "statisztForm"
                                  << "Label1"
                                  << "3" << true;
        QTest::newRow("vizdijstatmenu") << "vizdijstatmenu"
                                        << "statisztForm"
                                        << "Label1"
                                        << "8" << true;
        QTest::newRow("er") << "er"
                            << "levForm"
                            << "Label1"
                            << "0" << true;
        QTest::newRow("jav") << "jav"
                             << "levForm"
                             << "Label1"
                             << "1" << true;
        QTest::newRow("eujel") << "eujel"
                               << "levForm"
                               << "Label1"
                               << "E" << true;
        // The same mode values 0 and 1 appear for levForm and Levform_tappenz; the window name
        // tells the two apart.
        QTest::newRow("hetjel") << "hetjel"
                                << "Levform_tappenz"
                                << "Label1"
                                << "0" << true;
        QTest::newRow("javjel") << "javjel"
                                << "Levform_tappenz"
                                << "Label1"
                                << "1" << true;
        QTest::newRow("osszfloppmenu") << "osszfloppmenu"
                                       << "OsszeMasolasForm"
                                       << "tipus"
                                       << "FCREATE" << true;
        QTest::newRow("osszeelinditmenu") << "osszeelinditmenu"
                                          << "OsszeMasolasForm"
                                          << "tipus"
                                          << "FCOPY" << true;
        QTest::newRow("napiment") << "napiment"
                                  << "OsszeMasolasForm"
                                  << "tipus"
                                  << "NAPIMENT" << true;
        QTest::newRow("konvdosmenu") << "konvdosmenu"
                                     << "KonvForm"
                                     << "tipus"
                                     << "1" << true;
        QTest::newRow("konv11menu") << "konv11menu"
                                    << "KonvForm"
                                    << "tipus"
                                    << "2" << true;
        // Rows with an empty field have no mode to check; only the window, the disabling and the
        // dimming are tested.
        QTest::newRow("admod") << "admod"
                               << "modindulForm"
                               << ""
                               << "" << true;
        QTest::newRow("int") << "int"
                             << "intad"
                             << ""
                             << "" << true;
        QTest::newRow("egyebek") << "egyebek"
                                 << "Egyebparform"
                                 << ""
                                 << "" << true;
        QTest::newRow("gepazon") << "gepazon"
                                 << "gepazonform"
                                 << ""
                                 << "" << true;
        QTest::newRow("flmen") << "flmen"
                               << "flujForm"
                               << ""
                               << "" << true;
        QTest::newRow("prfrissmenu") << "prfrissmenu"
                                     << "FrissitForm"
                                     << ""
                                     << "" << true;
        QTest::newRow("nevj") << "nevj"
                              << "frmAbout"
                              << ""
                              << "" << true;
    }
    void everyItemOpensItsWindowInItsMode()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, mode);
        QFETCH(bool, dims);
        lum::test::WorkFolder folder;
        // settle(-1) turns transparency on, so the rows can show which windows dim and which do
        // not.
        settle(-1);
        lumindul w;
        w.runActivation();
        QVERIFY(lum::shell::attunesBe());
        w.runItem(item);
        QWidget *child = lum::shell::loadedWindow(window);
        QVERIFY(child);
        QVERIFY(child->isVisible());
        // Each child is a top-level window, with no parent widget.
        QVERIFY(child->parent() == nullptr);
        QVERIFY(!w.isEnabled());
        // Dimmed rows expect kDimmed; the karbform rows expect full opacity even with transparency
        // on.
        QCOMPARE(w.windowOpacity(), dims ? kDimmed : 1.0);
        if (!field.isEmpty()) {
            QCOMPARE(lum::shell::modeOf(child, field), mode);
            auto *fake = dynamic_cast<FakeWindow *>(child);
            QVERIFY(fake);
            QCOMPARE(fake->modeAtShow, QString()); // written after showing
        }
        // Closing re-enables the main window; its activation makes it opaque again.
        child->close();
        QCoreApplication::processEvents();
        // Closing the child also unloads it: the shell no longer reports it as loaded.
        QVERIFY(!lum::shell::loadedWindow(window));
        QVERIFY(w.isEnabled());
        w.runActivation();
        QCOMPARE(w.windowOpacity(), 1.0);
    }

    void transparencyOffNeverDims()
    {
        lum::test::WorkFolder folder;
        // settle(0) turns transparency off.
        settle(0);
        lumindul w;
        w.runActivation();
        for (const char *item : {"betforg", "er", "napiment", "nevj"}) {
            w.runItem(QString::fromLatin1(item));
            QVERIFY(!w.isEnabled());
            QCOMPARE(w.windowOpacity(), 1.0);
            // Takes the most recently loaded window as the one this item just opened.
            const auto windows = lum::shell::loadedWindows();
            windows.last()->close();
            QCoreApplication::processEvents();
            QVERIFY(w.isEnabled());
        }
    }

    void statisticsWindowSizesAndFields()
    {
        lum::test::WorkFolder folder;
        settle(0);
        lumindul w;
        w.runItem(QStringLiteral("betforg"));
        QWidget *s = lum::shell::loadedWindow(QStringLiteral("statisztForm"));
        // The betforg opening sizes the window to 11355 by 6700 twips and centres it.
        QCOMPARE(s->frameGeometry().width(), lum::screen::twipsToPixelsX(11355));
        QCOMPARE(s->frameGeometry().height(), lum::screen::twipsToPixelsY(6700));
        QVERIFY(centred(s));
        QCOMPARE(lum::shell::controlText(s, QStringLiteral("Label4")), QStringLiteral(" Betegforgalmi napló"));
        QVERIFY(s->findChild<QWidget *>(QStringLiteral("betnaploFrame"))->isVisibleTo(s));
        QVERIFY(!s->findChild<QWidget *>(QStringLiteral("haviosszFrame"))->isVisibleTo(s));
        s->close();

        // egyktgki reuses the statistics window with a lower height of 6400 twips, mode 6 in
        // Label1, and focus on MaskEdBox5.
        w.runItem(QStringLiteral("egyktgki"));
        s = lum::shell::loadedWindow(QStringLiteral("statisztForm"));
        QCOMPARE(s->frameGeometry().height(), lum::screen::twipsToPixelsY(6400));
        QCOMPARE(lum::shell::controlText(s, QStringLiteral("Label1")), QStringLiteral("6"));
        QCOMPARE(lum::shell::controlText(s, QStringLiteral("SSPanel23")),
                 QStringLiteral("[    Mely Eü.azonosítóra kér listát?    ]"));
        QCOMPARE(lum::shell::controlText(s, QStringLiteral("SSPanel25")), QStringLiteral("TAJ:"));
        QCOMPARE(s->focusWidget() ? s->focusWidget()->objectName() : QString(), QStringLiteral("MaskEdBox5"));
        s->close();

        w.runItem(QStringLiteral("lumlist"));
        s = lum::shell::loadedWindow(QStringLiteral("statisztForm"));
        // The lumlist opening puts the report name into the title and its own question into
        // SSPanel6.
        QCOMPARE(s->windowTitle(), QStringLiteral("Statisztikák készítése - Betegforgalmi napló"));
        QCOMPARE(lum::shell::controlText(s, QStringLiteral("SSPanel6")), QStringLiteral("Mely beküldőkre kér listát?"));
        s->close();
    }

    void reportCaptionSuffixOncePerOpening()
    {
        lum::test::WorkFolder folder;
        settle(0);
        lumindul w;
        // Opened twice: each opening makes a new window, so the title carries the suffix only
        // once.
        for (int i = 0; i < 2; ++i) {
            w.runItem(QStringLiteral("jav"));
            QWidget *lev = lum::shell::loadedWindow(QStringLiteral("levForm"));
            QCOMPARE(lev->windowTitle(), QStringLiteral("Design caption - Javítás"));
            lev->close();
            QCoreApplication::processEvents();
        }
        w.runItem(QStringLiteral("eujel"));
        QWidget *lev = lum::shell::loadedWindow(QStringLiteral("levForm"));
        QCOMPARE(lev->windowTitle(), QStringLiteral("Design caption - EU jelentés"));
        // The EU report hides SSPanel2 and MaskEdBox2.
        QVERIFY(!lev->findChild<QWidget *>(QStringLiteral("SSPanel2"))->isVisibleTo(lev));
        QVERIFY(!lev->findChild<QWidget *>(QStringLiteral("MaskEdBox2"))->isVisibleTo(lev));
        lev->close();
        w.runItem(QStringLiteral("javjel"));
        // This window's suffix is spelled without the accent, and the text is compared exactly.
        QCOMPARE(lum::shell::loadedWindow(QStringLiteral("Levform_tappenz"))->windowTitle(),
                 QStringLiteral("Design caption - Javitás"));
    }

    void exchangeWindowModes()
    {
        lum::test::WorkFolder folder;
        settle(0);
        // The fixed date gives the 20260109 folder name that the daily backup appends to the path.
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 1, 9), QTime(12, 0)));
        lumindul w;
        w.runItem(QStringLiteral("napiment"));
        QWidget *x = lum::shell::loadedWindow(QStringLiteral("OsszeMasolasForm"));
        QCOMPARE(x->windowTitle(), QStringLiteral("Napi mentés készítése"));
        QCOMPARE(lum::shell::controlText(x, QStringLiteral("Indit")), QStringLiteral("Napi mentés"));
        // The daily backup has no path button; its target path is built from the date.
        QVERIFY(!x->findChild<QWidget *>(QStringLiteral("UtGomb"))->isVisibleTo(x));
        QCOMPARE(lum::shell::controlText(x, QStringLiteral("utvonal")), QStringLiteral("/adat/Napimentesek/20260109"));
        x->close();

        w.runItem(QStringLiteral("osszeelinditmenu"));
        x = lum::shell::loadedWindow(QStringLiteral("OsszeMasolasForm"));
        QCOMPARE(x->windowTitle(), QStringLiteral("Összemásolás elindítása"));
        QCOMPARE(lum::shell::controlText(x, QStringLiteral("UtGomb")), QStringLiteral("Forrás útvonala..."));
        for (const char *hidden : {"Tol", "Ig", "SSPanel1", "SSPanel2"})
            QVERIFY(!x->findChild<QWidget *>(QString::fromLatin1(hidden))->isVisibleTo(x));
        // Hiding the rows above moves SSPanel3 up by 350 twips from its starting y of 200.
        QCOMPARE(x->findChild<QWidget *>(QStringLiteral("SSPanel3"))->y(), 200 - lum::screen::twipsToPixelsY(350));
        x->close();

        w.runItem(QStringLiteral("konv11menu"));
        x = lum::shell::loadedWindow(QStringLiteral("KonvForm"));
        QCOMPARE(x->windowTitle(), QStringLiteral("Konvertálás Vondara 1.x-ről 2.x-re"));
        // The converter window uses the same size as the statistics windows opened by egyktgki:
        // 11355 by 6400 twips.
        QCOMPARE(x->frameGeometry().width(), lum::screen::twipsToPixelsX(11355));
        QCOMPARE(x->frameGeometry().height(), lum::screen::twipsToPixelsY(6400));
    }

    void itemWithoutItsWindowDoesNothing()
    {
        lum::test::WorkFolder folder;
        settle(-1);
        unregisterFakes();
        lumindul w;
        w.runActivation();
        // The number of top-level widgets before the clicks; each item that finds no window must
        // leave it unchanged.
        const int before = int(QApplication::topLevelWidgets().size());
        for (const char *item : {"betforg", "er", "beavatkoz", "int", "adfelv", "admod"})
            w.runItem(QString::fromLatin1(item));
        QVERIFY(w.isEnabled());
        QCOMPARE(w.windowOpacity(), 1.0);
        QCOMPARE(int(QApplication::topLevelWidgets().size()), before);
    }

    // Every window opened from the main window stays above it (a transient
    // window of it): the window system never puts it behind the disabled
    // main window, whichever way the main window is clicked or raised.
    void childWindowsStayAboveTheMainWindow()
    {
        lum::test::WorkFolder folder;
        settle(0);
        lumindul w;
        w.show();
        w.runActivation();
        for (const char *item : {"gepazon", "beavatkoz", "betforg", "nevj"}) {
            w.runItem(QString::fromLatin1(item));
            QWidget *child = nullptr;
            // Takes the last visible top-level widget other than the main window as the child just
            // opened.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top != &w && top->isVisible())
                    child = top;
            QVERIFY2(child, item);
            QVERIFY(child->windowHandle());
            // The child's QWindow must have the main window's QWindow as its transient parent.
            QVERIFY2(child->windowHandle()->transientParent() == w.windowHandle(), item);
            // Only a secondary window is kept above its owner by the window system.
            QCOMPARE(child->windowType(), Qt::Dialog);
            child->close();
            QCoreApplication::processEvents();
            QVERIFY(w.isEnabled());
        }
    }

    // A window that cannot be created, or a new sheet whose database refuses
    // a read or a write, is reported with the database's reason; the main
    // window stays usable and nothing is left open.
    void openingFailuresShowTheDatabaseReason_data()
    {
        // item is the menu item, or "toolbar 1" for the first toolbar button; reason is text the
        // message must contain.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("reason");
        QTest::newRow("window") << QStringLiteral("egyebek") << QStringLiteral("no such table: EGYEBPAR");
        QTest::newRow("read-only new sheet") << QStringLiteral("adfelv") << lum::data::kReadOnlyText;
        QTest::newRow("toolbar new sheet") << QStringLiteral("toolbar 1") << lum::data::kReadOnlyText;
    }
    void openingFailuresShowTheDatabaseReason()
    {
        QFETCH(QString, item);
        QFETCH(QString, reason);
        lum::test::WorkFolder folder;
        settle(-1);
        // Replaces the window registered in init with a factory that throws a DbError instead of
        // building the window.
        lum::shell::registerWindow(QStringLiteral("Egyebparform"), []() -> QWidget * {
            throw lum::data::DbError(QStringLiteral("no such table: EGYEBPAR"));
        });
        // The new sheet writes first thing (it drops lines left by an
        // interrupted run); a read-only lumdata.mdb refuses that.
        lum::shell::registerOperation(QStringLiteral("Uj"), [] {
            lum::data::exec(DbFile::Lumdata, QStringLiteral("DELETE FROM EUSZOLG WHERE Azonosito = 'XYZ0000001'"));
        });
        lumindul w;
        w.runActivation();
        sql(DbFile::Lumdata, QStringLiteral("PRAGMA query_only = 1"));
        lum::ui::Script script;
        const int before = int(QApplication::topLevelWidgets().size());
        if (item == u"toolbar 1")
            w.runToolbarButton(1);
        else
            w.runItem(item);
        sql(DbFile::Lumdata, QStringLiteral("PRAGMA query_only = 0"));
        QCOMPARE(script.shown().size(), 1);
        // The message starts with the window-cannot-be-opened line and a CR LF line break,
        // followed by the reason.
        QVERIFY2(script.last().text.startsWith(QStringLiteral("Az ablak nem nyitható meg!\r\n")),
                 qPrintable(script.last().text));
        QVERIFY2(script.last().text.contains(reason), qPrintable(script.last().text));
        QCOMPARE(script.last().style, int(lum::ui::OkOnly) | int(lum::ui::Critical));
        QCOMPARE(script.last().title, QStringLiteral("Hiba"));
        QVERIFY(w.isEnabled());
        QCOMPARE(w.windowOpacity(), 1.0);
        QCoreApplication::processEvents();
        QVERIFY(!lum::shell::loadedWindow(QStringLiteral("Egyebparform")));
        // The failed opening left no top-level widget behind.
        QCOMPARE(int(QApplication::topLevelWidgets().size()), before);
    }

    void newSheetRunsTheRegisteredProcedure()
    {
        lum::test::WorkFolder folder;
        settle(-1);
        int calls = 0;
        // Counts calls to the "Uj" operation, which both the adfelv item and toolbar button 1 run.
        lum::shell::registerOperation(QStringLiteral("Uj"), [&] { ++calls; });
        lumindul w;
        w.runActivation();
        w.item(QStringLiteral("adfelv"))->trigger();
        w.toolbarButton(1)->trigger();
        QCOMPARE(calls, 2);
        QCOMPARE(w.windowOpacity(), 1.0); // the new sheet never dims the main window
    }

    void labelsAndHoverColours()
    {
        lum::test::WorkFolder folder;
        settle(0);
        lumindul w;
        w.show();
        // The menu item for the update window is disabled; the hover label further down still
        // opens it.
        QVERIFY(!w.item(QStringLiteral("prfrissmenu"))->isEnabled());
        // Reads the label's text colour from its palette.
        auto colour = [](QLabel *l) { return l->palette().color(QPalette::WindowText); };
        // Sends a synthetic mouse move at (2, 2) inside the target, without moving the real
        // pointer.
        auto moveOver = [](QWidget *target) {
            QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
        };
        const QColor white(255, 255, 255), grey(224, 224, 224);
        // The labels start white; hovering one turns it light grey.
        QCOMPARE(colour(w.hoverLabel1()), white);
        moveOver(w.hoverLabel3());
        QCOMPARE(colour(w.hoverLabel3()), grey);
        moveOver(w.hoverLabel1());
        moveOver(w.findChild<QToolBar *>(QStringLiteral("Toolbar1")));
        // Moving over the toolbar resets label 1 to white but leaves label 3 grey; only Image1
        // resets label 3.
        QCOMPARE(colour(w.hoverLabel1()), white);
        QCOMPARE(colour(w.hoverLabel3()), grey); // left as it was
        moveOver(w.findChild<QWidget *>(QStringLiteral("Image1")));
        QCOMPARE(colour(w.hoverLabel3()), white);

        // "Frissítés" opens the live update window although its menu item is disabled.
        QTest::mouseClick(w.hoverLabel3(), Qt::LeftButton);
        QVERIFY(lum::shell::loadedWindow(QStringLiteral("FrissitForm")));
        lum::shell::loadedWindow(QStringLiteral("FrissitForm"))->close();
        QCoreApplication::processEvents();
        // Hover label 1 opens frmAbout, which disables the main window until it closes.
        QTest::mouseClick(w.hoverLabel1(), Qt::LeftButton);
        QWidget *about = lum::shell::loadedWindow(QStringLiteral("frmAbout"));
        QVERIFY(about && about->isVisible());
        QVERIFY(!w.isEnabled());
        about->close();
        QCoreApplication::processEvents();
        QVERIFY(w.isEnabled());
    }

    void toolbarButtonFiveDoesNothing()
    {
        lum::test::WorkFolder folder;
        settle(0);
        lumindul w;
        // Button 5 carries the about tooltip but opens nothing, unlike hover label 1.
        w.toolbarButton(5)->trigger();
        QVERIFY(w.isEnabled());
        QVERIFY(!lum::shell::loadedWindow(QStringLiteral("frmAbout")));
    }

    void exitQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ended");
        QTest::newRow("No") << int(lum::ui::No) << false;
        QTest::newRow("Yes") << int(lum::ui::Yes) << true;
    }
    void exitQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, ended);
        lum::test::WorkFolder folder;
        settle(0);
        lum::ui::Script script;
        script.answer(answer);
        lumindul w;
        // A window loaded after the main window gets no closing handling: the
        // main window, first in load order, ends the program at once.
        FakeWindow::closings = 0;
        // Loads the window without opening it from an item, so it is a loaded window that exists
        // after the main window.
        lum::shell::loadWindow(QStringLiteral("flujForm"));
        w.item(QStringLiteral("kil"))->trigger();
        // The exit item asks one Yes/No question; only Yes ends the program.
        QCOMPARE(script.last().text, QStringLiteral("Valóban ki akar lépni?"));
        QCOMPARE(script.last().title, QStringLiteral("Kilép"));
        QCOMPARE(script.last().style, lum::ui::YesNo | lum::ui::Question);
        QCOMPARE(w.programEnded(), ended);
        // Ending the program sends no close event to the loaded window.
        QCOMPARE(FakeWindow::closings, 0);
    }

    void closingTheMainWindowEndsTheProgram()
    {
        lum::test::WorkFolder folder;
        lumindul w;
        w.show();
        // A plain close of the shown window ends the program with no question asked.
        w.close();
        QVERIFY(w.programEnded());
    }

    void converters_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("starts");
        QTest::newRow("2.21") << "konv221"
                              << "konvertal221.exe" << true;
        QTest::newRow("2.8") << "konv28menu"
                             << "konvertal28.exe" << true;
        // Same item as the first row, but the starter reports failure this time.
        QTest::newRow("2.21 missing") << "konv221"
                                      << "konvertal221.exe" << false;
    }
    void converters()
    {
        QFETCH(QString, item);
        QFETCH(QString, program);
        QFETCH(bool, starts);
        lum::test::WorkFolder folder;
        QList<lum::process::StartRequest> started;
        // Replaces starting a process: it records each request and reports success or failure as
        // the row says.
        lum::process::StarterOverride starter([&](const lum::process::StartRequest &r) {
            started << r;
            return starts;
        });
        lum::ui::Script script;
        lumindul w;
        w.item(item)->trigger();
        // One start request, for an absolute path in the application's folder, with the working
        // folder as its working directory.
        QCOMPARE(started.size(), 1);
        QVERIFY(QFileInfo(started.first().program).isAbsolute());
        QCOMPARE(QFileInfo(started.first().program).fileName(), program);
        QCOMPARE(QFileInfo(started.first().program).absolutePath(), QCoreApplication::applicationDirPath());
        QCOMPARE(started.first().workingDirectory, folder.path());
        // The program ends whether the converter started or not; a failure adds one message that
        // names the program.
        QVERIFY(w.programEnded());
        QCOMPARE(script.shown().size(), starts ? 0 : 1);
        if (!starts)
            QVERIFY(script.last().text.contains(program));
    }
};

// Generates main, creates the application object and runs every test function of TestLumindul.
QTEST_MAIN(TestLumindul)
#include "tst_lumindul.moc"
