/*
 * Routes every message and input box first to the innermost live Script, then to the installed
 * handler, and otherwise writes it to standard error and answers as if nobody clicked. Scripts
 * form a stack through one shared pointer: each constructor pushes itself and its destructor
 * restores the one before, so scripts must end in reverse order. A script hands out queued answers
 * in the order they were added and records each box, whether it was answered or not.
 */
#include "platform/dialogs.h"

#include <cstdio>
#include <utility>

namespace lum::ui {
namespace {
Script *g_script = nullptr;
DialogHandler g_handler;

// The low three bits of a style are the button set, and an unknown set answers Ok; for example,
// YesNo | Question (36) gives 4, which is YesNo, so Yes.
int firstButton(int buttons)
{
    switch (buttons) {
    case OkCancel: return Ok;
    case AbortRetryIgnore: return Abort;
    case YesNoCancel:
    case YesNo: return Yes;
    case RetryCancel: return Retry;
    default: return Ok;
    }
}
} // namespace

int firstAnswer(int style)
{
    return firstButton(style & 7);
}

void setDialogHandler(DialogHandler handler)
{
    g_handler = std::move(handler);
}

int msgBox(const QString &text, int style, const QString &title, QWidget *parent)
{
    // The recorded title is the displayed one, so an empty title is replaced before a script or
    // handler sees the box.
    Shown box{text, title.isEmpty() ? kProgramTitle : title, style, 0, {}};
    if (g_script)
        return g_script->takeAnswer(box);
    if (g_handler.message)
        return g_handler.message(box, parent);
    std::fprintf(stderr, "lumaren: unanswered message box: %s\n", qPrintable(text));
    return firstButton(style & 7);
}

QString inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                 bool *accepted, QWidget *parent)
{
    // Style -1 marks the record as an input box.
    Shown box{prompt, title.isEmpty() ? kProgramTitle : title, -1, 0, {}};
    if (g_script)
        return g_script->takeInput(box, accepted);
    if (g_handler.input)
        return g_handler.input(box, defaultText, accepted, parent);
    std::fprintf(stderr, "lumaren: unanswered input box: %s\n", qPrintable(prompt));
    if (accepted)
        *accepted = false;
    return {};
}

Script::Script() : m_previous(g_script)
{
    g_script = this;
}

Script::~Script()
{
    g_script = m_previous;
}

Script &Script::answer(int a)
{
    m_answers.append(a);
    return *this;
}

Script &Script::input(const QString &text, bool ok)
{
    m_inputs.append({text, ok});
    return *this;
}

QStringList Script::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

void Script::clear()
{
    m_shown.clear();
    m_answers.clear();
    m_inputs.clear();
    m_unscripted = 0;
}

int Script::takeAnswer(const Shown &box)
{
    Shown rec = box;
    if (!m_answers.isEmpty()) {
        rec.answer = m_answers.takeFirst();
    } else {
        rec.answer = firstButton(box.style & 7);
        // The box still gets recorded, and the count lets a test see that it ran past its script.
        ++m_unscripted;
    }
    m_shown.append(rec);
    return rec.answer;
}

QString Script::takeInput(const Shown &box, bool *accepted)
{
    Shown rec = box;
    bool ok = false;
    if (!m_inputs.isEmpty()) {
        const auto [text, okFlag] = m_inputs.takeFirst();
        // A cancelled scripted input returns empty text, as a real cancel does, whatever text was
        // queued.
        rec.input = okFlag ? text : QString();
        ok = okFlag;
    } else {
        ++m_unscripted;
    }
    m_shown.append(rec);
    if (accepted)
        *accepted = ok;
    return rec.input;
}

} // namespace lum::ui
