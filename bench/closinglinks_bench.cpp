// Times the links between closing sheets and the sick-pay cases they closed
// on a large provider's folder (a tenth of its sheets open or close a case):
// the first start of this version on a folder stored by an earlier one (every
// link worked out), a start with nothing to work out (what every later start
// costs), a start after an earlier version stored a day's closing sheets
// without links, and, beside them, one look through the sheets for a closing
// sheet without a link (what a start would cost that looked for them).
// Run by hand: closinglinks_bench [sheets].
#include "bench/benchdata.h"
#include "data/database.h"
#include "sheet/closinglinks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using lum::data::DbFile;

namespace {

void run(const QString &sql)
{
    lum::data::exec(DbFile::Lumdata, sql);
}

template <typename F>
double ms(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    lum::bench::createWorkingFolder(folder.path());
    lum::bench::FillOptions data;
    data.sheets = sheets;
    data.patients = sheets / 5;
    lum::bench::fillProvider(data);
    // Every twentieth sheet opens a case, the next one (the same patient's)
    // closes it.
    {
        lum::data::Transaction t(DbFile::Lumdata);
        run(QStringLiteral("UPDATE BETEG SET K_kep = '1' WHERE rowid % 20 = 1"));
        run(QStringLiteral("UPDATE BETEG SET K_kep = '3', Szem_szam = (SELECT p.Szem_szam FROM BETEG p WHERE "
                           "p.rowid = BETEG.rowid - 1) WHERE rowid % 20 = 2"));
        run(QStringLiteral("INSERT INTO TAPPENZ (TAZON, TTAJSZAM, Megszmod, Trl, Kkallkezd) SELECT Azonosito, "
                           "Szem_szam, 'K', '0', F_datum FROM BETEG WHERE rowid % 20 = 1"));
        t.commit();
    }
    run(QStringLiteral("ANALYZE"));
    std::printf("%d sheets, %d closing sheets\n", sheets, sheets / 20);

    const double first = ms([] { lum::sheet::zarasKapcsolatokElokesziteseProba(); });
    std::printf("first start, every link worked out: %.0f ms\n", first);

    std::vector<double> nothing;
    for (int i = 0; i < 21; ++i)
        nothing.push_back(ms([] { lum::sheet::zarasKapcsolatokElokesziteseProba(); }));
    std::sort(nothing.begin(), nothing.end());
    std::printf("start with nothing to work out: median %.3f ms, most %.3f ms\n", nothing[nothing.size() / 2],
                nothing.back());

    // An earlier version stores a day's 50 closing sheets without links.
    run(QStringLiteral("INSERT INTO BETEG (Azonosito, Szem_szam, K_kep, F_datum) SELECT 'ZZ9' || printf('%07d', "
                       "rowid), Szem_szam, '3', '2026.12.31.' FROM BETEG WHERE rowid % 20 = 2 LIMIT 50"));
    const double later = ms([] { lum::sheet::zarasKapcsolatokElokesziteseProba(); });
    std::printf("start after 50 closing sheets stored by an earlier version: %.0f ms\n", later);

    const double look = ms([] {
        lum::data::exec(DbFile::Lumdata,
                        QStringLiteral("SELECT 1 FROM BETEG b WHERE TRIM(b.K_kep) IN ('3', '4', '5') AND NOT EXISTS "
                                       "(SELECT 1 FROM TappenzZaras z WHERE z.ZaroAzon = TRIM(b.Azonosito)) LIMIT 1"));
    });
    std::printf("one look through the sheets for a closing sheet without a link: %.0f ms\n", look);
    lum::data::closeAll();
    return 0;
}
