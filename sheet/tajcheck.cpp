/*
 * Validates a TAJ by its length, its digits and a weighted check digit, and turns a "yyyy.mm.dd."
 * mask text into a date and a year-plus-week key. Het_Szama stores its result in a function-local
 * static that HetSzam reads back, so HetSzam returns the number from the latest Het_Szama call, or
 * 0 before any call.
 */
#include "sheet/tajcheck.h"

#include "platform/dialogs.h"

namespace lum::sheet {
namespace {

int &hetSzamValue()
{
    static int value = 0;
    return value;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The Monday that starts the week holding d.
QDate weekStart(const QDate &d)
{
    return d.addDays(1 - d.dayOfWeek());
}

} // namespace

TajHiba tajHiba(const QString &taj)
{
    if (taj.size() != 9)
        return TajHiba::Hossz;
    int odd = 0;
    int even = 0;
    for (int i = 0; i < 9; ++i) {
        const QChar c = taj.at(i);
        if (!isDigit(c))
            return TajHiba::NemSzamjegy;
        const int digit = c.unicode() - '0';
        // The ninth character is only checked for being a digit here; it is compared with the
        // computed check digit afterwards.
        if (i == 8)
            break;
        if (i % 2 == 0)
            odd += digit;
        else
            even += digit;
    }
    // Example: for "123456788" the odd places sum to 1+3+5+7 = 16 and the even places to 2+4+6+8 =
    // 20, so (48 + 140) % 10 = 8, which matches the ninth digit.
    const int check = (3 * odd + 7 * even) % 10;
    return (taj.at(8).unicode() - '0') == check ? TajHiba::Nincs : TajHiba::Ellenorzo;
}

bool TAJ_Ellenor(const QString &taj)
{
    switch (tajHiba(taj)) {
    case TajHiba::Nincs:
        return true;
    case TajHiba::Hossz:
        ui::msgBox(QStringLiteral("A TAJ számnak 9 számjegyűnek kell lennie !"), ui::Critical, QStringLiteral("Hiba!"));
        return false;
    case TajHiba::NemSzamjegy:
        ui::msgBox(QStringLiteral("Ez a Taj. nem felel meg az előírásoknak!"), ui::OkOnly);
        return false;
    case TajHiba::Ellenorzo:
        ui::msgBox(QStringLiteral("Hibás a TAJ szám, kérem javítsa!"), ui::Critical, QStringLiteral("Hiba!"));
        return false;
    }
    return false;
}

bool TAJ_Ervenyes(const QString &taj)
{
    return tajHiba(taj) == TajHiba::Nincs;
}

int Het_Szama(const QDate &d)
{
    const QDate januaryFirst(d.year(), 1, 1);
    // Example: for 10 January 2024 the two week starts are Mondays, 1 and 8 January, seven days
    // apart, which gives week 2.
    hetSzamValue() = 1 + int(weekStart(januaryFirst).daysTo(weekStart(d)) / 7);
    return hetSzamValue();
}

int HetSzam()
{
    return hetSzamValue();
}

QDate naptariDatum(const QString &t)
{
    if (t.size() != 11 || t.at(4) != QLatin1Char('.') || t.at(7) != QLatin1Char('.') || t.at(10) != QLatin1Char('.'))
        return {};
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(t.at(i)))
            return {};
    return QDate(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt());
}

QString hetKulcs(const QString &dateText)
{
    const QDate d = naptariDatum(dateText);
    if (!d.isValid())
        return {};
    // For "2024.01.10." this joins "24" and "02" into "2402".
    return dateText.mid(2, 2) + QStringLiteral("%1").arg(Het_Szama(d), 2, 10, QLatin1Char('0'));
}

} // namespace lum::sheet
