// The ambulatory notice rendered to PDF and read back, and its offer at the
// end of the sheet save.
#include "documents/notice.h"
#include "documents/output.h"
#include "documents/register.h"

#include "../sheet/sheetfixture.h"
#include "pdftext.h"
#include "tests/support/lockingprocess.h"
#include "tests/support/peers.h"
#include "tests/support/workfolder.h"

#include "data/sqlerror.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "print/document.h"
#include "print/printer.h"
#include "sheet/lumad_links.h"
#include "sheet/save.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::test::sheet;
using lum::print::qcPrinter;
namespace pdf = lum::test::pdf;

namespace {

// Text items are numbered from 1 to Count(), so the loop is 1-based. Returns the texts in item
// order.
QStringList itemTexts(qcPrinter &doc)
{
    QStringList out;
    for (int i = 1; i <= doc.TextItem().Count(); ++i)
        out << doc.TextItem().Item(i)->Text();
    return out;
}

// Renders every page of the document into a PDF file and returns its path.
QString render(qcPrinter &doc, const QTemporaryDir &dir, const QString &name = QStringLiteral("doc.pdf"))
{
    // The backend and the override live only inside this function, so both are gone before the
    // caller reads the returned file.
    const QString path = dir.filePath(name);
    lum::print::PdfPrinterBackend backend(path);
    lum::print::PrinterBackendOverride o(&backend);
    lum::documents::printAllPages(doc);
    return path;
}

} // namespace

// Each test gets a fresh work folder from init() and loses it in cleanup(). The fixed clock keeps
// the printed date at 2026.12.14.
class TestDocumentsNotice : public QObject {
    Q_OBJECT

    lum::clock::FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};

private slots:
    void init()
    {
        // Runs before each test: a new work folder, the fixture's base data, and the extra rows
        // that several tests share.
        folder = std::make_unique<lum::test::WorkFolder>();
        alapadatok();
        // The sender's name carries '<', '>' and '#' to check that names reach the page as plain
        // text.
        sql(lum::data::DbFile::Lummod, QStringLiteral("INSERT INTO BEKULDO (KOD, NEV) VALUES ('B1', 'Háziorvos <Kft> #1')"));
        // '00005' is worth half a point. '99999' gets a 60-character name, bound as a parameter,
        // to test how long names are cut.
        sql(lum::data::DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES "
                                                     "('00005', 'Fél pont', 0.5), ('99999', ?, 1)"),
            {QString(60, QLatin1Char('H'))});
    }
    // Dropping the folder after each test keeps the databases of one test away from the next.
    void cleanup() { folder.reset(); }

    // The intervention table with and without the amount column, its totals,
    // the header, the page numbers and the fields around it.
    void noticeColumnsAndTotals_data()
    {
        // ftEl 0 keeps the amount column at indent 150. ftEl 1 drops it, and quantity and points
        // move right from 90 and 120 to 120 and 150.
        QTest::addColumn<int>("ftEl");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("total");
        QTest::newRow("amount column") << 0
            << "Elvégzett beavatkozások:<LINDENT=90>Mennyiség</LINDENT><LINDENT=120>Pontszám</LINDENT><LINDENT=150>Összeg</LINDENT>\r"
            << "23456 - Kötés<LINDENT=90>3</LINDENT><LINDENT=120>100</LINDENT><LINDENT=150>300</LINDENT>\r"
            << "<LINDENT=90>Összesen</LINDENT><LINDENT=120>720,5</LINDENT><LINDENT=150>920</LINDENT>\r";
        QTest::newRow("no amount") << 1
            << "Elvégzett beavatkozások:<LINDENT=120>Mennyiség</LINDENT><LINDENT=150>Pontszám</LINDENT>\r"
            << "23456 - Kötés<LINDENT=120>3</LINDENT><LINDENT=150>100</LINDENT>\r"
            << "<LINDENT=120>Összesen</LINDENT><LINDENT=150>720,5</LINDENT>\r";
    }
    void noticeColumnsAndTotals()
    {
        QFETCH(int, ftEl);
        QFETCH(QString, header);
        QFETCH(QString, row);
        QFETCH(QString, total);
        // The fixture's intervention and the EUSZOLG row with quantity 3 give the notice its
        // intervention lines.
        beavatkozas(kAzonosito, QStringLiteral("11042"));
        sql(lum::data::DbFile::Lumdata, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny) VALUES (?, '23456', 3)"),
            {kAzonosito});
        auto rec = teljesLap();
        // "B1" picks the sender inserted in init(). The '<b>' in Text49 checks that the remark is
        // printed as plain text.
        rec.Text12 = QStringLiteral("B1");
        rec.Text48 = QStringLiteral("20");
        rec.Text49 = QStringLiteral("Kontroll <b>2 hét</b> múlva");
        qcPrinter doc;
        lum::documents::Amb_Ertesites_Nyom(doc, rec, ftEl);
        const QStringList items = itemTexts(doc);
        QVERIFY(items.contains(header));
        QVERIFY2(items.contains(row), qPrintable(items.join(QLatin1Char('\n'))));
        QVERIFY(items.contains(total));
        // The journal number is padded to eight digits. The item has two blanks after the colon,
        // while the PDF text below has one.
        QCOMPARE(items.first(), QStringLiteral("Naplószám:  00000042"));

        QTemporaryDir dir;
        const QString file = render(doc, dir);
        const QString text = pdf::text(file);
        // The header's page-number text is filled in at render time as "1 / 1 .oldal".
        QVERIFY2(text.contains(QStringLiteral("1 / 1 .oldal")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Naplószám: 00000042")));
        QVERIFY(text.contains(QStringLiteral("Teszt Szakrendelő")));
        QVERIFY(text.contains(QStringLiteral("Ambuláns értesítés")));
        QVERIFY(text.contains(QStringLiteral("Háziorvos <Kft> #1"))); // names are never mark-up
        QVERIFY(text.contains(QStringLiteral("Kontroll <b>2 hét</b> múlva")));
        QVERIFY(text.contains(QStringLiteral("Elszámolási nyilatkozat: 20: az elszámolási nyilatkozat szabályszerű "
                                             "átadása nem történt meg")));
        QVERIFY(text.contains(QStringLiteral("2026.12.14.")));
        QVERIFY(text.contains(QStringLiteral("Dr. Teszt Elek")));
        // "Összeg" appears only when the amount column is shown.
        QCOMPARE(text.contains(QStringLiteral("Összeg")), ftEl == 0);

        // The columns stand at their millimetres from the 10 mm left margin.
        const auto words = pdf::words(file);
        const pdf::Word menny = pdf::word(words, QStringLiteral("Mennyiség"));
        const pdf::Word pont = pdf::word(words, QStringLiteral("Pontszám"));
        QVERIFY(!menny.text.isEmpty() && !pont.text.isEmpty());
        // Each column reads back at its indent plus 10 mm. With ftEl 0, indents 90 and 120 give
        // 100 and 130 mm; with ftEl 1, 120 and 150 give 130 and 160 mm.
        QVERIFY(qAbs(pdf::mm(menny.xMin) - (ftEl == 0 ? 100 : 130)) < 1);
        QVERIFY(qAbs(pdf::mm(pont.xMin) - (ftEl == 0 ? 130 : 160)) < 1);
        // "300" appears only as the 23456 line's amount, so it is missing exactly when the amount
        // column is dropped.
        QCOMPARE(pdf::word(words, QStringLiteral("300")).text.isEmpty(), ftEl != 0);
    }

    // Two half-point lines: each shows its own product, the amount total is
    // the rounded sum (1), not the sum of rounded lines (0).
    void amountTotalRoundsOnce()
    {
        // Inserts the same line twice: quantity 1 at 0.5 points, so each line's points and amount
        // are both 0,5.
        for (int i = 0; i < 2; ++i)
            sql(lum::data::DbFile::Lumdata,
                QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny) VALUES (?, '00005', 1)"), {kAzonosito});
        qcPrinter doc;
        lum::documents::Amb_Ertesites_Nyom(doc, teljesLap(), 0);
        const QStringList items = itemTexts(doc);
        QCOMPARE(items.count(QStringLiteral("00005 - Fél pont<LINDENT=90>1</LINDENT><LINDENT=120>0,5</LINDENT>"
                                            "<LINDENT=150>0,5</LINDENT>\r")),
                 2);
        // Both totals show 1, so the points total also adds 0.5 + 0.5 before it is rounded.
        QVERIFY2(items.contains(QStringLiteral("<LINDENT=90>Összesen</LINDENT><LINDENT=120>1</LINDENT>"
                                               "<LINDENT=150>1</LINDENT>\r")),
                 qPrintable(items.join(QLatin1Char('\n'))));
    }

    // Field forms and the lines that depend on them.
    void fieldsAndCodes()
    {
        // '99999' has the long name from init(). 'XXXXX' has no row in BEAV, so it shows how an
        // unknown code prints.
        sql(lum::data::DbFile::Lumdata, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny) VALUES (?, '99999', 1),"
                                                       " (?, 'XXXXX', 2)"),
            {kAzonosito, kAzonosito});
        auto rec = teljesLap();
        // An eight-digit journal number is printed as it is.
        rec.Text14 = QStringLiteral("12345678");
        // "0R" with a fee of 1500 puts both into a single line. The blank-only Text32 and Text49
        // must add no line.
        rec.Text19 = QStringLiteral("0R");
        rec.Text71 = QStringLiteral("1500");
        rec.Text35 = QStringLiteral("J0190");
        rec.Text32 = QStringLiteral("   ");
        rec.Text11 = QStringLiteral("NINCS");
        rec.Text48 = QStringLiteral("99");
        rec.Text49 = QStringLiteral("   ");
        qcPrinter doc;
        lum::documents::Amb_Ertesites_Nyom(doc, rec, 0);
        const QStringList items = itemTexts(doc);
        QCOMPARE(items.first(), QStringLiteral("Naplószám:  12345678"));
        QVERIFY(items.contains(QStringLiteral("Térítési kategória:     <LINDENT=30>   0R - magyar bizt. alapján részl. "
                                              "tér. ell. végzett ell. / Részl. térítési díj:    1500</LINDENT> \r")));
        // The diagnosis appears in two forms, once without and once with a closing tag. Exactly
        // two items carry indent 5, so the blank-only field adds none.
        QVERIFY(items.contains(QStringLiteral("<LINDENT=5>J0190 - Arcüreg-gyulladás\r")));
        QVERIFY(items.contains(QStringLiteral("<LINDENT=5>J0190 - Arcüreg-gyulladás</LINDENT>\r")));
        QCOMPARE(items.filter(QStringLiteral("<LINDENT=5>")).size(), 2);
        QVERIFY(items.contains(QStringLiteral("Munkahely:     <LINDENT=30>NINCS  </LINDENT> \r")));
        // The 60-character name is cut to its first 50 characters.
        QVERIFY(items.contains(QStringLiteral("99999 - ") + QString(50, QLatin1Char('H')) +
                               QStringLiteral("<LINDENT=90>1</LINDENT><LINDENT=120>1</LINDENT><LINDENT=150>1</LINDENT>\r")));
        // The unknown code prints an empty name, with 0 points and 0 amount for its quantity of 2.
        QVERIFY(items.contains(QStringLiteral("XXXXX -  <LINDENT=90>2</LINDENT><LINDENT=120>0</LINDENT>"
                                              "<LINDENT=150>0</LINDENT>\r")));
        // Statement code 99 prints only the bare label.
        QVERIFY(items.contains(QStringLiteral("Elszámolási nyilatkozat: ")));
        QVERIFY(!items.contains(QStringLiteral("Megjegyzés: ")));

        // Composes again into the same document. "7" is padded to 00000007, and "0K" prints no
        // description and no fee part.
        rec.Text19 = QStringLiteral("0K");
        rec.Text14 = QStringLiteral("7");
        lum::documents::Amb_Ertesites_Nyom(doc, rec, 0);
        const QStringList again = itemTexts(doc);
        QCOMPARE(again.first(), QStringLiteral("Naplószám:  00000007"));
        QVERIFY(again.contains(QStringLiteral("Térítési kategória:     <LINDENT=30>   0K -  </LINDENT> \r")));
        // An equal item count shows that the second call replaced the first content instead of
        // adding to it.
        QCOMPARE(again.size(), items.size()); // the document was emptied first
    }

    // A notice of several pages: every page numbered, every page printed,
    // the totals and the signature on the last.
    void longNoticePrintsEveryPage()
    {
        // Seventy intervention lines are more than one page holds.
        for (int i = 0; i < 70; ++i)
            beavatkozas(kAzonosito, QStringLiteral("23456"));
        qcPrinter doc;
        lum::documents::Amb_Ertesites_Nyom(doc, teljesLap(), 0);
        QTemporaryDir dir;
        const QString file = render(doc, dir);
        const int pages = pdf::pages(file);
        QVERIFY(pages >= 2);
        // The PDF's page count matches the document's own page count.
        QCOMPARE(pages, doc.Pages());
        // pdf::text counts pages from 1, so passing the count reads the last page.
        const QString last = pdf::text(file, pages);
        QVERIFY(last.contains(QStringLiteral("%1 / %1 .oldal").arg(pages)));
        QVERIFY(last.contains(QStringLiteral("Összesen")));
        QVERIFY(last.contains(QStringLiteral("P.H.")));
        // Page numbers use the total on every page, the first included.
        QVERIFY(pdf::text(file, 1).contains(QStringLiteral("1 / %1 .oldal").arg(pages)));
    }

    void noInstitutionFails()
    {
        // With no institution row, composing throws std::runtime_error.
        sql(lum::data::DbFile::Lumdata, QStringLiteral("DELETE FROM intezet"));
        qcPrinter doc;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, lum::documents::Amb_Ertesites_Nyom(doc, teljesLap(), 0));
    }

    // The save's offer, with the hooks registered as the program does:
    // Yes/Yes prints the notice; No/preview shows it; no printer gives the
    // save's printer message; a composing failure is shown, the save stores.
    void saveOffersTheNotice()
    {
        // Registering the documents fills the save hooks, so it must come before ctx.hooks is
        // copied from companionLinks().
        lum::documents::registerDocuments();
        beavatkozas();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("save.pdf"));
        // The PDF backend stays in place for the whole save, so any print from the offer goes to
        // this file.
        lum::print::PdfPrinterBackend backend(file);
        lum::print::PrinterBackendOverride o(&backend);
        lum::sheet::SaveContext ctx;
        // "I" makes the save offer the notice at its end.
        ctx.ambErt = QStringLiteral("I");
        ctx.hooks = lum::sheet::companionLinks().saveHooks;
        {
            lum::ui::Script script;
            // The script answers the dialogs in the order they are shown: the save's own question,
            // the print offer, the direct-print question, then a No.
            script.answer(lum::ui::Yes).answer(lum::ui::Yes).answer(lum::ui::Yes).answer(lum::ui::No);
            auto rec = teljesLap();
            const auto result = lum::sheet::Adatlap_Tarol(rec, ctx);
            QCOMPARE(int(result.eredmeny), int(lum::sheet::TarolasEredmeny::Tarolva));
            // the first question is the save's own (a patient new to the master)
            QCOMPARE(script.shown().at(1).text, QStringLiteral("Ambuláns értesítés nyomtatása?"));
            QCOMPARE(script.shown().at(1).title, QStringLiteral("Nyomtatás"));
            QVERIFY(script.texts().at(2).startsWith(QStringLiteral("Nyomtatás közvetlenül az alapértelmezett nyomtatóra?")));
        }
        // Exactly one job reached the PDF backend, and the file carries the patient's name.
        QCOMPARE(backend.jobs(), 1);
        QVERIFY(pdf::text(file).contains(QStringLiteral("Kovács János")));
    }

    void saveReportsNoPrinter()
    {
        lum::documents::registerDocuments();
        beavatkozas();
        // A backend with an empty printer list makes the print step fail for lack of a printer.
        lum::print::RecordingPrinterBackend none(QList<lum::print::PrinterEntry>{});
        lum::print::PrinterBackendOverride o(&none);
        lum::sheet::SaveContext ctx;
        ctx.ambErt = QStringLiteral("I");
        ctx.hooks = lum::sheet::companionLinks().saveHooks;
        lum::ui::Script script;
        // The Ok closes the no-printer message. The extra Yes is used up before it.
        script.answer(lum::ui::Yes).answer(lum::ui::Yes).answer(lum::ui::Yes).answer(lum::ui::Ok).answer(lum::ui::No);
        auto rec = teljesLap();
        const auto result = lum::sheet::Adatlap_Tarol(rec, ctx);
        QCOMPARE(int(result.eredmeny), int(lum::sheet::TarolasEredmeny::Tarolva));
        // The save's own no-printer text is shown exactly once.
        QCOMPARE(script.texts().count(QStringLiteral("Nincs telepítve nyomtató, Ambuláns adatlap nem nyomtatható ki!")), 1);
    }

    void saveShowsComposingFailure()
    {
        lum::documents::registerDocuments();
        beavatkozas();
        // Removing the institution makes composing fail, as in noInstitutionFails.
        sql(lum::data::DbFile::Lumdata, QStringLiteral("DELETE FROM intezet"));
        lum::sheet::SaveContext ctx;
        ctx.ambErt = QStringLiteral("I");
        ctx.hooks = lum::sheet::companionLinks().saveHooks;
        lum::ui::Script script;
        // The Ok closes the composing-failure message. The direct-print question must never be
        // reached.
        script.answer(lum::ui::Yes).answer(lum::ui::Yes).answer(lum::ui::Ok).answer(lum::ui::No);
        auto rec = teljesLap();
        const auto result = lum::sheet::Adatlap_Tarol(rec, ctx);
        // The save still stores the sheet although the notice could not be composed.
        QCOMPARE(int(result.eredmeny), int(lum::sheet::TarolasEredmeny::Tarolva));
        QVERIFY2(script.texts().filter(QStringLiteral("A dokumentum nem állítható össze!")).size() == 1,
                 qPrintable(script.texts().join(QLatin1Char('|'))));
        QVERIFY(!script.texts().join(QString()).contains(QStringLiteral("Nyomtatás közvetlenül")));
    }

    // The notice composed after a save while another program holds
    // lumdata.mdb: the message says that the document cannot be composed and
    // that the database is in use, never SQLite's text nor the statement.
    void composingOnAHeldFileIsToldInHungarian()
    {
        // The holding process needs the sqlite3 tool.
        REQUIRE_PEER(!lum::test::LockingProcess::tool().isEmpty(), "the sqlite3 tool is not installed");
        lum::documents::registerDocuments();
        // Shortens the wait on the busy database, so the held file fails quickly.
        lum::test::shortenBusyWait(100);
        // Another process holds lumdata.mdb in this test's work folder, and the check confirms
        // that the hold took effect.
        lum::test::LockingProcess other(folder->file(QStringLiteral("lumdata.mdb")));
        QVERIFY(other.isLocked());
        lum::ui::Script script;
        try {
            // Calls the registered hook directly, outside a save.
            lum::sheet::companionLinks().saveHooks.ambErtesitesNyom(teljesLap());
            QFAIL("the notice was composed from a held file");
        } catch (const lum::sheet::NoticeError &e) {
            // The exception carries only the in-use text.
            QCOMPARE(QString::fromUtf8(e.what()), lum::data::kInUseText);
        }
        // A single dialog is shown: the composing-failure line, CRLF, then the in-use text.
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("A dokumentum nem állítható össze!\r\n") + lum::data::kInUseText});
    }

private:
    // Created in init() and reset in cleanup(), so each test works on its own copy of the
    // databases.
    std::unique_ptr<lum::test::WorkFolder> folder;
};

int main(int argc, char **argv)
{
    // QApplication must exist before dialogs and printing are used.
    QApplication app(argc, argv);
    TestDocumentsNotice t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documents_notice.moc"
