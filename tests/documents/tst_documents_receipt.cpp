// The visit-fee receipt drawn to PDF: two jobs, its texts at their places
// plus the prescription offsets (twips converted to millimetres).
#include "documents/receipt.h"

#include "../sheet/sheetfixture.h"
#include "pdftext.h"
#include "tests/support/workfolder.h"

#include "platform/dialogs.h"
#include "platform/setupini.h"
#include "print/printer.h"
#include "print/units.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::test::sheet;
namespace pdf = lum::test::pdf;

// Prints the receipt to a PDF file and checks the texts, the two jobs, and the positions shifted
// by the prescription offsets.
class TestDocumentsReceipt : public QObject {
    Q_OBJECT

private slots:
    void twoCopiesAtTheirPlaces_data()
    {
        QTest::addColumn<QByteArray>("veny");
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        // An empty setup.ini means no [VENY] section and zero offsets. Twips are 1/1440 inch: 567
        // / 1440 × 25.4 ≈ 10.0 mm, and 1134 twips ≈ 20.0 mm.
        QTest::newRow("no offsets") << QByteArray() << 0.0 << 0.0;
        // 567 twips are 10 mm, 1134 twips 20 mm
        QTest::newRow("offsets") << QByteArray("[VENY]\r\nTOP=1134\r\nLEFT=567\r\n") << 10.0 << 20.0;
    }
    void twoCopiesAtTheirPlaces()
    {
        QFETCH(QByteArray, veny);
        QFETCH(double, dx);
        QFETCH(double, dy);
        lum::test::WorkFolder folder;
        alapadatok();
        // The receipt reads the institution's seat from AKVO.mdb. The padded city reads back
        // trimmed, as in "1111 - Budapest, Fő utca 1.".
        lum::data::createFile(lum::data::DbFile::Akvo, folder.file(QStringLiteral("AKVO.mdb")));
        sql(lum::data::DbFile::Akvo, QStringLiteral("INSERT INTO Intezet (SzekhelyIrsz, SzekhelyCity, SzekhelyCim) VALUES "
                                                    "('1111', '  Budapest  ', 'Fő utca 1.')"));
        const QString ini = folder.file(QStringLiteral("setup.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(veny);
        f.close();
        // Points the settings at this file. The path is cleared right after printing so later
        // tests do not read it.
        lum::settings::setIniPath(ini);

        auto rec = teljesLap();
        // An empty amount leaves only blanks between the label and "Ft".
        rec.VizDijOsszeg = QString();
        rec.Text4 = QStringLiteral("Kovács János");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.pdf"));
        lum::print::PdfPrinterBackend backend(file);
        lum::print::PrinterBackendOverride o(&backend);
        lum::ui::Script script;
        // A single Ok answers the paper prompt shown between the two jobs.
        script.answer(lum::ui::Ok);
        lum::documents::VizitDij_Nyugta_Nyom(rec);
        lum::settings::setIniPath(QString());

        // Two jobs were printed, and the prompt came between them.
        QCOMPARE(backend.jobs(), 2);
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Tegye be a 2. papírt a nyomtatóba és nyomja meg az OK gombot!")});
        // Two jobs, yet the file read back has one page.
        QCOMPARE(pdf::pages(file), 1);
        const QString text = pdf::text(file);
        QVERIFY2(text.contains(QStringLiteral("Vizitdíj befizetési elismervény")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1111 - Budapest, Fő utca 1.")));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Megfizetett összeg: +Ft"))));
        QVERIFY(text.contains(QStringLiteral("Név:Kovács János")));
        QVERIFY(text.contains(QStringLiteral("Teszt Szakrendelő")));
        const auto words = pdf::words(file);
        // Positions may be off by up to 2.5 mm.
        const auto near = [](double mmValue, double expected) { return qAbs(mmValue - expected) < 2.5; };
        const pdf::Word title = pdf::word(words, QStringLiteral("Vizitdíj"));
        // The title belongs at 75 mm across and 7 mm down, plus the offsets. In the "offsets" row
        // that is 85 mm and 27 mm.
        QVERIFY2(near(pdf::mm(title.xMin), 75 + dx) && near(pdf::mm(title.yMin), 7 + dy),
                 qPrintable(QStringLiteral("%1 %2").arg(pdf::mm(title.xMin)).arg(pdf::mm(title.yMin))));
        const pdf::Word payer = pdf::word(words, QStringLiteral("Befizető:"));
        QVERIFY(near(pdf::mm(payer.xMin), 103 + dx) && near(pdf::mm(payer.yMin), 30 + dy));
        const pdf::Word sign = pdf::word(words, QStringLiteral("aláírás"));
        // Only the height of the signature word is checked.
        QVERIFY(near(pdf::mm(sign.yMin), 123 + dy));
    }

    void noPrinter()
    {
        lum::test::WorkFolder folder;
        lum::print::RecordingPrinterBackend none(QList<lum::print::PrinterEntry>{});
        lum::print::PrinterBackendOverride o(&none);
        lum::ui::Script script;
        // With no printer, PrintError is thrown before any dialog is shown.
        QVERIFY_THROWS_EXCEPTION(lum::print::PrintError, lum::documents::VizitDij_Nyugta_Nyom(teljesLap()));
        QVERIFY(script.shown().isEmpty());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestDocumentsReceipt t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documents_receipt.moc"
