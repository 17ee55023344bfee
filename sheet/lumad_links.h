#pragma once

#include "sheet/save.h"

#include <QString>
#include <functional>

// Entry points of the windows that the entry window opens but that are built
// elsewhere: the code picker, the EU-sheet window, the patient history, the
// sheet list of the combined statement, the prescription window and the online
// insurance-status check. Each of those windows registers its opener here when
// its library is linked in; while an entry point is empty the entry window's
// action does nothing visible (and does not disable itself). A window opened
// for the sheet is opened with lum::shell::openFor, so that it closes with
// the entry window however that window goes.
namespace lum::sheet {

// What the entry window and the windows opened for its sheet tell, before
// the reason, when a list's table cannot be read: never an empty list, as if
// the table had no rows.
inline const QString kListUnreadable = QStringLiteral("A lista nem olvasható be!");

class lumad;
struct EuSheet;

// What the patient-history window receives (its caption field honnan is "AMBLAP").
struct PatientHistoryRequest {
    QString TAJ, All, Nev, Irsz, Telepules, Cim, Anyja;
    QString Tol, Ig; // the last year: "yyyy.mm.dd." texts
};

// The header of a prescription.
struct PrescriptionHeader {
    QString RNev, RCime, RSzuletesiIdo, RTajSzam, BNO_1, Rmenny2, RDatum, Naploszam;
};

// The sheet list of the combined settlement statement: the patient's TAJ
// (trimmed, the sheets are selected by it) and the caption of its label paciens.
struct CombinedStatementRequest {
    QString taj;
    QString paciens;
};

// Code picker modes, as the picker's mode panel SSPanel34 reads them.
enum class PickerMode { Interventions = 1, Diagnosis1 = 2, Diagnosis5 = 6, Citizenships = 7 };

struct CompanionLinks {
    // lumad_kieg1 in the given mode ("1" interventions, "2".."6" BNO 1..5, "7"
    // citizenships). A pick is written back through lumad::pickIntervention,
    // pickDiagnosis or pickCitizenship; Esc through the cancel functions.
    // Throws lum::data::DbError when the mode's table cannot be read.
    std::function<void(lumad &, int mode)> codePicker;
    // lumad_kieg2 shown modeless for the sheet's EU data (edited in place);
    // its OK button hides it and enables the entry window again.
    std::function<void(lumad &, EuSheet &)> euSheet;
    // KortortenetForm; closing it enables the entry window.
    std::function<void(lumad &, const PatientHistoryRequest &)> patientHistory;
    // amblapokForm; closing it enables the entry window.
    std::function<void(lumad &, const CombinedStatementRequest &)> combinedStatement;
    // ReceptForm; closing it enables the entry window.
    std::function<void(lumad &, const PrescriptionHeader &)> prescription;
    // BIZTELL_1: checks the TAJ itself and writes the answer back through
    // lumad::setOnlineCheckResult.
    std::function<void(lumad &)> onlineCheck;
    // Visit-fee receipt and the settlement statement of the sheet.
    std::function<void(lumad &)> visitFeeReceipt;
    std::function<void(lumad &)> settlementStatement;
    // The acknowledgement of a missing entitlement, for the TAJ as the field
    // holds it; the entitlement panel calls it while its caption is "N".
    std::function<void(lumad &, const QString &taj)> acknowledgement;
    // Runs at the end of every new entry window's construction, so that a
    // companion library can attach its rules to the window's fields (the
    // sick-pay frame's field rules).
    std::function<void(lumad &)> windowCreated;
    // What the save asks of other parts: the practice-system synchronisation,
    // composing the notice, printing and previewing it.
    SaveHooks saveHooks;
};

// The program-wide registry.
CompanionLinks &companionLinks();

} // namespace lum::sheet
