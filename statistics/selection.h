#pragma once

#include "statistics/lists.h"

#include "data/attached.h"
#include "data/readahead.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

// The selections of the lists: SQL over the indexed columns of lumdata.mdb,
// with the code tables of lummod.mdb, beav.mdb and diagnos.mdb and the
// scratch table of lumseged.mdb attached to the same connection, so that
// names, points and multipliers come with the rows instead of one look-up per
// line. Every typed value is a bound parameter. A failing statement throws
// lum::data::DbError.
namespace lum::statistics {

// The code tables (lummod.mdb, beav.mdb, diagnos.mdb) and the scratch table
// (lumseged.mdb) attached to the selections' connection while one lives:
// every list holds one for its whole run (so do the selections, for a caller
// that reads one on its own), and nested ones share the files. The files go
// when the list ends, however it ends: the connection is not left holding
// them for later runs, whose transactions would lock them too. A missing file
// is error 53.
class SelectionFiles {
public:
    SelectionFiles();

private:
    static QSqlDatabase files(data::DbFile file);
    data::Attached m_mod, m_beav, m_diag, m_seged;
};

// The connection the selections run on: lumdata.mdb's, with the other files
// attached while a SelectionFiles lives.
QSqlDatabase selectionDb();
// The sheets a read of the whole of BETEG passes (its largest rowid): the
// measure of a selection's work before its first row.
qint64 sheetTableRows();

// Told once a selection has chosen how to read the sheets, before its long
// statements run: how many rows of BETEG they pass (the whole table when it
// is read in its own order, else about the sheets of the range read through
// its index). The measure the progress estimates the selection's work by.
using Planned = std::function<void(qint64 sheetsPassed)>;

// Throws when a walk over a query stopped on an error rather than at its end.
void throwIfFailed(const QSqlQuery &query);

struct Institution {
    QString name, city, account, taxNumber;
};
// The first row of intezet; empty texts when the table has none.
Institution institution();

struct Patient {
    QString name, taj, postcode, city, address;
};
// The patient with this ID; empty texts when there is none.
Patient patientById(const QVariant &id);

// Sheets of the first frame with their patient (by ID) and interventions
// (ascending code), ordered by unit, category, date, time and log number.
class TrafficLog {
public:
    enum Col {
        RowId, Szakrend, Terites, Naplo, Neve, EllTip, FDatum, FIdo, SzemSzam, AzonTipus, Nem, SzulDat, Igenylo, Diag1,
        Diag2, Tova, Baleset1, Baleset2, Orvkod, Labor, Rtg, Ctmr, Fizio, KKep, Utkltg, Recept, Gyogyseg, Gyogyfurd,
        RendNev, ColCount
    };
    struct Line {
        QString code, quantity;
    };
    struct Sheet {
        QVariantList values; // by Col
        QString unit, category, unitName;
        QList<Line> lines;
    };
    explicit TrafficLog(const DaySelection &sel, const Planned &planned = {});
    int sheetCount() const { return m_count; }
    // The next sheet, every value of the previous one replaced; false at the end.
    bool next(Sheet &sheet);

private:
    SelectionFiles m_files; // first: the statements go before the files
    QSqlQuery m_sheets, m_lines;
    bool m_lineValid = false;
    int m_count = 0;
    int m_read = 0; // sheets read
};

// Sheets of the first frame by referrer, with their patient (first by TAJ)
// and interventions with name and points, ordered by referrer, category,
// date, time and log number.
class ReferrerList {
public:
    enum Col {
        RowId, Igenylo, Terites, Naplo, Neve, FDatum, FIdo, SzemSzam, AzonTipus, Aztip, Nem, SzulDat, Szakrend, Diag1,
        Diag2, Diag3, Diag4, Diag5, PatientFound, ColCount
    };
    struct Line {
        QString code, quantity, name;
        double points = 0;
    };
    struct Sheet {
        QVariantList values;
        QString referrer, category;
        bool referrerNull = false, categoryNull = false, patientFound = false;
        QList<Line> lines;
    };
    explicit ReferrerList(const DaySelection &sel, const Planned &planned = {});
    int sheetCount() const { return m_count; }
    bool next(Sheet &sheet);

private:
    SelectionFiles m_files; // first: the statements go before the files
    QSqlQuery m_sheets, m_lines;
    bool m_lineValid = false;
    int m_count = 0;
    int m_read = 0; // sheets read
};

// One patient's sheets of a month range (by TAJ), by unit and date, with
// diagnosis names, the unit's name and multiplier, and the interventions.
class CostStatement {
public:
    struct Line {
        QString code, name;
        double quantity = 0, points = 0;
    };
    struct Sheet {
        QVariant patientId;
        QString unit, unitName, date;
        QString diag[5], diagName[5];
        bool diagNull[5] = {};
        double multiplier = 0;
        QList<Line> lines;
    };
    explicit CostStatement(const UnitSelection &sel);
    int sheetCount() const { return m_count; }
    bool next(Sheet &sheet);

private:
    SelectionFiles m_files; // first: the statements go before the files
    QSqlQuery m_sheets, m_lines;
    bool m_lineValid = false;
    int m_count = 0;
};

// Quantities of a unit's month range per category and intervention code,
// ordered by code; the row of sheets without interventions has no code.
class CombinedList {
public:
    struct Row {
        QString category, code, name;
        bool codeNull = false;
        double quantity = 0;
    };
    explicit CombinedList(const UnitSelection &sel, const Planned &planned = {});
    int rowCount() const { return int(m_rows.size()); }
    bool next(Row &row);

private:
    SelectionFiles m_files;
    // One row per category and code: few, so the grouping runs once and its
    // rows are kept.
    QList<Row> m_rows;
    qsizetype m_next = 0;
};

// Visit fees of a month range, one row per sheet in stored order, with the
// patient's name and TAJ and the doctor's name. The rows are read ahead on a
// helper thread (data/readahead.h) while the list composes the ones before.
class VisitFees {
public:
    // The texts are valid until the next call of next().
    struct Row {
        bool patientFound = false;
        QStringView patientName, patientTaj, date, time, doctor;
        bool amountNull = true;
        double amount = 0;
    };
    explicit VisitFees(const UnitSelection &sel, const Planned &planned = {});
    ~VisitFees();
    // How far the rows read are, as `done` of `total` (the rows themselves,
    // or where the last one lies in the table when the whole table is read).
    qint64 done() const;
    qint64 total() const;
    // The next row; false at the end. While the helper has none ready,
    // `waiting` runs every few milliseconds (the list's progress).
    bool next(Row &row, const std::function<void()> &waiting = {});
    // Whether the rows are read on the selection's own connection (see
    // data/readahead.h).
    bool readOnSelectionConnection() const;
    // The helper's work on the rows so far (data::ReadAhead::work).
    qint64 readWork() const;

private:
    SelectionFiles m_files; // first: the rows' statements go before the files
    std::unique_ptr<data::ReadAhead> m_rows;
    qint64 m_count = 0;
    qint64 m_read = 0;
    bool m_byRowid = false;
    qint64 m_firstRowid = 0, m_lastRowid = 0, m_rowid = 0;
};

// The scratch intervention table (EUSZOLG of lumseged.mdb): emptied and
// filled from the selected sheets of the second frame in one transaction.
enum class ScratchKey { Referrer, Unit };
struct ScratchFill {
    int sheets = 0;   // selected sheets
    qint64 lines = 0; // scratch rows written
};
ScratchFill fillScratch(const MonthSelection &sel, ScratchKey key, const Planned &planned = {});
// The scratch queries read attached files: the caller holds a SelectionFiles
// while it reads them.
// Scratch rows by referrer: IGENYLO, Beav, Menny, name, points, multiplier.
QSqlQuery scratchByReferrer();
// Scratch rows summed per unit and code: unit, code, quantity, name, points,
// multiplier, unit name.
QSqlQuery scratchByUnit();

} // namespace lum::statistics
