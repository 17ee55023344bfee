#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The program's message box and input box. Every message the user sees goes
// through here, so tests can script the answers and read what was shown, and
// no test ever waits on a modal dialog. This part needs no widgets: the boxes
// themselves are drawn by the handler that the UI library installs
// (platform/widgetdialogs.h); without one, nothing is shown, a message box
// answers with its first button and an input box is cancelled.
namespace lum::ui {

// Buttons, icon and answers, numbered as the original's message box was.
// Buttons and icon are one enumeration, so that a style is written YesNo | Question.
enum Style : int {
    OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
    NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64,
};
enum Answer : int { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// The title a message box shows when it has none of its own.
inline const QString kProgramTitle = QStringLiteral("lumaren");

// One message or input box that was shown.
struct Shown {
    QString text;
    QString title;  // as displayed (the program's title when none was given)
    int style = 0;  // buttons + icon; -1 for an input box
    int answer = 0; // the answer returned (0 for an input box)
    QString input;  // the text returned by an input box
    int buttons() const { return style & 7; }
    int icon() const { return style & 0x70; }
};

// What shows the boxes when no script answers them.
struct DialogHandler {
    std::function<int(const Shown &box, QWidget *parent)> message;
    std::function<QString(const Shown &box, const QString &defaultText, bool *accepted, QWidget *parent)> input;
};
void setDialogHandler(DialogHandler handler);
// The answer of a box that nobody answers: its first button (OK, Abort, Yes or Retry).
int firstAnswer(int style);

// style = buttons + icon (e.g. YesNo | Question). An empty title shows "lumaren".
int msgBox(const QString &text, int style = OkOnly, const QString &title = QString(),
           QWidget *parent = nullptr);

// Returns the typed text, or the empty text when cancelled (like the original).
// *accepted, when given, tells OK from Cancel.
QString inputBox(const QString &prompt, const QString &title = QString(),
                 const QString &defaultText = QString(), bool *accepted = nullptr,
                 QWidget *parent = nullptr);


// While an object of this class lives, no dialog is shown: each box takes the
// next scripted answer and is recorded in shown(). Without a scripted answer a
// message box answers with its first button (OK, Abort, Yes or Retry) and an
// input box is cancelled; unscripted() counts those.
class Script {
public:
    Script();
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    Script &answer(int answer);                       // next message box
    Script &input(const QString &text, bool ok = true); // next input box

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    const Shown &last() const { return m_shown.last(); }
    int unscripted() const { return m_unscripted; }
    int pending() const { return int(m_answers.size() + m_inputs.size()); }
    void clear();

    // used by msgBox and inputBox
    int takeAnswer(const Shown &box);
    QString takeInput(const Shown &box, bool *accepted);

private:
    QList<int> m_answers;
    QList<QPair<QString, bool>> m_inputs;
    QList<Shown> m_shown;
    int m_unscripted = 0;
    Script *m_previous = nullptr;
};

} // namespace lum::ui
