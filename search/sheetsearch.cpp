/*
 * Finds the row of a list that matches a search condition: the first or last match, or the next or
 * previous one from a given row. A list is a PagedModel's table in its order. lista and kiindulas
 * take what a search needs from the model, and feltetel, nevFeltetel and tajFeltetel build the SQL
 * condition and its values. talalat then runs a Kereses over the raw SQLite connection. Kereses
 * counts matches first: with up to 2000 it reads the first match in order directly; with more it
 * tests rows one by one from the start, then falls back to reading every match; a set stop flag
 * throws an interrupt error where it is asked.
 */
#include "search/sheetsearch.h"

#include "data/collation.h"
#include "data/database.h"
#include "data/sqlerror.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <vector>

namespace lum::search {
namespace {

using lum::data::DbFile;

// Every text that begins with the prefix sorts below this bound.
QString rangeEnd(const QString &prefix)
{
    // Paired with ">= prefix" this gives a range an index can use; the conditions below add
    // prefixClause with the prefix as a further value.
    return prefix + QChar(0xFFFF);
}

// Up to this many matches go straight to the choice among all matches;
// more are looked for first among this many of the list's rows, where at
// least one in a few hundred matches.
constexpr int kKevesTalalat = 2000;
// A walk stops after about this many rows even without a match, and the rest is left to a read of
// all matches.
constexpr int kAtnezettSorok = 2000;
// Rows of the list tested by one statement.
constexpr int kLapSorok = lum::data::PagedModel::kPageRows;

// One statement on a raw connection, its values bound as Qt's driver binds
// them. Every step first asks whether the look-up is still wanted.
class Utasitas {
public:
    // Any failure in preparing or binding throws what sqliteError builds, with the connection's
    // message and the SQL.
    Utasitas(sqlite3 *db, const QString &sql, const QVariantList &values, const std::atomic<bool> *stop)
        : m_db(db), m_stop(stop), m_sql(sql)
    {
        // The stop flag is asked here, before preparing; kovetkezo does not ask it, so a long loop
        // must call megszakitva itself, as listabanValaszt does.
        megszakitva();
        const QByteArray text = sql.toUtf8();
        if (const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_s, nullptr); rc != SQLITE_OK)
            hiba(rc);
        // SQLite numbers parameters from 1, so value i binds to the i-th "?" in the text, left to
        // right.
        for (int i = 0; i < values.size(); ++i)
            kot(i + 1, values.at(i));
    }
    ~Utasitas() { sqlite3_finalize(m_s); }
    // Copying is deleted so that the statement is finalized only once.
    Utasitas(const Utasitas &) = delete;
    Utasitas &operator=(const Utasitas &) = delete;

    // True for each row and false once the statement is done; any other result code throws.
    bool kovetkezo()
    {
        const int rc = sqlite3_step(m_s);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            hiba(rc);
        return false;
    }
    qint64 egesz(int i) const { return sqlite3_column_int64(m_s, i); }
    // Converts by the type stored in this row: integers to qint64, reals to double, Null to an
    // invalid QVariant, and text or blobs to a QString decoded from UTF-8.
    QVariant ertek(int i) const
    {
        switch (sqlite3_column_type(m_s, i)) {
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_s, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_s, i));
        case SQLITE_NULL: return QVariant();
        default:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_s, i)),
                                     sqlite3_column_bytes(m_s, i));
        }
    }
    // Throws an interrupt error once the flag is set; a null flag never stops.
    void megszakitva() const
    {
        if (m_stop && m_stop->load(std::memory_order_relaxed))
            throw lum::data::sqliteError(SQLITE_INTERRUPT, QStringLiteral("interrupted"));
    }

private:
    void kot(int at, const QVariant &v)
    {
        int rc = SQLITE_OK;
        // Bool, Int, UInt and LongLong all bind as 64-bit integers and Double as a real; any other
        // type binds as Null when null, otherwise as its UTF-8 text.
        switch (v.typeId()) {
        case QMetaType::UnknownType: rc = sqlite3_bind_null(m_s, at); break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong: rc = sqlite3_bind_int64(m_s, at, v.toLongLong()); break;
        case QMetaType::Double: rc = sqlite3_bind_double(m_s, at, v.toDouble()); break;
        default: {
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_s, at);
                break;
            }
            const QByteArray text = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `text` is
            // destroyed at the end of this block.
            rc = sqlite3_bind_text(m_s, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            hiba(rc);
    }
    [[noreturn]] void hiba(int rc) const
    {
        throw lum::data::sqliteError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
    }

    sqlite3 *m_db;
    const std::atomic<bool> *m_stop;
    QString m_sql;
    sqlite3_stmt *m_s = nullptr;
};

// n question marks joined by commas, e.g. 3 gives "?, ?, ?" and 0 an empty string; used for row
// values and IN lists.
QString jelek(qsizetype n)
{
    QStringList out;
    for (qsizetype i = 0; i < n; ++i)
        out << QStringLiteral("?");
    return out.join(QStringLiteral(", "));
}

// One look-up over a list: the list, the condition and the direction.
class Kereses {
public:
    // Keeps references to `l` and `from`, so it must not outlive them.
    Kereses(sqlite3 *db, const Lista &l, const Feltetel &f, Irany irany, const Kiindulas &from,
            const std::atomic<bool> *stop)
        : m_db(db), m_l(l), m_stop(stop), m_from(from), m_values(f.values)
    {
        // Backward reads: the previous match, or the last one, which is the first met when reading
        // from the list's end.
        m_hatra = irany == Irany::Elozo || irany == Irany::Utolso;
        // A step starts beside the current row; a jump to the first or last match starts at the
        // list's end.
        m_lepes = irany == Irany::Elozo || irany == Irany::Kovetkezo;
        // The direction the read takes through the stored key order: a descending list read
        // backward reads ascending, and an ascending list read backward reads descending.
        m_csokkeno = l.descending != m_hatra;
        m_tabla = lum::data::quoted(l.table);
        m_cond = QLatin1Char('(') + f.where + QLatin1Char(')');
        for (const QString &c : l.order)
            m_cols << lum::data::quoted(c);
        // For a keyed list whose first order column is the condition's column, one ordered read
        // with LIMIT 1 reaches the first match through that column, with no count or walk.
        m_sajatOszlop = l.keyed && !l.order.isEmpty() && !f.oszlop.isEmpty()
                        && l.order.first().compare(f.oszlop, Qt::CaseInsensitive) == 0;
    }

    Talalat keres()
    {
        const int n = m_l.count;
        // A list with no rows, or a step from a row outside the list, finds nothing.
        if (n == 0 || (m_lepes && (m_from.row < 0 || m_from.row >= n)))
            return {};
        // The first row to test, e.g. in a list of 10: next from row 4 gives 5, previous gives 3,
        // first gives 0 and last gives 9; next from row 9 gives 10, which is rejected below.
        const int elso = m_lepes ? m_from.row + (m_hatra ? -1 : 1) : (m_hatra ? n - 1 : 0);
        if (elso < 0 || elso >= n)
            return {};
        if (m_sajatOszlop)
            return sorrendben(QStringLiteral("SELECT rowid, %1 FROM %2 AS b WHERE %3%4 ORDER BY %5 LIMIT 1"),
                              m_lepes ? m_from : Kiindulas{});
        // How many match, up to the few that go straight to the choice.
        Utasitas count(m_db,
                       QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT %3)")
                           .arg(m_tabla, m_cond)
                           .arg(kKevesTalalat + 1),
                       m_values, m_stop);
        // The inner LIMIT of 2001 stops counting once the count is known to exceed kKevesTalalat,
        // so a broad condition is not counted to its end.
        const int darab = count.kovetkezo() ? int(count.egesz(0)) : 0;
        if (darab == 0)
            return {};
        int folytatas = elso; // where a walk of the list stopped
        Kiindulas kulcs = m_lepes ? m_from : Kiindulas{};
        // With many matches some are likely near the start, so rows are tested one by one from
        // `elso`; the walk moves `kulcs` and `folytatas` to where it stopped.
        if (darab > kKevesTalalat) {
            const Talalat t = m_l.keyed ? kulcsSzerintJar(elso, kulcs, folytatas) : listanJar(elso, folytatas);
            // A match, or a walk that ran past the list's end, is the answer; otherwise the search
            // goes on beyond the rows already walked.
            if (t.found() || folytatas < 0 || folytatas >= n)
                return t;
        }
        // A listed list has no key to read beyond, so all its matches are read and looked up in
        // list order from `folytatas`.
        if (!m_l.keyed)
            return listabanValaszt(folytatas);
        // The matching rowids are read first, joined back to the table, and the first one beyond
        // `kulcs` in the list's order is taken; "WHERE 1" lets the bound's " AND ..." text follow.
        return sorrendben(QStringLiteral("SELECT b.rowid, %1 FROM (SELECT rowid AS r FROM %2 WHERE %3) AS m "
                                         "CROSS JOIN %2 AS b ON b.rowid = m.r WHERE 1%4 ORDER BY %5 LIMIT 1"),
                          kulcs);
    }

private:
    QStringList minositett(const QString &prefix) const
    {
        QStringList out;
        for (const QString &c : m_cols)
            out << prefix + c;
        return out;
    }
    // The key tuple of a table's row, "(b.col, ..., b.rowid)".
    QString tuple(const QString &prefix) const
    {
        // E.g. order columns A and B with the prefix "b." give "(b.A, b.B, b.rowid)" with the
        // columns quoted; the rowid at the end keeps any two rows' keys apart.
        return QLatin1Char('(')
               + (minositett(prefix) + QStringList{prefix + QStringLiteral("rowid")}).join(QStringLiteral(", "))
               + QLatin1Char(')');
    }
    QString order(const QString &prefix) const
    {
        // Every column takes the same direction, rowid included, so the order agrees with the
        // tuple comparisons of tul.
        const QString dir = m_csokkeno ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        QStringList parts;
        for (const QString &c : minositett(prefix) + QStringList{prefix + QStringLiteral("rowid")})
            parts << c + dir;
        return parts.join(QStringLiteral(", "));
    }
    // Strictly beyond a row's key in the direction of the read.
    QString tul(const QString &prefix, const Kiindulas &k, QVariantList &values) const
    {
        // No start row means no bound, so the read begins at the list's end.
        if (k.rowid < 0)
            return QString();
        const QString cmp = m_csokkeno ? QStringLiteral("<") : QStringLiteral(">");
        QString out;
        if (!m_cols.isEmpty()) {
            // the first column bound alone lets the index find the start
            out += QStringLiteral(" AND %1%2 %3= ?").arg(prefix, m_cols.first(), cmp);
            values << k.values.value(0);
        }
        // E.g. ascending on the column Neve from the key ("Kiss", 42): " AND b.Neve >= ? AND
        // (b.Neve, b.rowid) > (?, ?)" with the values Kiss, Kiss, 42.
        out += QStringLiteral(" AND %1 %2 (%3)").arg(tuple(prefix), cmp, jelek(m_cols.size() + 1));
        // The values follow the order of the placeholders: the first column's value, then every
        // key value, then the rowid.
        values << k.values << k.rowid;
        return out;
    }

    // The first row of a statement read in the list's order beyond the start.
    // `k` is where the read starts (beyond it), none: at the list's end.
    Talalat sorrendben(const QString &sql, const Kiindulas &k)
    {
        // The condition's values come first because its placeholders come before the bound's in
        // both statements read here.
        QVariantList values = m_values;
        const QString hatar = tul(QStringLiteral("b."), k, values);
        // Without order columns the rowid is selected twice, so column 1 still exists and
        // found.values stays empty.
        const QString cols =
            m_cols.isEmpty() ? QStringLiteral("b.rowid") : minositett(QStringLiteral("b.")).join(QStringLiteral(", "));
        Utasitas q(m_db, sql.arg(cols, m_tabla, m_cond, hatar, order(QStringLiteral("b."))), values, m_stop);
        if (!q.kovetkezo())
            return {};
        Kiindulas found;
        found.rowid = q.egesz(0);
        for (int i = 0; i < m_cols.size(); ++i)
            found.values << q.ertek(i + 1);
        // The position comes from helye; a -1 there leaves the caller to find the row by its
        // rowid.
        return {helye(found), found.rowid};
    }

    // Up to kAtnezettSorok rows of a keyed list from position `elso` on, read
    // in order a page at a time with the condition's answer beside each.
    Talalat kulcsSzerintJar(int elso, Kiindulas &kulcs, int &folytatas)
    {
        const int lepes = m_hatra ? -1 : 1;
        const QString cols =
            m_cols.isEmpty() ? QStringLiteral("b.rowid") : minositett(QStringLiteral("b.")).join(QStringLiteral(", "));
        int sor = elso;
        // Each pass reads one page beyond `kulcs`, so no OFFSET is needed; the loop ends after
        // kAtnezettSorok rows or at the list's end.
        for (int atnezve = 0; atnezve < kAtnezettSorok && sor >= 0 && sor < m_l.count;) {
            QVariantList values = m_values;
            const QString hatar = kulcs.rowid >= 0 ? tul(QStringLiteral("b."), kulcs, values) : QString();
            // The page size binds the LIMIT, which is the last placeholder.
            values << kLapSorok;
            // The condition is a selected column, not a filter, so every row is read and `sor`
            // keeps its position; this is also why the condition's values come before the bound's.
            Utasitas q(m_db,
                       QStringLiteral("SELECT b.rowid, %1, %2 FROM %3 AS b WHERE 1%4 ORDER BY %5 LIMIT ?")
                           .arg(cols, m_cond, m_tabla, hatar, order(QStringLiteral("b."))),
                       values, m_stop);
            int olvasott = 0;
            while (q.kovetkezo()) {
                ++olvasott;
                // `kulcs` moves to each row read, so the next page, or the read after the walk,
                // begins beyond it.
                kulcs.rowid = q.egesz(0);
                kulcs.values.clear();
                for (int i = 0; i < m_cols.size(); ++i)
                    kulcs.values << q.ertek(i + 1);
                // The condition's answer follows the rowid and the order columns, e.g. index 3
                // with two order columns; with none it is 2, after rowid and the rowid selected in
                // their place.
                if (q.egesz(int(m_cols.size()) + 1 + (m_cols.isEmpty() ? 1 : 0)) != 0) {
                    folytatas = sor;
                    return {sor, kulcs.rowid};
                }
                sor += lepes;
            }
            // An empty page means the table has fewer rows than counted, and the walk counts as
            // having passed the list's end.
            if (olvasott == 0) {
                sor = m_hatra ? -1 : m_l.count;
                break;
            }
            // `atnezve` grows by whole pages, so the last page can take it past kAtnezettSorok.
            atnezve += olvasott;
        }
        folytatas = sor;
        return {};
    }

    // Up to kAtnezettSorok rows of a listed list from position `elso` on, a
    // page at a time, each page's rows read by their rowids (never through
    // the condition's index, which would pass every match).
    Talalat listanJar(int elso, int &folytatas)
    {
        // Position r of the list is the row with rowid ids[r].
        const lum::data::RowidList &ids = *m_l.rowids;
        const int lepes = m_hatra ? -1 : 1;
        int sor = elso;
        for (int atnezve = 0; atnezve < kAtnezettSorok && sor >= 0 && sor < m_l.count;) {
            QVariantList values;
            QVector<int> sorok;
            // A page of up to kLapSorok positions from `sor` in the read's direction, e.g.
            // backward from 7 with a page of 4: 7, 6, 5, 4.
            for (int r = sor; r >= 0 && r < m_l.count && sorok.size() < kLapSorok; r += lepes) {
                sorok << r;
                values << ids[r];
            }
            const int db = int(sorok.size());
            // The IN list's placeholders come before the condition's, hence the rowids ahead of
            // m_values.
            Utasitas q(m_db,
                       QStringLiteral("SELECT rowid FROM %1 NOT INDEXED WHERE rowid IN (%2) AND %3")
                           .arg(m_tabla, jelek(db), m_cond),
                       values + m_values, m_stop);
            QSet<qint64> talalt;
            while (q.kovetkezo())
                talalt.insert(q.egesz(0));
            // The page's rows are checked in list order, so the nearest match in the read's
            // direction wins, whatever order SQLite returned them in.
            for (int i = 0; i < db; ++i)
                if (talalt.contains(values.at(i).toLongLong())) {
                    folytatas = sorok.at(i);
                    return {sorok.at(i), values.at(i).toLongLong()};
                }
            atnezve += db;
            // The next page starts just past this one, e.g. at 3 after 7, 6, 5, 4.
            sor = sorok.last() + lepes;
        }
        folytatas = sor;
        return {};
    }

    // Every match, and the first of them in a listed list from `elso` on.
    Talalat listabanValaszt(int elso)
    {
        // Every matching rowid is read and sorted so that each position can be tested by binary
        // search.
        std::vector<qint64> matches;
        Utasitas q(m_db, QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(m_tabla, m_cond), m_values, m_stop);
        while (q.kovetkezo())
            matches.push_back(q.egesz(0));
        std::sort(matches.begin(), matches.end());
        const lum::data::RowidList &ids = *m_l.rowids;
        const int lepes = m_hatra ? -1 : 1;
        for (int r = elso, i = 0; r >= 0 && r < m_l.count; r += lepes, ++i) {
            // Every 65536 rows the stop flag is asked, since the finished statement asks nothing
            // while this loop runs.
            if ((i & 0xffff) == 0)
                q.megszakitva();
            if (std::binary_search(matches.cbegin(), matches.cend(), ids[r]))
                return {r, ids[r]};
        }
        return {};
    }

    // The position of a row of a keyed list from its key: the rows before it
    // counted from the nearest sampled key (from the start without one).
    int helye(const Kiindulas &k)
    {
        if (m_cols.isEmpty())
            return -1; // the stored order: the model tells it (by rowid where it has no gaps)
        const QString t = tuple(QString());
        const QString marks = jelek(m_cols.size() + 1);
        // the last sampled key at or before the row's
        int lo = -1, hi = int(m_l.keys.size());
        // Binary search over the sampled keys, one probe query each: a row key at or above sample
        // mid moves lo up, otherwise hi comes down; lo ends at the last sample not above the row,
        // or -1.
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            const auto &key = m_l.keys.at(mid);
            Utasitas probe(m_db,
                           QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ? AND %2 >= (%3)").arg(m_tabla, t, marks),
                           QVariantList{k.rowid} + key.values + QVariantList{key.rowid}, m_stop);
            if (probe.kovetkezo())
                lo = mid;
            else
                hi = mid;
        }
        QVariantList values;
        QString from;
        if (lo >= 0) {
            const auto &key = m_l.keys.at(lo);
            // From the sample on, with the first column bound alone so the index finds the start
            // and the tuple bound to make it exact.
            from = QStringLiteral(" AND %1 >= ? AND %2 >= (%3)").arg(m_cols.first(), t, marks);
            values << key.values.value(0) << key.values << key.rowid;
        }
        // Up to the row, exclusive: its first column at most the row's value and its tuple
        // strictly below the row's.
        values << k.values.value(0) << k.values << k.rowid;
        Utasitas count(m_db,
                       QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 1%2 AND %3 <= ? AND %4 < (%5)")
                           .arg(m_tabla, from, m_cols.first(), t, marks),
                       values, m_stop);
        // Sample lo stands for ascending row lo*keyStep, e.g. keyStep 500, lo 3 and 17 rows
        // between gives 1517; with no sample the count runs from the start.
        const int ascending = std::max(lo, 0) * m_l.keyStep + (count.kovetkezo() ? int(count.egesz(0)) : 0);
        // Samples and counts run ascending, so a descending list mirrors the position, e.g. 1517
        // in 10000 rows becomes 8482.
        return m_l.descending ? m_l.count - 1 - ascending : ascending;
    }

    sqlite3 *m_db;
    // References to the caller's list and start, valid only while the caller's objects live.
    const Lista &m_l;
    const std::atomic<bool> *m_stop;
    const Kiindulas &m_from;
    QVariantList m_values;
    bool m_hatra = false, m_lepes = false, m_csokkeno = false, m_sajatOszlop = false;
    QString m_tabla, m_cond;
    QStringList m_cols;
};

} // namespace

// The sheet table's 44 list columns; lapFejlecek holds their 44 headings in the same order, so the
// two must change together.
QStringList lapOszlopok()
{
    return {"SZEM_SZAM", "SZAKREND",  "IGENYLO", "ORVKOD",  "NAPLO",     "TERITES",  "DIAG1", "DIAG2",   "DIAG3",
            "DIAG4",     "DIAG5",     "F_DATUM", "F_IDO",   "AZONOSITO", "FLOPPY",   "TIPUS", "ELL_TIP", "BALESET1",
            "BALESET2",  "TOVA",      "LABOR",   "RTG",     "CTMR",      "FIZIO",    "K_KEP", "UTKLTG",  "RECEPT",
            "GYOGYSEG",  "GYOGYFURD", "FELH1",   "FELH2",   "FELH3",     "FELH4",    "FELH5", "JAV",     "ER_AZON",
            "ENAPLO",    "EDATUM",    "FLOPPY2", "T_DATUM", "T_IDO",     "BEUT_BNO", "NOTE",  "EU_LAP"};
}

QStringList lapFejlecek()
{
    return {"TAJ",       "Szakrendelő", "Beküldő",    "Orv.kód",     "Napló",      "Tér. kat.", "DIAG1",   "DIAG2",
            "DIAG3",     "DIAG4",       "DIAG5",      "Felv. dátum", "Felv. idő",  "AZONOSITÓ", "FLOPPY",  "TIPUS",
            "Ell. tip.", "Baleset 1",   "Baleset 2",  "Tov. küld.",  "Labor",      "Röntgen",   "CTMR",    "Fizio.",
            "Ker. kép.", "Utiktg.",     "RECEPT",     "Gyógyseg",    "Gyógyfürd.", "FELH1",     "FELH2",   "FELH3",
            "FELH4",     "FELH5",       "JAV",        "ER_AZON",     "ENAPLO",     "EDATUM",    "FLOPPY2", "T_DATUM",
            "T_IDO",     "BEUT_BNO",    "Megjegyzés", "EU_LAP"};
}

// The patient table's 14 columns; paciensFejlecek lines up with them by position.
QStringList paciensOszlopok()
{
    return {"ID",  "Taj",        "Azon_Tipus",     "Nem",          "Szul_Dat", "Neve", "Irszam", "City",
            "Cim", "Anyja_neve", "Leanykori_neve", "Allampol_rov", "KgySzam",  "KgyLe"};
}

QStringList paciensFejlecek()
{
    return {"ID",  "TAJ",        "Azon_Tipus",     "Nem",          "Szül. dátum", "Név",  "Ir.szám", "Lakhely",
            "Cím", "Anyja neve", "Leanykori_neve", "Allampol_rov", "KgySzam",     "KgyLe"};
}

// The years from `aktualisEv` down to 2007, newest first, e.g. 2009 gives 2009, 2008, 2007; a year
// below 2007 gives an empty list.
QStringList evszamok(int aktualisEv)
{
    QStringList out;
    for (int ev = aktualisEv; ev >= 2007; --ev)
        out << QString::number(ev);
    return out;
}

// Gives nothing for text that is not a finite number or that rounds to a value outside qint32.
std::optional<qint32> naploSzam(const QString &typed)
{
    QString t = typed.trimmed();
    // A decimal comma reads as a point, so "12,5" and "12.5" give the same number.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double kerekitett = std::nearbyint(v); // halves to the even number
    // E.g. "2,5" rounds to 2 and "3.5" to 4; only then is the qint32 range checked.
    if (kerekitett < double(std::numeric_limits<qint32>::min())
        || kerekitett > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(kerekitett);
}

// Gives nothing for blank text, a journal number that does not parse or a missing year, and in the
// name mode in every case.
std::optional<Feltetel> feltetel(KeresesiMod mod, const QString &typed, const QString &ev)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    switch (mod) {
    case KeresesiMod::Taj:
        // A range on the trimmed text that an index can use, then prefixClause; the column name
        // allows the one-read path when the list is ordered by Szem_szam first.
        return Feltetel{QStringLiteral("Szem_szam >= ? AND Szem_szam < ? AND ")
                            + lum::data::prefixClause(QStringLiteral("Szem_szam")),
                        {t, rangeEnd(t), t},
                        QStringLiteral("Szem_szam")};
    case KeresesiMod::Datum:
        // the date as typed, blanks included
        return Feltetel{QStringLiteral("F_datum >= ? AND F_datum < ? AND ")
                            + lum::data::prefixClause(QStringLiteral("F_datum")),
                        {typed, rangeEnd(typed), typed},
                        QStringLiteral("F_datum")};
    case KeresesiMod::Naplo: {
        const auto naplo = naploSzam(t);
        if (!naplo || ev.trimmed().isEmpty())
            return std::nullopt;
        // The year is compared with the first four characters of F_datum; the empty column never
        // equals an order column, so this mode always counts first.
        return Feltetel{QStringLiteral("Naplo = ? AND substr(F_datum, 1, 4) = ?"), {*naplo, ev.trimmed()}, QString()};
    }
    case KeresesiMod::Nev: break;
    }
    return std::nullopt;
}

Feltetel tajFeltetel(const QString &taj)
{
    // A patient without a TAJ (none, or nothing but blanks) has no sheet of
    // his TAJ: a Null equals no sheet's, whereas an empty text would equal
    // those of every other patient without one.
    const QVariant value = taj.trimmed().isEmpty() ? QVariant() : QVariant(taj);
    // The TAJ is compared untrimmed; only the blank test trims it.
    return Feltetel{QStringLiteral("Szem_szam = ?"), {value}, QStringLiteral("Szem_szam")};
}

std::optional<Feltetel> nevFeltetel(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The same prefix range as the TAJ mode, on the patient's name.
    return Feltetel{QStringLiteral("Neve >= ? AND Neve < ? AND ") + lum::data::prefixClause(QStringLiteral("Neve")),
                    {t, rangeEnd(t), t},
                    QStringLiteral("Neve")};
}

// What a search reads of the model: table, order, direction, access mode, row count and listed
// rowids.
Lista lista(const lum::data::PagedModel &model)
{
    Lista l;
    l.table = model.table();
    l.order = model.orderFields();
    l.descending = model.isDescending();
    l.keyed = model.access() == lum::data::PagedModel::Access::Keyed;
    l.count = model.rowCount();
    l.rowids = model.listedRowids();
    // Only a keyed list needs sampled keys, for helye; a listed list is found through its rowids.
    if (l.keyed) {
        l.keys = model.sortKeys();
        l.keyStep = model.sortKeyStep();
    }
    return l;
}

// The start of a step: the row, its rowid and its order columns' values, which tul reads beyond; a
// row outside the model gives an empty start.
Kiindulas kiindulas(const lum::data::PagedModel &model, int row)
{
    Kiindulas k;
    if (row < 0 || row >= model.rowCount())
        return k;
    k.row = row;
    k.rowid = model.rowId(row);
    for (const QString &c : model.orderFields())
        k.values << model.value(row, c);
    return k;
}

Talalat talalat(sqlite3 *db, const Lista &l, const Feltetel &f, Irany irany, const Kiindulas &from,
                const std::atomic<bool> *stop)
{
    if (!l.keyed && !l.rowids)
        return {}; // nothing listed: no row to find
    // The temporary Kereses lasts to the end of this statement, so its references to `l` and
    // `from` stay valid.
    return Kereses(db, l, f, irany, from, stop).keres();
}

// The model's row of the match, or -1 when nothing matches or the model has no SQLite connection.
int talalat(const lum::data::PagedModel &model, const Feltetel &f, Irany irany, int aktualis)
{
    sqlite3 *db = lum::data::handleOf(model.database());
    if (!db)
        return -1;
    const Talalat t = talalat(db, lista(model), f, irany, kiindulas(model, aktualis));
    if (!t.found())
        return -1;
    // helye gives no position when the list has no order columns, so the model maps the rowid to
    // its row.
    return t.row >= 0 ? t.row : model.rowOf(t.rowid);
}

} // namespace lum::search
