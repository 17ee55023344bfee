#pragma once

#include "platform/maskededit.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <functional>

// The controls of the entry window: text fields that report their focus
// changes after the field has handled them itself (so that a selection made on
// focus stays), and panels that act as buttons.
namespace lum::sheet::lumadui {

struct FocusHooks {
    std::function<void(QWidget *, Qt::FocusReason)> in;
    std::function<void(QWidget *, Qt::FocusReason)> out;
};

template <class Base>
class Field : public Base {
public:
    using Base::Base;
    FocusHooks hooks;

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        Base::focusInEvent(e);
        if (hooks.in)
            hooks.in(this, e->reason());
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        Base::focusOutEvent(e);
        if (hooks.out)
            hooks.out(this, e->reason());
    }
};

using TextField = Field<QLineEdit>;
using MaskField = Field<lum::ui::MaskedEdit>;
using NoteField = Field<QPlainTextEdit>;

// A panel (caption in a sunken frame); clickable when onClick is set, and
// reporting the mouse moving over it for the key-panel highlight.
class Panel : public QLabel {
public:
    explicit Panel(QWidget *parent = nullptr) : QLabel(parent) { setMouseTracking(true); }
    std::function<void()> onClick;
    std::function<void()> onHover;

protected:
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (onClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            onClick();
        QLabel::mouseReleaseEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (onHover) {
            onHover();
            e->accept(); // the window behind must not reset the highlight
            return;
        }
        QLabel::mouseMoveEvent(e);
    }
};

} // namespace lum::sheet::lumadui
