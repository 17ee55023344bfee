#include "fundreport/extraction.h"

#include "data/database.h"
#include "fundreport/fundfiles.h"
#include "fundreport/period.h"
#include "fundreport/sqliterows.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

using lum::data::DbFile;

namespace lum::fundreport {
namespace {

// Positions of the working-table columns.
enum Col {
    R_azon, Orv_azon, Bek, Borv_azon, Badat, Bdatum, Naplo, Datum, Ora, Allampol, Taj, Az_tip, Nem, Szul, Irszam,
    Terkat, Rterdij, Ell_tip, Bno_1, Tova = Bno_1 + 5, Labor, Rtg, Ctmr, Fizioter, K_kep, Utkltg, Baleset, Recept,
    Gyogyseg, Gyogyfurd, Elsznyil, Termen, Termod, Who_1, Jav = Who_1 + 18, Er_azon, Enaplo, Edatum
};

// Positions of the columns of the selection.
enum Src {
    sRowid, sAzonosito, sSzakrend, sOrvkod, sIgenylo, sBeutOrvos, sBeutIndok, sBeutaloKelte, sNaplo, sFdatum, sFido,
    sTerites, sTerReszlDij, sEllTip, sDiag1, sTova = sDiag1 + 5, sLabor, sRtg, sCtmr, sFizio, sKkep, sUtkltg,
    sBaleset1, sBaleset2, sRecept, sGyogyseg, sGyogyfurd, sElszNyil, sVizitDij, sVizitdijFizMod, sJav, sErAzon,
    sEnaplo, sEdatum, sPatient, sAllampol, sTaj, sAzonTipus, sNem, sSzulDat, sIrszam, sColumns
};

// The sheets of the period with their patients, and apart from them their
// lines: joining the lines onto the sheets would read every sheet column
// once per line.
const char *const kSheets =
    "SELECT b.rowid, b.Azonosito, b.Szakrend, b.Orvkod, b.Igenylo, b.BeutOrvos, b.BeutIndok, b.BeutaloKelte, "
    "b.Naplo, b.F_datum, b.F_ido, b.Terites, b.TerReszlDij, b.Ell_tip, b.Diag1, b.Diag2, b.Diag3, b.Diag4, "
    "b.Diag5, b.Tova, b.Labor, b.Rtg, b.Ctmr, b.Fizio, b.K_kep, b.Utkltg, b.Baleset1, b.Baleset2, b.Recept, "
    "b.Gyogyseg, b.Gyogyfurd, b.ElszNyil, b.VizitDij, b.VizitdijFizMod, b.Jav, b.Er_azon, b.Enaplo, b.Edatum, "
    "p.ID, p.Allampol_rov, p.TAJ, p.Azon_tipus, p.Nem, p.Szul_dat, p.Irszam "
    "FROM BETEG b "
    "LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
    // The month range as a range of the visit date, which its index serves.
    "WHERE b.F_datum >= ? AND b.F_datum < ? AND %1 "
    // Sheets in stored order.
    "ORDER BY b.rowid";
const char *const kLines =
    "SELECT b.rowid, e.Beav, e.Menny, e.BeavJelleg "
    "FROM BETEG b "
    "JOIN EUSZOLG e ON e.Azonosito = TRIM(b.Azonosito) "
    "WHERE b.F_datum >= ? AND b.F_datum < ? AND %1 "
    // A sheet's lines in stored order.
    "ORDER BY b.rowid, e.rowid";
enum LineCol { lRowid, lBeav, lMenny, lBeavJelleg };

// Empty text, which the slot columns take (a null QString would be stored as Null).
const QString kEmptyText = QStringLiteral("");
QString nonNull(const QString &s)
{
    return s.isNull() ? kEmptyText : s;
}

QVariant text(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(nonNull(v.toString()));
}

// Characters 1-4, 6-7 and 9-10 of a stored date ("yyyy.mm.dd." gives yyyymmdd).
QVariant compactDate(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QString s = v.toString();
    return QVariant(nonNull(s.mid(0, 4) + s.mid(5, 2) + s.mid(8, 2)));
}

QVariant firstChar(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(nonNull(v.toString().left(1)));
}

// A number joined into a text: up to 15 significant digits, no trailing
// zeros, the decimal comma of the Hungarian workstation, no grouping.
QString generalNumber(double v)
{
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(qlonglong(v));
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

struct Line {
    QString code, quantity, kind;
};

} // namespace

const QStringList &workingColumns(ReportKind kind)
{
    static const QStringList regular = [] {
        QStringList c = {
            QStringLiteral("R_azon"), QStringLiteral("Orv_azon"), QStringLiteral("Bek"), QStringLiteral("Borv_azon"),
            QStringLiteral("Badat"), QStringLiteral("Bdatum"), QStringLiteral("Naplo"), QStringLiteral("Datum"),
            QStringLiteral("Ora"), QStringLiteral("Allampol"), QStringLiteral("Taj"), QStringLiteral("Az_tip"),
            QStringLiteral("Nem"), QStringLiteral("Szul"), QStringLiteral("Irszam"), QStringLiteral("Terkat"),
            QStringLiteral("Rterdij"), QStringLiteral("Ell_tip"), QStringLiteral("Bno_1"), QStringLiteral("Bno_2"),
            QStringLiteral("Bno_3"), QStringLiteral("Bno_4"), QStringLiteral("Bno_5"), QStringLiteral("Tova"),
            QStringLiteral("Labor"), QStringLiteral("Rtg"), QStringLiteral("Ctmr"), QStringLiteral("Fizioter"),
            QStringLiteral("K_kep"), QStringLiteral("Utkltg"), QStringLiteral("Baleset"), QStringLiteral("Recept"),
            QStringLiteral("Gyogyseg"), QStringLiteral("Gyogyfurd"), QStringLiteral("Elsznyil"),
            QStringLiteral("Termen"), QStringLiteral("Termod"),
        };
        for (int s = 1; s <= 6; ++s)
            c << QStringLiteral("Who_%1").arg(s) << QStringLiteral("Menny_%1").arg(s) << QStringLiteral("Jell_%1").arg(s);
        return c;
    }();
    static const QStringList correction = regular + QStringList{QStringLiteral("Jav"), QStringLiteral("Er_azon"),
                                                                QStringLiteral("Enaplo"), QStringLiteral("Edatum")};
    return kind == ReportKind::Regular ? regular : correction;
}

QString workingTable(ReportKind kind)
{
    return kind == ReportKind::Regular ? QStringLiteral("Leval_er") : QStringLiteral("Leval_jav");
}

QString noDataMessage()
{
    return QStringLiteral("Nincs a feltételeknek megfelelő adat!\r\nLehetséges hibák: \r\n\t - a megadott "
                          "dátumintervallumra a jelentés egyszer más elkészült, a floppy mezők visszaírása szükséges");
}

Extraction extractSheets(ReportKind kind, const QString &first, const QString &last, const Progress &progress)
{
    // Both working tables are emptied by every run, also by one that selects nothing.
    lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM Leval_er"));
    lum::data::exec(DbFile::Lumseged, QStringLiteral("DELETE FROM Leval_jav"));

    const QString condition = kind == ReportKind::Regular
        ? QStringLiteral("b.Floppy = 0 AND b.Jav = '0'")
        : QStringLiteral("b.Floppy2 = 0 AND b.Jav IN ('1', '2')");
    auto open = [&](const char *sql, QSqlQuery &q) {
        q.setForwardOnly(true);
        if (!q.prepare(QString::fromLatin1(sql).arg(condition)))
            throw lum::data::DbError(q.lastError().text());
        q.addBindValue(first);
        q.addBindValue(nextMonth(last));
        lum::data::exec(q);
    };
    QSqlQuery select(lum::data::db(DbFile::Lumdata));
    QSqlQuery lines(lum::data::db(DbFile::Lumdata));
    open(kSheets, select);
    open(kLines, lines);

    // The sheets are read first, so that the progress knows its end.
    struct Sheet {
        QVariantList values;
        QList<Line> lines;
    };
    QList<Sheet> sheets;
    Extraction result;
    bool moreLines = lines.next();
    while (select.next()) {
        const qint64 rowid = select.value(sRowid).toLongLong();
        result.sheetRows << rowid;
        Sheet s;
        s.values.reserve(sColumns);
        for (int i = 0; i < sColumns; ++i)
            s.values << select.value(i);
        // Both selections run in the sheets' stored order.
        for (; moreLines && lines.value(lRowid).toLongLong() == rowid; moreLines = lines.next()) {
            const QVariant beav = lines.value(lBeav), menny = lines.value(lMenny);
            if (beav.isNull() || menny.isNull())
                throw ReportError(errnum::MissingValue);
            if (s.lines.size() == kMaxLines)
                throw ReportError(errnum::TooManyLines);
            s.lines << Line{nonNull(beav.toString()), nonNull(menny.toString()), nonNull(lines.value(lBeavJelleg).toString())};
        }
        sheets << std::move(s);
    }
    result.sheets = int(sheets.size());
    if (sheets.isEmpty())
        return result;

    const QStringList &columns = workingColumns(kind);
    const QString table = workingTable(kind);
    QString sql = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?").arg(table, columns.join(QStringLiteral("\", \"")));
    sql += QStringLiteral(", ?").repeated(columns.size() - 1) + QLatin1Char(')');

    if (progress)
        progress(0, result.sheets);
    QElapsedTimer sinceShown;
    sinceShown.start();

    lum::data::Transaction tx(DbFile::Lumseged);
    RowInsert insert(handleOf(lum::data::db(DbFile::Lumseged)), sql);
    QVariantList row(columns.size());
    int done = 0;
    for (const Sheet &s : sheets) {
        const QVariantList &v = s.values;
        if (v[sFido].isNull() || v[sTerReszlDij].isNull())
            throw ReportError(errnum::MissingValue);
        const int rows = int((s.lines.size() + 5) / 6);
        for (int j = 0; j < rows; ++j) {
            row.fill(QVariant());
            row[R_azon] = text(v[sSzakrend]);
            row[Naplo] = text(v[sNaplo]);
            if (j == 0) {
                row[Orv_azon] = text(v[sOrvkod]);
                row[Bek] = text(v[sIgenylo]);
                row[Borv_azon] = text(v[sBeutOrvos]);
                row[Badat] = text(v[sBeutIndok]);
                row[Bdatum] = compactDate(v[sBeutaloKelte]);
                row[Datum] = compactDate(v[sFdatum]);
                const QString ido = v[sFido].toString();
                row[Ora] = QVariant(nonNull(ido.mid(0, 2) + ido.mid(3, 2)));
                if (!v[sPatient].isNull()) {
                    row[Allampol] = text(v[sAllampol]);
                    row[Taj] = text(v[sTaj]);
                    row[Az_tip] = firstChar(v[sAzonTipus]);
                    row[Nem] = firstChar(v[sNem]);
                    row[Szul] = compactDate(v[sSzulDat]);
                    row[Irszam] = text(v[sIrszam]);
                }
                row[Terkat] = text(v[sTerites]);
                row[Rterdij] = QVariant(generalNumber(v[sTerReszlDij].toDouble()));
                row[Ell_tip] = text(v[sEllTip]);
                for (int d = 0; d < 5; ++d)
                    row[Bno_1 + d] = text(v[sDiag1 + d]);
                row[Tova] = text(v[sTova]);
                row[Labor] = text(v[sLabor]);
                row[Rtg] = text(v[sRtg]);
                row[Ctmr] = text(v[sCtmr]);
                row[Fizioter] = text(v[sFizio]);
                row[K_kep] = text(v[sKkep]);
                row[Utkltg] = text(v[sUtkltg]);
                if (!v[sBaleset1].isNull() || !v[sBaleset2].isNull())
                    row[Baleset] = QVariant(nonNull(v[sBaleset1].toString() + v[sBaleset2].toString()));
                row[Recept] = text(v[sRecept]);
                row[Gyogyseg] = text(v[sGyogyseg]);
                row[Gyogyfurd] = text(v[sGyogyfurd]);
                row[Elsznyil] = text(v[sElszNyil]);
                row[Termen] = text(v[sVizitDij]);
                row[Termod] = text(v[sVizitdijFizMod]);
                if (kind == ReportKind::Correction) {
                    row[Jav] = text(v[sJav]);
                    row[Er_azon] = text(v[sErAzon]);
                    row[Enaplo] = text(v[sEnaplo]);
                    row[Edatum] = compactDate(v[sEdatum]);
                }
            }
            for (int slot = 0; slot < 6; ++slot) {
                const qsizetype k = qsizetype(j) * 6 + slot;
                const bool has = k < s.lines.size();
                row[Who_1 + 3 * slot] = QVariant(has ? s.lines[k].code : kEmptyText);
                row[Who_1 + 3 * slot + 1] = QVariant(has ? s.lines[k].quantity : kEmptyText);
                row[Who_1 + 3 * slot + 2] = QVariant(has ? s.lines[k].kind : kEmptyText);
            }
            insert.insert(row);
            ++result.rows;
        }
        ++done;
        if (progress && (sinceShown.elapsed() >= 200 || done == result.sheets)) {
            progress(done, result.sheets);
            sinceShown.restart();
        }
    }
    tx.commit();
    return result;
}

void setReportFlags(ReportKind kind, const QList<qint64> &sheetRows)
{
    lum::data::Transaction tx(DbFile::Lumdata);
    QSqlQuery &update = lum::data::prepared(
        DbFile::Lumdata, kind == ReportKind::Regular ? QStringLiteral("UPDATE BETEG SET Floppy = 1 WHERE rowid = ?")
                                                     : QStringLiteral("UPDATE BETEG SET Floppy2 = 1 WHERE rowid = ?"));
    for (const qint64 row : sheetRows) {
        update.addBindValue(row);
        lum::data::exec(update);
    }
    tx.commit();
}

} // namespace lum::fundreport
