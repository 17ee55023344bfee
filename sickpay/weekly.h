#pragma once

#include "platform/mounts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// The weekly sick-pay report to the fund: the cases of `TAPPENZ` begun and
// closed in one calendar week of one unit, the working table `Leval_tp`, the
// two cover lists KULDOTPF.txt and KULDOTPK.txt and the fixed-width report
// file with its marker. Plain functions; the window `Levform_tappenz` only
// collects the typed values and shows the outcome.
namespace lum::sickpay {

// The values of a run after the one check: codes, year and week trimmed,
// names looked up. Every later step uses these and nothing typed.
struct RunInput {
    QString mode;       // "0" weekly report, "1" correction report
    QString unit;       // SZAKREND code, nine characters
    QString doctor;     // stamp number of the doctor
    QString leader;     // stamp number of the leading doctor, or empty
    QString year;       // four digits
    QString week;       // two digits, 01 to 53
    QString unitName;   // REND_NEV
    QString doctorName; // NEV of the doctor
    QString leaderName; // NEV of the leading doctor, empty without one
    QString fundCode;   // KVF_kod of the institution: names the marker file
    QString institutionName;
    bool hasLeader() const { return !leader.isEmpty(); }
};

// The typed values of the window.
struct Typed {
    QString mode, unit, doctor, leader, year, week;
};

// Trims and checks the typed values in the window's order: unit, doctor,
// leading doctor, week, year, then the institution. The message to show, or
// the checked values, with the typed value the message is about (None for
// the institution's data, which is not typed here).
enum class TypedField { None, Unit, Doctor, Leader, Year, Week };
struct Checked {
    std::optional<RunInput> input;
    QString message;
    TypedField field = TypedField::None;
};
Checked checkInput(const Typed &typed);

inline const QString kNoUnit = QStringLiteral("Ilyen szakrendelőkód nincs, írjon be másikat!");
inline const QString kNoDoctor = QStringLiteral("Ilyen orvoskód nincs, írjon be másikat!");
inline const QString kNoLeader = QStringLiteral("Ilyen orvoskód(vezető) nincs, írjon be másikat!");
inline const QString kBadWeek = QStringLiteral("Nem megfelelő a hétszám formátuma! (min. 2 karakter)");
// A week of two characters that is no week of a year.
inline const QString kNoSuchWeek = QStringLiteral("Nem létező hétszám! (01-53)");
inline const QString kBadYear = QStringLiteral("Nem megfelelő az évszám formátuma! (4 számjegy)");
inline const QString kBadUnitCode = QStringLiteral("A szakrendelőkód 9 karakteres legyen, elválasztójel nélkül!");
inline const QString kBadFundCode = QStringLiteral("Az intézet KVF kódja hibás!");
inline const QString kDone = QStringLiteral("Leválogatás kész");
// A unit's or doctor's name that could not be read when its field was left.
inline const QString kNameUnreadable = QStringLiteral("A megnevezés nem olvasható ki!");
// A database failure of a run, told by the database's own reason.
QString selectionFailureText(const QString &reason);

// The week key the sheet save stores: the year's last two digits and the week.
QString weekKey(const RunInput &input);

// The two selection steps.
enum class Step { Begun, Closed };
// The record kind of a step for a correction marker and a deletion marker.
QString recordKind(Step step, const QString &jav, const QString &trl);

// One selected case: the `TAPPENZ` values as read (Null stays invalid).
struct Case {
    QVariant naplo, elozo, taj, gyertaj, nem, kor, diag, felvmod, tapjell, kezd, veg, megszmod;
};
// The cases of a step in stored order.
QList<Case> selectCases(Step step, const RunInput &input, const QString &jav, const QString &trl);

// A date text "yyyy.mm.dd." as yyyymmdd; a missing date stays missing.
QVariant asYmd(const QVariant &date);

// The `Leval_tp` row of a case, thirteen values in column order.
QVariantList levalRow(Step step, const QString &kind, const Case &c);

// The lines of a cover list: heading, one line per case, footer.
QString caseLine(Step step, int number, const Case &c);
QStringList listLines(Step step, const RunInput &input, const QDate &made, const QList<Case> &cases);

// The report file.
QString reportFileName(const RunInput &input);
QString headerLine(const RunInput &input, const QDate &made, int records);
QString recordLine(const QVariantList &levalRow);

// What a run tells its window: the progress of a phase (phase text, cases
// done, total) and the start of the delivery into the output folder.
struct Feedback {
    std::function<void(const QString &phase, int done, int total)> progress;
    std::function<void()> delivering;
};

enum class RunEnd {
    Done,        // files written and delivered
    Failed,      // a step failed before delivery: no file of the run in either folder
    Undelivered, // the files stand in the working folder; the marker or the copies failed
};
struct RunResult {
    RunEnd end = RunEnd::Failed;
    QString message;    // what to tell the user when the run did not end well
    int error = 0;      // the file or report error number of a failed step
    int rows = 0;       // rows of Leval_tp
    QString reportFile; // name of the report file
};
// The whole run: empties Leval_tp, fills it and reads its rows back in one
// transaction, which is all it takes from the databases; makes the two
// lists and the report file whole in memory; writes them into the working
// folder, where they take their names together or not at all; then the
// marker into the output folder (the working folder when it is empty) and
// the copies of the three files there, which take their names together too.
// A run that ends Failed leaves no file of its own and the earlier files in
// either folder, an Undelivered one the earlier files in the output folder; a
// file failure names its cause in words where the system's error tells it.
// outputFolder is the folder as the window fixed it: where a medium was then
// and none is mounted there now, the run writes nothing anywhere, or (gone
// during the run) nothing more there, and says the medium was removed.
RunResult runReport(const RunInput &input, const lum::mounts::FixedFolder &outputFolder, const QDate &made,
                    const Feedback &feedback = {});

} // namespace lum::sickpay
