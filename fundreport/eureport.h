#pragma once

#include "fundreport/extraction.h"
#include "fundreport/fundfiles.h"
#include "fundreport/regular.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace lum::print {
class qcPrinter;
}

// The EU-sheet report: one 277-character record per sheet of the month that
// carries an EU insurance-document sheet, in "LUM" + fund code + ".INT",
// copied unpacked to the output folder; the sheets counted per unit in
// `Leval` for its printed cover note. It flags no sheet, so a month can be
// reported again at any time.
namespace lum::fundreport {

inline constexpr int kEuRecordWidth = 277;
inline const QString kNoEuSheets = QStringLiteral("Ebben az időszakban nincs jelenthető E-lap!");

// What one record is made of: the sheet's visit date, its EU sheet and its
// patient (absent when the sheet's patient has no row: blank patient fields).
struct EuSource {
    QVariant F_DATUM;
    QVariant NYOMT_JELL, MUNK_AZON, ELLAT_AZON, BIZT_SZAM, BIZT_ORSZ, BIZT_AZON, EKARTYA, EKARTYA_LE, NYOMT_TOL,
        NYOMT_IG, BIZT_NEV, BIZT_VAROS, BIZT_CIM;
    bool hasPatient = false;
    QVariant Nem, Szul_dat, Neve;
};

// A full name split into the surname (up to the first blank) and the given
// names (the rest, inner blanks kept), after outer blanks are removed.
struct NameParts {
    QString surname, givenNames;
};
NameParts splitName(const QString &fullName);

// One record: every field right-aligned behind blanks. periodCode is yyyymm.
// Throws ReportError 5 for a value longer than its field, 94 for a missing
// visit date.
QString euRecord(const QString &periodCode, const EuSource &source);

// A unit and the number of its reported sheets; its name (empty for a code
// not in SZAKREND) once nameUnits has looked it up.
struct EuUnit {
    QString code;
    qint64 sheets = 0;
    QString name;
};
// Looks up the units' names (lummod.mdb). Throws DbError.
void nameUnits(QList<EuUnit> &units);

struct EuReport {
    QString fileName;     // LUM1234.INT
    QByteArray file;      // Windows-1250, CR LF
    qint64 sheets = 0;    // selected sheets (EU_LAP "1" in the month)
    qint64 records = 0;   // of them with an EU sheet: one record each
    QList<EuUnit> units;  // units in the order of their first record
};

// Builds the file of month (yyyy.mm) in memory from the sheets in stored
// order. Throws ReportError or DbError. `made`, when given, is handed each
// new part of the file as it grows (a megabyte or more, the rest at the end).
using FileMade = std::function<void(QByteArrayView part)>;
EuReport buildEuReport(const Institution &institution, const QString &month, const Progress &progress = {},
                       const FileMade &made = {});

// `Leval`: replaced by the units given, all in one transaction; read in
// the order stored.
void storeUnitCounts(const QList<EuUnit> &units);
QList<EuUnit> readUnitCounts();

struct EuRunResult {
    RunEnd end = RunEnd::NotRun;
    int number = 0;
    EuReport report;         // its units named, when delivered
    Institution institution; // as the run read it, for the cover note
};

// The run: the institution's fund code, `Leval` emptied, the file built
// while the month is read, written as it grows under temporary names in the
// working and the output folder; then the counts stored and the units named,
// and only then the copy and the file take the report's name, together. A
// failure anywhere leaves nothing of the run under that name and the earlier
// report, in either folder; a
// delivered run needs no database any more: the caller composes the cover
// note from the result and previews it. One message on any failure ("Ebben
// az időszakban nincs jelenthető E-lap!" when the month has no EU sheet).
// Where a medium was when the window fixed outputFolder and none is mounted
// there now, the run stops before it writes there (fundreport/outputfolder.h).
EuRunResult runEuReport(const QString &month, const std::optional<lum::mounts::FixedFolder> &outputFolder,
                        const RunFeedback &feedback);

// The printed cover note into doc: the institution, the accounting period of
// monthText (yyyy.mm), one line per named unit (nameUnits) with its name
// (cut to the 30 characters of a unit name, empty when unknown) and count,
// the date made. It reads no database.
void Elap_Kisero_Nyom(print::qcPrinter &doc, const Institution &institution, const QString &monthText,
                      const QList<EuUnit> &units, const QDate &made);

} // namespace lum::fundreport
