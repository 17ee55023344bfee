// The entry window opens the documents: the statement button and the
// entitlement panel, each followed by the print-or-preview question.
#include "documents/amblapokform.h"
#include "documents/register.h"

#include "../sheet/sheetfixture.h"
#include "pdftext.h"
#include "tests/support/workfolder.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "print/printer.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::test::sheet;
namespace pdf = lum::test::pdf;

// Drives the real entry window end to end, with every print going to one PDF backend and the fixed
// clock keeping printed dates stable.
class TestDocumentsWiring : public QObject {
    Q_OBJECT

    lum::clock::FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};

private slots:
    // A single test in sequence because the job counter is cumulative: 1 after the statement, 2
    // after the entitlement panel, 3 after the combined statement and 5 after the visit-fee bill.
    void buttonsOpenTheirDocuments()
    {
        lum::test::WorkFolder folder;
        // Points the settings at the work folder's setup.ini; the path is reset to empty at the
        // end.
        lum::settings::setIniPath(folder.file(QStringLiteral("setup.ini")));
        alapadatok();
        beavatkozas();
        // Clears the global companion links here and again at the end, so none carry over between
        // tests.
        lum::sheet::companionLinks() = {};
        // Registers the documents that the window's buttons open.
        lum::documents::registerDocuments();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("w.pdf"));
        lum::print::PdfPrinterBackend backend(file);
        lum::print::PrinterBackendOverride o(&backend);

        // Allocated on the heap; closed and deleted at the end.
        auto *w = new lum::sheet::lumad;
        w->setRecord(teljesLap());
        w->show();
        {
            // The script answers the print-or-preview question with Yes, which prints, so the
            // click produces exactly one job.
            lum::ui::Script script;
            script.answer(lum::ui::Yes);
            w->findChild<QPushButton *>(QStringLiteral("ElszNyilButton"))->click();
            QCOMPARE(backend.jobs(), 1);
            QVERIFY(pdf::text(file).contains(QStringLiteral("ELSZÁMOLÁSI NYILATKOZAT")));
            QVERIFY(pdf::text(file).contains(QStringLiteral("Kovács János")));
        }
        QLabel *panel = w->findChild<QLabel *>(QStringLiteral("jogviszony"));
        QVERIFY(panel);
        // For captions "I", lower-case "n" and empty, a click on the panel shows no dialog; only
        // "N" below leads to printing.
        for (const QString &caption : {QStringLiteral("I"), QStringLiteral("n"), QString()}) {
            lum::ui::Script script;
            w->setOnlineCheckResult(QString(), caption, QString());
            QTest::mouseClick(panel, Qt::LeftButton);
            QVERIFY(script.shown().isEmpty());
        }
        {
            lum::ui::Script script;
            script.answer(lum::ui::Yes);
            w->setOnlineCheckResult(QString(), QStringLiteral("N"), QString());
            QTest::mouseClick(panel, Qt::LeftButton);
            QCOMPARE(backend.jobs(), 2);
            // The second job's text carries the entitlement title twice and the patient's TAJ
            // number.
            QCOMPARE(pdf::text(file).count(QStringLiteral("ÁTVÉTELI NYILATKOZAT")), 2);
            QVERIFY(pdf::text(file).contains(kTaj));
        }
        // "Össz.elsz.": the patient's sheets, the filter, select all, print.
        const QString a = QStringLiteral("AB10000050"), b = QStringLiteral("AB10000051");
        // Two sheets of the same patient: a in unit 0100 with one line of quantity 2, b in a unit
        // missing from the table with no lines; their ElszNyil values '50' and '10' differ for the
        // filter below.
        sql(lum::data::DbFile::Lumdata, QStringLiteral("INSERT INTO BETEG (Azonosito, Szakrend, Szem_szam, F_DATUM, ElszNyil) "
                                                       "VALUES (?, '0100', ?, '2026.12.01.', '50'), (?, 'NINCS', ?, '2026.12.02.', '10')"),
            {a, kTaj, b, kTaj});
        sql(lum::data::DbFile::Lumdata, QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny) VALUES (?, '23456', 2)"), {a});
        w->findChild<QPushButton *>(QStringLiteral("OsszElszNyilButton"))->click();
        lum::documents::amblapokForm *list = nullptr;
        // The list opens as a top-level window, so it is searched among top-level widgets rather
        // than among w's children.
        for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<lum::documents::amblapokForm *>(t))
                    list = f;
        QVERIFY(list);
        // The entry window stays disabled while the list is open and is enabled again once
        // printing is done.
        QVERIFY(!w->isEnabled());
        QCOMPARE(list->amblapokList->count(), 2);
        // Each item reads id, unit name, date, then each line as name(code); b's unknown unit and
        // absent lines leave blanks.
        QCOMPARE(list->amblapokList->item(0)->text(), a + QStringLiteral(": Belgyógyászat, 2026.12.01.,  Kötés(23456)"));
        QCOMPARE(list->amblapokList->item(1)->text(), b + QStringLiteral(": , 2026.12.02., "));
        QVERIFY(list->paciens->text().startsWith(kTaj + QStringLiteral(" Kovács János")));
        QVERIFY(list->selectedSheets().isEmpty());
        // Select-all toggles: it selects both sheets and its caption flips to the deselect
        // wording.
        list->osszesjelol->click();
        QCOMPARE(list->osszesjelol->text(), QStringLiteral("Összes kijelölés megszüntetése"));
        QCOMPARE(list->selectedSheets(), (QStringList{a, b}));
        // The filter leaves only a, and the selection shrinks with the visible items.
        list->befejezetlenek->click();
        QCOMPARE(list->amblapokList->count(), 1);
        QCOMPARE(list->selectedSheets(), QStringList{a});
        {
            lum::ui::Script script;
            script.answer(lum::ui::Yes);
            list->Command1->click();
            QCOMPARE(backend.jobs(), 3);
            const QString text = pdf::text(file);
            QVERIFY(text.contains(QStringLiteral("Kötés")));
            QVERIFY(text.contains(QStringLiteral("300 Ft"))); // 2 x 100 points x 1.5
            // The combined statement prints no multiplier line.
            QVERIFY(!text.contains(QStringLiteral("Ft/pont")));
        }
        QVERIFY(w->isEnabled());
        {
            // "Vizitdíj számla": two jobs, the second paper asked for between them
            lum::ui::Script script;
            // Ok answers the one question asked between the bill's two jobs.
            script.answer(lum::ui::Ok);
            w->findChild<QPushButton *>(QStringLiteral("VizDijNyomtat"))->click();
            QCOMPARE(backend.jobs(), 5);
            QCOMPARE(script.shown().size(), 1);
        }
        // Closes and deletes the window, then restores the global links and the settings path.
        w->close();
        delete w;
        lum::sheet::companionLinks() = {};
        lum::settings::setIniPath(QString());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestDocumentsWiring t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documents_wiring.moc"
