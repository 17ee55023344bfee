#include "shell/nemform.h"

#include "platform/clock.h"
#include "platform/datetext.h"
#include "platform/screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace lum::shell {
namespace {
QPointer<nemform> g_instance;

QFont arial(int points)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    return f;
}

void panelStyle(QLabel *panel)
{
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    panel->setWordWrap(true);
}
} // namespace

nemform::nemform(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("nemform"));
    setWindowTitle(QStringLiteral("Figyelmeztetés"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(lum::screen::twipsToPixelsX(6000), lum::screen::twipsToPixelsY(1800));

    auto *picture1 = new QLabel(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setAutoFillBackground(true);
    picture1->setGeometry(rect());
    auto *picture2 = new QLabel(this);
    picture2->setObjectName(QStringLiteral("Picture2"));
    picture2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    lum::screen::setGeometryTwips(picture2, 120, 240, 600, 600);

    SSPanel1 = new QLabel(QStringLiteral("A kódszótár nem módosítható!"), this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFont(arial(9));
    panelStyle(SSPanel1);
    lum::screen::setGeometryTwips(SSPanel1, 840, 120, 5040, 900);

    SSCommand1 = new QPushButton(QStringLiteral("OK"), this);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    SSCommand1->setFont(arial(9));
    lum::screen::setGeometryTwips(SSCommand1, 2400, 1140, 1200, 420);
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        lum::screen::centre(this);
    QWidget::changeEvent(event);
}

void nemform::closeEvent(QCloseEvent *event)
{
    if (m_caller)
        m_caller->setEnabled(true);
    QWidget::closeEvent(event);
}

void Uzenet_Mutat(const QString &text, QWidget *caller)
{
    nemform *w = nemform::instance();
    if (!w)
        w = new nemform;
    w->show();
    w->raise();
    w->activateWindow();
    w->SSPanel1->setText(text);
    w->setCaller(caller);
    if (caller)
        caller->setEnabled(false);
}

kornyform::kornyform(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("kornyform"));
    setWindowTitle(QStringLiteral("Környezet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(lum::screen::twipsToPixelsX(3600), lum::screen::twipsToPixelsY(1200));
    SSPanel3 = new QLabel(this);
    SSPanel3->setObjectName(QStringLiteral("SSPanel3"));
    panelStyle(SSPanel3);
    lum::screen::setGeometryTwips(SSPanel3, 120, 120, 3360, 420);
    SSPanel4 = new QLabel(this);
    SSPanel4->setObjectName(QStringLiteral("SSPanel4"));
    panelStyle(SSPanel4);
    lum::screen::setGeometryTwips(SSPanel4, 120, 600, 3360, 420);
}

void kornyform::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        SSPanel3->setText(lum::dates::toText(lum::clock::today()));
        SSPanel4->setText(lum::dates::timeText(lum::clock::time()));
    }
    QWidget::changeEvent(event);
}

} // namespace lum::shell
