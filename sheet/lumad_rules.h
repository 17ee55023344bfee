#pragma once

#include "codes/kodlistak.h"
#include "platform/outcome.h"

#include <QString>
#include <optional>

class QWidget;

namespace lum::sheet {
class lumad;
}

// The field rules of the entry window as tables: where Enter, Down and Up
// lead, which fields take digits only, the leave checks of the coded fields
// and the date fields. The tables name each field by its member of the
// window, so the compiler checks them and no field is looked up by a text.
// The window calls them and shows the messages.
namespace lum::sheet::lumadrules {

// A control of the entry window, given by its member: control<&lumad::Text11>.
using Control = QWidget *(*)(const lumad &);
template <auto Member>
QWidget *control(const lumad &window)
{
    return window.*Member;
}

// Fixed moves of a field (nullptr: the key does nothing there); a hidden or
// disabled field is passed over in the direction of the move (the partial fee
// after the payment category). Fields whose move depends on the window
// (Text32..Text34, the user fields) are decided by the window itself.
struct Nav {
    QWidget *enter = nullptr, *down = nullptr, *up = nullptr;
};
std::optional<Nav> navigation(const lumad &window, const QWidget *field);

// True for the fields whose key filter lets only the digits, the comma and
// Backspace through.
bool digitsOnly(const lumad &window, const QWidget *field);
bool keyPassesFilter(const lumad &window, const QWidget *field, QChar c);

// Leave check of a coded visit field (payment category, accident, visit type,
// onward referral, EU-sheet flag, settlement statement).
struct CodedCheck {
    codes::Kodlista lista;
    QString emptyBecomes; // written when the trimmed text is empty ("" for Text48: stays empty)
    QString message;      // shown (critical, "Hiba") for a code outside the list
};
std::optional<CodedCheck> codedCheck(const lumad &window, const QWidget *field);

// ok(): accepted; otherwise the refusal's message.
struct LeaveResult : Outcome {
    std::optional<QString> newText; // text written into the field
};
// Runs the coded check: an empty field gets its default; a code that is not in
// the field's list (compared exactly) is refused, and the settlement statement
// becomes "10" on every refusal, whatever field refused.
LeaveResult leaveCoded(const lumad &window, const QWidget *field, const QString &text);

// A real calendar date "yyyy.mm.dd." (a mask with blanks among its digits is none).
bool isCalendarDate(const QString &maskText);
// Birth date and referral date: a four-digit year of at least 1860 and a real date.
bool isDateFrom1860(const QString &maskText);

// The leave checks of the date fields; nullopt: accepted, else the message.
std::optional<QString> leaveDate(const lumad &window, const QWidget *field, const QString &maskText);

} // namespace lum::sheet::lumadrules
