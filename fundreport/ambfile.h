#pragma once

#include "fundreport/extraction.h"
#include "fundreport/fundfiles.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The regular report to the fund: the report file of the performed services
// ("lum" + fund code + ".amb": an 8-line header and one 194-character record
// per row of `Leval_er`) and its cover note "kuldo.txt". Both are built whole
// in memory before anything is written, so a value that does not fit stops
// the run before a file exists.
namespace lum::fundreport {

inline constexpr int kRecordWidth = 194;
inline constexpr int kCorrectionRecordWidth = 220;
inline constexpr qint64 kMaxRecords = 9999999;

// The base name of the report files: "lum" and the fund code.
QString reportBaseName(const Institution &institution);

// The 8 header lines: institution, tax number, period code (yyyymm), record
// count (7 digits) and the bank account's three groups.
QStringList headerLines(const Institution &institution, const QString &periodCode, qint64 records);

// One record of a working-table row (the columns of workingColumns(), the
// first 55 used). Throws ReportError 5 for a value longer than its field,
// 94 for a missing value in a required field.
QString ambRecord(const QVariantList &row);

// One record of the correction report (220 characters): the regular fields,
// then the correction mark and the corrected record's identifier, log number
// and date (the columns of workingColumns(Correction)). A diagnosis of
// blanks only is a blank field; a log number that is Null or zero is blank.
// Throws ReportError 5, 94, or 13 for a log number that is not a number.
QString amkRecord(const QVariantList &row);

// Numbers as the Hungarian workstation shows them: digits grouped by three
// with a blank. "##,##": rounded to a whole number, nothing for 0.
QString groupedWhole(double value);
// "##,##0.00" followed by " %": the share of done in total.
QString percentText(qint64 done, qint64 total);

// Points of one unit of each intervention code (NEMET_PONT of the first row
// of a code in BEAV), read once per run; codes compare as the HU collation does.
class PointTable {
public:
    static PointTable read();
    double points(const QString &code) const; // 0 for an unknown code
    QHash<QString, double> byFoldedCode;
};

// One unit of the cover note.
struct UnitTotal {
    QString code;
    qint64 rows = 0;
    double points = 0;
};

struct RegularReport {
    QString baseName;          // lum1234
    QByteArray reportFile;     // lum1234.amb, Windows-1250, CR LF
    QByteArray coverNote;      // kuldo.txt
    qint64 records = 0;
    qint64 interventions = 0;  // non-empty intervention codes of all records
    QList<UnitTotal> units;    // in ascending unit code
    double totalPoints = 0;
};

// Builds both files from the rows of `Leval_er` in stored order. periodText
// is the first period field as typed (yyyy.mm), made gives the date printed
// on the note. Throws ReportError (5, 13, 94) or DbError; a table without rows
// gives a report of 0 records, which the caller refuses.
RegularReport buildRegularReport(const Institution &institution, const QString &periodText, const QDate &made,
                                 const Progress &progress = {});

// The cover note's lines from its parts (the date as the workstation writes
// it: yyyy.mm.dd.).
QStringList coverNoteLines(const Institution &institution, const QString &periodText, const QDate &made,
                           const QList<UnitTotal> &units, double totalPoints, qint64 interventions);

// The correction report ("lum" + fund code + ".amk", 220-character records
// from `Leval_jav`) and its cover note "kuldo2.txt"; settlementText is the
// settlement period as typed (yyyy.mm). Same rules as the regular report.
RegularReport buildCorrectionReport(const Institution &institution, const QString &settlementText, const QDate &made,
                                    const Progress &progress = {});
QStringList correctionNoteLines(const Institution &institution, const QString &settlementText, const QDate &made,
                                const QList<UnitTotal> &units, double totalPoints, qint64 interventions);

} // namespace lum::fundreport
