#include "statistics/selection.h"

#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"

#include <QSqlError>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace lum::statistics {
namespace {

using data::DbFile;

// The connection of the selections: lumdata.mdb's, the code tables and the
// scratch table attached to it while a SelectionFiles lives.
QSqlDatabase statDb()
{
    return data::db(DbFile::Lumdata);
}

// Tables this small are read quickly whichever way.
constexpr qint64 kWideFromRows = 10000;
// Rows read ahead on a helper thread (data::ReadAhead) from this many sheets
// passed on: below, its connection and thread cost more than they save (ten
// to fifteen milliseconds).
constexpr qint64 kReadAheadFromSheets = 20000;

// Whether a list's statements run beside the window (data::queryBeside,
// execBeside): a large table's hold steps of SQLite that call nothing back
// for longer than a repaint may wait (a sort's final merge, the freeing of
// its temporary files, a commit of a year's scratch rows); a small table's
// are over before one is due, and run where the window's events can run
// inside them.
bool besideWindow()
{
    return sheetTableRows() >= kWideFromRows;
}

QSqlQuery run(const QString &sql, const QVariantList &values)
{
    return besideWindow() ? data::queryBeside(statDb(), sql, values) : data::exec(statDb(), sql, values);
}

// The next row of a query of the selection. A sorted query's step past its
// last row frees its sort (its memory, its temporary files) in one step of
// SQLite that calls nothing back: the last steps of a list run beside the
// window where its statements do.
bool nextBeside(QSqlQuery &query)
{
    if (!besideWindow())
        return query.next();
    bool more = false;
    data::stepBeside(statDb(), [&] { more = query.next(); });
    return more;
}

void change(const QString &sql, const QVariantList &values, qint64 *changed = nullptr)
{
    if (besideWindow()) {
        const qint64 rows = data::execBeside(statDb(), sql, values);
        if (changed)
            *changed = rows;
        return;
    }
    QSqlQuery q = data::exec(statDb(), sql, values);
    if (changed)
        *changed = q.numRowsAffected();
}

int countOf(const QString &from, const QVariantList &values)
{
    QSqlQuery q = run(QStringLiteral("SELECT COUNT(*) FROM ") + from, values);
    return q.next() ? q.value(0).toInt() : 0;
}

// A condition on the first `length` characters of F_datum lying between two
// typed texts (compared as text). The plain range on F_datum lets its index
// narrow the scan: a text whose first characters lie between the bounds also
// lies between the lower bound and the upper bound followed by the last
// character of the order. When both bounds have `length` characters (as the
// masked fields give them), the plain range is the whole condition: the order
// compares character by character, a shorter text first, so a text at or
// above the lower bound begins at or above it, and one at or below the upper
// bound followed by the last character begins at or below the upper bound.
// The first characters are then not cut out of every sheet's date twice.
struct Where {
    QString sql;
    QVariantList values;
    struct Range {
        QString column; // a column of BETEG with an index of its own
        QVariantList bounds;
    };
    QList<Range> ranges; // the ranges an index could read
    void add(const QString &condition, const QVariantList &v = {})
    {
        if (!sql.isEmpty())
            sql += QStringLiteral(" AND ");
        sql += condition;
        values += v;
    }
    void datePrefix(int length, const QString &from, const QString &to)
    {
        // Characters as SQLite counts them: no half of a surrogate pair.
        const auto whole = [length](const QString &bound) {
            return bound.size() == length
                   && std::none_of(bound.begin(), bound.end(), [](QChar c) { return c.isSurrogate(); });
        };
        if (whole(from) && whole(to))
            add(QStringLiteral("b.F_datum >= ? AND b.F_datum <= ?"), {from, to + QChar(0xFFFF)});
        else
            add(QStringLiteral("b.F_datum >= ? AND b.F_datum <= ? AND substr(b.F_datum, 1, %1) COLLATE HU >= ? "
                               "AND substr(b.F_datum, 1, %1) COLLATE HU <= ?")
                    .arg(length),
                {from.left(length), to.left(length) + QChar(0xFFFF), from, to});
        ranges.append({QStringLiteral("F_datum"), {from.left(length), to.left(length) + QChar(0xFFFF)}});
    }
    // The sheets as the FROM clause names them; `passed`, when given,
    // receives how many rows of BETEG reading them passes.
    // `whole`, when given, tells whether the whole table is read in its own
    // order (every range too wide for its index).
    QString sheets(qint64 *passed = nullptr, bool *whole = nullptr) const;
};

// The selection's sheets as the FROM clause names them. The indexes of one
// column (unit, referrer, date) suit a narrow selection; when each range an
// index could read holds more than a quarter of the table, reading the table
// in its own order and sorting is faster than seeking row after row through
// an index whose order jumps across the file (a year's traffic log reads its
// rows in about three quarters of the time). When one range is narrow and
// another is wide, the sheets are read through the narrowest range's index:
// knowing no counts, the planner prefers the index that gives the order (all
// units of a month through the unit index would visit every sheet of the
// table to keep a twelfth of them). Each range's share is counted on its own
// index.
QString Where::sheets(qint64 *passed, bool *whole) const
{
    if (whole)
        *whole = false;
    const QString planned = QStringLiteral("BETEG b");
    const qint64 tableRows = sheetTableRows();
    if (passed)
        *passed = tableRows;
    if (ranges.isEmpty() || tableRows < kWideFromRows)
        return planned;
    bool anyWide = false, anyNarrow = false;
    qint64 least = std::numeric_limits<qint64>::max();
    QString narrowest;
    const qint64 wideFrom = tableRows / 4 + 1;
    for (const Range &r : ranges) {
        // Counted only as far as a wide range: the rest of it would not change the choice.
        QSqlQuery in =
            run(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM BETEG WHERE %1 >= ? AND %1 <= ? LIMIT ?)")
                    .arg(r.column),
                r.bounds + QVariantList{wideFrom});
        const qint64 n = in.next() ? in.value(0).toLongLong() : 0;
        (n * 4 > tableRows ? anyWide : anyNarrow) = true;
        if (n < least) {
            least = n;
            narrowest = r.column;
        }
    }
    if (!anyNarrow) {
        if (whole)
            *whole = true;
        return QStringLiteral("BETEG b NOT INDEXED");
    }
    if (passed)
        *passed = least;
    if (!anyWide)
        return planned;
    return QStringLiteral("BETEG b INDEXED BY BETEG_") + narrowest;
}

Where daysWhere(const DaySelection &sel, const QString &codeColumn)
{
    Where w;
    QStringList marks;
    QVariantList codes;
    for (const QString &c : sel.categories) {
        marks << QStringLiteral("?");
        codes << c;
    }
    w.add(QStringLiteral("b.Terites IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), codes);
    w.datePrefix(11, sel.fromDay, sel.toDay);
    w.add(QStringLiteral("b.%1 >= ? AND b.%1 <= ?").arg(codeColumn), {sel.fromCode, sel.toCode});
    w.ranges.append({codeColumn, {sel.fromCode, sel.toCode}});
    return w;
}

Where monthsWhere(const MonthSelection &sel, const QString &codeColumn)
{
    Where w;
    w.add(QStringLiteral("b.Terites = ?"), {sel.category.trimmed()});
    w.datePrefix(7, sel.fromMonth, sel.toMonth);
    w.add(QStringLiteral("b.%1 >= ? AND b.%1 <= ?").arg(codeColumn), {sel.fromCode, sel.toCode});
    w.ranges.append({codeColumn, {sel.fromCode, sel.toCode}});
    return w;
}

// A name looked up by trimmed code: the name (empty when the row has none), or
// one blank when no row has the code.
QString nameOf(const QString &column, const QString &table, const QString &key, const QString &code)
{
    return QStringLiteral("COALESCE((SELECT COALESCE(%1, '') FROM %2 WHERE %3 = TRIM(%4) LIMIT 1), ' ')")
        .arg(column, table, key, code);
}

QString multiplierOf(const QString &unit)
{
    return QStringLiteral("COALESCE((SELECT COALESCE(SZORZO, 0) FROM st_mod.SZAKREND WHERE REND_KOD = %1 LIMIT 1), 0)").arg(unit);
}

const QString kBeavJoin = QStringLiteral(" LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(COALESCE(e.Beav, ''))");
const QString kBeavName = QStringLiteral("CASE WHEN bv.rowid IS NULL THEN ' ' ELSE COALESCE(bv.BEAV_NEV, '') END");

QString s(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

SelectionFiles::SelectionFiles()
    : m_mod(files(DbFile::Lummod), QStringLiteral("st_mod"), DbFile::Lummod),
      m_beav(files(DbFile::Beav), QStringLiteral("st_beav"), DbFile::Beav),
      m_diag(files(DbFile::Diagnos), QStringLiteral("st_diag"), DbFile::Diagnos),
      m_seged(files(DbFile::Lumseged), QStringLiteral("st_seged"), DbFile::Lumseged)
{
    // The scratch rows are copies of lines lumdata.mdb keeps: emptying the
    // table need not overwrite every freed page with zeros, which wrote a
    // year's scratch table through the journal and back in one step of
    // seconds in which nothing else ran. What the delete writes anyway is
    // still cleared.
    if (m_seged.attachedHere())
        data::exec(statDb(), QStringLiteral("PRAGMA st_seged.secure_delete = FAST"));
}

QSqlDatabase SelectionFiles::files(DbFile file)
{
    data::db(file); // error 53 for a missing file; the file's own indexes made
    return statDb();
}

QSqlDatabase selectionDb()
{
    return statDb();
}

qint64 sheetTableRows()
{
    QSqlQuery rows = data::exec(statDb(), QStringLiteral("SELECT MAX(rowid) FROM BETEG"), {});
    return rows.next() ? rows.value(0).toLongLong() : 0;
}

void throwIfFailed(const QSqlQuery &query)
{
    if (query.lastError().isValid())
        throw data::sqlError(query.lastError(), query.lastQuery());
}

Institution institution()
{
    QSqlQuery q = run(QStringLiteral("SELECT Int_nev, City, Bankszamla, Adoig_szam FROM intezet ORDER BY rowid LIMIT 1"), {});
    Institution i;
    if (q.next())
        i = {s(q.value(0)), s(q.value(1)), s(q.value(2)), s(q.value(3))};
    return i;
}

Patient patientById(const QVariant &id)
{
    Patient p;
    if (id.isNull())
        return p;
    QSqlQuery q = run(QStringLiteral("SELECT Neve, TAJ, Irszam, City, Cim FROM Paciensek WHERE ID = ? LIMIT 1"), {id});
    if (q.next())
        p = {s(q.value(0)), s(q.value(1)), s(q.value(2)), s(q.value(3)), s(q.value(4))};
    return p;
}

// ---------------------------------------------------------------- traffic log

TrafficLog::TrafficLog(const DaySelection &sel, const Planned &planned)
{
    const Where w = daysWhere(sel, QStringLiteral("Szakrend"));
    const QString order = QStringLiteral(" ORDER BY b.Szakrend, b.Terites, b.F_datum, b.F_ido, b.Naplo, b.rowid");
    qint64 passed = 0;
    const QString sheets = w.sheets(&passed);
    if (planned)
        planned(passed);
    m_count = countOf(sheets + QStringLiteral(" WHERE ") + w.sql, w.values);
    if (m_count == 0)
        return;
    m_sheets =
        run(QStringLiteral("SELECT b.rowid, b.Szakrend, b.Terites, b.Naplo, p.Neve, b.Ell_tip, b.F_datum, b.F_ido, "
                           "b.Szem_szam, p.Azon_tipus, p.Nem, p.Szul_dat, b.Igenylo, b.Diag1, b.Diag2, b.Tova, "
                           "b.Baleset1, b.Baleset2, b.Orvkod, b.Labor, b.Rtg, b.Ctmr, b.Fizio, b.K_kep, b.Utkltg, "
                           "b.Recept, b.Gyogyseg, b.Gyogyfurd, ")
                + nameOf(QStringLiteral("REND_NEV"), QStringLiteral("st_mod.SZAKREND"), QStringLiteral("REND_KOD"),
                         QStringLiteral("b.Szakrend"))
                + QStringLiteral(" FROM ") + sheets
                + QStringLiteral(" LEFT JOIN Paciensek p ON p.ID = b.PaciensID WHERE ") + w.sql + order,
            w.values);
    m_lines = run(QStringLiteral("SELECT b.rowid, e.Beav, e.Menny FROM ") + sheets
                      + QStringLiteral(" JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) WHERE ") + w.sql + order
                      + QStringLiteral(", e.Beav, e.rowid"),
                  w.values);
    m_lineValid = m_lines.next();
}

bool TrafficLog::next(Sheet &sheet)
{
    sheet = Sheet{};
    // The sheets' step past the last, and the last sheet's lines, end the
    // queries.
    const bool last = m_read >= m_count - 1;
    if (m_count == 0 || !(last ? nextBeside(m_sheets) : m_sheets.next())) {
        if (m_count)
            throwIfFailed(m_sheets);
        return false;
    }
    sheet.values.reserve(ColCount);
    for (int c = 0; c < ColCount; ++c)
        sheet.values << m_sheets.value(c);
    sheet.unit = s(sheet.values[Szakrend]);
    sheet.category = s(sheet.values[Terites]);
    sheet.unitName = s(sheet.values[RendNev]);
    const qint64 rowid = sheet.values[RowId].toLongLong();
    while (m_lineValid && m_lines.value(0).toLongLong() == rowid) {
        sheet.lines.append({s(m_lines.value(1)), s(m_lines.value(2))});
        m_lineValid = last ? nextBeside(m_lines) : m_lines.next();
    }
    throwIfFailed(m_lines);
    ++m_read;
    return true;
}

// ---------------------------------------------------------------- referrer list

ReferrerList::ReferrerList(const DaySelection &sel, const Planned &planned)
{
    const Where w = daysWhere(sel, QStringLiteral("Igenylo"));
    const QString order = QStringLiteral(" ORDER BY b.Igenylo, b.Terites, b.F_datum, b.F_ido, b.Naplo, b.rowid");
    qint64 passed = 0;
    const QString sheets = w.sheets(&passed);
    if (planned)
        planned(passed);
    m_count = countOf(sheets + QStringLiteral(" WHERE ") + w.sql, w.values);
    if (m_count == 0)
        return;
    m_sheets =
        run(QStringLiteral("SELECT b.rowid, b.Igenylo, b.Terites, b.Naplo, p.Neve, b.F_datum, b.F_ido, b.Szem_szam, "
                           "p.Azon_tipus, b.Aztip, p.Nem, p.Szul_dat, b.Szakrend, b.Diag1, b.Diag2, b.Diag3, b.Diag4, "
                           "b.Diag5, p.rowid IS NOT NULL FROM ")
                + sheets
                + QStringLiteral(" LEFT JOIN Paciensek p ON p.rowid = "
                                 "(SELECT rowid FROM Paciensek WHERE TAJ = b.Szem_szam LIMIT 1) WHERE ")
                + w.sql + order,
            w.values);
    m_lines = run(QStringLiteral("SELECT b.rowid, e.Beav, e.Menny, ") + kBeavName
                      + QStringLiteral(", COALESCE(bv.NEMET_PONT, 0) FROM ") + sheets
                      + QStringLiteral(" JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito)") + kBeavJoin
                      + QStringLiteral(" WHERE ") + w.sql + order + QStringLiteral(", e.Beav, e.rowid"),
                  w.values);
    m_lineValid = m_lines.next();
}

bool ReferrerList::next(Sheet &sheet)
{
    sheet = Sheet{};
    // The sheets' step past the last, and the last sheet's lines, end the
    // queries.
    const bool last = m_read >= m_count - 1;
    if (m_count == 0 || !(last ? nextBeside(m_sheets) : m_sheets.next())) {
        if (m_count)
            throwIfFailed(m_sheets);
        return false;
    }
    for (int c = 0; c < ColCount; ++c)
        sheet.values << m_sheets.value(c);
    sheet.referrer = s(sheet.values[Igenylo]);
    sheet.referrerNull = sheet.values[Igenylo].isNull();
    sheet.category = s(sheet.values[Terites]);
    sheet.categoryNull = sheet.values[Terites].isNull();
    sheet.patientFound = sheet.values[PatientFound].toInt() != 0;
    const qint64 rowid = sheet.values[RowId].toLongLong();
    while (m_lineValid && m_lines.value(0).toLongLong() == rowid) {
        sheet.lines.append({s(m_lines.value(1)), s(m_lines.value(2)), s(m_lines.value(3)), m_lines.value(4).toDouble()});
        m_lineValid = last ? nextBeside(m_lines) : m_lines.next();
    }
    throwIfFailed(m_lines);
    ++m_read;
    return true;
}

// ---------------------------------------------------------------- cost statement

CostStatement::CostStatement(const UnitSelection &sel)
{
    Where w;
    w.add(QStringLiteral("b.Szem_szam = ?"), {sel.code.trimmed()});
    w.datePrefix(7, sel.fromMonth, sel.toMonth);
    const QString order = QStringLiteral(" ORDER BY b.Szakrend, b.F_datum, b.rowid");
    m_count = countOf(QStringLiteral("BETEG b WHERE ") + w.sql, w.values);
    if (m_count == 0)
        return;
    QString diagnoses;
    for (int i = 1; i <= 5; ++i)
        diagnoses += QStringLiteral(", b.Diag%1, ").arg(i)
                     + nameOf(QStringLiteral("D_NEV"), QStringLiteral("st_diag.DIAGNOS"), QStringLiteral("D_KOD"),
                              QStringLiteral("b.Diag%1").arg(i));
    m_sheets = run(QStringLiteral("SELECT b.rowid, b.PaciensID, b.Szakrend, ")
                       + nameOf(QStringLiteral("REND_NEV"), QStringLiteral("st_mod.SZAKREND"), QStringLiteral("REND_KOD"),
                                QStringLiteral("b.Szakrend"))
                       + QStringLiteral(", ") + multiplierOf(QStringLiteral("b.Szakrend")) + QStringLiteral(", b.F_datum")
                       + diagnoses + QStringLiteral(" FROM BETEG b WHERE ") + w.sql + order,
                   w.values);
    m_lines = run(QStringLiteral("SELECT b.rowid, e.Beav, COALESCE(e.Menny, 0), ") + kBeavName
                      + QStringLiteral(", COALESCE(bv.NEMET_PONT, 0) FROM BETEG b JOIN EUSZOLG e ON e.Azonosito = b.Azonosito")
                      + kBeavJoin + QStringLiteral(" WHERE ") + w.sql + order + QStringLiteral(", e.Beav, e.rowid"),
                  w.values);
    m_lineValid = m_lines.next();
}

bool CostStatement::next(Sheet &sheet)
{
    sheet = Sheet{};
    if (m_count == 0 || !m_sheets.next()) {
        if (m_count)
            throwIfFailed(m_sheets);
        return false;
    }
    const qint64 rowid = m_sheets.value(0).toLongLong();
    sheet.patientId = m_sheets.value(1);
    sheet.unit = s(m_sheets.value(2));
    sheet.unitName = s(m_sheets.value(3));
    sheet.multiplier = m_sheets.value(4).toDouble();
    sheet.date = s(m_sheets.value(5));
    for (int i = 0; i < 5; ++i) {
        sheet.diagNull[i] = m_sheets.value(6 + 2 * i).isNull();
        sheet.diag[i] = s(m_sheets.value(6 + 2 * i));
        sheet.diagName[i] = s(m_sheets.value(7 + 2 * i));
    }
    while (m_lineValid && m_lines.value(0).toLongLong() == rowid) {
        sheet.lines.append({s(m_lines.value(1)), s(m_lines.value(3)), m_lines.value(2).toDouble(), m_lines.value(4).toDouble()});
        m_lineValid = m_lines.next();
    }
    throwIfFailed(m_lines);
    return true;
}

// ---------------------------------------------------------------- combined list

CombinedList::CombinedList(const UnitSelection &sel, const Planned &planned)
{
    Where w;
    w.datePrefix(7, sel.fromMonth, sel.toMonth);
    w.add(QStringLiteral("b.Szakrend = ?"), {sel.code});
    // The unit's sheets of the period, counted on the index the grouping reads.
    if (planned)
        planned(countOf(QStringLiteral("BETEG b WHERE b.Szakrend = ? AND b.F_datum >= ? AND b.F_datum <= ?"),
                        {sel.code, w.ranges.first().bounds.value(0), w.ranges.first().bounds.value(1)}));
    const QString grouped = QStringLiteral("(SELECT b.Terites AS Terites, e.Beav AS Beav, SUM(e.Menny) AS m FROM BETEG b "
                                           "LEFT JOIN EUSZOLG e ON e.Azonosito = b.Azonosito WHERE ")
                            + w.sql + QStringLiteral(" GROUP BY b.Terites, e.Beav) g");
    QSqlQuery q = run(
        QStringLiteral("SELECT g.Terites, g.Beav, COALESCE(g.m, 0), ")
            + QStringLiteral("CASE WHEN bv.rowid IS NULL THEN ' ' ELSE COALESCE(bv.BEAV_NEV, '') END FROM ") + grouped
            + QStringLiteral(" LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(g.Beav) ORDER BY g.Beav, g.Terites"),
        w.values);
    while (q.next()) {
        Row row;
        row.category = s(q.value(0));
        row.codeNull = q.value(1).isNull();
        row.code = s(q.value(1));
        row.quantity = q.value(2).toDouble();
        row.name = s(q.value(3));
        m_rows.append(row);
    }
    throwIfFailed(q);
}

bool CombinedList::next(Row &row)
{
    if (m_next >= m_rows.size()) {
        row = Row{};
        return false;
    }
    row = m_rows[m_next++];
    return true;
}

// ---------------------------------------------------------------- visit fees

VisitFees::VisitFees(const UnitSelection &sel, const Planned &planned)
{
    Where w;
    w.datePrefix(7, sel.fromMonth, sel.toMonth);
    if (!sel.allUnits) {
        w.add(QStringLiteral("b.Szakrend = ?"), {sel.code});
        w.ranges.append({QStringLiteral("Szakrend"), {sel.code, sel.code}});
    }
    // In stored order: a wide period is read in the table's own order, never
    // sorted, so the first row comes at once (through the date's index the
    // whole year was sorted by rowid before it).
    qint64 passed = 0;
    bool whole = false;
    const QString sheets = w.sheets(&passed, &whole);
    if (planned)
        planned(passed);
    // The rows are read ahead from here on, the count (where one is needed)
    // meanwhile; a few thousand sheets are read at once on the selection's
    // connection.
    m_rows = std::make_unique<data::ReadAhead>(
        statDb(),
        QStringLiteral("SELECT b.rowid, p.ID IS NOT NULL, p.Neve, p.TAJ, b.F_datum, b.F_ido, "
                       "COALESCE((SELECT NEV FROM st_mod.ORVOSOK WHERE ORVKOD = b.Orvkod LIMIT 1), ''), b.VizDijOsszeg "
                       "FROM ")
            + sheets + QStringLiteral(" LEFT JOIN Paciensek p ON p.ID = b.PaciensID WHERE ") + w.sql
            + QStringLiteral(" ORDER BY b.rowid"),
        w.values, passed >= kReadAheadFromSheets);
    if (whole) {
        // The whole table is read in stored order: how far the rows are is
        // told by the rowid of the last one, without counting them first (as
        // much work again as the rows' own, beside them).
        QSqlQuery range = data::exec(statDb(), QStringLiteral("SELECT MIN(rowid), MAX(rowid) FROM BETEG"));
        if (range.next()) {
            m_firstRowid = range.value(0).toLongLong();
            m_lastRowid = range.value(1).toLongLong();
        }
        m_byRowid = true;
    } else
        m_count = countOf(QStringLiteral("BETEG b WHERE ") + w.sql, w.values);
}

VisitFees::~VisitFees() = default;

bool VisitFees::next(Row &row, const std::function<void()> &waiting)
{
    row = Row{};
    if (!m_rows->next(waiting))
        return false;
    const data::ReadAhead &v = *m_rows;
    ++m_read;
    m_rowid = v.integer(0);
    row.patientFound = v.integer(1) != 0;
    row.patientName = v.text(2);
    row.patientTaj = v.text(3);
    row.date = v.text(4);
    row.time = v.text(5);
    row.doctor = v.text(6);
    row.amountNull = v.isNull(7);
    row.amount = v.number(7);
    return true;
}

qint64 VisitFees::done() const
{
    return m_byRowid ? m_rowid - m_firstRowid + 1 : m_read;
}

qint64 VisitFees::total() const
{
    return m_byRowid ? m_lastRowid - m_firstRowid + 1 : m_count;
}

bool VisitFees::readOnSelectionConnection() const
{
    return m_rows->onCallersConnection();
}

qint64 VisitFees::readWork() const
{
    return m_rows->work();
}

// ---------------------------------------------------------------- scratch table

ScratchFill fillScratch(const MonthSelection &sel, ScratchKey key, const Planned &planned)
{
    const bool byReferrer = key == ScratchKey::Referrer;
    const Where w = monthsWhere(sel, byReferrer ? QStringLiteral("Igenylo") : QStringLiteral("Szakrend"));
    const SelectionFiles files;
    QSqlDatabase d = statDb();
    // The scratch file's write lock only: lumdata.mdb and the code tables
    // attached beside it are only read, and other programs go on writing them.
    data::Transaction tx(d, data::Transaction::Lock::Deferred);
    // The emptying, the filling and the commit run beside the window (a
    // year's scratch rows are freed, sorted and written in steps of SQLite
    // that call nothing back).
    change(QStringLiteral("DELETE FROM st_seged.EUSZOLG"), {});
    qint64 passed = 0;
    const QString from = w.sheets(&passed);
    if (planned)
        planned(passed);
    ScratchFill filled;
    filled.sheets = countOf(from + QStringLiteral(" WHERE ") + w.sql, w.values);
    if (filled.sheets > 0)
        change(QStringLiteral("INSERT INTO st_seged.EUSZOLG (Azonosito, Beav, Menny, IGENYLO, SZAKREND) "
                              "SELECT e.Azonosito, e.Beav, e.Menny, %1, b.Szakrend FROM %2 "
                              "JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) WHERE ")
                       .arg(byReferrer ? QStringLiteral("b.Igenylo") : QStringLiteral("NULL"), from)
                   + w.sql
                   + QStringLiteral(" ORDER BY b.%1, b.rowid, e.rowid").arg(byReferrer ? "Igenylo" : "Szakrend"),
               w.values, &filled.lines);
    if (besideWindow())
        tx.commitBeside();
    else
        tx.commit();
    return filled;
}

QSqlQuery scratchByReferrer()
{
    // The scratch rows were written in the order of the referrer (compared
    // as the scratch table's column compares it) and the sheet: their rowids
    // keep that order, and the table is read straight through rather than
    // through the referrer's index, a look-up of the table per row.
    return run(QStringLiteral("SELECT s.IGENYLO, s.Beav, s.Menny, ")
                   + QStringLiteral("CASE WHEN bv.rowid IS NULL THEN ' ' ELSE COALESCE(bv.BEAV_NEV, '') END, "
                                    "COALESCE(bv.NEMET_PONT, 0), ")
                   + multiplierOf(QStringLiteral("s.SZAKREND"))
                   + QStringLiteral(" FROM st_seged.EUSZOLG s LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(COALESCE(s.Beav, '')) "
                                    "ORDER BY s.rowid"),
               {});
}

QSqlQuery scratchByUnit()
{
    return run(QStringLiteral("SELECT g.szakrend, g.beav, g.mennyiseg, ")
                   + QStringLiteral("CASE WHEN bv.rowid IS NULL THEN ' ' ELSE COALESCE(bv.BEAV_NEV, '') END, "
                                    "COALESCE(bv.NEMET_PONT, 0), ")
                   + multiplierOf(QStringLiteral("g.szakrend"))
                   + QStringLiteral(", COALESCE((SELECT REND_NEV FROM st_mod.SZAKREND WHERE REND_KOD = g.szakrend LIMIT 1), '') "
                                    "FROM (SELECT SZAKREND AS szakrend, Beav AS beav, SUM(Menny) AS mennyiseg "
                                    "FROM st_seged.EUSZOLG GROUP BY SZAKREND, Beav) g "
                                    "LEFT JOIN st_beav.BEAV bv ON bv.BEAV_KOD = TRIM(COALESCE(g.beav, '')) "
                                    "ORDER BY g.szakrend, g.beav"),
               {});
}

} // namespace lum::statistics
