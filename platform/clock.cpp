/*
 * Gives now(), today() and time() from one process-wide pinned moment when one is set, else the
 * system clock. FixedClock saves the earlier pin and restores it on destruction, so nested clocks
 * must end in reverse order.
 */
#include "platform/clock.h"

#include <optional>

namespace lum::clock {
namespace {
std::optional<QDateTime> &pinned()
{
    static std::optional<QDateTime> value;
    return value;
}
} // namespace

QDateTime now()
{
    return pinned() ? *pinned() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

QTime time()
{
    return now().time();
}

FixedClock::FixedClock(const QDateTime &moment)
    : m_previous(pinned().value_or(QDateTime())), m_hadPrevious(pinned().has_value())
{
    pinned() = moment;
}

FixedClock::~FixedClock()
{
    if (m_hadPrevious)
        pinned() = m_previous;
    else
        pinned().reset();
}

void FixedClock::set(const QDateTime &moment)
{
    pinned() = moment;
}

} // namespace lum::clock
