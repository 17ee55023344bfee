#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Dates and times are stored and compared as text: "yyyy.mm.dd." (11
// characters, each part followed by a full stop), as typed into the date
// masks. They are built from the date's parts, never from the locale.
namespace lum::dates {

// The text of an empty date mask of the entry window.
inline const QString kEmptyDate = QStringLiteral("    .  .  .");
// The text of an empty date mask whose prompt character is "_".
inline const QString kEmptyDateUnderscore = QStringLiteral("____.__.__.");

QString toText(const QDate &date);               // "2026.12.14."
QDate fromText(const QString &text);             // invalid when not a real date
bool isEmptyDate(const QString &text);           // an empty mask, with either prompt
QString timeText(const QTime &time);             // "hh:mm:ss"
QString visitTime(const QString &hhmm);          // "hh:mm" -> "hh:mm:00"

// Report files: yyyymmdd, hhmm, yyyymm.
QString compactDate(const QString &dateText);
QString compactTime(const QString &timeText);
QString period(int year, int month);

} // namespace lum::dates
