#pragma once

#include <QString>
#include <array>

#include "platform/datetext.h"

// The working record of one ambulatory sheet: every field of the entry window
// and of its EU-sheet window, as text exactly as the window shows it. The
// new-sheet preparation and the correction loader fill it, the entry window
// shows and edits it, the save and the documents read it.
//
// Members carry the names of the controls that show them. Date masks hold
// "yyyy.mm.dd." or the empty mask "    .  .  ."; the visit time "hh:mm" or
// "  :  " when empty. Nothing here is trimmed or converted: the save does that.
namespace lum::sheet {

// The marker of a stored sheet being corrected (caption of SSPanel55).
inline const QString kJavitas = QStringLiteral("Javítás");

// The EU insurance-document data of the sheet (the EU-sheet window).
struct EuSheet {
    QString Text53;      // country of the valid insurance, EU country code (2)
    QString Text54;      // letter and number code of the form (6)
    QString Text55;      // family name (31)
    QString Text56;      // given name(s) (26)
    QString MaskEdBox7 = lum::dates::kEmptyDate;  // birth date
    QString Text57;      // foreign insurance number (20)
    QString Text58;      // identifier of the foreign insurer (26)
    QString Text59;      // number of the electronic card (20)
    QString MaskEdBox8 = lum::dates::kEmptyDate;  // expiry of the electronic card
    QString MaskEdBox9 = lum::dates::kEmptyDate;  // validity of the form, first day
    QString MaskEdBox10 = lum::dates::kEmptyDate; // validity of the form, last day
    QString Text60;      // name of the foreign insurer (30)
    QString Text61;      // insurer's postcode and town (30)
    QString Text62;      // insurer's street and house number (44)
    QString Text63;      // workplace identifier, the unit code when pre-filled (9)
    QString Text64;      // care identifier, the log number (8)

    // The values the pre-fill itself wrote last into the fields it fills. A
    // field still holding its pre-filled value (or empty) is the program's and
    // is filled again from the current sheet; any other value was typed by the
    // user and stays.
    struct Prefilled {
        QString Text53, Text55, Text56, MaskEdBox7, Text63;
    } prefilled;
};

struct SheetRecord {
    // --- header and hidden holders ---
    QString SSPanel54;   // sheet identifier (10 characters: workstation + 7 digits)
    QString SSPanel55;   // correction marker: "Javítás" while a stored sheet is corrected, else empty
    QString SSPanel2;    // institution name
    QString intcim;      // institution address line
    QString tranzkod;    // transaction code of the last online check (empty: none)
    QString jogviszony;  // insurance-status answer of the online check
    QString VizDijKot;   // visit-fee obligation code of the online check

    // --- correction block ---
    QString Text1 = QStringLiteral("0"); // correction kind: "0" own sheet, "1"/"2" correction sheet
    QString Text2;       // unit code of the corrected sheet
    QString MaskEdBox1 = lum::dates::kEmptyDate; // date of the corrected sheet
    QString Text3 = QStringLiteral("0"); // log number of the corrected sheet (8)

    // --- patient block ---
    QString Text4;       // patient's name (30)
    QString Text5;       // postcode (4)
    QString Text6;       // town (30)
    QString Text7;       // street address (44)
    QString Text8 = QStringLiteral("HUN"); // citizenship code (ALLAMPOL.ROV, 3)
    QString Text9;       // mother's name (30)
    QString Text10;      // maiden name (30)
    QString KGYSzam;     // number of the exemption card (30)
    QString KGYLe = lum::dates::kEmptyDate;      // expiry of the exemption card
    QString MaskEdBox2 = lum::dates::kEmptyDate; // visit date
    QString MaskEdBox3 = QStringLiteral("  :  "); // visit time "hh:mm"

    // --- sheet block ---
    QString Text11;      // specialist unit code (9)
    QString Text13;      // attending doctor's code (5)
    QString Text12;      // referrer code (9)
    QString Text70;      // referring doctor's code (5)
    QString Text73;      // referral reason (9)
    QString BeutaloKelte = lum::dates::kEmptyDate; // referral date
    QString Text14;      // log number (8)
    QString Text15;      // TAJ number (9)
    QString Text16;      // identifier type (Kodlista_AzonTipus, 1)
    QString Text17;      // sex (Kodlista_Nem, 1)
    QString MaskEdBox4 = lum::dates::kEmptyDate; // birth date
    QString Text19 = QStringLiteral("01"); // payment category (Kodlista_Terites, 2)
    QString Text71;      // partial fee, decimal comma allowed; shown only for category "0R" (6)
    QString Text20 = QStringLiteral("00"); // accident class (Kodlista_Baleset, 2)
    QString Text21 = QStringLiteral("1");  // visit type (Kodlista_EllTipus, 1)
    QString Text22 = QStringLiteral("0");  // onward referral (Kodlista_Tovakuldes, 1)
    QString Text52 = QStringLiteral("0");  // EU-sheet flag (Kodlista_EuLap, 1): "1" the sheet has an EU row
    QString Text48 = QStringLiteral("10"); // settlement-statement code (Kodlista_ElszNyil, 2)
    QString Text74;      // visit-fee code (Kodlista_Vizitdij, 2; hidden field)
    QString VizDijOsszeg = QStringLiteral("0"); // visit-fee amount in forints (4; hidden field)
    QString Text75;      // visit-fee payment mode (Kodlista_VizitdijFizMod, 2; hidden field)
    QString Text72 = QStringLiteral("0");  // legal title of payment or exemption (2; hidden field)

    // --- diagnoses (BNO 1 is the main one) and their names ---
    QString Text31, Text32, Text33, Text34, Text35;                // BNO codes 1 to 5 (5 each)
    QString SSPanel36, SSPanel39, SSPanel57, SSPanel58, SSPanel59; // names of BNO 1 to 5

    // --- intervention line being added (the added lines live in EUSZOLG) ---
    QString Text36;      // intervention code (5)
    QString SSPanel96;   // name of that intervention
    QString Text37 = QStringLiteral("1"); // quantity (2)
    QString BeavJelleg;  // kind A, V, C or D (Kodlista_BeavJelleg, 1)

    // --- user-defined fields 1 to 5 ---
    QString Text65, Text66, Text67, Text68, Text69;
    // true while user field i+1 is in use (its label shown: EGYEBPAR.Felh<i+1>_nev not blank)
    std::array<bool, 5> felhHasznalt{};

    // --- other-data frame SSFrame2 ---
    QString Text18 = QStringLiteral("0"); // laboratory request (Kodlista_Labor, 1)
    QString Text23 = QStringLiteral("0"); // imaging request (1)
    QString Text24 = QStringLiteral("0"); // CT, MRI or PET request (1)
    QString Text25 = QStringLiteral("0"); // fitness-for-work assessment (1): 1,2 open / 3,4,5 close a sick-pay case
    QString Text26 = QStringLiteral("0"); // physiotherapy request (1)
    QString Text27 = QStringLiteral("0"); // travel-cost claim (1)
    QString Text28 = QStringLiteral("0"); // prescriptions written (2)
    QString Text29 = QStringLiteral("0"); // medical-aid prescriptions written
    QString Text30 = QStringLiteral("0"); // medicinal-bath prescriptions written (2)

    // --- note frame SSFrame7 ---
    QString Text49;      // the note, several lines

    // --- sick-pay frame SSFrame6: the working fields of one case ---
    QString SSPanel63;   // identifier of the case (the sheet's own for a new sheet)
    QString SSPanel65;   // unit code
    QString SSPanel87;   // name
    QString SSPanel88;   // birth date
    QString SSPanel89;   // address: postcode, blank, city, ", ", street
    QString SSPanel90;   // main diagnosis
    QString SSPanel91;   // age in whole years
    QString SSPanel92;   // sex code
    QString SSPanel93;   // TAJ
    QString Text38;      // sick-pay log number
    QString Text39;      // end mode (Kodlista_TpMegszMod)
    QString Text40;      // start mode (Kodlista_TpFelvMod)
    QString Text41;      // kind of sick pay (Kodlista_TpJelleg)
    QString Text42;      // TAJ of the child (patient under 12)
    QString Text43;      // stamp number of the opening doctor
    QString Text44;      // log number of a preceding case
    QString Text45;      // stamp number of the closing doctor
    QString Text46;      // name of the parent (patient under 12)
    QString Text47;      // TAJ of the parent (patient under 12)
    QString MaskEdBox5 = lum::dates::kEmptyDate; // first day of the incapacity
    QString MaskEdBox6 = lum::dates::kEmptyDate; // last day of the incapacity
    QString Text50 = QStringLiteral("0"); // correction marker of the case
    QString Text51 = QStringLiteral("0"); // deletion marker of the case
    bool Check1 = false; // "Lezárás most"
    // The sheet's values the frame was last prepared (or loaded with its case)
    // from, as tappenzAlapja() puts them together; empty: never. A frame whose
    // sheet has changed since is prepared again before its case is stored.
    QString tappenzAlap;

    // --- the EU-sheet window's sixteen fields ---
    EuSheet eu;

    bool isCorrection() const { return SSPanel55.trimmed() == kJavitas; }
};

} // namespace lum::sheet
