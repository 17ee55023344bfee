/*
 * Builds the large, made-up provider data that the benchmarks run on. createWorkingFolder makes
 * the empty databases, fillProvider writes patients, sheets and their lines in one transaction on
 * lumdata, and the code tables into beav and lummod. makePreviousReleaseFolder and
 * createBackupYear layer their own data on top of those two calls. sqliteToolMs times the external
 * sqlite3 tool on the finished file.
 */
#include "bench/benchdata.h"

#include "data/database.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QVariant>
#include <cstdio>

using lum::data::DbFile;

namespace lum::bench {
namespace {

void run(const QString &sql, const QVariantList &values = {})
{
    lum::data::exec(DbFile::Lumdata, sql, values);
}

// Indexed by i % 7, so three of every seven sheets get category "01".
const char *const kCategories[] = {"01", "01", "01", "02", "04", "06", "0A"};

// Pads 100 + u to four digits: u = 5 gives "0105".
QString unitCode(int u)
{
    return QStringLiteral("%1").arg(100 + u, 4, 10, QLatin1Char('0'));
}

// c = 3 gives "11030".
QString interventionCode(int c)
{
    return QStringLiteral("%1").arg(11000 + c * 10);
}

} // namespace

void createWorkingFolder(const QString &path)
{
    // The working folder is set first, because pathInWorkingFolder resolves each file name against
    // it.
    lum::data::setWorkingFolder(path);
    for (const DbFile f : lum::data::kSuppliedFiles)
        lum::data::createFile(f, lum::data::pathInWorkingFolder(lum::data::fileName(f)));
}

// Only standard error is kept: standard output goes to the null device.
double sqliteToolMs(const QString &folder, const QString &extension, const QString &script)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-batch"), QStringLiteral("lumdata.mdb")});
    p.waitForStarted();
    // The extension is loaded before the script runs, and closing the write channel ends the
    // tool's input so that waitForFinished returns.
    p.write((QStringLiteral(".load %1\n").arg(extension) + script + QLatin1Char('\n')).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        std::printf("  sqlite3: %s\n", err.constData());
    return ms;
}

// Digits at even positions are weighted 3 and the others 7, modulo 10: taj(37) pads to "00000037",
// 3·3 + 7·7 = 58, check digit 8, giving "000000378".
QString taj(int n)
{
    const QString eight = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    int odd = 0, even = 0;
    for (int i = 0; i < 8; ++i)
        (i % 2 == 0 ? odd : even) += eight.at(i).digitValue();
    return eight + QString::number((3 * odd + 7 * even) % 10);
}

void fillProvider(const FillOptions &o)
{
    const int sheets = o.sheets, patients = o.patients;
    QElapsedTimer t;
    t.start();
    // Patients, sheets, lines, counters and defaults all go into lumdata under this one
    // transaction; the beav and lummod rows are written after the commit.
    lum::data::Transaction tx(DbFile::Lumdata);
    {
        QSqlQuery q(lum::data::db(DbFile::Lumdata));
        q.prepare(QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve, Irszam, City, Cim, Allampol_rov, Anyja_neve, "
                                 "Azon_tipus, Nem, Szul_dat) VALUES (?, ?, ?, '1111', 'Budapest', 'Fő utca 1.', 'HUN', "
                                 "'Anyja Neve', '1', '1', '1970.01.01.')"));
        for (int i = 1; i <= patients; ++i) {
            q.addBindValue(i);
            q.addBindValue(taj(i * 37));
            q.addBindValue(QStringLiteral("Beteg %1").arg(i));
            q.exec();
        }
    }
    {
        QSqlQuery sheet(lum::data::db(DbFile::Lumdata));
        sheet.prepare(QStringLiteral("INSERT INTO BETEG (Azonosito, PaciensID, Szakrend, Orvkod, Naplo, Szem_szam, "
                                     "F_datum, F_ido, Terites, Jav, Floppy, Floppy2, Igenylo, Diag1, VizDijOsszeg, TerReszlDij) VALUES "
                                     "(?, ?, ?, '12345', ?, ?, ?, '09:30:00', ?, '0', ?, 0, ?, ?, ?, 0)"));
        QSqlQuery line(lum::data::db(DbFile::Lumdata));
        line.prepare(QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES (?, ?, ?, 'A')"));
        for (int i = 1; i <= sheets; ++i) {
            // Sheet 42 gets "AB10000042".
            const QString id = QStringLiteral("AB1%1").arg(i, 7, 10, QLatin1Char('0'));
            // Patients are used in turn: with 200000 patients, sheet 200000 wraps back to patient
            // 1.
            const int patient = 1 + (i % patients);
            sheet.addBindValue(id);
            sheet.addBindValue(patient);
            sheet.addBindValue(unitCode(i % 20));
            // Twenty sheets share each journal number.
            sheet.addBindValue(i / 20 + 1);
            // The sheet carries the same TAJ as its patient's row, because both use patient * 37.
            sheet.addBindValue(taj(patient * 37));
            const QString date = o.visitDate ? o.visitDate(i) : QString();
            if (o.varied) {
                // The day stays within 1 to 28, so every month's date exists. Sheet 13 gives
                // "2026.02.02.".
                sheet.addBindValue(!date.isEmpty() ? date : QStringLiteral("2026.%1.%2.").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + (i / 12) % 28, 2, 10, QLatin1Char('0')));
                sheet.addBindValue(QLatin1String(kCategories[i % 7]));
                sheet.addBindValue(o.floppy);
                sheet.addBindValue(QStringLiteral("H%1").arg(i % 50, 5, 10, QLatin1Char('0')));
                sheet.addBindValue(QStringLiteral("E1190"));
                // Every fourth sheet has no amount.
                sheet.addBindValue(i % 4 == 0 ? QVariant() : QVariant(600));
            } else {
                sheet.addBindValue(!date.isEmpty() ? date : QStringLiteral("2026.01.02."));
                sheet.addBindValue(QStringLiteral("01"));
                sheet.addBindValue(o.floppy);
                sheet.addBindValue(QVariant());
                sheet.addBindValue(QVariant());
                sheet.addBindValue(QVariant());
            }
            sheet.exec();
            // A set lines function overrides linesPerSheet.
            const int lineCount = o.lines ? o.lines(i) : o.linesPerSheet;
            for (int l = 0; l < lineCount; ++l) {
                line.addBindValue(id);
                line.addBindValue(o.varied ? interventionCode((i + l * 7) % 30) : QStringLiteral("11042"));
                line.addBindValue(o.varied ? 1 + (i + l) % 3 : 1);
                line.exec();
            }
        }
    }
    run(QStringLiteral("DELETE FROM AZONOSIT"));
    // The last ID counter is set to the last sheet's ID.
    run(QStringLiteral("INSERT INTO AZONOSIT (End_azon, Tp_naplo) VALUES (?, 0)"),
        {QStringLiteral("AB1%1").arg(sheets, 7, 10, QLatin1Char('0'))});
    run(QStringLiteral("DELETE FROM Utolsok"));
    run(QStringLiteral("INSERT INTO Utolsok (UTPaciens) VALUES (?)"), {patients});
    run(QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('AB1')"));
    run(QStringLiteral("INSERT INTO intezet (Int_nev, City) VALUES ('Nagy Szakrendelő', 'Budapest')"));
    for (int u = 0; u < 20; ++u)
        run(QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES (?, '12345', ?, 0)"),
            {unitCode(u), sheets / 20 + 1});
    tx.commit();
    lum::data::exec(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('11042', 'Vizsgálat', 620)"));
    if (o.varied) {
        for (int c = 0; c < 30; ++c)
            lum::data::exec(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES (?, ?, ?)"),
                            {interventionCode(c), QStringLiteral("Beavatkozás %1").arg(c), 100 + 37 * c});
        for (int u = 0; u < 20; ++u)
            lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO SZAKREND (REND_KOD, REND_NEV, SZORZO) VALUES (?, ?, ?)"),
                            {unitCode(u), QStringLiteral("Szakrendelés %1").arg(u), 1 + u * 0.05});
        lum::data::exec(DbFile::Lummod, QStringLiteral("INSERT INTO ORVOSOK (ORVKOD, NEV) VALUES ('12345', 'Dr. Orvos')"));
    }
    std::printf("filled %d sheets, %d patients in %.1f s\n", sheets, patients, t.elapsed() / 1000.0);
}

void makePreviousReleaseFolder(const QString &path, int sheets)
{
    createWorkingFolder(path);
    FillOptions data;
    data.sheets = sheets;
    data.patients = sheets / 5;
    fillProvider(data);
    lum::data::Transaction t(DbFile::Lumdata);
    // Sheets with rowid % 20 = 1 open a case. The next rowid closes it and copies the opener's
    // TAJ, so that both sheets belong to one patient: rowid 21 opens and 22 closes.
    run(QStringLiteral("UPDATE BETEG SET K_kep = '1' WHERE rowid % 20 = 1"));
    run(QStringLiteral("UPDATE BETEG SET K_kep = '3', Szem_szam = (SELECT p.Szem_szam FROM BETEG p WHERE "
                       "p.rowid = BETEG.rowid - 1) WHERE rowid % 20 = 2"));
    // Each case's last day is its closing sheet's visit.
    run(QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Megszmod, Kkallveg, Trl, Kkallkezd) SELECT "
                       "Azonosito, Szem_szam, 'K', (SELECT z.F_datum FROM BETEG z WHERE z.rowid = BETEG.rowid + 1), "
                       "'0', F_datum FROM BETEG WHERE rowid % 20 = 1"));
    t.commit();
}

void createBackupYear(const QString &path, int sheets)
{
    createWorkingFolder(path);
    FillOptions year;
    year.sheets = sheets;
    year.patients = sheets / 5;
    year.linesPerSheet = 2;
    year.varied = true;
    fillProvider(year);
    // ANALYZE gives the query planner statistics on the full year before the backup is timed.
    data::exec(data::DbFile::Lumdata, QStringLiteral("ANALYZE"));
}

} // namespace lum::bench
