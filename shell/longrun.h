#pragma once

#include "data/progress.h"

#include <functional>

namespace lum::shell {

// A long run of a window: a fund report, a flag reset, a statistics list, an
// export, import or daily backup, a sick-pay report, a conversion, the
// practice system's bulk transfer. While it works it lets the windows repaint
// but keeps the user's input waiting (data::runEventsWithoutInput); the window
// system's close of the main window waits with that input.
//
// The one rule of closing the main window around a run: a close asked for
// while a run works, or while a window that opened since the run began (its
// message window, a message box, the preview of its result) is still open,
// is not carried out then. It is remembered, and carried out as the main
// window's own close (the program ends at once) as soon as the run has ended
// and every such window has closed. A close asked for at any other time ends
// the program at once, as it always does.
//
// A close the window system held back during the run arrives when events run
// with input again: at the latest when the run's first modal window (its
// closing box, its preview) opens, whose modality would refuse it. So while a
// run works, the opening of a modal window first lets the held events
// through: the main window's close is remembered, and the rest goes as that
// window's modality would send it (keystrokes, clicks and other windows'
// closes held during the run are dropped, not answered into the box unseen).
//
// Each window makes one LongRun for the whole of a run, from its start to its
// end, its closing box and the preview of its result included.
//
// A run is one thing the user does: its statements wait for another
// program's lock as one run (data::OneLockWait): every hold that ends within
// the busy time-out is waited out, and one that lasts stops the run where it
// is, told after that one wait, every file as it was.
class LongRun {
public:
    LongRun();
    ~LongRun();
    LongRun(const LongRun &) = delete;
    LongRun &operator=(const LongRun &) = delete;

    // Whether a run works now.
    static bool active();

private:
    data::OneLockWait m_oneWait;
};

// The main window's close: true when it must wait (a run works, or a window
// it opened is still open); `close` is then carried out once they are over
// (once, however many closes were asked for meanwhile). False when the close
// may be carried out now.
bool closeWaitsForRun(std::function<void()> close);
// Whether a close of the main window asked for now would wait; nothing is
// remembered.
bool closeWouldWaitForRun();

// While a statement waits for a file another program holds locked (the
// windows repaint meanwhile, data/progress.h), the pointer shows the wait
// cursor, so the user sees that the program waits. runProgram installs it.
// Such a wait keeps the user's input waiting as a run does: while the main
// window is enabled it is a run for the main window's close, whose close is
// carried out once the wait and the modal box that tells its failure are
// over (a window the code opens after a wait that succeeded is no window of
// the run).
void showLockWaitsWithCursor();

} // namespace lum::shell
