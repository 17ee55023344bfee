#pragma once

// What a user sees, timed: input reaches the program through the X server as
// a user's does (XTest, on an X connection of the probe's own, so the event
// takes the same path as a real key or click), and the probe notes each time
// a widget of the program paints. A figure is then "from the input event to
// the paint that shows the answer", or "the longest time the screen did not
// change", never a signal or a timer of the program.
//
// It needs a real X display (Xvfb with a window manager: bench/xrun.sh) and
// the xcb platform; paintProbeAvailable() says whether the program has both.
// Header only: the window benchmarks link the widgets and X11/Xtst
// (the CMake target bench_paintprobe).
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// X11's macros clash with Qt's names (KeyPress, None, Bool ...).
#undef KeyPress
#undef KeyRelease
#undef None
#undef Bool
#undef Status
#undef Unsorted
#undef CursorShape
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef Expose

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace lum::bench {

// One clock for inputs and paints: milliseconds since the probe's process
// started counting (steady, not the wall clock).
inline double nowMs()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

inline bool paintProbeAvailable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Every paint of every widget of the program, with the time it began (the
// backing store is flushed to the screen right after the widgets of one
// update have painted, within a millisecond or two).
class PaintProbe : public QObject {
public:
    struct Paint {
        double ms;
        QPointer<QWidget> widget;
        QWidget *window; // the top-level window it belongs to (compare only)
        int note;        // what the note function said of it (0 without one)
    };

    // What a paint showed, asked at the moment it begins: the state a widget
    // paints is the state on the screen (a bar's filled pixels, a label's
    // text), whatever it is changed to afterwards.
    using Note = std::function<int(QWidget *)>;

    PaintProbe() { qApp->installEventFilter(this); }
    ~PaintProbe() override { qApp->removeEventFilter(this); }

    void clear() { m_paints.clear(); }
    void setNote(Note note) { m_note = std::move(note); }
    const std::vector<Paint> &paints() const { return m_paints; }

    // The first paint at or after `fromMs` that `accept` takes (a widget, its
    // window, or anything); -1 when there is none yet.
    double firstPaint(double fromMs, const std::function<bool(QWidget *)> &accept = {}) const
    {
        for (const Paint &p : m_paints)
            if (p.ms >= fromMs && p.widget && (!accept || accept(p.widget)))
                return p.ms;
        return -1;
    }
    // The first paint at or after `fromMs` whose note `accept` takes.
    double firstNoted(double fromMs, const std::function<bool(const Paint &)> &accept) const
    {
        for (const Paint &p : m_paints)
            if (p.ms >= fromMs && p.widget && accept(p))
                return p.ms;
        return -1;
    }

    // The longest time between `fromMs` and `toMs` in which nothing of the
    // program was painted (the edges count as paints: a run that paints
    // nothing from its start has one silence as long as the run). `endsAt`,
    // when given, receives the time the silence ended.
    double longestSilence(double fromMs, double toMs, double *endsAt = nullptr) const
    {
        double last = fromMs;
        double longest = 0, end = fromMs;
        for (const Paint &p : m_paints) {
            if (p.ms < fromMs || p.ms > toMs)
                continue;
            if (p.ms - last > longest) {
                longest = p.ms - last;
                end = p.ms;
            }
            last = p.ms;
        }
        if (toMs - last > longest) {
            longest = toMs - last;
            end = toMs;
        }
        if (endsAt)
            *endsAt = end;
        return longest;
    }

    // Where a silence ended: the widget painted last before `atMs` and the
    // one painted at it, by object name ("before -> at"), to find its cause.
    QString paintsAround(double atMs) const
    {
        QString before = QStringLiteral("(start)"), at = QStringLiteral("(end)");
        for (const Paint &p : m_paints) {
            const QString name = p.widget ? p.widget->objectName() : QStringLiteral("(gone)");
            if (p.ms < atMs)
                before = name;
            else if (p.ms == atMs) {
                at = name;
                break;
            }
        }
        return before + QStringLiteral(" -> ") + at;
    }

    // Every paint between `fromMs` and `toMs`, one a line, relative to
    // `fromMs`: when, which widget, its note (to look for a silence's cause).
    void printPaints(double fromMs, double toMs) const
    {
        for (const Paint &p : m_paints)
            if (p.ms >= fromMs && p.ms <= toMs)
                std::printf("    paint %9.1f ms %s (%d)\n", p.ms - fromMs,
                            p.widget ? qPrintable(p.widget->objectName()) : "(gone)", p.note);
    }

    // Runs the program's events (waiting for them, not spinning) until
    // `done` holds or `timeoutMs` has passed; true when it held.
    static bool runUntil(const std::function<bool()> &done, double timeoutMs)
    {
        const double end = nowMs() + timeoutMs;
        while (!done()) {
            if (nowMs() > end)
                return false;
            // Waits for the program's next event, at most 10 ms, so the time-out
            // and `done` are looked at even when the program has nothing to do.
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        }
        return true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const double at = nowMs();
            m_paints.push_back({at, w, w->window(), m_note ? m_note(w) : 0});
        }
        return false;
    }

private:
    std::vector<Paint> m_paints;
    Note m_note;
};

// Keys and clicks through the X server (XTest) on a connection of our own.
// Each call returns the time the event was handed to the server (flushed).
class XInput {
public:
    XInput() : m_display(XOpenDisplay(nullptr)) {}
    ~XInput()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XInput(const XInput &) = delete;
    XInput &operator=(const XInput &) = delete;

    bool isOpen() const { return m_display != nullptr; }

    // A key by its X keysym (XK_Return, XK_Tab, XK_F4 ...), with Shift,
    // Control or Alt held where asked.
    double key(KeySym sym, bool shift = false, bool control = false, bool alt = false)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (!code)
            return -1;
        // A keysym reached only with Shift on this keyboard (':' '?' ...).
        shift = shift || (XkbKeycodeToKeysymCompat(code, 0) != sym && XkbKeycodeToKeysymCompat(code, 1) == sym);
        std::vector<KeyCode> held;
        if (control)
            held.push_back(XKeysymToKeycode(m_display, XK_Control_L));
        if (alt)
            held.push_back(XKeysymToKeycode(m_display, XK_Alt_L));
        if (shift)
            held.push_back(XKeysymToKeycode(m_display, XK_Shift_L));
        for (KeyCode h : held)
            XTestFakeKeyEvent(m_display, h, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            XTestFakeKeyEvent(m_display, *it, False, CurrentTime);
        const double at = nowMs();
        XFlush(m_display);
        return at;
    }

    // One printable character of Latin-1 (digits, letters, '.', '-', ' '...):
    // its keysym is its code.
    double character(QChar c) { return key(static_cast<KeySym>(c.unicode())); }

    // A left click at a point of a widget (its centre by default); the pointer
    // moves there first, as a user's does.
    double click(QWidget *widget, QPoint local = QPoint(-1, -1))
    {
        if (local == QPoint(-1, -1))
            local = widget->rect().center();
        const QPoint global = widget->mapToGlobal(local);
        XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        const double at = nowMs();
        XFlush(m_display);
        return at;
    }

private:
    KeySym XkbKeycodeToKeysymCompat(KeyCode code, int level) const
    {
        int perCode = 0;
        KeySym *syms = XGetKeyboardMapping(m_display, code, 1, &perCode);
        const KeySym sym = (syms && level < perCode) ? syms[level] : NoSymbol;
        if (syms)
            XFree(syms);
        return sym;
    }

    Display *m_display;
};

// Whether the window is shown, mapped by the window manager and has the
// keyboard focus (what a user's first key needs); waits up to `timeoutMs`.
inline bool waitActive(QWidget *window, double timeoutMs = 5000)
{
    window->raise();
    window->activateWindow();
    return PaintProbe::runUntil([window] { return window->isActiveWindow(); }, timeoutMs);
}

} // namespace lum::bench
