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
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace lum::shell {
namespace {
QPointer<nemform> g_instance;
} // namespace

nemform::nemform(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("nemform"));
    setWindowTitle(QStringLiteral("Figyelmeztetés"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(lum::screen::twipsToPixelsX(6000), lum::screen::twipsToPixelsY(1800));

    lum::ui::FormBuilder b(this);
    Picture1 = b.label(QStringLiteral("Picture1"), QString(), {0, 0, 6000, 1800});
    Picture1->setAutoFillBackground(true);
    Picture2 = b.label(QStringLiteral("Picture2"), QString(), {120, 240, 600, 600});
    Picture2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));

    SSPanel1 = b.panel(QStringLiteral("SSPanel1"), QStringLiteral("A kódszótár nem módosítható!"), {840, 120, 5040, 900});
    SSPanel1->setFont(lum::ui::formFont(QStringLiteral("Arial"), 9));
    SSPanel1->setWordWrap(true);

    SSCommand1 = b.button(QStringLiteral("SSCommand1"), QStringLiteral("OK"), {2400, 1140, 1200, 420});
    SSCommand1->setFont(lum::ui::formFont(QStringLiteral("Arial"), 9));
    SSCommand1->setFocusPolicy(Qt::StrongFocus);
    connect(SSCommand1, &QPushButton::clicked, this, &QWidget::close);

    // Key preview: Enter and Esc close the window whichever control has the focus.
    SSCommand1->installEventFilter(this);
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
    if (m_caller && m_field && m_field->window() == m_caller->window())
        lum::ui::returnFocusTo(m_field);
}

void Uzenet_Mutat(const QString &text, QWidget *caller, QWidget *field)
{
    if (caller && !field)
        field = caller->window()->focusWidget();
    nemform *w = nemform::instance();
    if (!w)
        w = new nemform;
    keepAbove(w, caller ? caller : mainWindow());
    w->show();
    w->raise();
    w->activateWindow();
    w->SSPanel1->setText(text);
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
    if (lum::ui::isActivation(this, event)) {
        SSPanel3->setText(lum::dates::toText(lum::clock::today()));
        SSPanel4->setText(lum::dates::timeText(lum::clock::time()));
    }
    QWidget::changeEvent(event);
}

} // namespace lum::shell
