#pragma once

#include "codes/kodlistak.h"
#include "platform/outcome.h"

#include <QString>
#include <optional>

// The field rules of the entry window that need no widget: where Enter, Down
// and Up lead, which fields take digits only, the leave checks of the coded
// fields and the date fields. The window calls them and shows the messages.
namespace lum::sheet::lumadrules {

// Fixed moves of a field (object names; empty: the key does nothing there).
// Fields whose move depends on the window (Text19, Text32..Text34, the user
// fields) are decided by the window itself.
struct Nav {
    QString enter, down, up;
};
std::optional<Nav> navigation(const QString &field);

// True for the fields whose key filter lets only the digits, the comma and
// Backspace through.
bool digitsOnly(const QString &field);
bool keyPassesFilter(const QString &field, QChar c);

// Leave check of a coded visit field (payment category, accident, visit type,
// onward referral, EU-sheet flag, settlement statement).
struct CodedCheck {
    codes::Kodlista lista;
    QString emptyBecomes; // written when the trimmed text is empty ("" for Text48: stays empty)
    QString message;      // shown (critical, "Hiba") for a code outside the list
};
std::optional<CodedCheck> codedCheck(const QString &field);

// ok(): accepted; otherwise the refusal's message.
struct LeaveResult : Outcome {
    std::optional<QString> newText; // text written into the field
};
// Runs the coded check: an empty field gets its default; a code that is not in
// the field's list (compared exactly) is refused, and the settlement statement
// becomes "10" on every refusal, whatever field refused.
LeaveResult leaveCoded(const QString &field, const QString &text);

// A real calendar date "yyyy.mm.dd." (a mask with blanks among its digits is none).
bool isCalendarDate(const QString &maskText);
// Birth date and referral date: a four-digit year of at least 1860 and a real date.
bool isDateFrom1860(const QString &maskText);

// The leave checks of the date fields; nullopt: accepted, else the message.
std::optional<QString> leaveDate(const QString &field, const QString &maskText);

} // namespace lum::sheet::lumadrules
