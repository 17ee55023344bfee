// The print engine on a recording printer with fixed metrics: a character is
// size*10 twips wide (size*12 bold), a line size*20 high; the page is
// 12000 x 16000 twips.
#include "platform/clock.h"
#include "print/document.h"
#include "print/markup.h"
#include "print/printer.h"
#include "tests/support/recordingprinter.h"

#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace lum::print;

namespace {
// A document in twips with 1000-twip margins: body 10000 wide, 14000 high.
void setUp(qcPrinter &doc)
{
    // Items are cleared first so each test starts with no items; scale mode 1 makes the four
    // margins twips, so on the 12000 x 16000 page the body is 12000 - 2000 = 10000 wide and 16000
    // - 2000 = 14000 high.
    doc.ResetItems();
    doc.setScaleMode(1);
    doc.setMarginLeft(1000);
    doc.setMarginRight(1000);
    doc.setMarginTop(1000);
    doc.setMarginBottom(1000);
}

// Collects the first text run of every ended page, or an empty string for a page without runs; the
// header is the first run of a page, so this shows which header slot each page used.
QStringList pageHeads(const RecordingSurface &s)
{
    QStringList out;
    for (int p = 0; p < s.pagesEnded(); ++p) {
        const auto r = s.runs(p);
        out << (r.isEmpty() ? QString() : r.first().text);
    }
    return out;
}
} // namespace

// The base supplies backend, startRecording and stopRecording, which every test here uses to read
// the jobs and surfaces the engine produced.
class TestPrintEngine : public QObject, private lum::test::RecordingPrinter {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, so recording is started and
    // stopped around every test and jobs().last() is the job of the running test.
    void init() { startRecording(); }
    void cleanup() { stopRecording(); }

    // ------------------------------------------------------------ units and colours
    void units_data()
    {
        // Unit codes as the rows use them: 1 twips, 5 inches, 6 millimetres, 7 centimetres and 11
        // percent of the page; 10 mm gives 567 (56.7 a millimetre), 2 inches 2880 (1440 an inch),
        // 1.5 cm 850.5, and 50 percent is half the page's 12000 width or 16000 height.
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<double>("twips");
        QTest::newRow("mm") << 6 << 10.0 << true << 567.0;
        QTest::newRow("mm v") << 6 << 10.0 << false << 567.0;
        QTest::newRow("twips") << 1 << 123.0 << true << 123.0;
        QTest::newRow("inch") << 5 << 2.0 << false << 2880.0;
        QTest::newRow("cm") << 7 << 1.5 << true << 850.5;
        QTest::newRow("percent h") << 11 << 50.0 << true << 6000.0;
        QTest::newRow("percent v") << 11 << 50.0 << false << 8000.0;
        // Units 0 and 3 have no conversion and give 0 in both directions.
        QTest::newRow("unsupported 3") << 3 << 10.0 << true << 0.0;
        QTest::newRow("unsupported 0") << 0 << 10.0 << false << 0.0;
    }
    void units()
    {
        QFETCH(int, unit);
        QFETCH(double, value);
        QFETCH(bool, horizontal);
        QFETCH(double, twips);
        // Compared within a tolerance because the factors like 56.7 are not exact in binary.
        QVERIFY(std::abs(ToTwips(unit, value, horizontal) - twips) < 1e-6);
        // The round trip is only checked when the forward result is non-zero; an unsupported unit
        // must also turn 10 twips into 0.
        if (twips != 0)
            QVERIFY(std::abs(FromTwips(unit, twips, horizontal) - value) < 1e-6);
        else
            QCOMPARE(FromTwips(unit, 10, horizontal), 0.0);
    }
    // 1134 twips / 56.7 = 20 mm exactly, so a tighter tolerance is used here.
    void fromTwipsMillimetres() { QVERIFY(std::abs(FromTwips(6, 1134, true) - 20) < 1e-9); }

    void parseColour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("colour");
        // The result keeps red in the low byte: #ff0000 is 0xFF = 255, #00FF00 is 0xFF00 = 65280
        // and #0000ff is 0xFF0000 = 16711680, whatever the letter case.
        QTest::newRow("red lower") << "#ff0000" << 255;
        QTest::newRow("green") << "#00FF00" << 65280;
        QTest::newRow("blue") << "#0000ff" << 16711680;
        // Without '#', with a digit count other than six, or with a non-hex digit the text is
        // rejected and 0 comes back.
        QTest::newRow("no sign") << "FF0000" << 0;
        QTest::newRow("four digits") << "#FF00" << 0;
        QTest::newRow("seven digits") << "#FF00001" << 0;
        QTest::newRow("not hex") << "#GG0000" << 0;
    }
    void parseColour()
    {
        QFETCH(QString, text);
        QFETCH(int, colour);
        QCOMPARE(ParseColour(text), colour);
    }

    // ------------------------------------------------------------ items and collection
    void itemDefaultsAndUnits()
    {
        qcTextItem item;
        // A new item has no shading (-1), font size 0 and scale mode 0, under which lengths
        // convert to 0 twips.
        QCOMPARE(item.BorderShading(), -1);
        QCOMPARE(item.FontSize(), 0.0);
        QCOMPARE(item.ScaleMode(), 0);
        item.setTop(10);
        QCOMPARE(item.TopTw(), 0.0); // unit 0 converts to nothing
        // After switching to millimetres, an indent of 10 is held as 567 twips; switching to twips
        // then reads back 567, so the stored length stays in twips and only the getter follows the
        // current unit.
        item.setScaleMode(6);
        item.setIndentLeft(10);
        QVERIFY(std::abs(item.IndentLeftTw() - 567) < 1e-3);
        item.setScaleMode(1);
        QVERIFY(std::abs(item.IndentLeft() - 567) < 1e-3);
        // LineHeight(1) on an item that was never measured throws PrintError.
        QVERIFY_THROWS_EXCEPTION(PrintError, item.LineHeight(1));
    }

    void collection()
    {
        // Item indexes count from 1: the item added second is Item(2).
        qcTextItemCol col;
        col.Add(std::make_unique<qcTextItem>());
        qcTextItem *second = col.Add(std::make_unique<qcTextItem>(), QStringLiteral("Kulcs"));
        // A null key adds the item without a key, so it can be added next to keyed ones.
        qcTextItem *third = col.Add(std::make_unique<qcTextItem>(), QString());
        QCOMPARE(col.Count(), 3);
        QCOMPARE(col.Item(2), second);
        // Keys match without regard to case: "kULCS" finds the item added as "Kulcs".
        QCOMPARE(col.Item(QStringLiteral("kULCS")), second);
        // A key differing only in case counts as a duplicate: error 457 is thrown and the count
        // stays 3.
        try {
            col.Add(std::make_unique<qcTextItem>(), QStringLiteral("KULCS"));
            QFAIL("duplicate key accepted");
        } catch (const PrintError &e) {
            QCOMPARE(e.number, 457);
        }
        QCOMPARE(col.Count(), 3);
        // Removing the second item moves the third into index 2.
        col.Remove(QStringLiteral("KULCS"));
        QCOMPARE(col.Item(2), third);
        // An unknown key throws error 5; an index past the count (3 of 2) throws as well.
        try {
            col.Item(QStringLiteral("nincs"));
            QFAIL("missing key found");
        } catch (const PrintError &e) {
            QCOMPARE(e.number, 5);
        }
        QVERIFY_THROWS_EXCEPTION(PrintError, col.Item(3));
    }

    void documentComposition()
    {
        qcPrinter doc;
        // A new document reports one page and a clean layout before anything is counted.
        QCOMPARE(doc.PageTotal(), 1);
        QVERIFY(!doc.LayoutDirty());
        doc.setScaleMode(6);
        // The default top margin is 1440 twips, read back in millimetres as 1440 / 56.7.
        QVERIFY(std::abs(doc.MarginTop() - 1440 / 56.7) < 1e-4);
        // Pages() counts the layout and clears the dirty flag; writing the same margin back keeps
        // it clean, while a new value of 10 mm marks it dirty.
        doc.Pages();
        doc.setMarginTop(doc.MarginTop());
        QVERIFY(!doc.LayoutDirty());
        doc.setMarginTop(10);
        QVERIFY(doc.LayoutDirty());

        // Header 2 is still reported as used after ResetItems, and it reads as Arial 10 with empty
        // text.
        doc.SetHeader(2, true);
        doc.ResetItems();
        QVERIFY(doc.SetHeader(2));
        QCOMPARE(doc.Header(2)->FontName(), QStringLiteral("Arial"));
        QCOMPARE(doc.Header(2)->FontSize(), 10.0);
        QVERIFY(doc.Header(2)->Text().isEmpty());

        doc.Header(3)->setText(QStringLiteral("#pagenumber# / #pagetotal# .oldal"));
        doc.Header(3)->setAlignment(2);
        doc.Header(3)->setFontBold(true);
        // HeaderCopy(3, 0) copies text and alignment from slot 3 to slot 0 but does not mark slot
        // 0 as used.
        doc.HeaderCopy(3, 0);
        QCOMPARE(doc.Header(0)->Text(), doc.Header(3)->Text());
        QCOMPARE(doc.Header(0)->Alignment(), 2);
        QVERIFY(!doc.SetHeader(0));

        // Header slots are 0 to 4; slot 5 throws error 9 from SetHeader and from Header alike.
        try {
            doc.SetHeader(5, true);
            QFAIL("index 5 accepted");
        } catch (const PrintError &e) {
            QCOMPARE(e.number, 9);
        }
        QVERIFY_THROWS_EXCEPTION(PrintError, doc.Header(5));

        // Removing an absent key returns false and leaves the count from Pages() valid.
        doc.Pages();
        QVERIFY(!doc.RemoveItem(QStringLiteral("nincs")));
        QVERIFY(!doc.LayoutDirty());
        doc.AddText(QStringLiteral("x"), QStringLiteral("Arial"), 12, false, false, false, 0, 0, 0, 0, QStringLiteral("k"));
        // The second key differs only in case, so AddText throws and the item count stays 1.
        QVERIFY_THROWS_EXCEPTION(PrintError,
                                 doc.AddText(QStringLiteral("y"), QStringLiteral("Arial"), 12, false, false, false, 0, 0,
                                             0, 0, QStringLiteral("K")));
        QCOMPARE(doc.ItemCount(), 1);
        // Pages() cleans the layout first, so the dirty flag after RemoveItem comes from the
        // removal itself.
        doc.Pages();
        QVERIFY(doc.RemoveItem(QStringLiteral("K")));
        QVERIFY(doc.LayoutDirty());
        QVERIFY(doc.OrientOkay());
    }

    void dirtySettersOfItems()
    {
        // Of the setters below only setTop marks the layout dirty; underline, border colour, left,
        // absolute page and alignment leave the count from Pages() standing.
        qcPrinter doc;
        setUp(doc);
        qcTextItem *item = doc.AddText(QStringLiteral("x"), QStringLiteral("Arial"), 12);
        doc.Pages();
        item->setUnderline(2);
        item->setBorderColor(255);
        item->setLeft(5);
        item->setAbsPage(3);
        item->setAlignment(1);
        QVERIFY(!doc.LayoutDirty());
        item->setTop(5);
        QVERIFY(doc.LayoutDirty());
    }

    void eachDocumentHasItsOwnLayoutState()
    {
        // Two documents side by side: the dirty flag is checked on each after the other is counted
        // or changed.
        qcPrinter a, b;
        setUp(a);
        setUp(b);
        a.AddText(QStringLiteral("a"), QStringLiteral("Arial"), 12);
        b.AddText(QStringLiteral("b"), QStringLiteral("Arial"), 12);
        a.Pages();
        QVERIFY(!a.LayoutDirty());
        QVERIFY(b.LayoutDirty()); // counting a did not clear b
        b.AddText(QStringLiteral("b2"), QStringLiteral("Arial"), 12);
        QVERIFY(!a.LayoutDirty()); // changing b did not dirty a
    }

    // ------------------------------------------------------------ measuring
    void measureLines_data()
    {
        // Each row gives text, the expected line count and whether the right indent leaves room
        // for only eleven characters.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("narrow");
        // Empty text still makes one line; LF, CR and CRLF each break a line; a trailing LF after
        // a word adds no empty line, while two LFs in a row leave one empty line between.
        QTest::newRow("empty") << "" << 1 << true;
        QTest::newRow("LF") << "a\nb" << 2 << true;
        QTest::newRow("CRLF") << "a\r\nb" << 2 << true;
        QTest::newRow("CR") << "a\rb" << 2 << true;
        QTest::newRow("word LF") << "word\n" << 1 << true;
        QTest::newRow("two LF") << "a\n\nb" << 3 << true;
        // A LINDENT segment closed by CR is one line; the same segment without the CR counts as 0
        // lines.
        QTest::newRow("segment then CR") << "TAJ:              <LINDENT=30>123</LINDENT>\r" << 1 << false;
        QTest::newRow("open segment") << "TAJ:              <LINDENT=30>123</LINDENT>" << 0 << false;
        // 14 characters at 100 twips do not fit in 1100, so the text breaks at a blank into two
        // lines.
        QTest::newRow("wrapped") << "aaaa bbbb cccc" << 2 << true;
    }
    void measureLines()
    {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, narrow);
        qcPrinter doc;
        setUp(doc);
        doc.setScaleMode(6);
        // 10000 twips less a right indent leaves 1100: eleven 10-point characters.
        qcTextItem *item = doc.AddText(text, QStringLiteral("Arial"), 10, false, false, false, 0, 0, 0,
                                       narrow ? 8900 / 56.7 : 0);
        // LineCount is already set right after AddText, without a separate GetSize call.
        QCOMPARE(item->LineCount(), lines);
    }

    void measureHeights()
    {
        qcPrinter doc;
        setUp(doc);
        // Empty text at size 12 is one line of 12 * 20 = 240 twips.
        qcTextItem *item = doc.AddText(QString(), QStringLiteral("Arial"), 12);
        QCOMPARE(item->HeightTw(), 240.0);
        item->setTop(100);
        item->setLineSpacing(10);
        item->setText(QStringLiteral("a\nb"));
        // After changing Top, spacing or text, GetSize is called again so HeightTw reflects the
        // new values.
        item->GetSize();
        // Two lines of 240, each followed by a spacing of 10, plus the Top space: 100 + 2 * 250 =
        // 600.
        QCOMPARE(item->HeightTw(), 100.0 + 2 * 250);
        // An absolute item leaves its Top space out of its height: 2 * 250 = 500; LineHeight(2)
        // includes the line's spacing.
        item->setAbsolute(true);
        item->GetSize();
        QCOMPARE(item->HeightTw(), 500.0);
        QCOMPARE(item->LineHeight(2), 250.0);
    }

    void measureWidthsAndWrapping()
    {
        qcPrinter doc;
        setUp(doc);
        // Available width 1100 = eleven 10-point characters.
        qcTextItem *item = doc.AddText(QStringLiteral("abc"), QStringLiteral("Arial"), 10, false, false, false, 0, 0, 0, 8900);
        QCOMPARE(item->WidthTw(), 300.0);
        item->setText(QStringLiteral("abcdefghijklmno")); // a word wider than the line
        item->GetSize();
        QCOMPARE(item->LineCount(), 2);
        // Eleven characters fill 1100 exactly, so the second line starts at character index 11
        // ('l'), and the widest line is 1100.
        QCOMPARE(item->lineStart(1), 11); // cut before the first character that does not fit
        QCOMPARE(item->WidthTw(), 1100.0);
        item->setText(QStringLiteral("abcdefgh-ijklmn")); // breaks after its hyphen
        item->GetSize();
        QCOMPARE(item->LineCount(), 2);
        // The hyphen is at index 8; the break comes after it, so the second line starts at index
        // 9.
        QCOMPARE(item->lineStart(1), 9);
        item->setText(QStringLiteral("ab"));
        item->GetSize();
        QCOMPARE(item->WidthTw(), 200.0);
        // Bold widens the characters; "/B" switches bold off even for a bold item.
        item->setText(QStringLiteral("<b>abc</b>"));
        item->GetSize();
        QCOMPARE(item->WidthTw(), 360.0);
        item->setFontBold(true);
        item->setText(QStringLiteral("a</B>bc"));
        item->GetSize();
        // 'a' is bold at 120, then "bc" at 100 each after </B>.
        QCOMPARE(item->WidthTw(), 120.0 + 200.0);
    }

    void markupIsTextWhenNotATag_data()
    {
        // Each row gives the text handed to the item and the characters the surface should
        // receive.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        // Only known tags are consumed; unknown tags, comparison signs and a trailing '<' print as
        // text.
        QTest::newRow("unknown short") << "a<P>b" << "a<P>b";
        QTest::newRow("unknown long") << "<BR/>x" << "<BR/>x";
        QTest::newRow("comparison") << "1 < 2 es 3 > 2" << "1 < 2 es 3 > 2";
        QTest::newRow("trailing <") << "ab<" << "ab<";
        // escapeMarkup makes tags, '&' and page tokens print literally.
        QTest::newRow("escaped data") << escapeMarkup(QStringLiteral("<b>Kiss & <LINDENT=5> #pagenumber#")) << "<b>Kiss & <LINDENT=5> #pagenumber#";
        // Tags are recognised without regard to case.
        QTest::newRow("lower-case tags") << "<b>x</b>y" << "xy";
        QTest::newRow("mixed-case indent tags") << "<LinDent=5>x</lindent>y"
                                                << "xy";
        // A letter outside ASCII that becomes one in capitals makes a tag.
        QTest::newRow("dotless i in a tag") << QStringLiteral("<\u0131>x</\u0131>y") << "xy";
        // Tags with an unusable colour or size are consumed and have no effect, so the text keeps
        // size 10.
        QTest::newRow("bad colour and size") << "<COLOR=zold><SIZE=0><SIZE=-4>x" << "x";
    }
    void markupIsTextWhenNotATag()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        qcPrinter doc;
        setUp(doc);
        qcTextItem *item = doc.AddText(text, QStringLiteral("Arial"), 10);
        item->setHeaderFooter(false);
        // The surface takes the backend's fixed metrics, so widths and heights follow size * 10
        // and size * 20.
        RecordingSurface s(&backend->metrics());
        int lines = 0;
        // RenderItem arguments as used here: item, surface, start position (0 = from the
        // beginning), line counter updated in place, area left, right, top and bottom in twips,
        // and whether to draw; it returns where to continue, 0 when the item is finished.
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 11000, 1000, 15000, true, 0);
        QString got;
        // Each character op carries one character, so joining them gives the printed text.
        for (const auto &op : s.ops())
            got += op.ch;
        QCOMPARE(got, printed);
        QCOMPARE(lines, 1);
        for (const auto &op : s.ops()) // a bad size or colour is ignored, never an abort
            QCOMPARE(op.font.size, 10.0);
    }

    void boldOnAndOff()
    {
        qcPrinter doc;
        setUp(doc);
        // Both "<b>" and "<B>" switch bold on, giving four characters with bold off, on, off, on.
        qcTextItem *item = doc.AddText(QStringLiteral("x<b>y</b>z<B>w"), QStringLiteral("Arial"), 10);
        RecordingSurface s(&backend->metrics());
        int lines = 0;
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 11000, 1000, 15000, true, 0);
        const auto ops = s.ops();
        QCOMPARE(ops.size(), 4);
        QCOMPARE(ops[0].font.bold, false);
        QCOMPARE(ops[1].font.bold, true);
        QCOMPARE(ops[2].font.bold, false);
        QCOMPARE(ops[3].font.bold, true);
        // characters advance by their own widths: 100, then 120 in bold
        QCOMPARE(ops[1].x, 1100.0);
        QCOMPARE(ops[2].x, 1220.0);
    }

    void colourAndSizeTags()
    {
        qcPrinter doc;
        setUp(doc);
        // The seventh argument sets the item's colour; #FF0000 parses to 255, the plain number
        // 65280 is taken as it stands, and </COLOR> returns to the item's 16711680.
        qcTextItem *item = doc.AddText(QStringLiteral("a<COLOR=#FF0000>b<COLOR=65280>c</COLOR><SIZE=20>d</SIZE>e"),
                                       QStringLiteral("Arial"), 10, false, false, false, 16711680);
        // The line holds one character at size 20, so its height is 20 * 20 = 400 rather than 200.
        QCOMPARE(item->HeightTw(), 400.0); // the tallest character of the line
        RecordingSurface s(&backend->metrics());
        int lines = 0;
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 11000, 1000, 15000, true, 0);
        const auto ops = s.ops();
        QCOMPARE(ops[0].colour, 16711680);
        QCOMPARE(ops[1].colour, 255);
        QCOMPARE(ops[2].colour, 65280);
        QCOMPARE(ops[3].colour, 16711680);
        QCOMPARE(ops[3].font.size, 20.0);
        // </SIZE> returns to the item's size of 10.
        QCOMPARE(ops[4].font.size, 10.0);
    }

    // ------------------------------------------------------------ rendering
    void tabStops()
    {
        qcPrinter doc;
        setUp(doc);
        // In millimetres, each LINDENT is measured from the area's left: 90 mm is 1000 + 90 * 56.7
        // and 120 mm is 1000 + 120 * 56.7.
        doc.setScaleMode(6);
        qcTextItem *item = doc.AddText(QStringLiteral("Nev<LINDENT=90>egy</LINDENT><LINDENT=120>ketto</LINDENT>\r"),
                                       QStringLiteral("Arial"), 10);
        QCOMPARE(item->LineCount(), 1);
        RecordingSurface s(&backend->metrics());
        int lines = 0;
        const int next = qcPrinter::RenderItem(*item, s, 0, lines, 1000, 11000, 1000, 15000, true, 0);
        // The whole line is drawn, so the returned position is 0 and the pen ends one 200-twip
        // line below the top: 1200.
        QCOMPARE(next, 0);
        QCOMPARE(lines, 1);
        const auto r = s.runs();
        QCOMPARE(r.size(), 3);
        QCOMPARE(r[0].text, QStringLiteral("Nev"));
        QCOMPARE(r[1].text, QStringLiteral("egy"));
        QVERIFY(std::abs(r[1].x - (1000 + 90 * 56.7)) < 1e-3);
        QCOMPARE(r[2].text, QStringLiteral("ketto"));
        QVERIFY(std::abs(r[2].x - (1000 + 120 * 56.7)) < 1e-3);
        QCOMPARE(r[1].y, r[0].y);
        QCOMPARE(s.currentY, 1200.0);
    }

    void alignmentAndJustification()
    {
        qcPrinter doc;
        setUp(doc);
        // Area 1100 wide: "aaaa bbbb " then "cccc".
        qcTextItem *item = doc.AddText(QStringLiteral("aaaa bbbb cccc"), QStringLiteral("Arial"), 10, false, false, false, 0, 2);
        RecordingSurface s(&backend->metrics());
        int lines = 0;
        // The area runs from 1000 to 2100, so it is 1100 wide.
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 2100, 0, 5000, true, 0);
        auto r = s.runs();
        QCOMPARE(r[0].text, QStringLiteral("aaaa bbbb "));
        // "aaaa bbbb " is 10 characters, 1000 wide with its trailing blank, so it starts at 2100 -
        // 1000 = 1100; "cccc" is 400 wide and starts at 1700.
        QCOMPARE(r[0].x, 2100.0 - 1000); // the trailing blank keeps one blank from Right
        QCOMPARE(r[1].x, 2100.0 - 400);

        // Justified: the one blank takes the extra 100; the last line stays left.
        item->setAlignment(3);
        s.clear();
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 2100, 0, 5000, true, 0);
        r = s.runs();
        QCOMPARE(r[0].text, QStringLiteral("aaaa "));
        QCOMPARE(r[1].text, QStringLiteral("bbbb "));
        // "aaaa " is 500 wide; the one inner blank takes the 1100 - 1000 = 100 left over, so "bbbb
        // " starts at 1000 + 500 + 100.
        QCOMPARE(r[1].x, 1000.0 + 500 + 100);
        QCOMPARE(r[2].text, QStringLiteral("cccc"));
        QCOMPARE(r[2].x, 1000.0);

        // Two short words that must grow by more than three blanks: spread
        // over every character, the blank taking three shares.
        item->setText(QStringLiteral("ab cd efghijk"));
        s.clear();
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 2100, 0, 5000, true, 0);
        const auto ops = s.ops();
        // "ab cd " is 600 wide, leaving 500 to spread in six shares: a and b get one each and the
        // blank gets three, so b moves one share and c (ops[3]) moves five.
        const double perChar = 500.0 / 6;
        QVERIFY(std::abs(ops[1].x - (1000 + 100 + perChar)) < 1e-6);
        QVERIFY(std::abs(ops[3].x - (1000 + 300 + 2 * perChar + 3 * perChar)) < 1e-6);

        // A justified line of one character has nothing to spread over.
        item->setText(QStringLiteral("abc"));
        s.clear();
        // In an area only 100 wide each character is a line of its own, so both start at the left
        // edge.
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 1100, 0, 5000, true, 0);
        QCOMPARE(s.ops()[0].x, 1000.0);
        QCOMPARE(s.ops()[1].x, 1000.0);

        // Centred; an alignment outside 0..3 prints nothing but still counts.
        item->setText(QStringLiteral("ab"));
        item->setAlignment(1);
        s.clear();
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 2100, 0, 5000, true, 0);
        // "ab" is 200 wide; centred in 1100 it starts (1100 - 200) / 2 = 450 in.
        QCOMPARE(s.ops()[0].x, 1000.0 + 450);
        item->setAlignment(7);
        s.clear();
        lines = 0;
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 2100, 0, 5000, true, 0);
        // Lines are still counted for alignment 7, so page counting stays consistent even though
        // nothing is drawn.
        QVERIFY(s.ops().isEmpty());
        QCOMPARE(lines, 1);
    }

    void fitAndContinuation()
    {
        qcPrinter doc;
        setUp(doc);
        qcTextItem *item = doc.AddText(QStringLiteral("one\ntwo\nthree"), QStringLiteral("Arial"), 10);
        item->setLineSpacing(50);
        item->setTop(300);
        RecordingSurface s(&backend->metrics());
        int lines = 0;
        // Top space + three lines of 200 + two spacings: 300 + 200+50+200+50+200.
        int next = qcPrinter::RenderItem(*item, s, 0, lines, 1000, 11000, 1000, 1000 + 1000, true, 0);
        QCOMPARE(next, 0);
        QCOMPARE(lines, 3);
        QCOMPARE(s.runs().first().y, 1300.0);
        s.clear();
        lines = 0;
        next = qcPrinter::RenderItem(*item, s, 0, lines, 1000, 11000, 1000, 1000 + 999, true, 0);
        // With 999 twips the third line no longer fits; 9 is the position of 't' in
        // "one\ntwo\nthree" counted from 1, which keeps 0 free to mean finished.
        QCOMPARE(next, 9); // stops before "three"
        QCOMPARE(lines, 2);
        // The continuation starts at the area's top, without the Top space.
        RecordingSurface c(&backend->metrics());
        next = qcPrinter::RenderItem(*item, c, next, lines, 1000, 11000, 5000, 9000, true, 0);
        QCOMPARE(next, 0);
        QCOMPARE(c.runs().first().text, QStringLiteral("three"));
        QCOMPARE(c.runs().first().y, 5000.0);
        // Without output nothing is drawn, but the position moves alike.
        RecordingSurface quiet(&backend->metrics());
        lines = 0;
        qcPrinter::RenderItem(*item, quiet, 0, lines, 1000, 11000, 1000, 5000, false, 0);
        QVERIFY(quiet.ops().isEmpty());
        QCOMPARE(lines, 3);
        // 750 is three lines of 200 plus three spacings of 50: the pen also moves by the spacing
        // after the last line, though the fit at 2000 needed only two spacings.
        QCOMPARE(quiet.currentY, 1000.0 + 300 + 750);
    }

    void boxesAndRules()
    {
        qcPrinter doc;
        setUp(doc);
        qcTextItem *item = doc.AddText(QStringLiteral("a\nb"), QStringLiteral("Arial"), 10);
        item->setShowBorder(true);
        RecordingSurface s(&backend->metrics());
        int lines = 0;
        // Without a border line or shading, ShowBorder alone draws only characters.
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 3000, 0, 400, true, 0);
        for (const auto &op : s.ops())
            QCOMPARE(op.kind, RecordingSurface::Op::Char); // no line, no shading: no box
        item->setBorderShading(0xC0C0C0);
        item->setBorderLine(2);
        item->setUnderline(3);
        item->setUnderlineAll(1);
        s.clear();
        qcPrinter::RenderItem(*item, s, 0, lines, 1000, 3000, 0, 400, true, 0);
        const auto ops = s.ops();
        QCOMPARE(ops[0].kind, RecordingSurface::Op::Fill);
        // The fill starts 90 twips left of the area's 1000; 910 + 2090 gives 3000, the area's
        // right edge.
        QCOMPARE(ops[0].x, 910.0);
        QCOMPARE(ops[0].x2, 2090.0);
        QCOMPARE(ops[1].kind, RecordingSurface::Op::Rect);
        QCOMPARE(ops[1].widthPx, 2);
        int rules = 0;
        for (const auto &op : ops)
            if (op.kind == RecordingSurface::Op::Line)
                ++rules;
        QCOMPARE(rules, 3); // one under each line, one at the bottom
        QCOMPARE(ops.last().kind, RecordingSurface::Op::Line);
        QCOMPARE(ops.last().widthPx, 3);
        // The bottom rule is the last op, drawn at 400: the area top of 0 plus two 200-twip lines.
        QCOMPARE(ops.last().y, 400.0);
    }

    // ------------------------------------------------------------ page layout
    // A flowing item's box and bottom rule end at the item's own bottom, not
    // at the foot of the body; a part continued on the next page ends with
    // its remaining lines; a part cut by the page ends at the body's foot.
    void boxAndRuleOfFlowingItemsEndWithTheItem()
    {
        qcPrinter doc;
        setUp(doc);
        doc.AddText(QStringLiteral("before"), QStringLiteral("Arial"), 10);
        qcTextItem *boxed = doc.AddText(QStringLiteral("a\nb"), QStringLiteral("Arial"), 10);
        boxed->setShowBorder(true);
        boxed->setBorderLine(1);
        boxed->setBorderShading(0xC0C0C0);
        boxed->setUnderline(2);
        boxed->setTop(100);
        QStringList lines;
        for (int i = 0; i < 75; ++i)
            lines << QStringLiteral("L%1").arg(i);
        qcTextItem *longItem = doc.AddText(lines.join(QLatin1Char('\n')), QStringLiteral("Arial"), 10);
        longItem->setShowBorder(true);
        longItem->setBorderLine(3);
        longItem->setUnderline(4);
        doc.AddText(QStringLiteral("after"), QStringLiteral("Arial"), 10);
        // "before" (200), the boxed item (100 + 400) and 75 lines of 200 (15000) overflow the
        // 14000 body, so there are two pages.
        QCOMPARE(doc.Pages(), 2);
        doc.PrintDoc(1, 2);
        const RecordingSurface &s = *backend->jobs().last().surface;

        // Picks one page's ops of one kind; a widthPx below 0 accepts any width, as used for
        // fills.
        auto opsOf = [&](int page, RecordingSurface::Op::Kind kind, int widthPx) {
            QList<RecordingSurface::Op> out;
            for (const auto &op : s.ops(page))
                if (op.kind == kind && (widthPx < 0 || op.widthPx == widthPx))
                    out << op;
            return out;
        };
        // The boxed item starts below "before" (1000 + 200) and its box below
        // its Top space; box and rule end at the item's measured bottom.
        const double boxedTop = 1200, boxedBottom = boxedTop + boxed->HeightTw();
        // The boxed item ends well above the body's foot, so the checks below can tell its own
        // bottom from the foot's.
        QVERIFY(boxedBottom < 2000);
        const auto fills = opsOf(0, RecordingSurface::Op::Fill, -1);
        QCOMPARE(fills.size(), 1);
        QCOMPARE(fills.first().y + fills.first().y2, boxedBottom);
        const auto boxedRect = opsOf(0, RecordingSurface::Op::Rect, 1);
        QCOMPARE(boxedRect.size(), 1);
        // y2 is read as a height throughout: the box starts 100 below the item's top, after its
        // Top space, and y + y2 is its bottom.
        QCOMPARE(boxedRect.first().y, boxedTop + 100);
        QCOMPARE(boxedRect.first().y + boxedRect.first().y2, boxedBottom);
        const auto boxedRule = opsOf(0, RecordingSurface::Op::Line, 2);
        QCOMPARE(boxedRule.size(), 1);
        QCOMPARE(boxedRule.first().y, boxedBottom);

        // The long item is cut by the page: its box on page 1 reaches the
        // body's foot and no rule is drawn under a part that continues.
        const auto cutRect = opsOf(0, RecordingSurface::Op::Rect, 3);
        QCOMPARE(cutRect.size(), 1);
        // 15000 is the page's 16000 less the 1000 bottom margin.
        QCOMPARE(cutRect.first().y + cutRect.first().y2, 15000.0);
        QVERIFY(opsOf(0, RecordingSurface::Op::Line, 4).isEmpty());
        // On page 2 box and rule end under its last line (and its border).
        const auto page2 = s.runs(1);
        int restLines = 0;
        for (const auto &r : page2)
            if (r.text.startsWith(u'L'))
                ++restLines;
        QVERIFY(restLines > 0 && restLines < 75);
        QCOMPARE(page2.first().text, QStringLiteral("L%1").arg(75 - restLines));
        // The remaining lines at 200 each from the body top of 1000, plus 3 * 15 for the item's
        // 3-pixel border.
        const double restBottom = 1000.0 + restLines * 200 + 3 * 15;
        const auto restRect = opsOf(1, RecordingSurface::Op::Rect, 3);
        QCOMPARE(restRect.size(), 1);
        QCOMPARE(restRect.first().y, 1000.0);
        QCOMPARE(restRect.first().y + restRect.first().y2, restBottom);
        const auto endRule = opsOf(1, RecordingSurface::Op::Line, 4);
        QCOMPARE(endRule.size(), 1);
        QCOMPARE(endRule.first().y, restBottom);
        QCOMPARE(page2.last().text, QStringLiteral("after"));
        // "after" follows the last remaining line directly, not the border below it.
        QCOMPARE(page2.last().y, 1000.0 + restLines * 200);
    }

    void headerChoiceOverPages_data()
    {
        // Each row lists the header slots in use, the page count and the header expected on each
        // page.
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("heads");
        // With all five slots used, page 1 takes slot 0, middle page 2 takes slot 3 and last page
        // 3 takes slot 1; with only 2 and 3, pages 1 and 3 take 2 and page 2 takes 3.
        QTest::newRow("all five") << QList<int>{0, 1, 2, 3, 4} << 3 << QStringList{"H0", "H3", "H1"};
        QTest::newRow("odd and even") << QList<int>{2, 3} << 3 << QStringList{"H2", "H3", "H2"};
        // On a single page that is both first and last, slot 1 wins over slot 0.
        QTest::newRow("one page first and last") << QList<int>{0, 1} << 1 << QStringList{"H1"};
        QTest::newRow("every page") << QList<int>{4} << 2 << QStringList{"H4", "H4"};
    }
    void headerChoiceOverPages()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, pages);
        QFETCH(QStringList, heads);
        qcPrinter doc;
        setUp(doc);
        for (int i = 0; i < 5; ++i)
            doc.Header(i)->setText(QStringLiteral("H%1").arg(i));
        for (int i : used)
            doc.SetHeader(i, true);
        for (int p = 0; p < pages; ++p)
            doc.AddText(QStringLiteral("body %1").arg(p + 1), QStringLiteral("Arial"), 10)->setNewPage(p > 0 ? 1 : 0);
        QCOMPARE(doc.Pages(), pages);
        doc.PrintDoc(1, pages);
        QCOMPARE(pageHeads(*backend->jobs().last().surface), heads);
    }

    void pageTokens()
    {
        // The fixed clock pins the date that #shortdate# prints.
        lum::clock::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        qcPrinter doc;
        setUp(doc);
        // The application name contains a token; the expected text shows it printed as it stands,
        // so tokens are not replaced inside inserted text, and upper-case #PAGENUMBER# is no
        // token.
        doc.setAppName(QStringLiteral("Lum #pagenumber#"));
        doc.Header(4)->setText(QStringLiteral("#pagenumber# / #pagetotal# .oldal #appname# #PAGENUMBER#"));
        doc.SetHeader(4, true);
        doc.Footer(4)->setText(QStringLiteral("#shortdate#"));
        doc.SetFooter(4, true);
        for (int p = 0; p < 3; ++p)
            doc.AddText(QStringLiteral("x"), QStringLiteral("Arial"), 10)->setNewPage(p > 0 ? 1 : 0);
        // Printed at once, without a count first: the total is still right.
        doc.PrintDoc(2, 2);
        const auto r = backend->jobs().last().surface->runs(0);
        // Only page 2 is printed, so it is run list 0 of the job, yet #pagetotal# gives 3.
        QCOMPARE(r.first().text, QStringLiteral("2 / 3 .oldal Lum #pagenumber# #PAGENUMBER#"));
        QCOMPARE(r.last().text, QLocale::system().toString(QDate(2024, 3, 5), QLocale::ShortFormat));
    }

    void absoluteItemsAndNewPage()
    {
        qcPrinter doc;
        setUp(doc);
        for (int i = 0; i < 80; ++i) // 70 lines of 200 fill a 14000 body: two pages
            doc.AddText(QStringLiteral("line %1").arg(i), QStringLiteral("Arial"), 10);
        // ABS5 alone asks for page 5, so the count reaches 5 pages though the flowing lines fill
        // only two.
        qcTextItem *abs = doc.AddText(QStringLiteral("ABS5"), QStringLiteral("Arial"), 10);
        abs->setAbsolute(true);
        abs->setAbsPage(5);
        abs->setTop(500);
        qcTextItem *every = doc.AddText(QStringLiteral("EVERY"), QStringLiteral("Arial"), 10);
        every->setAbsolute(true);
        // AbsPage -1 places the item on every page.
        every->setAbsPage(-1);
        QCOMPARE(doc.Pages(), 5);
        QCOMPARE(doc.TextItem().Item(71)->StartPage(), 2);
        doc.PrintDoc(1, 5);
        const RecordingSurface &s = *backend->jobs().last().surface;
        QCOMPARE(s.pagesEnded(), 5);
        for (int p = 0; p < 5; ++p)
            QVERIFY(s.text(p).contains(QStringLiteral("EVERY")));
        QVERIFY(s.text(4).contains(QStringLiteral("ABS5")));
        QVERIFY(!s.text(3).contains(QStringLiteral("ABS5")));
        QVERIFY(!s.text(2).contains(QStringLiteral("line")));
        for (const auto &run : s.runs(4))
            if (run.text == u"ABS5")
                QCOMPARE(run.y, 1500.0);

        // NewPage 2 on the last flowing item adds a page; NewPage 1 on the
        // first leaves page 1 empty.
        qcPrinter d2;
        setUp(d2);
        // NewPage 1 on the first item leaves page 1 empty; NewPage 2 on "b" keeps it on page 2 and
        // adds page 3 after it.
        d2.AddText(QStringLiteral("a"), QStringLiteral("Arial"), 10)->setNewPage(1);
        d2.AddText(QStringLiteral("b"), QStringLiteral("Arial"), 10)->setNewPage(2);
        QCOMPARE(d2.Pages(), 3);
        d2.PrintDoc(1, 3);
        const RecordingSurface &s2 = *backend->jobs().last().surface;
        QCOMPARE(s2.pagesEnded(), 3);
        QCOMPARE(s2.text(0), QString());
        // text() joins a page's runs with '|'.
        QCOMPARE(s2.text(1), QStringLiteral("a|b"));
    }

    // A list of a year runs to tens of thousands of pages: an item keeps its
    // start and end page exactly past 32767, and one without a line (indented
    // past the page's width) starts on no page while it ends on the page it
    // stands on.
    void pagesPastAnIntegerStayExact()
    {
        qcPrinter doc;
        setUp(doc);
        // 40000 is past 32767, the largest 16-bit signed number.
        constexpr int kPages = 40000;
        for (int i = 0; i < kPages; ++i)
            doc.AddText(QStringLiteral("p%1").arg(i), QStringLiteral("Arial"), 10)->setNewPage(i > 0 ? 1 : 0);
        qcTextItem *empty =
            doc.AddText(QStringLiteral("no room"), QStringLiteral("Arial"), 10, false, false, false, 0, 0, 100000);
        QCOMPARE(empty->LineCount(), 0);
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("L%1").arg(i);
        qcTextItem *longItem = doc.AddText(lines.join(QLatin1Char('\n')), QStringLiteral("Arial"), 10);
        // Item indexes count from 1, so Item(kPages) is "p39999" on page 40000; the long item then
        // fills 69 more lines there, 70 on the next page and 11 on the last, two pages more.
        QCOMPARE(doc.Pages(), kPages + 2);
        QCOMPARE(doc.TextItem().Item(kPages)->StartPage(), kPages);
        QCOMPARE(doc.TextItem().Item(kPages)->EndPage(), kPages);
        QCOMPARE(empty->StartPage(), 0);
        QCOMPARE(empty->EndPage(), kPages);
        QCOMPARE(longItem->StartPage(), kPages);
        QCOMPARE(longItem->EndPage(), kPages + 2);
    }

    // Counting the pages tells how far it is: from nothing counted to the
    // last few thousand items, every call with the number of items.
    void countingPagesTellsHowFar()
    {
        qcPrinter doc;
        setUp(doc);
        constexpr int kItems = 20000;
        for (int i = 0; i < kItems; ++i)
            doc.AddText(QStringLiteral("line %1").arg(i), QStringLiteral("Arial"), 10);
        QList<int> counted;
        // The callback gets the items done so far and the total; the first call reports 0 and the
        // last stays between half and all of the items, so progress is reported in steps rather
        // than at the very end.
        const int pages = doc.CountPages([&](int done, int items) {
            QCOMPARE(items, kItems);
            counted << done;
        });
        // CountPages gives the same count as Pages().
        QCOMPARE(pages, doc.Pages());
        QVERIFY(counted.size() >= 2);
        QCOMPARE(counted.first(), 0);
        QVERIFY(std::is_sorted(counted.begin(), counted.end()));
        QVERIFY(counted.last() < kItems && counted.last() > kItems / 2);
    }

    void longItemContinuesOverPages()
    {
        qcPrinter doc;
        setUp(doc);
        doc.Header(4)->setText(QStringLiteral("HEAD"));
        doc.SetHeader(4, true);
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("L%1").arg(i);
        qcTextItem *item = doc.AddText(lines.join(QLatin1Char('\n')), QStringLiteral("Arial"), 10);
        item->setTop(300);
        // Body 14000 - header 200 = 13800: first page 1+ (13800-300)/200 = 67 lines, then 69.
        QCOMPARE(doc.Pages(), 3);
        QCOMPARE(item->StartPage(), 1);
        QCOMPARE(item->EndPage(), 3);
        doc.PrintDoc(1, 3);
        const RecordingSurface &s = *backend->jobs().last().surface;
        QCOMPARE(s.pagesEnded(), 3);
        const auto p2 = s.runs(1);
        QCOMPARE(p2[0].text, QStringLiteral("HEAD"));
        QCOMPARE(p2[1].text, QStringLiteral("L67"));
        QCOMPARE(p2[1].y, 1200.0); // at the top of the body, no Top space again
        QString all;
        for (int p = 0; p < 3; ++p)
            for (const auto &r : s.runs(p))
                if (r.text != u"HEAD")
                    all += r.text + QLatin1Char('\n');
        all.chop(1);
        QCOMPARE(all, lines.join(QLatin1Char('\n'))); // every line once, in order
    }

    void countAndWalkAgreeWithLineSpacing()
    {
        qcPrinter doc;
        setUp(doc);
        doc.Header(2)->setText(QStringLiteral("#pagenumber#/#pagetotal#"));
        doc.SetHeader(2, true);
        // The header is copied to slot 3 and both slots are used, so the numbered header appears
        // on odd and even pages.
        doc.HeaderCopy(2, 3);
        doc.SetHeader(3, true);
        for (int i = 0; i < 300; ++i) {
            // Sizes 10 to 12, spacings 0 to 66 and Top spaces 0 to 80 vary item heights, so a
            // mismatch between counting and printing would shift pages or items.
            qcTextItem *item = doc.AddText(QStringLiteral("item %1<LINDENT=3000>col</LINDENT>\rsecond").arg(i), QStringLiteral("Arial"), 10 + i % 3);
            item->setLineSpacing(i % 7 * 11);
            item->setTop(i % 5 * 20);
        }
        const int total = doc.Pages();
        doc.PrintDoc(1, total);
        const RecordingSurface &s = *backend->jobs().last().surface;
        QCOMPARE(s.pagesEnded(), total);
        int seen = 0;
        for (int p = 0; p < total; ++p) {
            const auto r = s.runs(p);
            // Each page's first run must be its own number over the counted total.
            QCOMPARE(r.first().text, QStringLiteral("%1/%2").arg(p + 1).arg(total));
            QVERIFY(r.size() > 1); // no page is left with only its header
            for (const auto &run : r) {
                if (run.text.startsWith(u"item ")) {
                    QCOMPARE(run.text, QStringLiteral("item %1").arg(seen));
                    ++seen;
                }
                // No line may reach below the bottom margin: run top plus size * 20 stays within
                // 16000 - 1000.
                QVERIFY(run.y + run.font.size * 20 <= 16000 - 1000 + 1e-6);
            }
        }
        QCOMPARE(seen, 300);
    }

    void lineTallerThanTheBodyIsPlaced()
    {
        qcPrinter doc;
        setUp(doc);
        doc.AddText(QStringLiteral("before"), QStringLiteral("Arial"), 10);
        // The middle line is 800 * 20 = 16000 high, taller than the 14000 body; it gets a page of
        // its own and printing goes on after it.
        doc.AddText(QStringLiteral("<SIZE=800>X"), QStringLiteral("Arial"), 10); // 16000 high, body 14000
        doc.AddText(QStringLiteral("after"), QStringLiteral("Arial"), 10);
        QCOMPARE(doc.Pages(), 3);
        doc.PrintDoc(1, 3);
        const RecordingSurface &s = *backend->jobs().last().surface;
        QCOMPARE(s.text(0), QStringLiteral("before"));
        QCOMPARE(s.text(1), QStringLiteral("X"));
        QCOMPARE(s.text(2), QStringLiteral("after"));
    }

    void pageRangeMatchesFullRun()
    {
        qcPrinter doc;
        setUp(doc);
        for (int i = 0; i < 200; ++i)
            doc.AddText(QStringLiteral("row %1 <LINDENT=5000>x</LINDENT>\r").arg(i), QStringLiteral("Arial"), 10);
        QCOMPARE(doc.Pages(), 3);
        doc.PrintDoc(1, 3);
        const QString full = backend->jobs().last().surface->text(2);
        // Printing only page 3, and previewing it, must reproduce the full run's page 3, so
        // starting a job past page 1 lays out the skipped pages the same way.
        doc.PrintDoc(3, 3);
        QCOMPARE(backend->jobs().last().surface->text(0), full);
        RecordingSurface picture(&backend->metrics());
        doc.RenderPreviewPage(picture, 3);
        QCOMPARE(picture.text(0), full);
    }

    // ------------------------------------------------------------ printing
    void copiesAndCollation_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<QStringList>("sheets");
        // Pages 2 and 3 are printed: collated copies repeat the range, uncollated ones repeat each
        // page.
        QTest::newRow("collated") << 3 << true << QStringList{"P2", "P3", "P2", "P3", "P2", "P3"};
        QTest::newRow("uncollated") << 3 << false << QStringList{"P2", "P2", "P2", "P3", "P3", "P3"};
        QTest::newRow("one copy") << 1 << false << QStringList{"P2", "P3"};
        // A copy count of 1 or less prints one copy, and PrintDoc returns at least 1.
        QTest::newRow("zero copies") << 0 << false << QStringList{"P2", "P3"};
        QTest::newRow("negative copies") << -2 << true << QStringList{"P2", "P3"};
    }
    void copiesAndCollation()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(QStringList, sheets);
        qcPrinter doc;
        setUp(doc);
        doc.Header(4)->setText(QStringLiteral("P#pagenumber#"));
        doc.SetHeader(4, true);
        for (int p = 0; p < 3; ++p)
            doc.AddText(QStringLiteral("x"), QStringLiteral("Arial"), 10)->setNewPage(p > 0 ? 1 : 0);
        // Arguments: first and last page, copies, collate and printer number.
        const int made = doc.PrintDoc(2, 3, copies, collate, 0);
        QCOMPARE(made, std::max(1, copies));
        QCOMPARE(backend->jobs().size(), 1); // one print job for all copies
        QVERIFY(backend->jobs().last().finished);
        QCOMPARE(pageHeads(*backend->jobs().last().surface), sheets);
    }

    void printerChoice()
    {
        // The backend's default is printer 1; printer number 0 on a fresh document takes it.
        backend->setDefault(1);
        qcPrinter doc;
        setUp(doc);
        doc.AddText(QStringLiteral("x"), QStringLiteral("Arial"), 10);
        doc.PrintDoc(1, 1); // number 0 on a new document: the current (default) printer
        QCOMPARE(backend->jobs().last().printerIndex, 1);
        doc.PrintDoc(1, 1, 1, true, 1);
        QCOMPARE(backend->jobs().last().printerIndex, 1);
        // Number 0 on a document that has printed before gives printer 0, not the default; 7 is
        // out of range and throws error 482.
        doc.PrintDoc(1, 1, 1, true, 0);
        QCOMPARE(backend->jobs().last().printerIndex, 0);
        try {
            doc.PrintDoc(1, 1, 1, true, 7);
            QFAIL("printer 7 accepted");
        } catch (const PrintError &e) {
            QCOMPARE(e.number, 482);
        }
    }

    void printerErrorAbortsTheJob()
    {
        qcPrinter doc;
        setUp(doc);
        for (int p = 0; p < 3; ++p)
            doc.AddText(QStringLiteral("x"), QStringLiteral("Arial"), 10)->setNewPage(p > 0 ? 1 : 0);
        // The backend fails after one page: PrintDoc throws error 482, the job is aborted rather
        // than finished, and the override cursor is removed.
        backend->failAfterPages(1);
        try {
            doc.PrintDoc(1, 3);
            QFAIL("no error");
        } catch (const PrintError &e) {
            QCOMPARE(e.number, 482);
        }
        QVERIFY(backend->jobs().last().aborted);
        QVERIFY(!backend->jobs().last().finished);
        QVERIFY(!QGuiApplication::overrideCursor()); // the hourglass is gone
    }

    void withoutPrinters()
    {
        RecordingPrinterBackend none(QList<PrinterEntry>{});
        // The empty backend stands in for as long as the override lives.
        PrinterBackendOverride o(&none);
        qcPrinter doc; // a document can still be composed and previewed
        setUp(doc);
        doc.AddText(QStringLiteral("x"), QStringLiteral("Arial"), 10);
        QCOMPARE(doc.Pages(), 1);
        try {
            doc.PrintDoc(1, 1);
            QFAIL("printed without a printer");
        } catch (const PrintError &e) {
            QCOMPARE(e.number, 482);
        }
    }

    void orientation()
    {
        qcPrinter doc;
        QVERIFY(doc.OrientationChangeable());
        doc.Pages();
        // Orientation 2 swaps the page so the width becomes 16000, and the layout is dirty;
        // Printer::instance() is reached without a document, so orientation is set back to 1.
        doc.setOrientation(2);
        QCOMPARE(doc.Orientation(), 2);
        QVERIFY(doc.LayoutDirty());
        QCOMPARE(Printer::instance().pageWidth(), 16000.0);
        doc.setOrientation(1);

        backend->setFixedOrientation(true);
        // After the backend fixes the orientation, reset makes the printer pick up the change; a
        // new document then reports that the orientation cannot be changed and keeps 1.
        Printer::instance().reset();
        qcPrinter fixed;
        QVERIFY(!fixed.OrientationChangeable());
        fixed.setOrientation(2);
        QCOMPARE(fixed.Orientation(), 1);
    }
};

int main(int argc, char **argv)
{
    // A QApplication is created first, since the tests read QGuiApplication's override cursor.
    QApplication app(argc, argv);
    TestPrintEngine t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_printengine.moc"
