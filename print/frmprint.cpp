/*
 * Builds the modal print dialog the preview opens. The caller sets the print options, the current
 * page and the page count, and load() runs on the first showing. load stacks the printer,
 * page-range and copies frames downwards in twips and fixes the window's size to them. Bit 1 of
 * the options shows the printer choice and bit 2 the copies frame; the page frame is always shown.
 * cmdPrintClick checks the chosen range, cuts it to the document's pages, clamps the copies and
 * accepts. The caller then reads PrintDoc, the range, the copies, the collation and the printer
 * number.
 */
#include "print/frmprint.h"

#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "print/markup.h"
#include "print/printer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

namespace lum::print {

using lum::screen::setGeometryTwips;

namespace {
// The dialog's width in twips; the frames span 120 to 4095 inside it.
constexpr int kInnerWidth = 4170;
constexpr int kMaxCopies = 999; // a typing slip must not print thousands of sheets
} // namespace

int frmPrint::wholeNumber(const QString &text)
{
    // Rounds to the nearest whole number with halves going to even (2.5 → 2, 3.5 → 4), then clamps
    // to a 16-bit range so that huge entries cannot overflow int.
    const double v = std::nearbyint(leadingNumber(text)); // halves to even
    return int(std::clamp(v, -32768.0, 32767.0));
}

frmPrint::frmPrint(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Nyomtató beállítás"));
    setModal(true);

    // The places are measured for an 8-point face; the desktop's wider
    // default face would cut "Oldaltartomány".
    setFont(lum::ui::formFont(QStringLiteral("Arial"), 8));
    // The frames are placed by load(), stacked by the print options.
    lum::ui::FormBuilder b(this);
    fraPrinter = b.frame(QStringLiteral("fraPrinter"), QStringLiteral("Nyomtató"), {120, 0, 3975, 735});
    const lum::ui::FormBuilder printer = b.in(fraPrinter);
    lblName = printer.label(QStringLiteral("lblName"), QStringLiteral("Név:"), {120, 270, 600, 255});
    cboPrinter = printer.combo(QStringLiteral("cboPrinter"), {720, 240, 3135, 315});

    fraOptions = b.frame(QStringLiteral("fraOptions"), QStringLiteral("Oldalak kiválasztása"), {120, 0, 3975, 1455});
    const lum::ui::FormBuilder options = b.in(fraOptions);
    const char *captions[3] = {"Aktuális oldal", "Minden oldal", "Oldaltartomány"};
    for (int i = 0; i < 3; ++i) {
        optPrint[i] = options.option(QStringLiteral("optPrint(%1)").arg(i), QString::fromUtf8(captions[i]),
                                     {120, 240 + 360 * i, 1750, 255});
        // Each option button passes its own index to optPrintClick.
        connect(optPrint[i], &QRadioButton::clicked, this, [this, i] { optPrintClick(i); });
    }
    optPrint[0]->setChecked(true);
    lblStatus = options.label(QStringLiteral("lblStatus"), QStringLiteral("Oldal:"), {1920, 300, 1000, 255});
    lblPages = options.label(QStringLiteral("lblPages"), QStringLiteral("0 / 0"), {3000, 300, 900, 255});
    lblStart = options.label(QStringLiteral("lblStart"), QStringLiteral("Kezdő:"), {1920, 660, 1000, 255});
    txtStart = options.edit(QStringLiteral("txtStart"), {3000, 630, 855, 315});
    lblEnd = options.label(QStringLiteral("lblEnd"), QStringLiteral("Vég:"), {1920, 1020, 1000, 255});
    txtEnd = options.edit(QStringLiteral("txtEnd"), {3000, 990, 855, 315});
    txtStart->installEventFilter(this);
    txtEnd->installEventFilter(this);

    fraCopies = b.frame(QStringLiteral("fraCopies"), QStringLiteral("Másolatok"), {120, 0, 3975, 1215});
    const lum::ui::FormBuilder copies = b.in(fraCopies);
    // A label holds the collation picture that drawCollatePicture paints.
    picCopies = copies.label(QStringLiteral("picCopies"), QString(), {120, 240, 2055, 855});
    txtCopies = copies.edit(QStringLiteral("txtCopies"), {2880, 240, 975, 315});
    txtCopies->setText(QStringLiteral("1"));
    chkCollate = copies.check(QStringLiteral("chkCollate"), QStringLiteral("Collate"), {2880, 840, 1000, 255});
    chkCollate->setChecked(true);
    connect(chkCollate, &QCheckBox::toggled, this, [this](bool on) {
        m_collate = on;
        drawCollatePicture();
    });

    cmdPrint = b.button(QStringLiteral("cmdPrint"), QStringLiteral("Nyomtatás"), {1830, 0, 1185, 315});
    cmdPrint->setFocusPolicy(Qt::StrongFocus);
    cmdPrint->setDefault(true);
    cmdPrint->setAutoDefault(true);
    cmdCancel = b.button(QStringLiteral("cmdCancel"), QStringLiteral("Mégse"), {3120, 0, 975, 315});
    cmdCancel->setFocusPolicy(Qt::StrongFocus);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrint::cmdPrintClick);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_printDoc = false;
        reject();
    });
    // Follows only the user's pick; the item data that fillPrinters sets are the printer's index
    // in Printer::printers().
    connect(cboPrinter, &QComboBox::activated, this, [this](int index) {
        if (!m_loading && index >= 0)
            m_printerNumber = cboPrinter->itemData(index).toInt();
    });
}

// Gives -1 for a frame load has not placed, such as a hidden one.
int frmPrint::frameTopTw(const QWidget *frame) const { return m_tops.value(frame, -1); }

void frmPrint::showEvent(QShowEvent *event)
{
    // Loading on the first showing lets the setters called before exec take effect.
    if (!m_loaded)
        load();
    QDialog::showEvent(event);
}

void frmPrint::load()
{
    m_loaded = true;
    m_loading = true;
    m_printDoc = false;
    // With both option bits set, the frames stack with 120-twip gaps: the printer frame at 0, the
    // pages at 855, the copies at 2430, the buttons at 3765, for a height of 4200.
    int y = 0;
    if (m_printOptions & 1) {
        fraPrinter->show();
        setGeometryTwips(fraPrinter, 120, 0, 3975, 735);
        m_tops[fraPrinter] = 0;
        y += 735 + 120;
        fillPrinters();
    } else {
        fraPrinter->hide();
    }
    optPrint[0]->setChecked(true);
    // A one-page document can be printed only as the current page.
    optPrint[1]->setEnabled(m_pageMax > 1);
    optPrint[2]->setEnabled(m_pageMax > 1);
    lblPages->setText(QStringLiteral("%1 / %2").arg(m_pageCurrent).arg(m_pageMax));
    setGeometryTwips(fraOptions, 120, y, 3975, 1455);
    m_tops[fraOptions] = y;
    y += 1455 + 120;
    txtStart->setEnabled(m_pageMax > 1);
    txtEnd->setEnabled(m_pageMax > 1);
    txtStart->setText(QStringLiteral("1"));
    txtEnd->setText(QString::number(m_pageMax));
    if (m_printOptions & 2) {
        fraCopies->show();
        m_collate = true;
        chkCollate->setChecked(true);
        drawCollatePicture();
        setGeometryTwips(fraCopies, 120, y, 3975, 1215);
        m_tops[fraCopies] = y;
        y += 1215 + 120;
    } else {
        fraCopies->hide();
    }
    setGeometryTwips(cmdPrint, 1830, y, 1185, 315);
    setGeometryTwips(cmdCancel, 3120, y, 975, 315);
    m_tops[cmdPrint] = y;
    y += 315 + 120;
    m_innerHeight = y;
    setFixedSize(lum::screen::twipsToPixelsX(kInnerWidth), lum::screen::twipsToPixelsY(y));
    m_loading = false;
}

// Lists each printer as its device name, "on" and its port, with a trailing colon dropped ("LPT1:"
// becomes "LPT1"). The entry matching the current printer by both device and port name is selected
// and becomes m_printerNumber.
void frmPrint::fillPrinters()
{
    cboPrinter->clear();
    Printer &printer = Printer::instance();
    const QList<PrinterEntry> list = printer.printers();
    const PrinterEntry current = printer.current();
    for (int i = 0; i < list.size(); ++i) {
        QString port = list.at(i).portName;
        if (port.endsWith(QLatin1Char(':')))
            port.chop(1);
        cboPrinter->addItem(list.at(i).deviceName + QStringLiteral(" on ") + port, i);
        if (list.at(i).deviceName == current.deviceName && list.at(i).portName == current.portName) {
            cboPrinter->setCurrentIndex(i);
            m_printerNumber = i;
        }
    }
    if (cboPrinter->count() > 0 && m_printerNumber >= 0 && cboPrinter->currentIndex() < 0)
        cboPrinter->setCurrentIndex(-1);
}

bool frmPrint::eventFilter(QObject *watched, QEvent *event)
{
    // The range fields are read-only unless the range option is on, so focusing one switches to
    // that option first.
    if (event->type() == QEvent::FocusIn && (watched == txtStart || watched == txtEnd) && !optPrint[2]->isChecked()) {
        optPrint[2]->setChecked(true);
        optPrintClick(2);
    }
    return QDialog::eventFilter(watched, event);
}

void frmPrint::optPrintClick(int index)
{
    // The current-page option fills both fields with the current page; the other two fill them
    // with 1 to the page count.
    txtStart->setReadOnly(index != 2);
    txtEnd->setReadOnly(index != 2);
    if (index == 0) {
        txtStart->setText(QString::number(m_pageCurrent));
        txtEnd->setText(QString::number(m_pageCurrent));
    } else {
        txtStart->setText(QStringLiteral("1"));
        txtEnd->setText(QString::number(m_pageMax));
    }
}

void frmPrint::cmdPrintClick()
{
    int s = wholeNumber(txtStart->text());
    int e = wholeNumber(txtEnd->text());
    bool valid = false;
    if (optPrint[0]->isChecked()) {
        valid = true;
        m_pageStart = m_pageEnd = m_pageCurrent;
    } else if (optPrint[1]->isChecked()) {
        valid = true;
        m_pageStart = 1;
        m_pageEnd = m_pageMax;
    } else if (optPrint[2]->isChecked()) {
        // A zero in either field or a start past the end is refused. The range is then cut to the
        // pages: with 5 pages, 3..9 becomes 3..5 and -2..3 becomes 1..3, while 7..9 becomes 7..5
        // and is refused.
        valid = !(s == 0 || e == 0 || s > e);
        // Only the document's pages can be printed: the range is cut to them
        // (printing past the end would feed empty sheets).
        if (valid) {
            s = std::max(s, 1);
            e = std::min(e, std::max(1, m_pageMax));
            valid = s <= e;
        }
        m_pageStart = s;
        m_pageEnd = e;
    }
    // Without the copies frame the count is 1; otherwise 0 or a negative count gives 1, and
    // anything above 999 gives 999.
    m_copies = (m_printOptions & 2) ? std::clamp(wholeNumber(txtCopies->text()), 1, kMaxCopies) : 1;
    if (valid) {
        m_printDoc = true;
        accept();
    } else {
        // The range is typed again from the value at fault: an empty end, else its start.
        QLineEdit *field = wholeNumber(txtStart->text()) != 0 && wholeNumber(txtEnd->text()) == 0 ? txtEnd : txtStart;
        lum::ui::refuseAt(field, QStringLiteral("Please enter a valid page range."), lum::ui::OkOnly,
                          QStringLiteral("Range Error"));
        // The dialog stays open for another try.
        m_printDoc = false;
    }
}

// Draws six numbered sheets. When collated, they form two fanned sets ordered 3, 2, 1; when not,
// they form pairs of the same page, 3 3, 2 2, 1 1. Each number sits at the sheet's bottom right,
// 60 twips in from its right edge.
void frmPrint::drawCollatePicture()
{
    using lum::screen::twipsToPixelsX;
    using lum::screen::twipsToPixelsY;
    QPixmap pix(twipsToPixelsX(2055), twipsToPixelsY(855));
    pix.fill(palette().color(QPalette::Window));
    QPainter p(&pix);
    QFont f = p.font();
    f.setPointSizeF(8);
    p.setFont(f);
    auto sheet = [&](int x, int y, int page) {
        const QRect r(twipsToPixelsX(x), twipsToPixelsY(y), twipsToPixelsX(300), twipsToPixelsY(420));
        p.fillRect(r, Qt::white);
        p.setPen(Qt::black);
        p.drawRect(r);
        const QRect text(r.left(), r.top(), r.width() - twipsToPixelsX(60), r.height());
        p.drawText(text, Qt::AlignRight | Qt::AlignBottom, QString::number(page));
    };
    if (m_collate) {
        const int xs[6] = {1400, 1250, 1100, 550, 400, 250};
        const int ys[6] = {0, 210, 420, 0, 210, 420};
        const int pages[6] = {3, 2, 1, 3, 2, 1};
        for (int i = 0; i < 6; ++i)
            sheet(xs[i], ys[i], pages[i]);
    } else {
        const int xs[6] = {1400, 1250, 900, 750, 400, 250};
        const int ys[6] = {105, 315, 105, 315, 105, 315};
        const int pages[6] = {3, 3, 2, 2, 1, 1};
        for (int i = 0; i < 6; ++i)
            sheet(xs[i], ys[i], pages[i]);
    }
    p.end();
    picCopies->setPixmap(pix);
}

} // namespace lum::print
