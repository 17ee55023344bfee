// The entry window driven as a user drives it, under the offscreen platform.
#include "codes/kodlistak.h"
#include "data/database.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "platform/setupini.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QCalendarWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

using lum::data::DbFile;
using lum::sheet::lumad;
using namespace lum::test::sheet;

class TestLumad : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<lum::ui::Script> m_script;
    QPointer<lumad> m_w;

    lumad &w() { return *m_w; }

    // keyClicks for any text: characters outside ASCII go as key events with
    // their text, as a keyboard layout would send them.
    static void keys(QWidget *target, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(target, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void open()
    {
        m_w = lum::sheet::openNewSheet();
        QVERIFY(m_w);
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        settle();
    }
    QString focused() const { return m_w->focusedField(); }
    // A control by its object name, for the tables of cases.
    QWidget *control(const QString &name) const
    {
        QWidget *c = m_w->findChild<QWidget *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }
    void focus(const QString &field)
    {
        QWidget *f = m_w->findChild<QWidget *>(field);
        QVERIFY2(f, qPrintable(field));
        f->setFocus(Qt::OtherFocusReason);
        settle();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *f = QApplication::focusWidget();
        QVERIFY(f);
        QTest::keyClick(f, Qt::Key(k), mods);
        settle();
    }
    // Types into the focused field as a user does: over what the window left
    // selected there, nothing selected by the test.
    void type(const QString &text)
    {
        QVERIFY(QApplication::focusWidget());
        QVERIFY(lum::test::typeKeys(text));
    }
    // The whole text selected, as a field that takes the focus shows it (a
    // masked field's empty places included).
    static bool wholeSelected(const QLineEdit *e)
    {
        const auto shown = e->displayText().size();
        return shown == 0 || (e->selectionStart() == 0 && e->selectionLength() == shown);
    }
    // Moves on with Down, as a user walks the fields, until the field has the
    // focus; the moves that add an intervention line (Enter in the code and
    // quantity fields) are not made on the way.
    void walkTo(const QString &field)
    {
        constexpr int kMostMoves = 40;
        for (int i = 0; i < kMostMoves && lum::test::focusedName() != field; ++i)
            QVERIFY(lum::test::pressKey(Qt::Key_Down));
        QCOMPARE(lum::test::focusedName(), field);
    }
    // Walks from the field that has the focus through "field=text" steps,
    // typing each text into its field.
    void walk(const QStringList &steps)
    {
        for (const QString &step : steps) {
            const qsizetype at = step.indexOf(QLatin1Char('='));
            walkTo(step.left(at));
            type(step.mid(at + 1));
        }
    }
    void typeInto(const QString &field, const QString &text)
    {
        focus(field);
        QCOMPARE(focused(), field);
        type(text);
    }
    QColor base(const QString &field) const
    {
        return m_w->findChild<QWidget *>(field)->palette().color(QPalette::Base);
    }
    QColor textColour(const QString &field) const
    {
        return m_w->findChild<QWidget *>(field)->palette().color(QPalette::Text);
    }
    bool visible(const QString &name) const
    {
        QWidget *wd = m_w->findChild<QWidget *>(name);
        return wd && wd->isVisible();
    }

private slots:
    // One working folder for the whole run (creating every database file per
    // test costs seconds); each test starts from emptied tables.
    void initTestCase()
    {
        m_folder = std::make_unique<lum::test::WorkFolder>();
    }
    void cleanupTestCase()
    {
        m_folder.reset();
    }
    void emptyTables()
    {
        lum::test::emptyEveryTable({DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos, DbFile::Biztell});
    }

    void init()
    {
        emptyTables();
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 12)));
        m_script = std::make_unique<lum::ui::Script>();
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        QFile ini(m_folder->file(QStringLiteral("setup.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[ADATLAP_DEF]\r\nBEAV_TIP=A\r\n[AKVO]\r\nSZINK=  \r\n");
        ini.close();
        alapadatok();
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO FUNKCIO (FUNKCIO, BEAVKOD) VALUES ('F2 - 113', '11042'), "
                                           "('F9 - 120', '23456')"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('1111', 'Budapest'), ('1112', 'Budapest XI')"));
        lum::sheet::companionLinks() = {};
        lumad::setStoreHandler(nullptr);
        lumad::setNewSheetHandler(nullptr);
    }

    void cleanup()
    {
        if (m_w) {
            m_w->close();
            delete m_w;
        }
        settle();
        m_script.reset();
        m_clock.reset();
        lum::settings::setIniPath(QString());
    }

    // The next sheet opens right after the save's last question: its first
    // activation still places the focus and takes the default kind.
    void firstActivationAfterMessageBox()
    {
        open();
        QMessageBox box;
        box.setText(QStringLiteral("?"));
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        box.hide();
        open();
        QCOMPARE(focused(), QStringLiteral("Text11"));
        QCOMPARE(w().text(w().BeavJelleg), QStringLiteral("A"));
        w().setText(w().BeavJelleg, QStringLiteral("V"));
        // Coming back from a message box later is no activation.
        QMessageBox again;
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        again.hide();
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        settle();
        QCOMPARE(w().text(w().BeavJelleg), QStringLiteral("V"));
    }

    // A new sheet opens with its start values, the next identifier and the
    // focus in the unit field; the default kind comes from setup.ini.
    void newSheetStartValues()
    {
        open();
        QCOMPARE(w().text(w().SSPanel54), kAzonosito);
        QCOMPARE(w().text(w().SSPanel63), kAzonosito);
        QCOMPARE(w().text(w().MaskEdBox2), QStringLiteral("2026.12.14."));
        QCOMPARE(w().text(w().MaskEdBox3), QStringLiteral("09:30"));
        QCOMPARE(w().text(w().MaskEdBox4), QStringLiteral("    .  .  ."));
        QCOMPARE(w().text(w().Text8), QStringLiteral("HUN"));
        QCOMPARE(w().text(w().Text19), QStringLiteral("01"));
        QCOMPARE(w().text(w().Text48), QStringLiteral("10"));
        QCOMPARE(w().text(w().Text14), QStringLiteral("1"));
        QCOMPARE(w().text(w().BeavJelleg), QStringLiteral("A"));
        QCOMPARE(w().text(w().SSPanel2), QStringLiteral("Teszt Szakrendelő"));
        QCOMPARE(w().text(w().intcim), QStringLiteral("1111 - Budapest, Fő utca 1."));
        QCOMPARE(w().text(w().SSPanel61), QStringLiteral("2026.12.14. "));
        QCOMPARE(focused(), QStringLiteral("Text11"));
        QCOMPARE(lumad::AkvoSzinkBe(), 0);
        // EGYEBPAR: user field 1 "Szoba" (10 characters), field 2 blank: hidden.
        QVERIFY(visible(QStringLiteral("Text65")));
        QCOMPARE(w().text(w().Label4), QStringLiteral("Szoba"));
        QCOMPARE(w().Text65->maxLength(), 10);
        QVERIFY(!visible(QStringLiteral("Text66")));
        QVERIFY(!visible(QStringLiteral("Label5")));
        QVERIFY(!visible(QStringLiteral("Text71")));
        QVERIFY(!visible(QStringLiteral("SSCommand3")));
        QVERIFY(!visible(QStringLiteral("SSFrame3")));
    }

    // The main road: every field typed, an intervention added with Enter,
    // Ctrl-W stores the sheet and the patient, and the window closes.
    void completeSheetTypedAndStored()
    {
        open();
        QPointer<lumad> window = m_w;
        typeInto(QStringLiteral("Text11"), QStringLiteral("0100"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text13"));
        type(QStringLiteral("12345"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text12"));
        type(QStringLiteral("BEK01"));
        key(Qt::Key_Return);
        type(QStringLiteral("54321"));
        key(Qt::Key_Return);
        type(QStringLiteral("R01"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("BeutaloKelte"));
        type(QStringLiteral("20261201"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text14"));
        type(QStringLiteral("42"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text15"));
        type(kTaj);
        m_script->answer(lum::ui::No); // "Akarja a TAJ jogviszonyt leellenőrizni most?"
        key(Qt::Key_Return);
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Akarja a TAJ jogviszonyt leellenőrizni most?")});
        QCOMPARE(focused(), QStringLiteral("Text16"));
        type(QStringLiteral("1"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text4"));
        type(QStringLiteral("Kovács János"));
        key(Qt::Key_Return);
        type(QStringLiteral("1111"));
        QCOMPARE(w().text(w().Text6), QStringLiteral("Budapest"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text6"));
        key(Qt::Key_Return);
        type(QStringLiteral("Fő utca 2."));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text8"));
        key(Qt::Key_Return);
        type(QStringLiteral("Nagy Mária"));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("KGYSzam"));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("MaskEdBox2"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("MaskEdBox3"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text17"));
        type(QStringLiteral("1"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("MaskEdBox4"));
        type(QStringLiteral("19801103"));
        QCOMPARE(w().text(w().MaskEdBox4), QStringLiteral("1980.11.03."));
        for (const char *f : {"Text19", "Text20", "Text21", "Text22", "Text52", "Text48", "Text31"}) {
            key(Qt::Key_Return);
            QCOMPARE(focused(), QString::fromLatin1(f));
        }
        type(QStringLiteral("J0190"));
        QCOMPARE(w().text(w().SSPanel36), QStringLiteral("Arcüreg-gyulladás"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text32"));
        key(Qt::Key_Return); // an empty second diagnosis skips to the interventions
        QCOMPARE(focused(), QStringLiteral("Text36"));
        type(QStringLiteral("11042"));
        key(Qt::Key_Return); // Enter in the code field adds the line
        QCOMPARE(w().interventionRowCount(), 1);
        QCOMPARE(w().text(w().beavnev), QStringLiteral("Vizsgálat"));
        QCOMPARE(w().text(w().Text37), QStringLiteral("1"));
        QCOMPARE(focused(), QStringLiteral("Text36"));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 1);

        m_script->clear();
        m_script->answer(lum::ui::Yes); // record the new patient
        m_script->answer(lum::ui::No);  // "Kíván új beteget rögzíteni?"
        key(Qt::Key_W, Qt::ControlModifier);
        QVERIFY2(m_script->texts().size() == 2, qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QVERIFY(m_script->texts().last().contains(QStringLiteral("Kíván új beteget rögzíteni?")));
        settle();
        QVERIFY(!window || !window->isVisible());

        const QVariantMap beteg = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM BETEG WHERE Azonosito = ?"), {kAzonosito});
        QVERIFY(!beteg.isEmpty());
        QCOMPARE(beteg.value(QStringLiteral("Szakrend")).toString(), QStringLiteral("0100"));
        QCOMPARE(beteg.value(QStringLiteral("Orvkod")).toString(), QStringLiteral("12345"));
        QCOMPARE(beteg.value(QStringLiteral("Igenylo")).toString(), QStringLiteral("BEK01"));
        QCOMPARE(beteg.value(QStringLiteral("Naplo")).toInt(), 42);
        QCOMPARE(beteg.value(QStringLiteral("Szem_szam")).toString(), kTaj);
        QCOMPARE(beteg.value(QStringLiteral("Diag1")).toString(), QStringLiteral("J0190"));
        QCOMPARE(beteg.value(QStringLiteral("F_datum")).toString(), QStringLiteral("2026.12.14."));
        QCOMPARE(beteg.value(QStringLiteral("F_ido")).toString(), QStringLiteral("09:30:00"));
        const QVariantMap paciens = sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM Paciensek WHERE TAJ = ?"), {kTaj});
        QCOMPARE(paciens.value(QStringLiteral("Neve")).toString(), QStringLiteral("Kovács János"));
        QCOMPARE(paciens.value(QStringLiteral("Anyja_neve")).toString(), QStringLiteral("Nagy Mária"));
        QCOMPARE(paciens.value(QStringLiteral("Szul_dat")).toString(), QStringLiteral("1980.11.03."));
        QCOMPARE(sor(DbFile::Lumdata, QStringLiteral("SELECT End_azon FROM AZONOSIT")).value(QStringLiteral("End_azon")).toString(),
                 kAzonosito);
        // A stored sheet keeps its intervention line after the window closed.
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 1);
    }

    // Focus changes and a new window reuse the same palettes: the style's
    // painting cache is keyed by them, so palettes made afresh at every focus
    // change or opening would grow it for as long as the program runs.
    void focusColoursAndNewWindowsReusePalettes()
    {
        open();
        focus(QStringLiteral("Text4"));
        const qint64 focused = w().Text4->palette().cacheKey();
        focus(QStringLiteral("Text5"));
        const qint64 left = w().Text4->palette().cacheKey();
        QVERIFY(left != focused);
        QCOMPARE(w().Text5->palette().cacheKey(), focused);
        focus(QStringLiteral("Text4"));
        QCOMPARE(w().Text4->palette().cacheKey(), focused);
        focus(QStringLiteral("Text5"));
        QCOMPARE(w().Text4->palette().cacheKey(), left);
        const qint64 window = w().palette().cacheKey();
        const qint64 button = w().SSCommand5->palette().cacheKey();
        m_w->close();
        delete m_w;
        settle();
        open();
        QCOMPARE(w().palette().cacheKey(), window);
        QCOMPARE(w().SSCommand5->palette().cacheKey(), button);
    }

    // Yes to the last question closes the window and opens the next sheet.
    void storeThenNextSheet()
    {
        lum::sheet::registerWindows();
        open();
        focus(QStringLiteral("Text4"));
        lum::sheet::SheetRecord rec = teljesLap();
        rec.SSPanel54 = w().text(w().SSPanel54);
        w().setRecord(rec);
        beavatkozas(rec.SSPanel54);
        w().refreshInterventions();
        QPointer<lumad> first = m_w;
        m_script->answer(lum::ui::Yes).answer(lum::ui::Yes);
        w().SSPanel44_Click();
        settle();
        QVERIFY(lumad::instance());
        QVERIFY(lumad::instance() != first.data());
        QCOMPARE(lumad::instance()->text(lumad::instance()->SSPanel54), QStringLiteral("AB10000043"));
        QCOMPARE(lumad::instance()->text(lumad::instance()->Text11), QStringLiteral("0100"));
        QCOMPARE(lumad::instance()->text(lumad::instance()->Text14), QStringLiteral("43"));
        m_w = lumad::instance();
        lumad::setNewSheetHandler(nullptr);
    }

    // Enter, Down and Up, where the move depends on nothing but the field.
    void keyNavigation_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::newRow("unit up to correction kind") << "Text11" << int(Qt::Key_Up) << "Text1";
        QTest::newRow("corrected log back to unit") << "Text3" << int(Qt::Key_Return) << "Text11";
        QTest::newRow("log number up") << "Text14" << int(Qt::Key_Up) << "BeutaloKelte";
        QTest::newRow("sex up to identifier type") << "Text17" << int(Qt::Key_Up) << "Text16";
        QTest::newRow("payment without partial fee") << "Text19" << int(Qt::Key_Down) << "Text20";
        QTest::newRow("payment up to birth date") << "Text19" << int(Qt::Key_Up) << "MaskEdBox4";
        QTest::newRow("accident up") << "Text20" << int(Qt::Key_Up) << "Text19";
        QTest::newRow("statement down to BNO") << "Text48" << int(Qt::Key_Down) << "Text31";
        QTest::newRow("BNO 1 up") << "Text31" << int(Qt::Key_Up) << "Text48";
        QTest::newRow("empty BNO 3 skips") << "Text33" << int(Qt::Key_Return) << "Text36";
        QTest::newRow("BNO 5 down") << "Text35" << int(Qt::Key_Down) << "Text36";
        QTest::newRow("code down") << "Text36" << int(Qt::Key_Down) << "Text37";
        QTest::newRow("code up") << "Text36" << int(Qt::Key_Up) << "Text35";
        QTest::newRow("quantity down") << "Text37" << int(Qt::Key_Down) << "BeavJelleg";
        QTest::newRow("kind up") << "BeavJelleg" << int(Qt::Key_Up) << "Text37";
        QTest::newRow("kind enter stays") << "BeavJelleg" << int(Qt::Key_Return) << "BeavJelleg";
        QTest::newRow("card number up") << "KGYSzam" << int(Qt::Key_Up) << "Text10";
        QTest::newRow("visit time to sex") << "MaskEdBox3" << int(Qt::Key_Return) << "Text17";
        QTest::newRow("referral reason") << "Text73" << int(Qt::Key_Return) << "BeutaloKelte";
        QTest::newRow("user field 1, field 2 hidden") << "Text65" << int(Qt::Key_Down) << "Text65";
        QTest::newRow("user field 1 up") << "Text65" << int(Qt::Key_Up) << "Text65";
    }
    void keyNavigation()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        open();
        focus(from);
        QCOMPARE(focused(), from);
        this->key(key);
        QCOMPARE(focused(), to);
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
    }

    void conditionalMoves()
    {
        open();
        // "0R" shows the partial fee, which then takes the focus.
        typeInto(QStringLiteral("Text19"), QStringLiteral("0R"));
        QVERIFY(visible(QStringLiteral("Text71")));
        QCOMPARE(w().text(w().SSPanel20), QStringLiteral("Térítési kategória/Részl. té. díj:"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text71"));
        key(Qt::Key_Return); // leaving it empty writes 0
        QCOMPARE(w().text(w().Text71), QStringLiteral("0"));
        QCOMPARE(focused(), QStringLiteral("Text20"));
        w().setText(w().Text19, QStringLiteral("01"));
        QVERIFY(!visible(QStringLiteral("Text71")));
        QCOMPARE(w().text(w().Text71), QString());
        // A filled BNO field goes on to the next one.
        w().setText(w().Text32, QStringLiteral("J0190"));
        focus(QStringLiteral("Text32"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text33"));
        // Ctrl-E opens the other-data frame in its first field; Esc hides it.
        key(Qt::Key_E, Qt::ControlModifier);
        QVERIFY(visible(QStringLiteral("SSFrame2")));
        QCOMPARE(focused(), QStringLiteral("Text18"));
        key(Qt::Key_Down);
        QCOMPARE(focused(), QStringLiteral("Text23"));
        key(Qt::Key_Escape);
        QVERIFY(!visible(QStringLiteral("SSFrame2")));
        key(Qt::Key_N, Qt::ControlModifier);
        QVERIFY(visible(QStringLiteral("SSFrame7")));
        QCOMPARE(focused(), QStringLiteral("Text49"));
        QCOMPARE(base(QStringLiteral("Text49")), QColor(255, 255, 192));
    }

    // The digits-only fields drop every other character.
    void keyFilter()
    {
        open();
        typeInto(QStringLiteral("Text13"), QStringLiteral("1a2,b3"));
        QCOMPARE(w().text(w().Text13), QStringLiteral("12,3"));
        typeInto(QStringLiteral("Text12"), QStringLiteral("AB1"));
        QCOMPARE(w().text(w().Text12), QStringLiteral("AB1"));
        // The quantity keeps its caret on focus: its "1" is erased first.
        typeInto(QStringLiteral("Text37"), QStringLiteral("\bx5"));
        QCOMPARE(w().text(w().Text37), QStringLiteral("5"));
    }

    void focusColours()
    {
        open();
        const QColor silver(192, 192, 192);
        QCOMPARE(base(QStringLiteral("Text4")), silver);
        QCOMPARE(textColour(QStringLiteral("Text4")), QColor(128, 0, 0));
        w().setText(w().Text4, QStringLiteral("Kovács"));
        focus(QStringLiteral("Text4"));
        QCOMPARE(base(QStringLiteral("Text4")), QColor(Qt::white));
        QCOMPARE(textColour(QStringLiteral("Text4")), QColor(192, 0, 0));
        QCOMPARE(w().Text4->selectedText(), QStringLiteral("Kovács"));
        key(Qt::Key_Return);
        QCOMPARE(base(QStringLiteral("Text4")), silver);
        QCOMPARE(textColour(QStringLiteral("Text4")), QColor(128, 0, 0));
        QCOMPARE(base(QStringLiteral("Text5")), QColor(Qt::white));
        // The third diagnosis keeps the darker red while it has the focus.
        focus(QStringLiteral("Text33"));
        QCOMPARE(base(QStringLiteral("Text33")), QColor(Qt::white));
        QCOMPARE(textColour(QStringLiteral("Text33")), QColor(128, 0, 0));
        // The intervention code is not selected on focus.
        w().setText(w().Text36, QStringLiteral("110"));
        focus(QStringLiteral("Text36"));
        QVERIFY(w().Text36->selectedText().isEmpty());
    }

    // Every coded list opens from the field that the list names, and its
    // pick goes back into that field.
    void everyCodedListPicksIntoItsField()
    {
        open();
        int lists = 0;
        for (int code = 1; const lum::codes::ValasztoLista *l = lum::codes::valasztoLista(code); ++code) {
            if (!l->kodlistas)
                continue;
            QWidget *field = control(l->celMezo);
            QTest::keyClick(field, Qt::Key_F1);
            settle();
            QVERIFY2(w().text(w().Label3) == QString::number(code), qPrintable(l->celMezo));
            const QModelIndex first = w().List7->model()->index(0, 0);
            w().List7->setCurrentIndex(first);
            w().List7_DblClick();
            settle();
            QVERIFY2(w().text(field) == lum::codes::valasztas(code, first.data().toString()), qPrintable(l->celMezo));
            ++lists;
        }
        QCOMPARE(lists, 20);
    }

    // F1 opens the field's list; a pick writes the entry's code.
    void pickListWritesCode_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label3");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("written");
        QTest::newRow("accident") << "Text20" << "12" << "Baleset minősítése" << 2 << "16";
        QTest::newRow("payment 0R") << "Text19" << "11" << "Térítési kategória" << 13 << "0R";
        QTest::newRow("sex") << "Text17" << "9" << "A beteg neme" << 1 << "2";
        QTest::newRow("settlement") << "Text48" << "20" << "Elszámolási nyilatkozat" << 3 << "60";
        QTest::newRow("kind") << "BeavJelleg" << "23" << "Beavatkozás jellege" << 1 << "V";
        QTest::newRow("laboratory") << "Text18" << "1" << "Laborvizsgálat kérés" << 9 << "9";
        QTest::newRow("unit table") << "Text11" << "7" << "Szakrendelő kódszótár" << 0 << "0100 - Be";
    }
    void pickListWritesCode()
    {
        QFETCH(QString, field);
        QFETCH(QString, label3);
        QFETCH(QString, title);
        QFETCH(int, row);
        QFETCH(QString, written);
        open();
        if (field == QStringLiteral("Text18"))
            w().SSPanel41_Click();
        focus(field);
        key(Qt::Key_F1);
        QVERIFY(visible(QStringLiteral("SSFrame3")));
        QCOMPARE(w().text(w().Label3), label3);
        QCOMPARE(w().text(w().SSPanel35), title);
        auto *list = w().findChild<QListView *>(QStringLiteral("List7"));
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(!list->currentIndex().isValid()); // nothing highlighted before the user picks
        list->setCurrentIndex(list->model()->index(row, 0));
        key(Qt::Key_Return);
        QVERIFY(!visible(QStringLiteral("SSFrame3")));
        QCOMPARE(w().text(control(field)), written);
        QCOMPARE(focused(), field);
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        if (field == QStringLiteral("Text19"))
            QVERIFY(visible(QStringLiteral("Text71")));
    }

    void pickListEscAndEmptyPick()
    {
        open();
        focus(QStringLiteral("Text21"));
        key(Qt::Key_F1);
        auto *list = w().findChild<QListView *>(QStringLiteral("List7"));
        QCOMPARE(list->model()->rowCount(), 8);
        key(Qt::Key_Escape);
        QVERIFY(!visible(QStringLiteral("SSFrame3")));
        QCOMPARE(focused(), QStringLiteral("Text21"));
        QCOMPARE(w().text(w().Text21), QStringLiteral("1"));
        // Enter with nothing selected writes the empty text.
        key(Qt::Key_F1);
        QVERIFY(list->selectionModel()->selectedIndexes().isEmpty());
        key(Qt::Key_Return);
        settle();
        QCOMPARE(w().text(w().Text21), QString());
        QCOMPARE(focused(), QStringLiteral("Text21"));
    }

    // Esc in the F1 list closes it and gives the focus back to the field the
    // list was opened from, for every list the window opens: what the user
    // types next goes into that field, never into another frame.
    void escInEveryListReturnsToItsField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("frame"); // "": the window's fields; SSFrame2 or SSFrame6: opened first
        const QStringList main = {QStringLiteral("Text11"), QStringLiteral("Text13"), QStringLiteral("Text15"),
                                  QStringLiteral("Text16"), QStringLiteral("Text17"), QStringLiteral("Text19"),
                                  QStringLiteral("Text20"), QStringLiteral("Text21"), QStringLiteral("Text22"),
                                  QStringLiteral("Text52"), QStringLiteral("Text48"), QStringLiteral("BeavJelleg")};
        const QStringList other = {QStringLiteral("Text18"), QStringLiteral("Text23"), QStringLiteral("Text24"),
                                   QStringLiteral("Text25"), QStringLiteral("Text26"), QStringLiteral("Text27")};
        const QStringList sickPay = {QStringLiteral("Text40"), QStringLiteral("Text41"), QStringLiteral("Text39")};
        int lists = 0;
        for (int code = 1; const lum::codes::ValasztoLista *l = lum::codes::valasztoLista(code); ++code) {
            const QString field = l->celMezo;
            const QString frame = other.contains(field)     ? QStringLiteral("SSFrame2")
                                  : sickPay.contains(field) ? QStringLiteral("SSFrame6")
                                                            : QString();
            // The referrer's list has no F1 action; the visit-fee fields are hidden and never take the focus.
            if (!main.contains(field) && frame.isEmpty())
                continue;
            QTest::addRow("%d %s", code, qPrintable(field)) << field << code << frame;
            ++lists;
        }
        QCOMPARE(lists, 21);
    }
    void escInEveryListReturnsToItsField()
    {
        QFETCH(QString, field);
        QFETCH(int, list);
        QFETCH(QString, frame);
        // The closing field of the sick-pay frame opens for a patient whose case is open.
        if (field == QStringLiteral("Text39"))
            sql(DbFile::Lumdata,
                QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tbetnev, Jav, Trl, Tnaploszam, "
                               "Kkallkezd) VALUES ('AB10000001', ?, 'Kovács János', '0', '0', '501', "
                               "'2026.12.01.')"),
                {kTaj});
        open();
        m_script->answer(lum::ui::No); // leaving the TAJ offers the online check
        const QStringList sheet = {QStringLiteral("Text15=") + kTaj, QStringLiteral("Text9=Kiss Ilona"),
                                   QStringLiteral("MaskEdBox4=19750312"), QStringLiteral("Text31=J0190")};
        if (frame.isEmpty()) {
            for (const QString &step : sheet) {
                if (lum::test::focusedName() == field)
                    break;
                const QString to = step.section(QLatin1Char('='), 0, 0);
                constexpr int kMostMoves = 40;
                for (int i = 0; i < kMostMoves && lum::test::focusedName() != to && lum::test::focusedName() != field;
                     ++i)
                    QVERIFY(lum::test::pressKey(Qt::Key_Down));
                if (lum::test::focusedName() == to && to != field)
                    type(step.section(QLatin1Char('='), 1));
            }
            walkTo(field);
        } else {
            walk(sheet);
            QVERIFY(lum::test::pressKey(Qt::Key_E, Qt::ControlModifier));
            if (frame == QStringLiteral("SSFrame6")) {
                // The fitness for work opens the sick-pay frame: a case begun, or closed.
                walkTo(QStringLiteral("Text25"));
                type(field == QStringLiteral("Text39") ? QStringLiteral("3") : QStringLiteral("1"));
                QVERIFY(lum::test::pressKey(Qt::Key_Down));
                QVERIFY(visible(frame));
                constexpr int kMostTabs = 20;
                for (int i = 0; i < kMostTabs && lum::test::focusedName() != field; ++i)
                    QVERIFY(lum::test::pressKey(Qt::Key_Tab));
            } else {
                walkTo(field);
            }
        }
        QCOMPARE(lum::test::focusedName(), field);
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_F1));
        QVERIFY(visible(QStringLiteral("SSFrame3")));
        QCOMPARE(w().text(w().Label3), QString::number(list));
        QVERIFY(lum::test::pressKey(Qt::Key_Escape));
        QVERIFY(!visible(QStringLiteral("SSFrame3")));
        QCOMPARE(lum::test::focusedName(), field);
        if (!frame.isEmpty())
            QVERIFY(visible(frame));
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
    }

    // A code outside the field's list is refused when the field is left.
    void codeOutsideListRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        QTest::newRow("accident") << "Text20" << "99" << "Nincs ilyen típusú 'Baleset'!" << "99";
        QTest::newRow("payment lower case") << "Text19" << "0r" << "Nincs ilyen típusú 'Térítési kategória'!" << "0r";
        QTest::newRow("visit type") << "Text21" << "9" << "Nincs ilyen típusú 'Ellátás'!" << "9";
        QTest::newRow("onward referral") << "Text22" << "9" << "Nincs ilyen típusú 'Továbbküldés kód'!" << "9";
        QTest::newRow("EU flag") << "Text52" << "2" << "Nincs ilyen típusú 'EU adatlap kód'!" << "2";
        QTest::newRow("settlement") << "Text48" << "x" << "Nincs ilyen típusú 'Elszámolási nyilatkozat'!" << "10";
        QTest::newRow("kind") << "BeavJelleg"
                              << "\ba"
                              << "Nincs ilyen típusú 'Beavatkozás jelleg'!"
                              << "A";
        QTest::newRow("diagnosis") << "Text32" << "X'99" << "Nincs ilyen 'BNO kód'!" << "";
        QTest::newRow("intervention") << "Text36" << "99999" << "Nincs ilyen 'Beavatkozás kód'!" << "";
        QTest::newRow("unit") << "Text11" << "9999" << "Ilyen 'Szakrendelőkód' nincs!Írjon be másikat!" << "";
    }
    void codeOutsideListRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, after);
        open();
        w().setText(w().Text48, QStringLiteral("20"));
        typeInto(field, typed);
        QWidget *other = w().findChild<QWidget *>(QStringLiteral("Text4"));
        other->setFocus(Qt::MouseFocusReason);
        settle();
        QCOMPARE(m_script->texts(), QStringList{message});
        QCOMPARE(m_script->last().icon(), int(lum::ui::Critical));
        QCOMPARE(m_script->last().title, QStringLiteral("Hiba"));
        QCOMPARE(w().text(control(field)), after);
        QCOMPARE(focused(), field);
        QCOMPARE(base(field), QColor(Qt::white));
        QCOMPARE(base(QStringLiteral("Text4")), QColor(192, 192, 192));
        // Only a refused settlement statement becomes "10".
        if (field != QStringLiteral("Text48"))
            QCOMPARE(w().text(w().Text48), QStringLiteral("20"));
    }

    void emptyCodedFieldsTakeDefaults()
    {
        open();
        const QList<std::pair<QString, QString>> rows = {
            {QStringLiteral("Text19"), QStringLiteral("01")}, {QStringLiteral("Text20"), QStringLiteral("00")},
            {QStringLiteral("Text21"), QStringLiteral("1")},  {QStringLiteral("Text22"), QStringLiteral("0")},
            {QStringLiteral("Text52"), QStringLiteral("0")},  {QStringLiteral("Text48"), QString()},
        };
        for (const auto &[field, def] : rows) {
            w().setText(control(field), QString());
            focus(field);
            focus(QStringLiteral("Text4"));
            QCOMPARE(w().text(control(field)), def);
        }
        QVERIFY(!visible(QStringLiteral("SSCommand3")));
        QVERIFY(m_script->shown().isEmpty());
        w().setText(w().Text52, QStringLiteral("1"));
        QVERIFY(visible(QStringLiteral("SSCommand3")));
    }

    void dateChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("visit date empty") << "MaskEdBox2" << "" << "Hibás a felviteli dátum, kérem javítsa!";
        QTest::newRow("visit date 29 Feb 2009") << "MaskEdBox2" << "20090229" << "Hibás a felviteli dátum, kérem javítsa!";
        QTest::newRow("visit date 29 Feb 2008") << "MaskEdBox2" << "20080229" << "";
        QTest::newRow("referral empty") << "BeutaloKelte" << "" << "";
        QTest::newRow("referral 1859") << "BeutaloKelte" << "18591231" << "Hibás a beutaló kelte, kérem javítsa!";
        QTest::newRow("referral 1860") << "BeutaloKelte" << "18600101" << "";
        QTest::newRow("referral half year") << "BeutaloKelte" << "20" << "Hibás a beutaló kelte, kérem javítsa!";
        QTest::newRow("birth empty") << "MaskEdBox4" << "" << "Hibás a születési dátum, kérem javítsa!";
        QTest::newRow("card expiry empty") << "KGYLe" << "" << "";
        QTest::newRow("corrected date half") << "MaskEdBox1" << "2026" << "";
    }
    void dateChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        open();
        focus(field);
        auto *m = m_w->findChild<lum::ui::MaskedEdit *>(field);
        m->clearMask();
        m->setCursorPosition(0);
        keys(m, typed);
        settle();
        focus(QStringLiteral("Text4"));
        if (message.isEmpty()) {
            QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
            QCOMPARE(focused(), QStringLiteral("Text4"));
        } else {
            QCOMPARE(m_script->texts(), QStringList{message});
            QCOMPARE(m_script->last().title, QStringLiteral("Hiba!"));
            QCOMPARE(focused(), field);
        }
    }

    void calendarPick()
    {
        open();
        focus(QStringLiteral("MaskEdBox2"));
        key(Qt::Key_F1);
        QVERIFY(visible(QStringLiteral("MonthView1")));
        QCOMPARE(w().text(w().Label2), QStringLiteral("1"));
        w().MonthView1_DateClick(QDate(2026, 12, 3));
        settle();
        QCOMPARE(w().text(w().MaskEdBox2), QStringLiteral("2026.12.03."));
        QCOMPARE(focused(), QStringLiteral("MaskEdBox2"));
        QVERIFY(!visible(QStringLiteral("MonthView1")));
    }

    // F2 to F9 in the code field fetch the bound intervention code.
    void functionKeys_data()
    {
        QTest::addColumn<int>("fkey");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("F2") << int(Qt::Key_F2) << "11042" << "Vizsgálat";
        QTest::newRow("F9") << int(Qt::Key_F9) << "23456" << "Kötés";
        QTest::newRow("F5 unbound") << int(Qt::Key_F5) << "" << "";
    }
    void functionKeys()
    {
        QFETCH(int, fkey);
        QFETCH(QString, code);
        QFETCH(QString, name);
        open();
        w().setText(w().SSPanel96, QStringLiteral("régi"));
        typeInto(QStringLiteral("Text36"), QStringLiteral("999"));
        key(fkey);
        QCOMPARE(w().text(w().Text36), code);
        QCOMPARE(w().text(w().SSPanel96), name);
        QCOMPARE(focused(), QStringLiteral("Text36"));
        QCOMPARE(w().getFunkcBeavKod(113), QStringLiteral("11042"));
    }

    void interventionAddAndDelete()
    {
        open();
        // Enter in the quantity field moves to the kind and adds the line.
        typeInto(QStringLiteral("Text36"), QStringLiteral("23456"));
        key(Qt::Key_Down);
        type(QStringLiteral("3"));
        key(Qt::Key_Return);
        QCOMPARE(w().interventionRowCount(), 1);
        QCOMPARE(focused(), QStringLiteral("Text36"));
        QCOMPARE(w().text(w().Text37), QStringLiteral("1"));
        // An empty quantity is reported first; nothing is stored.
        w().setText(w().Text36, QStringLiteral("99999"));
        w().setText(w().Text37, QString());
        w().SSCommand5_Click();
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Mennyiség kitöltése kötelező!")});
        QCOMPARE(w().interventionRowCount(), 1);
        QCOMPARE(w().text(w().Text36), QStringLiteral("99999"));
        // Delete the only line.
        m_script->clear();
        m_script->answer(lum::ui::Yes);
        w().SSCommand6_Click();
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Tényleg törölni akarja?")});
        QCOMPARE(w().interventionRowCount(), 0);
        QCOMPARE(w().text(w().beavnev), QString());
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 0);
    }

    // A new sheet closed without storing leaves no intervention rows behind.
    void abandonedSheetDropsItsLines()
    {
        open();
        typeInto(QStringLiteral("Text36"), QStringLiteral("11042"));
        key(Qt::Key_Return);
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 1);
        key(Qt::Key_X, Qt::ControlModifier);
        settle();
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("EUSZOLG")), 0);
    }

    // The save first runs the leave check of the focused field.
    void saveRunsLeaveCheckOfFocusedField()
    {
        open();
        lum::sheet::SheetRecord rec = teljesLap();
        w().setRecord(rec);
        beavatkozas();
        w().refreshInterventions();
        typeInto(QStringLiteral("Text20"), QStringLiteral("99"));
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Nincs ilyen típusú 'Baleset'!")});
        QCOMPARE(focused(), QStringLiteral("Text20"));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("BETEG")), 0);
        // The save's own validation: its message, nothing written.
        m_script->clear();
        w().setText(w().Text20, QStringLiteral("00"));
        w().setText(w().Text9, QString());
        focus(QStringLiteral("Text4"));
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Anyja neve nincs kitöltve!")});
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("BETEG")), 0);
        QVERIFY(w().isVisible());
    }

    // Coming back to the window puts the focus into the unit field; storing
    // right then does not run the unit's proposal over a typed log number.
    // A unit typed and stored at once is checked as on leaving.
    void saveAfterActivationKeepsTypedLogNumber()
    {
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES ('0100', '12345', 41, 0)"));
        open();
        focus(QStringLiteral("Text4"));
        lum::sheet::SheetRecord rec = teljesLap();
        rec.Text13 = QStringLiteral("11111");
        w().setRecord(rec);
        typeInto(QStringLiteral("Text14"), QStringLiteral("7"));
        w().Form_Activate();
        settle();
        QCOMPARE(focused(), QStringLiteral("Text11"));
        QString naplo, orvos;
        lumad::setStoreHandler([&](lumad &win) {
            naplo = win.text(win.Text14);
            orvos = win.text(win.Text13);
        });
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(naplo, QStringLiteral("7"));
        QCOMPARE(orvos, QStringLiteral("11111"));
        type(QStringLiteral("0100"));
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(naplo, QStringLiteral("42"));
        QCOMPARE(orvos, QStringLiteral("12345"));
        type(QStringLiteral("9999"));
        naplo.clear();
        key(Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Ilyen 'Szakrendelőkód' nincs!Írjon be másikat!")});
        QVERIFY(naplo.isEmpty());
        lumad::setStoreHandler(nullptr);
    }

    void unitLeaveProposesDoctorAndLog()
    {
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES ('0100', '12345', 41, 0)"));
        open();
        w().setText(w().Text13, QStringLiteral("99999"));
        w().setText(w().Text14, QStringLiteral("7"));
        typeInto(QStringLiteral("Text11"), QStringLiteral("0100"));
        key(Qt::Key_Return);
        QCOMPARE(w().text(w().Text13), QStringLiteral("12345"));
        QCOMPARE(w().text(w().Text14), QStringLiteral("42"));
        // F1 into the unit list makes no check.
        focus(QStringLiteral("Text11"));
        w().setText(w().Text11, QStringLiteral("xx"));
        key(Qt::Key_F1);
        QVERIFY(m_script->shown().isEmpty());
        QCOMPARE(w().ListaNyitva(), 1);
        key(Qt::Key_Escape);
        QCOMPARE(focused(), QStringLiteral("Text11"));
        QCOMPARE(w().ListaNyitva(), 0);
    }

    // A proposal that the rule of the field left writes into the field the
    // user moved to is typed over like any text there: the unit's doctor and
    // log number, the postcode's town. The user reaches each field by keys and
    // types; the rule runs after the field took the focus.
    void proposalIsTypedOver_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<QString>("typed");
        QTest::newRow("doctor of the unit") << QStringList{"Text11=0100"} << "Text13"
                                            << "12345"
                                            << "54567";
        QTest::newRow("log number of the unit") << QStringList{"Text11=0100"} << "Text14"
                                                << "42"
                                                << "7";
        QTest::newRow("town of the postcode") << QStringList{"Text5=7311"} << "Text6"
                                              << "Nyírmező"
                                              << "Kisnyírmező";
    }
    void proposalIsTypedOver()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, field);
        QFETCH(QString, proposal);
        QFETCH(QString, typed);
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES ('0100', '12345', 41, 0)"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('7311', 'Nyírmező')"));
        open();
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text11"));
        walk(steps);
        walkTo(field);
        auto *e = m_w->findChild<QLineEdit *>(field);
        QCOMPARE(e->text(), proposal);
        QVERIFY(wholeSelected(e));
        type(typed);
        QCOMPARE(e->text(), typed);
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
    }

    // A refusal of the save takes the focus to the field its message names,
    // so that what the user types next goes there and not into the field the
    // focus was in.
    void saveRefusalTakesFocusToItsField()
    {
        open();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Lakcím-Város nincs kitöltve!")});
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text5"));
        m_script->clear();
        // A complete sheet without an intervention line, the focus in the
        // identifier type: the code typed after the message is the line's.
        lum::sheet::SheetRecord rec = teljesLap();
        rec.SSPanel54 = w().text(w().SSPanel54);
        w().setRecord(rec);
        QVERIFY(lum::test::pressKey(Qt::Key_Up)); // from the postcode to the name
        QVERIFY(lum::test::pressKey(Qt::Key_Up));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text16"));
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Minimum egy Oeno kitöltése kötelező!")});
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text36"));
        type(QStringLiteral("11042"));
        QCOMPARE(w().text(w().Text36), QStringLiteral("11042"));
        QCOMPARE(w().text(w().Text16), QStringLiteral("1"));
        // A field of the closed sick-pay frame: the frame opens to show it.
        m_script->clear();
        beavatkozas(rec.SSPanel54);
        rec.Text25 = QStringLiteral("1");
        rec.MaskEdBox5 = QStringLiteral("2026.12.14.");
        rec.Text38 = QStringLiteral("x");
        w().setRecord(rec);
        QVERIFY(!visible(QStringLiteral("SSFrame6")));
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Hibás a táppénzes naplósorszám!")});
        QVERIFY(visible(QStringLiteral("SSFrame6")));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text38"));
    }

    // A postcode may name several places: the one the user typed stays when
    // the user passes through the postcode again; another postcode brings its
    // own place.
    void typedTownOfThePostcodeStays()
    {
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO IRSZ (IRSZ, Nev) VALUES ('7311', 'Nyírmező'), "
                                           "('7311', 'Kisnyírmező'), ('7300', 'Kékfalva')"));
        open();
        walk({QStringLiteral("Text5=7311"), QStringLiteral("Text6=Kisnyírmező")});
        QVERIFY(lum::test::pressKey(Qt::Key_Up));
        QVERIFY(lum::test::pressKey(Qt::Key_Down));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text6"));
        QCOMPARE(w().text(w().Text6), QStringLiteral("Kisnyírmező"));
        QVERIFY(lum::test::pressKey(Qt::Key_Up));
        type(QStringLiteral("7300"));
        QVERIFY(lum::test::pressKey(Qt::Key_Down));
        QCOMPARE(w().text(w().Text6), QStringLiteral("Kékfalva"));
        QVERIFY(m_script->shown().isEmpty());
    }

    // After a refused value the focus is back in the field the message is
    // about, its text selected, and the correction typed there replaces it.
    void refusedValueTakesFocusBack_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QString>("corrected");
        const QStringList toBirthDate{"Text9=Kiss Ilona"};
        const QStringList toCodes{"Text9=Kiss Ilona", "MaskEdBox4=19750312"};
        const QStringList toInterventions = toCodes + QStringList{"Text31=J0190"};
        const int down = Qt::Key_Down;
        QTest::newRow("unit not in the unit table")
            << QStringList{"Text11=9999"} << down << "Ilyen 'Szakrendelőkód' nincs!Írjon be másikat!"
            << "Text11"
            << "0100"
            << "0100";
        QTest::newRow("mother's name empty") << QStringList{"Text9="} << down << "Kötelezően kitöltendő adat!"
                                             << "Text9"
                                             << "Kiss Ilona"
                                             << "Kiss Ilona";
        QTest::newRow("visit date not a date")
            << (toBirthDate + QStringList{"MaskEdBox2=20261399"}) << down << "Hibás a felviteli dátum, kérem javítsa!"
            << "MaskEdBox2"
            << "20261214"
            << "2026.12.14.";
        QTest::newRow("birth date before 1860")
            << (toBirthDate + QStringList{"MaskEdBox4=18591231"}) << down << "Hibás a születési dátum, kérem javítsa!"
            << "MaskEdBox4"
            << "19750312"
            << "1975.03.12.";
        QTest::newRow("accident code outside its list")
            << (toCodes + QStringList{"Text20=99"}) << down << "Nincs ilyen típusú 'Baleset'!"
            << "Text20"
            << "00"
            << "00";
        QTest::newRow("BNO code not in the table")
            << (toCodes + QStringList{"Text31=X999"}) << down << "Nincs ilyen 'BNO kód'!"
            << "Text31"
            << "J0190"
            << "J0190";
        QTest::newRow("intervention code not in the table")
            << (toInterventions + QStringList{"Text36=99999"}) << down << "Nincs ilyen 'Beavatkozás kód'!"
            << "Text36"
            << "11042"
            << "11042";
        QTest::newRow("intervention kind outside its list")
            << (toInterventions + QStringList{"Text36=11042", "BeavJelleg=\bX"}) << int(Qt::Key_Up)
            << "Nincs ilyen típusú 'Beavatkozás jelleg'!"
            << "BeavJelleg"
            << "V"
            << "V";
        QTest::newRow("intervention added without a quantity")
            << (toInterventions + QStringList{"Text36=11042", "Text37=\b"}) << int(Qt::Key_Return)
            << "Mennyiség kitöltése kötelező!"
            << "Text37"
            << "2"
            << "2";
    }
    void refusedValueTakesFocusBack()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, leaveKey);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(QString, correction);
        QFETCH(QString, corrected);
        open();
        walk(steps);
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QVERIFY(lum::test::pressKey(Qt::Key(leaveKey)));
        QCOMPARE(m_script->texts(), QStringList{message});
        QCOMPARE(lum::test::focusedName(), field);
        auto *e = m_w->findChild<QLineEdit *>(field);
        QVERIFY(wholeSelected(e));
        type(correction);
        QCOMPARE(lum::ui::fieldText(e), corrected);
    }

    // F1 in the TAJ field lists the patients in stored order (an empty
    // column adds nothing); nothing is highlighted until a pick, and a pick
    // writes the entry's first 9 characters.
    void patientListPick()
    {
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim) VALUES "
                                            "(2, '923456788', 'Zala Ágnes', '7621', 'Pécs', 'Fő u. 1.'), "
                                            "(1, '812345671', 'Szabó Éva', '1112', NULL, 'Kert u. 3.')"));
        open();
        focus(QStringLiteral("Text15"));
        key(Qt::Key_F1);
        QCOMPARE(w().text(w().SSPanel35), QStringLiteral("Páciensek"));
        auto *list = w().findChild<QListView *>(QStringLiteral("List7"));
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("923456788 - Zala Ágnes: 7621 - Pécs, Fő u. 1."));
        QCOMPARE(list->model()->index(1, 0).data().toString(), QStringLiteral("812345671 - Szabó Éva: 1112 - , Kert u. 3."));
        QVERIFY(!list->currentIndex().isValid());
        key(Qt::Key_Down); // the first keyboard move picks the first row
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(w().text(w().Text15), QStringLiteral("812345671"));
        QCOMPARE(focused(), QStringLiteral("Text15"));
    }

    // Typing a TAJ completes it from the patient master and fills the block.
    void patientLookupWhileTyping()
    {
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                           "Leanykori_neve, KgySzam, KgyLe, Azon_tipus, Nem, Szul_dat) VALUES (1, '812345671', "
                           "'Szabó Éva', '1112', 'Régi hely', 'Kert u. 3.', 'HUN', 'Kiss Ilona', 'Tóth Éva', '', "
                           "'____.__.__.', '1: TAJ', '2: Nő', '1975.03.12.')"));
        open();
        focus(QStringLiteral("Text15"));
        type(QStringLiteral("8"));
        QCOMPARE(w().text(w().Text15), QStringLiteral("812345671"));
        QCOMPARE(w().Text15->selectedText(), QStringLiteral("12345671"));
        QCOMPARE(w().text(w().Text4), QStringLiteral("Szabó Éva"));
        QCOMPARE(w().text(w().Text6), QStringLiteral("Budapest XI")); // the place follows the postcode
        QCOMPARE(w().text(w().Text16), QStringLiteral("1"));
        QCOMPARE(w().text(w().Text17), QStringLiteral("2"));
        QCOMPARE(w().text(w().MaskEdBox4), QStringLiteral("1975.03.12."));
        QCOMPARE(w().text(w().KGYLe), QStringLiteral("    .  .  ."));
        // The next digit replaces the completed part: "81" still matches.
        keys(w().Text15, QStringLiteral("1"));
        settle();
        QCOMPARE(w().text(w().Text15), QStringLiteral("812345671"));
        // A prefix that begins no TAJ empties the block.
        w().setText(w().Text15, QStringLiteral("9"));
        QCOMPARE(w().text(w().Text4), QString());
        QCOMPARE(w().text(w().Text8), QStringLiteral("HUN"));
        QCOMPARE(w().text(w().Text6), QString());
        QCOMPARE(w().text(w().MaskEdBox4), QStringLiteral("    .  .  ."));
    }

    // A returning patient whose postcode the postcode list does not know
    // keeps the town stored with him, through the fill, leaving the postcode
    // and the save; another postcode that is not known empties it.
    void storedTownSurvivesFailedLookup_data()
    {
        QTest::addColumn<bool>("postcodeList");
        QTest::newRow("fresh installation without postcodes") << false;
        QTest::newRow("postcode missing from the list") << true;
    }
    void storedTownSurvivesFailedLookup()
    {
        QFETCH(bool, postcodeList);
        if (!postcodeList)
            sql(DbFile::Lummod, QStringLiteral("DELETE FROM IRSZ"));
        sql(DbFile::Lumdata,
            QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                           "Leanykori_neve, KgySzam, KgyLe, Azon_tipus, Nem, Szul_dat) VALUES (1, '812345671', "
                           "'Szabó Éva', '7100', 'Szekszárd', 'Kert u. 3.', 'HUN', 'Kiss Ilona', '', '', "
                           "'____.__.__.', '1: TAJ', '2: Nő', '1975.03.12.')"));
        open();
        typeInto(QStringLiteral("Text15"), QStringLiteral("812345671"));
        QCOMPARE(w().text(w().Text6), QStringLiteral("Szekszárd"));
        focus(QStringLiteral("Text5"));
        focus(QStringLiteral("Text7"));
        QCOMPARE(w().text(w().Text6), QStringLiteral("Szekszárd"));
        QCOMPARE(w().record().Text6, QStringLiteral("Szekszárd"));
        if (postcodeList) {
            typeInto(QStringLiteral("Text5"), QStringLiteral("7200"));
            focus(QStringLiteral("Text7"));
            QCOMPARE(w().text(w().Text6), QString());
            // Back to the stored postcode, the stored town is back too.
            typeInto(QStringLiteral("Text5"), QStringLiteral("7100"));
            focus(QStringLiteral("Text7"));
            QCOMPARE(w().text(w().Text6), QStringLiteral("Szekszárd"));
        }
    }

    // The sick-pay frame's fields: typing limits, alignments, a stored value
    // shown whole, and the two-line label beside the start mode and kind.
    void sickPayFrameFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("alignment");
        QTest::newRow("opening stamp") << "Text43" << 5 << int(Qt::AlignLeft);
        QTest::newRow("closing stamp") << "Text45" << 5 << int(Qt::AlignLeft);
        QTest::newRow("parent's name") << "Text46" << 30 << int(Qt::AlignLeft);
        QTest::newRow("sick-pay log number") << "Text38" << 0 << int(Qt::AlignRight);
        QTest::newRow("previous log number") << "Text44" << 0 << int(Qt::AlignRight);
        QTest::newRow("correction marker") << "Text50" << 1 << int(Qt::AlignHCenter);
        QTest::newRow("deletion marker") << "Text51" << 1 << int(Qt::AlignHCenter);
    }
    void sickPayFrameFields()
    {
        QFETCH(QString, field);
        QFETCH(int, limit);
        QFETCH(int, alignment);
        open();
        QLineEdit *e = m_w->findChild<QLineEdit *>(field);
        QVERIFY(e);
        QCOMPARE(lum::ui::typingLimit(e), limit);
        QCOMPARE(int(e->alignment() & Qt::AlignHorizontal_Mask), alignment);
        if (limit == 0)
            return;
        e->clear();
        keys(e, QString(limit + 3, QLatin1Char('1')));
        QCOMPARE(e->text(), QString(limit, QLatin1Char('1')));
        // A value stored before the limit existed is shown and read back whole.
        const QString stored(limit + 4, QLatin1Char('2'));
        w().setText(control(field), stored);
        QCOMPARE(e->text(), stored);
    }

    void sickPayFrameTwoLineLabel()
    {
        open();
        QLabel *label = nullptr;
        for (QLabel *l : m_w->findChild<QWidget *>(QStringLiteral("SSFrame6"))->findChildren<QLabel *>())
            if (l->text().contains(QStringLiteral("Felv. mód:<br>Tp. jell:")))
                label = l;
        QVERIFY(label);
        QWidget *mode = m_w->findChild<QWidget *>(QStringLiteral("Text40"));
        QWidget *kind = m_w->findChild<QWidget *>(QStringLiteral("Text41"));
        QCOMPARE(mode->x(), kind->x());
        QVERIFY(kind->y() >= mode->y() + mode->height());
        QVERIFY(label->height() >= 2 * label->fontMetrics().height());
        QCOMPARE(label->textFormat(), Qt::AutoText); // the two lines are mark-up, not shown as text
        QVERIFY(label->geometry().top() <= mode->y() && label->geometry().bottom() >= kind->y());
    }

    // Ctrl-K and a click on its panel only disable the window while the
    // history is open: the focused field is not left, and its rule runs when
    // the user really leaves it.
    void disablingRunsNoLeaveRule_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("Ctrl-K") << false;
        QTest::newRow("click on the panel") << true;
    }
    void disablingRunsNoLeaveRule()
    {
        QFETCH(bool, click);
        int histories = 0;
        lum::sheet::companionLinks().patientHistory = [&](lumad &, const lum::sheet::PatientHistoryRequest &) {
            ++histories;
        };
        open();
        w().setText(w().Text15, kTaj);
        typeInto(QStringLiteral("Text11"), QStringLiteral("9999"));
        if (click)
            QTest::mouseClick(m_w->findChild<QWidget *>(QStringLiteral("SSPanel38")), Qt::LeftButton);
        else
            key(Qt::Key_K, Qt::ControlModifier);
        settle();
        QCOMPARE(histories, 1);
        QVERIFY(!w().isEnabled());
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QCOMPARE(w().text(w().Text11), QStringLiteral("9999"));
        // The history closes; moving on from the field checks it.
        w().setEnabled(true);
        focus(QStringLiteral("Text11"));
        key(Qt::Key_Return);
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Ilyen 'Szakrendelőkód' nincs!Írjon be másikat!")});
        QCOMPARE(w().text(w().Text11), QString());
    }

    // Coming back from another program is no activation: the focus and a
    // typed kind stay. A window of the program that covered the entry window
    // and closes is one.
    void activationOnlyFromOurWindows()
    {
        open();
        focus(QStringLiteral("Text36"));
        w().setText(w().BeavJelleg, QStringLiteral("V"));
        QApplication::setActiveWindow(nullptr); // another program comes to the front
        settle();
        QVERIFY(!m_w->isActiveWindow());
        QApplication::setActiveWindow(m_w);
        settle();
        QVERIFY(m_w->isActiveWindow());
        QCOMPARE(focused(), QStringLiteral("Text36"));
        QCOMPARE(w().text(w().BeavJelleg), QStringLiteral("V"));

        QWidget cover;
        cover.setObjectName(QStringLiteral("cover"));
        auto *field = new QLineEdit(&cover);
        cover.show();
        cover.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&cover));
        field->setFocus();
        settle();
        cover.close();
        m_w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        settle();
        QCOMPARE(focused(), QStringLiteral("Text11"));
        QCOMPARE(w().text(w().BeavJelleg), QStringLiteral("A"));
    }

    // The calendar speaks Hungarian whatever the system's language, starts
    // its weeks on Monday, and its buttons carry a mark.
    void calendarInHungarian()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        open();
        QLocale::setDefault(before);
        auto *calendar = m_w->findChild<QCalendarWidget *>(QStringLiteral("MonthView1"));
        QVERIFY(calendar);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        calendar->setSelectedDate(QDate(2026, 12, 3));
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("december"));
        auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        QStringList days;
        for (int c = 0; c < 7; ++c)
            days << view->model()->index(0, c).data().toString();
        QCOMPARE(days, (QStringList{"H", "K", "Sze", "Cs", "P", "Szo", "V"}));
        for (const char *button : {"Command3", "Command9", "Command10", "Command11"}) {
            auto *b = m_w->findChild<QPushButton *>(QString::fromLatin1(button));
            QVERIFY(b);
            QVERIFY2(!b->icon().isNull(), button);
            QVERIFY(!b->icon().pixmap(b->iconSize()).toImage().isNull());
        }
    }

    // Captions and names that the window has room for are not cut or broken:
    // the two side buttons keep their caption on one line, a diagnosis name
    // of usual length fits its panel, and a name too long for it still shows
    // whole in its tip.
    void textsNotCutShort()
    {
        open();
        w().setText(w().Text52, QStringLiteral("1"));
        for (const char *name : {"SSCommand3", "tappenz_command"}) {
            auto *b = m_w->findChild<QPushButton *>(QString::fromLatin1(name));
            b->show();
            const QImage face = b->grab().toImage();
            // Rows of the face with text in them form one band: one line.
            int bands = 0;
            bool inText = false;
            for (int y = 3; y < face.height() - 3; ++y) {
                bool dark = false;
                for (int x = 4; x < face.width() - 4 && !dark; ++x)
                    dark = qGray(face.pixel(x, y)) < 96;
                if (dark && !inText)
                    ++bands;
                inText = dark;
            }
            QVERIFY2(bands == 1, qPrintable(QStringLiteral("%1: %2 lines").arg(QLatin1String(name)).arg(bands)));
        }
        const QString usual = QStringLiteral("Arcüreg-gyulladás, k.m.n.");
        w().setText(w().SSPanel36, usual);
        QLabel *names = w().SSPanel36;
        QVERIFY(names->fontMetrics().horizontalAdvance(usual) <= names->contentsRect().width());
        QVERIFY(names->toolTip().isEmpty());
        const QString longName(80, QLatin1Char('m'));
        w().setText(w().SSPanel36, longName);
        QCOMPARE(names->toolTip(), longName);
        // The picked intervention's name goes on two lines where one is short.
        QVERIFY(w().SSPanel96->wordWrap());
    }

    // The companion windows are reached through the registry; without an
    // entry point the action does nothing visible and the window stays enabled.
    void companionLinks()
    {
        open();
        focus(QStringLiteral("Text4"));
        w().setRecord(teljesLap());
        w().SSPanel38_Click();
        QVERIFY(w().isEnabled());
        QVERIFY(m_script->shown().isEmpty());

        lum::sheet::PatientHistoryRequest seen;
        lum::sheet::companionLinks().patientHistory = [&](lumad &, const lum::sheet::PatientHistoryRequest &r) { seen = r; };
        key(Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(seen.TAJ, kTaj);
        QCOMPARE(seen.Tol, QStringLiteral("2025.12.14."));
        QCOMPARE(seen.Ig, QStringLiteral("2026.12.14."));
        QVERIFY(!w().isEnabled());
        w().setEnabled(true);

        lum::sheet::PrescriptionHeader header;
        lum::sheet::companionLinks().prescription = [&](lumad &, const lum::sheet::PrescriptionHeader &h) { header = h; };
        w().SSCommand1_Click();
        QCOMPARE(header.RSzuletesiIdo, QStringLiteral("1  9  8  0  1  1  0  3"));
        QCOMPARE(header.Naploszam, QStringLiteral("00000042"));
        QCOMPARE(header.RCime, QStringLiteral("1111 - Budapest, Fő utca 2."));
        w().setEnabled(true);

        // "EU adatlap..." disables the window and hands the sheet's own EU
        // data to the EU-sheet window, which does the pre-fill.
        lum::sheet::EuSheet *eu = nullptr;
        lum::sheet::companionLinks().euSheet = [&](lumad &, lum::sheet::EuSheet &e) { eu = &e; };
        w().setText(w().Text52, QStringLiteral("1"));
        w().SSCommand3_Click();
        QCOMPARE(eu, &w().euSheet());
        QVERIFY(!w().isEnabled());
        QCOMPARE(eu->Text55, QString());
        QCOMPARE(eu->Text53, QString());
        eu->Text55 = QStringLiteral("Nagy");
        QCOMPARE(w().record().eu.Text55, QStringLiteral("Nagy"));

        // The code picker writes back through the window.
        int mode = 0;
        lum::sheet::companionLinks().codePicker = [&](lumad &, int m) { mode = m; };
        w().setEnabled(true);
        focus(QStringLiteral("Text33"));
        key(Qt::Key_F1);
        QCOMPARE(mode, 4);
        QCOMPARE(w().FokuszVissza(), 3);
        w().pickDiagnosis(3, QStringLiteral("J0190"), QStringLiteral("Arcüreg-gyulladás"));
        QCOMPARE(w().text(w().Text33), QStringLiteral("J0190"));
        QCOMPARE(w().text(w().SSPanel57), QStringLiteral("Arcüreg-gyulladás"));
        // The next activation returns the focus to the field the picker came from.
        focus(QStringLiteral("Text4"));
        w().Form_Activate();
        QCOMPARE(focused(), QStringLiteral("Text33"));
        lum::sheet::companionLinks() = {};
    }

    // The record round trip: what setRecord writes, record reads back.
    void recordRoundTrip()
    {
        open();
        lum::sheet::SheetRecord rec = teljesLap();
        rec.Text49 = QStringLiteral("első sor\nmásodik sor");
        rec.Text25 = QStringLiteral("0");
        rec.Text65 = QStringLiteral("12");
        rec.KGYLe = QStringLiteral("2027.01.31.");
        w().setRecord(rec);
        const lum::sheet::SheetRecord back = w().record();
        QCOMPARE(back.Text4, rec.Text4);
        QCOMPARE(back.Text6, rec.Text6);
        QCOMPARE(back.Text15, rec.Text15);
        QCOMPARE(back.MaskEdBox3, QStringLiteral("09:30"));
        QCOMPARE(back.MaskEdBox4, rec.MaskEdBox4);
        QCOMPARE(back.KGYLe, rec.KGYLe);
        QCOMPARE(back.BeutaloKelte, QStringLiteral("    .  .  ."));
        QCOMPARE(back.Text49, rec.Text49);
        QCOMPARE(back.Text65, rec.Text65);
        QCOMPARE(back.SSPanel54, rec.SSPanel54);
        QCOMPARE(back.felhHasznalt[0], true);
        QCOMPARE(back.felhHasznalt[1], false);
    }

    // The activation reads setup.ini every time: the default kind replaces a
    // typed one, a long value is cut to 39 characters.
    void activationSettings()
    {
        QFile ini(m_folder->file(QStringLiteral("setup.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[AKVO]\r\nSZINK=2\r\nELERES=" + QByteArray(45, 'x') + "\r\n[ADATLAP_DEF]\r\nFT_EL=1\r\n");
        ini.close();
        open();
        QCOMPARE(w().text(w().BeavJelleg), QString()); // no BEAV_TIP: empty, though Uj put "A"
        QCOMPARE(lumad::AkvoSzinkBe(), 2);
        QCOMPARE(lumad::AkvoUtvonal(), QString(39, QLatin1Char('x')));
        QCOMPARE(w().FtEl(), 1);
        w().setText(w().BeavJelleg, QStringLiteral("V"));
        w().Form_Activate();
        QCOMPARE(w().text(w().BeavJelleg), QString());
        QCOMPARE(focused(), QStringLiteral("Text11"));
    }

    // Leaving the fitness-for-work field prepares the sick-pay case.
    void fitnessForWorkOpensSickPayFrame()
    {
        open();
        focus(QStringLiteral("Text4"));
        lum::sheet::SheetRecord rec = teljesLap();
        w().setRecord(rec);
        w().SSPanel41_Click();
        settle();
        // Without the TAJ the case cannot be prepared.
        const QString taj = w().text(w().Text15);
        w().setText(w().Text15, QString());
        focus(QStringLiteral("Text25"));
        type(QStringLiteral("1"));
        key(Qt::Key_Down);
        QCOMPARE(m_script->texts(),
                 QStringList{QStringLiteral("A táppénzes adatok kitöltéséhez meg kell adni a páciens adatokat!")});
        QCOMPARE(focused(), QStringLiteral("Text15"));
        m_script->clear();
        // With the patient and the main diagnosis the frame opens, filled from the sheet.
        w().setRecord(rec);
        m_script->answer(lum::ui::No); // leaving the TAJ offers the online check
        w().SSPanel41_Click();
        settle();
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Akarja a TAJ jogviszonyt leellenőrizni most?")});
        m_script->clear();
        focus(QStringLiteral("Text25"));
        type(QStringLiteral("1"));
        key(Qt::Key_Down);
        QVERIFY2(m_script->shown().isEmpty(), qPrintable(m_script->texts().join(QLatin1Char('|'))));
        QVERIFY(visible(QStringLiteral("SSFrame6")));
        // The frame lies over the other-data frame and takes the focus.
        QWidget *frame6 = m_w->findChild<QWidget *>(QStringLiteral("SSFrame6"));
        QWidget *frame2 = m_w->findChild<QWidget *>(QStringLiteral("SSFrame2"));
        for (const QPoint at : {frame2->geometry().center(), frame2->geometry().topLeft() + QPoint(20, 30)}) {
            QWidget *seen = m_w->childAt(at);
            QVERIFY(seen && (seen == frame6 || frame6->isAncestorOf(seen)));
        }
        QCOMPARE(focused(), QStringLiteral("Text40"));
        QCOMPARE(w().text(w().SSPanel93), taj);
        QCOMPARE(w().text(w().SSPanel87), QStringLiteral("Kovács János"));
        QCOMPARE(w().text(w().SSPanel91), QStringLiteral("46"));
        QCOMPARE(w().text(w().Text38), QStringLiteral("501"));
        QVERIFY(!visible(QStringLiteral("Text46")));
        // "Tárol" checks the frame.
        w().Command6_Click();
        settle();
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Kitöltetlen: FELVÉTELI MÓD!")});
        QCOMPARE(focused(), QStringLiteral("Text40"));
        // The start date keeps no selection on focus; typed digits fill it
        // from its first place.
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("Text41"));
        key(Qt::Key_Return);
        QCOMPARE(focused(), QStringLiteral("MaskEdBox5"));
        keys(QApplication::focusWidget(), QStringLiteral("20261214"));
        QCOMPARE(w().text(w().MaskEdBox5), QStringLiteral("2026.12.14."));
    }

    // The birth date retyped to a child's after the sick-pay frame was filled
    // for an adult: the store asks for the parent in the frame, and the case
    // is the parent's, never one with an empty insured TAJ.
    void birthDateRetypedAfterTheSickPayFrame()
    {
        const QString parentTaj = QStringLiteral("111111110");
        open();
        m_script->answer(lum::ui::No); // leaving the TAJ offers the online check
        walk({QStringLiteral("Text11=0100"), QStringLiteral("Text15=") + kTaj, QStringLiteral("Text16=1"),
              QStringLiteral("Text4=Kovács János"), QStringLiteral("Text5=1111"), QStringLiteral("Text7=Fő utca 2."),
              QStringLiteral("Text9=Nagy Mária"), QStringLiteral("Text17=1"), QStringLiteral("MaskEdBox4=19801103"),
              QStringLiteral("Text31=J0190"), QStringLiteral("Text36=11042")});
        QVERIFY(lum::test::pressKey(Qt::Key_Return)); // adds the intervention line
        QCOMPARE(w().interventionRowCount(), 1);
        QVERIFY(lum::test::pressKey(Qt::Key_E, Qt::ControlModifier)); // the other data
        walk({QStringLiteral("Text25=1")});
        QVERIFY(lum::test::pressKey(Qt::Key_Down));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text40"));
        QCOMPARE(w().text(w().SSPanel91), QStringLiteral("46"));
        QVERIFY(!visible(QStringLiteral("Text46")));
        walk({QStringLiteral("Text40=I"), QStringLiteral("Text41=8"), QStringLiteral("MaskEdBox5=20261214"),
              QStringLiteral("Text43=11111")});
        QTest::mouseClick(w().Command6, Qt::LeftButton); // "Tárol"
        settle();
        QVERIFY(!visible(QStringLiteral("SSFrame6")));
        QTest::mouseClick(w().Command8, Qt::LeftButton); // the other data closed
        settle();
        QVERIFY2(m_script->shown().size() == 1, qPrintable(m_script->texts().join(QLatin1Char('|'))));

        // The birth date retyped from its first place, then Ctrl-W.
        QTest::mouseClick(w().MaskEdBox4, Qt::LeftButton, Qt::NoModifier, QPoint(2, w().MaskEdBox4->height() / 2));
        settle();
        QCOMPARE(lum::test::focusedName(), QStringLiteral("MaskEdBox4"));
        type(QStringLiteral("20200101"));
        QCOMPARE(w().text(w().MaskEdBox4), QStringLiteral("2020.01.01."));
        m_script->clear();
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("Kitöltetlen: SZÜLŐ NEVE!")});
        QVERIFY(visible(QStringLiteral("SSFrame6")));
        for (const char *parentField : {"Text42", "Text46", "Text47"})
            QVERIFY2(visible(QString::fromLatin1(parentField)), parentField);
        QCOMPARE(w().text(w().SSPanel91), QStringLiteral("6"));
        QCOMPARE(w().text(w().SSPanel88), QStringLiteral("2020.01.01."));
        QCOMPARE(w().text(w().Text40), QStringLiteral("I")); // what the frame held stays
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text46"));
        QCOMPARE(darab(DbFile::Lumdata, QStringLiteral("TAPPENZ")), 0);
        type(QStringLiteral("Kovács Anna"));
        constexpr int kFrameFields = 20;
        for (int i = 0; i < kFrameFields && lum::test::focusedName() != QStringLiteral("Text47"); ++i)
            QVERIFY(lum::test::pressKey(Qt::Key_Tab));
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text47"));
        type(parentTaj);
        m_script->clear();
        m_script->answer(lum::ui::Yes); // record the new patient
        m_script->answer(lum::ui::No);  // "Kíván új beteget rögzíteni?"
        QVERIFY(lum::test::pressKey(Qt::Key_W, Qt::ControlModifier));
        QVERIFY2(m_script->texts().size() == 2
                     && m_script->texts().last().startsWith(QStringLiteral("Adatok eltárolása")),
                 qPrintable(m_script->texts().join(QLatin1Char('|'))));
        const QVariantMap t =
            sor(DbFile::Lumdata, QStringLiteral("SELECT * FROM TAPPENZ WHERE TAZON = ?"), {kAzonosito});
        QCOMPARE(t.value(QStringLiteral("TTAJSZAM")).toString(), parentTaj);
        QCOMPARE(t.value(QStringLiteral("Tbetnev")).toString(), QStringLiteral("Kovács Anna"));
        QCOMPARE(t.value(QStringLiteral("Gyertaj")).toString(), kTaj);
        QCOMPARE(t.value(QStringLiteral("Eletkor")).toInt(), 6);
        QCOMPARE(t.value(QStringLiteral("Tszuldat")).toString(), QStringLiteral("2020.01.01."));
        QCOMPARE(t.value(QStringLiteral("Felvmod")).toString(), QStringLiteral("I"));
        QCOMPARE(t.value(QStringLiteral("Kkallkezd")).toString(), QStringLiteral("2026.12.14."));
    }

    // The focus rests only where the user sees it and can type: Tab and
    // Shift-Tab through the window, then Tab and Enter through the sick-pay
    // frame, which lies over the other fields.
    void focusRestsOnlyOnShownControls()
    {
        open();
        const auto checkKeys = [this](Qt::Key key, Qt::KeyboardModifiers mods, int presses, QWidget *within) {
            for (int i = 0; i < presses; ++i) {
                QWidget *f = lum::test::focusedWidget();
                QVERIFY2(f, qPrintable(QStringLiteral("no focus after %1 presses").arg(i)));
                const QString where = f->objectName();
                QVERIFY2(f->isVisible() && f->isEnabled(), qPrintable(where));
                QWidget *seen = m_w->childAt(f->mapTo(m_w.data(), f->rect().center()));
                QVERIFY2(seen && (seen == f || f->isAncestorOf(seen)),
                         qPrintable(where + QStringLiteral(" is covered")));
                if (within)
                    QVERIFY2(within->isAncestorOf(f), qPrintable(where + QStringLiteral(" is outside the frame")));
                QTest::keyClick(f, key, mods);
                lum::test::settleEvents();
                m_script->clear(); // the leave rules of the fields passed may ask or refuse
            }
        };
        constexpr int kRound = 70; // more than the controls of the window
        checkKeys(Qt::Key_Tab, Qt::NoModifier, kRound, nullptr);
        checkKeys(Qt::Key_Tab, Qt::ShiftModifier, kRound, nullptr);

        w().setRecord(teljesLap());
        m_script->answer(lum::ui::No); // leaving the TAJ offers the online check
        w().SSPanel41_Click();
        settle();
        QWidget *frame6 = m_w->findChild<QWidget *>(QStringLiteral("SSFrame6"));
        walkTo(QStringLiteral("Text25"));
        type(QStringLiteral("1"));
        QVERIFY(lum::test::pressKey(Qt::Key_Down));
        QVERIFY(frame6->isVisible());
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text40"));
        checkKeys(Qt::Key_Tab, Qt::NoModifier, 20, frame6);
        checkKeys(Qt::Key_Tab, Qt::ShiftModifier, 20, frame6);
        // Enter and Up along the frame's fields, the parent's fields hidden.
        walkTo(QStringLiteral("Text40"));
        checkKeys(Qt::Key_Return, Qt::NoModifier, 6, frame6);
        checkKeys(Qt::Key_Up, Qt::NoModifier, 6, frame6);
    }

    // Hovering a key panel highlights it; the window background resets all.
    void keyPanelHover()
    {
        open();
        auto *save = w().findChild<QLabel *>(QStringLiteral("SSPanel44"));
        auto *exit = w().findChild<QLabel *>(QStringLiteral("SSPanel45"));
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), save->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(save, &move);
        QCOMPARE(save->palette().color(QPalette::WindowText), QColor(255, 192, 192));
        QCOMPARE(exit->palette().color(QPalette::WindowText), QColor(Qt::white));
        QMouseEvent back(QEvent::MouseMove, QPointF(2, 2), w().mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&w(), &back);
        QCOMPARE(save->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // Closing the window enables the main window again.
    void closingEnablesMainWindow()
    {
        QWidget main;
        main.show();
        open();
        w().setMainWindow(&main);
        main.setEnabled(false);
        w().SSPanel45_Click();
        settle();
        QVERIFY(main.isEnabled());
        QVERIFY(m_script->shown().isEmpty());
    }

    // The online check's answer stops the question until the TAJ changes.
    void onlineCheckAnswerAndQuestion()
    {
        int checks = 0;
        lum::sheet::companionLinks().onlineCheck = [&](lumad &win) {
            ++checks;
            win.setOnlineCheckResult(QStringLiteral("T42"), QStringLiteral("I"), QStringLiteral("N"));
        };
        open();
        typeInto(QStringLiteral("Text15"), kTaj);
        m_script->answer(lum::ui::Yes);
        key(Qt::Key_Return);
        QCOMPARE(checks, 1);
        QCOMPARE(w().text(w().tranzkod), QStringLiteral("T42"));
        QCOMPARE(w().jogviszony->palette().color(QPalette::Window), QColor(133, 190, 163));
        QCOMPARE(w().VizDijKot->palette().color(QPalette::Window), QColor(245, 118, 131));
        // Leaving the TAJ again asks nothing.
        m_script->clear();
        focus(QStringLiteral("Text15"));
        key(Qt::Key_Return);
        QVERIFY(m_script->shown().isEmpty());
        // A changed TAJ empties the answer; a wrong one is reported, then the question follows.
        focus(QStringLiteral("Text15"));
        type(QStringLiteral("123456789"));
        QCOMPARE(w().text(w().jogviszony), QString());
        m_script->answer(lum::ui::Ok).answer(lum::ui::No);
        key(Qt::Key_Return);
        QCOMPARE(m_script->texts(), (QStringList{QStringLiteral("Hibás a TAJ szám, kérem javítsa!"),
                                                 QStringLiteral("Akarja a TAJ jogviszonyt leellenőrizni most?")}));
        QCOMPARE(checks, 1);
        lum::sheet::companionLinks() = {};
    }

    // In correction mode the unit keeps its doctor and log number.
    void correctionUnitLeave()
    {
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES ('0100', '12345', 41, 0)"));
        open();
        focus(QStringLiteral("Text4"));
        lum::sheet::SheetRecord rec = teljesLap();
        rec.SSPanel55 = lum::sheet::kJavitas;
        rec.Text13 = QStringLiteral("11111");
        rec.Text14 = QStringLiteral("7");
        rec.Text11 = QStringLiteral("0200");
        w().setRecord(rec);
        typeInto(QStringLiteral("Text11"), QStringLiteral("0100"));
        key(Qt::Key_Return);
        QVERIFY(m_script->shown().isEmpty());
        QCOMPARE(w().text(w().Text13), QStringLiteral("11111"));
        QCOMPARE(w().text(w().Text14), QStringLiteral("7"));
    }

    // One look at the window: a sheet form at its twips size.
    void screenshot()
    {
        open();
        w().setRecord(teljesLap());
        const QSize expected(lum::screen::twipsToPixelsX(11535), lum::screen::twipsToPixelsY(8700));
        QVERIFY(qAbs(w().frameGeometry().width() - expected.width()) <= 2);
        QVERIFY(qAbs(w().frameGeometry().height() - expected.height()) <= 2);
        const QPixmap shot = w().grab();
        QVERIFY(!shot.isNull());
        shot.save(QDir::temp().filePath(QStringLiteral("lumad.png")));
        // Every field lies inside the window.
        for (QLineEdit *e : w().findChildren<QLineEdit *>()) {
            if (!e->isVisible())
                continue;
            const QRect r(e->mapTo(&w(), QPoint(0, 0)), e->size());
            QVERIFY2(w().rect().contains(r), qPrintable(e->objectName()));
        }
        // The pick list and the sick-pay frame lie inside the window too.
        focus(QStringLiteral("Text20"));
        key(Qt::Key_F1);
        for (const char *name : {"SSFrame3", "List7"}) {
            QWidget *f = w().findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(w().rect().contains(QRect(f->mapTo(&w(), QPoint(0, 0)), f->size())));
        }
        w().grab().save(QDir::temp().filePath(QStringLiteral("lumad_f1.png")));
    }
};

QTEST_MAIN(TestLumad)
#include "tst_lumad.moc"
