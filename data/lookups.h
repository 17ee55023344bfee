#pragma once

#include "data/database.h"

#include <QString>
#include <optional>

// Every code-to-value look-up of the program, once: one indexed read of a
// code table through the kept connection, so each call sees the table as it
// is at that moment. Codes are compared whole (= ? on the key column, whose
// collation ignores letter case), always as bound values. When a code stands
// in several rows, the first row in stored order gives the value (ORDER BY
// rowid LIMIT 1), in every window alike.
//
// "Not found" is no value (std::nullopt); a row found with an empty column is
// an empty text, so a caller can tell the two apart (a failed look-up must
// never empty a stored value). Database failures reach the caller as DbError.
// The windows' own procedures (Visszaad_beav, Beav_Megnevezes, Szakrend_Neve
// ...) are one-line adapters over these.
namespace lum::lookup {

// BEAV (beav.mdb): name and points of an intervention.
struct Intervention {
    QString name;      // BEAV_NEV, empty when empty
    double points = 0; // NEMET_PONT, 0 when empty
};
std::optional<Intervention> intervention(const QString &code);
// The first intervention in code order whose code begins with the prefix
// (typed text taken literally).
std::optional<QString> interventionNameByPrefix(const QString &prefix);

// DIAGNOS (diagnos.mdb): D_NEV of a BNO code.
std::optional<QString> diagnosisName(const QString &code);

// SZAKREND (lummod.mdb): name and forint-per-point multiplier of a unit.
struct Unit {
    QString name;          // REND_NEV
    double multiplier = 0; // SZORZO, 0 when empty
};
std::optional<Unit> unit(const QString &code);

// ORVOSOK (lummod.mdb): NEV of a doctor.
std::optional<QString> doctorName(const QString &code);
// BEKULDO (lummod.mdb): NEV of a referrer.
std::optional<QString> referrerName(const QString &code);

// ALLAMPOL (lummod.mdb): country name and EU code of a citizenship (ROV).
struct Citizenship {
    QString country; // ORSZAG
    QString euCode;  // EUKOD
};
std::optional<Citizenship> citizenship(const QString &rov);

// IRSZ (lummod.mdb): the place (Nev) of a postcode.
std::optional<QString> placeByPostcode(const QString &postcode);
// The first place in postcode order whose postcode begins with the prefix.
std::optional<QString> placeByPostcodePrefix(const QString &prefix);
// Whether `place` is one of the places of `postcode` (a postcode may name several).
bool postcodeHasPlace(const QString &postcode, const QString &place);

// Paciensek (lumdata.mdb): name and TAJ of a patient by identifier.
struct PatientName {
    QString name; // Neve
    QString taj;  // TAJ
};
std::optional<PatientName> patientById(qint32 id);

// Patients by identifier. The TAJ column of a patient table (Paciensek, and
// the practice system's SZEMELY) holds whichever identifier the patient has:
// a TAJ, a passport or an EU card number ... (every identifier type), a TAJ
// with a wrong check digit too. A patient is found by that value, whatever
// its type: the first row in stored order whose TAJ equals it, compared as
// the column compares (HU: letter case ignored), the value as it is stored.
// Only an empty identifier (no value, or blanks only) names no patient:
// patients without one are never joined to each other.
bool namesPatient(const QString &identifier);
// The same rule as an SQL condition on a column of a statement the program
// writes: true where the column names a patient. SQL's TRIM strips blanks
// only; this strips every character namesPatient takes for white space (a
// tab, a no-break space ...), so a narrowing and a look-up agree.
QString namesPatientSql(const QString &column);
// The key of an identifier in a map that must agree with that comparison:
// identifiers the column takes for equal have one key.
QString identifierKey(const QString &identifier);
// The ID of the first patient of a patient table whose TAJ equals the
// identifier, on a connection of the caller (a conversion's or an import's,
// inside its transaction); `table` is the table's name in a statement, chosen
// by the program ("main"."Paciensek"). Nothing for an empty identifier or
// when no row has it.
std::optional<qint64> patientByIdentifier(QSqlDatabase db, const QString &table, const QString &identifier);

// Whether a code table has any row (some look-ups answer differently for an
// empty table). The table is the program's own name.
bool hasRows(lum::data::DbFile file, const QString &table);

} // namespace lum::lookup
