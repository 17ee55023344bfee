// Fills a temporary working folder with a large provider's data (by default
// 1,000,000 sheets and 200,000 patients) and times the three operations that
// must feel instant: preparing a new sheet, the patient look-up on every
// keystroke of the TAJ, and storing a sheet.
#include "data/database.h"
#include "platform/dialogs.h"
#include "sheet/interventions.h"
#include "sheet/lumad_data.h"
#include "sheet/newsheet.h"
#include "sheet/save.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <vector>

using lum::data::DbFile;

namespace {

// A valid TAJ from its first eight digits.
QString taj(int n)
{
    const QString eight = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    int odd = 0, even = 0;
    for (int i = 0; i < 8; ++i)
        (i % 2 == 0 ? odd : even) += eight.at(i).digitValue();
    return eight + QString::number((3 * odd + 7 * even) % 10);
}

void run(const QString &sql, const QVariantList &values = {})
{
    lum::data::exec(DbFile::Lumdata, sql, values);
}

void fill(int sheets, int patients)
{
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
                                     "F_datum, F_ido, Terites, Jav, Floppy, Floppy2) VALUES "
                                     "(?, ?, ?, '12345', ?, ?, '2026.01.02.', '09:30:00', '01', '0', 1, 0)"));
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
            sheet.exec();
            line.addBindValue(id);
            line.exec();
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

struct Figures {
    std::vector<double> ms;
    void add(qint64 ns) { ms.push_back(ns / 1e6); }
    void print(const char *what) const
    {
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        double sum = 0;
        for (double v : s)
            sum += v;
        std::printf("%-32s n=%-5zu avg %8.3f ms  median %8.3f ms  max %8.3f ms\n", what, s.size(), sum / s.size(),
                    s[s.size() / 2], s.back());
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int patients = argc > 2 ? std::atoi(argv[2]) : 200000;

    QTemporaryDir dir;
    lum::data::setWorkingFolder(dir.path());
    for (const DbFile f : lum::data::kSuppliedFiles)
        lum::data::createFile(f, lum::data::pathInWorkingFolder(lum::data::fileName(f)));
    fill(sheets, patients);

    lum::ui::Script script; // every question answered with its first button
    QElapsedTimer t;

    Figures uj;
    for (int i = 0; i < 200; ++i) {
        t.start();
        const auto rec = lum::sheet::Uj();
        uj.add(t.nsecsElapsed());
        if (!rec)
            return 1;
    }
    uj.print("new sheet (Uj)");

    Figures keystroke;
    for (int i = 0; i < 300; ++i) {
        const QString typed = taj(((i * 7919) % patients + 1) * 37);
        for (int n = 1; n <= 9; ++n) {
            t.start();
            const auto row = lum::sheet::lumaddata::patientByTajPrefix(typed.left(n));
            keystroke.add(t.nsecsElapsed());
            if (!row)
                return 2;
        }
    }
    keystroke.print("TAJ look-up per keystroke");

    Figures store;
    for (int i = 0; i < 200; ++i) {
        auto rec = lum::sheet::Uj();
        rec->Text4 = QStringLiteral("Beteg");
        rec->Text5 = QStringLiteral("1111");
        rec->Text9 = QStringLiteral("Anyja");
        rec->Text15 = taj(((i * 104729) % patients + 1) * 37);
        rec->Text16 = QStringLiteral("1");
        rec->Text17 = QStringLiteral("2");
        rec->MaskEdBox4 = QStringLiteral("1970.01.01.");
        rec->MaskEdBox3 = QStringLiteral("10:15");
        lum::sheet::Beavatkozas_Felvesz(rec->SSPanel54, QStringLiteral("11042"), QStringLiteral("1"),
                                        QStringLiteral("A"), false);
        t.start();
        const auto v = lum::sheet::Adatlap_Tarol(*rec, lum::sheet::SaveContext{});
        store.add(t.nsecsElapsed());
        if (v.eredmeny != lum::sheet::TarolasEredmeny::Tarolva) {
            std::printf("store refused: %s\n", qPrintable(script.texts().join(QLatin1Char('|'))));
            return 3;
        }
    }
    store.print("store a sheet (Adatlap_Tarol)");
    lum::data::closeAll();
    return 0;
}
