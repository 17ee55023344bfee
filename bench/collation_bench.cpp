// Times the HU collation where it costs most: joining a month's sheets to
// their intervention lines on the identifier, and building the index of the
// lines' identifiers and of patient names. The same tables with SQLite's own
// collations (BINARY, NOCASE) give the yardstick; HU16 is the collation
// registered for UTF-16 texts, as it was, for comparison.
// Figures are processor time, the best of three rounds.
// Run by hand: collation_bench [sheets] [lines per sheet]
#include "data/collation.h"
#include "data/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sqlite3.h>

using lum::data::exec;

namespace {

int collateUtf16(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    return lum::data::huCompare(QStringView(static_cast<const char16_t *>(a), lengthA / 2),
                                QStringView(static_cast<const char16_t *>(b), lengthB / 2));
}

const char *const kSurnames[] = {"Kovács", "Szabó", "Tóth", "Nagy", "Horváth", "Kiss", "Molnár", "Németh",
                                 "Farkas", "Balogh", "Papp", "Takács", "Juhász", "Lakatos", "Mészáros", "Oláh",
                                 "Simon", "Rácz", "Fekete", "Szűcs", "Ötvös", "Őry", "Ürge", "Ábrahám"};
const char *const kGivenNames[] = {"Éva", "István", "Ödön", "Zoltán", "Anna", "Ilona", "Gábor", "Ágnes",
                                   "Péter", "Erzsébet", "László", "Katalin", "Ünige", "Őze", "Béla", "Júlia"};

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One run: the processor time of this thread in milliseconds (SQLite sorts
// in the calling thread), so that other work on the machine does not blur
// the ratios.
template <typename Work>
double timed(Work work)
{
    const double start = threadCpuMs();
    work();
    return threadCpuMs() - start;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures appear as they are measured
    const int sheets = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int linesPerSheet = argc > 2 ? std::atoi(argv[2]) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.mdb"));
    QFile touch(path);
    touch.open(QIODevice::WriteOnly);
    touch.close();
    QSqlDatabase db = lum::data::openPath(path, QStringLiteral("bench"));
    sqlite3 *handle = *static_cast<sqlite3 *const *>(db.driver()->handle().constData());
    sqlite3_create_collation_v2(handle, "HU16", SQLITE_UTF16, nullptr, &collateUtf16, nullptr);
    // The figures are about comparisons, not the disk: no syncs, sorts in memory.
    exec(db, QStringLiteral("PRAGMA cache_size = -800000"));
    exec(db, QStringLiteral("PRAGMA synchronous = OFF"));
    exec(db, QStringLiteral("PRAGMA journal_mode = OFF"));
    exec(db, QStringLiteral("PRAGMA temp_store = MEMORY"));

    QElapsedTimer fillTime;
    fillTime.start();
    exec(db, QStringLiteral("CREATE TABLE src_sheets (Azonosito TEXT, F_datum TEXT, Neve TEXT)"));
    exec(db, QStringLiteral("CREATE TABLE src_lines (Azonosito TEXT, Beav TEXT, Menny INTEGER)"));
    exec(db, QStringLiteral("BEGIN"));
    {
        QSqlQuery sheet(db), line(db);
        sheet.prepare(QStringLiteral("INSERT INTO src_sheets VALUES (?, ?, ?)"));
        line.prepare(QStringLiteral("INSERT INTO src_lines VALUES (?, ?, ?)"));
        const int surnames = int(std::size(kSurnames));
        const int given = int(std::size(kGivenNames));
        for (int i = 1; i <= sheets; ++i) {
            const QString id = QStringLiteral("AB1%1").arg(i, 7, 10, QLatin1Char('0'));
            sheet.addBindValue(id);
            sheet.addBindValue(QStringLiteral("2026.%1.%2.").arg(1 + (i * 12 / (sheets + 1)), 2, 10, QLatin1Char('0'))
                                   .arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            sheet.addBindValue(QStringLiteral("%1 %2 %3")
                                   .arg(QString::fromUtf8(kSurnames[(i * 7) % surnames]),
                                        QString::fromUtf8(kGivenNames[(i * 13) % given]))
                                   .arg(i % 997));
            sheet.exec();
            for (int l = 0; l < linesPerSheet; ++l) {
                line.addBindValue(id);
                line.addBindValue(QStringLiteral("%1").arg(11000 + (i + l) % 500));
                line.addBindValue(1 + l % 3);
                line.exec();
            }
        }
    }
    exec(db, QStringLiteral("COMMIT"));
    std::printf("filled %d sheets, %d lines in %.1f s\n", sheets, sheets * linesPerSheet,
                fillTime.elapsed() / 1000.0);

    const char *collations[] = {"BINARY", "NOCASE", "HU", "HU16"};
    constexpr size_t kCollations = std::size(collations);
    for (const char *c : collations) {
        const QString coll = QString::fromLatin1(c);
        const QString s = QStringLiteral("sheets_") + coll;
        const QString l = QStringLiteral("lines_") + coll;
        exec(db, QStringLiteral("CREATE TABLE %1 (Azonosito TEXT COLLATE %2, F_datum TEXT COLLATE %2, "
                                "Neve TEXT COLLATE %2)")
                     .arg(s, coll));
        exec(db, QStringLiteral("CREATE TABLE %1 (Azonosito TEXT COLLATE %2, Beav TEXT COLLATE %2, Menny INTEGER)")
                     .arg(l, coll));
        exec(db, QStringLiteral("INSERT INTO %1 SELECT * FROM src_sheets").arg(s));
        exec(db, QStringLiteral("INSERT INTO %1 SELECT * FROM src_lines").arg(l));
        exec(db, QStringLiteral("CREATE INDEX %1_F_datum ON %1 (F_datum)").arg(s));
    }

    // Three rounds, each collation in turn, so that a busy machine slows all
    // of them alike; the best of the rounds counts.
    struct Row {
        double lineIndex = 1e300, nameIndex = 1e300, join = 1e300;
    };
    Row rows[kCollations];
    qint64 joined = 0;
    for (int round = 0; round < 3; ++round) {
        for (size_t c = 0; c < kCollations; ++c) {
            const QString coll = QString::fromLatin1(collations[c]);
            const QString s = QStringLiteral("sheets_") + coll;
            const QString l = QStringLiteral("lines_") + coll;
            Row &r = rows[c];
            r.lineIndex = std::min(r.lineIndex, timed([&] {
                exec(db, QStringLiteral("DROP INDEX IF EXISTS %1_Azonosito").arg(l));
                exec(db, QStringLiteral("CREATE INDEX %1_Azonosito ON %1 (Azonosito)").arg(l));
            }));
            r.nameIndex = std::min(r.nameIndex, timed([&] {
                exec(db, QStringLiteral("DROP INDEX IF EXISTS %1_Neve").arg(s));
                exec(db, QStringLiteral("CREATE INDEX %1_Neve ON %1 (Neve)").arg(s));
            }));
            // One month's sheets with their lines, as the monthly report reads them.
            const QString join = QStringLiteral("SELECT count(*), sum(e.Menny) FROM %1 b JOIN %2 e "
                                                "ON e.Azonosito = b.Azonosito "
                                                "WHERE b.F_datum >= '2026.03.' AND b.F_datum < '2026.04.'")
                                     .arg(s, l);
            r.join = std::min(r.join, timed([&] {
                QSqlQuery q = exec(db, join);
                q.next();
                joined = q.value(0).toLongLong();
            }));
        }
    }
    for (size_t c = 0; c < kCollations; ++c)
        std::printf("%-7s lines' identifier index %9.1f ms   name index %9.1f ms   month join (%lld lines) %9.1f ms\n",
                    collations[c], rows[c].lineIndex, rows[c].nameIndex, joined, rows[c].join);
    const Row &bin = rows[0], &nocase = rows[1], &hu = rows[2], &hu16 = rows[3];
    std::printf("\nHU / NOCASE: identifier index %.2fx, name index %.2fx, month join %.2fx\n",
                hu.lineIndex / nocase.lineIndex, hu.nameIndex / nocase.nameIndex, hu.join / nocase.join);
    std::printf("HU / BINARY: identifier index %.2fx, name index %.2fx, month join %.2fx\n",
                hu.lineIndex / bin.lineIndex, hu.nameIndex / bin.nameIndex, hu.join / bin.join);
    std::printf("HU16 / NOCASE (UTF-16 registration): identifier index %.2fx, name index %.2fx, month join %.2fx\n",
                hu16.lineIndex / nocase.lineIndex, hu16.nameIndex / nocase.nameIndex, hu16.join / nocase.join);
    lum::data::closeAll();
    return 0;
}
