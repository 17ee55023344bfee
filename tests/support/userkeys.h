#pragma once

// Keystrokes as a user sends them: always to the widget that has the focus,
// with the event loop run after each, so that the window's own focus and
// leave rules decide what happens. Nothing here selects text, sets a value or
// moves the focus itself: a test reaches a field with Enter or Tab, as a user
// would, and types over whatever the window left selected there.
// Header only: for tests that link the widgets.
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

namespace lum::test {

// The widget that has the keyboard focus now (nullptr when none has).
inline QWidget *focusedWidget()
{
    return QApplication::focusWidget();
}

// The object name of the focused widget, "" when none has the focus.
inline QString focusedName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Lets queued focus and leave rules run, as between two real keystrokes.
inline void settleEvents()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// One key (with modifiers) to the focused widget. Returns false when no widget
// has the focus, so that a test can fail instead of typing into nothing.
[[nodiscard]] inline bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return false;
    QTest::keyClick(w, key, modifiers);
    settleEvents();
    return true;
}

// One key where the window system delivers it: to an open menu, else to the
// focused widget, else to the active window itself (a window none of whose
// controls takes the focus, as the main window). False when no window of
// the program is active.
[[nodiscard]] inline bool pressKeyInActiveWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *w = QApplication::activePopupWidget();
    if (!w)
        w = QApplication::focusWidget();
    if (!w)
        w = QApplication::activeWindow();
    if (!w)
        return false;
    QTest::keyClick(w, key, modifiers);
    settleEvents();
    return true;
}

// Tab from where the focus is until the named control has it (at most 60
// presses); false when it never comes.
[[nodiscard]] inline bool tabTo(const QString &name)
{
    for (int i = 0; i < 60 && focusedName() != name; ++i)
        if (!pressKey(Qt::Key_Tab))
            return false;
    return focusedName() == name;
}

// Text typed key by key into whatever has the focus at each keystroke.
[[nodiscard]] inline bool typeKeys(const QString &text)
{
    for (const QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            return false;
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            // A letter outside ASCII (ő, ű, é ...) arrives as a key event carrying its text.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &release);
        }
        settleEvents();
    }
    return true;
}

} // namespace lum::test
