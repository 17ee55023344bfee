#include "shell/longrun.h"

#include "data/attached.h"
#include "data/progress.h"
#include "shell/childwindows.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace lum::shell {
namespace {

// A window the user sees: any top-level window of the program but menus and
// tooltips.
bool onScreen(const QWidget *w)
{
    if (!w->isWindow() || !w->isVisible())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop: return false;
    default: return true;
    }
}

// The runs, the windows they opened and the close that waits for them.
class RunWatch : public QObject {
public:
    // wait: the run is a wait for another program's lock, after which only a
    // modal window (the box that tells the wait failed) keeps the close
    // waiting; a window the code opens after a wait that succeeded is no
    // window of a run.
    void begin(bool wait = false)
    {
        if (m_depth++ > 0) {
            m_modalOnly = m_modalOnly && wait;
            return;
        }
        m_modalOnly = wait;
        m_before.clear();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (onScreen(w))
                m_before.append(w);
        m_afterRun = false;
        m_inputHeld = true;
        watch(true);
    }

    void end()
    {
        if (--m_depth > 0)
            return;
        m_afterRun = true;
        checkSoon();
    }

    bool running() const { return m_depth > 0; }

    bool closeMustWait() const { return m_depth > 0 || (m_afterRun && windowOfTheRunOpen()); }

    void remember(std::function<void()> close)
    {
        if (!m_close)
            m_close = std::move(close);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_lettingThrough)
            return refusedByModality(watched, event);
        switch (event->type()) {
        case QEvent::Show:
            if (m_depth > 0 || m_inputHeld)
                if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow() && w->isModal())
                    letHeldEventsThrough();
            break;
        case QEvent::Hide:
            if (m_afterRun)
                if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow())
                    checkSoon();
            break;
        default: break;
        }
        return false;
    }

private:
    // A window opened since the run began is still on screen.
    bool windowOfTheRunOpen() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (onScreen(w) && !m_before.contains(w) && (!m_modalOnly || w->isModal()))
                return true;
        return false;
    }

    void checkSoon()
    {
        if (m_checkQueued)
            return;
        m_checkQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_checkQueued = false;
            // The event loop runs with input again: nothing of the run is held now.
            m_inputHeld = m_depth > 0;
            check();
        });
    }

    // The run is over once it has ended and its windows have closed: the
    // close that waited is carried out.
    void check()
    {
        if (closeMustWait())
            return;
        m_afterRun = false;
        m_before.clear();
        watch(false);
        if (m_close)
            std::exchange(m_close, {})();
    }

    void watch(bool on)
    {
        if (on == m_watching || !QCoreApplication::instance())
            return;
        if (on)
            QCoreApplication::instance()->installEventFilter(this);
        else
            QCoreApplication::instance()->removeEventFilter(this);
        m_watching = on;
    }

    // A modal window is about to open inside a run: the events the window
    // system held back during the run go through first, so that a close of
    // the main window among them is remembered instead of being refused by
    // the modality.
    void letHeldEventsThrough()
    {
        m_lettingThrough = true;
        QCoreApplication::processEvents();
        m_lettingThrough = false;
    }

    // What the modal window would refuse, while held events go through:
    // input (it reaches a window first from the window system) and shortcuts,
    // and the close of any window but the main one.
    static bool refusedByModality(QObject *watched, QEvent *event)
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride || type == QEvent::Shortcut)
            return true;
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window)
            return false;
        if (event->isInputEvent())
            return true;
        if (type == QEvent::Close && !(mainWindow() && mainWindow()->windowHandle() == window)) {
            event->ignore();
            return true;
        }
        return false;
    }

    int m_depth = 0;
    bool m_afterRun = false;           // the run has ended; windows it opened may still be open
    QList<QPointer<QWidget>> m_before; // the windows on screen when the run began
    std::function<void()> m_close;
    bool m_checkQueued = false;
    bool m_watching = false;
    bool m_lettingThrough = false;
    // The window system's input may still be held from the run: from its
    // beginning until the event loop has run once after its end. A modal
    // window opened straight after the run (the box that tells how a wait for
    // another program's lock ended) lets it through first, as one opened
    // during the run does.
    bool m_inputHeld = false;
    bool m_modalOnly = false; // the run is a lock wait (begin)
};

RunWatch &runWatch()
{
    // Never destroyed: it outlives the windows and the application object.
    static RunWatch *watch = new RunWatch;
    return *watch;
}

} // namespace

LongRun::LongRun()
{
    runWatch().begin();
}

LongRun::~LongRun()
{
    runWatch().end();
#ifndef QT_NO_DEBUG
    // A run leaves no transaction, statement under way, pump or attached
    // file on any connection, however it ended: what it left would go on
    // with the next run (data/attached.h).
    if (!active()) {
        const QStringList left = data::leftOnConnections();
        Q_ASSERT_X(left.isEmpty(), "LongRun", qPrintable(left.join(QLatin1Char('\n'))));
    }
#endif
}

bool LongRun::active()
{
    return runWatch().running();
}

bool closeWaitsForRun(std::function<void()> close)
{
    RunWatch &watch = runWatch();
    if (!watch.closeMustWait())
        return false;
    watch.remember(std::move(close));
    return true;
}

void showLockWaitsWithCursor()
{
    data::setLockWaitSign([](bool waiting) {
        // A wait lets events through without the user's input, as a long run
        // does: so it is one, for the main window's close. A close given
        // while the main window waits is remembered and carried out once the
        // wait and the box that tells its failure (a modal window opened
        // since the wait began) are over. Under a window that holds the main
        // window disabled there is no run: the close is refused, as a
        // disabled window refuses it at any time.
        static bool run = false;
        if (waiting) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const QWidget *main = mainWindow();
            if (main && main->isEnabled() && !run) {
                run = true;
                runWatch().begin(true);
            }
        } else {
            QApplication::restoreOverrideCursor();
            if (std::exchange(run, false))
                runWatch().end();
        }
    });
}

bool closeWouldWaitForRun()
{
    return runWatch().closeMustWait();
}

} // namespace lum::shell
