#pragma once

// Shared by the source files of the entry window's rules; not for other code.
#include "sheet/lumad.h"
#include "sheet/lumad_widgets.h"
#include "data/sqlerror.h"
#include "platform/dialogs.h"

#include <QString>
#include <exception>

namespace lum::sheet {

lumad::StoreHandler &currentStoreHandler();

namespace lumadinternal {

inline QString u(const char *text)
{
    return QString::fromUtf8(text);
}

inline const QString kHiba = QStringLiteral("Hiba");
inline const QString kHibaFelkialto = QStringLiteral("Hiba!");

inline bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// How many leave rules of the entry window are running on this thread.
inline thread_local int leaveRulesRunning = 0;
// How many change rules with a look-up (runChangeRule) are running on this thread.
inline thread_local int changeRulesRunning = 0;

// Guards a database read of a field rule: a failing read must not take the
// window down; it counts as "nothing found". A file another program holds is
// no answer at all: inside a leave rule it stops the rule, which tells the
// user so (runLeaveRule) instead of refusing or taking the value as if the
// code were unknown or the table empty; inside a change rule it stops the
// rule, whose look-up is done again later (runChangeRule).
template <class F>
auto guarded(F &&f, decltype(f()) fallback) -> decltype(f())
{
    try {
        return f();
    } catch (const lum::data::DbError &e) {
        if ((leaveRulesRunning > 0 || changeRulesRunning > 0) && lum::data::isInUse(e))
            throw;
        return fallback;
    } catch (const std::exception &) {
        return fallback;
    }
}

} // namespace lumadinternal

// The names every rule file of the entry window uses.
using lumadui::MaskField;
using lumadui::NoteField;
using lumadui::Panel;
using lumadui::TextField;
using namespace lumadinternal;
namespace ui = lum::ui;

} // namespace lum::sheet
