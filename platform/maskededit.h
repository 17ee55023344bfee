#pragma once

#include <QLineEdit>

namespace lum::ui {

// A masked field like the original's: "#" is an optional digit, "&" an
// optional character, every other character of the mask a literal. maskText() is what the original's Text
// property gave: the literals with the prompt character in every unfilled
// place, so an empty "####.##.##." mask reads "    .  .  .".
class MaskedEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedEdit(const QString &mask = QString(), QChar prompt = QLatin1Char(' '), QWidget *parent = nullptr);
    // Without a mask yet (the form builder sets it).
    explicit MaskedEdit(QWidget *parent) : MaskedEdit(QString(), QLatin1Char(' '), parent) {}
    void setMask(const QString &mask, QChar prompt = QLatin1Char(' '));
    QString mask() const { return m_mask; }
    QString maskText() const;
    // Writes a text that has the mask's literals in place ("2026.12.14.").
    void setMaskText(const QString &text);
    bool isEmptyMask() const;
    void clearMask();
    // The first place of the mask that holds no digit yet (0 when every place
    // is filled).
    int firstEmptyPosition() const;
    bool hasEmptyPlace() const;

protected:
    // Entering the field by a key (Enter, Tab, an arrow) or by the program puts
    // the cursor on its first empty place, so that typed digits land in the
    // mask instead of being dropped past its end; a click places it as clicked.
    void focusInEvent(QFocusEvent *event) override;
    // A click on the empty part of the field (at or past its first empty
    // place) puts the cursor on the first empty place for the same reason; a
    // click among the digits already typed places it there, for correcting one.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_mask;
    QChar m_prompt;
};

// The text of a field as the original's Text/Caption read it: a masked field
// with its prompts, a text box, a label or a multi-line box; empty otherwise.
QString fieldText(const QWidget *field);

} // namespace lum::ui
