#pragma once

// The window system's close (the close box, Alt+F4 through the window
// manager) as the window system hands it to Qt: queued with the window
// system's other events, not sent at once. Qt counts it as the user's input:
// while the program lets events through without input (a wait for another
// program's lock, a long run) the close waits in that queue, and it reaches
// the window at the next event loop that takes input, where a modal window
// opened meanwhile refuses it. A close sent to the window at once
// (programwindows.h: windowSystemClose) never waits there.
//
// Header only: for tests that link the widgets and Qt's platform interface
// (Qt6::GuiPrivate).
#include "tests/support/userkeys.h"

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace lum::test {

// Queues the window system's close of the window; it is delivered when the
// event loop next takes the user's input.
inline void queueWindowSystemClose(QWidget *window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window->windowHandle());
}

} // namespace lum::test
