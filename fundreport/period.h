#pragma once

#include <QDate>
#include <QString>

// The report period: months typed as "yyyy.mm" into the report windows'
// masked fields (an empty field reads "    .  ").
namespace lum::fundreport {

// The text of an empty "####.##" field.
inline const QString kEmptyMonth = QStringLiteral("    .  ");

// The months a report window proposes on the date given. Mode "0" (regular)
// and "E" (EU): last month in both fields; mode "1" (correction): the month
// before last, and last month as the settlement period.
struct PeriodDefaults {
    QString first;
    QString last;
    QString settlement;
};
PeriodDefaults defaultPeriods(const QString &mode, const QDate &today);

// "yyyy.mm" with four digits, a full stop and a month 01 to 12.
bool isMonthText(const QString &text);
// The month after a valid month text ("2010.12" gives "2011.01").
QString nextMonth(const QString &month);
// yyyymm: the first four characters followed by the last two.
QString periodCode(const QString &month);

// What is wrong with a typed period, checked in this order.
enum class PeriodProblem {
    None,
    EmptyFirst,      // "Hibás induló dátum!"
    EmptyLast,       // "Hibás vég dátum!"
    EmptySettlement, // "Hibás elszámolási időszak dátum!"
    BadFirst,        // not a month: "Hibás induló dátum!"
    BadLast,         // not a month, or before the first: "Hibás vég dátum!"
    BadSettlement,   // not a month: "Hibás elszámolási időszak dátum!"
};
// A report of one month (the EU report) does not read the last month: its
// hidden field holds whatever it was given and is only checked for being empty.
PeriodProblem checkPeriod(const QString &first, const QString &last, const QString &settlement, bool withSettlement,
                          bool lastRead = true);
QString periodMessage(PeriodProblem problem);

} // namespace lum::fundreport
