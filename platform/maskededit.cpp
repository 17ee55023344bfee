/*
 * A line edit driven by a mask of '#' and '&' places, translated into a Qt input mask. It reads
 * and writes its shown text, and moves the cursor to the first empty place when the field is
 * entered by keyboard or clicked past that place. fieldText reads any of the form's text controls
 * as a string.
 */
#include "platform/maskededit.h"

#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace lum::ui {

namespace {
// A place of the mask that the user fills: "#" a digit, "&" any character.
bool isPlace(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('&');
}
} // namespace

MaskedEdit::MaskedEdit(const QString &mask, QChar prompt, QWidget *parent) : QLineEdit(parent)
{
    if (!mask.isEmpty())
        setMask(mask, prompt);
}

void MaskedEdit::setMask(const QString &mask, QChar prompt)
{
    m_mask = mask;
    m_prompt = prompt;
    QString qtMask;
    // '#' becomes Qt's optional digit and '&' its optional non-blank character. Characters that
    // Qt's mask syntax treats as commands are escaped so they show as literals, and ';' plus the
    // prompt sets the blank character. Example: "##/##" with a space prompt becomes "00/00; ".
    for (const QChar c : mask) {
        if (c == QLatin1Char('#'))
            qtMask += QLatin1Char('0');
        else if (c == QLatin1Char('&'))
            qtMask += QLatin1Char('x');
        else if (QStringLiteral("AaNnXx90Dd#HhBb><!;\\[]{}").contains(c))
            qtMask += QLatin1Char('\\') + c;
        else
            qtMask += c;
    }
    setInputMask(qtMask + QLatin1Char(';') + prompt);
}

QString MaskedEdit::maskText() const
{
    // The shown text, literals and prompt characters included, in the form setMaskText takes back.
    return displayText();
}

void MaskedEdit::setMaskText(const QString &text)
{
    QString digits;
    // Only characters at mask places are kept, with a prompt turned into a space; literal
    // positions are skipped because the input mask supplies them. Example: mask "##/##" and text
    // "12/3_" with prompt '_' set "123 ".
    for (int i = 0; i < text.size() && i < m_mask.size(); ++i)
        if (isPlace(m_mask.at(i)))
            digits += text.at(i) == m_prompt ? QLatin1Char(' ') : text.at(i);
    setText(digits);
}

bool MaskedEdit::isEmptyMask() const
{
    for (int i = 0; i < m_mask.size(); ++i)
        if (isPlace(m_mask.at(i)) && i < displayText().size() && displayText().at(i) != m_prompt)
            return false;
    return true;
}

void MaskedEdit::clearMask()
{
    setText(QString());
}

int MaskedEdit::firstEmptyPosition() const
{
    const QString shown = displayText();
    for (int i = 0; i < m_mask.size(); ++i)
        if (isPlace(m_mask.at(i)) && (i >= shown.size() || shown.at(i) == m_prompt))
            return i;
    // With no empty place the start is returned; hasEmptyPlace tells that case apart.
    return 0;
}

bool MaskedEdit::hasEmptyPlace() const
{
    const QString shown = displayText();
    for (int i = 0; i < m_mask.size(); ++i)
        if (isPlace(m_mask.at(i)) && (i >= shown.size() || shown.at(i) == m_prompt))
            return true;
    return false;
}

void MaskedEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (m_mask.isEmpty() || event->button() != Qt::LeftButton || hasSelectedText() || !hasEmptyPlace())
        return;
    const int first = firstEmptyPosition();
    // A click past the first empty place pulls the cursor back to it, so places are filled without
    // gaps. A selection or a full field is left as clicked.
    if (cursorPosition() > first)
        setCursorPosition(first);
}

void MaskedEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break; // a click places the cursor; a window coming back keeps it
    default:
        if (!m_mask.isEmpty())
            setCursorPosition(firstEmptyPosition());
        break;
    }
}

QString fieldText(const QWidget *field)
{
    // MaskedEdit is tested before QLineEdit, which it also is, so it yields its shown text.
    if (auto *m = qobject_cast<const MaskedEdit *>(field))
        return m->maskText();
    if (auto *e = qobject_cast<const QLineEdit *>(field))
        return e->text();
    if (auto *l = qobject_cast<const QLabel *>(field))
        return l->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(field))
        return p->toPlainText();
    return QString();
}

} // namespace lum::ui
