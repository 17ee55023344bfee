#include "fundreport/extraction.h"

#include "data/database.h"
#include "data/sqlerror.h"
#include "fundreport/fundfiles.h"
#include "fundreport/period.h"
#include "fundreport/sqliterows.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <sqlite3.h>

using lum::data::DbFile;

namespace lum::fundreport {
namespace {

// Positions of the working-table columns.
// clang-format off
enum Col {
    R_azon, Orv_azon, Bek, Borv_azon, Badat, Bdatum, Naplo, Datum, Ora, Allampol, Taj, Az_tip, Nem, Szul, Irszam,
    Terkat, Rterdij, Ell_tip, Bno_1, Tova = Bno_1 + 5, Labor, Rtg, Ctmr, Fizioter, K_kep, Utkltg, Baleset, Recept,
    Gyogyseg, Gyogyfurd, Elsznyil, Termen, Termod, Who_1, Jav = Who_1 + 18, Er_azon, Enaplo, Edatum
};
// clang-format on

// Positions of the columns of the selection.
// clang-format off
enum Src {
    sRowid, sAzonosito, sSzakrend, sOrvkod, sIgenylo, sBeutOrvos, sBeutIndok, sBeutaloKelte, sNaplo, sFdatum, sFido,
    sTerites, sTerReszlDij, sEllTip, sDiag1, sTova = sDiag1 + 5, sLabor, sRtg, sCtmr, sFizio, sKkep, sUtkltg,
    sBaleset1, sBaleset2, sRecept, sGyogyseg, sGyogyfurd, sElszNyil, sVizitDij, sVizitdijFizMod, sJav, sErAzon,
    sEnaplo, sEdatum, sPatient, sAllampol, sTaj, sAzonTipus, sNem, sSzulDat, sIrszam, sColumns
};
// clang-format on

// The period's sheets of the kind, in stored order: read once, by the
// visit date's index, for the rowids alone.
const char *const kSelected = "SELECT b.rowid FROM BETEG b "
                              "WHERE b.F_datum >= ? AND b.F_datum < ? AND %1 "
                              "ORDER BY b.rowid";
// Then each sheet with its patient, by its rowid, and its lines in stored
// order by the sheet identifier's index: every row is read once, and no
// result set of the month is sorted or held.
const char *const kSheet =
    "SELECT b.rowid, b.Azonosito, b.Szakrend, b.Orvkod, b.Igenylo, b.BeutOrvos, b.BeutIndok, b.BeutaloKelte, "
    "b.Naplo, b.F_datum, b.F_ido, b.Terites, b.TerReszlDij, b.Ell_tip, b.Diag1, b.Diag2, b.Diag3, b.Diag4, "
    "b.Diag5, b.Tova, b.Labor, b.Rtg, b.Ctmr, b.Fizio, b.K_kep, b.Utkltg, b.Baleset1, b.Baleset2, b.Recept, "
    "b.Gyogyseg, b.Gyogyfurd, b.ElszNyil, b.VizitDij, b.VizitdijFizMod, b.Jav, b.Er_azon, b.Enaplo, b.Edatum, "
    "p.ID, p.Allampol_rov, p.TAJ, p.Azon_tipus, p.Nem, p.Szul_dat, p.Irszam "
    "FROM BETEG b "
    "LEFT JOIN Paciensek p ON p.ID = b.PaciensID "
    "WHERE b.rowid = ?";
const char *const kLines = "SELECT e.rowid, e.Beav, e.Menny, e.BeavJelleg FROM EUSZOLG e "
                           "WHERE e.Azonosito = TRIM(?) "
                           "ORDER BY e.rowid";
enum LineCol { lRowid, lBeav, lMenny, lBeavJelleg };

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

// One intervention line of a sheet, its values as stored (Null kind as empty).
struct Line {
    QByteArray code, quantity, kind;
};

} // namespace

const QStringList &workingColumns(ReportKind kind)
{
    static const QStringList regular = [] {
        QStringList c = {
            QStringLiteral("R_azon"),    QStringLiteral("Orv_azon"), QStringLiteral("Bek"),
            QStringLiteral("Borv_azon"), QStringLiteral("Badat"),    QStringLiteral("Bdatum"),
            QStringLiteral("Naplo"),     QStringLiteral("Datum"),    QStringLiteral("Ora"),
            QStringLiteral("Allampol"),  QStringLiteral("Taj"),      QStringLiteral("Az_tip"),
            QStringLiteral("Nem"),       QStringLiteral("Szul"),     QStringLiteral("Irszam"),
            QStringLiteral("Terkat"),    QStringLiteral("Rterdij"),  QStringLiteral("Ell_tip"),
            QStringLiteral("Bno_1"),     QStringLiteral("Bno_2"),    QStringLiteral("Bno_3"),
            QStringLiteral("Bno_4"),     QStringLiteral("Bno_5"),    QStringLiteral("Tova"),
            QStringLiteral("Labor"),     QStringLiteral("Rtg"),      QStringLiteral("Ctmr"),
            QStringLiteral("Fizioter"),  QStringLiteral("K_kep"),    QStringLiteral("Utkltg"),
            QStringLiteral("Baleset"),   QStringLiteral("Recept"),   QStringLiteral("Gyogyseg"),
            QStringLiteral("Gyogyfurd"), QStringLiteral("Elsznyil"), QStringLiteral("Termen"),
            QStringLiteral("Termod"),
        };
        for (int s = 1; s <= 6; ++s)
            c << QStringLiteral("Who_%1").arg(s) << QStringLiteral("Menny_%1").arg(s)
              << QStringLiteral("Jell_%1").arg(s);
        return c;
    }();
    static const QStringList correction = regular
                                          + QStringList{QStringLiteral("Jav"), QStringLiteral("Er_azon"),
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

    const QString condition = kind == ReportKind::Regular ? QStringLiteral("b.Floppy = 0 AND b.Jav = '0'")
                                                          : QStringLiteral("b.Floppy2 = 0 AND b.Jav IN ('1', '2')");
    const QVariantList period{first, nextMonth(last)};

    // The sheets' rowids first, so that the progress knows its end; the
    // sheets are then read and written one at a time, never held.
    Extraction result;
    sqlite3 *const data = handleOf(lum::data::db(DbFile::Lumdata));
    // One read of lumdata.mdb for the whole extraction: a statement outside a
    // transaction locks and checks the file anew each time it starts. It
    // nests in the run's write lock (SheetLock) and is the read transaction
    // of its own where there is none.
    const lum::data::ReadTogether reading(lum::data::db(DbFile::Lumdata));
    if (!reading.open())
        throw reading.error();
    {
        RowReader selected(data, QString::fromLatin1(kSelected).arg(condition), period);
        while (selected.step())
            result.sheetRows << selected.integer(0);
    }
    result.sheets = int(result.sheetRows.size());
    if (result.sheets == 0)
        return result;
    RowReader sheet(data, QString::fromLatin1(kSheet), {});
    RowReader lines(data, QString::fromLatin1(kLines), {});

    const QStringList &columns = workingColumns(kind);
    const QString table = workingTable(kind);
    QString sql =
        QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?").arg(table, columns.join(QStringLiteral("\", \"")));
    sql += QStringLiteral(", ?").repeated(columns.size() - 1) + QLatin1Char(')');

    if (progress)
        progress(0, result.sheets);
    QElapsedTimer sinceShown;
    sinceShown.start();

    lum::data::Transaction tx(DbFile::Lumseged);
    RowInsert insert(handleOf(lum::data::db(DbFile::Lumseged)), sql);
    // The sheet's and the lines' values are bound without a copy: the sheet
    // statement is not stepped and the lines are kept until the rows are in.
    auto text = [&](int column, int from) {
        if (sheet.isNull(from))
            insert.bindNull(column);
        else
            insert.bindKeptText(column, sheet.text(from));
    };
    auto date = [&](int column, int from) {
        if (sheet.isNull(from))
            insert.bindNull(column);
        else
            insert.bindText(column, compactDate(sheet.text(from)));
    };
    auto firstChar = [&](int column, int from) {
        if (sheet.isNull(from))
            insert.bindNull(column);
        else
            insert.bindText(column, charsMid(sheet.text(from), 0, 1));
    };

    QList<Line> sheetLines;
    int done = 0;
    for (const qint64 rowid : std::as_const(result.sheetRows)) {
        sheet.restart({QVariant(rowid)});
        if (!sheet.step())
            throw ReportError(errnum::MissingValue); // the sheet went away under the run
        sheetLines.clear();
        // A sheet without an identifier has no lines.
        const bool identified = !sheet.isNull(sAzonosito);
        if (identified)
            lines.restart({QString::fromUtf8(sheet.text(sAzonosito))});
        while (identified && lines.step()) {
            if (lines.isNull(lBeav) || lines.isNull(lMenny))
                throw ReportError(errnum::MissingValue);
            if (sheetLines.size() == kMaxLines)
                throw ReportError(errnum::TooManyLines);
            sheetLines.append(Line{lines.text(lBeav).toByteArray(), lines.text(lMenny).toByteArray(),
                                   lines.text(lBeavJelleg).toByteArray()});
        }
        if (sheet.isNull(sFido) || sheet.isNull(sTerReszlDij))
            throw ReportError(errnum::MissingValue);
        const int rows = int((sheetLines.size() + 5) / 6);
        for (int j = 0; j < rows; ++j) {
            insert.bindAllNull();
            text(R_azon, sSzakrend);
            text(Naplo, sNaplo);
            if (j == 0) {
                text(Orv_azon, sOrvkod);
                text(Bek, sIgenylo);
                text(Borv_azon, sBeutOrvos);
                text(Badat, sBeutIndok);
                date(Bdatum, sBeutaloKelte);
                date(Datum, sFdatum);
                const QByteArrayView ido = sheet.text(sFido);
                insert.bindText(Ora, charsMid(ido, 0, 2) + charsMid(ido, 3, 2));
                if (!sheet.isNull(sPatient)) {
                    text(Allampol, sAllampol);
                    text(Taj, sTaj);
                    firstChar(Az_tip, sAzonTipus);
                    firstChar(Nem, sNem);
                    date(Szul, sSzulDat);
                    text(Irszam, sIrszam);
                }
                text(Terkat, sTerites);
                insert.bindText(Rterdij, generalNumber(sheet.number(sTerReszlDij)).toUtf8());
                text(Ell_tip, sEllTip);
                for (int d = 0; d < 5; ++d)
                    text(Bno_1 + d, sDiag1 + d);
                text(Tova, sTova);
                text(Labor, sLabor);
                text(Rtg, sRtg);
                text(Ctmr, sCtmr);
                text(Fizioter, sFizio);
                text(K_kep, sKkep);
                text(Utkltg, sUtkltg);
                if (!sheet.isNull(sBaleset1) || !sheet.isNull(sBaleset2))
                    insert.bindText(Baleset, sheet.text(sBaleset1).toByteArray().append(sheet.text(sBaleset2)));
                text(Recept, sRecept);
                text(Gyogyseg, sGyogyseg);
                text(Gyogyfurd, sGyogyfurd);
                text(Elsznyil, sElszNyil);
                text(Termen, sVizitDij);
                text(Termod, sVizitdijFizMod);
                if (kind == ReportKind::Correction) {
                    text(Jav, sJav);
                    text(Er_azon, sErAzon);
                    text(Enaplo, sEnaplo);
                    date(Edatum, sEdatum);
                }
            }
            for (int slot = 0; slot < 6; ++slot) {
                const qsizetype k = qsizetype(j) * 6 + slot;
                const bool has = k < sheetLines.size();
                insert.bindKeptText(Who_1 + 3 * slot, has ? QByteArrayView(sheetLines[k].code) : QByteArrayView(""));
                insert.bindKeptText(Who_1 + 3 * slot + 1,
                                    has ? QByteArrayView(sheetLines[k].quantity) : QByteArrayView(""));
                insert.bindKeptText(Who_1 + 3 * slot + 2,
                                    has ? QByteArrayView(sheetLines[k].kind) : QByteArrayView(""));
            }
            insert.insertBound();
            ++result.rows;
        }
        ++done;
        if (progress && (sinceShown.elapsed() >= kProgressEveryMs || done == result.sheets)) {
            progress(done, result.sheets);
            sinceShown.restart();
        }
    }
    tx.commit();
    return result;
}

SheetLock::SheetLock() : m_tx(lum::data::db(DbFile::Lumdata), lum::data::Transaction::WriteLockBeside{})
{
    // SQLite opens a file it may not write read-only without a word, and
    // then begins even this transaction as a read: the flags would fail
    // only once the report had been delivered. Refused here, before the
    // first file, as a write to it would be.
    if (sqlite3_db_readonly(handleOf(lum::data::db(DbFile::Lumdata)), "main") == 1)
        throw lum::data::sqliteError(SQLITE_READONLY, QStringLiteral("lumdata.mdb may only be read"));
}

void SheetLock::storeFlags(ReportKind kind, const QList<qint64> &sheetRows)
{
    {
        RowInsert update(handleOf(lum::data::db(DbFile::Lumdata)),
                         kind == ReportKind::Regular ? QStringLiteral("UPDATE BETEG SET Floppy = 1 WHERE rowid = ?")
                                                     : QStringLiteral("UPDATE BETEG SET Floppy2 = 1 WHERE rowid = ?"));
        for (const qint64 row : sheetRows) {
            update.bindInteger(0, row);
            update.insertBound();
        }
    }
    m_tx.commitBeside();
}

} // namespace lum::fundreport
