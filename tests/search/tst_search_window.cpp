// The sheet search window: the four incremental searches, the moves between
// matches, the narrowing by the search field and the hand-over.
#include "data/database.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "search/modindulform.h"
#include "search/sheetsearch.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_widgets.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/workfolder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>
#include <memory>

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
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_w->Text1, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void gepel(const QString &text)
    {
        m_w->Text1->clear();
        type(text);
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
        const char *const paciensek[][3] = {{"1", "111111110", "Kovács Éva"},   {"2", "122222220", "kovács Ádám"},
                                            {"3", "133333330", "Árpád Béla"},   {"4", "144444440", "O'Brien Kate"},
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
            sql(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, F_ido, Naplo, "
                                                "Szakrend, PaciensID) VALUES (?, ?, ?, ?, ?, '0100', 1)"),
                {QString::fromUtf8(l[0]), QString::fromUtf8(l[1]), QString::fromUtf8(l[2]), QString::fromUtf8(l[3]),
                 QString::fromUtf8(l[4]).toInt()});
        m_w = std::make_unique<modindulForm>();
        m_w->show();
        m_w->Form_Activate();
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
        } cases[] = {{"12", 12}, {"12,5", 12}, {"13,5", 14}, {",", std::nullopt}, {"", std::nullopt},
                     {"99999999999", std::nullopt}, {"1e3", 1000}};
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
        QTest::newRow("TAJ prefix") << 0 << "12" << "AB10000001";
        QTest::newRow("TAJ nobody has: stays") << 0 << "19" << "AB10000003";
        QTest::newRow("name, other letter case") << 1 << "KOVÁCS" << "AB10000002";
        QTest::newRow("name, lower case second patient") << 1 << "kovács á" << "AB10000001";
        QTest::newRow("name with an accent") << 1 << "árp" << "AB10000005";
        QTest::newRow("accent matters: Arp stays on Arany") << 1 << "Arp" << "AB10000006";
        QTest::newRow("name with a quote") << 1 << "o'b" << "AB10000003";
        QTest::newRow("quote nobody has") << 1 << "x'" << "AB10000003";
        QTest::newRow("log number of the year") << 2 << "12" << "AB10000005";
        QTest::newRow("log number half to even") << 2 << "13,5" << "AB10000006";
        QTest::newRow("date prefix") << 3 << "2026.11" << "AB10000002";
        QTest::newRow("date with a bracket: literal, stays") << 3 << "2026[" << "AB10000005";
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
        QCOMPARE(azon(), QStringLiteral("AB10000005"));
        w().Evszam->setCurrentIndex(1); // 2025
        w().Evszam_Click();
        QCOMPARE(azon(), QStringLiteral("AB10000003"));
    }

    void movesBetweenMatches()
    {
        type(QStringLiteral("1"));
        QCOMPARE(azon(), QStringLiteral("AB10000003"));
        w().Command3_Click();
        QCOMPARE(azon(), QStringLiteral("AB10000006"));
        w().Command2_Click();
        QCOMPARE(azon(), QStringLiteral("AB10000004"));
        w().Command1_Click();
        QCOMPARE(azon(), QStringLiteral("AB10000006"));
        w().Command1_Click(); // nothing further: silent
        QCOMPARE(azon(), QStringLiteral("AB10000006"));
        QCOMPARE(m_script->shown().size(), 0);

        // the name mode: the patient's sheets, then the question
        w().Option2->click();
        type(QStringLiteral("kovács á"));
        QCOMPARE(azon(), QStringLiteral("AB10000001"));
        w().Command1_Click();
        QCOMPARE(azon(), QStringLiteral("AB10000004"));
        m_script->answer(lum::ui::Yes);
        w().Command1_Click();
        QCOMPARE(m_script->last().text, QStringLiteral("Nincs a feltételnek több megfelelő, folytathatom a keresést elölről?"));
        QCOMPARE(azon(), QStringLiteral("AB10000001"));
        w().Command2_Click();
        QCOMPARE(m_script->last().text, QStringLiteral("Nincs a feltételnek több megfelelő!"));
        QCOMPARE(azon(), QStringLiteral("AB10000001"));
        w().Command3_Click();
        QCOMPARE(azon(), QStringLiteral("AB10000004"));

        // an empty text moves nothing
        w().Text1->setText(QStringLiteral("   "));
        w().Command4_Click();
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
};

QTEST_MAIN(TestSearchWindow)
#include "tst_search_window.moc"
