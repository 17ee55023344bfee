#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Today's date and the time of day, as every part of the program reads them.
// Tests pin the clock so that dates in sheets, reports and week keys are known.
namespace lum::clock {

QDateTime now();
QDate today();
QTime time();

// Pins the clock to a fixed moment until the object goes out of scope.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &moment);
    ~FixedClock();
    void set(const QDateTime &moment);
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

private:
    QDateTime m_previous;
    bool m_hadPrevious;
};

} // namespace lum::clock
