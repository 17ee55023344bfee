/*
 * Builds the statistics window: three hidden frames of fields, with a mode in the hidden Label1
 * choosing which frame's button composes a list. Each button checks its fields, then runAndPreview
 * gathers every field through fields(), runs runReport into the window's single document with a
 * progress callback, counts the pages and hands the document to previewer(). m_running is shared
 * by all handlers: it blocks a second run, closing the window and the field resets of
 * Form_Activate while a list is built. In the first frame the fields open in order: Command2
 * enables the dates, and a valid interval in MaskEdBox2_Check enables the unit codes. m_checking
 * keeps a check's own message box from starting another check through the focus-out filter.
 */
#include "statistics/statisztform.h"

#include "data/progress.h"
#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/maskededit.h"
#include "platform/screen.h"
#include "print/document.h"
#include "shell/childwindows.h"
#include "shell/longrun.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShowEvent>

namespace lum::statistics {
namespace {

// The captions of the eleven SSCheck1 boxes, in box order; the constructor reads index 0 to 10, so
// the list must keep at least eleven entries.
const QStringList kCategoryCaptions = {
    QStringLiteral("biztosított járóbeteg (01)"),
    QStringLiteral("menekült járóbeteg (02)"),
    QStringLiteral("államközi szerződés alapján ellátott járóbeteg (03)"),
    QStringLiteral("nem biztosított járóbeteg (04)"),
    QStringLiteral("menedékes járóbeteg (05)"),
    QStringLiteral("fekvőbeteg (06)"),
    QStringLiteral("költségvetésből támogatott ellátás (09)"),
    QStringLiteral("befogadott külföldi állampolgár (0A)"),
    QStringLiteral("menekült, menedékes státuszt kérelmező (0D)"),
    QStringLiteral("elszámoláson alapuló nemzetközi szerződés alapján (0E)"),
    QStringLiteral("magyar bizt. alapján kórházi fekvőbeteg részére (61)"),
};

// Whether the mode has a list and the frame runs it.
bool runsInFrame(int mode, StatFrame frame)
{
    // A mode with no list gives false. StatMode gives 0 for empty or non-numeric text, so the
    // handlers then run nothing.
    const StatListEntry *list = statListOf(mode);
    return list && list->frame == frame;
}

QProgressBar *progressBar(const ui::FormBuilder &b, const QString &name, ui::Twips at)
{
    // The bar's range is set by showProgress on its first use in a run.
    auto *bar = b.make<QProgressBar>(name, at);
    bar->setTextVisible(false);
    bar->setValue(0);
    return bar;
}

ui::MaskedEdit *masked(const ui::FormBuilder &b, const QString &name, const QString &mask, ui::Twips at)
{
    // The cursor starts at the first mask position, so typing fills the mask from its start.
    auto *m = b.place(new ui::MaskedEdit(mask), name, at);
    m->setCursorPosition(0);
    return m;
}

QLabel *heading(const ui::FormBuilder &b, const QString &name, const QString &text, ui::Twips at)
{
    QLabel *l = b.label(name, text, at, Qt::AlignCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    return l;
}

QLabel *title(const ui::FormBuilder &b, const QString &name, ui::Twips at)
{
    // Starts empty, bold and two points larger than the default font.
    QLabel *l = b.label(name, QString(), at, Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    l->setFont(f);
    return l;
}

} // namespace

// A function-local static returned by reference, so a test can assign it before a run. The default
// of 40 ms lets events run at most about 25 times a second.
int &statisztForm::eventsEveryMs()
{
    static int every = 40;
    return every;
}

// Assignable through the returned reference; by default it opens the print preview of the
// document.
std::function<void(print::qcPrinter &)> &statisztForm::previewer()
{
    static std::function<void(print::qcPrinter &)> show = [](print::qcPrinter &doc) { doc.Preview(); };
    return show;
}

statisztForm::statisztForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("statisztForm"));
    setWindowTitle(QStringLiteral("Statisztikák készítése"));
    ui::FormBuilder b(this);
    // The hidden label holds the mode as text; StatMode and Form_Activate read it.
    Label1 = b.label(QStringLiteral("Label1"), QString(), {0, 0, 300, 200});
    Label1->hide();

    // ---- first frame
    betnaploFrame = b.frame(QStringLiteral("betnaploFrame"), QStringLiteral("Betegforgalmi lista készítése"), {120, 120, 11000, 5900});
    // A builder bound to the frame: the rectangles below are in twips, relative to the frame.
    const ui::FormBuilder f1 = b.in(betnaploFrame);
    SSPanel1 = heading(f1, QStringLiteral("SSPanel1"), QStringLiteral("[    Mely betegekről kéri a listát?    ]"), {120, 300, 5770, 300});
    // Box i sits at y = 680 + i*330, so box 10 is at 3980 and ends at 4280, just above SSCheck2 at
    // 4380.
    for (int i = 0; i < 11; ++i)
        SSCheck1[size_t(i)] = f1.check(QStringLiteral("SSCheck1(%1)").arg(i), kCategoryCaptions[i], {240, 680 + i * 330, 5650, 300});
    SSCheck2 = f1.check(QStringLiteral("SSCheck2"), QStringLiteral("Összes térítési kategória"), {240, 4380, 5200, 300});
    Command2 = f1.button(QStringLiteral("Command2"), QStringLiteral("Tovább     >>"), {240, 4850, 1900, 450});
    SSPanel4 = heading(f1, QStringLiteral("SSPanel4"), QStringLiteral("[    Időszak    ]"), {6000, 300, 4800, 300});
    MaskEdBox1 = masked(f1, QStringLiteral("MaskEdBox1"), QStringLiteral("####.##.##."), {6000, 720, 1400, 330});
    SSPanel2 = f1.label(QStringLiteral("SSPanel2"), QStringLiteral("- tól"), {7450, 720, 700, 330});
    MaskEdBox2 = masked(f1, QStringLiteral("MaskEdBox2"), QStringLiteral("####.##.##."), {8150, 720, 1400, 330});
    SSPanel3 = f1.label(QStringLiteral("SSPanel3"), QStringLiteral("- ig"), {9600, 720, 700, 330});
    SSPanel6 = heading(f1, QStringLiteral("SSPanel6"), QStringLiteral("[    Mely munkahelyekre kér listát?    ]"), {6000, 1300, 4800, 300});
    Text1 = f1.edit(QStringLiteral("Text1"), {6000, 1720, 1400, 330}, 9);
    SSPanel5 = f1.label(QStringLiteral("SSPanel5"), QStringLiteral("-"), {7450, 1720, 300, 330}, Qt::AlignCenter);
    Text2 = f1.edit(QStringLiteral("Text2"), {7800, 1720, 1400, 330}, 9);
    Command4 = f1.button(QStringLiteral("Command4"), QStringLiteral("Feldolgozás"), {6000, 2400, 2000, 450});
    Label4 = title(f1, QStringLiteral("Label4"), {6000, 3150, 4800, 400});
    SSPanel8 = f1.label(QStringLiteral("SSPanel8"), QString(), {6000, 3700, 4800, 330});
    SSPanel8->setFrameShape(QFrame::Panel);
    SSPanel8->setFrameShadow(QFrame::Sunken);
    ProgressBar1 = progressBar(f1, QStringLiteral("ProgressBar1"), {6000, 4200, 4800, 300});
    // These fields stay disabled until Command2 enables the dates and a valid interval enables the
    // unit codes.
    for (QWidget *w : {static_cast<QWidget *>(MaskEdBox1), static_cast<QWidget *>(MaskEdBox2), static_cast<QWidget *>(Text1),
                       static_cast<QWidget *>(Text2)})
        w->setEnabled(false);
    betnaploFrame->hide();

    // ---- second frame
    haviosszFrame = b.frame(QStringLiteral("haviosszFrame"), QString(), {3390, 330, 4800, 5400});
    const ui::FormBuilder f2 = b.in(haviosszFrame);
    Label3 = title(f2, QStringLiteral("Label3"), {120, 200, 4560, 560});
    Label3->setWordWrap(true);
    SSPanel9 = heading(f2, QStringLiteral("SSPanel9"), QStringLiteral("[    Időszak    ]"), {120, 800, 4560, 300});
    SSPanel17 = f2.label(QStringLiteral("SSPanel17"), QStringLiteral("Év,hó:"), {120, 1170, 700, 330});
    MaskEdBox3 = masked(f2, QStringLiteral("MaskEdBox3"), QStringLiteral("####.##"), {850, 1170, 1000, 330});
    SSPanel13 = f2.label(QStringLiteral("SSPanel13"), QStringLiteral("- tól"), {1900, 1170, 600, 330});
    MaskEdBox4 = masked(f2, QStringLiteral("MaskEdBox4"), QStringLiteral("####.##"), {2550, 1170, 1000, 330});
    SSPanel12 = f2.label(QStringLiteral("SSPanel12"), QStringLiteral("- ig"), {3600, 1170, 600, 330});
    SSPanel10 = heading(f2, QStringLiteral("SSPanel10"), QStringLiteral("[    Mely munkahelyekre kér listát?    ]"), {120, 1700, 4560, 300});
    SSPanel18 = f2.label(QStringLiteral("SSPanel18"), QStringLiteral("Kód:"), {120, 2070, 700, 330});
    Text3 = f2.edit(QStringLiteral("Text3"), {850, 2070, 1200, 330}, 9);
    SSPanel11 = f2.label(QStringLiteral("SSPanel11"), QStringLiteral("-"), {2100, 2070, 200, 330}, Qt::AlignCenter);
    Text4 = f2.edit(QStringLiteral("Text4"), {2350, 2070, 1200, 330}, 9);
    SSPanel14 = heading(f2, QStringLiteral("SSPanel14"), QStringLiteral("[    Térítési kategória    ]"), {120, 2600, 4560, 300});
    SSPanel15 = f2.label(QStringLiteral("SSPanel15"), QStringLiteral("Kód:"), {120, 2970, 700, 330});
    Text5 = f2.edit(QStringLiteral("Text5"), {850, 2970, 700, 330});
    SSPanel16 = f2.label(QStringLiteral("SSPanel16"), QString(), {1650, 2970, 3000, 330});
    SSOption4 = f2.make<QRadioButton>(QStringLiteral("SSOption4"), {120, 3450, 3000, 330});
    SSOption4->setText(QStringLiteral("Csak összesen sorok?"));
    Command5 = f2.button(QStringLiteral("Command5"), QStringLiteral("Feldolgozás"), {120, 3950, 2000, 450});
    ProgressBar2 = progressBar(f2, QStringLiteral("ProgressBar2"), {120, 4650, 4560, 300});
    haviosszFrame->hide();

    // ---- third frame
    egyeniFrame = b.frame(QStringLiteral("egyeniFrame"), QString(), {3240, 330, 5000, 4600});
    const ui::FormBuilder f3 = b.in(egyeniFrame);
    Label2 = title(f3, QStringLiteral("Label2"), {120, 200, 4760, 560});
    Label2->setWordWrap(true);
    SSPanel19 = heading(f3, QStringLiteral("SSPanel19"), QStringLiteral("[    Időszak    ]"), {120, 800, 4760, 300});
    SSPanel22 = f3.label(QStringLiteral("SSPanel22"), QStringLiteral("Év,hó:"), {120, 1170, 700, 330});
    MaskEdBox5 = masked(f3, QStringLiteral("MaskEdBox5"), QStringLiteral("####.##"), {850, 1170, 1000, 330});
    SSPanel21 = f3.label(QStringLiteral("SSPanel21"), QStringLiteral("- tól"), {1900, 1170, 600, 330});
    MaskEdBox6 = masked(f3, QStringLiteral("MaskEdBox6"), QStringLiteral("####.##"), {2550, 1170, 1000, 330});
    SSPanel20 = f3.label(QStringLiteral("SSPanel20"), QStringLiteral("- ig"), {3600, 1170, 600, 330});
    SSPanel23 = heading(f3, QStringLiteral("SSPanel23"), QStringLiteral("[    Mely munkahelyre kér listát?    ]"), {120, 1700, 4760, 300});
    SSPanel25 = f3.label(QStringLiteral("SSPanel25"), QStringLiteral("Kód:"), {120, 2070, 700, 330});
    Text6 = f3.edit(QStringLiteral("Text6"), {850, 2070, 1500, 330}, 9);
    osszMunkahely = f3.check(QStringLiteral("osszMunkahely"), QStringLiteral("Összes munkahely"), {2500, 2070, 2300, 330});
    osszMunkahely->hide();
    Command6 = f3.button(QStringLiteral("Command6"), QStringLiteral("Feldolgozás"), {120, 2700, 2000, 450});
    ProgressBar3 = progressBar(f3, QStringLiteral("ProgressBar3"), {120, 3400, 4760, 300});
    egyeniFrame->hide();

    // The window's size in twips; the frames' own rectangles are placed again on each activation.
    screen::resizeTwips(this, 11355, 6700);

    // ---- keys and handlers
    using ui::focusTo;
    // The first handler of each list is what Enter does (Enter in MaskEdBox2 runs the interval
    // check); the third moves back to the previous field.
    ui::setFieldKeys(MaskEdBox1, {focusTo(MaskEdBox2), focusTo(MaskEdBox2), {}, {}});
    // Enter here advances only through the check, which moves the focus to Text1 only when the
    // interval is valid.
    ui::setFieldKeys(MaskEdBox2, {[this] { MaskEdBox2_Check(); }, {}, focusTo(MaskEdBox1), {}});
    ui::setFieldKeys(Text1, {focusTo(Text2), focusTo(Text2), focusTo(MaskEdBox2), {}});
    // Enter in the last unit field runs the list, like the Feldolgozás button.
    ui::setFieldKeys(Text2, {[this] { Command4_Click(); }, {}, focusTo(Text1), {}});
    ui::setFieldKeys(MaskEdBox3, {focusTo(MaskEdBox4), focusTo(MaskEdBox4), {}, {}});
    ui::setFieldKeys(MaskEdBox4, {focusTo(Text3), focusTo(Text3), focusTo(MaskEdBox3), {}});
    ui::setFieldKeys(Text3, {focusTo(Text4), focusTo(Text4), focusTo(MaskEdBox4), {}});
    ui::setFieldKeys(Text4, {focusTo(Text5), focusTo(Text5), focusTo(Text3), {}});
    ui::setFieldKeys(Text5, {focusTo(SSOption4), focusTo(SSOption4), focusTo(Text4), {}});
    ui::setFieldKeys(MaskEdBox5, {focusTo(MaskEdBox6), focusTo(MaskEdBox6), {}, {}});
    ui::setFieldKeys(MaskEdBox6, {focusTo(Text6), focusTo(Text6), focusTo(MaskEdBox5), {}});
    ui::setFieldKeys(Text6, {[this] { Command6_Click(); }, {}, focusTo(MaskEdBox6), {}});
    // The filter runs the interval and category checks when these two fields lose the focus by any
    // other way than Enter.
    MaskEdBox2->installEventFilter(this);
    Text5->installEventFilter(this);

    connect(Command2, &QPushButton::clicked, this, &statisztForm::Command2_Click);
    connect(Command4, &QPushButton::clicked, this, &statisztForm::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &statisztForm::Command5_Click);
    connect(Command6, &QPushButton::clicked, this, &statisztForm::Command6_Click);
    connect(SSCheck2, &QCheckBox::clicked, this, &statisztForm::SSCheck2_Click);
}

statisztForm::~statisztForm() = default;

print::qcPrinter &statisztForm::StatNyomtDok()
{
    // Created on first use and kept for the window's lifetime, so every run of this window writes
    // into the same document.
    if (!m_doc)
        m_doc = std::make_unique<print::qcPrinter>();
    return *m_doc;
}

int statisztForm::StatMode() const
{
    // The trimmed label text as a number; empty or non-numeric text gives 0.
    return Label1->text().trimmed().toInt();
}

void statisztForm::changeEvent(QEvent *event)
{
    // During a run the pumped events may activate the window; skipping Form_Activate then keeps
    // the typed fields intact.
    if (ui::isActivation(this, event) && !m_running)
        Form_Activate();
    QWidget::changeEvent(event);
}

void statisztForm::showEvent(QShowEvent *event)
{
    // Opened (not restored from the task bar): the next activation starts the
    // fields afresh.
    if (!event->spontaneous())
        m_freshStart = true;
    QWidget::showEvent(event);
}

void statisztForm::closeEvent(QCloseEvent *event)
{
    // The list being built writes into this window's document: it finishes
    // first.
    if (m_running) {
        // An ignored close keeps the window and its document alive until the run ends.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool statisztForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving the window (another window, a menu) is not leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_checking) {
            if (watched == MaskEdBox2 && MaskEdBox2->isEnabled())
                MaskEdBox2_Check();
            else if (watched == Text5)
                Text5_LostFocus();
        }
    }
    // The event is passed on, not consumed, so the field still loses the focus normally.
    return QWidget::eventFilter(watched, event);
}

void statisztForm::Form_Activate()
{
    screen::setGeometryTwips(haviosszFrame, 3390, 330, 4800, 5400);
    screen::setGeometryTwips(egyeniFrame, 3240, 330, 5000, 4600);
    // Only a window just opened, or given another mode, starts with empty code
    // fields; coming back from a message box, the preview or another program
    // keeps what the user typed.
    const QString mode = Label1->text().trimmed();
    // A change counts only when both modes are known: first "2", later "6" clears the fields,
    // while an empty label neither clears them nor replaces the stored mode.
    const bool modeChanged = !mode.isEmpty() && !m_activatedMode.isEmpty() && mode != m_activatedMode;
    if (m_freshStart || modeChanged) {
        for (QLineEdit *t : {Text1, Text2, Text3, Text4, Text5, Text6})
            t->clear();
        SSPanel16->clear();
    }
    m_freshStart = false;
    if (!mode.isEmpty())
        m_activatedMode = mode;
}

void statisztForm::SSCheck2_Click()
{
    const bool tick = SSCheck2->isChecked();
    // Ticking or unticking the all-categories box sets each of the eleven boxes the same way.
    for (QCheckBox *box : SSCheck1)
        box->setChecked(tick);
}

void statisztForm::Command2_Click()
{
    if (m_running)
        return;
    std::array<bool, 11> boxes{};
    for (size_t i = 0; i < 11; ++i)
        boxes[i] = SSCheck1[i]->isChecked();
    // The list is kept for fields(); when it is empty, the date fields stay disabled and nothing
    // further opens.
    m_categories = selectedCategories(boxes, SSCheck2->isChecked());
    if (m_categories.isEmpty()) {
        ui::msgBox(QStringLiteral("Nincs kiválasztva térítési kategória!"), ui::Critical, QStringLiteral("Hiba"), this);
        return;
    }
    MaskEdBox1->setEnabled(true);
    MaskEdBox2->setEnabled(true);
    MaskEdBox1->setFocus();
}

void statisztForm::MaskEdBox2_Check()
{
    m_checking = true;
    // On a bad interval refuseAt puts the user back in MaskEdBox2 and the unit fields stay
    // disabled; otherwise they open and take the focus.
    if (!intervalValid(MaskEdBox1->maskText(), MaskEdBox2->maskText())) {
        ui::refuseAt(MaskEdBox2, QStringLiteral("Hibás dátumintervallum (ig>tól)!"), ui::Critical,
                     QStringLiteral("Hiba"));
    } else {
        Text1->setEnabled(true);
        Text2->setEnabled(true);
        Text1->setFocus();
    }
    m_checking = false;
}

void statisztForm::Text5_LostFocus()
{
    // A valid code enables Command5 again. After an invalid one, Yes returns the focus to Text5
    // and No disables Command5 until a valid code is left.
    if (categoryCodeValid(Text5->text())) {
        Command5->setEnabled(true);
        return;
    }
    m_checking = true;
    const int answer = ui::msgBox(QStringLiteral("Nem megfelelő Térítési kategória kód! Beír másikat?"), ui::YesNo | ui::Critical,
                                  QStringLiteral("Hiba"), this);
    if (answer == ui::Yes)
        ui::returnFocusTo(Text5);
    else
        Command5->setEnabled(false);
    m_checking = false;
}

RunFields statisztForm::fields() const
{
    RunFields f;
    // All three frames' fields are gathered on every run; the categories are those of the last
    // Command2.
    f.days = {m_categories, MaskEdBox1->maskText(), MaskEdBox2->maskText(), Text1->text(), Text2->text()};
    f.months = {MaskEdBox3->maskText(), MaskEdBox4->maskText(), Text3->text(), Text4->text(), Text5->text()};
    f.unit = {MaskEdBox5->maskText(), MaskEdBox6->maskText(), Text6->text(), osszMunkahely->isChecked()};
    return f;
}

void statisztForm::setRunning(bool running)
{
    // One run at a time: the buttons wait while a list is composed.
    m_running = running;
    // Clicks pass through the buttons but they are not disabled; keys can still press them, so
    // each handler also returns early while m_running is set.
    for (QPushButton *button : {Command2, Command4, Command5, Command6})
        button->setAttribute(Qt::WA_TransparentForMouseEvents, running);
}

void statisztForm::letEventsRun()
{
    // The window repaints while a list is built: events are let through at
    // the start and then a few times a second rather than after every row,
    // without the user's input, which may arrive inside a statement of the
    // selection's connection (see data/progress.h).
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= eventsEveryMs()) {
        data::runEventsAndRepaint();
        m_sinceEvents.start();
    }
}

void statisztForm::showProgress(QProgressBar *bar, int value)
{
    // Each bar gets the 0 to kBarSteps scale the first time it is used.
    if (bar->maximum() != kBarSteps)
        bar->setRange(0, kBarSteps);
    bar->setValue(qBound(0, value, kBarSteps));
    // QProgressBar repaints at once only when its fill grows by a chunk of
    // several pixels: a long list moved it a few times a second. Every pixel
    // the fill grows is shown.
    const int pixels = int(qint64(bar->width()) * bar->value() / kBarSteps);
    if (pixels != m_barPixels) {
        m_barPixels = pixels;
        bar->update();
    }
    // The list calls back from inside its long statements too (counting,
    // sorting before the first row), so the events run there as well; the
    // buttons take no second run meanwhile.
    letEventsRun();
}

bool statisztForm::runAndPreview(int mode, QProgressBar *bar)
{
    // The window stays open and takes no second run until the list has been
    // built and previewed: both work on this window's document. A close of
    // the main window waits for both as well.
    const shell::LongRun longRun;
    // The guard below clears m_running on every way out, including a returned false and an
    // exception thrown through this function.
    setRunning(true);
    const auto done = qScopeGuard([this] { setRunning(false); });
    m_sinceEvents.invalidate();
    m_barPixels = -1;
    // The list fills the bar up to kListShare; counting the pages of the
    // document the rest.
    const Progress progress = [this, bar](int value, int maximum) {
        showProgress(bar, maximum > 0 ? int(qint64(kListShare) * value / maximum) : 0);
    };
    const bool ok = runReport(mode, StatNyomtDok(), fields(), progress);
    // A failed list skips the page count and the preview.
    if (!ok)
        return false;
    // Callers checked the mode with runsInFrame first, so statListOf does not give null here. Only
    // the first frame has the status label.
    if (statListOf(mode)->frame == StatFrame::Days)
        SSPanel8->setText(QStringLiteral("Nyomtatási kép létrehozása..."));
    try {
        // A year's list has millions of lines: its pages are counted here,
        // with the window's events let through, before the preview opens.
        StatNyomtDok().CountPages([this, bar](int counted, int items) {
            // Page counting fills from kListShare up to kBarSteps: 3 of 10 pages gives 950 + 15 =
            // 965. qMax keeps zero items from dividing by zero.
            showProgress(bar, kListShare + int(qint64(kBarSteps - kListShare) * counted / qMax(1, items)));
        });
        showProgress(bar, kBarSteps);
        previewer()(StatNyomtDok());
    } catch (const print::PrintError &e) {
        // Only print::PrintError is caught: the ErrPrinter number gets its own message, and any
        // other number is appended to a general one.
        ui::msgBox(e.number == print::ErrPrinter
                       ? QStringLiteral("Nincs telepítve nyomtató, Ambuláns adatlap nem nyomtatható ki!")
                       : QStringLiteral("Hiba lépett fel a nyomtatás során!") + QString::number(e.number),
                   ui::Exclamation, QString(), this);
        return false;
    }
    return true;
}

void statisztForm::Command4_Click()
{
    if (m_running)
        return;
    // The checks run in order and the first empty field is refused, taking the focus; an unfilled
    // date mask reads as kEmptyDay.
    if (MaskEdBox1->maskText() == kEmptyDay)
        return ui::refuseAt(MaskEdBox1, QStringLiteral("Dátum: -tól kitöltése kötelező!"), ui::Critical);
    if (MaskEdBox2->maskText() == kEmptyDay)
        return ui::refuseAt(MaskEdBox2, QStringLiteral("Dátum: -ig kitöltése kötelező!"), ui::Critical);
    if (Text1->text().trimmed().isEmpty())
        return ui::refuseAt(Text1, QStringLiteral("Szakrendelő: -tól kitöltése kötelező!"), ui::Critical);
    if (Text2->text().trimmed().isEmpty())
        return ui::refuseAt(Text2, QStringLiteral("Szakrendelő: -ig kitöltése kötelező!"), ui::Critical);
    const int mode = StatMode();
    // A mode not run by this frame returns without closing the window.
    if (!runsInFrame(mode, StatFrame::Days))
        return;
    SSPanel8->setText(QStringLiteral("Feldolgozás..."));
    if (runAndPreview(mode, ProgressBar1))
        SSPanel8->setText(QStringLiteral("Lista kész!"));
    // The window closes after each run, whether it succeeded or not. By now the scope guard has
    // cleared m_running, so closeEvent lets the close through.
    close();
}

void statisztForm::Command5_Click()
{
    if (m_running)
        return;
    const int mode = StatMode();
    // A wrong mode or a failed run closes the window; after a successful preview it stays open for
    // another month range.
    if (!runsInFrame(mode, StatFrame::Months)) {
        close();
        return;
    }
    if (!runAndPreview(mode, ProgressBar2))
        close();
}

void statisztForm::Command6_Click()
{
    if (m_running)
        return;
    if (MaskEdBox5->maskText() == kEmptyMonth)
        return ui::refuseAt(MaskEdBox5, QStringLiteral("Dátum: -tól kitöltése kötelező!"), ui::Critical);
    if (MaskEdBox6->maskText() == kEmptyMonth)
        return ui::refuseAt(MaskEdBox6, QStringLiteral("Dátum: -ig kitöltése kötelező!"), ui::Critical);
    // While the hidden osszMunkahely box is unticked, a unit code is required.
    if (!osszMunkahely->isChecked() && Text6->text().trimmed().isEmpty())
        return ui::refuseAt(Text6, QStringLiteral("Munkahelykód kitöltése kötelező!"), ui::Critical);
    const int mode = StatMode();
    // Unlike the other two buttons, this one never closes the window.
    if (runsInFrame(mode, StatFrame::Unit))
        runAndPreview(mode, ProgressBar3);
}

} // namespace lum::statistics
