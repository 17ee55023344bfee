#include "platform/formbuilder.h"

#include "platform/screen.h"

#include <algorithm>

namespace lum::ui {
namespace {
const char *const kTypingLimit = "lumTypingLimit";
} // namespace

void FormBuilder::setNameAndPlace(QWidget *control, const QString &name, Twips at) const
{
    if (!name.isEmpty())
        control->setObjectName(name);
    screen::setGeometryTwips(control, at.left, at.top, at.width, at.height);
}

void FormBuilder::setupEdit(QLineEdit *edit, int maxLength, Qt::Alignment align)
{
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

QGroupBox *FormBuilder::frame(const QString &name, const QString &caption, Twips at) const
{
    auto *f = make<QGroupBox>(name, at);
    f->setTitle(caption);
    return f;
}

void setTypingLimit(QLineEdit *field, int limit)
{
    const bool connected = field->property(kTypingLimit).isValid();
    field->setProperty(kTypingLimit, limit);
    field->setMaxLength(limit > 0 ? std::max(limit, int(field->text().size())) : 32767);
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
    if (l > 0)
        field->setMaxLength(std::max(l, int(text.size())));
    else if (text.size() > field->maxLength())
        field->setMaxLength(int(text.size()));
    field->setText(text);
}

} // namespace lum::ui
