#pragma once

// What the window benchmarks time up to, shared by every benchmark that
// drives a real window (header only: those programs link the widgets).
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QWidget>

namespace lum::bench {

// Whatever the program left for later (timers of the last action), done
// before a run starts, never inside a timed sequence.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Until the window has painted the answer: the posted events delivered, the
// grids laid out (what the event loop does before any click of the user could
// arrive; the model's own work for later is not done), then the window
// painted at once.
inline void shown(QWidget *window)
{
    QCoreApplication::sendPostedEvents();
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        if (view->isVisible())
            view->doItemsLayout();
    window->repaint();
}

} // namespace lum::bench
