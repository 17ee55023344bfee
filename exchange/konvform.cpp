/*
 * Builds the conversion window and runs one conversion from it. Each of the ten rows has a tick
 * box, a label panel, a bar, a count panel and a done mark, and row i is progress row i of the
 * run. The hidden `tipus` is read at each activation: "2" turns the DOS layout into the 1.x
 * layout. A start button disables the inputs, sets m_running and calls runDosConversion or
 * runVersion1Conversion with a KonvFeedback whose callbacks write into the rows. It then shows the
 * done marks from the result and the run's message. closeEvent refuses to close while m_running is
 * set.
 */
#include "exchange/konvform.h"

#include "exchange/konvertal.h"
#include "platform/activation.h"
#include "platform/dialogs.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "platform/setupini.h"
#include "shell/childwindows.h"
#include "shell/longrun.h"
#include "shell/openform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace lum::exchange {
namespace {

// Window and row geometry in twips. Row i's top is kFirstRowTop + i * kRowPitch, so row 9 starts
// at 1500 + 9 * 400 = 5100 and ends at 5430, inside the 6400-twip height.
constexpr int kWidthTwips = 11355;
constexpr int kHeightTwips = 6400;
constexpr int kFirstRowTop = 1500;
constexpr int kRowPitch = 400;
constexpr int kRowHeight = 330;
// Where the folder of the last run is kept.
const QString kFolderSection = QStringLiteral("KONVERTALAS");
const QString kFolderKey = QStringLiteral("UTVONAL");
// The select-all link: white, pale yellow and underlined under the pointer.
const QColor kLinkColour(255, 255, 255);
const QColor kLinkHoverColour(255, 255, 192); // &HC0FFFF
const QColor kBackground(0, 64, 128);

// Row labels of the DOS run. They are shown at construction, so mode "1" needs no change of
// labels.
const char *const kDosLabels[KonvForm::kRows] = {
    "Azonosit.dbf", "Bekuldo.dbf", "Beteg.dbf",   "Default.dbf",  "Eu_adatl.dbf",
    "Euszolg.dbf",  "Funkcio.dbf", "Orvosok.dbf", "Szakrend.dbf", "Tappenz.dbf",
};
// Row labels of the 1.x run. A nullptr keeps the DOS label, so rows 1 and 9 still read
// "Bekuldo.dbf" and "Tappenz.dbf" in mode "2".
const char *const kVersion1Labels[KonvForm::kRows] = {
    "Azonosít", nullptr, "Beteg", "Default", "Eu_adatl", "Euszolg", "Egyéb", "Páciensek", "Receptek", nullptr,
};

// Gives the builder's panel the button background, so it stands out from the dark window.
QLabel *panel(const ui::FormBuilder &b, const QString &name, const QString &text, ui::Twips at,
              Qt::Alignment align = Qt::AlignCenter)
{
    QLabel *l = b.panel(name, text, at, align);
    l->setAutoFillBackground(true);
    l->setBackgroundRole(QPalette::Button);
    return l;
}

// A green tick on a transparent square. The pen is size / 6 wide but at least 2, so an 18-pixel
// mark gets a 3-pixel line and a 9-pixel one gets 2.
QPixmap doneMark(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 200, 0), qMax(2, size / 6), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF(
        {QPointF(size * 0.15, size * 0.55), QPointF(size * 0.4, size * 0.8), QPointF(size * 0.85, size * 0.2)}));
    return pm;
}

} // namespace

KonvForm::KonvForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KonvForm"));
    setWindowTitle(QStringLiteral("Konvertálás DOS Lumarenből"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    ui::FormBuilder b(this);
    tipus = b.label(QStringLiteral("tipus"), QStringLiteral("Tipus"), {0, 0, 600, 255});
    tipus->hide();
    Label2 = b.label(QStringLiteral("Label2"), QStringLiteral("Konvertálás"), {120, 60, 4000, 420});
    Label2->setFont(ui::formFont(QStringLiteral("MS Sans Serif"), 13.5, true));
    Label3 = b.label(QStringLiteral("Label3"), QStringLiteral("DOS Lumaren elérési út:"), {120, 660, 2200, 315});
    Text1 = b.edit(QStringLiteral("Text1"), {2400, 660, 5700, 315});
    Command1 = b.button(QStringLiteral("Command1"), QStringLiteral("..."), {8160, 660, 420, 315});
    Command2 = b.button(QStringLiteral("Command2"), QStringLiteral("Indít"), {8880, 600, 2160, 435});
    Konv12Button = b.button(QStringLiteral("Konv12Button"), QStringLiteral("Indít"), {8880, 3000, 2160, 435});
    Konv12Button->hide();
    Label1 = b.label(QStringLiteral("Label1"), QStringLiteral("Mindent kijelöl"), {120, 1140, 2700, 285});
    Label1->setCursor(Qt::PointingHandCursor);
    SSPanel11 =
        panel(b, QStringLiteral("SSPanel11"), QStringLiteral("[    Folyamatjelző    ]"), {2880, 1140, 5700, 285});
    // Four pixels less than the row height, so the tick fits inside its image label.
    const int mark = screen::twipsToPixelsY(kRowHeight) - 4;
    for (int i = 0; i < kRows; ++i) {
        const int top = kFirstRowTop + i * kRowPitch;
        Check1[i] = b.check(QStringLiteral("Check1(%1)").arg(i), QString(), {120, top + 30, 255, 255});
        SSPanel[i] = panel(b, QStringLiteral("SSPanel%1").arg(i + 1), QString::fromUtf8(kDosLabels[i]),
                           {480, top, 2280, kRowHeight}, Qt::AlignLeft | Qt::AlignVCenter);
        ProgressBar[i] =
            b.make<QProgressBar>(QStringLiteral("ProgressBar%1").arg(i + 1), {2880, top, 5700, kRowHeight});
        ProgressBar[i]->setTextVisible(false);
        // A 0 to 1 range at value 0 shows an empty bar until feedback.start sets the row's real
        // maximum.
        ProgressBar[i]->setRange(0, 1);
        ProgressBar[i]->setValue(0);
        // Count panels are numbered from 13: row 0 is SSPanel13 and row 9 is SSPanel22.
        CountPanel[i] =
            panel(b, QStringLiteral("SSPanel%1").arg(13 + i), QStringLiteral("0/0"), {8700, top, 1800, kRowHeight});
        Image1[i] =
            b.label(QStringLiteral("Image1(%1)").arg(i), QString(), {10620, top, 360, kRowHeight}, Qt::AlignCenter);
        Image1[i]->setPixmap(doneMark(mark));
        Image1[i]->hide();
    }
    for (QCheckBox *c : Check1) {
        QPalette cp = c->palette();
        cp.setColor(QPalette::WindowText, Qt::white);
        c->setPalette(cp);
    }
    setLinkHover(false);
    screen::resizeTwips(this, kWidthTwips, kHeightTwips);

    // Loading: the folder of the last run, and both start buttons in one place.
    Text1->setText(proposedFolder());
    // Both start buttons share Command2's place; whichever mode is shown, its button sits at the
    // same spot.
    Konv12Button->move(Command2->pos());
    ui::applyFocusStyle(Text1);

    // A QLabel has no click signal: the event filter gives Label1 its hover look and its click.
    Label1->installEventFilter(this);
    connect(Command1, &QPushButton::clicked, this, &KonvForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &KonvForm::Command2_Click);
    connect(Konv12Button, &QPushButton::clicked, this, &KonvForm::Konv12Button_Click);
}

QString KonvForm::proposedFolder()
{
    const QString last = settings::readValue(kFolderSection, kFolderKey);
    // A blank or whitespace-only setting falls back to the home folder; any other value is
    // returned untrimmed.
    return last.trimmed().isEmpty() ? QDir::homePath() : last;
}

void KonvForm::rememberFolder(const QString &folder)
{
    // Only a help for the next run: a setting that cannot be written changes nothing else.
    if (!folder.trimmed().isEmpty())
        settings::saveSection(kFolderSection, {{kFolderKey, folder}});
}

void KonvForm::setLinkHover(bool over)
{
    QFont f = Label1->font();
    f.setUnderline(over);
    Label1->setFont(f);
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, over ? kLinkHoverColour : kLinkColour);
    Label1->setPalette(p);
}

bool KonvForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1) {
        if (event->type() == QEvent::Enter)
            setLinkHover(true);
        else if (event->type() == QEvent::Leave)
            setLinkHover(false);
        else if (event->type() == QEvent::MouseButtonRelease && Label1->isEnabled())
            Label1_Click();
    }
    // Events always go on to the base class, so the label still paints and handles them itself.
    return QWidget::eventFilter(watched, event);
}

void KonvForm::changeEvent(QEvent *event)
{
    // Runs on every activation, not only the first, so the mode is checked again each time the
    // window comes to the front.
    if (ui::isActivation(this, event))
        Form_Activate();
    QWidget::changeEvent(event);
}

void KonvForm::Form_Activate()
{
    // Only "2" changes the layout; "1" and any other text leave the DOS layout as built.
    if (tipus->text() != u"2")
        return;
    // After a 1.x run the button is disabled, so a later activation does not bring it back.
    Konv12Button->setVisible(!m_running && Konv12Button->isEnabled());
    Command2->hide();
    for (int i = 0; i < kRows; ++i) {
        // Labels are replaced only outside a run, so an activation during a run keeps the texts
        // that feedback.label set.
        if (kVersion1Labels[i] && !m_running)
            SSPanel[i]->setText(QString::fromUtf8(kVersion1Labels[i]));
        Check1[i]->hide();
    }
    Label1->hide();
}

void KonvForm::Label1_Click()
{
    // The link's own text tells the state. While it reads "Mindent kijelöl" every box is ticked
    // and the text flips; otherwise every box is cleared.
    const bool tick = Label1->text() == u"Mindent kijelöl";
    for (QCheckBox *c : Check1)
        c->setChecked(tick);
    Label1->setText(tick ? QStringLiteral("Kijelölés megszüntetése") : QStringLiteral("Mindent kijelöl"));
}

void KonvForm::Command1_Click()
{
    shell::showOpenform(this, QStringLiteral("3"), false);
}

KonvFeedback KonvForm::feedback()
{
    KonvFeedback fb;
    // A maximum of at least 1 keeps a table of 0 rows from giving a 0 to 0 range, which
    // QProgressBar shows as a busy bar. The count panel still shows 0.
    fb.start = [this](int row, qint64 total) {
        ProgressBar[row]->setRange(0, int(qMax<qint64>(total, 1)));
        ProgressBar[row]->setValue(0);
        CountPanel[row]->setText(QString::number(total));
    };
    fb.advance = [this](int row, qint64 value) {
        // The value is clamped to the bar's maximum. Events are processed without user input, so
        // the window repaints while clicks and keys wait until the run returns.
        ProgressBar[row]->setValue(int(qMin<qint64>(value, ProgressBar[row]->maximum())));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    fb.done = [this](int row) {
        Image1[row]->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    fb.label = [this](int row, const QString &text) {
        SSPanel[row]->setText(text);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return fb;
}

void KonvForm::Command2_Click()
{
    if (m_running)
        return;
    std::array<bool, kKonvRows> ticked{};
    bool any = false;
    // Each box's state is kept for the run, and `any` becomes true if at least one is ticked.
    for (int i = 0; i < kRows; ++i)
        any |= ticked[i] = Check1[i]->isChecked();
    if (!any) {
        ui::msgBox(QStringLiteral("Nincs kijelölve adatbázis!"), ui::Critical, QString(), this);
        return;
    }
    // The conversion and its message: a close of the main window waits for them.
    const shell::LongRun longRun;
    // Inputs are disabled before m_running is set, and nothing here enables them again.
    for (QCheckBox *c : Check1)
        c->setEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Command1, Command2, Label1})
        w->setEnabled(false);
    m_running = true;
    // The folder is saved before the run, so even a failed run proposes it next time.
    rememberFolder(Text1->text());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The run blocks the GUI thread; only the feedback callbacks keep the window painting.
    const KonvResult r = runDosConversion(Text1->text(), ticked, feedback());
    QApplication::restoreOverrideCursor();
    // Cleared before the message box, so the window can be closed once the run has returned.
    m_running = false;
    // The result decides every mark: a mark shown by feedback.done but not in r.done is hidden
    // again.
    for (int i = 0; i < kRows; ++i)
        Image1[i]->setVisible(r.done[i]);
    const KonvMessage m = dosRunMessage(r);
    ui::msgBox(m.text, m.style, m.title, this);
    shell::enableMainWindow(false);
    Command2->hide();
}

void KonvForm::Konv12Button_Click()
{
    if (m_running)
        return;
    // Same sequence as the DOS run. There are no tick boxes to read, since mode "2" hides them and
    // every row of this run is fixed.
    const shell::LongRun longRun;
    for (QWidget *w : std::initializer_list<QWidget *>{Text1, Command1, Konv12Button, Label1})
        w->setEnabled(false);
    m_running = true;
    rememberFolder(Text1->text());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const KonvResult r = runVersion1Conversion(Text1->text(), feedback());
    QApplication::restoreOverrideCursor();
    m_running = false;
    for (int i = 0; i < kRows; ++i)
        Image1[i]->setVisible(r.done[i]);
    const KonvMessage m = version1RunMessage(r);
    ui::msgBox(m.text, m.style, m.title, this);
    shell::enableMainWindow(false);
    Konv12Button->hide();
}

void KonvForm::closeEvent(QCloseEvent *event)
{
    // A run writes through this window's progress rows: it finishes first.
    if (m_running) {
        // Closing is refused during a run, because the feedback callbacks still write into this
        // window's widgets.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace lum::exchange
