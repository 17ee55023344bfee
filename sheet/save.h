#pragma once

#include "platform/outcome.h"
#include "sheet/sheetrecord.h"
#include "sheet/sickpay.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

// The sheet save (Adatlap_Tarol): validation, then the patient, the sheet,
// its sick-pay case, its EU row and the counters written in one transaction
// of lumdata.mdb, then the link of the online check, the practice-system
// synchronisation, the notice offer and the completion question.
namespace lum::sheet {

// A failure of composing or printing the notice; number 482 is the
// platform's printer error (no printer installed).
class NoticeError : public std::runtime_error {
public:
    explicit NoticeError(int number, const QString &text = QString())
        : std::runtime_error(text.toStdString()), number(number) {}
    int number;
};

// What other parts of the program contribute to the save. An empty member
// does nothing (the part that provides it is not there yet).
struct SaveHooks {
    // Practice-system synchronisation with the TAJ; reports its own failures.
    std::function<void(const QString &taj, const SheetRecord &rec)> akvoSzink;
    // Composes the ambulatory notice of the sheet (Amb_Ertesites_Nyom).
    std::function<void(const SheetRecord &rec)> ambErtesitesNyom;
    // Prints page 1 of the notice on the default printer / shows its preview.
    std::function<void()> nyomtat;
    std::function<void()> elonezet;
};

struct SaveContext {
    QString ambErt; // EGYEBPAR.Amb_ert as the entry window read it: "I" offers the notice
    SaveHooks hooks;
};

// The first failing rule of the validation.
// The message (exactly) and its box title (empty: the program's title); the
// field that gets the focus is given by its member of the record.
struct Elutasitas : Outcome {
    QString SheetRecord::*mezo = nullptr; // the field the message is about, which gets the focus
};

// Every value the writes need, worked out before anything is written.
struct TaroltErtekek {
    qint64 naplo = 0;          // Text14
    double terReszlDij = 0;    // Text71 (decimal comma)
    int vizDijOsszeg = 0;      // VizDijOsszeg
    QString fIdo;              // "hh:mm:00"
    int k = 0;                 // fitness-for-work code
    enum Tappenz { Semmi, Nyitas, Zaras } tappenz = Semmi;
    bool tappenzKihagyva = false;    // an opening refused: another case is open
    int betegKor = 0;                // age the frame was prepared for (SSPanel91)
    qint64 tpNaplo = 0;              // Text38 of an opening
    qint64 elozoNaplo = 0;           // Text44 of an opening
    QString thet;                    // week key of the first day
    std::optional<qint64> sajatEset; // rowid of the sheet's own case (correction opening)
    std::optional<qint64> zarandoEset; // rowid of the case a closing sheet closes
    QString zartEset;                  // its TAZON, kept as the sheet's link
    std::optional<qint64> visszanyitandoEset; // rowid of the case the sheet closed before, opened again
    bool semmitNemZar = false;         // a new closing sheet that finds no case to close
    QString thetveg;                 // week key of the last day
    qint64 tnUjSor = 0;              // TN of a DEFAULT row created by this save
};

// The validation, in order; the first failure wins. Reads the sheet's
// intervention count and, for a sick-pay code, the open case. The sick-pay
// frame is taken as it stands (the save prepares a stale one again first).
// On success fills `ertekek` when given.
std::optional<Elutasitas> Adatlap_Ellenoriz(const SheetRecord &rec, TaroltErtekek *ertekek = nullptr);

enum class TarolasEredmeny {
    Tarolva,    // stored (and, for a new sheet, the completion question answered)
    Elutasitva, // a validation rule refused it; nothing written
    Hiba,       // writing failed; nothing written
};

struct TarolasValasz {
    TarolasEredmeny eredmeny = TarolasEredmeny::Elutasitva;
    std::optional<Elutasitas> elutasitas; // the refusal (Elutasitva)
    QString hiba;                         // the database error text (Hiba)
    int paciensId = 0;                    // patient identifier stored with the sheet
    bool ujLap = false;                   // new sheet: Yes to "Kíván új beteget rögzíteni?"
    bool bezar = false;                   // new sheet stored: the entry window closes
    // The sick-pay frame prepared again by the save (the sheet had changed
    // since the frame was filled): the record holds the new frame, which the
    // window shows.
    std::optional<TappenzElokeszites> tappenzUjra;
};

// Adatlap_Tarol: validates the record, shows every message, writes, and
// tells the window what to do next. The record may change where the save
// fills a field (the child's TAJ of a parent's sick-pay case) and where it
// prepares a sick-pay frame again whose sheet has changed since.
TarolasValasz Adatlap_Tarol(SheetRecord &rec, const SaveContext &context);

} // namespace lum::sheet
