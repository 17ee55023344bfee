#pragma once

#include "data/database.h"
#include "exchange/owntables.h"
#include "exchange/sourcedb.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Bringing an installation's Access files over into the program's own format.
//
// An installation that moves to this program brings its working folder of
// Access (Jet) files; each database file that is an Access file (told by its
// header, never by its name) is converted once, when the program starts, into
// an SQLite file with the program's schema for that file. The rows of every
// table go over in one transaction, each column to the column of the same name
// (letter case aside); the row counts of source and written table must agree,
// or nothing is replaced. The Access original is kept beside the new file
// under a dated name that never overwrites an earlier copy. What the
// program's format has no place for (a table or column it lacks) and a value
// that does not fit its column's type are reported, never silently dropped:
// a misfitting value is written as it is and named in the report.
namespace lum::exchange {

// The rows of one table: as the source counts them and as written.
struct TableCopy {
    QString table;  // the target table
    qint64 sourceRows = 0;
    qint64 writtenRows = 0;
};

// What the conversion of one file did.
struct ConversionReport {
    QString file;            // the file's name ("beav.mdb")
    QString keptCopy;        // the name of the Access original kept beside it
    QList<TableCopy> tables; // in the source's order
    QStringList notTaken;    // tables and columns the program's format lacks
    QStringList misfits;     // values that do not fit their column's type
    QStringList leftEmpty;   // tables of the program's format the source lacks, without rows
    QString error;           // why nothing was converted; empty on success
    bool converted() const { return error.isEmpty(); }
};

// The progress of a conversion: the table being written and its rows so far,
// told when a table starts and then a few times a second.
using ConversionProgress = std::function<void(const QString &table, qint64 rows)>;

// Writes every table of source into a new SQLite file at targetPath made with
// the CREATE statements of schema (the program's own text, as data::schemaSql
// gives it), in one transaction, and compares the row counts. A table that
// the source has holds exactly the source's rows; one it lacks keeps the rows
// the schema starts it with. Of ownTables, a table the schema lacks is made
// when the source has it. The file must not exist; on failure it is removed
// and report.error says why.
ConversionReport copyIntoSchema(const SourceDb &source, const QString &schema, const QString &targetPath,
                                const ConversionProgress &progress = {}, const QList<OwnTable> &ownTables = {});

// Converts the file at path, when it is an Access file, into the program's
// format for dbFile, in its place: the program's kept connections
// (data::closeAll) and the reader are closed first, the original is kept as
// "<name>.access-<yyyy-mm-dd>" (with "-2", "-3" ... when that name is taken)
// and the new file takes the name in a single rename. Returns false (and
// leaves report alone) when the file is not an Access file; true when it was
// one, report (when given) saying what happened. Nothing is changed when the
// conversion fails. Also for a code table brought in as an Access file.
bool convertAccessFile(const QString &path, data::DbFile dbFile, ConversionReport *report = nullptr,
                       const ConversionProgress &progress = {});
// The same with the CREATE statements of the new file given as text, and the
// program's own tables that it may lack.
bool convertAccessFile(const QString &path, const QString &schema, ConversionReport *report = nullptr,
                       const ConversionProgress &progress = {}, const QList<OwnTable> &ownTables = {});

// The start-up step: converts each database file of the working folder that is
// an Access file. Returns a report for each one met, in the order of
// data::kSuppliedFiles. starting is told the name of each file before its
// conversion begins.
QList<ConversionReport> convertAccessFilesOfWorkingFolder(const std::function<void(const QString &file)> &starting = {},
                                                          const ConversionProgress &progress = {});

// The message naming what was converted (and what was not); empty for no reports.
QString conversionMessage(const QList<ConversionReport> &reports);

// The start-up step with its message: converts and, when any file was an
// Access file, shows what was done through lum::ui::msgBox. While it works a
// small window (object name "accessConversion", before the main window)
// names the file, its table and the rows taken so far, and the time spent
// waiting on the reader, repainting throughout.
void convertWorkingFolderAtStart();

} // namespace lum::exchange
