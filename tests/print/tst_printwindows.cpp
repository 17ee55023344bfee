// The print dialog and the preview window, driven on the offscreen platform
// without ever blocking: the dialog is loaded and clicked without exec(), the
// preview's print dialog is run by a scripted runner, and the modal Preview()
// is closed by a timer.
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "print/document.h"
#include "print/frmpreview.h"
#include "print/frmprint.h"
#include "print/printer.h"
#include "tests/support/recordingprinter.h"
#include "tests/support/textfit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <memory>

using namespace lum::print;

namespace {
// One text item per page, each item after the first starting a new page through setNewPage(1). So
// pages = 3 gives the three pages the preview reports as "1 / 3". Header 4 prints "P" followed by
// the page number.
void compose(qcPrinter &doc, int pages)
{
    doc.ResetItems();
    doc.setScaleMode(6);
    doc.Header(4)->setText(QStringLiteral("P#pagenumber#"));
    doc.SetHeader(4, true);
    for (int p = 0; p < pages; ++p)
        doc.AddText(QStringLiteral("oldal %1").arg(p + 1), QStringLiteral("Arial"), 12)->setNewPage(p > 0 ? 1 : 0);
}

void pressEnter(QWidget *w)
{
    // Return in the zoom box's line edit commits the typed value, as a user would.
    QTest::keyClick(w, Qt::Key_Return);
}
} // namespace

class TestPrintWindows : public QObject, private lum::test::RecordingPrinter {
    Q_OBJECT

private slots:
    void init() { startRecording(); }
    // The dialog runner is static, so it is cleared here. Otherwise a runner set by one test would
    // drive the next test's print dialog.
    void cleanup()
    {
        frmPreview::setDialogRunner({});
        stopRecording();
    }

    // ------------------------------------------------------------ frmPrint
    void dialogLayout_data()
    {
        // options is a bit mask. Bit 1 shows the printer frame and bit 2 makes the copies field
        // count. The expected tops and heights are in twips, and copiesTop is -1 when there is no
        // copies frame.
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("optionsTop");
        QTest::addColumn<int>("copiesTop");
        QTest::addColumn<int>("buttonsTop");
        QTest::addColumn<int>("height");
        // With only pages shown (options 0), the buttons move up to 1575 and the inner height
        // drops to 2010.
        QTest::newRow("all") << 3 << 855 << 2430 << 3765 << 4200;
        QTest::newRow("pages only") << 0 << 0 << -1 << 1575 << 2010;
    }
    void dialogLayout()
    {
        QFETCH(int, options);
        QFETCH(int, optionsTop);
        QFETCH(int, copiesTop);
        QFETCH(int, buttonsTop);
        QFETCH(int, height);
        frmPrint d;
        d.setPrintOptions(options);
        // Page current and page max are set before load(), so the "2 / 5" label is filled in from
        // them.
        d.setPageCurrent(2);
        d.setPageMax(5);
        d.load();
        QCOMPARE(d.frameTopTw(d.fraOptions), optionsTop);
        QCOMPARE(d.frameTopTw(d.fraCopies), copiesTop);
        QCOMPARE(d.frameTopTw(d.cmdPrint), buttonsTop);
        QCOMPARE(d.innerHeightTw(), height);
        QCOMPARE(d.fraPrinter->isHidden(), !(options & 1));
        QCOMPARE(d.lblPages->text(), QStringLiteral("2 / 5"));
        d.txtCopies->setText(QStringLiteral("4"));
        d.cmdPrint->click();
        QVERIFY(d.PrintDoc());
        // With bit 2 clear, the typed 4 is ignored and Copies() stays at 1.
        QCOMPARE(d.Copies(), options & 2 ? 4 : 1);
    }

    void dialogPrinterList()
    {
        // The second test printer is made the default, so the combo box opens on index 1.
        backend->setDefault(1);
        frmPrint d;
        d.load();
        QCOMPARE(d.cboPrinter->count(), 2);
        QCOMPARE(d.cboPrinter->itemText(0), QStringLiteral("Test1 on LPT1"));
        QCOMPARE(d.cboPrinter->itemText(1), QStringLiteral("Test2 on USB001"));
        QCOMPARE(d.cboPrinter->currentIndex(), 1);
        QCOMPARE(d.PrinterNumber(), 1);
        d.cboPrinter->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's
        // choice would send it.
        emit d.cboPrinter->activated(0);
        QCOMPARE(d.PrinterNumber(), 0);
    }

    void dialogPageChoices()
    {
        frmPrint d;
        d.setPageCurrent(3);
        d.setPageMax(5);
        d.load();
        // On page 3 of 5 the current-page option starts checked. The range fields still show 1 to
        // 5, yet printing gives page 3 only.
        QVERIFY(d.optPrint[0]->isChecked());
        QCOMPARE(d.txtStart->text(), QStringLiteral("1"));
        QCOMPARE(d.txtEnd->text(), QStringLiteral("5"));
        d.cmdPrint->click();
        QCOMPARE(d.PageStart(), 3);
        QCOMPARE(d.PageEnd(), 3);

        frmPrint all;
        all.setPageCurrent(3);
        all.setPageMax(5);
        all.load();
        all.optPrint[1]->click();
        all.cmdPrint->click();
        QCOMPARE(all.PageStart(), 1);
        QCOMPARE(all.PageEnd(), 5);

        // Entering a range field chooses the range and resets it.
        frmPrint r;
        r.setPageCurrent(3);
        r.setPageMax(5);
        r.load();
        // The dialog is shown so that the focus change is delivered. processEvents below lets
        // focusing txtStart switch to the range option and reset the fields to 1 and 5.
        r.show();
        r.optPrint[0]->click();
        QCOMPARE(r.txtStart->text(), QStringLiteral("3"));
        r.txtStart->setFocus();
        QApplication::processEvents();
        QVERIFY(r.optPrint[2]->isChecked());
        QCOMPARE(r.txtStart->text(), QStringLiteral("1"));
        QCOMPARE(r.txtEnd->text(), QStringLiteral("5"));
        r.hide();
    }

    void dialogOnePage()
    {
        frmPrint d;
        d.setPageCurrent(1);
        d.setPageMax(1);
        d.load();
        QVERIFY(!d.optPrint[1]->isEnabled());
        QVERIFY(!d.optPrint[2]->isEnabled());
        QVERIFY(!d.txtStart->isEnabled());
        QVERIFY(!d.txtEnd->isEnabled());
        d.cmdPrint->click();
        QCOMPARE(d.PageStart(), 1);
        QCOMPARE(d.PageEnd(), 1);
    }

    void dialogRange_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("3 to 2") << "3" << "2" << false << 0 << 0;
        QTest::newRow("0 to 5") << "0" << "5" << false << 0 << 0;
        QTest::newRow("empty") << "" << "5" << false << 0 << 0;
        QTest::newRow("empty end") << "2"
                                   << "" << false << 0 << 0;
        // Decimals are accepted: 2.5 to 3.5 gives pages 2 to 4. "4abc" reads as 4.
        QTest::newRow("2.5 and 3.5") << "2.5" << "3.5" << true << 2 << 4;
        QTest::newRow("letters after") << "4abc" << "4" << true << 4 << 4;
        // An end beyond the last page is cut to 5, and a negative start is raised to 1. A range
        // lying wholly beyond the pages is an error.
        QTest::newRow("end past the pages") << "2" << "9" << true << 2 << 5;
        QTest::newRow("negative start") << "-3" << "2" << true << 1 << 2;
        QTest::newRow("all past the pages") << "7" << "9" << false << 0 << 0;
        QTest::newRow("beyond 16 bits") << "1" << "99999999" << true << 1 << 5;
    }
    void dialogRange()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, valid);
        QFETCH(int, from);
        QFETCH(int, to);
        // The script collects the messages the dialog shows, so an invalid range is checked
        // without a blocking box.
        lum::ui::Script script;
        frmPrint d;
        d.setPageCurrent(1);
        d.setPageMax(5);
        d.load();
        // The window is shown and made active so that, after an error, focus can really move into
        // a range field and its text be selected.
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.optPrint[2]->click();
        d.txtStart->setText(start);
        d.txtEnd->setText(end);
        d.cmdPrint->click();
        // Lets the queued focus and selection changes take effect before they are checked.
        QCoreApplication::processEvents();
        QCOMPARE(d.PrintDoc(), valid);
        if (valid) {
            QVERIFY(script.shown().isEmpty());
            QCOMPARE(d.PageStart(), from);
            QCOMPARE(d.PageEnd(), to);
        } else {
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.last().text, QStringLiteral("Please enter a valid page range."));
            QCOMPARE(script.last().title, QStringLiteral("Range Error"));
            QCOMPARE(script.last().style, 0);
            QCOMPARE(d.txtStart->text(), start); // the fields stay as typed
            // The focus is in a range field with its text selected, so the range is typed over.
            auto *focused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(focused == d.txtStart || focused == d.txtEnd);
            QCOMPARE(focused->selectedText(), focused->text());
            // With a usable start and an end that reads as 0, the end field gets the focus. For
            // example, "empty end" has start "2" and end "", so focus lands in txtEnd.
            if (!start.trimmed().isEmpty() && start.toInt() != 0 && end.toInt() == 0)
                QCOMPARE(focused, d.txtEnd);
        }
    }

    void dialogCopiesAndCancel()
    {
        frmPrint d;
        d.setPageMax(3);
        d.load();
        d.txtCopies->setText(QStringLiteral("100000"));
        d.chkCollate->setChecked(false);
        d.cmdPrint->click();
        // 100000 copies is cut to 999.
        QCOMPARE(d.Copies(), 999);
        QVERIFY(!d.Collate());

        frmPrint c;
        c.setPageMax(3);
        c.load();
        c.cmdCancel->click();
        // Cancel leaves PrintDoc() false.
        QVERIFY(!c.PrintDoc());
    }

    // ------------------------------------------------------------ frmPreview
    void previewPaging()
    {
        qcPrinter doc;
        compose(doc, 3);
        frmPreview w;
        w.setDocument(&doc);
        w.show();
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Oldal: 1 / 3"));
        QVERIFY(!w.cmdPrevious->isEnabled());
        QVERIFY(w.cmdNext->isEnabled());
        QVERIFY(!w.picDoc->isHidden());
        // The page was drawn: some dark pixels on the white sheet.
        const QImage img = w.renderedPage().convertToFormat(QImage::Format_Grayscale8);
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++dark;
        QVERIFY(dark > 10);
        // Two clicks on Next reach page 3 of 3, where Next turns off and Previous turns on.
        w.cmdNext->click();
        w.cmdNext->click();
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Oldal: 3 / 3"));
        QVERIFY(!w.cmdNext->isEnabled());
        QVERIFY(w.cmdPrevious->isEnabled());
        w.hide();

        // With a single page, both paging buttons stay disabled.
        qcPrinter one;
        compose(one, 1);
        frmPreview w1;
        w1.setDocument(&one);
        w1.show();
        QCOMPARE(w1.lblStatus->text(), QStringLiteral("Oldal: 1 / 1"));
        QVERIFY(!w1.cmdNext->isEnabled());
        QVERIFY(!w1.cmdPrevious->isEnabled());
        w1.hide();
    }

    // Every caption of the two windows is shown whole in the place the
    // window gives it, with a long page status too.
    void captionsFitTheirPlaces()
    {
        frmPrint d;
        // Page 120 of 999 makes a long status text, so the captions are checked at their widest.
        d.setPageCurrent(120);
        d.setPageMax(999);
        d.load();
        d.show();
        // cutTexts lists the captions that do not fit their place. On failure they are joined with
        // ';'.
        QVERIFY2(lum::test::cutTexts(&d).isEmpty(), qPrintable(lum::test::cutTexts(&d).join(u';')));
        d.hide();

        qcPrinter doc;
        compose(doc, 2);
        frmPreview w;
        w.setDocument(&doc);
        w.show();
        QVERIFY2(lum::test::cutTexts(&w).isEmpty(), qPrintable(lum::test::cutTexts(&w).join(u';')));
        w.hide();
    }

    void previewZoom()
    {
        qcPrinter doc;
        compose(doc, 2);
        frmPreview w;
        w.setDocument(&doc);
        w.show();
        QCOMPARE(w.zoom(), 100.0);
        QCOMPARE(w.cboZoom->currentText(), QStringLiteral("100 %"));

        QLineEdit *edit = w.cboZoom->lineEdit();
        auto typeZoom = [&](const QString &text) {
            edit->setText(text);
            pressEnter(edit);
        };
        typeZoom(QStringLiteral("150"));
        QCOMPARE(w.zoom(), 150.0);
        QCOMPARE(w.cboZoom->currentText(), QStringLiteral("150 %"));
        QCOMPARE(w.cboZoom->count(), 5); // a typed value is not added
        // At 150 % the shown width is 1.5 × 12000 twips, the page width at 100 %.
        QVERIFY(std::abs(w.shownSizeTw().width() - 1.5 * 12000) < 1e-6);
        typeZoom(QStringLiteral("200"));
        QCOMPARE(w.zoom(), 200.0);
        // Typed values that are not whole, above the allowed range, zero, negative or not numbers
        // all leave the zoom at 200. The box then shows "200 %" again.
        for (const QString &bad : {QStringLiteral("200.5"), QStringLiteral("250"), QStringLiteral("0"),
                                   QStringLiteral("-5"), QStringLiteral("abc")}) {
            typeZoom(bad);
            QCOMPARE(w.zoom(), 200.0);
            QCOMPARE(w.cboZoom->currentText(), QStringLiteral("200 %"));
        }

        // Whole page: the page height fills the view less 480 twips.
        w.cboZoom->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, so the signal is sent by hand. Entry 3 is whole
        // page, reported as zoom 0.
        emit w.cboZoom->activated(3);
        QCOMPARE(w.zoom(), 0.0);
        // The view height in twips, less the horizontal bar's height when that bar is shown. The
        // page is fitted 480 twips short of it.
        const double viewH = lum::screen::pixelsToTwipsY(w.picScroll->height())
            - (w.horizontalBar() ? lum::screen::pixelsToTwipsY(w.hsPreview->sizeHint().height()) : 0);
        QVERIFY(std::abs(w.shownSizeTw().height() - (viewH - 480)) < 1e-6);
        QVERIFY(!w.verticalBar());

        // Whole width.
        w.cboZoom->setCurrentIndex(4);
        // Entry 4 is whole width, reported as zoom -1. The page width is the view width less 255
        // twips, less a further 480.
        emit w.cboZoom->activated(4);
        QCOMPARE(w.zoom(), -1.0);
        QVERIFY(w.verticalBar()); // a portrait page at full width is taller than the view
        const double viewW = lum::screen::pixelsToTwipsX(w.picScroll->width()) - 255;
        QVERIFY(std::abs(w.shownSizeTw().width() - (viewW - 480)) < 1e-6);
        // Switching to whole width puts the vertical scroll back at the top.
        QCOMPARE(w.vsPreview->value(), 0);
        w.hide();
    }

    void previewPrints()
    {
        qcPrinter doc;
        compose(doc, 3);
        frmPreview w;
        w.setDocument(&doc);
        w.show();
        w.cmdNext->click();
        // Runs in place of the modal dialog. It checks that the dialog opens on the preview's page
        // 2 of 3, then chooses all pages and two copies.
        frmPreview::setDialogRunner([](frmPrint &d) {
            d.load();
            QCOMPARE(d.lblPages->text(), QStringLiteral("2 / 3"));
            d.optPrint[1]->click();
            d.txtCopies->setText(QStringLiteral("2"));
            d.cmdPrint->click();
        });
        w.cmdPrint->click();
        QCOMPARE(backend->jobs().size(), 1);
        // Three pages printed twice end six pages in one job, and the preview stays on page 2.
        QCOMPARE(backend->jobs().last().surface->pagesEnded(), 6);
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Oldal: 2 / 3"));

        // A cancelled dialog prints nothing.
        frmPreview::setDialogRunner([](frmPrint &d) {
            d.load();
            d.cmdCancel->click();
        });
        w.cmdPrint->click();
        // The cancelled dialog adds no job: the count is still 1.
        QCOMPARE(backend->jobs().size(), 1);
        w.hide();
    }

    void previewShowsAPrinterError()
    {
        qcPrinter doc;
        compose(doc, 3);
        frmPreview w;
        w.setDocument(&doc);
        w.show();
        frmPreview::setDialogRunner([](frmPrint &d) {
            d.load();
            d.optPrint[1]->click();
            d.cmdPrint->click();
        });
        // The recording backend fails after one page, so the print stops with an error partway
        // through.
        backend->failAfterPages(1);
        lum::ui::Script script;
        w.cmdPrint->click();
        // Exactly one message is shown, with the critical icon. The job is marked aborted, and no
        // override cursor is left behind.
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.last().text.contains(QStringLiteral("482")));
        QCOMPARE(script.last().icon(), int(lum::ui::Critical));
        QVERIFY(backend->jobs().last().aborted);
        QCOMPARE(w.lblStatus->text(), QStringLiteral("Oldal: 1 / 3"));
        QVERIFY(!QGuiApplication::overrideCursor());
        w.hide();
    }

    // The first preview opens at 100 % showing the page's whole width: no
    // horizontal scroll bar, unless the screen is narrower than the page (the
    // window then spans the screen).
    void previewOpensShowingTheWholePageWidth()
    {
        qcPrinter doc;
        compose(doc, 1);
        double zoom = 0;
        bool wholeWidth = false;
        // Fires while Preview() runs its modal loop. It reads the open window's zoom and whether
        // the page fits its width: either no horizontal bar, or the window within 40 pixels of the
        // screen width.
        QTimer::singleShot(50, [&] {
            auto *w = qobject_cast<frmPreview *>(QApplication::activeModalWidget());
            if (!w)
                return;
            zoom = w->zoom();
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            wholeWidth = !w->hsPreview->isVisible() || w->frameGeometry().width() >= screen.width() - 40;
            w->cmdClose->click(); // closed whatever was seen, so that Preview returns
        });
        doc.Preview();
        QCOMPARE(zoom, 100.0);
        QVERIFY(wholeWidth);
    }

    void previewIsModalAndRemembersItsPlace()
    {
        qcPrinter doc;
        compose(doc, 2);
        // -1 before the first preview. After a close with the Close button it is 0, and the
        // window's place is kept in twips.
        QCOMPARE(doc.PreviewState, -1);
        QRect firstGeometry;
        QTimer::singleShot(50, [&] {
            auto *w = qobject_cast<frmPreview *>(QApplication::activeModalWidget());
            QVERIFY(w);
            QCOMPARE(w->lblStatus->text(), QStringLiteral("Oldal: 1 / 2"));
            w->move(w->x() + 40, w->y() + 30);
            firstGeometry = w->geometry();
            w->cmdClose->click();
        });
        doc.Preview(); // returns when closed
        QCOMPARE(doc.PreviewState, 0);
        QVERIFY(doc.PreviewWidth > 0);
        // PreviewLeft is kept in twips and is compared with the moved window's x converted the
        // same way.
        QCOMPARE(int(doc.PreviewLeft), lum::screen::pixelsToTwipsX(firstGeometry.x()));

        QRect second;
        QTimer::singleShot(50, [&] {
            auto *w = qobject_cast<frmPreview *>(QApplication::activeModalWidget());
            QVERIFY(w);
            second = w->geometry();
            // Maximising and then closing through the close box leaves PreviewState at 2. The next
            // Preview() opens maximised.
            w->setWindowState(Qt::WindowMaximized);
            w->close(); // the close box hides the window
        });
        doc.Preview();
        QCOMPARE(second.topLeft(), firstGeometry.topLeft());
        QCOMPARE(doc.PreviewState, 2);

        bool maximised = false;
        QTimer::singleShot(50, [&] {
            auto *w = qobject_cast<frmPreview *>(QApplication::activeModalWidget());
            QVERIFY(w);
            maximised = w->windowState() & Qt::WindowMaximized;
            // Escape closes the third preview, so the last Preview() call returns.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        doc.Preview();
        QVERIFY(maximised);
    }
};

int main(int argc, char **argv)
{
    // The QApplication must exist before any widget is made.
    QApplication app(argc, argv);
    TestPrintWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_printwindows.moc"
