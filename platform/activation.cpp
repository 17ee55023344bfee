#include "platform/activation.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace lum::ui {

namespace {

// What became active since a window last was.
enum class Since {
    Nothing, // no other window of the program: the user was in another program, or nowhere
    Window,  // another window of the program
    Box,     // one of the program's message or input boxes
};

// What a window's latest activation was.
enum class Activated {
    ByTheProgram,       // shown, or back from another window of the program
    FromAnotherProgram, // back from another program
    FromABox,           // back from a message or input box
};

// One window's account, a child of the window, so that it goes with it. It
// sees the window's events before the window does.
class ActivationState : public QObject {
public:
    explicit ActivationState(QWidget *window);
    ~ActivationState() override;

    QWidget *window() const { return m_window; }
    Since since = Since::Nothing;
    Activated last = Activated::ByTheProgram;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    // Shown by the program since its last activation (a window restored from
    // the task bar is not).
    bool m_shownAfresh = false;
};

std::vector<ActivationState *> &states()
{
    static std::vector<ActivationState *> all;
    return all;
}

ActivationState::ActivationState(QWidget *window) : QObject(window), m_window(window)
{
    states().push_back(this);
    window->installEventFilter(this);
}

ActivationState::~ActivationState()
{
    std::erase(states(), this);
}

bool ActivationState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            m_shownAfresh = true;
        } else if (event->type() == QEvent::ActivationChange && m_window->isActiveWindow()) {
            const Since was = std::exchange(since, Since::Nothing);
            if (std::exchange(m_shownAfresh, false) || was == Since::Window)
                last = Activated::ByTheProgram;
            else
                last = was == Since::Box ? Activated::FromABox : Activated::FromAnotherProgram;
        }
    }
    return QObject::eventFilter(watched, event);
}

// A top-level widget of the program became the active window: every other
// window learns what it was. A disabled window (one with a window of the
// program open over it, which a click can still bring to the front) is not
// the program's active window, as it cannot be used.
void windowBecameActive(QWidget *top)
{
    const Qt::WindowType type = top->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || !top->isEnabled())
        return;
    const Since kind =
        qobject_cast<QMessageBox *>(top) || qobject_cast<QInputDialog *>(top) ? Since::Box : Since::Window;
    for (ActivationState *state : states())
        if (state->window() != top)
            state->since = kind;
}

// Follows which window of the program is active, once per application. The
// platform says so through the focus window; a change of the active window
// inside the widgets alone (QApplication::setActiveWindow) through the focus
// widget. A window without a field to focus is known by the first.
void followActiveWindows()
{
    static QPointer<QObject> follower;
    if (follower)
        return;
    follower = new QObject(qApp);
    QObject::connect(qApp, &QApplication::focusChanged, follower, [](QWidget *, QWidget *now) {
        if (now)
            windowBecameActive(now->window());
    });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, follower, [](QWindow *window) {
        if (!window)
            return;
        const QWidgetList tops = QApplication::topLevelWidgets();
        const auto top =
            std::find_if(tops.begin(), tops.end(), [window](QWidget *w) { return w->windowHandle() == window; });
        if (top != tops.end())
            windowBecameActive(*top);
    });
}

// The window's account; nullptr when it has none yet.
ActivationState *stateOf(const QWidget *window)
{
    for (ActivationState *state : states())
        if (state->window() == window)
            return state;
    return nullptr;
}

// The window's account, begun now when it has none: its activations are
// followed from here on.
ActivationState *followedState(QWidget *window)
{
    followActiveWindows();
    if (ActivationState *state = stateOf(window))
        return state;
    return new ActivationState(window);
}

} // namespace

bool isActivation(QWidget *window, const QEvent *event, ProgramReturn programReturn)
{
    if (event->type() != QEvent::ActivationChange || !window->isActiveWindow())
        return false;
    if (!stateOf(window)) {
        followedState(window);
        return true; // its first activation
    }
    switch (stateOf(window)->last) {
    case Activated::ByTheProgram: return true;
    case Activated::FromABox: return false;
    case Activated::FromAnotherProgram: return programReturn == ProgramReturn::Activation;
    }
    return false;
}

bool isFocusBackFromAnotherProgram(QWidget *field, const QEvent *focusIn)
{
    if (focusIn->type() != QEvent::FocusIn
        || static_cast<const QFocusEvent *>(focusIn)->reason() != Qt::ActiveWindowFocusReason)
        return false;
    QWidget *window = field->window();
    return window->isActiveWindow() && followedState(window)->last == Activated::FromAnotherProgram;
}

} // namespace lum::ui
