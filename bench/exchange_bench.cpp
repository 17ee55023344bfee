// Times the exchange database: the export of 30,000 sheets with their lines,
// sick-pay cases, EU sheets, prescriptions and patients and its copy, the
// import of that file into another workstation, and the daily backup of a
// year of a 1,000,000-sheet working folder. Beside each figure the sqlite3
// tool does the same work (the same selections and re-keying in SQL, its
// .backup for the copy) over copies of the same files, and the ratio is printed.
// Run by hand: exchange_bench [sheets to exchange] [sheets of the backup].
#include "bench/benchdata.h"
#include "data/database.h"
#include "exchange/exchangedb.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using lum::data::DbFile;
namespace ex = lum::exchange;

namespace {

// The export script compares F_datum as text against these bounds, and it cuts F_datum to its
// first 11 characters (the length of "2026.12.31.") for the upper one, so a date with anything
// after the day still counts for the last day.
const QString kYearFrom = QStringLiteral("2026.01.01.");
const QString kYearTo = QStringLiteral("2026.12.31.");

QStringList columnsOf(const QString &table)
{
    QStringList out;
    QSqlQuery q = lum::data::exec(DbFile::Lumdata, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next())
        out << QLatin1Char('"') + q.value(1).toString() + QLatin1Char('"');
    return out;
}

// Joins the columns with a prefix, for example {"\"TAJ\"", "\"Neve\""} with "s." gives s."TAJ",
// s."Neve".
QString prefixed(const QStringList &columns, const QString &prefix)
{
    QStringList out;
    for (const QString &c : columns)
        out << prefix + c;
    return out.join(QStringLiteral(", "));
}

// Sick-pay cases, EU sheets and prescriptions on some of the sheets.
void addChildRows()
{
    // All three inserts are in one transaction, chosen by rowid: every tenth sheet gets a sick-pay
    // case, every twentieth an EU sheet and every fifth a prescription, whose identifier 'V' ||
    // rowid keeps them distinct.
    lum::data::Transaction t(DbFile::Lumdata);
    lum::data::exec(DbFile::Lumdata,
                    QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Thet, Jav, Trl) "
                                   "SELECT Azonosito, Szem_szam, '2610', '0', '0' FROM BETEG WHERE rowid % 10 = 0"));
    lum::data::exec(DbFile::Lumdata, QStringLiteral("INSERT INTO EU_ADATL (EU_AZON, BIZT_ORSZ) "
                                                    "SELECT Azonosito, 'AT' FROM BETEG WHERE rowid % 20 = 0"));
    lum::data::exec(
        DbFile::Lumdata,
        QStringLiteral("INSERT INTO Receptek (Venyazonosito, AAzonosito, BetegAzonosito, RGyNev) "
                       "SELECT 'V' || rowid, Azonosito, Szem_szam, 'Gyógyszer' FROM BETEG WHERE rowid % 5 = 0"));
    t.commit();
}

// The export's selections in SQL, written into osszedata.mdb, and the copy.
QString exportScript(const QString &target)
{
    // Empties the eight exchange tables in the attached file, copies both counter tables whole,
    // then the year's sheets in rowid order, then their child rows, then their patients, all in
    // one transaction before the copy.
    QString s = QStringLiteral("ATTACH DATABASE 'osszedata.mdb' AS x;\nBEGIN;\n");
    for (const char *t :
         {"AZONOSIT", "BETEG", "EU_ADATL", "EUSZOLG", "Gepazonosito", "Paciensek", "Receptek", "Tappenz"})
        s += QStringLiteral("DELETE FROM x.\"%1\";\n").arg(QLatin1String(t));
    s += QStringLiteral(
        "INSERT INTO x.AZONOSIT SELECT * FROM AZONOSIT;\nINSERT INTO x.Gepazonosito SELECT * FROM Gepazonosito;\n");
    s += QStringLiteral("INSERT INTO x.BETEG SELECT * FROM BETEG WHERE F_datum >= '%1' AND substr(F_datum, 1, 11) <= "
                        "'%2' ORDER BY rowid;\n")
             .arg(kYearFrom, kYearTo);
    // In SQLite, CROSS JOIN keeps the exported sheets as the outer loop, so child rows come out
    // grouped by sheet in the sheets' order, then in their own rowid order.
    for (const auto &[table, key] : {std::pair{"EUSZOLG", "Azonosito"}, std::pair{"EU_ADATL", "EU_AZON"},
                                     std::pair{"TAPPENZ", "TAZON"}, std::pair{"Receptek", "AAzonosito"}})
        s += QStringLiteral("INSERT INTO x.\"%1\" SELECT c.* FROM x.BETEG b CROSS JOIN \"%1\" c ON c.%2 = b.Azonosito "
                            "ORDER BY b.rowid, c.rowid;\n")
                 .arg(QLatin1String(table), QLatin1String(key));
    // The subquery gives each patient once, with the first sheet's rowid that names them, so
    // patients are written in order of first use; INSERT OR IGNORE skips a patient already
    // present.
    s += QStringLiteral("INSERT OR IGNORE INTO x.Paciensek SELECT p.* FROM (SELECT PaciensID AS id, MIN(rowid) AS f "
                        "FROM x.BETEG GROUP BY PaciensID) s "
                        "CROSS JOIN Paciensek p ON p.ID = s.id ORDER BY s.f;\nCOMMIT;\n");
    // The shell's .backup copies the attached database "x" to the target file; this is the copy
    // half of the export.
    s += QStringLiteral(".backup x '%1'\n").arg(target);
    return s;
}

// The import's work in SQL: new identifiers, patients by TAJ or added, sheets
// and child rows re-keyed, both counters.
QString importScript(const QString &source, const QString &gepazon, qint64 lastNumber, qint64 lastPatient)
{
    const QStringList beteg = columnsOf(QStringLiteral("BETEG"));
    const QStringList paciens = columnsOf(QStringLiteral("Paciensek"));
    QString s = QStringLiteral("ATTACH DATABASE '%1' AS src;\nBEGIN;\n").arg(source);
    // m maps each source identifier to the workstation prefix and a seven-digit number counted on
    // from lastNumber in source rowid order: with "BB2" and 41 the first sheet becomes BB20000042.
    // Its key uses the HU collation.
    s += QStringLiteral("CREATE TEMP TABLE m (old TEXT COLLATE HU PRIMARY KEY, new TEXT);\n"
                        "INSERT INTO m SELECT Azonosito, '%1' || printf('%07d', %2 + row_number() OVER (ORDER BY "
                        "rowid)) FROM src.BETEG;\n")
             .arg(gepazon)
             .arg(lastNumber);
    // np holds the source patient IDs of sheets whose TAJ (Szem_szam) no local patient has yet.
    s += QStringLiteral("CREATE TEMP TABLE np AS SELECT DISTINCT b.PaciensID AS sid FROM src.BETEG b "
                        "WHERE NOT EXISTS (SELECT 1 FROM Paciensek p WHERE p.TAJ = b.Szem_szam);\n");
    // Each such patient gets the ID lastPatient plus its position in source rowid order; the first
    // column is replaced by that number and every other column is copied from the source.
    s += QStringLiteral(
             "INSERT INTO Paciensek SELECT %1 + row_number() OVER (ORDER BY s.rowid), %2 FROM src.Paciensek s "
             "WHERE s.ID IN (SELECT sid FROM np);\n")
             .arg(lastPatient)
             .arg(prefixed(paciens.mid(1), QStringLiteral("s.")));
    // The first two BETEG columns are replaced by the new identifier and by the local patient
    // found by TAJ, which now exists whether it was known before or just added; the rest are
    // copied in declared order.
    s += QStringLiteral(
             "INSERT INTO BETEG SELECT m.new, (SELECT p.ID FROM Paciensek p WHERE p.TAJ = b.Szem_szam LIMIT 1), %1 "
             "FROM src.BETEG b JOIN m ON m.old = b.Azonosito ORDER BY b.rowid;\n")
             .arg(prefixed(beteg.mid(2), QStringLiteral("b.")));
    // Each child table's key column is swapped for m.new; the name is compared without regard to
    // case because the declared column name may differ in case from the key given here. Rows whose
    // key has no entry in m are dropped by the join.
    for (const auto &[table, key] : {std::pair{"EUSZOLG", "Azonosito"}, std::pair{"EU_ADATL", "EU_AZON"},
                                     std::pair{"TAPPENZ", "TAZON"}, std::pair{"Receptek", "AAzonosito"}}) {
        const QStringList cols = columnsOf(QString::fromLatin1(table));
        QStringList select;
        for (const QString &c : cols)
            select << (c.compare(QStringLiteral("\"%1\"").arg(QLatin1String(key)), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("m.new")
                           : QStringLiteral("c.") + c);
        s += QStringLiteral("INSERT INTO \"%1\" SELECT %2 FROM src.\"%1\" c JOIN m ON m.old = c.%3 ORDER BY c.rowid;\n")
                 .arg(QLatin1String(table), select.join(QStringLiteral(", ")), QLatin1String(key));
    }
    // Every new identifier has the same prefix and seven zero-padded digits, so the textual MAX is
    // also the highest number.
    s += QStringLiteral("UPDATE AZONOSIT SET End_azon = (SELECT MAX(new) FROM m);\n"
                        "UPDATE Utolsok SET UTPaciens = (SELECT MAX(ID) FROM Paciensek);\nCOMMIT;\n");
    return s;
}

// A ratio above 1 means this program took longer than the sqlite3 tool.
void line(const char *what, int rows, double ours, double tool)
{
    std::printf("%-46s %9d rows  %9.1f ms  sqlite3 %9.1f ms  ratio %5.2f\n", what, rows, ours, tool, ours / tool);
}

double elapsedMs(QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Replies come from the script, so a message box cannot stop the timed run.
    lum::ui::Script silent; // no box may wait for an answer
    const int exchanged = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int backedUp = argc > 2 ? std::atoi(argv[2]) : 1000000;
    // The HU collation library that the sqlite3 tool loads, so that its text comparisons match
    // this program's.
    const QString hu = QStringLiteral(LUM_HU_SQLITE);

    // --- export of 30,000 sheets on workstation AB1 ---
    QTemporaryDir a, out, outTool, b, bTool, c;
    lum::bench::createWorkingFolder(a.path());
    lum::bench::FillOptions data;
    data.sheets = exchanged;
    // One patient for each five sheets: 6,000 patients with the default 30,000 sheets.
    data.patients = exchanged / 5;
    data.linesPerSheet = 3;
    data.varied = true;
    lum::bench::fillProvider(data);
    addChildRows();
    // ANALYZE writes its statistics into the file, so both this program and the tool plan their
    // queries with the same statistics.
    lum::data::exec(DbFile::Lumdata, QStringLiteral("ANALYZE"));

    ex::fillExchangeDatabase(kYearFrom, kYearTo); // warm the page cache
    // This first run of the tool is not timed either; like the call above, it only brings both
    // sides to a warm start.
    lum::bench::sqliteToolMs(a.path(), hu, exportScript(outTool.path() + QStringLiteral("/osszedata.mdb")));
    QElapsedTimer t;
    t.start();
    // The timing covers filling osszedata.mdb and copying it, as the tool's script does both.
    const ex::ExportCounts counts = ex::fillExchangeDatabase(kYearFrom, kYearTo);
    const ex::CopyResult copied = ex::copyExchangeFile(out.path());
    const double exportMs = elapsedMs(t);
    if (!copied.ok())
        std::printf("  the copy failed: %s\n", qPrintable(copied.reason));
    const double exportTool =
        lum::bench::sqliteToolMs(a.path(), hu, exportScript(outTool.path() + QStringLiteral("/osszedata.mdb")));
    line("export with copy (sheets)", counts.sheets, exportMs, exportTool);
    std::printf("  %d lines, %d sick-pay cases, %d EU sheets, %d prescriptions, %d patients\n", counts.lines,
                counts.sickPay, counts.euSheets, counts.prescriptions, counts.patients);
    lum::data::closeAll();

    // --- import on workstation BB2, which knows half of the patients ---
    for (const QString &folder : {b.path(), bTool.path()}) {
        lum::bench::createWorkingFolder(folder);
        lum::bench::FillOptions own;
        own.sheets = 1000;
        own.patients = exchanged / 10;
        lum::bench::fillProvider(own);
        // The workstation code and the last identifier agree with the "BB2" and 41 passed to
        // importScript, so both sides number the new sheets from BB20000042.
        lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE Gepazonosito SET Gepazon = 'BB2'"));
        lum::data::exec(DbFile::Lumdata, QStringLiteral("UPDATE AZONOSIT SET End_azon = 'BB20000041'"));
        lum::data::closeAll();
    }
    lum::data::setWorkingFolder(bTool.path());
    // The script is built while bTool is open, because columnsOf and this query read the lumdata
    // of the current working folder.
    const qint64 lastPatient =
        lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT MAX(ID) FROM Paciensek")).toLongLong();
    const QString script =
        importScript(out.path() + QStringLiteral("/osszedata.mdb"), QStringLiteral("BB2"), 41, lastPatient);
    // The connection is closed before the tool writes into the same folder.
    lum::data::closeAll();
    const double importTool = lum::bench::sqliteToolMs(bTool.path(), hu, script);
    lum::data::setWorkingFolder(b.path());
    t.restart();
    const ex::ImportResult imported = ex::importExchangeFile(out.path() + QStringLiteral("/osszedata.mdb"));
    const double importMs = elapsedMs(t);
    if (!imported.done())
        std::printf("  the import failed: %s\n", qPrintable(imported.message));
    line("import (sheets)", imported.sheets, importMs, importTool);
    std::printf("  %d lines, %d sick-pay cases, %d EU sheets, %d prescriptions, %d patients added\n", imported.lines,
                imported.sickPay, imported.euSheets, imported.prescriptions, imported.patientsAdded);
    lum::data::closeAll();

    // --- the daily backup of a year of 1,000,000 sheets ---
    lum::bench::createBackupYear(c.path(), backedUp);
    const QString proposed = ex::dailyBackupPath(c.path(), QDate(2026, 12, 14));
    t.restart();
    // Filling and copying are timed apart and added up; the copy's time alone also gives the MB/s
    // figure below.
    const ex::ExportCounts year = ex::fillExchangeDatabase(kYearFrom, kYearTo);
    const double fillMs = elapsedMs(t);
    t.restart();
    const ex::BackupFolder folder = ex::prepareBackupFolder(proposed);
    const ex::CopyResult backup = ex::copyExchangeFile(folder.path);
    const double copyMs = elapsedMs(t);
    if (!backup.ok())
        std::printf("  the backup failed: %s\n", qPrintable(backup.reason));
    const double backupTool =
        lum::bench::sqliteToolMs(c.path(), hu, exportScript(c.path() + QStringLiteral("/tool-backup.mdb")));
    line("daily backup of a year (sheets)", year.sheets, fillMs + copyMs, backupTool);
    // The copy beside a plain copy of the finished file: what the disk allows.
    const double megabytes = QFileInfo(backup.target).size() / 1048576.0;
    // cp and then sync of the copy: a backup is only made once it is on the disk.
    const QString plain = c.path() + QStringLiteral("/plain-copy.mdb");
    QProcess cp;
    t.restart();
    cp.start(QStringLiteral("/bin/cp"), {backup.target, plain});
    // An argument of -1 means no timeout, so the measured time includes the whole copy however
    // long it takes.
    cp.waitForFinished(-1);
    QProcess sync;
    sync.start(QStringLiteral("/bin/sync"), {plain});
    sync.waitForFinished(-1);
    const double cpMs = elapsedMs(t);
    std::printf(
        "  of which the copy of %.1f MB: %.1f ms (%.0f MB/s); cp and sync of the same file %.1f ms, ratio %.2f\n",
        megabytes, copyMs, megabytes / (copyMs / 1000.0), cpMs, copyMs / cpMs);
    lum::data::closeAll();
    return 0;
}
