/*
 * Keeps one function-static registry of window factories, live windows by name, load order, the
 * main window, named operations, owner ties and the windows that hold the main window disabled.
 * openChild loads a registered window through its factory, or reuses the live one, and runs the
 * opening's step letters on it; on an exception it discards a window it created, restores the main
 * window and reports the failure. Windows are kept above their owner as dialog-type transients and
 * refuse a window-system close while disabled. Whenever an opened child is destroyed,
 * enableMainWindow runs and re-enables the main window unless a holder still holds it.
 */
#include "shell/childwindows.h"

#include "data/sqlerror.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "shell/longrun.h"
#include "shell/programvalues.h"

#include <QCloseEvent>
#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <exception>

namespace lum::shell {
namespace {

// A registered window kind: the factory that creates it, and whether the main window gets the
// focus back when an instance is destroyed.
struct WindowClass {
    WindowFactory create;
    bool focusMainOnClose = true;
};

struct Registry {
    QHash<QString, WindowClass> classes;
    // live and loadOrder hold QPointers, so deleted windows become null entries that prune
    // removes.
    QHash<QString, QPointer<QWidget>> live;
    QList<QPointer<QWidget>> loadOrder;
    QPointer<QWidget> main;
    QHash<QString, std::function<void()>> operations;
    // window -> the window it was opened for (openFor)
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> openedFor;
    // windows that keep the main window disabled while they are open
    QList<QPointer<QWidget>> holders;
};

Registry &registry()
{
    static Registry r;
    return r;
}

const char *const kProtocolProperty = "lumOpenedFromMain";

// The window itself matches first; otherwise the first descendant with that object name is used.
QWidget *control(QWidget *window, const QString &name)
{
    if (window->objectName() == name)
        return window;
    return window->findChild<QWidget *>(name);
}

void apply(QWidget *window, const FieldSetting &s)
{
    // Caption settings act on the window title and need no named control.
    if (s.kind == FieldSetting::SetCaption) {
        window->setWindowTitle(s.text);
        return;
    }
    if (s.kind == FieldSetting::AppendCaption) {
        window->setWindowTitle(window->windowTitle() + s.text);
        return;
    }
    QWidget *w = control(window, s.field);
    // A missing control is logged and the setting skipped, so the rest of the group still runs.
    if (!w) {
        qWarning("lumaren: window %s has no control %s", qPrintable(window->objectName()), qPrintable(s.field));
        return;
    }
    switch (s.kind) {
    case FieldSetting::SetText: w->setProperty("text", s.text); break;
    case FieldSetting::AppendText: w->setProperty("text", w->property("text").toString() + s.text); break;
    case FieldSetting::Show: w->setVisible(true); break;
    case FieldSetting::Hide: w->setVisible(false); break;
    // MoveUp converts its twips to pixels before moving the control up.
    case FieldSetting::MoveUp: w->move(w->x(), w->y() - lum::screen::twipsToPixelsY(s.twips)); break;
    case FieldSetting::Focus: w->setFocus(Qt::OtherFocusReason); break;
    default: break;
    }
}

// The window system's close of a window that another window holds disabled
// is refused (childwindows.h).
bool refusesWindowSystemClose(const QWidget *window)
{
    // The main window is refused while any live holder exists; when closeWouldWaitForRun() is
    // true, its close goes through even if it is disabled; otherwise it is refused, like any
    // window, only while disabled.
    if (window == mainWindow()) {
        if (mainWindowHeld())
            return true;
        if (closeWouldWaitForRun())
            return false; // the main window remembers it (shell/longrun.h)
    }
    return !window->isEnabled();
}

class HeldWindowCloseFilter : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only spontaneous closes, the ones from the window system, are filtered; a close() called
        // by the program always goes through.
        if (event->type() != QEvent::Close || !event->spontaneous())
            return false;
        const auto *window = qobject_cast<QWidget *>(watched);
        if (!window || !window->isWindow() || !refusesWindowSystemClose(window))
            return false;
        // Ignoring the event and also consuming it keeps the window open.
        event->ignore();
        return true;
    }
};

void refuseWindowSystemCloseWhileHeld(QWidget *window)
{
    // Never destroyed: it outlives every window it watches.
    static auto *filter = new HeldWindowCloseFilter;
    // All windows share this single filter instance.
    window->installEventFilter(filter);
}

void prune()
{
    auto &r = registry();
    // Deleted windows are dropped from both lists before the lists are read or extended.
    r.loadOrder.removeAll(QPointer<QWidget>());
    for (auto it = r.live.begin(); it != r.live.end();)
        it = it.value().isNull() ? r.live.erase(it) : std::next(it);
}

} // namespace

void registerWindow(const QString &name, WindowFactory factory, bool focusMainOnClose)
{
    // Registering a name again replaces its factory and focus flag; a window already live under
    // that name keeps running.
    registry().classes.insert(name, WindowClass{std::move(factory), focusMainOnClose});
}

void unregisterWindow(const QString &name)
{
    registry().classes.remove(name);
}

bool isRegistered(const QString &name)
{
    return registry().classes.contains(name);
}

QWidget *loadedWindow(const QString &name)
{
    return registry().live.value(name).data();
}

QWidget *loadWindow(const QString &name)
{
    auto &r = registry();
    // A name that already has a live window returns that window without calling the factory, so
    // each name has at most one live instance.
    if (QWidget *w = r.live.value(name).data())
        return w;
    const auto it = r.classes.constFind(name);
    // An unregistered name, an empty factory or a factory that returns null all give nullptr
    // without touching the live lists.
    if (it == r.classes.constEnd() || !it->create)
        return nullptr;
    QWidget *w = it->create();
    if (!w)
        return nullptr;
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    keepAboveMain(w);
    // Closing a window unloads it: the next opening starts from its design state.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Pruning first lets the new window replace any dead entry under the same name and be appended
    // after the live ones.
    prune();
    r.live.insert(name, w);
    r.loadOrder.append(w);
    return w;
}

QList<QWidget *> loadedWindows()
{
    // Once setMainWindow has run, the main window comes first, then the other windows in the order
    // they were loaded; deleted ones are left out.
    prune();
    QList<QWidget *> out;
    for (const auto &w : registry().loadOrder)
        out.append(w.data());
    return out;
}

void setMainWindow(QWidget *window)
{
    auto &r = registry();
    r.main = window;
    if (window)
        refuseWindowSystemCloseWhileHeld(window);
    prune();
    // Removing it first keeps the main window in the list only once, at its front.
    r.loadOrder.removeAll(QPointer<QWidget>(window));
    r.loadOrder.prepend(window);
}

QWidget *mainWindow()
{
    return registry().main.data();
}

void keepAbove(QWidget *window, QWidget *owner)
{
    if (!window)
        return;
    // The window gets the close filter even when it has no owner.
    refuseWindowSystemCloseWhileHeld(window);
    if (!owner)
        return;
    QWidget *top = owner->window();
    // A window cannot be kept above its own top-level window, and a child widget has no native
    // window to order.
    if (top == window || !window->isWindow())
        return;
    // Window systems keep only secondary windows (dialogs) above their owner;
    // a plain top-level window would be told its owner and still sink below
    // it. The window keeps its title bar buttons.
    if (window->windowType() == Qt::Window) {
        const bool visible = window->isVisible();
        // Example: a visible Qt::Window becomes Qt::Dialog with its other flags kept; changing the
        // flags hides it, so it is shown again.
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        if (visible)
            window->show();
    }
    // The native windows are made now, so that the window system knows the
    // owner before the window is first mapped.
    window->winId();
    top->winId();
    if (QWindow *handle = window->windowHandle())
        handle->setTransientParent(top->windowHandle());
}

void keepAboveMain(QWidget *window)
{
    keepAbove(window, mainWindow());
}

void openFor(QWidget *window, QWidget *owner)
{
    if (!window || !owner || window == owner)
        return;
    keepAbove(window, owner);
    auto &ties = registry().openedFor;
    // Each window has at most one owner: a new tie replaces the old one, and ties with a deleted
    // side are dropped.
    ties.removeIf([window](const auto &tie) { return !tie.first || !tie.second || tie.first == window; });
    ties.append(std::make_pair(QPointer<QWidget>(window), QPointer<QWidget>(owner)));
}

void closeWindowsOpenedFor(QWidget *owner)
{
    if (!owner)
        return;
    auto &ties = registry().openedFor;
    QList<QPointer<QWidget>> windows;
    for (const auto &tie : std::as_const(ties))
        if (tie.second == owner && tie.first)
            windows.append(tie.first);
    // After this call the owner has no ties left, even for windows that refuse to close.
    ties.removeIf([owner](const auto &tie) { return !tie.first || !tie.second || tie.second == owner; });
    // One closing may close another window of the list: each is asked while it lives.
    for (const QPointer<QWidget> &w : std::as_const(windows))
        if (w && w->isVisible())
            w->close();
}

QString openingFailureText(const QString &reason)
{
    QString text = QStringLiteral("Az ablak nem nyitható meg!");
    // Example: the reason "  disk full " adds a line break and "disk full"; an empty or blank
    // reason leaves only the first line.
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\r\n") + reason.trimmed();
    return text;
}

void reportOpeningFailure(const QString &reason)
{
    lum::ui::msgBox(openingFailureText(reason), lum::ui::OkOnly | int(lum::ui::Critical), QStringLiteral("Hiba"),
                    mainWindow());
}

void enableMainWindow(bool giveFocus)
{
    QWidget *main = mainWindow();
    if (!main)
        return;
    // A window that holds the main window takes the focus in its place; one
    // held disabled itself has the window that holds it above it.
    QWidget *const holder = mainWindowHeld() ? registry().holders.constLast().data() : nullptr;
    // With a live holder, the main window stays disabled and the holder added last takes the
    // focus; the focus goes only to a window that is enabled.
    main->setEnabled(!holder);
    QWidget *const active = holder ? holder : main;
    if (giveFocus && active->isEnabled()) {
        active->activateWindow();
        active->raise();
    }
}

void holdMainWindow(QWidget *window)
{
    if (!window)
        return;
    auto &holders = registry().holders;
    holders.removeAll(QPointer<QWidget>());
    // Holding twice with the same window adds it once, so a single release frees it.
    if (!holders.contains(window))
        holders.append(window);
    if (QWidget *main = mainWindow())
        main->setEnabled(false);
}

void releaseMainWindow(QWidget *window)
{
    auto &holders = registry().holders;
    holders.removeAll(QPointer<QWidget>());
    // Releasing does not enable the main window; enableMainWindow or restoreMainWindow does that
    // when next called.
    holders.removeAll(QPointer<QWidget>(window));
}

bool mainWindowHeld()
{
    auto &holders = registry().holders;
    // A holder that was deleted without being released no longer holds.
    holders.removeAll(QPointer<QWidget>());
    return !holders.isEmpty();
}

namespace {
QWidget *runOpening(const Opening &opening);

// Undoes what a failed opening did to the main window.
void restoreMainWindow()
{
    if (QWidget *main = mainWindow()) {
        // Setting full opacity also undoes the dimming of an 'A' step.
        main->setEnabled(!mainWindowHeld());
        lum::screen::setWindowAlpha(main, 255);
    }
}
} // namespace

QWidget *openChild(const Opening &opening)
{
    // An invalid opening or an unregistered name returns nullptr without any message.
    if (!opening.isValid() || !isRegistered(opening.window))
        return nullptr;
    // Remembered so that a failure discards only a window this opening created; a window that was
    // already open stays.
    const bool wasLoaded = loadedWindow(opening.window) != nullptr;
    try {
        return runOpening(opening);
    } catch (const std::exception &e) {
        if (!wasLoaded)
            if (QWidget *partial = loadedWindow(opening.window)) {
                partial->hide();
                partial->deleteLater();
            }
        restoreMainWindow();
        reportOpeningFailure(lum::data::userReason(e));
        return nullptr;
    }
}

namespace {
QWidget *runOpening(const Opening &opening)
{
    QWidget *main = mainWindow();
    QWidget *child = loadWindow(opening.window);
    if (!child)
        return nullptr;

    // The window enables the main window again when it closes, however it closes.
    if (!child->property(kProtocolProperty).toBool()) {
        // The property marks the instance, so the destroyed connection is made only once however
        // often the same live window is opened.
        child->setProperty(kProtocolProperty, true);
        const bool focus = registry().classes.value(opening.window).focusMainOnClose;
        // loadWindow set WA_DeleteOnClose, so closing destroys the window, and this call then
        // re-enables the main window, giving it the focus or not according to the class's flag.
        QObject::connect(child, &QObject::destroyed, [focus] { enableMainWindow(focus); });
    }

    int group = 0;
    bool sized = false;
    // Steps run in the order of their letters, and unknown letters are skipped. Example: "DZSMT"
    // disables the main window, sizes and centres the child, shows it, writes the mode and applies
    // settings group 0.
    for (const QChar step : opening.steps) {
        switch (step.toLatin1()) {
        case 'D':
            if (main)
                main->setEnabled(false);
            break;
        case 'Z':
            // The size is applied only when both twips values are positive; the window is centred
            // either way.
            sized = opening.widthTwips > 0 && opening.heightTwips > 0;
            if (sized)
                lum::screen::resizeTwips(child, opening.widthTwips, opening.heightTwips);
            lum::screen::centre(child);
            break;
        case 'S':
            child->show();
            child->raise();
            child->activateWindow();
            // The twips size is the outer size; the frame is known once shown.
            if (sized) {
                lum::screen::resizeTwips(child, opening.widthTwips, opening.heightTwips);
                lum::screen::centre(child);
            }
            break;
        case 'M':
            if (!setControlText(child, opening.modeField, opening.mode))
                qWarning("lumaren: window %s has no mode field %s", qPrintable(opening.window),
                         qPrintable(opening.modeField));
            break;
        case 'T':
            if (group < opening.settings.size())
                for (const FieldSetting &s : opening.settings.at(group))
                    apply(child, s);
            // Each 'T' takes the next group even after the list has run out, so the second 'T'
            // always means group 1.
            ++group;
            break;
        case 'A':
            // Dimming to alpha 150 happens only when attunesBe() is true.
            if (main && attunesBe())
                lum::screen::setWindowAlpha(main, 150);
            break;
        default: break;
        }
    }
    return child;
}
} // namespace

QString modeOf(const QWidget *window, const QString &modeField)
{
    return controlText(window, modeField);
}

bool setControlText(QWidget *window, const QString &name, const QString &text)
{
    if (!window)
        return false;
    QWidget *w = control(window, name);
    if (!w)
        return false;
    w->setProperty("text", text);
    return true;
}

QString controlText(const QWidget *window, const QString &name)
{
    if (!window)
        return {};
    // Unlike setControlText, only descendants are searched, so the window's own name finds nothing
    // and gives an empty text.
    const QWidget *w = window->findChild<QWidget *>(name);
    return w ? w->property("text").toString() : QString();
}

void registerOperation(const QString &name, std::function<void()> operation)
{
    // A second registration under the same name replaces the first.
    registry().operations.insert(name, std::move(operation));
}

void unregisterOperation(const QString &name)
{
    registry().operations.remove(name);
}

bool runOperation(const QString &name)
{
    const auto op = registry().operations.value(name);
    // An unknown name or an empty function returns false.
    if (!op)
        return false;
    try {
        op();
    } catch (const std::exception &e) {
        // A failing operation is reported like a failed opening, after the main window is
        // restored.
        restoreMainWindow();
        reportOpeningFailure(lum::data::userReason(e));
        return false;
    }
    return true;
}

} // namespace lum::shell
