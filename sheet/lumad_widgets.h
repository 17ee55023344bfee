#pragma once

#include "platform/maskededit.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextCharFormat>
#include <algorithm>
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
    static constexpr int kFrame = 3; // pixels of the button's frame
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
        // On one line while it fits inside the button's frame (the style's
        // padding is wider than the frame), broken between words only when not.
        const QRect face = rect().adjusted(kFrame, 0, -kFrame, 0);
        const bool oneLine = fontMetrics().horizontalAdvance(caption) <= face.width();
        p.drawText(face, Qt::AlignCenter | (oneLine ? Qt::TextSingleLine : Qt::TextWordWrap), caption);
    }
};

// The mark of the buttons that open the calendar: a small sheet of a
// calendar drawn in the button's text colour, the same on every system.
// One icon per size for the whole run: the icon's painted forms (a disabled
// button's, a scaled one) are cached under the icon's own key, which a new
// icon for every window would leave behind at each opening.
inline QIcon calendarMark(int size)
{
    size = std::max(size, 10);
    static QHash<int, QIcon> made;
    if (const auto it = made.constFind(size); it != made.cend())
        return *it;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QRect sheet(1, 2, size - 3, size - 4);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.fillRect(QRect(sheet.left() + 1, sheet.top() + 1, sheet.width() - 1, std::max(2, sheet.height() / 4)),
               QColor(160, 0, 0));
    // The days: a grid of dots under the red top.
    const int top = sheet.top() + std::max(2, sheet.height() / 4) + 2;
    const int stepX = std::max(2, (sheet.width() - 2) / 4);
    const int stepY = std::max(2, (sheet.bottom() - top) / 3);
    for (int y = top + 1; y < sheet.bottom(); y += stepY)
        for (int x = sheet.left() + 2; x < sheet.right(); x += stepX)
            p.fillRect(QRect(x, y, 1 + size / 16, 1 + size / 16), QColor(64, 64, 64));
    p.end();
    return *made.insert(size, QIcon(pixmap));
}

// The calendar in Hungarian whatever the system's language: month and day
// names and weeks from Monday.
inline void hungarianCalendar(QCalendarWidget *calendar)
{
    calendar->setLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}

} // namespace lum::sheet::lumadui
