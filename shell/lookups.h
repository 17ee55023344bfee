#pragma once

#include <QString>

// Code-to-name look-ups used by reports, statistics and lists. Each call reads
// the table as it is at that moment (also right after the table browser has
// changed it) through the connection the data layer keeps open. Codes are
// compared whole, as bound values. Database failures reach the caller as
// lum::data::DbError.
namespace lum::shell {

// NEMET_PONT of the intervention in BEAV (beav.mdb); 0 when there is none.
double Beav_Pontszam(const QString &code);
// BEAV_NEV of the intervention; the text "0" when there is none.
QString Beav_Megnevezes(const QString &code);
// "NEVE (Taj)" of the patient in Paciensek (lumdata.mdb); an empty name or TAJ
// adds nothing; the text "-1" when there is no such patient.
QString Paciens_Nev_Taj(qint32 id);
// NEV of the doctor in ORVOSOK (lummod.mdb); empty when there is none.
QString Orvos_Neve(const QString &code);
// REND_NEV of the unit in SZAKREND (lummod.mdb); empty when there is none.
QString Szakrend_Neve(const QString &code);
// The interventions of a sheet from EUSZOLG (lumdata.mdb) in stored order:
// " Name1(Code1), Name2(Code2)"; empty for a sheet without interventions.
QString Ellatasok_Listaja(const QString &sheetId);

} // namespace lum::shell
