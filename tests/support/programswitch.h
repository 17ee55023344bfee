#pragma once

// The user switching between this program and another one, and between the
// program's own windows. When the window system reports that another program's
// window took the focus, Qt makes no widget the active window
// (QApplication::setActiveWindow(nullptr)); when the user clicks back, the
// window clicked becomes the active one again. Tests on the offscreen
// platform, which has no other program, take that widgets' side of the way.
// Header only: for tests that link the widgets.
#include "tests/support/userkeys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

namespace lum::test {

// A click into another program's window: no window of this program is active
// until the user comes back.
[[nodiscard]] inline bool useAnotherProgram()
{
    QApplication::setActiveWindow(nullptr);
    settleEvents();
    return QApplication::activeWindow() == nullptr;
}

// A click into one of the program's windows, from another program or from
// another window of the program.
[[nodiscard]] inline bool clickInto(QWidget *window)
{
    if (QGuiApplication::focusWindow() == window->windowHandle()) {
        // Left for another program: the platform's focus window is unchanged.
        QApplication::setActiveWindow(window);
    } else {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            return false;
    }
    settleEvents();
    return window->isActiveWindow();
}

} // namespace lum::test
