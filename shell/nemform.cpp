/*
 * Implements the message window and the "Környezet" window. Uzenet_Mutat reuses the one loaded
 * nemform, tracked in g_instance, or creates it. It shows the window above the caller, writes the
 * text, sizes the window with fitToText and disables the caller. Any later layout request, such as
 * a caller rewriting the panel, refits the window through event(). Closing enables the caller
 * again and returns the focus to the saved field. kornyform rewrites its date and time panels at
 * each activation.
 */
#include "shell/nemform.h"

#include "platform/activation.h"
#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/fieldkeys.h"
#include "platform/formbuilder.h"
#include "platform/screen.h"
#include "shell/childwindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace lum::shell {
namespace {
// A QPointer, so it turns null by itself when the window, deleted on close, goes away; the
// destructor clears it as well.
QPointer<nemform> g_instance;

// The design, in twips: the window, its text panel and the OK button under it.
constexpr int kWidth = 6000, kHeight = 1800;
constexpr int kPanelLeft = 840, kPanelTop = 120, kPanelWidth = 5040, kPanelHeight = 900;
constexpr int kButtonGap = 120, kButtonWidth = 1200, kButtonHeight = 420;
// The most of the screen's width a long text makes the window.
constexpr double kMostOfScreen = 0.9;
} // namespace

nemform::nemform(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("nemform"));
    setWindowTitle(QStringLiteral("Figyelmeztetés"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(lum::screen::twipsToPixelsX(6000), lum::screen::twipsToPixelsY(1800));

    lum::ui::FormBuilder b(this);
    // Created first, so the controls made after it stack above this full-window background.
    Picture1 = b.label(QStringLiteral("Picture1"), QString(), {0, 0, 6000, 1800});
    Picture1->setAutoFillBackground(true);
    Picture2 = b.label(QStringLiteral("Picture2"), QString(), {120, 240, 600, 600});
    Picture2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    SSPanel1 = b.panel(QStringLiteral("SSPanel1"), QStringLiteral("A kódszótár nem módosítható!"), {840, 120, 5040, 900});
    SSPanel1->setFont(lum::ui::formFont(QStringLiteral("Arial"), 9));
    SSPanel1->setWordWrap(true);

    // Centred under the panel: (6000 - 1200) / 2 = 2400, and 1140 = 120 + 900 + 120, the panel's
    // top and height plus the gap.
    SSCommand1 = b.button(QStringLiteral("SSCommand1"), QStringLiteral("OK"), {2400, 1140, 1200, 420});
    SSCommand1->setFont(lum::ui::formFont(QStringLiteral("Arial"), 9));
    SSCommand1->setFocusPolicy(Qt::StrongFocus);
    connect(SSCommand1, &QPushButton::clicked, this, &QWidget::close);

    // Key preview: Enter and Esc close the window whichever control has the focus.
    SSCommand1->installEventFilter(this);
    // Any construction registers itself, so Uzenet_Mutat finds a window even if it was made
    // elsewhere.
    g_instance = this;
}

nemform::~nemform()
{
    if (g_instance == this)
        g_instance = nullptr;
}

nemform *nemform::instance()
{
    return g_instance.data();
}

void nemform::fitToText()
{
    using lum::screen::twipsToPixelsX;
    using lum::screen::twipsToPixelsY;
    const int left = twipsToPixelsX(kPanelLeft), top = twipsToPixelsY(kPanelTop);
    // The design margins: right is 6000 - 840 - 5040 = 120 twips, and bottom is 1800 - 120 - 900 -
    // 120 - 420 = 240 twips.
    const int right = twipsToPixelsX(kWidth - kPanelLeft - kPanelWidth);
    const int bottom = twipsToPixelsY(kHeight - kPanelTop - kPanelHeight - kButtonGap - kButtonHeight);
    // The frame, and the indent a framed label keeps on its sides.
    const QFontMetrics metrics(SSPanel1->font());
    // Width added to the widest line so that line fits within the panel without wrapping.
    const int chrome = SSPanel1->frameWidth() * 2 + SSPanel1->margin() * 2 + metrics.horizontalAdvance(u'x') + 2;
    int widest = 0;
    // Its lines, at CR LF, CR or LF (without a pattern: the first one
    // compiled costs a noticeable part of the box's first showing).
    QString text = SSPanel1->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The cap is 90% of the screen's usable width less the side margins; for example, 1920 px
    // gives 1728 px minus left and right. With no screen, the text's own width is the cap.
    const int most = screen ? int(screen->availableGeometry().width() * kMostOfScreen) - left - right : widest + chrome;
    // A short text keeps the design width of 5040 twips; a long one grows up to the cap.
    const int panelWidth = std::max(twipsToPixelsX(kPanelWidth), std::min(widest + chrome, most));
    // The height is the text wrapped at the chosen width, never less than the design height.
    const int panelHeight = std::max(twipsToPixelsY(kPanelHeight), SSPanel1->heightForWidth(panelWidth));
    const int buttonTop = top + panelHeight + twipsToPixelsY(kButtonGap);
    const QSize size(left + panelWidth + right, buttonTop + twipsToPixelsY(kButtonHeight) + bottom);
    SSPanel1->setGeometry(left, top, panelWidth, panelHeight);
    SSCommand1->move((size.width() - SSCommand1->width()) / 2, buttonTop);
    Picture1->setGeometry(QRect(QPoint(0, 0), size));
    // The window is resized only on a real change; a hidden window is not centred here, because
    // changeEvent centres it at activation.
    if (size != this->size()) {
        setFixedSize(size);
        if (isVisible())
            lum::screen::centre(this);
    }
}

bool nemform::event(QEvent *event)
{
    // A caller writing the panel's text (the report window's closing words)
    // asks for a new layout: the window takes the text's size.
    if (event->type() == QEvent::LayoutRequest)
        fitToText();
    return QWidget::event(event);
}

// Installed on the OK button, which normally holds the focus; keyPressEvent covers the keys that
// reach the window itself.
bool nemform::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void nemform::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void nemform::changeEvent(QEvent *event)
{
    if (lum::ui::isActivation(this, event))
        lum::screen::centre(this);
    QWidget::changeEvent(event);
}

void nemform::setCaller(QWidget *caller, QWidget *field)
{
    m_caller = caller;
    m_field = field;
}

void nemform::closeEvent(QCloseEvent *event)
{
    if (m_caller)
        m_caller->setEnabled(true);
    QWidget::closeEvent(event);
    // The focus goes back only if the field still exists and sits in the caller's window.
    if (m_caller && m_field && m_field->window() == m_caller->window())
        lum::ui::returnFocusTo(m_field);
}

void Uzenet_Mutat(const QString &text, QWidget *caller, QWidget *field)
{
    // The caller's focus widget is read before the caller is disabled, because disabling takes the
    // focus away.
    if (caller && !field)
        field = caller->window()->focusWidget();
    nemform *w = nemform::instance();
    if (!w)
        w = new nemform;
    // Without a caller, the message stays above the main window.
    keepAbove(w, caller ? caller : mainWindow());
    w->show();
    w->raise();
    w->activateWindow();
    // The text is written after show(), so fitToText measures against the window's own screen.
    w->SSPanel1->setText(text);
    w->fitToText();
    w->setCaller(caller, field);
    if (caller)
        caller->setEnabled(false);
}

kornyform::kornyform(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("kornyform"));
    setWindowTitle(QStringLiteral("Környezet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(lum::screen::twipsToPixelsX(3600), lum::screen::twipsToPixelsY(1200));
    lum::ui::FormBuilder b(this);
    SSPanel3 = b.panel(QStringLiteral("SSPanel3"), QString(), {120, 120, 3360, 420});
    SSPanel4 = b.panel(QStringLiteral("SSPanel4"), QString(), {120, 600, 3360, 420});
}

void kornyform::changeEvent(QEvent *event)
{
    // Date and time are read from the clock anew at each activation, not once at creation.
    if (lum::ui::isActivation(this, event)) {
        SSPanel3->setText(lum::dates::toText(lum::clock::today()));
        SSPanel4->setText(lum::dates::timeText(lum::clock::time()));
    }
    QWidget::changeEvent(event);
}

} // namespace lum::shell
