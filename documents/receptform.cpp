/*
 * Builds the window where a prescription header is checked before printing. A drawn picture of the
 * blank is stretched into a label, and overBlank places the fields over the picture's boxes so
 * they sit where the printed text will go. openPrescription creates the window, fills it from the
 * header, ties it to the entry window and shows it. Each activation reloads the prescription
 * offsets. The print button asks for confirmation, hands fields() to Recept_Nyom and closes the
 * window whatever the result; closing re-enables the entry window.
 */
#include "documents/receptform.h"

#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "sheet/lumad.h"
#include "sheet/lumad_links.h"
#include "shell/childwindows.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace lum::documents {

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The blank's picture: 815 x 1626 pixels at 200 dots per inch, that is
// 5868 x 11707 twips of the real blank, shown stretched to 5220 x 7980 twips.
constexpr int kPictureWidthPx = 815;
constexpr int kPictureHeightPx = 1626;
// 1440 twips per inch at 200 dots per inch gives 7.2 twips per pixel, and 815 x 7.2 = 5868.
constexpr double kPictureTwipsPerPixel = 1440.0 / 200.0;
constexpr int kBlankWidthTw = 5868;
constexpr int kBlankHeightTw = 11707;
constexpr int kImageLeftTw = 120;
constexpr int kImageTopTw = 120;
constexpr int kImageWidthTw = 5220;
constexpr int kImageHeightTw = 7980;
// A field's text stands a little below its top edge: the field starts this
// much above the place where the blank's text starts.
constexpr int kFieldRaiseTw = 40;
constexpr int kFieldHeightTw = lum::ui::kLineHeightTwips;
constexpr int kButtonWidthTw = 1500;
constexpr int kButtonHeightTw = 405;
// The button row sits 120 twips under the image: 120 + 7980 + 120 = 8220. The frame is 5460 wide
// and 8220 + 405 + 120 = 8745 high.
constexpr int kButtonTopTw = kImageTopTw + kImageHeightTw + 120;
constexpr int kFrameWidthTw = kImageLeftTw + kImageWidthTw + 120;
constexpr int kFrameHeightTw = kButtonTopTw + kButtonHeightTw + 120;
// The window is the frame and a margin: 100 twips wider, 250 twips higher.
constexpr int kWindowExtraWidthTw = 100;
constexpr int kWindowExtraHeightTw = 250;

// The window's place (twips) of a field that lies on the blank's box whose
// text starts at (x, y) twips of the real blank.
lum::ui::Twips overBlank(int x, int y, int width)
{
    // This uses integer arithmetic, multiplying before dividing. For RNev's box at (500, 2200): x
    // = 120 + 2610000 / 5868 = 120 + 444 = 564, and y = 120 + 17556000 / 11707 - 40 = 120 + 1499 -
    // 40 = 1579.
    return {kImageLeftTw + x * kImageWidthTw / kBlankWidthTw,
            kImageTopTw + y * kImageHeightTw / kBlankHeightTw - kFieldRaiseTw, width, kFieldHeightTw};
}

// Draws the pre-printed blank: its boxes and their printed captions, at the
// blank's own places (twips), so the fields over the picture meet the boxes
// the header is printed into.
QPixmap blankPicture()
{
    // The picture is drawn at its own pixel size, and the label stretches it to the image area.
    QPixmap picture(kPictureWidthPx, kPictureHeightPx);
    picture.fill(QColor(238, 248, 240));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const auto px = [](double twips) { return twips / kPictureTwipsPerPixel; };
    const QColor ink(40, 110, 70);
    const auto rect = [&](double x, double y, double w, double h) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(px(x), px(y), px(w), px(h)));
    };
    const auto caption = [&](double x, double y, const QString &text, int pixelSize, bool bold = false) {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(pixelSize);
        f.setBold(bold);
        p.setFont(f);
        p.setPen(ink);
        // drawText places the baseline at the point, so adding the pixel size puts the caption's
        // top near the given y.
        p.drawText(QPointF(px(x), px(y) + pixelSize), text);
    };
    const auto line = [&](double x1, double y1, double x2, double y2, Qt::PenStyle style = Qt::SolidLine) {
        p.setPen(QPen(ink, 2, style));
        p.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
    };
    p.setPen(QPen(ink, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(px(60), px(60), px(kBlankWidthTw - 120), px(kBlankHeightTw - 120)));

    caption(150, 420, u("Vényazonosító:"), 26, true);
    rect(1850, 330, 3800, 480);
    const char *titles[] = {"Ált.", "HM.", "Köz.", "Üz.", "Eü.", "Eü.t.", "Telj."};
    // Seven boxes stand side by side, each 700 twips wide and 800 twips apart.
    for (int i = 0; i < 7; ++i) {
        rect(150 + i * 800, 1050, 700, 430);
        caption(200 + i * 800, 1120, u(titles[i]), 24);
    }
    // The captions stand in the narrow gaps between the rows of fields.
    caption(3250, 1760, u("Születési idő"), 22);
    rect(3230, 1950, 2470, 400);
    caption(150, 2230, u("Név:"), 22);
    line(480, 2480, 3000, 2480);
    line(180, 2900, 3000, 2900);
    caption(3150, 2370, u("ENY"), 22);
    rect(3100, 2580, 2600, 340);
    caption(150, 3150, u("EU"), 22);
    rect(550, 3080, 5150, 340);
    caption(150, 3440, u("TAJ szám"), 22);
    rect(100, 3680, 1900, 340);
    caption(2200, 3440, u("BNO"), 22);
    rect(2150, 3680, 1150, 340);
    caption(3400, 3440, u("Kelt"), 22);
    rect(3350, 3680, 2350, 340);
    caption(150, 4250, u("Rp."), 60, true);
    // The dotted lines fall at 5000, 5550, ... 7750. That makes six lines, because 8300 passes
    // 8200.
    for (int y = 5000; y <= 8200; y += 550)
        line(150, y, 5700, y, Qt::DotLine);
    caption(3500, 8650, u("Orvos"), 22);
    line(3450, 9200, 5700, 9200);
    caption(3450, 9260, u("az orvos aláírása, bélyegzője"), 20);
    line(60, 9900, kBlankWidthTw - 60, 9900);
    caption(150, 10000, u("A gyógyszertár tölti ki"), 22, true);
    rect(150, 10350, 5550, 1150);
    return picture;
}

} // namespace

ReceptForm::ReceptForm(lum::sheet::lumad *entry, QWidget *parent) : QWidget(parent, Qt::Window), m_entry(entry)
{
    setObjectName(QStringLiteral("ReceptForm"));
    setWindowTitle(u("Recept(fejelés) kiállítása"));
    // The window is deleted when it closes, so the pointer openPrescription returns is only valid
    // until then.
    setAttribute(Qt::WA_DeleteOnClose);
    lum::ui::FormBuilder b(this);
    ReceptFrame = b.raisedPanel(QStringLiteral("ReceptFrame"), {0, 0, kFrameWidthTw, kFrameHeightTw});
    lum::ui::FormBuilder f = b.in(ReceptFrame);
    Image1 = f.make<QLabel>(QStringLiteral("Image1"), {kImageLeftTw, kImageTopTw, kImageWidthTw, kImageHeightTw});
    Image1->setPixmap(blankPicture());
    Image1->setScaledContents(true);

    // the labels show the picture through them
    const auto overLabel = [&f](const char *name, lum::ui::Twips at) {
        return f.label(QString::fromLatin1(name), QString(), at);
    };
    VenyAzonosito = f.edit(QStringLiteral("VenyAzonosito"), overBlank(1900, 350, 2600), 16);
    // Name, birth date and address are labels: they are shown and printed but cannot be edited
    // here.
    RSzuletesiIdo = overLabel("RSzuletesiIdo", overBlank(3300, 2000, 2250));
    RNev = overLabel("RNev", overBlank(500, 2200, 2350));
    RCime = overLabel("RCime", overBlank(200, 2600, 2450));
    // fields() reads these two through maskText, which keeps the mask's "-" in the printed text.
    ENy_1 = f.masked(QStringLiteral("ENy_1"), QStringLiteral("&&-&&&&&&"), overBlank(3150, 2600, 1500));
    EU_1 = f.masked(QStringLiteral("EU_1"), QStringLiteral("&&&-&&&&&&&&&&&&&-&&&"), overBlank(600, 3100, 2900));
    RTajSzam = f.edit(QStringLiteral("RTajSzam"), overBlank(150, 3700, 1500));
    BNO_1 = f.edit(QStringLiteral("BNO_1"), overBlank(2200, 3700, 950), 5);
    RDatum = f.edit(QStringLiteral("RDatum"), overBlank(3400, 3700, 1400));
    RGyOrvos = f.edit(QStringLiteral("RGyOrvos"), overBlank(3500, 8900, 1950));
    RMegsem =
        f.button(QStringLiteral("RMegsem"), u("Kilép"), {kImageLeftTw, kButtonTopTw, kButtonWidthTw, kButtonHeightTw});
    RKesz = f.button(QStringLiteral("RKesz"), u("Nyomtat (fejel)"),
                     {kImageLeftTw + kImageWidthTw - kButtonWidthTw, kButtonTopTw, kButtonWidthTw, kButtonHeightTw});
    // These two hidden fields take values from fill() but are not part of fields(), so they are
    // never printed.
    Naploszam = f.edit(QStringLiteral("Naploszam"), {kImageLeftTw, kButtonTopTw, 1000, kFieldHeightTw}, 8);
    Rmenny2 = f.edit(QStringLiteral("Rmenny2"), {kImageLeftTw, kButtonTopTw, 1000, kFieldHeightTw});
    Naploszam->hide();
    Rmenny2->hide();

    // the fields first, then the buttons
    const QList<QWidget *> order{VenyAzonosito, RTajSzam, RDatum, RGyOrvos, BNO_1, EU_1, ENy_1, RMegsem, RKesz};
    // Chains each widget to the next: the seven fields, then Kilép, then Nyomtat.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // These are the first seven entries of the order, the fields without the two buttons.
    for (QWidget *field : order.mid(0, 7))
        lum::ui::applyFocusStyle(field);
    // Enter and Down go on to the next field of the tab order, Up back to the previous.
    lum::ui::setFieldKeys(VenyAzonosito,
                          {lum::ui::focusTo(RTajSzam), lum::ui::focusTo(RTajSzam), lum::ui::focusTo(RKesz), {}});

    connect(RKesz, &QPushButton::clicked, this, [this] { RKesz_Click(); });
    connect(RMegsem, &QPushButton::clicked, this, [this] { RMegsem_Click(); });
    // 5460 + 100 by 8745 + 250 gives a window of 5560 x 8995 twips.
    lum::screen::resizeTwips(this, kFrameWidthTw + kWindowExtraWidthTw, kFrameHeightTw + kWindowExtraHeightTw);
}

void ReceptForm::fill(const lum::sheet::PrescriptionHeader &h)
{
    RNev->setText(h.RNev);
    RCime->setText(h.RCime);
    RSzuletesiIdo->setText(h.RSzuletesiIdo);
    // ENy_1, EU_1, VenyAzonosito and RGyOrvos are not filled from the header and are left to the
    // user.
    lum::ui::setTextWhole(RTajSzam, h.RTajSzam);
    lum::ui::setTextWhole(BNO_1, h.BNO_1);
    lum::ui::setTextWhole(Rmenny2, h.Rmenny2);
    lum::ui::setTextWhole(RDatum, h.RDatum);
    lum::ui::setTextWhole(Naploszam, h.Naploszam);
}

ReceptFields ReceptForm::fields() const
{
    return {RNev->text(),     RSzuletesiIdo->text(), RCime->text(),  ENy_1->maskText(), EU_1->maskText(),
            RTajSzam->text(), BNO_1->text(),         RDatum->text(), RGyOrvos->text()};
}

void ReceptForm::Form_Activate()
{
    // This runs at every activation, so offsets changed while another window had focus apply to
    // the next print from here.
    loadPrescriptionOffsets();
}

void ReceptForm::RKesz_Click()
{
    const int answer =
        lum::ui::msgBox(u("Valóban kinyomtassam a(z) ") + RNev->text() + u(" nevű betegnek a receptet ?"),
                        lum::ui::YesNo | lum::ui::Question, QString(), this);
    if (answer != lum::ui::Yes)
        return;
    // The result is not checked, because Recept_Nyom has already shown any refusal or failure. The
    // window closes in every case.
    Recept_Nyom(fields());
    close();
}

void ReceptForm::RMegsem_Click()
{
    close();
}

void ReceptForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (lum::ui::isActivation(this, event))
        Form_Activate();
}

void ReceptForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is centred on its first show only, so a later re-show keeps any position the user
    // gave it.
    if (!m_centred) {
        m_centred = true;
        lum::screen::centre(this);
    }
}

void ReceptForm::closeEvent(QCloseEvent *event)
{
    // m_entry may be null. Otherwise the entry window is enabled again however this window is
    // closed.
    if (m_entry)
        m_entry->setEnabled(true);
    QWidget::closeEvent(event);
}

ReceptForm *openPrescription(lum::sheet::lumad &entry, const lum::sheet::PrescriptionHeader &header)
{
    // Created without a parent; openFor ties it to the entry window.
    auto *w = new ReceptForm(&entry);
    w->fill(header);
    // Opened over the entry window, it stays above it and closes with it.
    lum::shell::openFor(w, &entry);
    w->show();
    return w;
}

} // namespace lum::documents
