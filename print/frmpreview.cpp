/*
 * Shows a qcPrinter document one page at a time in a dialog. Preview_Display renders the requested
 * page once into m_normal, a full-size image at twice the screen's resolution. ShowZoomedPage
 * scales that image into picDoc for the current zoom, sizes the view and sets up the scroll bars,
 * which then move picHold inside picShow. The window loads on its first showing and renders on its
 * first activation. After that it renders again only when it is reactivated after being left.
 * qcPrinter::Preview runs the dialog modally and keeps its position, size and state in the
 * document's Preview fields between runs.
 */
#include "print/frmpreview.h"

#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "print/document.h"
#include "print/frmprint.h"
#include "print/markup.h"
#include "print/printer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

namespace lum::print {

using lum::screen::pixelsToTwipsX;
using lum::screen::pixelsToTwipsY;
using lum::screen::setGeometryTwips;
using lum::screen::twipsToPixelsX;
using lum::screen::twipsToPixelsY;

namespace {
// Holds the runner used for the print dialog; while it is empty, printClicked falls back to
// exec().
frmPreview::DialogRunner &dialogRunner()
{
    static frmPreview::DialogRunner runner;
    return runner;
}

// Scroll bar values count this unit, so a value v moves the page by v × 14.4 twips; for example,
// 100 moves it 1440 twips, which is one inch.
constexpr double kScrollUnit = 14.4; // a hundredth of an inch, in twips
// Height of the button strip in twips; the view area starts below it, and a window no taller than
// this gets no view layout.
constexpr int kStripHeight = 600;

// The rendering is kept at twice the screen's resolution so that zooming in
// stays sharp.
double renderDpi()
{
    const QScreen *s = QGuiApplication::primaryScreen();
    // With no screen this falls back to 96 dpi, which gives a 192-dpi rendering.
    return 2 * (s ? s->logicalDotsPerInchX() : 96.0);
}

// The page picture of the last preview window closed, for the next one: a
// page at twice the screen's resolution is some 14 MB, and fresh memory of
// that size costs the system more to hand out than drawing the page.
QImage &spareCanvas()
{
    // The destructor swaps its picture in here, and Preview_Display takes it back only when its
    // size and format match the page it needs.
    static QImage spare;
    return spare;
}

} // namespace

void frmPreview::setDialogRunner(DialogRunner runner) { dialogRunner() = std::move(runner); }

frmPreview::frmPreview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Nyomtatás előnézet"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);

    lum::ui::FormBuilder b(this);
    picControl = b.make<QWidget>(QStringLiteral("picControl"), {0, 0, 7575, 495});
    // The strip's places are measured for an 8-point face: in the desktop's
    // wider default face "Nézet:" and "Következő" would not fit them.
    picControl->setFont(lum::ui::formFont(QStringLiteral("Arial"), 8));
    const lum::ui::FormBuilder strip = b.in(picControl);
    lblView = strip.label(QStringLiteral("lblView"), QStringLiteral("Nézet:"), {60, 90, 540, 255});
    cboZoom = strip.combo(QStringLiteral("cboZoom"), {600, 60, 1815, 315}, true);
    // NoInsert, together with the filter on the line edit that handles Return in zoomTyped, keeps
    // typed zooms out of the list.
    cboZoom->setInsertPolicy(QComboBox::NoInsert);
    cboZoom->lineEdit()->installEventFilter(this);
    cmdPrevious = strip.button(QStringLiteral("cmdPrevious"), QStringLiteral("Előző"), {2460, 60, 975, 315});
    cmdNext = strip.button(QStringLiteral("cmdNext"), QStringLiteral("Következő"), {3450, 60, 975, 315});
    picPages = strip.make<QFrame>(QStringLiteral("picPages"), {4440, 60, 1215, 315});
    picPages->setFrameShape(QFrame::StyledPanel);
    lblStatus = b.in(picPages).label(QStringLiteral("lblStatus"), QStringLiteral("Oldal:"), {30, 15, 1150, 255});
    cmdPrint = strip.button(QStringLiteral("cmdPrint"), QStringLiteral("Nyomtat ..."), {5670, 60, 1035, 315});
    cmdClose = strip.button(QStringLiteral("cmdClose"), QStringLiteral("Bezár"), {6720, 60, 855, 315});
    // With autoDefault off these buttons never become the dialog's default button, which QDialog
    // presses on Return.
    for (QPushButton *button : {cmdPrevious, cmdNext, cmdPrint, cmdClose}) {
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoDefault(false);
    }

    // The view area and its parts are placed by layoutScrollArea().
    picScroll = b.make<QWidget>(QStringLiteral("picScroll"), {});
    const lum::ui::FormBuilder view = b.in(picScroll);
    vsPreview = view.place(new QScrollBar(Qt::Vertical), QStringLiteral("vsPreview"), {});
    hsPreview = view.place(new QScrollBar(Qt::Horizontal), QStringLiteral("hsPreview"), {});
    vsPreview->setFocusPolicy(Qt::NoFocus); // the focus goes to the view area
    hsPreview->setFocusPolicy(Qt::NoFocus);
    picShow = view.make<QWidget>(QStringLiteral("picShow"), {});
    picHold = b.in(picShow).make<QWidget>(QStringLiteral("picHold"), {});
    picHold->setAutoFillBackground(true);
    // The 240 margin on each side of the page matches the + 480 that ShowZoomedPage adds to the
    // holder's size; picDoc stays hidden until the first activation has rendered a page.
    picDoc = b.in(picHold).label(QStringLiteral("picDoc"), QString(), {240, 240, 0, 0});
    picDoc->hide();
    vsPreview->hide();
    hsPreview->hide();

    // Preview_Status disables Next on the last page and Previous on the first, which keeps
    // m_currentPage within 1 to m_pageCount.
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        ++m_currentPage;
        Preview_Display(m_currentPage);
    });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] {
        --m_currentPage;
        Preview_Display(m_currentPage);
    });
    connect(cmdPrint, &QPushButton::clicked, this, &frmPreview::printClicked);
    connect(cmdClose, &QPushButton::clicked, this, &frmPreview::closeClicked);
    connect(cboZoom, &QComboBox::activated, this, &frmPreview::zoomChosen);
    // ShowZoomedPage sets m_busy while it resets the bars, so resetting them does not move the
    // holder it has just placed; otherwise the holder moves up by the value's distance, so v = 50
    // moves it 720 twips.
    connect(vsPreview, &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_busy)
            picHold->move(picHold->x(), -twipsToPixelsY(int(std::lround(v * kScrollUnit))));
    });
    connect(hsPreview, &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_busy)
            picHold->move(-twipsToPixelsX(int(std::lround(v * kScrollUnit))), picHold->y());
    });

    resize(twipsToPixelsX(11160), twipsToPixelsY(8535));
}

frmPreview::~frmPreview()
{
    // Hands the page picture on to the next window instead of freeing it; whatever the spare held
    // before leaves with this window.
    if (!m_normal.isNull())
        std::swap(spareCanvas(), m_normal);
}

// The item data give the zoom: 100, 75 or 50 are percentages, while 0 fits the whole page and -1
// fits the whole width, as ShowZoomedPage reads them.
void frmPreview::load()
{
    m_loaded = true;
    m_zoom = 100;
    m_busy = true;
    cboZoom->clear();
    cboZoom->addItem(QStringLiteral("100 %"), 100);
    cboZoom->addItem(QStringLiteral("75 %"), 75);
    cboZoom->addItem(QStringLiteral("50 %"), 50);
    cboZoom->addItem(QStringLiteral("Teljes oldal"), 0);
    cboZoom->addItem(QStringLiteral("Teljes szélesség"), -1);
    cboZoom->setCurrentIndex(0);
    m_busy = false;
    m_zoom = 100;
    m_currentPage = 1;
    // Without a document the count is 1, so both paging buttons stay disabled.
    m_pageCount = m_document ? m_document->Pages() : 1;
    layoutScrollArea();
}

void frmPreview::activate()
{
    m_activated = true;
    Preview_Display(m_currentPage);
}

// load runs before the base showing so the view is laid out when the window appears, and the first
// render follows the showing.
void frmPreview::showEvent(QShowEvent *event)
{
    if (!m_loaded)
        load();
    QDialog::showEvent(event);
    if (!m_activated)
        activate();
}

bool frmPreview::event(QEvent *event)
{
    // Coming back to the window (after the print dialog, for instance) shows
    // the page the status names; coming back from another program keeps the
    // page where it was scrolled to. The activation that follows the showing
    // is the one the showing already rendered for: a year's list would draw
    // its first page twice before the user sees it.
    if (event->type() == QEvent::WindowDeactivate)
        m_pageCurrent = false;
    if (lum::ui::isActivation(this, event) && m_loaded && m_activated && isVisible() && !m_pageCurrent)
        Preview_Display(m_currentPage);
    return QDialog::event(event);
}

// Converts the page size from twips to pixels as twips / 1440 × dpi; for example, 11906 twips at
// 192 dpi gives 1587 pixels. Without a document the previous picture stays, and only the status
// and the layout are refreshed.
void frmPreview::Preview_Display(int page)
{
    BusyCursor wait;
    picDoc->hide();
    if (m_document) {
        Printer &printer = Printer::instance();
        const double dpi = renderDpi();
        m_normalW = printer.pageWidth();
        m_normalH = printer.pageHeight();
        // The picture of the last page is drawn over when the size is the same.
        const QSize size(std::max(1, int(std::lround(m_normalW / 1440.0 * dpi))),
                         std::max(1, int(std::lround(m_normalH / 1440.0 * dpi))));
        // A picture with the wrong size or format is replaced, first by the spare if it fits, else
        // by a new one.
        if (m_normal.size() != size || m_normal.format() != QImage::Format_RGB32) {
            QImage &spare = spareCanvas();
            if (spare.size() == size && spare.format() == QImage::Format_RGB32)
                std::swap(m_normal, spare);
            else
                m_normal = QImage(size, QImage::Format_RGB32);
        }
        // QImage reports its resolution to painters from these values, so point sizes drawn on it
        // come out at the render resolution; 192 dpi gives about 7559 dots per metre.
        m_normal.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        m_normal.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        // A reused picture still holds the previous page, so it is cleared to white first.
        m_normal.fill(Qt::white);
        QPainter painter(&m_normal);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        PainterSurface surface(&printer.metrics(), &painter, false);
        m_document->RenderPreviewPage(surface, page);
    }
    m_pageCurrent = true;
    Preview_Status();
    ShowZoomedPage();
}

void frmPreview::Preview_Status()
{
    cmdPrevious->setEnabled(m_currentPage > 1);
    cmdNext->setEnabled(m_currentPage < m_pageCount);
    lblStatus->setText(QStringLiteral("Oldal: %1 / %2").arg(m_currentPage).arg(m_pageCount));
    lblStatus->show();
}

// Zoom 0 fits the height and -1 the width, each less a 240-twip margin on both sides; any other
// value is a percentage. Each scroll bar that becomes needed takes its room from the other
// direction, so the loop repeats until a pass adds no bar. For example, a 10000 × 6000 view
// showing an 11906 × 16838 page at 100 % overflows in width, gets a horizontal bar, then overflows
// in height, gets a vertical bar and narrows W to 9745; the next pass adds nothing.
void frmPreview::ShowZoomedPage()
{
    BusyCursor wait;
    double W = pixelsToTwipsX(picScroll->width());
    double H = pixelsToTwipsY(picScroll->height());
    const double hsH = pixelsToTwipsY(hsPreview->sizeHint().height());
    // Matches the 255-twip width that layoutScrollArea gives the vertical bar.
    const double vsW = 255;
    bool hBar = false, vBar = false;
    double DW = 0, DH = 0;
    // Before the first rendering the page size is 0, so 1 stands in as the divisor for the fit
    // ratios.
    const double nw = m_normalW > 0 ? m_normalW : 1, nh = m_normalH > 0 ? m_normalH : 1;
    for (;;) {
        double r;
        if (m_zoom == 0)
            r = (H - 480) / nh;
        else if (m_zoom == -1)
            r = (W - 480) / nw;
        else
            r = m_zoom / 100.0;
        DW = nw * r;
        DH = nh * r;
        bool added = false;
        if (!hBar && DW > W) {
            H -= hsH;
            hBar = true;
            added = true;
        }
        if (!vBar && DH > H) {
            W -= vsW;
            vBar = true;
            added = true;
        }
        if (!added)
            break;
    }
    m_hBar = hBar;
    m_vBar = vBar;
    m_shown = QSizeF(DW, DH);
    // Each bar is cut to the other's final extent, so the two bars leave the corner free.
    vsPreview->resize(vsPreview->width(), twipsToPixelsY(int(H)));
    hsPreview->resize(twipsToPixelsX(int(W)), hsPreview->height());
    setGeometryTwips(picShow, 0, 0, int(W), int(H));
    setGeometryTwips(picDoc, 240, 240, int(std::lround(DW)), int(std::lround(DH)));
    // Scaled again only for another rendering or size: the window's resizes
    // while it opens leave the page as it is.
    if (!m_normal.isNull() && DW > 0 && DH > 0
        && (m_normal.cacheKey() != m_scaledFrom || picDoc->size() != m_scaledSize)) {
        picDoc->setPixmap(
            QPixmap::fromImage(m_normal.scaled(picDoc->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        m_scaledFrom = m_normal.cacheKey();
        m_scaledSize = picDoc->size();
    }
    m_busy = true;
    setGeometryTwips(picHold, 0, 0, int(std::lround(DW + 480)), int(std::lround(DH + 480)));
    const double holdH = DH + 480, holdW = DW + 480;
    if (vBar) {
        vsPreview->show();
        vsPreview->setMinimum(0);
        // The range covers the holder's overflow plus one unit; for example, holdH 17318 with H
        // 5745 gives a maximum of 805 and a page step of 399.
        vsPreview->setMaximum(int(std::nearbyint((holdH - H) / kScrollUnit + 1)));
        vsPreview->setPageStep(int(std::nearbyint(H / kScrollUnit)));
        vsPreview->setSingleStep(14);
        vsPreview->setValue(0);
    } else {
        vsPreview->hide();
    }
    if (hBar) {
        hsPreview->show();
        hsPreview->setMinimum(0);
        hsPreview->setMaximum(int(std::nearbyint((holdW - W) / kScrollUnit + 1)));
        hsPreview->setPageStep(int(std::nearbyint(W / kScrollUnit)));
        hsPreview->setSingleStep(14);
        hsPreview->setValue(0);
    } else {
        hsPreview->hide();
    }
    m_busy = false;
    // Before activation nothing has been rendered for this window, so the page stays hidden.
    if (m_activated)
        picDoc->show();
}

void frmPreview::layoutScrollArea()
{
    const int innerH = pixelsToTwipsY(height());
    // Skipped while minimized or when the window is no taller than the strip, since the view would
    // get no height.
    if (isMinimized() || innerH <= kStripHeight)
        return;
    picScroll->setGeometry(0, twipsToPixelsY(kStripHeight), width(), height() - twipsToPixelsY(kStripHeight));
    const int vw = twipsToPixelsX(255);
    vsPreview->setGeometry(picScroll->width() - vw, 0, vw, picScroll->height());
    const int hh = hsPreview->sizeHint().height();
    hsPreview->setGeometry(0, picScroll->height() - hh, picScroll->width(), hh);
    ShowZoomedPage();
}

void frmPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Before load the zoom list and the page count are not set up, so a resize does not touch the
    // layout; load lays it out itself.
    if (m_loaded)
        layoutScrollArea();
}

void frmPreview::zoomChosen(int index)
{
    // Only the user's choice reaches here; a negative index or a busy window is ignored, and
    // choosing the zoom already in force does nothing.
    if (m_busy || index < 0)
        return;
    QCoreApplication::processEvents();
    const double v = cboZoom->itemData(index).toDouble();
    if (v != m_zoom) {
        m_zoom = v;
        ShowZoomedPage();
    }
}

bool frmPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboZoom->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            zoomTyped();
            return true; // the typed value is never added to the list
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmPreview::zoomTyped()
{
    // Typed values outside 0 < v ≤ 200 are refused, and the box then shows the selected entry's
    // text again, or the typed zoom in force when no entry is selected; 0 and -1, the fit modes,
    // can only be chosen from the list.
    const double v = leadingNumber(cboZoom->currentText());
    if (v <= 0 || v > 200) {
        if (cboZoom->currentIndex() >= 0)
            cboZoom->setEditText(cboZoom->itemText(cboZoom->currentIndex()));
        else
            cboZoom->setEditText(QString::number(m_zoom) + QStringLiteral(" %"));
        return;
    }
    // m_busy brackets the deselection so that no list handling treats it as a choice.
    m_busy = true;
    cboZoom->setCurrentIndex(-1); // a typed zoom selects no entry
    cboZoom->setEditText(QString::number(v) + QStringLiteral(" %"));
    m_busy = false;
    if (v != m_zoom) {
        m_zoom = v;
        ShowZoomedPage();
    }
}

void frmPreview::printClicked()
{
    // Without a document there is nothing to print, so the dialog is not shown.
    if (!m_document)
        return;
    frmPrint dialog(this);
    dialog.setPrintOptions(m_document->PrintOptions());
    dialog.setPageCurrent(m_currentPage);
    dialog.setPageMax(m_pageCount);
    // Tests install a runner that answers the dialog without blocking.
    if (dialogRunner())
        dialogRunner()(dialog);
    else
        dialog.exec();
    if (dialog.PrintDoc()) {
        lblStatus->setText(QStringLiteral("Nyomtatás..."));
        // repaint draws the label at once, before PrintDoc blocks the event loop.
        lblStatus->repaint();
        try {
            // Only PrintError is caught here; any other exception leaves the dialog to
            // qcPrinter::Preview's catch.
            m_document->PrintDoc(dialog.PageStart(), dialog.PageEnd(), dialog.Copies(), dialog.Collate(),
                                 dialog.PrinterNumber());
        } catch (const PrintError &e) {
            // The job was cancelled by PrintDoc; tell the user and carry on.
            Preview_Status();
            lum::ui::msgBox(QStringLiteral("Nyomtatási hiba (%1): %2").arg(e.number).arg(e.description),
                            int(lum::ui::OkOnly) | int(lum::ui::Critical), QString(), this);
        }
        Preview_Status();
    }
    // The current page is rendered again whether or not anything was printed.
    Preview_Display(m_currentPage);
}

void frmPreview::closeClicked()
{
    // With the document cleared, any later Preview_Display only refreshes the status and layout.
    m_document = nullptr;
    hide();
    done(QDialog::Rejected);
}

// Escape and other rejects go through the same path as the Close button.
void frmPreview::reject() { closeClicked(); }

void frmPreview::closeEvent(QCloseEvent *event)
{
    // Only the program unloads the window: the close box hides it.
    event->ignore();
    // The event is ignored so the dialog object survives; done still ends the modal exec.
    hide();
    done(QDialog::Rejected);
}

// ---------------------------------------------------------------- qcPrinter::Preview

void qcPrinter::Preview()
{
    // PreviewState is -1 before the first preview, 0 for a normal window, 1 for minimized and 2
    // for maximized. Only a normal window saves its geometry, in twips, for the next run, and any
    // exception is swallowed.
    try {
        frmPreview window(QApplication::activeWindow());
        window.setDocument(this);
        if (PreviewState == -1) {
            const QScreen *s = QGuiApplication::primaryScreen();
            const QRect area = s ? s->geometry() : QRect(0, 0, 1024, 768);
            // The first preview opens at 100 % wide enough for the page's whole
            // width (with the vertical scroll bar and a margin each side), as far
            // as the screen allows, so the right edge of the page is not cut.
            const QRect free = s ? s->availableGeometry() : area;
            // For example, a page 11906 twips wide needs 11906 + 255 for the vertical bar + 480
            // for the margins = 12641 twips, cut to the available width less 240.
            const int pageFit = int(std::lround(Printer::instance().pageWidth())) + 255 + 480;
            const int widest = pixelsToTwipsX(free.width()) - 240;
            if (window.width() < twipsToPixelsX(std::min(pageFit, widest)))
                window.resize(twipsToPixelsX(std::min(pageFit, widest)), window.height());
            const int sw = pixelsToTwipsX(area.width()), sh = pixelsToTwipsY(area.height());
            const int ww = pixelsToTwipsX(window.width()), wh = pixelsToTwipsY(window.height());
            // The window is centred on the whole screen geometry, which falls back to 1024 × 768
            // pixels when there is no screen.
            const int left = (sw - ww) / 2, top = (sh - wh) / 2;
            window.move(twipsToPixelsX(left), twipsToPixelsY(top));
            PreviewWidth = ww;
            PreviewLeft = left;
            PreviewTop = top;
            PreviewHeight = wh;
        } else {
            window.setGeometry(twipsToPixelsX(int(PreviewLeft)), twipsToPixelsY(int(PreviewTop)),
                               twipsToPixelsX(int(PreviewWidth)), twipsToPixelsY(int(PreviewHeight)));
            if (PreviewState == 2)
                window.setWindowState(window.windowState() | Qt::WindowMaximized);
        }
        window.setDocument(this);
        window.exec();
        const Qt::WindowStates st = window.windowState();
        PreviewState = (st & Qt::WindowMinimized) ? 1 : (st & Qt::WindowMaximized) ? 2 : 0;
        if (PreviewState == 0) {
            PreviewWidth = pixelsToTwipsX(window.width());
            PreviewLeft = pixelsToTwipsX(window.geometry().x());
            PreviewTop = pixelsToTwipsY(window.geometry().y());
            PreviewHeight = pixelsToTwipsY(window.height());
        }
    } catch (...) {
        // The preview reports nothing to its caller.
    }
}

} // namespace lum::print
