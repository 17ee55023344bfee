#pragma once

#include <QObject>

class QWidget;

namespace lum::shell {

// Tells a window's activation handler whether the activation is only the
// focus coming back from one of the program's own message or input boxes,
// which must not re-run the handler (the boxes are not windows of the
// program). Create one per window; call fromBox() in the activation handler.
class BoxReturn : public QObject {
public:
    explicit BoxReturn(QWidget *window);
    // True once after the focus went from a message or input box to the window.
    bool fromBox();

private:
    QWidget *m_window;
    bool m_lastWasBox = false;
};

} // namespace lum::shell
