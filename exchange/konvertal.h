#pragma once

#include "exchange/sourcedb.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <stdexcept>

// The conversions of earlier products' data, without the window: the DOS
// predecessor's dBASE tables appended to lumdata.mdb and lummod.mdb, and a
// version 1.x lumdata.mdb copied into the template ld2.mdb, which then takes
// the place of lumdata.mdb. The conversion window KonvForm shows their
// progress and their messages.
//
// Every run is one unit: the DOS run writes lumdata.mdb and lummod.mdb in one
// transaction of one connection (the second file attached), the 1.x run fills
// a copy of the template that takes the place of lumdata.mdb in one rename.
// A run that fails, is killed or meets a full disk leaves the databases as
// they were. Rows and values that a run could not take are listed in its
// result, never passed over in silence; a write the disk refuses is no such
// row, it ends the run.
namespace lum::exchange {

// The ten progress rows of the window, 0 to 9.
inline constexpr int kKonvRows = 10;

// What a run shows while it goes; every member may be left empty.
struct KonvFeedback {
    std::function<void(int row, qint64 total)> start;        // the row's bar maximum and count panel
    std::function<void(int row, qint64 value)> advance;      // the row's bar value
    std::function<void(int row)> done;                       // the row's done mark
    std::function<void(int row, const QString &text)> label; // the row's label panel
};

// A failure that ends a run: the error number the message shows and what failed.
class KonvError : public std::runtime_error {
public:
    KonvError(int number, const QString &detail)
        : std::runtime_error(detail.toStdString()), number(number), detail(detail)
    {
    }
    int number;
    QString detail;
};

// Error numbers of the failure messages (the numbers the Access engine gave
// the same failures).
inline constexpr int kErrNoCurrentRow = 3021;    // a table without the row a step reads
inline constexpr int kErrDuplicateKey = 3022;    // a key the target already holds
inline constexpr int kErrFileNotFound = 3024;    // a database, folder or table file that is missing
inline constexpr int kErrBadPath = 3044;         // a folder that does not exist
inline constexpr int kErrTableNotFound = 3078;   // a table missing from a database
inline constexpr int kErrFieldTooSmall = 3163;   // a text longer than its column
inline constexpr int kErrFieldNotFound = 3265;   // a column missing from a source table
inline constexpr int kErrBadFormat = 3343;       // a file that cannot be read as a database
inline constexpr int kErrTypeMismatch = 3421;    // a value of the wrong kind for its column
inline constexpr int kErrNumericOverflow = 3349; // a number its column cannot keep (NaN, past its range)
inline constexpr int kErrAccessDenied = 70;      // a file that cannot be replaced or written
inline constexpr int kErrDiskFull = 61;          // a write refused because the disk is full
inline constexpr int kErrDiskError = 3043;       // any other write or read the disk refused

// The outcome of a run.
struct KonvResult {
    bool failed = false;
    int number = 0;                     // the failure's number
    QString detail;                     // what failed
    QStringList notTaken;               // rows and values that were not taken, one line each
    std::array<bool, kKonvRows> done{}; // rows whose done mark stays shown
    QString datedCopy;                  // 1.x run: the copy of the replaced lumdata.mdb
    QString templateKept;               // 1.x run: the template that could not be deleted, and why; empty when it went
};

// The message a finished DOS run shows, with its box style and title.
struct KonvMessage {
    QString text;
    int style = 0;
    QString title;
};
KonvMessage dosRunMessage(const KonvResult &result);
KonvMessage version1RunMessage(const KonvResult &result);

// A table's database in a run: a connection and the name the file has in it
// ("main", or the name it is attached under).
struct KonvTarget {
    KonvTarget(QSqlDatabase db, QString schema = QStringLiteral("main")) : db(db), schema(std::move(schema)) {}
    QSqlDatabase db;
    QString schema;
};

// `Konvertal`: appends every row of a source table to a target table, column
// i of the source row into column i of the target row. A value that its
// column cannot take leaves the column at its default and a row that the
// target refuses is not stored; both are listed in *notTaken. With
// notTaken == nullptr (`Konvertal2`) either ends the copy with a KonvError.
// `row` is the progress row; advanceLast false leaves the bar one short of
// the end, as the 1.x copy always did. A row for which passOver returns
// true is not copied (the caller says why). Returns the number of rows stored.
qint64 Konvertal(const SourceDb &source, const QString &sourceTable, const KonvTarget &target,
                 const QString &targetTable, int row, const KonvFeedback &feedback, QStringList *notTaken,
                 bool advanceLast = true, const std::function<bool(const QVariantList &)> &passOver = {});

// `Konvertal_beteg`: the DOS sheet table into BETEG and Paciensek of the
// target lumdata.mdb, patients found by their identifier (any type; an empty
// one finds none) or created from the counter Utolsok.UTPaciens (the sheet
// keeps the patient's whole number). A sheet whose identifier BETEG already
// holds is not stored again and is listed in *notTaken (and its identifier
// put into *passedOver); the identifiers of the sheets stored go into
// *storedSheets. The intervention lines then go in only with a sheet stored.
// Any other failure ends the run with a KonvError.
void Konvertal_beteg(const SourceDb &source, const QString &sourceTable, const KonvTarget &target, int row,
                     const KonvFeedback &feedback, QStringList &notTaken, QSet<QString> *passedOver = nullptr,
                     QSet<QString> *storedSheets = nullptr);

// The DOS run over the folder of dBASE files, for the ticked rows.
KonvResult runDosConversion(const QString &folder, const std::array<bool, kKonvRows> &ticked,
                            const KonvFeedback &feedback);

// The 1.x run: the folder's lumdata.mdb into the working folder's ld2.mdb,
// which then replaces lumdata.mdb; the replaced file stays as a dated copy
// (datedCopyName) in the working folder.
KonvResult runVersion1Conversion(const QString &folder, const KonvFeedback &feedback);
// The name of the dated copy of lumdata.mdb kept by a 1.x run at the given time.
QString datedCopyName(const QDateTime &when);

// The visit time of a DOS sheet: hours and minutes, "11:11" where the DOS
// time is empty or malformed.
QString dosVisitTime(const QVariant &dosTime);
// The running number of a sheet identifier (characters 4 to 10), -1 when
// they are not a number.
qint64 runningNumber(const QString &identifier);

} // namespace lum::exchange
