// The companion windows of the entry window, driven under the offscreen
// platform against a stand-in entry window, and once against the real one.
#include "data/database.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/maskededit.h"
#include "platform/setupini.h"
#include "sheet/companions.h"
#include "sheet/kortortenet.h"
#include "sheet/lumad.h"
#include "sheet/lumad_kieg1.h"
#include "sheet/lumad_kieg2.h"
#include "sheet/lumad_links.h"
#include "sheet/lumad_open.h"
#include "sheet/lumad_widgets.h"
#include "sheet/sheetrecord.h"
#include "sheet/sickpayfields.h"
#include "sheet/tappenzlista.h"
#include "tests/sheet/sheetfixture.h"
#include "tests/support/userkeys.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QRegularExpression>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QWindow>
#include <QtTest>
#include <memory>

using lum::data::DbFile;
using namespace lum::sheet;
using lum::test::sheet::sql;

namespace {

// The entry window as the companions see it: fields in a table, the focus
// and the tooltip of the citizenship field recorded.
class FakeEntry : public QWidget, public EntryWindow {
public:
    QHash<QString, QString> fields;
    QString focus;
    QString tooltip8;
    EuSheet eu;
    int continued = 0;

    static QString panelOf(int n)
    {
        static const char *panels[] = {"SSPanel36", "SSPanel39", "SSPanel57", "SSPanel58", "SSPanel59"};
        return QString::fromLatin1(panels[n - 1]);
    }
    QWidget *widget() override { return this; }
    QString text(const QString &field) const { return fields.value(field); }
    SheetRecord record() const override
    {
        SheetRecord r;
        r.SSPanel55 = text(QStringLiteral("SSPanel55"));
        r.SSPanel54 = text(QStringLiteral("SSPanel54"));
        r.Text4 = text(QStringLiteral("Text4"));
        r.Text8 = text(QStringLiteral("Text8"));
        r.Text11 = text(QStringLiteral("Text11"));
        r.MaskEdBox4 = text(QStringLiteral("MaskEdBox4"));
        return r;
    }
    void pickIntervention(const QString &code, const QString &name) override
    {
        fields[QStringLiteral("Text36")] = code;
        fields[QStringLiteral("SSPanel96")] = name;
        focus = QStringLiteral("Text37");
    }
    void cancelInterventionPick() override { focus = QStringLiteral("Text37"); }
    void pickDiagnosis(int n, const QString &code, const QString &name) override
    {
        fields[QStringLiteral("Text%1").arg(30 + n)] = code;
        fields[panelOf(n)] = name;
        focus = QStringLiteral("Text%1").arg(30 + n);
    }
    void cancelDiagnosisPick(int n) override
    {
        // The field's change rule empties its name panel.
        fields[QStringLiteral("Text%1").arg(30 + n)] = QString();
        fields[panelOf(n)] = QString();
        focus = QStringLiteral("Text%1").arg(30 + n);
    }
    void pickCitizenship(const QString &rov, const QString &orszag) override
    {
        fields[QStringLiteral("Text8")] = rov;
        tooltip8 = orszag;
        focus = QStringLiteral("Text8");
    }
    void cancelCitizenshipPick() override { focus = QStringLiteral("Text8"); }
    EuSheet &euSheet() override { return eu; }
    void sickPayContinue() override { ++continued; }
};

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Key clicks for any text: characters outside ASCII go as key events with
// their text, as a keyboard layout would send them.
void keys(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(target, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

class TestCompanions : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<lum::test::WorkFolder> m_folder;
    std::unique_ptr<lum::ui::Script> m_script;
    std::unique_ptr<FakeEntry> m_entry;

    FakeEntry &entry() { return *m_entry; }

    void emptyTables() { lum::test::emptyEveryTable({DbFile::Lumdata, DbFile::Lummod, DbFile::Beav, DbFile::Diagnos}); }

    void codeTables()
    {
        sql(DbFile::Diagnos, QStringLiteral("INSERT INTO DIAGNOS (D_KOD, D_NEV) VALUES "
                                            "('A0100', 'Hastífusz'), "
                                            "('A0101', 'Tífuszos agyhártya-gyulladás'), "
                                            "('AB123', 'ÁRVÍZ ''idézet'' [x] *csillag* 50%'), "
                                            "('B0010', 'Óriás ÖSSZES'), "
                                            "('J0190', 'Arcüreg-gyulladás')"));
        sql(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES "
                                         "('11042', 'Vizsgálat', 620.5), ('23456', 'Kötés', 100)"));
        sql(DbFile::Lummod, QStringLiteral("INSERT INTO ALLAMPOL (ORSZAG, ROV, EUKOD) VALUES "
                                           "('Ausztria', 'AUT', 'AT'), ('Magyarország', 'HUN', 'XX'), "
                                           "('Szerbia', 'SRB', NULL)"));
    }

    lumad_kieg1 *picker(int mode)
    {
        lumad_kieg1 *p = openCodePicker(entry(), mode);
        settle();
        return p;
    }
    static QString currentCode(lumad_kieg1 *p) { return p->findChild<QLabel *>(QStringLiteral("SSPanel94"))->text(); }
    static QLineEdit *searchText(lumad_kieg1 *p) { return p->findChild<QLineEdit *>(QStringLiteral("Text48")); }
    static void chooseKind(lumad_kieg1 *p, int index)
    {
        p->findChild<QComboBox *>(QStringLiteral("KerPar2"))->setCurrentIndex(index);
        p->KerPar2_Click();
    }

private slots:
    void initTestCase() { m_folder = std::make_unique<lum::test::WorkFolder>(); }
    void cleanupTestCase() { m_folder.reset(); }

    void init()
    {
        emptyTables();
        codeTables();
        m_script = std::make_unique<lum::ui::Script>();
        m_entry = std::make_unique<FakeEntry>();
        m_entry->fields[QStringLiteral("Text8")] = QStringLiteral("HUN");
        m_entry->show();
    }

    void cleanup()
    {
        if (lumad_kieg1 *p = lumad_kieg1::instance())
            p->close();
        if (KortortenetForm *h = KortortenetForm::instance())
            h->close();
        m_entry.reset();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_script.reset();
    }

    // --- code picker ------------------------------------------------------

    void pickerSearch_data()
    {
        QTest::addColumn<int>("kind"); // 0 by code, 1 by name
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("code, empty: first row") << 0 << "" << "A0100";
        QTest::newRow("code prefix") << 0 << "J01" << "J0190";
        QTest::newRow("code, lower case") << 0 << "ab" << "AB123";
        QTest::newRow("code, blanks trimmed") << 0 << " b0 " << "B0010";
        QTest::newRow("name, accented lower case") << 1 << u"árvíz"_qs << "AB123";
        QTest::newRow("name, mixed case") << 1 << u"óRIÁS össz"_qs << "B0010";
        QTest::newRow("name, quote") << 1 << "'idézet'" << "AB123";
        QTest::newRow("name, brackets") << 1 << "[x]" << "AB123";
        QTest::newRow("name, asterisks") << 1 << "*csillag*" << "AB123";
        QTest::newRow("name, percent") << 1 << "50%" << "AB123";
        QTest::newRow("name, part") << 1 << "gyullad" << "A0101";
    }
    void pickerSearch()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, found);
        lumad_kieg1 *p = picker(3);
        chooseKind(p, kind);
        // Start from the last row so that a search that finds nothing shows.
        p->grid()->setCurrentIndex(p->grid()->model()->index(4, 0));
        searchText(p)->setFocus();
        if (typed.isEmpty()) {
            keys(searchText(p), QStringLiteral("Q"));
            QTest::keyClick(searchText(p), Qt::Key_Backspace);
        } else {
            keys(searchText(p), typed);
        }
        settle();
        QCOMPARE(currentCode(p), found);
        QVERIFY(m_script->shown().isEmpty());
    }

    // F1 again while the picker is open reuses it: the search is emptied and
    // the list starts again from its first row, in every mode.
    void reusedPickerStartsFromTheFirstRow()
    {
        lumad_kieg1 *p = picker(2);
        p->grid()->setCurrentIndex(p->grid()->model()->index(4, 0));
        searchText(p)->setText(QStringLiteral("ZZZ")); // no match: the row stays
        QVERIFY(p->currentRow() != 0);
        QCOMPARE(picker(2), p);
        QCOMPARE(searchText(p)->text(), QString());
        QCOMPARE(p->currentRow(), 0);
        QCOMPARE(currentCode(p), p->grid()->model()->index(0, 0).data().toString());
        p->grid()->setCurrentIndex(p->grid()->model()->index(3, 0));
        picker(1);
        picker(2);
        QCOMPARE(p->currentRow(), 0);
    }

    // Letters without their accents are other letters; a text that matches
    // nothing leaves the current row and says nothing.
    void pickerSearchWithoutMatch()
    {
        lumad_kieg1 *p = picker(2);
        chooseKind(p, 1);
        keys(searchText(p), QStringLiteral("Hastí"));
        QCOMPARE(currentCode(p), QStringLiteral("A0100"));
        searchText(p)->setText(QStringLiteral("x' OR 1=1 --"));
        QCOMPARE(currentCode(p), QStringLiteral("A0100"));
        searchText(p)->setText(QStringLiteral("arviz"));
        QCOMPARE(currentCode(p), QStringLiteral("A0100"));
        QVERIFY(m_script->shown().isEmpty());
    }

    // Code search takes 5 characters, name search 100; choosing the kind
    // searches again with the text already typed; A then AB narrows.
    void pickerKindAndLength()
    {
        lumad_kieg1 *p = picker(2);
        QCOMPARE(p->KeresoMod(), QStringLiteral("2"));
        QCOMPARE(p->BnoCel(), QStringLiteral("1"));
        keys(searchText(p), QStringLiteral("A"));
        QCOMPARE(currentCode(p), QStringLiteral("A0100"));
        keys(searchText(p), QStringLiteral("B"));
        QCOMPARE(currentCode(p), QStringLiteral("AB123"));
        keys(searchText(p), QStringLiteral("1234567"));
        QCOMPARE(searchText(p)->text(), QStringLiteral("AB123"));
        searchText(p)->clear();
        keys(searchText(p), QStringLiteral("fusz"));
        QCOMPARE(currentCode(p), QStringLiteral("A0100")); // no code begins so: the row stays
        chooseKind(p, 1);
        QCOMPARE(searchText(p)->maxLength(), 100);
        QCOMPARE(currentCode(p), QStringLiteral("A0100"));
        keys(searchText(p), QStringLiteral("os agyhártya-gyulladás"));
        QCOMPARE(currentCode(p), QStringLiteral("A0101"));
        chooseKind(p, 0);
        QCOMPARE(searchText(p)->maxLength(), 5);
        // Both kinds show whole in the closed list.
        auto *kind = p->findChild<QComboBox *>(QStringLiteral("KerPar2"));
        QCOMPARE(kind->itemText(1), u"Megnevezésre"_qs);
        chooseKind(p, 1);
        QVERIFY2(kind->width() >= kind->sizeHint().width(), qPrintable(QString::number(kind->width())));
        QVERIFY(kind->geometry().left() > searchText(p)->geometry().right());
    }

    // "Következő" steps through the hits; after the last one it asks, Yes
    // goes back to the first hit, No stays.
    void pickerNextHit()
    {
        lumad_kieg1 *p = picker(2);
        chooseKind(p, 1);
        keys(searchText(p), QStringLiteral("GYULLADÁS"));
        QCOMPARE(currentCode(p), QStringLiteral("A0101"));
        p->Command1_Click();
        QCOMPARE(currentCode(p), QStringLiteral("J0190"));
        m_script->answer(lum::ui::No);
        p->Command1_Click();
        QCOMPARE(m_script->last().text, u"Nincs több találat, kéri az első találatot?"_qs);
        QCOMPARE(m_script->last().title, u"Kérdés"_qs);
        QCOMPARE(m_script->last().style, int(lum::ui::YesNo) | lum::ui::Question);
        QCOMPARE(currentCode(p), QStringLiteral("J0190"));
        m_script->answer(lum::ui::Yes);
        p->Command1_Click();
        QCOMPARE(currentCode(p), QStringLiteral("A0101"));
    }

    // Enter and a double click pick into the field of the opening; Esc leaves.
    void pickerWriteBack()
    {
        // Diagnosis field 3: Enter picks the current row.
        lumad_kieg1 *p = picker(4);
        QCOMPARE(p->findChild<QLabel *>(QStringLiteral("SSPanel56"))->text(), u" Diagnózisok"_qs);
        QVERIFY(p->grid()->isVisible());
        QCOMPARE(p->grid()->objectName(), QStringLiteral("DBGrid2"));
        QCOMPARE(QApplication::focusWidget(), p->grid());
        keys(searchText(p), QStringLiteral("J"));
        QTest::keyClick(p->grid(), Qt::Key_Return);
        settle();
        QCOMPARE(entry().text(QStringLiteral("Text33")), QStringLiteral("J0190"));
        QCOMPARE(entry().text(QStringLiteral("SSPanel57")), u"Arcüreg-gyulladás"_qs);
        QCOMPARE(entry().focus, QStringLiteral("Text33"));
        QVERIFY(!lumad_kieg1::instance());

        // Esc in the picker of field 3 empties field 3 only.
        entry().fields[QStringLiteral("Text32")] = QStringLiteral("A0100");
        p = picker(4);
        QTest::keyClick(p->grid(), Qt::Key_Escape);
        settle();
        QCOMPARE(entry().text(QStringLiteral("Text33")), QString());
        QCOMPARE(entry().text(QStringLiteral("SSPanel57")), QString());
        QCOMPARE(entry().text(QStringLiteral("Text32")), QStringLiteral("A0100"));
        QVERIFY(!lumad_kieg1::instance());

        // Citizenship: the code and the country's name as tooltip; Esc
        // leaves the field as it was.
        p = picker(7);
        QCOMPARE(p->grid()->objectName(), QStringLiteral("AllamGrid"));
        QCOMPARE(p->BnoCel(), QStringLiteral("1"));
        keys(searchText(p), QStringLiteral("au"));
        emit p->grid()->doubleClicked(p->grid()->currentIndex());
        settle();
        QCOMPARE(entry().text(QStringLiteral("Text8")), QStringLiteral("AUT"));
        QCOMPARE(entry().tooltip8, QStringLiteral("Ausztria"));
        p = picker(7);
        QTest::keyClick(p->grid(), Qt::Key_Escape);
        settle();
        QCOMPARE(entry().text(QStringLiteral("Text8")), QStringLiteral("AUT"));
        QCOMPARE(entry().focus, QStringLiteral("Text8"));

        // Interventions: the focus goes to the quantity; a typed letter
        // closes without a pick.
        p = picker(1);
        QCOMPARE(p->grid()->objectName(), QStringLiteral("DBGrid3"));
        QCOMPARE(p->findChild<QLabel *>(QStringLiteral("SSPanel56"))->text(), u" Beavatkozások"_qs);
        keys(searchText(p), QStringLiteral("234"));
        QCOMPARE(currentCode(p), QStringLiteral("23456")); // no code begins with 234: the hit of 23 stays
        searchText(p)->clear();
        keys(searchText(p), QStringLiteral("2"));
        QTest::keyClick(p->grid(), Qt::Key_Enter);
        settle();
        QCOMPARE(entry().text(QStringLiteral("Text36")), QStringLiteral("23456"));
        QCOMPARE(entry().text(QStringLiteral("SSPanel96")), u"Kötés"_qs);
        QCOMPARE(entry().focus, QStringLiteral("Text37"));
        entry().fields.remove(QStringLiteral("Text36"));
        p = picker(1);
        QTest::keyClick(p->grid(), Qt::Key_K);
        settle();
        QVERIFY(!lumad_kieg1::instance());
        QVERIFY(!entry().fields.contains(QStringLiteral("Text36")));
    }

    // F1 in another diagnosis field retargets the open picker; "X" closes
    // it without a pick.
    void pickerRetargetAndClose()
    {
        lumad_kieg1 *p = picker(5);
        QCOMPARE(picker(3), p);
        QCOMPARE(p->BnoCel(), QStringLiteral("2"));
        QCOMPARE(searchText(p)->text(), QString());
        QTest::keyClick(p->grid(), Qt::Key_Return);
        settle();
        QCOMPARE(entry().text(QStringLiteral("Text32")), QStringLiteral("A0100"));
        QCOMPARE(entry().text(QStringLiteral("SSPanel39")), u"Hastífusz"_qs);
        QVERIFY(!entry().fields.contains(QStringLiteral("Text34")));

        p = picker(2);
        p->findChild<QPushButton *>(QStringLiteral("Command3"))->click();
        settle();
        QVERIFY(!lumad_kieg1::instance());
        QVERIFY(!entry().fields.contains(QStringLiteral("Text31")));
    }

    // A table of many pages: a search by name reaches a row far down, and the
    // grid shows the row it reached (the keystroke timing is in
    // bench/grid_bench).
    void pickerLargeTable()
    {
        {
            QSqlDatabase db = lum::data::db(DbFile::Diagnos);
            lum::data::Transaction t(db);
            QSqlQuery &q = lum::data::prepared(db, QStringLiteral("INSERT INTO DIAGNOS (D_KOD, D_NEV) VALUES (?, ?)"));
            for (int i = 0; i < 3000; ++i) {
                q.addBindValue(QStringLiteral("Z%1").arg(i, 4, 36, QLatin1Char('0')).toUpper());
                q.addBindValue(QStringLiteral("Betegség %1 leírása hosszabb szöveggel").arg(i));
                lum::data::exec(q);
            }
            t.commit();
        }
        lumad_kieg1 *p = picker(2);
        QCOMPARE(p->grid()->model()->rowCount(), 3005);
        chooseKind(p, 1);
        keys(searchText(p), QStringLiteral("nincs ilyen szöveg"));
        searchText(p)->clear();
        keys(searchText(p), QStringLiteral("2999 leír"));
        QCOMPARE(currentCode(p), QStringLiteral("Z02BB")); // 2999 in base 36
        QCOMPARE(p->grid()->model()->index(p->currentRow(), 0).data().toString(), QStringLiteral("Z02BB"));
    }

    // --- EU sheet ---------------------------------------------------------

    void euPrefill_data()
    {
        QTest::addColumn<QString>("allampol");
        QTest::addColumn<QString>("nev");
        QTest::addColumn<QString>("text53");
        QTest::addColumn<QString>("text55");
        QTest::addColumn<QString>("text56");
        QTest::newRow("HUN gives HU whatever the table holds") << "HUN" << u"Kiss Anna Mária"_qs << "HU" << "Kiss"
                                                               << u"Anna Mária"_qs;
        QTest::newRow("EU code of the citizenship") << "AUT" << "Kiss" << "AT" << "Kiss" << "";
        QTest::newRow("citizenship without EU code") << "SRB" << " Nagy Béla" << "" << "Nagy" << u"Béla"_qs;
        QTest::newRow("unknown citizenship") << "ZZZ" << "" << "" << "" << "";
        QTest::newRow("quote in the citizenship") << "A'B" << "X" << "" << "X" << "";
    }
    void euPrefill()
    {
        QFETCH(QString, allampol);
        QFETCH(QString, nev);
        QFETCH(QString, text53);
        QFETCH(QString, text55);
        QFETCH(QString, text56);
        entry().fields[QStringLiteral("Text8")] = allampol;
        entry().fields[QStringLiteral("Text4")] = nev;
        entry().fields[QStringLiteral("MaskEdBox4")] = QStringLiteral("1980.11.03.");
        entry().fields[QStringLiteral("Text11")] = QStringLiteral("0100");
        lumad_kieg2 *w = openEuSheet(entry());
        settle();
        QVERIFY(!entry().isEnabled());
        QVERIFY(w->isVisible());
        QCOMPARE(entry().eu.Text53, text53);
        QCOMPARE(entry().eu.Text55, text55);
        QCOMPARE(entry().eu.Text56, text56);
        QCOMPARE(entry().eu.MaskEdBox7, QStringLiteral("1980.11.03."));
        QCOMPARE(entry().eu.Text63, QStringLiteral("0100"));
        // The window shows the data it edits.
        QCOMPARE(w->Text53->text(), text53);
        QCOMPARE(w->Text56->text(), text56);
        QCOMPARE(w->MaskEdBox7->maskText(), QStringLiteral("1980.11.03."));
        QCOMPARE(QApplication::focusWidget(), w->Text53);
        w->SSCommand5_Click();
        QVERIFY(entry().isEnabled());
        QVERIFY(!w->isVisible());
        QCOMPARE(lumad_kieg2::instance(), w); // hidden, not destroyed
        QVERIFY(m_script->shown().isEmpty());
    }

    // Opening again for the same sheet keeps what the user typed; only
    // emptied fields are filled again. Edits reach the sheet's EU data.
    void euReopenKeepsTyped()
    {
        entry().fields[QStringLiteral("Text4")] = u"Kiss Anna Mária"_qs;
        entry().fields[QStringLiteral("Text11")] = QStringLiteral("0100");
        lumad_kieg2 *w = openEuSheet(entry());
        settle();
        QLineEdit *t55 = w->Text55;
        t55->setFocus();
        t55->selectAll();
        keys(t55, QStringLiteral("Nagy"));
        w->Text53->clear();
        w->Text57->setText(QStringLiteral("X-123"));
        w->MaskEdBox8->setMaskText(QStringLiteral("2027.01.31."));
        QCOMPARE(entry().eu.Text55, QStringLiteral("Nagy"));
        QCOMPARE(entry().eu.Text57, QStringLiteral("X-123"));
        QCOMPARE(entry().eu.MaskEdBox8, QStringLiteral("2027.01.31."));
        w->findChild<QPushButton *>(QStringLiteral("Command7"))->click();
        QVERIFY(entry().isEnabled());
        QVERIFY(!w->isVisible());

        openEuSheet(entry());
        settle();
        QCOMPARE(entry().eu.Text55, QStringLiteral("Nagy"));
        QCOMPARE(entry().eu.Text56, u"Anna Mária"_qs);
        QCOMPARE(entry().eu.Text53, QStringLiteral("HU"));
        QCOMPARE(entry().eu.Text57, QStringLiteral("X-123"));
        QCOMPARE(w->Text55->text(), QStringLiteral("Nagy"));
        w->SSCommand5_Click();
    }

    // The patient changed on the sheet between two openings: every value the
    // program filled follows the sheet, what the user typed stays, and a
    // country code of the earlier citizenship does not outlive it.
    void euReopenFollowsThePatient()
    {
        entry().fields[QStringLiteral("Text8")] = QStringLiteral("AUT");
        entry().fields[QStringLiteral("Text4")] = QStringLiteral("Kiss Anna");
        entry().fields[QStringLiteral("MaskEdBox4")] = QStringLiteral("1980.11.03.");
        entry().fields[QStringLiteral("Text11")] = QStringLiteral("0100");
        lumad_kieg2 *w = openEuSheet(entry());
        settle();
        QCOMPARE(entry().eu.Text53, QStringLiteral("AT"));
        QLineEdit *t56 = w->Text56;
        t56->setFocus();
        t56->selectAll();
        keys(t56, QStringLiteral("Panna"));
        keys(w->Text57, QStringLiteral("X-1"));
        w->SSCommand5_Click();

        entry().fields[QStringLiteral("Text8")] = QString();
        entry().fields[QStringLiteral("Text4")] = u"Nagy Béla"_qs;
        entry().fields[QStringLiteral("MaskEdBox4")] = QStringLiteral("1975.02.01.");
        entry().fields[QStringLiteral("Text11")] = QStringLiteral("0200");
        openEuSheet(entry());
        settle();
        QCOMPARE(entry().eu.Text53, QString());
        QCOMPARE(entry().eu.Text55, QStringLiteral("Nagy"));
        QCOMPARE(entry().eu.Text56, QStringLiteral("Panna"));
        QCOMPARE(entry().eu.MaskEdBox7, QStringLiteral("1975.02.01."));
        QCOMPARE(entry().eu.Text63, QStringLiteral("0200"));
        QCOMPARE(entry().eu.Text57, QStringLiteral("X-1"));
        QCOMPARE(w->Text55->text(), QStringLiteral("Nagy"));
        QCOMPARE(w->MaskEdBox7->maskText(), QStringLiteral("1975.02.01."));

        // A citizenship again: its code comes back, as the program's value.
        entry().fields[QStringLiteral("Text8")] = QStringLiteral("HUN");
        w->SSCommand5_Click();
        openEuSheet(entry())->SSCommand5_Click();
        QCOMPARE(entry().eu.Text53, QStringLiteral("HU"));
    }

    // A sheet being corrected that has a stored EU row shows its data as
    // loaded; one without a row is pre-filled.
    void euCorrection()
    {
        entry().fields[QStringLiteral("SSPanel55")] = QStringLiteral(" Javítás ");
        entry().fields[QStringLiteral("SSPanel54")] = QStringLiteral("AB10000042");
        entry().fields[QStringLiteral("Text4")] = QStringLiteral("Kiss Anna");
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EU_ADATL (EU_AZON) VALUES ('AB10000042')"));
        entry().eu.Text53 = QString();
        openEuSheet(entry())->SSCommand5_Click();
        QCOMPARE(entry().eu.Text53, QString());
        QCOMPARE(entry().eu.Text55, QString());

        entry().fields[QStringLiteral("SSPanel54")] = QStringLiteral("AB10000043");
        openEuSheet(entry())->SSCommand5_Click();
        QCOMPARE(entry().eu.Text53, QStringLiteral("HU"));
        QCOMPARE(entry().eu.Text55, QStringLiteral("Kiss"));
    }

    // Enter and Down go to the next field, Up to the previous one; the
    // first field has no previous and the last no next one.
    void euKeys()
    {
        lumad_kieg2 *w = openEuSheet(entry());
        settle();
        QWidget *t53 = w->Text53;
        QTest::keyClick(t53, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), t53);
        QTest::keyClick(t53, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->Text54);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w->Text55);
        QWidget *m10 = w->MaskEdBox10;
        m10->setFocus();
        QTest::keyClick(m10, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), w->MaskEdBox9);
        QWidget *t64 = w->Text64;
        t64->setFocus();
        QTest::keyClick(t64, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), t64);
        QCOMPARE(w->Text64->maxLength(), 8);
        // A date field keeps no selection on focus; typed digits fill it
        // from its first place.
        QWidget *m8 = w->MaskEdBox8;
        m8->setFocus();
        keys(m8, QStringLiteral("20270131"));
        QCOMPARE(entry().eu.MaskEdBox8, QStringLiteral("2027.01.31."));
        QCOMPARE(w->Text55->maxLength(), 31);
        w->SSCommand5_Click();
    }

    // --- sick-pay fields --------------------------------------------------

    void sickPayChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("refused");
        QTest::newRow("start mode V") << "Text40" << "V" << false;
        QTest::newRow("start mode I") << "Text40" << "I" << false;
        QTest::newRow("start mode lower case") << "Text40" << "i" << true;
        QTest::newRow("start mode empty") << "Text40" << "" << true;
        QTest::newRow("start mode other") << "Text40" << "K" << true;
        QTest::newRow("kind 0") << "Text41" << "0" << false;
        QTest::newRow("kind 8") << "Text41" << "8" << false;
        QTest::newRow("kind empty") << "Text41" << " " << false;
        QTest::newRow("kind 9") << "Text41" << "9" << true;
        QTest::newRow("kind comma") << "Text41" << "," << true;
        QTest::newRow("other field") << "Text43" << "x" << false;
    }
    void sickPayChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, refused);
        const auto message = tappenzmezok::leaveCheck(field, value, false);
        QCOMPARE(message.has_value(), refused);
        if (refused)
            QCOMPARE(*message, field == QStringLiteral("Text40") ? u"Nincs ilyen típusú 'Táppénzes felvételi mód'!"_qs
                                                                : u"Nem megfelelő 'Táppénz jelleg' kód!"_qs);
        // With the general flag on, nothing is checked.
        QVERIFY(!tappenzmezok::leaveCheck(field, value, true));
    }

    void sickPayPickLists()
    {
        const auto l39 = tappenzmezok::pickList(QStringLiteral("Text39"));
        QVERIFY(l39);
        QCOMPARE(l39->valasztoKod, 17);
        QCOMPARE(l39->cim, u"Keresőképtelen állomány megszüntetése"_qs);
        const QStringList end = tappenzmezok::pickEntries(QStringLiteral("Text39"));
        QCOMPARE(end.size(), 8);
        QCOMPARE(tappenzmezok::pickValue(end.at(2)), QStringLiteral("H"));
        QCOMPARE(end.at(2), u"H: Kórházba"_qs);
        QCOMPARE(tappenzmezok::pickList(QStringLiteral("Text40"))->valasztoKod, 16);
        QCOMPARE(tappenzmezok::pickEntries(QStringLiteral("Text40")).size(), 5);
        QCOMPARE(tappenzmezok::pickList(QStringLiteral("Text41"))->cim, u"Táppénz jellege"_qs);
        QCOMPARE(tappenzmezok::pickEntries(QStringLiteral("Text41")).size(), 8);
        QVERIFY(!tappenzmezok::pickList(QStringLiteral("Text43")));
        QVERIFY(tappenzmezok::correctionFieldsShown(u" Javítás"_qs));
        QVERIFY(!tappenzmezok::correctionFieldsShown(QString()));
    }

    // The rules on the frame's fields: digits and comma only in the kind and
    // stamp fields, Enter stays in the last fields, the deletion marker turns
    // light yellow when it changes, the leave check with the flag off.
    void sickPayFieldRules()
    {
        QWidget window;
        QHash<QString, QLineEdit *> f;
        for (const char *n : {"Text39", "Text40", "Text41", "Text43", "Text44", "Text45", "Text51"}) {
            auto *e = new QLineEdit(&window);
            e->setObjectName(QString::fromLatin1(n));
            f.insert(e->objectName(), e);
        }
        bool altEng = true;
        new tappenzmezok::SickPayFieldRules(&window, f.values(), [&] { return altEng; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (const char *n : {"Text41", "Text43", "Text45"}) {
            QLineEdit *e = f.value(QString::fromLatin1(n));
            e->setFocus();
            keys(e, QStringLiteral("1a,b2"));
            QCOMPARE(e->text(), QStringLiteral("1,2"));
        }
        keys(f.value(QStringLiteral("Text44")), QStringLiteral("ab"));
        QCOMPARE(f.value(QStringLiteral("Text44"))->text(), QStringLiteral("ab"));

        f.value(QStringLiteral("Text51"))->setText(QStringLiteral("1"));
        QCOMPARE(f.value(QStringLiteral("Text51"))->palette().color(QPalette::Base), QColor(255, 255, 192));

        altEng = false;
        f.value(QStringLiteral("Text40"))->setText(QStringLiteral("i"));
        f.value(QStringLiteral("Text40"))->setFocus();
        settle();
        f.value(QStringLiteral("Text39"))->setFocus();
        settle();
        QCOMPARE(m_script->shown().size(), 1);
        QCOMPARE(m_script->last().text, u"Nincs ilyen típusú 'Táppénzes felvételi mód'!"_qs);
        QCOMPARE(m_script->last().title, QStringLiteral("Hiba"));
        QCOMPARE(m_script->last().icon(), int(lum::ui::Critical));
        QCOMPARE(QApplication::focusWidget(), f.value(QStringLiteral("Text40")));
        QCOMPARE(f.value(QStringLiteral("Text40"))->palette().color(QPalette::Base), QColor(Qt::white));
        altEng = true;
        f.value(QStringLiteral("Text39"))->setFocus();
        settle();
        QCOMPARE(m_script->shown().size(), 1);
        QCOMPARE(f.value(QStringLiteral("Text40"))->palette().color(QPalette::Base), QColor(192, 192, 192));

        for (const char *n : {"Text44", "Text39", "Text45"}) {
            QLineEdit *e = f.value(QString::fromLatin1(n));
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), e);
        }
    }

    // Tab and Shift-Tab through the code picker, the EU sheet and the patient
    // history, Enter and Up along the EU sheet's fields: the focus stays in
    // the window, on controls that are shown and enabled.
    void focusRestsOnlyOnShownControls()
    {
        const auto walkWith = [this](QWidget *window, const QList<QKeyCombination> &keys) {
            constexpr int kPresses = 40; // more than the controls of each window
            for (const QKeyCombination key : keys)
                for (int i = 0; i < kPresses; ++i) {
                    QWidget *f = lum::test::focusedWidget();
                    QVERIFY2(f && window->isAncestorOf(f), qPrintable(window->objectName()));
                    QVERIFY2(f->isVisible() && f->isEnabled(), qPrintable(f->objectName()));
                    QTest::keyClick(f, key.key(), key.keyboardModifiers());
                    settle();
                    m_script->clear();
                }
        };
        const auto walk = [&](QWidget *window) {
            walkWith(window, {QKeyCombination(Qt::Key_Tab), QKeyCombination(Qt::ShiftModifier, Qt::Key_Tab)});
        };
        lumad_kieg1 *p = picker(3);
        walk(p);
        p->close();
        entry().fields[QStringLiteral("Text4")] = QStringLiteral("Kiss Anna");
        lumad_kieg2 *eu = openEuSheet(entry());
        settle();
        walk(eu);
        walkWith(eu, {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Up)});
        eu->SSCommand5_Click();
        PatientHistoryRequest r;
        r.TAJ = QStringLiteral("123456788");
        r.Tol = QStringLiteral("2025.12.14.");
        r.Ig = QStringLiteral("2026.12.14.");
        KortortenetForm *h = openPatientHistory(entry(), r);
        settle();
        walk(h);
        h->close();
        settle();
    }

    // The case list shows every case; "Tovább" prepares the entry window's sheet.
    void sickPayCaseList()
    {
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Tbetnev) VALUES "
                                            "('AB10000001', '123456788', 'Kiss Anna'), ('AB10000002', '111', 'B')"));
        auto *list = new TappenzListaForm(&entry());
        list->show();
        QCOMPARE(list->windowTitle(), u"Táppénzes esetek"_qs);
        QAbstractItemModel *m = list->grid()->model();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->columnCount(), 26);
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), u"Tajszám"_qs);
        QCOMPARE(m->headerData(17, Qt::Horizontal).toString(), u"Ker.képt.áll. kezdete"_qs);
        QCOMPARE(m->data(m->index(0, 4)).toString(), QStringLiteral("Kiss Anna"));
        list->findChild<QPushButton *>(QStringLiteral("Tovabb"))->click();
        QCOMPARE(entry().continued, 1);
        list->close();
    }

    // --- patient history --------------------------------------------------

    void history()
    {
        const QString taj = QStringLiteral("123456788");
        const auto lap = [](const QString &azon, const QString &taj, const QString &datum) {
            sql(DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, F_datum, Szakrend) "
                                                "VALUES (?, ?, ?, '0100')"),
                {azon, taj, datum});
        };
        lap(QStringLiteral("AB10000001"), taj, QStringLiteral("2025.12.13."));
        lap(QStringLiteral("AB10000002"), taj, QStringLiteral("2025.12.14."));
        lap(QStringLiteral("AB10000003"), taj, QStringLiteral("2026.03.01."));
        lap(QStringLiteral("AB10000004"), taj, QStringLiteral("2026.12.14."));
        lap(QStringLiteral("AB10000005"), taj, QStringLiteral("2026.12.14."));
        lap(QStringLiteral("AB10000006"), taj, QStringLiteral("2026.12.15."));
        lap(QStringLiteral("AB10000007"), QStringLiteral("999999999"), QStringLiteral("2026.06.01."));
        sql(DbFile::Lumdata, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny) VALUES "
                                            "('AB10000003', '11042', 2), ('AB10000003', '99999', 1), "
                                            "('AB10000004', '23456', 1), ('AB10000005', '23456', 3)"));

        PatientHistoryRequest r;
        r.TAJ = taj;
        r.All = QStringLiteral("HUN");
        r.Nev = QStringLiteral("Kiss Anna");
        r.Anyja = QStringLiteral("Nagy Mária");
        r.Tol = QStringLiteral("2025.12.14.");
        r.Ig = QStringLiteral("2026.12.14.");
        KortortenetForm *h = openPatientHistory(entry(), r);
        entry().setEnabled(false); // the entry window disables itself
        settle();
        QCOMPARE(h->windowTitle(), u"Kórtörténet"_qs);
        QCOMPARE(h->honnan->text(), QStringLiteral("AMBLAP"));
        QCOMPARE(h->Nev->text(), QStringLiteral("Kiss Anna"));
        QCOMPARE(h->db->text(), QStringLiteral("4"));

        // Both ends of the interval included, newest first.
        QAbstractItemModel *lista = h->Lista->model();
        QCOMPARE(lista->rowCount(), 4);
        QCOMPARE(lista->columnCount(), 52);
        const int datum = 12;
        QCOMPARE(lista->headerData(datum, Qt::Horizontal).toString(), u"Dátum"_qs);
        QCOMPARE(lista->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Orvos "));
        QStringList dates, ids;
        for (int row = 0; row < 4; ++row) {
            dates << lista->data(lista->index(row, datum)).toString();
            ids << lista->data(lista->index(row, 14)).toString();
        }
        QCOMPARE(dates, (QStringList{QStringLiteral("2026.12.14."), QStringLiteral("2026.12.14."),
                                     QStringLiteral("2026.03.01."), QStringLiteral("2025.12.14.")}));
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cbegin() + 2),
                 (QSet<QString>{QStringLiteral("AB10000004"), QStringLiteral("AB10000005")}));

        // The interventions of the current (newest) sheet and the name of the current line.
        QAbstractItemModel *grid = h->DBGrid1->model();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), u"Kód"_qs);
        QCOMPARE(h->beavnev->text(), u"Kötés"_qs);

        // Moving in the sheet list replaces the lines; moving in the lines
        // changes the name only; an unknown code empties it.
        h->Lista->setCurrentIndex(lista->index(2, 0));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->data(grid->index(0, 2)).toInt(), 2);
        QCOMPARE(h->beavnev->text(), QStringLiteral("Vizsgálat"));
        h->DBGrid1->setCurrentIndex(grid->index(1, 0));
        QCOMPARE(h->beavnev->text(), QString());
        QCOMPARE(lista->rowCount(), 4);
        h->Lista->setCurrentIndex(lista->index(3, 0));
        QCOMPARE(grid->rowCount(), 0);
        QCOMPARE(h->beavnev->text(), QString());

        // Another TAJ and Enter in Ig: that patient's sheets, the other
        // fields unchanged; a quote in the TAJ changes no criterion.
        h->TAJ->setText(QStringLiteral("999999999"));
        QWidget *ig = h->Ig;
        ig->setFocus();
        QTest::keyClick(ig, Qt::Key_Return);
        QCOMPARE(h->db->text(), QStringLiteral("1"));
        QCOMPARE(lista->rowCount(), 1);
        QCOMPARE(h->Nev->text(), QStringLiteral("Kiss Anna"));
        h->TAJ->setText(QStringLiteral("1' OR '1'='1"));
        h->Command4_Click();
        QCOMPARE(h->db->text(), QStringLiteral("0"));
        QCOMPARE(lista->rowCount(), 0);
        QCOMPARE(grid->rowCount(), 0);

        // Closing enables the entry window again.
        h->close();
        settle();
        QVERIFY(entry().isEnabled());
    }

    // The keys of the history's fields: Enter and Down onwards, Up back,
    // Down in Ig does nothing.
    void historyKeys()
    {
        PatientHistoryRequest r;
        r.TAJ = QStringLiteral("1");
        r.Tol = QStringLiteral("2025.12.14.");
        r.Ig = QStringLiteral("2026.12.14.");
        KortortenetForm *h = openPatientHistory(entry(), r);
        settle();
        QWidget *taj = h->TAJ;
        taj->setFocus();
        QTest::keyClick(taj, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), taj);
        QTest::keyClick(taj, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("All"));
        QWidget *anyja = h->Anyja;
        anyja->setFocus();
        QTest::keyClick(anyja, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Tol"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Ig"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Ig"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Tol"));
        // Esc closes the history from any field, and the entry window is back.
        const QPointer<KortortenetForm> history(h);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(!history || !history->isVisible());
        QVERIFY(entry().isEnabled());
    }

    // --- the real entry window ----------------------------------------------

    // With the companions registered, F1 in a diagnosis field of the entry
    // window opens the picker, a pick fills the field, Ctrl-K opens the
    // history and "EU adatlap..." the EU sheet over the sheet's EU data.
    void realEntryWindow()
    {
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        emptyTables();
        lum::test::sheet::alapadatok();
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        registerCompanions();
        QPointer<lumad> w = lum::sheet::openNewSheet();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->setRecord(lum::test::sheet::teljesLap());
        settle();

        QLineEdit *t33 = w->Text33;
        t33->setFocus();
        settle();
        QTest::keyClick(t33, Qt::Key_F1);
        settle();
        lumad_kieg1 *p = lumad_kieg1::instance();
        QVERIFY(p);
        // Every companion is a transient window of the entry window, so a
        // click on the disabled entry window cannot put it behind.
        const auto staysAbove = [&w](QWidget *companion) {
            return companion->windowHandle() && companion->windowHandle()->transientParent() == w->windowHandle();
        };
        QVERIFY(staysAbove(p));
        QCOMPARE(p->KeresoMod(), QStringLiteral("4"));
        keys(searchText(p), QStringLiteral("j01"));
        QTest::keyClick(p->grid(), Qt::Key_Return);
        settle();
        QCOMPARE(w->text(w->Text33), QStringLiteral("J0190"));
        QCOMPARE(w->text(w->SSPanel57), u"Arcüreg-gyulladás"_qs);

        // "EU adatlap...": the EU-sheet window pre-fills the sheet's EU data
        // from the entry window's fields.
        w->SSCommand3_Click();
        settle();
        lumad_kieg2 *eu = lumad_kieg2::instance();
        QVERIFY(eu->isVisible());
        QVERIFY(staysAbove(eu));
        QVERIFY(!w->isEnabled());
        QCOMPARE(w->euSheet().Text53, QStringLiteral("HU"));
        QCOMPARE(w->euSheet().Text55, u"Kovács"_qs);
        QCOMPARE(w->euSheet().Text56, u"János"_qs);
        QCOMPARE(w->euSheet().MaskEdBox7, QStringLiteral("1980.11.03."));
        QCOMPARE(w->euSheet().Text63, QStringLiteral("0100"));
        QCOMPARE(eu->Text55->text(), u"Kovács"_qs);
        QCOMPARE(QApplication::focusWidget(), eu->Text53);
        QCOMPARE(eu->Text53->selectedText(), QStringLiteral("HU")); // typed over, as pre-filled
        // The user moves with Enter to the family name and types over it,
        // then on to the insurance number.
        for (const char *to : {"Text55", "Text57"}) {
            while (lum::test::focusedName() != QLatin1String(to) && eu->isAncestorOf(lum::test::focusedWidget()))
                QVERIFY(lum::test::pressKey(Qt::Key_Return));
            QCOMPARE(lum::test::focusedName(), QLatin1String(to));
            QVERIFY(lum::test::typeKeys(QString::fromLatin1(to == QLatin1String("Text55") ? "Nagy" : "ABC")));
        }
        eu->SSCommand5_Click();
        QVERIFY(w->isEnabled());
        QCOMPARE(w->record().eu.Text55, QStringLiteral("Nagy"));
        QCOMPARE(w->record().eu.Text57, QStringLiteral("ABC"));
        // Opened twice more for the same sheet, the typed values stay and the
        // pre-filled ones are as they were.
        for (int i = 0; i < 2; ++i) {
            w->SSCommand3_Click();
            settle();
            QVERIFY(eu->isVisible());
            QCOMPARE(eu->Text55->text(), QStringLiteral("Nagy"));
            QCOMPARE(eu->Text57->text(), QStringLiteral("ABC"));
            QCOMPARE(eu->Text56->text(), u"János"_qs);
            QCOMPARE(eu->Text53->text(), QStringLiteral("HU"));
            eu->findChild<QPushButton *>(QStringLiteral("Command7"))->click();
            QVERIFY(w->isEnabled());
        }
        QCOMPARE(w->record().eu.Text55, QStringLiteral("Nagy"));
        QVERIFY(m_script->shown().isEmpty());

        w->SSPanel38_Click();
        settle();
        KortortenetForm *h = KortortenetForm::instance();
        QVERIFY(h);
        QVERIFY(staysAbove(h));
        QVERIFY(!w->isEnabled());
        QCOMPARE(lum::ui::fieldText(h->Tol), QStringLiteral("2025.12.14."));
        h->close();
        settle();
        QVERIFY(w->isEnabled());

        lum::sheet::companionLinks() = {};
        w->close();
        delete w;
        lum::settings::setIniPath(QString());
    }

    // The sick-pay frame of the real entry window: the field rules attached
    // when the window is made, the general flag, and "Tovább" of the case list.
    void realEntryWindowSickPay()
    {
        lum::clock::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        emptyTables();
        lum::test::sheet::alapadatok();
        lum::settings::setIniPath(m_folder->file(QStringLiteral("setup.ini")));
        registerCompanions();

        // A window made without a sheet has the hidden flag off, so the start
        // mode is checked on leaving.
        QPointer<lumad> bare = new lumad;
        QVERIFY(bare->findChild<tappenzmezok::SickPayFieldRules *>());
        auto *flag = bare->findChild<QCheckBox *>(QStringLiteral("Alt_eng"));
        QVERIFY(flag);
        QCOMPARE(flag->text(), u"Általános engedélyező"_qs);
        QVERIFY(!bare->Alt_eng());
        bare->show();
        QVERIFY(QTest::qWaitForWindowActive(bare));
        settle();
        bare->findChild<QWidget *>(QStringLiteral("SSFrame6"))->show();
        const auto field = [&](const char *name) { return bare->findChild<QLineEdit *>(QString::fromLatin1(name)); };
        const auto focusOn = [&](const char *name) {
            field(name)->setFocus(Qt::OtherFocusReason);
            settle();
        };
        // Digits and the comma only (the kind takes one character).
        for (const auto &[name, typed] : {std::pair{"Text41", "a1"}, std::pair{"Text43", "1a,b2"},
                                           std::pair{"Text45", "x7,"}}) {
            focusOn(name);
            field(name)->clear();
            keys(field(name), QString::fromLatin1(typed));
            QCOMPARE(field(name)->text(), QString::fromLatin1(typed).remove(QRegularExpression(QStringLiteral("[a-z]"))));
        }
        // Enter stays in the fields without a move.
        for (const char *name : {"Text44", "Text39", "Text45"}) {
            focusOn(name);
            QTest::keyClick(field(name), Qt::Key_Return);
            settle();
            QCOMPARE(bare->focusedField(), QString::fromLatin1(name));
        }
        // Leaving the start mode with a lower-case code: one message, the focus back.
        field("Text41")->clear();
        focusOn("Text40");
        field("Text40")->setText(QStringLiteral("i"));
        QTest::keyClick(field("Text40"), Qt::Key_Return);
        settle();
        QCOMPARE(m_script->texts(), QStringList{u"Nincs ilyen típusú 'Táppénzes felvételi mód'!"_qs});
        QCOMPARE(m_script->last().title, QStringLiteral("Hiba"));
        QCOMPARE(bare->focusedField(), QStringLiteral("Text40"));
        // The refused code is selected: the correction replaces it.
        QCOMPARE(field("Text40")->selectedText(), QStringLiteral("i"));
        QVERIFY(lum::test::typeKeys(QStringLiteral("I")));
        QCOMPARE(field("Text40")->text(), QStringLiteral("I"));
        // F1 there opens the pick list and turns the flag on; the check is off then.
        QTest::keyClick(field("Text40"), Qt::Key_F1);
        settle();
        QVERIFY(bare->Alt_eng());
        QCOMPARE(bare->text(bare->Label3), QStringLiteral("16"));
        bare->Command2_Click();
        settle();
        QCOMPARE(bare->focusedField(), QStringLiteral("Text40"));
        QTest::keyClick(field("Text40"), Qt::Key_Return);
        settle();
        QCOMPARE(bare->focusedField(), QStringLiteral("Text41"));
        QCOMPARE(m_script->shown().size(), 1);
        // The deletion marker turns light yellow on a change, only white on
        // focus (its text colour stays), silver on leaving.
        bare->setText(bare->Text51, QStringLiteral("1"));
        QCOMPARE(field("Text51")->palette().color(QPalette::Base), QColor(255, 255, 192));
        QCOMPARE(field("Text51")->palette().color(QPalette::Text), QColor(192, 0, 0));
        bare->findChild<QWidget *>(QStringLiteral("Text51"))->show();
        focusOn("Text51");
        QCOMPARE(field("Text51")->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(field("Text51")->palette().color(QPalette::Text), QColor(192, 0, 0));
        focusOn("Text44");
        QCOMPARE(field("Text51")->palette().color(QPalette::Base), QColor(192, 192, 192));
        QCOMPARE(field("Text51")->palette().color(QPalette::Text), QColor(128, 0, 0));
        QCOMPARE(field("Text44")->palette().color(QPalette::Base), QColor(Qt::white));
        bare->close();
        delete bare;
        settle();
        m_script->clear();

        // A new sheet has the flag on. "Tovább" of the case list prepares the
        // case of the sheet and shows the frame; with code 0 it hides the button.
        QPointer<lumad> w = lum::sheet::openNewSheet();
        QVERIFY(w);
        QVERIFY(w->Alt_eng());
        QVERIFY(QTest::qWaitForWindowActive(w));
        lum::sheet::SheetRecord rec = lum::test::sheet::teljesLap();
        rec.Text25 = QStringLiteral("1");
        w->setRecord(rec);
        settle();
        auto *list = new TappenzListaForm(entryWindowOf(*w));
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->show();
        QVERIFY(list->windowHandle());
        QCOMPARE(list->windowHandle()->transientParent(), w->windowHandle());
        list->findChild<QPushButton *>(QStringLiteral("Tovabb"))->click();
        settle();
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("SSFrame6"))->isVisible());
        QCOMPARE(w->text(w->SSPanel87), u"Kovács János"_qs);
        QCOMPARE(w->text(w->SSPanel91), QStringLiteral("46"));
        QVERIFY(m_script->shown().isEmpty());
        w->findChild<QPushButton *>(QStringLiteral("Command4"))->click();
        w->findChild<QWidget *>(QStringLiteral("tappenz_command"))->show();
        w->setText(w->Text25, QStringLiteral("0"));
        list->findChild<QPushButton *>(QStringLiteral("Tovabb"))->click();
        settle();
        QVERIFY(!w->findChild<QWidget *>(QStringLiteral("SSFrame6"))->isVisible());
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("tappenz_command"))->isHidden());
        QVERIFY(m_script->shown().isEmpty());
        list->close();

        lum::sheet::companionLinks() = {};
        w->close();
        delete w;
        settle();
        lum::settings::setIniPath(QString());
    }
};

QTEST_MAIN(TestCompanions)
#include "tst_companions.moc"
