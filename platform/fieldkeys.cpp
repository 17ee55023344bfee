#include "platform/fieldkeys.h"

#include "platform/activation.h"
#include "platform/dialogs.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace lum::ui {
namespace {

const QColor kFocusBack(255, 255, 255);
const QColor kFocusText(192, 0, 0);
const QColor kLeftBack(192, 192, 192);
const QColor kLeftText(128, 0, 0);

void setColours(QWidget *field, const QColor &back, const QColor &text)
{
    QPalette p = field->palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Text, text);
    setSharedPalette(field, p);
}

// The shared palettes: a handful of colour sets; the bound only keeps a
// program that makes endless colours from holding them all.
constexpr qsizetype kMaxSharedPalettes = 256;

} // namespace

void setSharedPalette(QWidget *widget, const QPalette &palette)
{
    static QList<QPalette> shared;
    auto it = std::find(shared.cbegin(), shared.cend(), palette);
    if (it == shared.cend()) {
        QPalette whole = palette;
        for (int group = 0; group < int(QPalette::NColorGroups); ++group)
            for (int role = 0; role < int(QPalette::NColorRoles); ++role)
                whole.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                               palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
        if (shared.size() >= kMaxSharedPalettes)
            shared.clear();
        shared.append(whole);
        it = shared.cend() - 1;
    }
    if (!widget->palette().isCopyOf(*it))
        widget->setPalette(*it);
}

void shareWidgetPalettes(QWidget *window)
{
    // Parents first (the list is in that order): a parent's new palette
    // reaches its children before they take theirs.
    setSharedPalette(window, window->palette());
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets)
        setSharedPalette(w, w->palette());
}

namespace {

class FocusFilter : public QObject {
public:
    FocusFilter(QObject *parent, FocusStyle style) : QObject(parent), m_style(style) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w)
            return false;
        if (event->type() == QEvent::FocusIn) {
            if (m_style.colours)
                setColours(w, kFocusBack, kFocusText);
            if (m_style.selectAll && !isFocusBackFromAnotherProgram(w, event)) {
                // After the click that gave the focus has placed the cursor.
                QPointer<QWidget> guard(w);
                QTimer::singleShot(0, w, [guard] {
                    if (guard)
                        Szoveg_Kijelol(guard);
                });
                Szoveg_Kijelol(w);
            }
        } else if (event->type() == QEvent::FocusOut) {
            if (m_style.colours && m_style.leaveColours)
                setColours(w, kLeftBack, kLeftText);
        }
        return false;
    }

private:
    FocusStyle m_style;
};

class KeysFilter : public QObject {
public:
    KeysFilter(QObject *parent, FieldKeys keys) : QObject(parent), m_keys(std::move(keys)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        const std::function<void()> *action = nullptr;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: action = &m_keys.enter; break;
        case Qt::Key_Down: action = &m_keys.down; break;
        case Qt::Key_Up: action = &m_keys.up; break;
        default: break;
        }
        if (action && *action) {
            (*action)();
            return true;
        }
        if (m_keys.other)
            return m_keys.other(key);
        return false;
    }

private:
    FieldKeys m_keys;
};

class NumericFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || key->key() == Qt::Key_Backspace)
            return false; // navigation and editing keys
        const QChar c = text.at(0);
        if (c.isPrint())
            return !(c.isDigit() || c == QLatin1Char(','));
        return false;
    }
};

// Ctrl+Tab and Ctrl+Shift+Tab, which a list would otherwise take as a move
// to its next or previous cell, reach it as Tab and Shift+Tab: the list
// hands them to its window, which moves the focus on.
class ListTabFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || !(key->modifiers() & Qt::ControlModifier))
            return false;
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ControlModifier, key->text(),
                        key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};

class PreviewFilter : public QObject {
public:
    PreviewFilter(QObject *parent, std::function<bool(QKeyEvent *)> handler)
        : QObject(parent), m_handler(std::move(handler))
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        auto *window = qobject_cast<QWidget *>(parent());
        if (!w || !window || !window->isEnabled() || (w != window && !window->isAncestorOf(w)))
            return false;
        return m_handler(static_cast<QKeyEvent *>(event));
    }

private:
    std::function<bool(QKeyEvent *)> m_handler;
};

} // namespace

void applyFocusStyle(QWidget *field, FocusStyle style)
{
    field->installEventFilter(new FocusFilter(field, style));
    if (style.colours)
        setLeftColours(field);
}

void setLeftColours(QWidget *field)
{
    setColours(field, kLeftBack, kLeftText);
}

void Szoveg_Kijelol(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        line->setSelection(0, int(line->text().size()));
    } else if (auto *combo = qobject_cast<QComboBox *>(field)) {
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        plain->selectAll();
    } else if (auto *rich = qobject_cast<QTextEdit *>(field)) {
        rich->selectAll();
    }
}

void makeNumeric(QWidget *field)
{
    field->installEventFilter(new NumericFilter(field));
}

void setFieldKeys(QWidget *field, const FieldKeys &keys)
{
    field->installEventFilter(new KeysFilter(field, keys));
}

std::function<void()> noMove()
{
    return [] {};
}

std::function<void()> focusTo(QWidget *field)
{
    QPointer<QWidget> guard(field);
    return [guard] {
        if (guard)
            guard->setFocus(Qt::OtherFocusReason);
    };
}

void tabLeavesList(QAbstractItemView *view)
{
    view->setTabKeyNavigation(false);
    view->installEventFilter(new ListTabFilter(view));
}

void installKeyPreview(QWidget *window, std::function<bool(QKeyEvent *)> handler)
{
    // The application sees every event first, so the window's handler comes
    // before any control of the window, as a key preview does.
    qApp->installEventFilter(new PreviewFilter(window, std::move(handler)));
}

namespace {
void focusAndSelect(QWidget *field)
{
    if (!field->isVisible() || !field->isEnabled())
        return;
    if (QWidget *window = field->window(); window && !window->isActiveWindow())
        window->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    Szoveg_Kijelol(field);
}

// Counts the user's keystrokes and clicks, so that the repeat of
// returnFocusTo can tell a focus the user moved on purpose (typing ahead) from
// one that queued events moved.
class InputCounter : public QObject {
public:
    static quint64 count()
    {
        static InputCounter *counter = [] {
            auto *c = new InputCounter(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(c);
            return c;
        }();
        return counter->m_count;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            ++m_count;
        return false;
    }

private:
    using QObject::QObject;
    quint64 m_count = 0;
};
} // namespace

void returnFocusTo(QWidget *field)
{
    if (!field)
        return;
    focusAndSelect(field);
    // Done again after the events already queued (the field's own leaving,
    // when the refusal came from it, unselects its text), unless the user has
    // typed or clicked since: a field typed into, or left by a key, is theirs.
    QTimer::singleShot(0, field, [guard = QPointer<QWidget>(field), typed = InputCounter::count()] {
        if (guard && InputCounter::count() == typed)
            focusAndSelect(guard);
    });
}

void refuseAt(QWidget *field, const QString &message, int style, const QString &title)
{
    msgBox(message, style, title, field ? field->window() : nullptr);
    returnFocusTo(field);
}

} // namespace lum::ui
