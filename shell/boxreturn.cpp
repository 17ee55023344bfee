/*
 * Records, on each change of the application's focus window, whether the focus moved to a message
 * or input box; fromBox reads that record and clears it.
 */
#include "shell/boxreturn.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>

namespace lum::shell {

BoxReturn::BoxReturn(QWidget *window) : QObject(window), m_window(window)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (!focus)
            return;
        QWidget *top = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == focus)
                top = w;
        // Focus reaching the watched window leaves the flag as it is, so fromBox still sees the
        // box the focus came from.
        if (top == m_window)
            return;
        m_lastWasBox = qobject_cast<QMessageBox *>(top) || qobject_cast<QInputDialog *>(top);
    });
}

bool BoxReturn::fromBox()
{
    const bool was = m_lastWasBox;
    m_lastWasBox = false;
    return was;
}

} // namespace lum::shell
