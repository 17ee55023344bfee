// Items of long documents share their format and keep their text packed:
// neither may show through what the items report.
#include "print/document.h"
#include "print/printer.h"
#include "tests/support/recordingprinter.h"

#include <QApplication>
#include <QtTest>
#include <memory>

using namespace lum::print;

class TestPrintItems : public QObject, private lum::test::RecordingPrinter {
    Q_OBJECT

private slots:
    void init() { startRecording(); }
    void cleanup() { stopRecording(); }

    void formatChangesStayWithTheirItem()
    {
        qcPrinter doc;
        doc.ResetItems();
        doc.setScaleMode(1);
        qcTextItem *a = doc.AddText(QStringLiteral("a"), QStringLiteral("Arial"), 10);
        qcTextItem *b = doc.AddText(QStringLiteral("b"), QStringLiteral("Arial"), 10);
        a->setFontBold(true);
        a->setBorderShading(255);
        a->setLineSpacing(30);
        b->setFontName(QStringLiteral("ARIAL"));
        QVERIFY(a->FontBold());
        QVERIFY(!b->FontBold());
        QCOMPARE(b->BorderShading(), -1);
        QCOMPARE(b->LineSpacingTw(), 0.0);
        QCOMPARE(a->FontName(), QStringLiteral("Arial"));
        QCOMPARE(b->FontName(), QStringLiteral("ARIAL"));
        // Back to the other's format, then apart again.
        a->setFontBold(false);
        a->setBorderShading(-1);
        a->setLineSpacing(0);
        a->setFontName(QStringLiteral("ARIAL"));
        b->setFontSize(12);
        QCOMPARE(a->FontSize(), 10.0);
        QCOMPARE(b->FontSize(), 12.0);
        // An item removed while another shares its format.
        doc.RemoveItem(1);
        QCOMPARE(b->FontName(), QStringLiteral("ARIAL"));
        QCOMPARE(doc.TextItem().Item(1)->FontSize(), 12.0);
    }

    void textComesBackAsGiven_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("hungarian") << QStringLiteral("Őrizd meg: árvíztűrő tükörfúrógép\r\n");
        QTest::newRow("escaped mark-up") << escapeMarkup(QStringLiteral("<b>#1</b>"));
        QTest::newRow("nul inside") << QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b");
        QTest::newRow("surrogate pair") << QString::fromUtf16(u"x\U0001F600y");
        QTest::newRow("lone surrogate") << QString(QStringLiteral("x")) + QChar(0xD800) + QStringLiteral("y");
    }
    void textComesBackAsGiven()
    {
        QFETCH(QString, text);
        qcTextItem item;
        item.setText(text);
        QCOMPARE(item.Text(), text);
        QCOMPARE(item.Text().size(), text.size());
        item.setText(text + text);
        QCOMPARE(item.Text(), text + text);
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestPrintItems t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_printitems.moc"
