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

// A unit and the number of its reported sheets.
struct EuUnit {
    QString code;
    qint64 sheets = 0;
};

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
    EuReport report;
};

// The run: the institution's fund code, `Leval` emptied, the file built
// whole and written into the working folder under a temporary name, the
// counts stored, the file copied to the output folder. The file and its copy
// are written under their temporary names while the file is built; each takes
// its place only as the steps above come to it. One message on any
// failure ("Ebben az időszakban nincs jelenthető E-lap!" when the month has
// no EU sheet). The caller composes and previews the cover note.
EuRunResult runEuReport(const QString &month, const std::optional<QString> &outputFolder, const RunFeedback &feedback);

// The printed cover note into doc: the institution, the accounting period of
// monthText (yyyy.mm), one line per unit with its name (cut to the 30
// characters of a unit name, empty when unknown) and count, the date made.
void Elap_Kisero_Nyom(print::qcPrinter &doc, const Institution &institution, const QString &monthText,
                      const QList<EuUnit> &units, const QDate &made);

} // namespace lum::fundreport
