#pragma once

#include "refdata/codeframes.h"

// The patient master frame's store: its checks, and the write of a new patient
// with the next patient identifier or of the patient the frame was opened for.
namespace lum::refdata {

// The thirteen columns, each as typed (the date masks with "_" where unfilled).
struct PatientFields {
    QString taj, azonTipus, nem, szulDat, neve, irszam, city, cim, anyjaNeve, leanykoriNeve, allampolRov, kgySzam,
        kgyLe;
};

inline const QString kUnfilledDate = QStringLiteral("____.__.__.");

// The fields a refused store names, for the focus after its message.
enum PatientField {
    PatientSzulDat,
    PatientNeve,
    PatientIrszam,
    PatientCity,
    PatientCim,
    PatientAnyjaNeve,
    PatientAllampolRov
};

// The first failing check of the store (critical icon, title "Hiba"), or none;
// its focus names the field to correct.
Outcome checkPatient(const PatientFields &fields);

// Stores the patient: target.rowId of Paciensek for a change, -1 for a new
// patient. A new patient gets the identifier Utolsok.UTPaciens + 1, or, when a
// patient already holds that one, the next above the highest identifier in
// use; the row and the counter are written in one transaction. *newId gets the
// identifier issued (new patients only).
Outcome storePatient(const RowTarget &target, const PatientFields &fields, qint64 *newId = nullptr);

// The country name of a citizenship code typed as it stands, or no value.
std::optional<QString> countryOf(const QString &rov);

} // namespace lum::refdata
