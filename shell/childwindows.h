#pragma once

// The child-window protocol: how the main window opens every other window.
//
// Every working window of the program (table browser, statistics, reports,
// exchange, conversion, settings windows, about box ...) is opened from the
// main window `lumindul` in the same way:
//
//   D  the main window is disabled;
//   Z  the window gets its size in twips, where one is given, and is centred;
//   S  the window is shown modeless, created first when it is not loaded;
//   M  the window's mode is written into its hidden mode field (a QLabel
//      whose object name the opening gives, e.g. "Label9" of `karbform`);
//   T  captions and fields of the window are set (a window may have two T
//      groups, before and after M);
//   A  only when the transparency switch attunesBe() is on: the main window is
//      dimmed to alpha 150.
//
// The order of the letters differs per menu item and is kept in the table of
// openings (shell/openings.cpp). The mode is always written AFTER the window
// is shown: a window must not read it while it loads (constructor, showEvent)
// but when it is activated or used.
//
// When a window opened this way closes, the main window is enabled again (and
// given the focus unless registered otherwise); the main window's next
// activation restores its full opacity. Windows close by unloading: the
// registry sets Qt::WA_DeleteOnClose on every window it creates.
//
// How a later window joins:
//
//   1. Give the window its name and its controls their names as object names
//      (setObjectName), the hidden mode field included, e.g. a hidden QLabel
//      "Label1" in `statisztForm`. Text settings of the openings write the
//      widget's "text" property (QLabel, QAbstractButton, QLineEdit).
//   2. Register the class once at start-up, from an explicit function of the
//      subsystem that app/main.cpp calls (not from a static initialiser,
//      which a static library may drop):
//
//          void lum::statistics::registerWindows() {
//              lum::shell::registerWindow(QStringLiteral("statisztForm"),
//                                         [] { return new statisztForm; });
//          }
//
//      The menu items are already wired to their openings; once the name is
//      registered they open the window. Until then they do nothing visible.
//   3. Read the mode when the window is activated (platform/activation.h
//      says when that is):
//
//          void statisztForm::changeEvent(QEvent *e) {
//              if (lum::ui::isActivation(this, e)) {
//                  const QString mode = lum::shell::modeOf(this, QStringLiteral("Label1"));
//                  ...
//              }
//              QWidget::changeEvent(e);
//          }
//
//   4. Close with close(); nothing else is needed to enable the main window.
//
// Procedures of later subsystems that the main window calls directly (`Uj`,
// the new sheet of "Adatok felvitele") are registered with
// registerOperation() in the same way.
//
// Windows are single instances addressed by name: loadedWindow() finds the
// live one, loadWindow() creates it without showing it.
//
// Every window created here stays above the main window (a transient window
// of it, shown as a secondary window with its own title bar buttons): a click
// on the disabled main window can never put it behind, where the user could
// no longer reach it. Windows a subsystem creates itself call
// keepAboveMain() (or keepAbove() for a window opened over another one, and
// openFor() for one opened for another window's content, which closes with it).
//
// A window held disabled by another window (the main window under any window
// opened from it, a window under its message window, its path picker or a
// window opened for it) takes no input, and the window system's close (its
// close box, Alt+F4) is the user's input too: it is refused while the window
// is disabled, as its own exit key and menu are. The rule holds for the main
// window and for every window kept above another (keepAbove, which every
// window of the registry and every window opened for another goes through).
// The program's own closes (close(), Minden_Bezar) are not refused. The main
// window's close asked for around a long run keeps its own rule
// (shell/longrun.h: remembered, carried out after the run), unless a window
// holds the main window (holdMainWindow), which refuses it.
//
// The entry window holds the main window disabled for as long as it is open
// (holdMainWindow): a window that closes meanwhile (the search window it was
// loaded from) leaves the main window disabled, and the program never ends
// with a sheet open without the sheet's own closing.
//
// A window that cannot be created or opened (its database cannot be read or
// written) is reported with the reason, and the main window stays usable:
// openChild() and runOperation() show "Az ablak nem nyitható meg!" followed by
// the database's message.

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace lum::shell {

using WindowFactory = std::function<QWidget *()>;

// Registers a window class under its window name. The factory creates the
// window as a top-level widget without a parent and without showing it.
// focusMainOnClose: the window gives the main window the focus when it closes.
void registerWindow(const QString &name, WindowFactory factory, bool focusMainOnClose = true);
void unregisterWindow(const QString &name);
bool isRegistered(const QString &name);

// The live instance of a window, or nullptr when it is not loaded.
QWidget *loadedWindow(const QString &name);
// The live instance, created (not shown) when needed; nullptr when no class
// is registered under the name.
QWidget *loadWindow(const QString &name);
// Every loaded window in load order, the main window first.
QList<QWidget *> loadedWindows();

// The main window; set once by lumindul.
void setMainWindow(QWidget *window);
QWidget *mainWindow();

// Makes window a transient window of owner's top-level window: the window
// system keeps it above its owner. A plain top-level window becomes a
// secondary (dialog-type) window for that, keeping its title bar buttons. Nothing happens when either is missing or
// both are the same window.
void keepAbove(QWidget *window, QWidget *owner);
// keepAbove(window, mainWindow()).
void keepAboveMain(QWidget *window);

// A window opened for another one (a companion window of the entry window,
// opened for its sheet): it is kept above its owner (keepAbove) and belongs
// to it, so that it never outlives it. The owner calls closeWindowsOpenedFor
// when its own close is accepted, whichever way it goes (its exit key, the
// window system's close, a newer sheet taking its place), and every window
// opened for it that is still shown closes then, running its own closing
// while the owner still exists. Opening a window for a new owner ties it to
// that one alone.
void openFor(QWidget *window, QWidget *owner);
void closeWindowsOpenedFor(QWidget *owner);

// The message of a window that could not be created or opened: the text
// "Az ablak nem nyitható meg!" and, on a new line, the reason (the database's
// own message). Shown with the critical icon and the title "Hiba".
QString openingFailureText(const QString &reason);
void reportOpeningFailure(const QString &reason);

// One setting of a T step, on a control of the opened window found by its
// object name (or on the window itself for the caption kinds).
struct FieldSetting {
    enum Kind { SetText, AppendText, Show, Hide, MoveUp, Focus, SetCaption, AppendCaption };
    Kind kind = SetText;
    QString field;
    QString text;
    int twips = 0;

    static FieldSetting setText(const QString &field, const QString &text) { return {SetText, field, text, 0}; }
    static FieldSetting append(const QString &field, const QString &text) { return {AppendText, field, text, 0}; }
    static FieldSetting show(const QString &field) { return {Show, field, {}, 0}; }
    static FieldSetting hide(const QString &field) { return {Hide, field, {}, 0}; }
    static FieldSetting moveUp(const QString &field, int twips) { return {MoveUp, field, {}, twips}; }
    static FieldSetting focus(const QString &field) { return {Focus, field, {}, 0}; }
    static FieldSetting caption(const QString &text) { return {SetCaption, {}, text, 0}; }
    static FieldSetting appendCaption(const QString &text) { return {AppendCaption, {}, text, 0}; }
};

// How one menu item opens its window.
struct Opening {
    QString window;     // registered window name
    QString steps;      // the order of D, Z, S, M, T, A
    QString modeField;  // object name of the hidden mode field (M)
    QString mode;       // the mode written there
    int widthTwips = 0; // Z: 0 keeps the design size
    int heightTwips = 0;
    QList<QList<FieldSetting>> settings; // one group per T letter, in order

    bool isValid() const { return !window.isEmpty(); }
    bool dims() const { return steps.contains(QLatin1Char('A')); }
};

// Runs an opening on the main window. When the window's class is not
// registered nothing happens (the main window stays enabled) and the result
// is nullptr; otherwise the result is the shown window. When creating or
// opening the window fails, the failure is reported (reportOpeningFailure),
// the window is unloaded, the main window is enabled and at full opacity
// again, and the result is nullptr.
QWidget *openChild(const Opening &opening);

// Enables the main window again; what every closing window of the protocol
// does (called automatically when such a window is destroyed). While a window
// holds the main window (holdMainWindow) it stays disabled, and the focus,
// when asked for, goes to that window instead.
void enableMainWindow(bool giveFocus);

// The main window is disabled and stays so while window is open, whatever
// other window closes meanwhile. releaseMainWindow ends the hold (the window
// closes; it enables the main window itself); a window destroyed without it
// holds nothing either.
void holdMainWindow(QWidget *window);
void releaseMainWindow(QWidget *window);
// Whether an open window holds the main window.
bool mainWindowHeld();

// The mode written into a window's hidden mode field; empty before it is written.
QString modeOf(const QWidget *window, const QString &modeField);

// Writes the "text" property of a named control of a window (labels, panels,
// buttons, fields); false when the window has no such control.
bool setControlText(QWidget *window, const QString &control, const QString &text);
QString controlText(const QWidget *window, const QString &control);

// Procedures of other subsystems that the main window calls by name ("Uj").
void registerOperation(const QString &name, std::function<void()> operation);
void unregisterOperation(const QString &name);
// Runs the operation; false (and nothing happens) when none is registered.
// An operation that fails with an exception (the database refused a read or
// a write) is reported as a window that cannot be opened; the main window is
// enabled again and the result is false.
bool runOperation(const QString &name);

} // namespace lum::shell
