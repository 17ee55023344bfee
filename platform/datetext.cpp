/*
 * Converts a QDate to and from the "yyyy.mm.dd." text, built from the date's numeric parts, and
 * cuts that text into the compact report forms. fromText accepts only that fixed layout, with or
 * without the final stop, and yields an invalid date for anything else.
 */
#include "platform/datetext.h"

namespace lum::dates {

QString toText(const QDate &date)
{
    // An invalid date becomes the empty mask, which isEmptyDate recognises.
    if (!date.isValid())
        return kEmptyDate;
    return QStringLiteral("%1.%2.%3.")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate fromText(const QString &text)
{
    const QString t = text.trimmed();
    // yyyy.mm.dd with or without the closing full stop
    if (t.size() < 10 || t.at(4) != QLatin1Char('.') || t.at(7) != QLatin1Char('.'))
        return {};
    // Eleven characters pass only when the last is the closing stop, so "2026.12.14x" is refused.
    if (t.size() > 11 || (t.size() == 11 && t.at(10) != QLatin1Char('.')))
        return {};
    bool okY = false, okM = false, okD = false;
    const int y = t.mid(0, 4).toInt(&okY);
    const int m = t.mid(5, 2).toInt(&okM);
    const int d = t.mid(8, 2).toInt(&okD);
    if (!okY || !okM || !okD)
        return {};
    // Digits that make no calendar date, such as 2026.02.30, give an invalid QDate.
    return QDate(y, m, d);
}

bool isEmptyDate(const QString &text)
{
    return text == kEmptyDate || text == kEmptyDateUnderscore;
}

QString timeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString visitTime(const QString &hhmm)
{
    return hhmm + QStringLiteral(":00");
}

QString compactDate(const QString &dateText)
{
    // "2026.12.14." keeps "2026.12.14", then loses its stops: "20261214".
    QString out = dateText.left(10);
    out.remove(QLatin1Char('.'));
    return out;
}

QString compactTime(const QString &timeText)
{
    QString out = timeText.left(5);
    out.remove(QLatin1Char(':'));
    return out;
}

QString period(int year, int month)
{
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

} // namespace lum::dates
