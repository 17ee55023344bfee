/*
 * Turns "yyyy.mm" month texts, as typed into the report windows, into default periods, following
 * months and period codes, and checks them. defaultPeriods steps back one or two months from today
 * and wraps into the previous year. checkPeriod tests the fields in a fixed order, and
 * periodMessage gives the message for each problem.
 */
#include "fundreport/period.h"

namespace lum::fundreport {
namespace {
QString monthText(int year, int month)
{
    return QStringLiteral("%1.%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}
} // namespace

PeriodDefaults defaultPeriods(const QString &mode, const QDate &today)
{
    int year = today.year();
    // Mode "1" steps back two months and every other mode one: on 2011-01-15, mode "1" gives month
    // -1, which the wrap turns into 2010.11.
    int month = today.month() - (mode == u"1" ? 2 : 1);
    if (month <= 0) {
        month += 12;
        --year;
    }
    PeriodDefaults d;
    d.first = d.last = monthText(year, month);
    // The settlement month is the one after: 2010.12 gives 2011.01.
    d.settlement = month == 12 ? monthText(year + 1, 1) : monthText(year, month + 1);
    return d;
}

bool isMonthText(const QString &text)
{
    if (text.size() != 7 || text.at(4) != QLatin1Char('.'))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6})
        if (!text.at(i).isDigit() || text.at(i).unicode() > '9')
            return false;
    const int month = text.mid(5, 2).toInt();
    return month >= 1 && month <= 12;
}

QString nextMonth(const QString &month)
{
    // The text must already pass isMonthText; nothing is checked here.
    const int year = month.left(4).toInt();
    const int m = month.mid(5, 2).toInt();
    return m == 12 ? monthText(year + 1, 1) : monthText(year, m + 1);
}

QString periodCode(const QString &month)
{
    // "2010.03" gives "201003".
    return month.left(4) + month.right(2);
}

PeriodProblem checkPeriod(const QString &first, const QString &last, const QString &settlement, bool withSettlement,
                          bool lastRead)
{
    if (first == kEmptyMonth)
        return PeriodProblem::EmptyFirst;
    if (last == kEmptyMonth)
        return PeriodProblem::EmptyLast;
    if (withSettlement && settlement == kEmptyMonth)
        return PeriodProblem::EmptySettlement;
    if (!isMonthText(first))
        return PeriodProblem::BadFirst;
    // Zero-padded "yyyy.mm" texts sort as months, so a plain string comparison orders them:
    // "2010.12" < "2011.01".
    if (lastRead && (!isMonthText(last) || last < first))
        return PeriodProblem::BadLast;
    if (withSettlement && !isMonthText(settlement))
        return PeriodProblem::BadSettlement;
    return PeriodProblem::None;
}

QString periodMessage(PeriodProblem problem)
{
    switch (problem) {
    case PeriodProblem::EmptyFirst:
    case PeriodProblem::BadFirst:
        return QStringLiteral("Hibás induló dátum!");
    case PeriodProblem::EmptyLast:
    case PeriodProblem::BadLast:
        return QStringLiteral("Hibás vég dátum!");
    case PeriodProblem::EmptySettlement:
    case PeriodProblem::BadSettlement:
        return QStringLiteral("Hibás elszámolási időszak dátum!");
    case PeriodProblem::None:
        break;
    }
    // None has no message and gives an empty text.
    return {};
}

} // namespace lum::fundreport
