#pragma once

#include "platform/dialogs.h"

#include <QString>

namespace lum {

// What a check or a store ended with: nothing to say (stored, or passed), or
// one message with the style and title of its box, and the field that gets
// the focus afterwards (-1: the focus stays where it is). A check whose
// refusal carries more keeps it in a struct built on this one.
struct Outcome {
    QString message;
    int style = 0;      // buttons + icon, as lum::ui::msgBox takes them
    QString title;      // empty: the program's title
    int focus = -1;     // a field number of the window concerned

    bool ok() const { return message.isEmpty(); }
    static Outcome fail(const QString &text, int style, const QString &title = QString(), int focus = -1)
    {
        return Outcome{text, style, title, focus};
    }
};

// Shows the outcome's message (when there is one) and returns whether it passed.
inline bool showOutcome(const Outcome &outcome, QWidget *parent = nullptr)
{
    if (outcome.ok())
        return true;
    ui::msgBox(outcome.message, outcome.style, outcome.title, parent);
    return false;
}

} // namespace lum
