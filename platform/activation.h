#pragma once

class QEvent;
class QWidget;

// When a window's activation rule (`Form_Activate`) runs: one rule for every
// window of the program.
//
// A window is activated when it becomes the active window of the program: the
// first time it is active after it is shown, and each time it becomes active
// after another window of the program was (a child window or the message
// window closing, the user clicking it from another of the program's windows).
// The program's active window stays the same while the user works in another
// program: coming back to a window from another program, with no window of
// the program active meanwhile, is no activation. So nothing typed, chosen or
// narrowed in the window is reloaded by a switch of programs, and a window that
// centres or sizes itself on activation stays where the user put it. Nor is
// coming back from one of the program's message or input boxes an activation:
// the code that showed the box goes on from where it was. Pop-ups (menus, the
// lists of combo boxes) and tool tips belong to the window they open from.
//
// Every window with an activation rule asks here in its changeEvent, for every
// event and before any condition of its own:
//
//     void karbform::changeEvent(QEvent *event)
//     {
//         if (ui::isActivation(this, event))
//             Form_Activate();
//         QWidget::changeEvent(event);
//     }
//
// The main window, whose activation checks run also when the user comes back
// to it from another program, passes ProgramReturn::Activation.
namespace lum::ui {

// What coming back to the window from another program is.
enum class ProgramReturn {
    NoActivation, // nothing happens (every window but the main window)
    Activation,   // the activation rule runs (the main window)
};

// True when event makes window the active window of the program in the sense
// above.
bool isActivation(QWidget *window, const QEvent *event, ProgramReturn programReturn = ProgramReturn::NoActivation);

// True when focusIn only gives the field the focus back because the user came
// back to its window from another program. A field whose text is selected when
// the user enters it keeps its caret and selection then, so that typing goes
// on where it stopped.
bool isFocusBackFromAnotherProgram(QWidget *field, const QEvent *focusIn);

} // namespace lum::ui
