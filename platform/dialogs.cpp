#include "platform/dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace lum::ui {
namespace {
Script *g_script = nullptr;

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

QList<QPair<int, QString>> buttonSet(int buttons)
{
    switch (buttons) {
    case OkCancel: return {{Ok, QStringLiteral("OK")}, {Cancel, QStringLiteral("Mégse")}};
    case AbortRetryIgnore:
        return {{Abort, QStringLiteral("Megszakítás")}, {Retry, QStringLiteral("Ismét")}, {Ignore, QStringLiteral("Kihagyás")}};
    case YesNoCancel:
        return {{Yes, QStringLiteral("Igen")}, {No, QStringLiteral("Nem")}, {Cancel, QStringLiteral("Mégse")}};
    case YesNo: return {{Yes, QStringLiteral("Igen")}, {No, QStringLiteral("Nem")}};
    case RetryCancel: return {{Retry, QStringLiteral("Ismét")}, {Cancel, QStringLiteral("Mégse")}};
    default: return {{Ok, QStringLiteral("OK")}};
    }
}

// Nobody can answer a dialog on the offscreen platform: never block there.
bool cannotShowDialogs()
{
    return !qobject_cast<QApplication *>(QCoreApplication::instance())
        || QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
}
} // namespace

int msgBox(const QString &text, int style, const QString &title, QWidget *parent)
{
    Shown box{text, title.isEmpty() ? kProgramTitle : title, style, 0, {}};
    if (g_script)
        return g_script->takeAnswer(box);
    const int buttons = style & 7;
    if (cannotShowDialogs()) {
        std::fprintf(stderr, "lumaren: unanswered message box: %s\n", qPrintable(text));
        return firstButton(buttons);
    }
    QMessageBox mb(parent ? parent : QApplication::activeWindow());
    mb.setWindowTitle(box.title);
    mb.setText(text);
    switch (style & 0x70) {
    case Critical: mb.setIcon(QMessageBox::Critical); break;
    case Question: mb.setIcon(QMessageBox::Question); break;
    case Exclamation: mb.setIcon(QMessageBox::Warning); break;
    case Information: mb.setIcon(QMessageBox::Information); break;
    default: break;
    }
    QList<QPair<QAbstractButton *, int>> map;
    const auto set = buttonSet(buttons);
    for (const auto &[answer, caption] : set) {
        const auto role = (answer == Cancel || answer == No) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton *b = mb.addButton(caption, role);
        map.append({b, answer});
        if (map.size() == 1)
            mb.setDefaultButton(b);
    }
    // Esc answers Cancel where there is one, otherwise the box cannot be escaped
    // (the original's Yes/No boxes had to be answered).
    for (const auto &[b, answer] : map)
        if (answer == Cancel || (buttons == OkOnly && answer == Ok))
            mb.setEscapeButton(b);
    mb.exec();
    for (const auto &[b, answer] : map)
        if (mb.clickedButton() == b)
            return answer;
    return buttons == OkOnly ? Ok : Cancel;
}

QString inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                 bool *accepted, QWidget *parent)
{
    Shown box{prompt, title.isEmpty() ? kProgramTitle : title, -1, 0, {}};
    if (g_script)
        return g_script->takeInput(box, accepted);
    if (cannotShowDialogs()) {
        std::fprintf(stderr, "lumaren: unanswered input box: %s\n", qPrintable(prompt));
        if (accepted)
            *accepted = false;
        return {};
    }
    bool ok = false;
    const QString text = QInputDialog::getText(parent ? parent : QApplication::activeWindow(), box.title,
                                               prompt, QLineEdit::Normal, defaultText, &ok);
    if (accepted)
        *accepted = ok;
    return ok ? text : QString();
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
