// The entry window opens the documents: the statement button and the
// entitlement panel, each followed by the print-or-preview question.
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
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::test::sheet;
namespace pdf = lum::test::pdf;

class tst_DocumentsWiring : public QObject {
    Q_OBJECT

    lum::clock::FixedClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 0))};

private slots:
    void buttonsOpenTheirDocuments()
    {
        lum::test::WorkFolder folder;
        lum::settings::setIniPath(folder.file(QStringLiteral("setup.ini")));
        alapadatok();
        beavatkozas();
        lum::sheet::companionLinks() = {};
        lum::documents::registerDocuments();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("w.pdf"));
        lum::print::PdfPrinterBackend backend(file);
        lum::print::PrinterBackendOverride o(&backend);

        auto *w = new lum::sheet::lumad;
        w->setRecord(teljesLap());
        w->show();
        {
            lum::ui::Script script;
            script.answer(lum::ui::Yes);
            w->findChild<QPushButton *>(QStringLiteral("ElszNyilButton"))->click();
            QCOMPARE(backend.jobs(), 1);
            QVERIFY(pdf::text(file).contains(QStringLiteral("ELSZÁMOLÁSI NYILATKOZAT")));
            QVERIFY(pdf::text(file).contains(QStringLiteral("Kovács János")));
        }
        QLabel *panel = w->findChild<QLabel *>(QStringLiteral("jogviszony"));
        QVERIFY(panel);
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
            QCOMPARE(pdf::text(file).count(QStringLiteral("ÁTVÉTELI NYILATKOZAT")), 2);
            QVERIFY(pdf::text(file).contains(kTaj));
        }
        w->close();
        delete w;
        lum::sheet::companionLinks() = {};
        lum::settings::setIniPath(QString());
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_DocumentsWiring t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_documents_wiring.moc"
