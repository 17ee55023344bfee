/*
 * Builds a window's controls and places them, and keeps typing limits on text fields without ever
 * cutting a value the program writes. FormBuilder creates each control as a child of its
 * container, names it and sets its twips geometry. Line edits get their limit through
 * setTypingLimit, which stores it as a dynamic property. MultiLineEdit enforces its own limit in
 * its key, paste and input-method handlers.
 */
#include "platform/formbuilder.h"

#include "platform/screen.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <limits>

namespace lum::ui {
namespace {
// A dynamic property holding the typing limit. Its presence also marks that the textEdited handler
// is already connected.
const char *const kTypingLimit = "lumTypingLimit";
} // namespace

void FormBuilder::setNameAndPlace(QWidget *control, const QString &name, Twips at) const
{
    // An empty name leaves the object name as it was.
    if (!name.isEmpty())
        control->setObjectName(name);
    screen::setGeometryTwips(control, at.left, at.top, at.width, at.height);
}

void FormBuilder::setupEdit(QLineEdit *edit, int maxLength, Qt::Alignment align)
{
    // A limit of 0 or less sets nothing, so the field keeps Qt's default length and gets no
    // handler.
    if (maxLength > 0)
        setTypingLimit(edit, maxLength);
    edit->setAlignment(align | Qt::AlignVCenter);
}

QLabel *FormBuilder::label(const QString &name, const QString &text, Twips at, Qt::Alignment align) const
{
    auto *l = make<QLabel>(name, at);
    l->setText(text);
    l->setAlignment(align);
    return l;
}

void FormBuilder::setupButton(QPushButton *b, const QString &caption)
{
    b->setText(caption);
    // Buttons are reached by Tab and by clicks; a click does not take the
    // focus from the field being typed in (its leave rule runs on a real move).
    b->setFocusPolicy(Qt::TabFocus);
}

QCheckBox *FormBuilder::check(const QString &name, const QString &caption, Twips at) const
{
    auto *c = make<QCheckBox>(name, at);
    c->setText(caption);
    return c;
}

QComboBox *FormBuilder::combo(const QString &name, Twips at, bool editable) const
{
    auto *c = make<QComboBox>(name, at);
    c->setEditable(editable);
    return c;
}

QFrame *FormBuilder::raisedPanel(const QString &name, Twips at, bool hidden) const
{
    auto *f = make<QFrame>(name, at);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setLineWidth(2);
    // The panel paints its own background, so controls under it do not show through when it opens
    // over a window.
    f->setAutoFillBackground(true);
    if (hidden)
        f->hide();
    return f;
}

MultiLineEdit *FormBuilder::multiLine(const QString &name, Twips at, int maxLength) const
{
    auto *e = make<MultiLineEdit>(name, at);
    e->setTypingLimit(maxLength);
    return e;
}

QGroupBox *FormBuilder::frame(const QString &name, const QString &caption, Twips at) const
{
    auto *f = make<QGroupBox>(name, at);
    f->setTitle(caption);
    return f;
}

QRadioButton *FormBuilder::option(const QString &name, const QString &caption, Twips at) const
{
    auto *o = make<QRadioButton>(name, at);
    o->setText(caption);
    return o;
}

QLabel *FormBuilder::panel(const QString &name, const QString &text, Twips at, Qt::Alignment align) const
{
    QLabel *p = label(name, text, at, align);
    p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return p;
}

QFont formFont(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void setTypingLimit(QLineEdit *field, int limit)
{
    const bool connected = field->property(kTypingLimit).isValid();
    field->setProperty(kTypingLimit, limit);
    // maxLength is never set below the current text, which QLineEdit would cut; 32767 is
    // QLineEdit's own default when there is no limit. Example: limit 4 on a stored "123456" gives
    // 6. Deleting to "12345" lowers it to 5, and to "123" lowers it to 4, after which typing stops
    // at four characters.
    field->setMaxLength(limit > 0 ? std::max(limit, int(field->text().size())) : 32767);
    // This is read before the property is set, so repeated calls connect the handler only once.
    if (!connected)
        QObject::connect(field, &QLineEdit::textEdited, field, [field] {
            const int l = typingLimit(field);
            const int allowed = std::max(l, int(field->text().size()));
            if (l <= 0 || allowed == field->maxLength())
                return;
            // Setting the limit sets the text again, which would forget the
            // user's edit (isModified) and the caret.
            const bool modified = field->isModified();
            const int cursor = field->cursorPosition();
            field->setMaxLength(allowed);
            field->setModified(modified);
            field->setCursorPosition(cursor);
        });
}

int typingLimit(const QLineEdit *field)
{
    return field->property(kTypingLimit).toInt();
}

void setTextWhole(QLineEdit *field, const QString &text)
{
    const int l = typingLimit(field);
    // The length is raised before setText, which would otherwise cut the value to maxLength.
    if (l > 0)
        field->setMaxLength(std::max(l, int(text.size())));
    else if (text.size() > field->maxLength())
        field->setMaxLength(int(text.size()));
    field->setText(text);
}

int MultiLineEdit::room() const
{
    if (m_limit <= 0)
        return std::numeric_limits<int>::max();
    // Typing replaces the selection, so selected characters count as room. Example: limit 10 with
    // ten characters, three of them selected, gives 3. A program-set text of 12 characters gives
    // 0, not a negative number.
    const int selected = int(textCursor().selectedText().size());
    return std::max(0, m_limit - int(toPlainText().size()) + selected);
}

void MultiLineEdit::keyPressEvent(QKeyEvent *event)
{
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Keys with Ctrl or Alt, and keys without printable text such as deletion and cursor keys,
    // still pass at the limit.
    const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if ((lineBreak || printable) && room() < 1)
        return; // past the limit: the key is dropped, as in a line edit
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_limit <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // A paste is cut to what fits.
    insertPlainText(source->text().left(room()));
}

void MultiLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_limit > 0 && int(event->commitString().size()) > room()) {
        // The commit string is cut to the room left; the preedit text and its attributes pass
        // unchanged.
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(event->commitString().left(room()), event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

} // namespace lum::ui
