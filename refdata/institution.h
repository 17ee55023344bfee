#pragma once

#include "refdata/outcome.h"

#include <QString>
#include <optional>

// The institution record (table intezet, one row) and the login of the online
// insurance-status check (section ZUDAK of setup.ini).
namespace lum::refdata {

struct Institution {
    QString intNev, gyogyiKod, orvKod, szakrendKod, irsz, city, cim, bankszamla, adoigSzam, kvfKod;
};

// The fields of the window in their order (Enter and the arrow keys).
enum InstitutionField { FText1, FText2, FText3, FText4, FIrsz, FText5, FCim, FMaskEdBox1, FMaskEdBox2, FText8, FText6, FText7 };

inline const QString kBankMask = QStringLiteral("########-########-########");
inline const QString kTaxMask = QStringLiteral("########-#-##");

// Sets the path of setup.ini (the working folder followed by "/setup.ini")
// the first time the institution record is touched; later calls keep it.
void setIniPathOnce();

// Whether intezet has a row (the main window's check at every activation).
// Sets the path of setup.ini first, as loading the institution window does.
bool institutionExists();

// The first row, or none; throws data::DbError when it cannot be read.
std::optional<Institution> loadInstitution();
// What the window tells when the record cannot be read, before the reason:
// its fields are not offered, and a store leaves the record as it is.
inline const QString kInstitutionUnreadable =
    QStringLiteral("Az intézeti adatok nem olvashatók be, ezért most nem módosíthatók!");
// Whether a stored account or tax number means none ("0" or missing).
bool meansNone(const QString &stored);

// The check of a store. A missing field is told in the status line (status
// true, the text begins with a blank); a code too short in an error box.
struct InstitutionCheck : Outcome {
    bool status = false; // the message goes to the status line, not a box
};
InstitutionCheck checkInstitution(const Institution &record);

// Writes the first row (adds it when the table is empty). Throws data::DbError.
void storeInstitution(const Institution &record);

// The place of the first postcode row that begins with the typed postcode
// (trimmed). No value: the place field stays as it is (the postcode table is
// empty); an empty text: the field is emptied.
std::optional<QString> placeForPostcode(const QString &typed);

// The login of the online check, from setup.ini.
QString zudakLogin();
QString zudakPassword();
// Saves section ZUDAK: Login, then Password in protected form. False when the
// file could not be written.
bool saveZudak(const QString &login, const QString &password);

} // namespace lum::refdata
