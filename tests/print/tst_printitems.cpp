// Items of long documents share their format and keep their text packed:
// neither may show through what the items report.
#include "print/document.h"
#include "print/markup.h"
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
        QTest::newRow("coded tags") << QStringLiteral("<b>1<LINDENT=13>Név</LINDENT><RINDENT=5>x</RINDENT></b>\r");
        QTest::newRow("tags in other spellings")
            << QStringLiteral("<lindent=13>a</Lindent><LINDENT =1><LINDENT<</b <b<b>>< /b>");
        QTest::newRow("a tag cut short") << QStringLiteral("a</LINDENT");
        QTest::newRow("longer than a block") << QString(70000, QChar(0x151)) + QStringLiteral("<b>vége</b>");
    }
    void textComesBackAsGiven()
    {
        QFETCH(QString, text);
        qcTextItem item, other;
        item.setText(text);
        QCOMPARE(item.Text(), text);
        // Read back from where it is kept, not as it was last given.
        other.setText(QStringLiteral("más"));
        QCOMPARE(item.Text(), text);
        QCOMPARE(item.Text().size(), text.size());
        item.setText(text + text);
        other.setText(QStringLiteral("más"));
        QCOMPARE(item.Text(), text + text);
    }

    // The number a tag's value begins with: whole numbers are read apart
    // from the rest and must read as the general conversion does.
    void tagNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("found");
        QTest::newRow("whole") << "13" << 13.0 << true;
        QTest::newRow("leading blanks") << "  150" << 150.0 << true;
        QTest::newRow("leading zeros") << "007" << 7.0 << true;
        QTest::newRow("trailing text") << "30mm" << 30.0 << true;
        QTest::newRow("nine digits") << "123456789" << 123456789.0 << true;
        QTest::newRow("ten digits") << "1234567890" << 1234567890.0 << true;
        QTest::newRow("signed") << "-12" << -12.0 << true;
        QTest::newRow("plus") << "+12" << 12.0 << true;
        QTest::newRow("decimal") << "12.5" << 12.5 << true;
        QTest::newRow("point first") << ".5" << 0.5 << true;
        QTest::newRow("none") << "x" << 0.0 << false;
        QTest::newRow("empty") << "" << 0.0 << false;
    }
    void tagNumbers()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, found);
        bool f = !found;
        QCOMPARE(leadingNumber(text, &f), value);
        QCOMPARE(f, found);
    }

    // Texts are kept in blocks that are packed when full, and items in slabs:
    // items made, freed and made again in any order keep their own texts.
    void manyItemsKeepTheirTexts()
    {
        const auto textOf = [](int i) {
            return QStringLiteral("%1<LINDENT=13>Beteg %2</LINDENT><LINDENT=40>2026.03.%3.</LINDENT>\r")
                .arg(i)
                .arg(qint64(i) * 7919 % 100000)
                .arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
        };
        std::vector<std::unique_ptr<qcTextItem>> items;
        std::vector<int> numbers;
        for (int i = 0; i < 60000; ++i) {
            items.push_back(std::make_unique<qcTextItem>());
            items.back()->setText(textOf(i));
            numbers.push_back(i);
        }
        // Every third item goes, some get a new text, and more are made.
        for (size_t k = 0; k < items.size(); k += 3)
            items[k].reset();
        for (size_t k = 1; k < items.size(); k += 5) {
            if (!items[k])
                continue;
            numbers[k] += 1000000;
            items[k]->setText(textOf(numbers[k]));
        }
        for (int i = 0; i < 20000; ++i) {
            items.push_back(std::make_unique<qcTextItem>());
            items.back()->setText(textOf(2000000 + i));
            numbers.push_back(2000000 + i);
        }
        // In order, then backwards (each read may need another block).
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k])
                QCOMPARE(items[k]->Text(), textOf(numbers[k]));
        for (size_t k = items.size(); k-- > 0;)
            if (items[k])
                QCOMPARE(items[k]->Text(), textOf(numbers[k]));
        items.clear();
        qcTextItem last;
        last.setText(QStringLiteral("utolsó"));
        qcTextItem other;
        other.setText(QStringLiteral("más"));
        QCOMPARE(last.Text(), QStringLiteral("utolsó"));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestPrintItems t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_printitems.moc"
