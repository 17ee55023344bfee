#include "bench/benchdata.h"

#include "data/database.h"

#include <QElapsedTimer>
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
} // namespace

QString taj(int n)
{
    const QString eight = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    int odd = 0, even = 0;
    for (int i = 0; i < 8; ++i)
        (i % 2 == 0 ? odd : even) += eight.at(i).digitValue();
    return eight + QString::number((3 * odd + 7 * even) % 10);
}

void fillSheets(const SheetFill &fill)
{
    const int sheets = fill.sheets, patients = fill.patients;
    QElapsedTimer t;
    t.start();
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
                                     "F_datum, F_ido, Terites, Jav, Floppy, Floppy2, TerReszlDij) VALUES "
                                     "(?, ?, ?, '12345', ?, ?, ?, '09:30:00', '01', '0', ?, 0, 0)"));
        QSqlQuery line(lum::data::db(DbFile::Lumdata));
        line.prepare(QStringLiteral("INSERT INTO EUSZOLG (Azonosito, Beav, Menny, BeavJelleg) VALUES (?, '11042', 1, 'A')"));
        for (int i = 1; i <= sheets; ++i) {
            const QString id = QStringLiteral("AB1%1").arg(i, 7, 10, QLatin1Char('0'));
            const int patient = 1 + (i % patients);
            sheet.addBindValue(id);
            sheet.addBindValue(patient);
            sheet.addBindValue(QStringLiteral("%1").arg(100 + i % 20, 4, 10, QLatin1Char('0')));
            sheet.addBindValue(i / 20 + 1);
            sheet.addBindValue(taj(patient * 37));
            sheet.addBindValue(fill.visitDate(i));
            sheet.addBindValue(fill.floppy);
            sheet.exec();
            for (int n = fill.lines(i); n > 0; --n) {
                line.addBindValue(id);
                line.exec();
            }
        }
    }
    run(QStringLiteral("DELETE FROM AZONOSIT"));
    run(QStringLiteral("INSERT INTO AZONOSIT (End_azon, Tp_naplo) VALUES (?, 0)"),
        {QStringLiteral("AB1%1").arg(sheets, 7, 10, QLatin1Char('0'))});
    run(QStringLiteral("DELETE FROM Utolsok"));
    run(QStringLiteral("INSERT INTO Utolsok (UTPaciens) VALUES (?)"), {patients});
    run(QStringLiteral("INSERT INTO Gepazonosito (Gepazon) VALUES ('AB1')"));
    run(QStringLiteral("INSERT INTO intezet (Int_nev) VALUES ('Nagy Szakrendelő')"));
    for (int u = 0; u < 20; ++u)
        run(QStringLiteral("INSERT INTO \"DEFAULT\" (SZAKREND, ORVKOD, NAPLO, TN) VALUES (?, '12345', ?, 0)"),
            {QStringLiteral("%1").arg(100 + u, 4, 10, QLatin1Char('0')), sheets / 20 + 1});
    tx.commit();
    lum::data::exec(DbFile::Beav, QStringLiteral("INSERT INTO BEAV (BEAV_KOD, BEAV_NEV, NEMET_PONT) VALUES ('11042', 'Vizsgálat', 620)"));
    std::printf("filled %d sheets, %d patients in %.1f s\n", sheets, patients, t.elapsed() / 1000.0);
}

} // namespace lum::bench
