#pragma once

#include <QDate>
#include <QString>

// The TAJ rule and the week number of the sick-pay cases.
namespace lum::sheet {

// The check digit of a TAJ: (3 x (d1+d3+d5+d7) + 7 x (d2+d4+d6+d8)) mod 10.
// The fault of a TAJ, in the order the check finds it.
enum class TajHiba {
    Nincs,        // a valid TAJ
    Hossz,        // not exactly nine characters
    NemSzamjegy,  // a character that is not a decimal digit (a blank included)
    Ellenorzo,    // the ninth digit is not the check digit
};
TajHiba tajHiba(const QString &taj);

// Checks a typed TAJ and shows at most one message; true when it passes.
bool TAJ_Ellenor(const QString &taj);
// The same rule without a message.
bool TAJ_Ervenyes(const QString &taj);

// The date a mask text "yyyy.mm.dd." names: exactly eleven characters, digits
// in the digit places, a full stop after each part, an existing day. An
// invalid QDate otherwise (a blank among the digits, 2023.02.30.).
QDate naptariDatum(const QString &maskText);

// The week number of a date within its own year, weeks starting on Monday:
// week 1 is the week that holds 1 January of the date's year, also when most
// of it lies in December. Sets the shared HetSzam and returns it.
int Het_Szama(const QDate &d);
int HetSzam();
// The week key of a date text "yyyy.mm.dd.": characters 3 and 4 (the year's
// last two digits) followed by the week number as two digits ("0907").
// The empty text when the text is not a calendar date.
QString hetKulcs(const QString &dateText);

} // namespace lum::sheet
