// The daily backup of a year of a large working folder beside another
// program that keeps a read transaction open on osszedata.mdb for the whole
// run, against the same backup with nothing held: the peak memory of each
// (the process's high-water mark, every run in a process of its own, as the
// program runs it: one wait for the run, the connection pumping) and the
// time until the run ends, the backup delivered without the reader, told as
// the file in use beside it: one busy time-out and what the run did before
// its export met the reader. Beside the reader twice: with osszedata.mdb
// holding the previous backup (a year, as it does after the first day) and
// with it empty (the first backup of a folder).
// Run by hand: backup_reader_bench [sheets] [runs]. BACKUP_BENCH_DATA=folder
// keeps the data made there (with the exchange file as it was made, empty)
// for later runs; BACKUP_BENCH_ONLY=alone makes only the runs with nothing
// held.
#include "bench/benchdata.h"
#include "bench/runfigures.h"
#include "data/database.h"
#include "data/progress.h"
#include "data/sqlerror.h"
#include "exchange/exchangedb.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

using lum::data::DbFile;
namespace ex = lum::exchange;

namespace {

const QString kYearFrom = QStringLiteral("2026.01.01.");
const QString kYearTo = QStringLiteral("2026.12.31.");

// The process's peak resident memory so far, in MB.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// One backup in this process: prints "ms megabytes outcome", the outcome 0
// for a delivered backup, else the error number it was told with.
int backupOnce(const QString &folder, bool reader)
{
    lum::data::setWorkingFolder(folder);
    QProcess other;
    if (reader) {
        other.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")),
                    {QDir(folder).filePath(ex::kExchangeFileName)});
        other.write("BEGIN;\nSELECT 'reading ' || count(*) FROM sqlite_master;\n");
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && !other.readAllStandardOutput().contains("reading"))
            other.waitForReadyRead(100);
    }
    lum::data::db(DbFile::Lumdata);
    QElapsedTimer took;
    took.start();
    int outcome = 0;
    {
        const lum::data::OneLockWait run;
        auto pumps = lum::data::pumpsOn({DbFile::Lumdata}, lum::data::runEventsWithoutInput);
        try {
            ex::fillExchangeDatabase(kYearFrom, kYearTo);
            const ex::BackupFolder target = ex::prepareBackupFolder(ex::dailyBackupPath(folder, QDate(2026, 12, 14)));
            outcome = target.error != 0 ? target.error : ex::copyExchangeFile(target.path).error;
            QDir(target.path).removeRecursively();
        } catch (const lum::data::DbError &e) {
            outcome = e.number != 0 ? e.number : -1;
        }
    }
    const double ms = took.nsecsElapsed() / 1e6;
    std::printf("%.1f %.1f %d\n", ms, peakMegabytes(), outcome);
    if (reader) {
        other.closeWriteChannel();
        other.waitForFinished(5000);
    }
    lum::data::closeAll();
    return 0;
}

struct Figures {
    std::vector<double> ms, megabytes;
    QList<int> outcomes;
};

// The exchange file of the folder replaced by another (a copy of its empty
// or its filled state).
bool replaceExchangeFile(const QString &folder, const QString &with)
{
    const QString target = QDir(folder).filePath(ex::kExchangeFileName);
    QFile::remove(target);
    return QFile::copy(with, target);
}

void runChild(const QString &folder, bool reader, Figures &into)
{
    // What the last run or the exchange file's copy wrote reaches the disk
    // first: a run never waits for the writes of another (a copy of a
    // million sheets' exchange file leaves hundreds of megabytes to write).
    ::sync();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--once"), folder, reader ? QStringLiteral("reader") : QStringLiteral("alone")});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 3) {
        std::printf("  a run gave no figures: %s\n", child.readAllStandardError().constData());
        return;
    }
    into.ms.push_back(parts[0].toDouble());
    into.megabytes.push_back(parts[1].toDouble());
    into.outcomes << parts[2].toInt();
}

QString outcomes(const QList<int> &list)
{
    QStringList out;
    for (int n : list)
        out << (n == 0 ? QStringLiteral("delivered") : QString::number(n));
    return out.join(QLatin1Char(','));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    lum::ui::Script silent; // no box may wait for an answer
    const QStringList args = app.arguments();
    if (args.value(1) == u"--once")
        return backupOnce(args.value(2), args.value(3) == u"reader");

    const int sheets = args.size() > 1 ? args.value(1).toInt() : 300000;
    const int runs = args.size() > 2 ? args.value(2).toInt() : 3;
    QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("BACKUP_BENCH_DATA");
    const QString folder = kept.isEmpty() ? temporary.path() : QDir(kept).filePath(QString::number(sheets));
    const QString exchangeFile = QDir(folder).filePath(ex::kExchangeFileName);
    QTemporaryDir keep;
    const QString keptEmpty = QDir(folder).filePath(QStringLiteral("empty-exchange.mdb"));
    const QString empty = keep.filePath(QStringLiteral("empty.mdb"));
    const QString filled = keep.filePath(QStringLiteral("filled.mdb"));
    if (!QFileInfo::exists(keptEmpty)) {
        QDir().mkpath(folder);
        lum::bench::createBackupYear(folder, sheets);
        lum::data::closeAll();
        QFile::copy(exchangeFile, keptEmpty);
    } else if (!replaceExchangeFile(folder, keptEmpty)) {
        std::printf("  the kept empty exchange file could not be put in place\n");
    }
    QFile::copy(keptEmpty, empty);

    // A first run warms the page cache and fills osszedata.mdb, as a
    // working folder's earlier backups have.
    Figures alone, reader, readerOfEmpty;
    runChild(folder, false, alone);
    alone = {};
    QFile::copy(exchangeFile, filled);
    const bool aloneOnly = qEnvironmentVariable("BACKUP_BENCH_ONLY") == u"alone";
    for (int i = 0; i < runs; ++i) {
        runChild(folder, false, alone);
        if (aloneOnly)
            continue;
        runChild(folder, true, reader);
        if (!replaceExchangeFile(folder, empty))
            std::printf("  the empty exchange file could not be put in place\n");
        runChild(folder, true, readerOfEmpty);
        if (!replaceExchangeFile(folder, filled))
            std::printf("  the filled exchange file could not be put back\n");
    }
    std::printf("daily backup of a year of %d sheets, %d runs each, load %s\n", sheets, runs,
                qPrintable(lum::bench::load()));
    std::printf("  nothing held:                           %s ms, peak %s MB (%s)\n",
                qPrintable(lum::bench::spread(alone.ms)), qPrintable(lum::bench::spread(alone.megabytes, 1)),
                qPrintable(outcomes(alone.outcomes)));
    if (aloneOnly)
        return 0;
    const auto besideReader = [&](const char *title, const Figures &f) {
        std::printf("  %s %s ms, peak %s MB (%s)\n", title, qPrintable(lum::bench::spread(f.ms)),
                    qPrintable(lum::bench::spread(f.megabytes, 1)), qPrintable(outcomes(f.outcomes)));
        std::printf("    peak / nothing held: %.2f; told after one busy time-out (%d ms) plus %.0f ms of work\n",
                    lum::bench::median(f.megabytes) / lum::bench::median(alone.megabytes), lum::data::kBusyTimeoutMs,
                    lum::bench::median(f.ms) - lum::data::kBusyTimeoutMs);
    };
    besideReader("beside a reader of the previous backup:", reader);
    besideReader("beside a reader of an empty file:      ", readerOfEmpty);
    return 0;
}
