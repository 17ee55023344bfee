#pragma once

#include "platform/maskededit.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <functional>

// The controls of the entry window: text fields that report their focus
// changes after the field has handled them itself (so that a selection made on
// focus stays), and panels that act as buttons.
namespace lum::sheet::lumadui {

// The font the entry window and its companions were drawn for: 8-point MS
// Sans Serif, or a font of the same metrics, so that labels keep to their
// places.
inline void useFormFont(QWidget *window)
{
    QFont f = window->font();
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(8);
    window->setFont(f);
}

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

// A push button whose caption goes onto more lines, broken between words,
// when it is wider than the button (the side buttons are narrow for theirs).
class Button : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        const QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
        if (caption.isEmpty() || fontMetrics().horizontalAdvance(caption) <= content.width()) {
            p.drawControl(QStyle::CE_PushButton, opt);
            return;
        }
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, caption);
    }
};

} // namespace lum::sheet::lumadui
