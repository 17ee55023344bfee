// The sheet search window: the four incremental searches, the moves between
// matches, the narrowing by the search field and the hand-over.
#include "data/database.h"
#include "data/pagedmodel.h"
#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "search/lookupthread.h"
#include "search/modindulform.h"
#include "search/sheetsearch.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_widgets.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using lum::data::DbFile;
using lum::search::modindulForm;
using namespace lum::test::sheet;

class TestSearchWindow : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::clock::FixedClock> m_clock;
    std::unique_ptr<lum::ui::Script> m_script;
    std::unique_ptr<modindulForm> m_w;

    modindulForm &w() { return *m_w; }
    QString azon() const
    {
        const int row = m_w->DBGrid1->currentIndex().row();
        return row < 0 ? QString() : m_w->Beteg_Data.value(row, QStringLiteral("AZONOSITO")).toString();
    }
    // Until the window has answered what was typed or pressed (its look-ups
    // run beside it and move the list when they answer).
    [[nodiscard]] bool answered()
    {
        return QTest::qWaitFor([this] { return !m_w->keresesFolyamatban(); }, 20000);
    }
    // Typed key by key, each key once the window has answered the last.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Click, m_w->Text1, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QVERIFY(answered());
        }
    }
    void gepel(const QString &text)
    {
        m_w->Text1->clear();
        type(text);
    }

    // The window active, as after its opening, with the focus in the search field.
    bool activate()
    {
        m_w->activateWindow();
        return QTest::qWaitForWindowActive(m_w.get()) && lum::test::focusedName() == QStringLiteral("Text1");
    }
    // A search mode clicked, then Tab pressed until the control has the focus.
    bool modeAndTabTo(int mode, const QString &control, const QString &typed = QString())
    {
        QRadioButton *options[] = {m_w->Option1, m_w->Option2, m_w->Option3, m_w->Option4};
        QTest::mouseClick(options[mode], Qt::LeftButton);
        if (lum::test::focusedName() != QStringLiteral("Text1") || !lum::test::typeKeys(typed) || !answered())
            return false;
        for (int tabs = 0; lum::test::focusedName() != control && tabs < 12; ++tabs)
            if (!lum::test::pressKey(Qt::Key_Tab))
                return false;
        return lum::test::focusedName() == control;
    }

    // A left click on a row of a list where the user sees it.
    [[nodiscard]] static bool clickRow(QTableView *grid, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        if (!grid->viewport()->rect().contains(cell.center()))
            return false;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        lum::test::settleEvents();
        return true;
    }
    // The held look-ups let go and ended, and what they answered handled.
    [[nodiscard]] bool letGo(lum::search::LookUpHold &hold)
    {
        hold.open();
        if (!hold.ended())
            return false;
        lum::test::settleEvents();
        return answered();
    }
    // The sheet in the entry window, "" when none was handed over.
    static QString handedOver()
    {
        lum::sheet::lumad *l = lum::sheet::lumad::instance();
        return l ? lum::sheet::lumad::text(l->SSPanel54) : QString();
    }

private slots:
    void initTestCase() { m_folder = std::make_unique<lum::test::WorkFolder>(); }
    void cleanupTestCase() { m_folder.reset(); }

    void init()
    {
        lum::test::emptyEveryTable({DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos});
        m_clock = std::make_unique<lum::clock::FixedClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 12)));
        m_script = std::make_unique<lum::ui::Script>();
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        QFile ini(m_folder->file(QStringLiteral("setup.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[ADATLAP_DEF]\r\nBEAV_TIP=A\r\n");
        ini.close();
        alapadatok();
        lum::sheet::companionLinks() = {};
        // patients in stored order; sheets stored out of date order
        const char *const paciensek[][3] = {{"1", "111111110", "Kovács Éva"},
                                            {"2", "122222220", "kovács Ádám"},
                                            {"3", "133333330", "Árpád Béla"},
                                            {"4", "144444440", "O'Brien Kate"},
                                            {"5", "155555550", "Arany János"}};
        for (const auto &p : paciensek)
            sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (?, ?, ?)"),
                {QString::fromUtf8(p[0]).toInt(), QString::fromUtf8(p[1]), QString::fromUtf8(p[2])});
        // identifier, TAJ, date, time, log number
        const char *const lapok[][5] = {
            {"AB10000001", "122222220", "2026.11.03.", "10:00:00", "5"},
            {"AB10000002", "111111110", "2026.11.01.", "09:00:00", "3"},
            {"AB10000003", "144444440", "2025.12.24.", "08:00:00", "12"},
            {"AB10000004", "122222220", "2026.12.01.", "08:00:00", "13"},
            {"AB10000005", "133333330", "2026.10.01.", "08:00:00", "12"},
            {"AB10000006", "155555550", "2026.12.02.", "08:00:00", "14"},
        };
        for (const auto &l : lapok)
            sql(DbFile::Lumdata,
                QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, "
                               "Szakrend, PaciensID) VALUES (?, ?, ?, ?, ?, '0100', 1)"),
                {QString::fromUtf8(l[0]), QString::fromUtf8(l[1]), QString::fromUtf8(l[2]), QString::fromUtf8(l[3]),
                 QString::fromUtf8(l[4]).toInt()});
        m_w = std::make_unique<modindulForm>();
        m_w->show();
        m_w->Form_Activate();
        // active, with the focus in the search field, before the first key
        QVERIFY(activate());
    }

    void cleanup()
    {
        if (lum::sheet::lumad *l = lum::sheet::lumad::instance()) {
            l->close();
            delete l;
        }
        m_w.reset();
        m_script.reset();
        m_clock.reset();
        lum::settings::setIniPath(QString());
    }

    void plainRules()
    {
        const QStringList evek = lum::search::evszamok(2026);
        QCOMPARE(evek.first(), QStringLiteral("2026"));
        QCOMPARE(evek.last(), QStringLiteral("2007"));
        QCOMPARE(evek.size(), 20);
        const struct {
            const char *typed;
            std::optional<qint32> naplo;
        } cases[] = {{"12", 12},          {"12,5", 12},       {"13,5", 14},
                     {",", std::nullopt}, {"", std::nullopt}, {"99999999999", std::nullopt},
                     {"1e3", 1000}};
        for (const auto &c : cases)
            QVERIFY2(lum::search::naploSzam(QString::fromLatin1(c.typed)) == c.naplo, c.typed);
    }

    void opensInDateOrder()
    {
        QCOMPARE(w().SSPanel4->text(), QStringLiteral("6"));
        QCOMPARE(azon(), QStringLiteral("AB10000003"));
        QVERIFY(w().Option1->isChecked());
        QVERIFY(w().Text1->text().isEmpty());
        QCOMPARE(w().DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(w().PaciensGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(w().Beteg_Data.headerData(0, Qt::Horizontal).toString(), QStringLiteral("TAJ"));
        QCOMPARE(w().Evszam->count(), 20);
    }

    void incrementalSearches_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("TAJ prefix") << 0 << "12"
                                    << "AB10000001";
        QTest::newRow("TAJ nobody has: stays") << 0 << "19"
                                               << "AB10000003";
        QTest::newRow("name, other letter case") << 1 << "KOVÁCS"
                                                 << "AB10000002";
        QTest::newRow("name, lower case second patient") << 1 << "kovács á"
                                                         << "AB10000001";
        QTest::newRow("name with an accent") << 1 << "árp"
                                             << "AB10000005";
        QTest::newRow("accent matters: Arp stays on Arany") << 1 << "Arp"
                                                            << "AB10000006";
        QTest::newRow("name with a quote") << 1 << "o'b"
                                           << "AB10000003";
        QTest::newRow("quote nobody has") << 1 << "x'"
                                          << "AB10000003";
        QTest::newRow("log number of the year") << 2 << "12"
                                                << "AB10000005";
        QTest::newRow("log number half to even") << 2 << "13,5"
                                                 << "AB10000006";
        QTest::newRow("date prefix") << 3 << "2026.11"
                                     << "AB10000002";
        QTest::newRow("date with a bracket: literal, stays") << 3 << "2026["
                                                             << "AB10000005";
    }
    void incrementalSearches()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QRadioButton *options[] = {w().Option1, w().Option2, w().Option3, w().Option4};
        options[mode]->click();
        type(typed);
        QCOMPARE(azon(), expected);
    }

    void logNumberKeysAndYear()
    {
        w().Option3->click();
        QVERIFY(w().EvszamBox->isVisibleTo(&w()));
        QTest::keyClicks(w().Text1, QStringLiteral("1a2"));
        QTest::keyClick(w().Text1, Qt::Key_Return);
        QTest::keyClick(w().Text1, Qt::Key_Escape);
        QCOMPARE(w().Text1->text(), QStringLiteral("12"));
        QVERIFY(w().isVisible());
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000005"));
        w().Evszam->setCurrentIndex(1); // 2025
        w().Evszam_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000003"));
    }

    void movesBetweenMatches()
    {
        type(QStringLiteral("1"));
        QCOMPARE(azon(), QStringLiteral("AB10000003"));
        w().Command3_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000006"));
        w().Command2_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000004"));
        w().Command1_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000006"));
        w().Command1_Click(); // nothing further: silent
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000006"));
        QCOMPARE(m_script->shown().size(), 0);

        // the name mode: the patient's sheets, then the question
        w().Option2->click();
        type(QStringLiteral("kovács á"));
        QCOMPARE(azon(), QStringLiteral("AB10000001"));
        w().Command1_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000004"));
        m_script->answer(lum::ui::Yes);
        w().Command1_Click();
        QVERIFY(answered());
        QCOMPARE(m_script->last().text,
                 QStringLiteral("Nincs a feltételnek több megfelelő, folytathatom a keresést elölről?"));
        QCOMPARE(azon(), QStringLiteral("AB10000001"));
        w().Command2_Click();
        QVERIFY(answered());
        QCOMPARE(m_script->last().text, QStringLiteral("Nincs a feltételnek több megfelelő!"));
        QCOMPARE(azon(), QStringLiteral("AB10000001"));
        w().Command3_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000004"));

        // an empty text moves nothing
        w().Text1->setText(QStringLiteral("   "));
        w().Command4_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000004"));
    }

    void narrowingAndHandOver()
    {
        // a TAJ nobody has, with a quote: empty list, the count stays
        type(QStringLiteral("12'"));
        QTest::keyClick(w().Text1, Qt::Key_Return);
        QCOMPARE(w().Beteg_Data.rowCount(), 0);
        QCOMPARE(w().SSPanel4->text(), QStringLiteral("6"));
        w().Kivalaszt();
        QCOMPARE(m_script->last().text, QStringLiteral("Nincs kiválasztott beteg!"));
        QVERIFY(!lum::sheet::lumad::instance());

        w().Menu(w().mindmenu);
        QCOMPARE(w().Beteg_Data.rowCount(), 6);

        // the name mode narrows to the patient's sheets, standing on the last
        w().Option2->click();
        type(QStringLiteral("kovács Ádám"));
        QTest::keyClick(w().Text1, Qt::Key_Return);
        QCOMPARE(w().Beteg_Data.rowCount(), 2);
        QCOMPARE(w().SSPanel4->text(), QStringLiteral("2"));

        // an empty field asks; No shows every sheet, standing on the last
        w().Text1->clear();
        m_script->answer(lum::ui::No);
        QTest::keyClick(w().Text1, Qt::Key_Return);
        QCOMPARE(m_script->last().text, QStringLiteral("Kíván keresendő feltételt beírni?"));
        QCOMPARE(w().Beteg_Data.rowCount(), 6);
        QCOMPARE(w().DBGrid1->currentIndex().row(), 5);

        // Enter on the list hands the sheet over; the window stays open
        const QString chosen = azon();
        QTest::keyClick(w().DBGrid1, Qt::Key_Return);
        QVERIFY(lum::sheet::lumad::instance());
        QCOMPARE(lum::sheet::lumad::text(lum::sheet::lumad::instance()->SSPanel54), chosen);
        QVERIFY(w().isVisible());
    }

    // Esc closes the window from its controls as Mégse does; the search field
    // of the log-number mode discards it.
    void escapeCloses_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("control"); // reached from the search field by Tab
        QTest::addColumn<bool>("closes");
        QTest::newRow("search field, TAJ mode") << 0 << "Text1" << true;
        QTest::newRow("search field, date mode") << 3 << "Text1" << true;
        QTest::newRow("a move button") << 0 << "Command2" << true;
        QTest::newRow("the sheet list") << 0 << "DBGrid1" << true;
        QTest::newRow("search field, log-number mode") << 2 << "Text1" << false;
        QTest::newRow("log-number mode, the sheet list") << 2 << "DBGrid1" << true;
    }
    void escapeCloses()
    {
        QFETCH(int, mode);
        QFETCH(QString, control);
        QFETCH(bool, closes);
        QVERIFY(activate());
        QVERIFY(modeAndTabTo(mode, control));
        QVERIFY(lum::test::pressKey(Qt::Key_Escape));
        QCOMPARE(w().isVisible(), !closes);
        QCOMPARE(m_script->shown().size(), 0);
    }

    // After a refusal of what was typed the focus is back in the search
    // field with its text selected, wherever the user pressed the key.
    void refusalsReturnToTheSearchField_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("control"); // pressed: Enter in the field, Space on a button
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("narrowing without text, Yes")
            << 0 << "  "
            << "Text1" << 1 << int(lum::ui::Yes) << "Kíván keresendő feltételt beírni?";
        QTest::newRow("<< above the patient's first sheet")
            << 1 << "kovács á"
            << "Command2" << 1 << int(lum::ui::Ok) << "Nincs a feltételnek több megfelelő!";
        QTest::newRow(">> past the patient's last sheet, No")
            << 1 << "kovács á"
            << "Command1" << 2 << int(lum::ui::No)
            << "Nincs a feltételnek több megfelelő, folytathatom a keresést elölről?";
    }
    void refusalsReturnToTheSearchField()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        QFETCH(QString, control);
        QFETCH(int, presses);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QVERIFY(activate());
        QVERIFY(modeAndTabTo(mode, control, typed));
        const QString before = azon();
        m_script->answer(answer);
        for (int i = 0; i < presses; ++i) {
            QVERIFY(lum::test::pressKey(control == QStringLiteral("Text1") ? Qt::Key_Return : Qt::Key_Space));
            QVERIFY(answered());
        }
        QCOMPARE(m_script->last().text, message);
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text1"));
        QCOMPARE(w().Text1->text(), typed);
        QCOMPARE(w().Text1->selectedText(), typed);
        if (presses == 1)
            QCOMPARE(azon(), before); // the list stays where it was
        QCOMPARE(w().Beteg_Data.rowCount(), 6);
    }

    // A narrowed list of more sheets than a look-up walks from its ends,
    // whose matches lie beyond those rows and beyond the table's first
    // matches: typing, "I<" and ">I" land on the list's own first and last
    // match. Unit 0200's sheets, stored after 3,000 September sheets of
    // another unit: 2,100 of July, 300 of September, 2,100 of August.
    void findsMatchesDeepInANarrowedList()
    {
        sql(DbFile::Lumdata,
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7500) "
                           "INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, Szakrend, PaciensID) "
                           "SELECT printf('CD1%07d', i), "
                           "printf('%d%07d', CASE WHEN i <= 3000 OR i BETWEEN 5101 AND 5400 THEN 55 ELSE 66 END, i), "
                           "printf('2026.%s.%02d.', CASE WHEN i <= 3000 OR i BETWEEN 5101 AND 5400 THEN '09' "
                           "WHEN i <= 5100 THEN '07' ELSE '08' END, 1 + i % 28), "
                           "'08:00:00', i, CASE WHEN i <= 3000 THEN '0100' ELSE '0200' END, 1 FROM n"));
        w().Menu(w().mindmenu);
        QVERIFY(activate());
        // the unit's sheets, by the popup's whole-value narrowing on the unit column
        QVERIFY(modeAndTabTo(0, QStringLiteral("DBGrid1")));
        QVERIFY(lum::test::pressKey(Qt::Key_Right));
        QCOMPARE(w().DBGrid1->currentIndex().column(), 1);
        m_script->input(QStringLiteral("0200"));
        w().Menu(w().szukteljesmenu);
        QCOMPARE(w().SSPanel4->text(), QStringLiteral("Szűkítve: 4500"));
        QCOMPARE(azon(), QStringLiteral("CD10003001"));

        // the button reached by Tab (Shift+Tab: back from the last one)
        const auto pressButton = [this](const QString &button, Qt::Key tab = Qt::Key_Tab) {
            for (int tabs = 0; lum::test::focusedName() != button && tabs < 12; ++tabs)
                if (!lum::test::pressKey(tab))
                    return false;
            return lum::test::focusedName() == button && lum::test::pressKey(Qt::Key_Space) && answered();
        };
        // a TAJ prefix, then the last and the first of its sheets in the list
        QVERIFY(modeAndTabTo(0, QStringLiteral("Text1"), QStringLiteral("55")));
        QCOMPARE(azon(), QStringLiteral("CD10005101"));
        QVERIFY(pressButton(QStringLiteral("Command3")));
        QCOMPARE(azon(), QStringLiteral("CD10005400"));
        // a date prefix the same way
        QVERIFY(modeAndTabTo(3, QStringLiteral("Text1"), QStringLiteral("2026.09")));
        QCOMPARE(azon(), QStringLiteral("CD10005101"));
        QVERIFY(pressButton(QStringLiteral("Command3")));
        QCOMPARE(azon(), QStringLiteral("CD10005400"));
        QVERIFY(pressButton(QStringLiteral("Command4"), Qt::Key_Backtab));
        QCOMPARE(azon(), QStringLiteral("CD10005101"));
        QVERIFY(pressButton(QStringLiteral("Command2"))); // nothing above the first: stays
        QCOMPARE(azon(), QStringLiteral("CD10005101"));
        QCOMPARE(m_script->shown().size(), 1); // the narrowing's input box, no message
    }

    // The list is in order of the visit date and then its time, also for
    // sheets of a day stored out of the order of their times, and every
    // search lands on the first of them in that order.
    void listsByDateAndTime()
    {
        const char *const lapok[][3] = {{"AB20000001", "177777771", "14:00:00"},
                                        {"AB20000002", "177777772", "08:30:00"},
                                        {"AB20000003", "177777773", "11:00:00"}};
        for (const auto &l : lapok)
            sql(DbFile::Lumdata,
                QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, Szakrend, PaciensID) "
                               "VALUES (?, ?, '2026.05.05.', ?, 40, '0100', 1)"),
                {QString::fromUtf8(l[0]), QString::fromUtf8(l[1]), QString::fromUtf8(l[2])});
        m_w = std::make_unique<modindulForm>();
        m_w->show();
        QVERIFY(activate());
        QStringList order;
        for (int row = 0; row < w().Beteg_Data.rowCount(); ++row)
            order << w().Beteg_Data.value(row, QStringLiteral("AZONOSITO")).toString();
        QCOMPARE(order, QStringList({"AB10000003", "AB20000002", "AB20000003", "AB20000001", "AB10000005", "AB10000002",
                                     "AB10000001", "AB10000004", "AB10000006"}));
        QVERIFY(modeAndTabTo(3, QStringLiteral("Text1"), QStringLiteral("2026.05")));
        QCOMPARE(azon(), QStringLiteral("AB20000002"));
        QVERIFY(modeAndTabTo(0, QStringLiteral("Text1"), QStringLiteral("17777777")));
        QCOMPARE(azon(), QStringLiteral("AB20000002"));
        w().Command1_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB20000003"));
        w().Command3_Click();
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB20000001"));
        QVERIFY(modeAndTabTo(2, QStringLiteral("Text1"), QStringLiteral("40")));
        QCOMPARE(azon(), QStringLiteral("AB20000002"));
    }

    // Keys typed faster than the look-ups answer: only the answer to the
    // text standing in the field moves the list, never one for an earlier
    // text ("12" would land on AB10000001).
    void supersededLookUpsNeverMoveTheList()
    {
        QVERIFY(activate());
        QStringList visited;
        connect(w().DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, &w(), [&](const QModelIndex &i) {
            visited << w().Beteg_Data.value(i.row(), QStringLiteral("AZONOSITO")).toString();
        });
        QTest::keyClick(lum::test::focusedWidget(), '1'); // no event handled between the keys
        QTest::keyClick(lum::test::focusedWidget(), '2');
        QTest::keyClick(lum::test::focusedWidget(), Qt::Key_Backspace);
        QTest::keyClick(lum::test::focusedWidget(), '5');
        QCOMPARE(w().Text1->text(), QStringLiteral("15"));
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000006"));
        QCOMPARE(visited, QStringList{QStringLiteral("AB10000006")});
    }

    // ">>" and "<<" pressed before the typed text's answer came move on from
    // that answer, each in turn, as they would after a pause.
    void stepsPressedDuringALookUpFollowItsAnswer()
    {
        QVERIFY(activate());
        QTest::keyClick(lum::test::focusedWidget(), '1'); // no event handled before the clicks
        QTest::mouseClick(w().Command1, Qt::LeftButton);
        QTest::mouseClick(w().Command1, Qt::LeftButton);
        QTest::mouseClick(w().Command2, Qt::LeftButton);
        QTest::mouseClick(w().Command1, Qt::LeftButton);
        QTest::mouseClick(w().Command1, Qt::LeftButton);
        QVERIFY(answered());
        // in date order: 3, 5, 2, 1, 4, 6; from 3: >> 5, >> 2, << 5, >> 2, >> 1
        QCOMPARE(azon(), QStringLiteral("AB10000001"));

        // a key typed after them starts from the top: the steps before it are void
        QTest::mouseClick(w().Command1, Qt::LeftButton);
        QTest::keyClick(w().Text1, '4');
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000003"));
    }

    // A row the user moves to in the sheet list, or the sheet he hands over,
    // while the look-up of what he typed is under way stays his choice: the
    // answer that comes later moves neither the list nor the sheet taken
    // ("14" finds AB10000003, "15" AB10000006; in date order the list is
    // 3, 5, 2, 1, 4, 6, standing on 3).
    void theUsersMoveOutranksALateAnswer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("row clicked, Enter") << "14"
                                            << "click"
                                            << "AB10000006";
        QTest::newRow("the current row clicked, Enter") << "15"
                                                        << "click"
                                                        << "AB10000003";
        QTest::newRow("row moved to by key, Enter") << "14"
                                                    << "key"
                                                    << "AB10000005";
        QTest::newRow("hand-over by the button") << "15"
                                                 << "hand-over"
                                                 << "AB10000003";
    }
    void theUsersMoveOutranksALateAnswer()
    {
        QFETCH(QString, typed);
        QFETCH(QString, move);
        QFETCH(QString, chosen);
        QVERIFY(lum::test::typeKeys(typed.left(1)) && answered());
        lum::search::LookUpHold hold;
        QVERIFY(lum::test::typeKeys(typed.mid(1)));
        QVERIFY(hold.arrived());
        if (move == QStringLiteral("click")) {
            QVERIFY(clickRow(w().DBGrid1, chosen == QStringLiteral("AB10000006") ? 5 : 0));
        } else if (move == QStringLiteral("key")) {
            for (int tabs = 0; lum::test::focusedName() != QStringLiteral("DBGrid1") && tabs < 12; ++tabs)
                QVERIFY(lum::test::pressKey(Qt::Key_Tab));
            QVERIFY(lum::test::pressKey(Qt::Key_Down));
        } else {
            QTest::mouseClick(w().SSCommand3, Qt::LeftButton);
            QCOMPARE(handedOver(), chosen);
        }
        QVERIFY(w().isVisible());
        QVERIFY(letGo(hold));
        QCOMPARE(azon(), chosen);
        if (!lum::sheet::lumad::instance()) {
            QCOMPARE(lum::test::focusedName(), QStringLiteral("DBGrid1"));
            QVERIFY(lum::test::pressKey(Qt::Key_Return));
        }
        QCOMPARE(handedOver(), chosen);
    }

    // In the name mode, a patient the user clicks while the typed name's
    // look-up is under way stays current: ">>" then moves to that patient's
    // next sheet, not to the sheets of the patient the answer would choose.
    void aPatientClickedOutranksALateAnswer()
    {
        QTest::mouseClick(w().Option2, Qt::LeftButton);
        QCOMPARE(lum::test::focusedName(), QStringLiteral("Text1"));
        lum::search::LookUpHold hold;
        QVERIFY(lum::test::typeKeys(QStringLiteral("k"))); // Kovács Éva, whose sheet is AB10000002
        QVERIFY(hold.arrived());
        QVERIFY(clickRow(w().PaciensGrid, 2)); // Árpád Béla
        m_script->answer(lum::ui::No);
        QTest::mouseClick(w().Command1, Qt::LeftButton);
        QVERIFY(letGo(hold));
        QCOMPARE(w().PaciensGrid->currentIndex().row(), 2);
        QCOMPARE(azon(), QStringLiteral("AB10000005"));
        QCOMPARE(m_script->shown().size(), 0);
    }

    // A list read anew (here narrowed by Enter) gives up the steps pressed
    // behind a look-up with it: "I<" pressed afterwards lands on the first
    // match, not on the one a left-over ">>" would move to.
    void aResetDropsTheStepsQueued()
    {
        QVERIFY(lum::test::typeKeys(QStringLiteral("12222222")) && answered());
        lum::search::LookUpHold hold;
        QVERIFY(lum::test::typeKeys(QStringLiteral("0")));
        QVERIFY(hold.arrived());
        QTest::mouseClick(w().Command1, Qt::LeftButton); // ">>", behind the look-up
        QTest::mouseClick(w().Text1, Qt::LeftButton);
        QVERIFY(lum::test::pressKey(Qt::Key_Return));
        QCOMPARE(w().Beteg_Data.rowCount(), 2); // AB10000001 and AB10000004, on the last
        QCOMPARE(azon(), QStringLiteral("AB10000004"));
        QTest::mouseClick(w().Command4, Qt::LeftButton); // "I<"
        QVERIFY(letGo(hold));
        QCOMPARE(azon(), QStringLiteral("AB10000001"));
    }

    // A look-up that fails (the file unreadable) is told once and leaves the
    // list where it stands, and the steps pressed behind it move on from
    // there at once; none is left over to move the list after a later search.
    void stepsBehindAFailedLookUpMoveOn()
    {
        lum::search::LookUpHold hold;
        QVERIFY(lum::test::typeKeys(QStringLiteral("1")));
        QVERIFY(hold.arrived());
        QTest::mouseClick(w().Command1, Qt::LeftButton);
        QTest::mouseClick(w().Command1, Qt::LeftButton);
        hold.letFail();
        QVERIFY(letGo(hold));
        // from AB10000003, where the list stood: >> AB10000005, >> AB10000002
        QCOMPARE(azon(), QStringLiteral("AB10000002"));
        QTest::mouseClick(w().Command4, Qt::LeftButton);
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000003"));
        QCOMPARE(m_script->texts(), QStringList{QStringLiteral("A keresés nem sikerült!\r\n") + lum::data::kInUseText});
    }

    // The name mode for a patient without a TAJ (none stored, or an empty
    // one): no sheet is of his TAJ, so typing his name and every button leave
    // the sheet list where it was, also with sheets of other patients without
    // a TAJ in the list; ">>" says that nothing more matches.
    void aPatientWithoutTajMovesNoSheet_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        const char *const names[] = {"Zöld Nulla", "Zöld Üres"};
        const char *const buttons[] = {"", "Command4", "Command3", "Command1"};
        for (const char *name : names)
            for (const char *button : buttons)
                QTest::addRow("%s, %s", name, *button ? button : "typed")
                    << QString::fromUtf8(name) << QString::fromLatin1(button);
    }
    void aPatientWithoutTajMovesNoSheet()
    {
        QFETCH(QString, name);
        QFETCH(QString, button);
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (6, NULL, 'Zöld Nulla'), "
                                            "(7, '', 'Zöld Üres'), (8, '', 'Barna Ede'), (9, NULL, 'Barna Feri')"));
        // sheets of the other patients without a TAJ, between the first and the last of the list
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, "
                                            "Szakrend, PaciensID) VALUES "
                                            "('AB30000001', '', '2026.06.01.', '08:00:00', 20, '0100', 8), "
                                            "('AB30000002', NULL, '2026.06.02.', '08:00:00', 21, '0100', 9), "
                                            "('AB30000003', '', '2026.06.03.', '08:00:00', 22, '0100', 8)"));
        m_w = std::make_unique<modindulForm>();
        m_w->show();
        QVERIFY(activate());
        QTest::mouseClick(w().Option2, Qt::LeftButton);
        QVERIFY(lum::test::typeKeys(name) && answered());
        QCOMPARE(w().Paciens.value(w().PaciensGrid->currentIndex().row(), QStringLiteral("Neve")).toString(), name);
        if (button.isEmpty()) {
            QCOMPARE(azon(), QStringLiteral("AB10000003"));
            return;
        }
        QVERIFY(clickRow(w().DBGrid1, 0)); // the first sheet, wherever the name put the list
        m_script->answer(lum::ui::Yes);    // ">>": from the top again, where nothing matches either
        QTest::mouseClick(w().findChild<QPushButton *>(button), Qt::LeftButton);
        QVERIFY(answered());
        QCOMPARE(azon(), QStringLiteral("AB10000003"));
        QCOMPARE(m_script->shown().size(), button == QStringLiteral("Command1") ? 1 : 0);
    }

    // Enter in the name mode for a patient without a TAJ (none, empty, or
    // white space: blanks, a tab, a no-break space) narrows to no sheet,
    // never to the sheets stored with the same TAJ of other patients or of
    // nobody, as every look-up takes such a TAJ for none; a namesake with a
    // TAJ keeps his.
    void nameNarrowingOfAPatientWithoutTaj_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::newRow("Null TAJ") << QStringLiteral("Zöld Nulla") << 0;
        QTest::newRow("empty TAJ") << QStringLiteral("Zöld Üres") << 0;
        QTest::newRow("blank TAJ") << QStringLiteral("Zöld Szóköz") << 0;
        QTest::newRow("tab TAJ") << QStringLiteral("Zöld Tab") << 0;
        QTest::newRow("blanks with a tab") << QStringLiteral("Zöld Vegyes") << 0;
        QTest::newRow("no-break space TAJ") << QStringLiteral("Zöld Nbsp") << 0;
        QTest::newRow("a namesake with a TAJ") << QStringLiteral("Arany János") << 1;
    }
    void nameNarrowingOfAPatientWithoutTaj()
    {
        QFETCH(QString, name);
        QFETCH(int, rows);
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (6, NULL, 'Zöld Nulla'), "
                                            "(7, '', 'Zöld Üres'), (8, '  ', 'Zöld Szóköz'), (9, '', 'Barna Ede'), "
                                            "(10, '  ', 'Barna Feri'), (11, '', 'Arany János'), "
                                            "(12, char(9), 'Zöld Tab'), (13, ' ' || char(9) || ' ', 'Zöld Vegyes'), "
                                            "(14, char(160), 'Zöld Nbsp'), (15, char(9), 'Barna Géza')"));
        // Sheets stored with those same TAJs: another patient's, and nobody's.
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, "
                                            "Szakrend, PaciensID) VALUES "
                                            "('AB30000001', '', '2026.06.01.', '08:00:00', 20, '0100', 9), "
                                            "('AB30000002', '  ', '2026.06.02.', '08:00:00', 21, '0100', 10), "
                                            "('AB30000003', NULL, '2026.06.03.', '08:00:00', 22, '0100', 6), "
                                            "('AB30000004', '', '2026.06.04.', '08:00:00', 23, '0100', 7), "
                                            "('AB30000005', char(9), '2026.06.05.', '08:00:00', 24, '0100', 15), "
                                            "('AB30000006', ' ' || char(9) || ' ', '2026.06.06.', '08:00:00', 25, "
                                            "'0100', 0), "
                                            "('AB30000007', char(160), '2026.06.07.', '08:00:00', 26, '0100', 0)"));
        m_w = std::make_unique<modindulForm>();
        m_w->show();
        m_w->Form_Activate();
        QVERIFY(activate());
        QCOMPARE(w().SSPanel4->text(), QStringLiteral("13"));
        QTest::mouseClick(w().Option2, Qt::LeftButton);
        QVERIFY(lum::test::typeKeys(name) && answered());
        QVERIFY(lum::test::pressKey(Qt::Key_Return));
        QCOMPARE(w().Beteg_Data.rowCount(), rows);
        if (rows)
            QCOMPARE(azon(), QStringLiteral("AB10000006"));
        else
            QCOMPARE(w().SSPanel4->text(), QStringLiteral("13")); // the count stays
        QVERIFY(m_script->shown().isEmpty());
    }

    // The moves find the same rows whichever way they are found: few
    // matches sorted, many looked for among the list's rows, many crowded
    // where that look gives up; in date order both ways, in stored order,
    // and in a narrowed list. The reference is every row of the list in order.
    void movesOnManyMatches()
    {
        // TAJs beginning with 0 only in the second half of the year: in date
        // order the first 3,000 sheets have none
        sql(DbFile::Lumdata,
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < 6006) "
                "INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, Szakrend) "
                "SELECT printf('AB1%07d', i), printf('%d%08d', CASE WHEN i % 12 >= 6 THEN 0 ELSE 9 END, i * 7), "
                "printf('2026.%02d.%02d.', 1 + i % 12, 1 + (i / 12) % 28), printf('%02d:%02d:00', (i * 7) % 24, i % "
                "60), "
                "i % 50, '0100' FROM n"));
        const struct {
            const char *what;
            // 0 date ascending, 1 date descending, 2 stored order, 3 narrowed (stored order),
            // 4 date and time ascending, 5 date and time descending, 6 narrowed and sorted by time
            int order;
            const char *typed;
        } cases[] = {
            {"many, crowded at the end", 0, "0"},
            {"many, crowded at the start", 1, "0"},
            {"many, spread", 2, "0"},
            {"few", 0, "00001"},
            {"many in a narrowed list", 3, "0"},
            {"none", 0, "5"},
            {"date and time, many crowded at the end", 4, "0"},
            {"date and time, many crowded at the start", 5, "0"},
            {"date and time, few", 4, "00001"},
            {"narrowed and sorted, many", 6, "0"},
            {"narrowed and sorted, few", 6, "00001"},
        };
        for (const auto &c : cases) {
            lum::data::PagedModel model;
            model.open(DbFile::Lumdata, QStringLiteral("BETEG"), lum::search::lapOszlopok());
            QString order = QStringLiteral("ORDER BY rowid");
            const int datum = model.columnIndex(QStringLiteral("F_DATUM")),
                      ido = model.columnIndex(QStringLiteral("F_IDO"));
            if (c.order < 2) {
                model.setOrder(datum, c.order == 1);
                order = c.order == 1 ? QStringLiteral("ORDER BY F_datum DESC, rowid DESC")
                                     : QStringLiteral("ORDER BY F_datum, rowid");
            } else if (c.order == 3 || c.order == 6) {
                model.setFilter(QStringLiteral("Naplo < 25"), {}, QStringLiteral("Naplo"));
                if (c.order == 6) {
                    model.setOrder(ido, true);
                    order = QStringLiteral("ORDER BY F_ido DESC, rowid DESC");
                }
            } else if (c.order >= 4) {
                model.setOrder(datum, c.order == 5, ido);
                QVERIFY2(model.access() == lum::data::PagedModel::Access::Keyed, c.what); // on its index
                order = c.order == 5 ? QStringLiteral("ORDER BY F_datum DESC, F_ido DESC, rowid DESC")
                                     : QStringLiteral("ORDER BY F_datum, F_ido, rowid");
            }
            const QString where =
                c.order == 3 || c.order == 6 ? QStringLiteral(" WHERE Naplo < 25 ") : QStringLiteral(" ");
            QList<qint64> list;
            QSqlQuery all = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT rowid FROM BETEG") + where + order);
            while (all.next())
                list << all.value(0).toLongLong();
            QCOMPARE(model.rowCount(), int(list.size()));
            const auto f = lum::search::feltetel(lum::search::KeresesiMod::Taj, QString::fromLatin1(c.typed));
            QVERIFY(f);
            QSet<qint64> matches;
            QSqlQuery m = lum::data::exec(DbFile::Lumdata, QStringLiteral("SELECT rowid FROM BETEG WHERE ") + f->where,
                                          f->values);
            while (m.next())
                matches.insert(m.value(0).toLongLong());
            const auto expected = [&](int from, int step) {
                for (int r = from; r >= 0 && r < list.size(); r += step)
                    if (matches.contains(list.at(r)))
                        return r;
                return -1;
            };
            using lum::search::Irany;
            const int n = int(list.size());
            QVERIFY2(lum::search::talalat(model, *f, Irany::Elso) == expected(0, 1), c.what);
            QVERIFY2(lum::search::talalat(model, *f, Irany::Utolso) == expected(n - 1, -1), c.what);
            for (const int at : {0, n / 4, n / 2, n - 1}) {
                QVERIFY2(lum::search::talalat(model, *f, Irany::Kovetkezo, at) == expected(at + 1, 1), c.what);
                QVERIFY2(lum::search::talalat(model, *f, Irany::Elozo, at) == expected(at - 1, -1), c.what);
            }
        }
    }

    // A keystroke's work on the window's own connection does not grow with
    // the sheets: on a larger table, each keystroke of each search runs fewer
    // SQLite steps there than one pass over the sheets takes (a walk of the
    // list's order testing every row, the matches of a short TAJ sorted, a
    // count of the rows before the match), whether few or most sheets match;
    // the look-ups themselves run on a connection of their own. The typing
    // starts as soon as the window is active, each key with no idle moment
    // before it.
    void keystrokeWorkIsBounded()
    {
        constexpr int kSheets = 40000;
        sql(DbFile::Lumdata,
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 7 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, Szakrend, PaciensID) "
                "SELECT printf('AB1%07d', i), printf('%09d', (i * 7919) % 99991 * 37), "
                "printf('2026.%02d.%02d.', 1 + i % 12, 1 + (i / 12) % 28), '08:00:00', i % 3000, '0100', 1 FROM n"),
            {kSheets});
        const QString taj =
            lum::data::scalar(DbFile::Lumdata,
                              QStringLiteral("SELECT Szem_szam FROM BETEG WHERE Azonosito = 'AB10030001'"))
                .toString();
        const struct {
            int mode;
            QString typed;
        } searches[] = {
            {0, taj},
            {0, QStringLiteral("0000")},
            {3, QStringLiteral("2026.07.15.")},
            {2, QStringLiteral("2500")},
            {1, QStringLiteral("Arany")},
        };
        for (const auto &s : searches) {
            m_w = std::make_unique<modindulForm>();
            m_w->Beteg_Data.setSortKeyStep(256); // many keys, as a million sheets have
            m_w->show();
            m_w->Form_Activate();
            QVERIFY(activate());
            QVERIFY(modeAndTabTo(s.mode, QStringLiteral("Text1")));
            sqlite3 *handle = lum::data::handleOf(lum::data::db(DbFile::Lumdata));
            qint64 steps = 0;
            sqlite3_progress_handler(
                handle, 16, [](void *n) { return ++*static_cast<qint64 *>(n), 0; }, &steps);
            for (const QChar c : s.typed) {
                steps = 0;
                QTest::keyClick(lum::test::focusedWidget(), c.toLatin1()); // no idle moment before it
                const qint64 used = steps * 16;
                QVERIFY2(used < 2 * kSheets,
                         qPrintable(QStringLiteral("%1 steps for \"%2\" of \"%3\"").arg(used).arg(c).arg(s.typed)));
            }
            sqlite3_progress_handler(handle, 0, nullptr, nullptr);
            QVERIFY(answered());
            QCOMPARE(w().Text1->text(), s.typed);
            if (s.typed == taj) // the search still finds the sheet of the TAJ
                QCOMPARE(azon(), QStringLiteral("AB10030001"));
        }
    }
};

QTEST_MAIN(TestSearchWindow)
#include "tst_search_window.moc"
