// Printing a window as it looks: windows of real widgets placed in twips
// (multiples of 15, exact at the offscreen screen's 96 dpi), printed on the
// recording printer with fixed metrics (a 10-point character is 100 twips
// wide, a line 200 high; the page is 12000 x 16000 twips, margins 1000, so
// the printable width is 10000), and once to PDF, read back with poppler.
#include "platform/screen.h"
#include "print/document.h"
#include "print/formprint.h"
#include "print/printer.h"
#include "tests/support/recordingprinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>
#include <cmath>
#include <memory>

using namespace lum::print;
using namespace Qt::StringLiterals;

namespace {
template <class T>
T *put(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    // Each control is parented to the given widget, so the window that owns the tree deletes it;
    // FormPrint is expected to report the control under this object name.
    auto *c = new T(parent);
    c->setObjectName(QLatin1String(name));
    // Every control gets the same 10-point face, which is what gives each printed character the
    // fixed 100-twip width that the expected positions below are built on.
    c->setFont(QFont(QStringLiteral("Arial"), 10));
    // Positions are in twips relative to the parent; at 96 dpi a multiple of 15 converts to whole
    // pixels, so reading the geometry back gives the same twips.
    lum::screen::setGeometryTwips(c, left, top, width, height);
    return c;
}

std::unique_ptr<QWidget> window(const char *name, int width, int height)
{
    // The window owns every control put on it, and the unique_ptr frees the whole tree at the end
    // of the test.
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QLatin1String(name));
    // Only the size is set, converted from twips in each direction, because FormPrint compares the
    // window width with the printable width to centre, right-align or scale.
    w->resize(lum::screen::twipsToPixelsX(width), lum::screen::twipsToPixelsY(height));
    return w;
}

void setUp(qcPrinter &doc)
{
    // Clearing the items first lets one document be reused for several FormPrint calls within a
    // test without keys from an earlier run colliding.
    doc.ResetItems();
    doc.setScaleMode(1);
    // Margins of 1000 on a 12000-wide page leave the 10000 printable width that every expected
    // indent is measured against, and put the page origin at 1000 for printed runs.
    doc.setMarginLeft(1000);
    doc.setMarginRight(1000);
    doc.setMarginTop(1000);
    doc.setMarginBottom(1000);
}

// FormPrint with the values a caller keeps in variables.
struct Call {
    // run hands these fields to FormPrint, which writes back into placement, topOffset and
    // exclude; tests read them after the call.
    int placement = 0;
    bool borders = false;
    double topOffset = 0;
    bool grow = false;
    QString exclude;
    QWidget *container = nullptr;
    // Argument order matches FormPrint: window, container, placement, borders, top offset, grow,
    // exclusion list.
    void run(qcPrinter &doc, QWidget *form) { doc.FormPrint(form, container, placement, borders, topOffset, grow, exclude); }
};

QStringList keys(qcPrinter &doc)
{
    QStringList out;
    // Items are numbered from 1 through ItemCount, so the result lists keys in item order; an item
    // whose key is not among the candidates is silently left out.
    for (int i = 1; i <= doc.ItemCount(); ++i) {
        const qcTextItem *item = doc.TextItem().Item(i);
        // The collection has no key getter: find the key among the candidates.
        for (const QString &k : {u"Label1"_s, u"Label2"_s, u"Label3"_s, u"Text1"_s, u"Text2/3"_s, u"Text3"_s,
                                 u"Check1"_s, u"Combo1"_s, u"List1"_s, u"Opt:Frame1"_s, u"Opt:frmTeszt"_s}) {
            // A lookup by an unknown key throws PrintError, which only means this candidate is
            // absent, so the exception is swallowed and the next key is tried.
            try {
                if (doc.TextItem().Item(k) == item) {
                    out << k;
                    break;
                }
            } catch (const PrintError &) {
            }
        }
    }
    return out;
}

// Scaled and centred placements produce fractional twips, so indents are compared within a
// hundredth of a twip instead of exactly.
bool near(double a, double b) { return std::abs(a - b) < 0.01; }

// The page as printed: runs of characters with their places.
RecordingSurface printed(qcPrinter &doc)
{
    // The surface uses the recording printer's fixed metrics, so run positions can be checked
    // against hand-computed twips; every page from 1 to Pages is laid out onto it.
    RecordingSurface s(&Printer::instance().metrics(), true);
    doc.LayoutPages(s, 1, doc.Pages());
    return s;
}

const RecordingSurface::Run *runStarting(const QList<RecordingSurface::Run> &runs, const QString &text)
{
    // The first matching run wins; the result is null when no run begins with the text.
    for (const auto &r : runs)
        if (r.text.startsWith(text))
            return &r;
    return nullptr;
}
} // namespace

// Private inheritance gives each test direct use of the recording printer's start and stop calls.
class TestPrintForm : public QObject, private lum::test::RecordingPrinter {
    Q_OBJECT

private slots:
    // Recording starts before each test function and stops after it, so no test sees output left
    // over from another.
    void init() { startRecording(); }
    void cleanup() { stopRecording(); }

    void horizontalPlacement_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("placementAfter");
        QTest::addColumn<double>("left");  // Label1 at 1500, 3000 wide
        QTest::addColumn<double>("right"); // its right indent
        // With a 6000-wide window on 10000 printable twips, left placement keeps the label at 1500
        // and its right indent is 10000 - 1500 - 3000 = 5500.
        QTest::newRow("left") << 6000 << 0 << 0 << 1500.0 << 5500.0;
        // An unknown placement value behaves as left and is handed back unchanged.
        QTest::newRow("other value is left") << 6000 << 7 << 7 << 1500.0 << 5500.0;
        // Centred adds (10000 - 6000) / 2 = 2000: left 3500, right 10000 - 6500 = 3500.
        QTest::newRow("centred") << 6000 << 1 << 1 << 3500.0 << 3500.0;
        // Right-aligned adds 4000: left 5500, leaving 1500 on the right.
        QTest::newRow("right") << 6000 << 2 << 2 << 5500.0 << 1500.0;
        // Stretching scales by 10000/6000: left 1500 becomes 2500 and width 3000 becomes 5000, so
        // the right indent is 2500.
        QTest::newRow("narrower stretched") << 6000 << 3 << 3 << 2500.0 << 2500.0;
        // A 15000-wide window cannot be centred, so it is scaled by 2/3 (left 1000, width 2000,
        // right 7000) and the caller's placement comes back as 3.
        QTest::newRow("wider scaled down") << 15000 << 1 << 3 << 1000.0 << 7000.0;
    }
    void horizontalPlacement()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, placement);
        QFETCH(int, placementAfter);
        QFETCH(double, left);
        QFETCH(double, right);
        auto form = window("frmTeszt", windowWidth, 3000);
        put<QLabel>(form.get(), "Label1", 1500, 600, 3000, 300)->setText(QStringLiteral("Név"));
        qcPrinter doc;
        setUp(doc);
        Call call;
        call.placement = placement;
        call.run(doc, form.get());
        // The placement actually used is written back into the caller's variable.
        QCOMPARE(call.placement, placementAfter);
        const qcTextItem *item = doc.TextItem().Item(QStringLiteral("Label1"));
        QVERIFY2(near(item->IndentLeftTw(), left), qPrintable(QString::number(item->IndentLeftTw())));
        QVERIFY2(near(item->IndentRightTw(), right), qPrintable(QString::number(item->IndentRightTw())));
        // Items are placed absolutely on page 1 at the control's own top; vertical position is
        // never scaled or offset here.
        QVERIFY(item->Absolute());
        QCOMPARE(item->AbsPage(), 1);
        QCOMPARE(item->TopTw(), 600.0);
        QCOMPARE(doc.Pages(), 1);
    }

    // Frame1 (600, 900) holds Frame2 (300, 150) which holds Text1 (150, 300);
    // Label1 sits on the window.
    void nestedContainers()
    {
        auto form = window("frmTeszt", 6000, 4000);
        auto *frame1 = put<QGroupBox>(form.get(), "Frame1", 600, 900, 4500, 2500);
        auto *frame2 = put<QGroupBox>(frame1, "Frame2", 300, 150, 3000, 1500);
        put<QLineEdit>(frame2, "Text1", 150, 300, 1500, 300)->setText(QStringLiteral("belül"));
        put<QLabel>(form.get(), "Label1", 150, 150, 1500, 300)->setText(QStringLiteral("kívül"));

        qcPrinter doc;
        setUp(doc);
        // With the scale mode switched after setUp, the top offset is read in millimetres, and 10
        // mm converts to 567 twips.
        doc.setScaleMode(6); // the offset is given in millimetres
        Call call;
        call.topOffset = 10;
        call.run(doc, form.get());
        // FormPrint writes the offset back converted to twips.
        QVERIFY(near(call.topOffset, 567));
        const qcTextItem *text = doc.TextItem().Item(QStringLiteral("Text1"));
        // Left is the sum of the nested offsets: 600 + 300 + 150 = 1050; the right edge 1050 +
        // 1500 = 2550.
        QVERIFY(near(text->IndentLeftTw(), 1050));
        QVERIFY(near(text->IndentRightTw(), 10000 - 2550));
        // Top is 900 + 150 + 300 = 1350 plus the converted offset.
        QVERIFY(near(text->TopTw(), 1350 + 567));
        QVERIFY(near(text->MaxHeightTw(), 300));
        QCOMPARE(text->ControlHeight(), 300.0);
        // Nothing was excluded, so the document's exclusion list stays empty.
        QCOMPARE(doc.FormExcludeList(), QString());

        // Only the frame's contents, placed relative to it; Label1 is left
        // out and listed.
        setUp(doc);
        Call inFrame;
        // Giving a container makes Frame1's corner the origin: Text1 lands at 300 + 150 = 450 on
        // both axes.
        inFrame.container = frame1;
        // The caller's list is extended, not replaced: controls outside the container are appended
        // as "*Name".
        inFrame.exclude = QStringLiteral("*Xyz");
        inFrame.run(doc, form.get());
        QCOMPARE(keys(doc), QStringList{u"Text1"_s});
        text = doc.TextItem().Item(QStringLiteral("Text1"));
        QVERIFY(near(text->IndentLeftTw(), 450));
        QVERIFY(near(text->TopTw(), 450));
        QCOMPARE(inFrame.exclude, QStringLiteral("*Xyz*Label1"));
        QCOMPARE(doc.FormExcludeList(), inFrame.exclude);

        // Scaled to the page, a control in a frame keeps its width scaled
        // (both edges scale alike): 6000 wide becomes 10000.
        setUp(doc);
        Call scaled;
        scaled.placement = 3;
        scaled.run(doc, form.get());
        text = doc.TextItem().Item(QStringLiteral("Text1"));
        // The stretch scale 10000/6000 applies to both edges, so the width 1500 also becomes 2500.
        const double scale = 10000.0 / 6000.0;
        QVERIFY(near(text->IndentLeftTw(), 1050 * scale));
        QVERIFY(near(10000 - text->IndentRightTw() - text->IndentLeftTw(), 1500 * scale));
    }

    void exclusionList()
    {
        auto form = window("frmTeszt", 6000, 4000);
        auto *frame1 = put<QGroupBox>(form.get(), "Frame1", 600, 900, 4500, 2500);
        put<QLabel>(frame1, "Label2", 150, 300, 1500, 300)->setText(QStringLiteral("a"));
        auto *text2 = put<QLineEdit>(frame1, "Text2", 150, 900, 1500, 300);
        // The index property makes Text2 a control array member; its key becomes name/index, here
        // "Text2/3".
        text2->setProperty(kControlIndexProperty, 3);
        put<QRadioButton>(frame1, "Option1", 150, 1500, 1500, 300)->setChecked(true);
        put<QLabel>(form.get(), "Label1", 150, 150, 1500, 300)->setText(QStringLiteral("b"));
        put<QLabel>(form.get(), "Label3", 150, 450, 1500, 300)->setText(QStringLiteral("c"));
        put<QPushButton>(frame1, "Command1", 150, 1800, 1500, 300); // not printed, never listed

        QCOMPARE(controlKey(text2), QStringLiteral("Text2/3"));
        qcPrinter doc;
        setUp(doc);
        Call call;
        // Excluding the frame excludes everything inside it; each such child is appended to the
        // list, but the command button, which gets no item, is never listed.
        call.exclude = QStringLiteral("*Frame1*Label3");
        call.run(doc, form.get());
        QCOMPARE(keys(doc), QStringList{u"Label1"_s});
        QCOMPARE(call.exclude, QStringLiteral("*Frame1*Label3*Label2*Text2/3*Option1"));

        // A listed control array member leaves the others of its name.
        setUp(doc);
        Call member;
        // Exclusion matches the exact name/index key, so excluding index 4 keeps member 3.
        member.exclude = QStringLiteral("*Text2/4");
        member.run(doc, form.get());
        QVERIFY(keys(doc).contains(u"Text2/3"_s));
    }

    // Three option buttons in one frame, the second chosen.
    void optionGroup_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<double>("offset");
        QTest::newRow("left") << 0 << 0.0;
        QTest::newRow("centred") << 1 << 2000.0;
    }
    void optionGroup()
    {
        QFETCH(int, placement);
        QFETCH(double, offset);
        auto form = window("frmTeszt", 6000, 4000);
        auto *frame1 = put<QGroupBox>(form.get(), "Frame1", 600, 600, 4500, 2500);
        put<QRadioButton>(frame1, "Option1", 300, 300, 1500, 300)->setText(QStringLiteral("Első"));
        // All three buttons share one name, distinguished by index, and are gathered into one item
        // keyed "Opt:" plus the frame's name.
        auto *second = put<QRadioButton>(frame1, "Option1", 150, 600, 3000, 300);
        second->setProperty(kControlIndexProperty, 1);
        second->setText(QStringLiteral("Második"));
        second->setChecked(true);
        auto *third = put<QRadioButton>(frame1, "Option1", 300, 900, 2000, 300);
        third->setProperty(kControlIndexProperty, 2);
        third->setText(QStringLiteral("Harmadik"));

        qcPrinter doc;
        setUp(doc);
        Call call;
        call.placement = placement;
        call.run(doc, form.get());
        QCOMPARE(doc.ItemCount(), 1);
        const qcTextItem *item = doc.TextItem().Item(QStringLiteral("Opt:Frame1"));
        QCOMPARE(item->Text(), QStringLiteral("Második"));
        // The second button lies further left: the item moves to its place.
        QCOMPARE(item->TopTw(), 1200.0);
        // Left is 600 + 150 = 750, the chosen button's edge, plus the centring offset (10000 -
        // 6000) / 2 = 2000 when centred.
        QVERIFY(near(item->IndentLeftTw(), 750 + offset));
        // It spans the widest button from its left edge.
        QVERIFY(near(10000 - item->IndentRightTw(), 750 + offset + 3000));
        // An option group item has no control height and no height limit, so its caption is never
        // clipped.
        QCOMPARE(item->ControlHeight(), 0.0);
        QCOMPARE(item->MaxHeightTw(), 0.0);

        // The chosen caption is printed where the group begins.
        const auto runs = printed(doc).runs(0);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].text, QStringLiteral("Második"));
        // Page origin 1000 plus the item's indent; the text starts at the left indent with no
        // alignment shift.
        QCOMPARE(runs[0].x, 1000 + 750 + offset);
        QCOMPARE(runs[0].y, 1000 + 1200.0);
    }

    void controlTexts()
    {
        auto form = window("frmTeszt", 9000, 6000);
        auto *check = put<QCheckBox>(form.get(), "Check1", 150, 150, 3000, 300);
        check->setText(QStringLiteral("Biztosított"));
        check->setChecked(true);
        auto *check2 = put<QCheckBox>(form.get(), "Check2", 150, 450, 3000, 300);
        check2->setText(QStringLiteral("Nem"));
        check2->setTristate(true);
        check2->setCheckState(Qt::PartiallyChecked);
        auto *text = put<QLineEdit>(form.get(), "Text1", 150, 900, 3000, 300);
        text->setText(QStringLiteral("<b>1</b> #pagenumber#"));
        text->setAlignment(Qt::AlignRight);
        auto *label = put<QLabel>(form.get(), "Label1", 150, 1350, 3000, 300);
        label->setText(QStringLiteral("Cím"));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        QPalette pal = label->palette();
        pal.setColor(label->foregroundRole(), QColor(0x12, 0x34, 0x56));
        label->setPalette(pal);
        auto *combo = put<QComboBox>(form.get(), "Combo1", 150, 1800, 3000, 300);
        combo->addItems({QStringLiteral("egy"), QStringLiteral("kettő")});
        combo->setCurrentIndex(1);
        auto *list = put<QListWidget>(form.get(), "List1", 150, 2250, 3000, 900);
        list->addItems({QStringLiteral("A"), QStringLiteral("B")});
        auto *secret = put<QLineEdit>(form.get(), "Text3", 150, 3300, 3000, 300);
        secret->setText(QStringLiteral("titok"));
        secret->setEchoMode(QLineEdit::Password);
        auto *memo = put<QTextEdit>(form.get(), "Text4", 4500, 150, 3000, 900);
        memo->setPlainText(QStringLiteral("sor1\nsor2"));
        // A second control of the same name cannot have an item of its own.
        put<QLabel>(form.get(), "Label1", 4500, 1350, 3000, 300)->setText(QStringLiteral("másik"));

        qcPrinter doc;
        setUp(doc);
        Call call;
        call.borders = true;
        call.run(doc, form.get());
        QCOMPARE(doc.ItemCount(), 8);

        struct Expect {
            const char *key;
            QString text;
            int alignment;
            bool border;
        };
        // Check boxes are printed as one symbol-font glyph for ticked and another for anything
        // else, including the partially checked state of Check2.
        const QChar ticked(254), empty(111);
        const Expect expected[] = {
            {"Check1", u"<FONT=wingdings>"_s + ticked + u"</FONT>  Biztosított"_s, 0, false},
            {"Check2", u"<FONT=wingdings>"_s + empty + u"</FONT>  Nem"_s, 0, false},
            {"Text1", escapeMarkup(u"<b>1</b> #pagenumber#"_s), 2, true},
            {"Label1", u"Cím"_s, 1, false},
            {"Combo1", u"kettő"_s, 0, true},
            {"List1", u"A\r\nB\r\n"_s, 0, true},
            {"Text3", u"*****"_s, 0, true},
            {"Text4", u"sor1\nsor2"_s, 0, true},
        };
        for (const Expect &e : expected) {
            const qcTextItem *item = doc.TextItem().Item(QLatin1String(e.key));
            QCOMPARE(item->Text(), e.text);
            QCOMPARE(item->Alignment(), e.alignment);
            QCOMPARE(item->ShowBorder(), e.border);
            // With borders asked for, only text boxes, combos and lists get a border line of 1;
            // labels and check boxes get none.
            QCOMPARE(item->BorderLine(), e.border ? 1 : 0);
            QCOMPARE(item->FontName(), QStringLiteral("Arial"));
            QCOMPARE(item->FontSize(), 10.0);
        }
        // The label's colour is packed with red in the low byte: 0x12 + 0x34*256 + 0x56*65536.
        QCOMPARE(doc.TextItem().Item(QStringLiteral("Label1"))->FontColor(), 0x12 + 0x34 * 256 + 0x56 * 65536);
        QCOMPARE(doc.TextItem().Item(QStringLiteral("List1"))->LineCount(), 2);

        // Printed: the box glyph in the symbol face, two blanks, the caption;
        // the text box's mark-up printed as typed, right-aligned.
        const RecordingSurface s = printed(doc);
        const auto runs = s.runs(0);
        const auto *box = runStarting(runs, QString(ticked));
        QVERIFY(box);
        QVERIFY(isSymbolFace(box->font.name));
        QCOMPARE(box->x, 1000 + 150.0);
        QCOMPARE(box->text, ticked + u"  Biztosított"_s);
        // Whichever 'B' is drawn first, from the caption or the list, must be in Arial, so the
        // symbol face does not carry past the glyph.
        for (const auto &op : s.ops(0))
            if (op.kind == RecordingSurface::Op::Char && op.ch == QLatin1Char('B')) {
                QCOMPARE(op.font.name, QStringLiteral("Arial"));
                break;
            }
        const auto *typed = runStarting(runs, QStringLiteral("<b>1</b> #pagenumber#"));
        QVERIFY(typed);
        // Right-aligned: the right edge 150 + 3000 = 3150, minus 21 characters of 100 twips each,
        // plus the 1000 margin.
        QCOMPARE(typed->x, 1000 + 3150 - 21 * 100.0);
        QVERIFY(s.text(0).contains(QStringLiteral("*****")));
        // Neither the real password nor the duplicate-named label's text reaches the page.
        QVERIFY(!s.text(0).contains(QStringLiteral("titok")));
        QVERIFY(!s.text(0).contains(QStringLiteral("másik")));
    }

    // Text1 needs two lines (400 twips) in a 225-twip control, 12 characters
    // wide: it grows by 175.
    void growthPass()
    {
        auto form = window("frmTeszt", 9000, 6000);
        auto *text1 = put<QLineEdit>(form.get(), "Text1", 150, 600, 1200, 225);
        text1->setText(QStringLiteral("aaaa bbbb cccc dddd"));
        put<QLabel>(form.get(), "Label1", 3000, 600, 1500, 300)->setText(QStringLiteral("mellette"));
        put<QLabel>(form.get(), "Label2", 150, 825, 1500, 300)->setText(QStringLiteral("alatta"));
        auto *text3 = put<QLineEdit>(form.get(), "Text3", 150, 1200, 1200, 225);
        text3->setText(QStringLiteral("eeee ffff gggg hhhh"));
        put<QLabel>(form.get(), "Label3", 150, 1800, 1500, 300)->setText(QStringLiteral("legalul"));

        qcPrinter doc;
        setUp(doc);
        Call cut;
        // Without growth the 225-twip control clips the second 200-twip line, so only "aaaa bbbb "
        // of Text1 prints.
        cut.run(doc, form.get());
        RecordingSurface s = printed(doc);
        QCOMPARE(s.text(0), QStringLiteral("aaaa bbbb |mellette|alatta|eeee ffff |legalul"));
        // The next run begins on the control's own top, 825.
        QCOMPARE(runStarting(s.runs(0), QStringLiteral("alatta"))->y, 1000 + 825.0);

        setUp(doc);
        Call grow;
        grow.grow = true;
        grow.run(doc, form.get());
        QCOMPARE(doc.FormGrow(), true);
        auto shift = [&](const char *key) { return doc.TextItem().Item(QLatin1String(key))->TopShift(); };
        // The growing control itself keeps its place; only what lies at or below its bottom edge
        // (600 + 225 = 825) is pushed down.
        QCOMPARE(shift("Text1"), 0.0);
        // Label1 starts at the same top as Text1, beside it, so it is not shifted.
        QCOMPARE(shift("Label1"), 0.0);   // beside it: stays
        QCOMPARE(shift("Label2"), 175.0); // at its bottom edge: moves
        QCOMPARE(shift("Text3"), 175.0);
        // Label3 lies below both Text1 and Text3, so it takes 175 from each.
        QCOMPARE(shift("Label3"), 350.0); // both growths add up
        // Growth lifts the height limit, so the whole text prints.
        QCOMPARE(doc.TextItem().Item(QStringLiteral("Text1"))->MaxHeightTw(), 0.0);
        s = printed(doc);
        QCOMPARE(s.text(0), QStringLiteral("aaaa bbbb |cccc dddd|mellette|alatta|eeee ffff |gggg hhhh|legalul"));
        QCOMPARE(runStarting(s.runs(0), QStringLiteral("alatta"))->y, 1000 + 825.0 + 175);
        // The second line of Text3 sits one 200-twip line below its shifted top.
        QCOMPARE(runStarting(s.runs(0), QStringLiteral("gggg"))->y, 1000 + 1200.0 + 175 + 200);
        QCOMPARE(runStarting(s.runs(0), QStringLiteral("legalul"))->y, 1000 + 1800.0 + 350);

        // An update with a short text takes the shifts back.
        text1->setText(QStringLiteral("rövid"));
        // An update re-reads the texts and recomputes the shifts: with a short Text1 only Text3's
        // growth is left.
        doc.FormPrint_Update(form.get());
        QCOMPARE(shift("Label2"), 0.0);
        QCOMPARE(shift("Label3"), 175.0);
    }

    void update()
    {
        auto form = window("frmTeszt", 6000, 4000);
        auto *frame1 = put<QGroupBox>(form.get(), "Frame1", 600, 600, 4500, 2500);
        auto *o1 = put<QRadioButton>(frame1, "Option1", 150, 300, 1500, 300);
        o1->setText(QStringLiteral("Igen"));
        o1->setChecked(true);
        auto *o2 = put<QRadioButton>(frame1, "Option2", 150, 600, 1500, 300);
        o2->setText(QStringLiteral("Nem"));
        auto *text1 = put<QLineEdit>(form.get(), "Text1", 150, 150, 3000, 300);
        text1->setText(QStringLiteral("régi"));
        auto *label1 = put<QLabel>(form.get(), "Label1", 150, 3000, 3000, 300);
        label1->setText(QStringLiteral("kihagyva"));
        auto *check = put<QCheckBox>(form.get(), "Check1", 150, 3300, 3000, 300);
        check->setText(QStringLiteral("Kész"));
        auto other = window("frmMasik", 6000, 4000);

        qcPrinter doc;
        setUp(doc);
        try {
            doc.FormPrint_Update(form.get());
            QFAIL("update before FormPrint");
        } catch (const PrintError &e) {
            // Update is refused before any FormPrint call has bound the document to a window.
            QCOMPARE(e.number, int(0x8004752E));
            QCOMPARE(e.source, QStringLiteral("qPrinter"));
            QCOMPARE(e.description, QStringLiteral("FormPrint_Update cannot be called.  The document has not be "
                                                   "initialised with FormPrint."));
        }

        Call call;
        call.exclude = QStringLiteral("*Label1");
        call.run(doc, form.get());
        QCOMPARE(doc.FormName(), QStringLiteral("frmTeszt"));
        text1->setText(QStringLiteral("új <i>"));
        o2->setChecked(true);
        check->setChecked(true);
        try {
            // An update with a window other than the bound one throws and leaves every item as it
            // was.
            doc.FormPrint_Update(other.get());
            QFAIL("update from another window");
        } catch (const PrintError &e) {
            QCOMPARE(e.number, int(0x8004752F));
            QCOMPARE(e.source, QStringLiteral("qPrinter"));
            QCOMPARE(e.description,
                     QStringLiteral("FormPrint_Update cannot be called.  The form is different to the document form."));
        }
        QCOMPARE(doc.TextItem().Item(QStringLiteral("Text1"))->Text(), QStringLiteral("régi"));

        doc.FormPrint_Update(form.get());
        // A successful update re-reads each control and escapes new mark-up as FormPrint did.
        QCOMPARE(doc.TextItem().Item(QStringLiteral("Text1"))->Text(), escapeMarkup(u"új <i>"_s));
        // The group's text follows whichever button is now chosen, even though the two buttons
        // have different names.
        QCOMPARE(doc.TextItem().Item(QStringLiteral("Opt:Frame1"))->Text(), QStringLiteral("Nem"));
        QVERIFY(doc.TextItem().Item(QStringLiteral("Check1"))->Text().contains(QChar(254)));
        // Text1, the option group and Check1; the exclusion list given at FormPrint still applies
        // to updates.
        QCOMPARE(doc.ItemCount(), 3); // the excluded label gets no item
        QCOMPARE(doc.TextItem().Item(QStringLiteral("Text1"))->IndentLeftTw(), 150.0);

        // The binding survives an emptied document: the update then finds no
        // items and changes nothing.
        doc.ResetItems();
        // After ResetItems the window is still bound, so the update does not throw.
        doc.FormPrint_Update(form.get());
        QCOMPARE(doc.ItemCount(), 0);
    }

    void toPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
        PdfPrinterBackend pdfBackend(pdf);
        // While this override is alive, PrintDoc writes to the PDF file instead of the recording
        // printer.
        PrinterBackendOverride use(&pdfBackend);

        auto form = window("frmTeszt", 6000, 3000);
        auto *frame1 = put<QGroupBox>(form.get(), "Frame1", 1200, 600, 4500, 2000);
        put<QLabel>(frame1, "Label1", 300, 300, 3000, 300)->setText(QStringLiteral("Páciens"));
        auto *check = put<QCheckBox>(form.get(), "Check1", 150, 150, 3000, 300);
        check->setText(QStringLiteral("Kész"));
        check->setChecked(true);

        qcPrinter doc;
        doc.ResetItems();
        // Scale mode 6 puts the margins in millimetres; 10 mm is 567 twips.
        doc.setScaleMode(6);
        doc.setMarginLeft(10);
        doc.setMarginRight(10);
        doc.setMarginTop(10);
        doc.setMarginBottom(20);
        Call call;
        call.placement = 1;
        call.run(doc, form.get());
        doc.PrintDoc(1, 1);
        QCOMPARE(pdfBackend.jobs(), 1);

        QProcess p;
        // pdftotext with -bbox prints each word with its box in points, which the pattern below
        // reads into a map of text to top-left corner.
        p.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        static const QRegularExpression re(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
        QHash<QString, QPointF> at;
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // A word appearing twice keeps its last position.
            at.insert(m.captured(3), QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()));
        }
        QVERIFY2(at.contains(QStringLiteral("Páciens")), qPrintable(html));
        // The tick glyph must come through as a real character, not as an unmapped code.
        QVERIFY2(at.contains(QString(QChar(0x2611))), qPrintable(html));
        QVERIFY(at.contains(QStringLiteral("Kész")));
        // Centred on A4 (11906 twips, margins 567): offset (10772 - 6000) / 2.
        const double offset = (11906 - 2 * 567.0 - 6000) / 2;
        // Label1 sits at 1200 + 300 = 1500 from the window's left, and twips become points by
        // dividing by 20; one point of error is allowed.
        QVERIFY(std::abs(at.value(QStringLiteral("Páciens")).x() - (567 + offset + 1500) / 20) < 1.0);
        // Top is the margin plus 600 + 300 for the frame and label; centring moves only the
        // horizontal position.
        QVERIFY(std::abs(at.value(QStringLiteral("Páciens")).y() - (567 + 900) / 20.0) < 1.0);
        QVERIFY(std::abs(at.value(QString(QChar(0x2611))).x() - (567 + offset + 150) / 20) < 1.0);
        // The caption follows the glyph after the two blanks, so it begins more than 10 points to
        // its right.
        QVERIFY(at.value(QStringLiteral("Kész")).x() > at.value(QString(QChar(0x2611))).x() + 10);
    }
};

int main(int argc, char **argv)
{
    // Widgets cannot be created without a QApplication, so one must exist before the test object
    // runs.
    QApplication app(argc, argv);
    TestPrintForm t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_printform.moc"
