// The reports killed at each point between the names of their files (a power
// cut while the files take their names), each in a process of its own: the
// next run first finds every folder holding the files of one run, the
// earlier run's or the killed run's, never some of each, and then delivers.
// Killed while they write their files, before the names, or after the names
// and before the sheets' flags: the next start leaves no temporary file in
// either folder, and tells a report delivered without its flags, once.
#include "../fundreport/reportfixture.h"

#include "app/startup.h"
#include "app/windows.h"
#include "platform/mounts.h"
#include "shell/lumindul.h"
#include "tests/support/eventbeat.h"
#include "tests/support/stuckmount.h"
#include "tests/support/waitlimit.h"
#include "fundreport/fundfiles.h"
#include "fundreport/runrecord.h"
#include "data/database.h"
#include "platform/entrylog.h"
#include "platform/dialogs.h"
#include "platform/fileerrors.h"
#include "tests/support/killpoint.h"
#include "tests/support/peers.h"
#include "tests/support/removablemedium.h"
#include "tests/support/setwindows.h"
#include "tests/support/workfolder.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using lum::data::DbFile;
using lum::test::ChildRun;
using lum::test::RemovableMedium;
using lum::test::runUnderKillPoint;

namespace {

const QString kDriver = QStringLiteral(REPORT_DRIVER);
// The bytes of the entry that puts a run's record down as ended.
const qint64 kEndedEntryBytes = lum::files::logEntryBytes({QByteArrayLiteral("ended"), {}}).size();
// The bytes of the entries that put a run's last set down as settled, once
// every name is given, and as over (in the run's record, tagged with the
// set's number: one digit).
const qint64 kDoneEntryBytes = lum::files::logEntryBytes({QByteArrayLiteral("done"), QByteArrayLiteral("1")}).size()
                               + lum::files::logEntryBytes({QByteArrayLiteral("over"), QByteArrayLiteral("1")}).size();
// The regular report's files in the working and the output folder.
const QStringList kRegularWork{QStringLiteral("lum1201.amb"), QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")};
const QStringList kRegularOut{QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")};
// The start's first words on files that wait for their medium.
const QString kWaitingText = QStringLiteral("Egy megszakadt jelentéskészítés fájljai arra a lemezre várnak");

// The bytes of the files of a set in a folder, by name.
QList<QByteArray> contentOf(const QString &folder, const QStringList &names)
{
    QList<QByteArray> bytes;
    for (const QString &name : names)
        bytes << lum::test::readFile(QDir(folder).filePath(name));
    return bytes;
}

QByteArray earlierBytes(const QString &name)
{
    return "earlier " + name.toLatin1() + "\r\n";
}

QList<QByteArray> earlierOf(const QStringList &names)
{
    QList<QByteArray> bytes;
    for (const QString &name : names)
        bytes << earlierBytes(name);
    return bytes;
}

// What only a run under way has: temporary files, kept earlier files,
// journals, records of runs, packing folders.
QStringList leftovers(const QString &folder)
{
    QStringList left;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.contains(QStringLiteral(".lumaren-")))
            left << name;
    return left;
}

// A folder's report files, made by an earlier run.
void putEarlier(const QString &folder, const QStringList &names)
{
    for (const QString &name : names) {
        QFile f(QDir(folder).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(earlierBytes(name)) > 0);
    }
}

// A FAT medium mounted through FUSE at root's "medium"; nothing where that
// cannot be done here.
std::unique_ptr<RemovableMedium> fatMedium(const QTemporaryDir &root)
{
    if (!RemovableMedium::available(RemovableMedium::Fat))
        return nullptr;
    auto medium = std::make_unique<RemovableMedium>(RemovableMedium::Fat, root.filePath(QStringLiteral("medium.img")),
                                                    root.filePath(QStringLiteral("medium")));
    return medium->ok() ? std::move(medium) : nullptr;
}

// A medium holding the earlier run's files of the set and nothing else.
void onlyEarlierOn(const QString &medium, const QStringList &names)
{
    for (const QString &name : QDir(medium).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QVERIFY(QFile::remove(QDir(medium).filePath(name)));
    putEarlier(medium, names);
}

// A report run whose output medium is pulled out (unmounted lazily) at its
// call n, the run going on.
ChildRun runPulledOutAt(qint64 n, const QString &kind, const QString &work, const QString &medium)
{
    lum::test::KillPoint pull;
    pull.detachAt = n;
    pull.detachFolder = medium;
    return runUnderKillPoint(kDriver, {kind, work, medium}, pull);
}

// What the next start may leave of a killed run: only the archiver's packing
// folder in the working folder, which the next report's packing removes.
QStringList leftAfterStart(const QString &folder)
{
    QStringList left = leftovers(folder);
    left.removeIf([](const QString &name) { return name.startsWith(QStringLiteral(".lumaren-pack-")); });
    return left;
}

// The next start of the program, as far as it concerns the report files:
// what it tells.
QStringList startIn(const QString &work)
{
    lum::data::setWorkingFolder(work);
    lum::ui::Script script;
    lum::app::startUpSteps().beforeWindow();
    lum::app::settleReportFiles();
    return script.texts();
}

// The sheets of the working folder that carry the report's flag.
int flaggedSheets(const QString &kind)
{
    const QString column = kind == u"correction" ? QStringLiteral("Floppy2") : QStringLiteral("Floppy");
    return lum::data::scalar(DbFile::Lumdata, QStringLiteral("SELECT COUNT(*) FROM BETEG WHERE %1 = 1").arg(column))
        .toInt();
}

// The points of a run that give, keep or remove a name, from the first
// earlier file kept or new file named by a set to the end of its last set
// (its last entry written, or its journal removed), with the end of each
// set.
QList<qint64> pointsBetweenNames(const ChildRun &run)
{
    static const QRegularExpression line(QStringLiteral("^(\\d+) (\\w+) (.*)$"));
    const QList<lum::test::SetWindow> sets = lum::test::setWindows(run);
    const qint64 last = sets.isEmpty() ? 0 : sets.last().end;
    QList<qint64> points;
    for (const QString &l : run.names) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        const qint64 n = m.captured(1).toLongLong();
        const QString call = m.captured(2), path = m.captured(3);
        if (points.isEmpty()
            && !path.contains(QStringLiteral(".lumaren-old-"))
            && !(call == u"rename" && path.contains(QStringLiteral(".lumaren-tmp-"))))
            continue;
        points << n;
    }
    for (const lum::test::SetWindow &set : sets)
        if (!points.isEmpty() && set.end > points.first() && !points.contains(set.end))
            points << set.end;
    std::sort(points.begin(), points.end());
    while (!points.isEmpty() && points.last() > last)
        points.removeLast();
    return points;
}

// The points of a run outside its names: each write, flush or close of a
// file under its temporary name (before a set's journal is written), and
// each call from the last journal removed to the run's end (the sheets'
// flags stored, the record of the run removed).
QList<qint64> pointsOutsideNames(const ChildRun &run)
{
    const QList<qint64> between = pointsBetweenNames(run);
    static const QRegularExpression line(QStringLiteral("^(\\d+) (\\w+) (.*)$"));
    QList<qint64> points;
    for (const QString &l : run.writes) {
        const QRegularExpressionMatch m = line.match(l);
        const qint64 n = m.captured(1).toLongLong();
        if (m.hasMatch() && m.captured(3).contains(QStringLiteral(".lumaren-tmp-")) && !between.contains(n))
            points << n;
    }
    for (qint64 n = between.isEmpty() ? run.points + 1 : between.last() + 1; n <= run.points; ++n)
        points << n;
    return points;
}

// The points of a run before `end` but those in the midst of a database's
// writes (the first of each stretch of them stays): a medium pulled out
// there is pulled out between the run's steps as well as anywhere, and the
// database's own writes, by the hundred, tell nothing more.
QList<qint64> pointsOffTheDatabases(const ChildRun &run, qint64 end)
{
    static const QRegularExpression line(QStringLiteral("^(\\d+) \\w+ (.*)$"));
    static const QRegularExpression database(QStringLiteral("\\.mdb(-journal|-wal|-shm)?$"));
    QSet<qint64> onDatabase;
    for (const QString &l : run.names + run.writes)
        if (const QRegularExpressionMatch m = line.match(l); m.hasMatch() && database.match(m.captured(2)).hasMatch())
            onDatabase << m.captured(1).toLongLong();
    QList<qint64> points;
    for (qint64 n = 1; n < end; ++n)
        if (!onDatabase.contains(n) || !onDatabase.contains(n - 1))
            points << n;
    return points;
}

} // namespace

class TestReportKillPoints : public QObject {
    Q_OBJECT
    QTemporaryDir m_prepared;

    // A working folder with the data and an output folder, both holding an
    // earlier run's files of the set.
    std::pair<QString, QString> folders(const QString &root, const QStringList &workNames, const QStringList &outNames)
    {
        const QString work = root + QStringLiteral("/work"), out = root + QStringLiteral("/out");
        QDir().mkpath(work);
        QDir().mkpath(out);
        for (const QString &name : QDir(m_prepared.path()).entryList(QDir::Files))
            QFile::copy(QDir(m_prepared.path()).filePath(name), QDir(work).filePath(name));
        for (const auto &[folder, names] : {std::pair{work, workNames}, std::pair{out, outNames}})
            for (const QString &name : names) {
                QFile f(QDir(folder).filePath(name));
                if (f.open(QIODevice::WriteOnly))
                    f.write(earlierBytes(name));
            }
        return {work, out};
    }

private slots:
    void initTestCase()
    {
        // The mounts of the tests are this program's alone (a stopped one
        // above all); without root the tests that mount are skipped.
        lum::test::ownMountNamespace();
        lum::app::registerAllWindows();
        lum::test::WorkFolder folder;
        // The month with one of its sheets with an EU sheet, for the EU report.
        lum::test::reports::insertDriverMonth();
        lum::data::closeAll();
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(folder.file(name), QDir(m_prepared.path()).filePath(name)));
    }

    // The disk of both folders fills within the last bytes a run writes
    // (its marks and notes while the names are given, every file whole by
    // then): the run says that the disk is full, never that a folder or the
    // path is wrong. A write the disk cuts short tells no cause itself; the
    // next one does. (After its names a run writes the entries of its set
    // that put the names down as settled and the set as over, and the entry
    // of its record that puts it down as ended: a disk full there is no failure of
    // the run's, so the bytes are counted back from before them.)
    void diskFillingWhileTheNamesAreGivenIsToldAsAFullDisk_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("weekly sick-pay report") << "weekly";
        QTest::newRow("regular report") << "regular";
        QTest::newRow("EU report") << "eu";
    }
    void diskFillingWhileTheNamesAreGivenIsToldAsAFullDisk()
    {
        QFETCH(QString, kind);
        QTemporaryDir root;
        const auto [work, out] = folders(root.filePath(QStringLiteral("whole")), {}, {});
        const ChildRun whole = runUnderKillPoint(kDriver, {kind, work, out});
        QVERIFY2(whole.exitCode == 0 && whole.bytes > 0, qPrintable(whole.output));
        for (const qint64 left : {1, 5, 20, 40}) {
            const QString where = QStringLiteral("%1 bytes short").arg(left);
            const auto [w, o] = folders(root.filePath(QStringLiteral("short-%1").arg(left)), {}, {});
            lum::test::KillPoint full;
            full.diskBudget = whole.bytes - kEndedEntryBytes - kDoneEntryBytes - left;
            const ChildRun run = runUnderKillPoint(kDriver, {kind, w, o}, full);
            QVERIFY2(run.exitCode == 1, qPrintable(where + u'\n' + run.output));
            QVERIFY2(run.output.contains(lum::err::kDiskFullText), qPrintable(where + u'\n' + run.output));
            for (const QString &folderFault :
                 {QStringLiteral("(76)"), QStringLiteral("!76"), QStringLiteral("A megadott útvonal hibás!")})
                QVERIFY2(!run.output.contains(folderFault), qPrintable(where + u'\n' + run.output));
        }
    }

    void killBetweenNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("workNames");
        QTest::addColumn<QStringList>("outNames");
        QTest::addColumn<bool>("noHardLinks");
        const QStringList weekly{QStringLiteral("KULDOTPF.txt"), QStringLiteral("KULDOTPK.txt"),
                                 QStringLiteral("k0121001.007")};
        const QStringList &regularWork = kRegularWork, &regularOut = kRegularOut;
        QTest::newRow("weekly sick-pay report") << "weekly" << weekly << weekly << false;
        QTest::newRow("regular report") << "regular" << regularWork << regularOut << false;
        QTest::newRow("correction report")
            << "correction"
            << QStringList{QStringLiteral("lum1201.amk"), QStringLiteral("kuldo2.txt"), QStringLiteral("lum1201.arj")}
            << QStringList{QStringLiteral("kuldo2.txt"), QStringLiteral("lum1201.arj")} << false;
        // The earlier files are then kept by renaming them aside.
        QTest::newRow("regular report without hard links") << "regular" << regularWork << regularOut << true;
    }
    void killBetweenNames()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, workNames);
        QFETCH(QStringList, outNames);
        QFETCH(bool, noHardLinks);
        // In memory where there is such a file system: a kill stops the
        // process, never the system, and the runs' many flushes stay quick.
        QTemporaryDir root(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lumaren-kill-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/lumaren-kill-XXXXXX"));
        const lum::test::KillPoint whole{0, -1, noHardLinks};
        const auto [work, out] = folders(root.filePath(QStringLiteral("whole")), workNames, outNames);
        const ChildRun run = runUnderKillPoint(kDriver, {kind, work, out}, whole);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QList<QByteArray> newWork = contentOf(work, workNames), newOut = contentOf(out, outNames);
        QVERIFY(newWork != earlierOf(workNames));
        QVERIFY(newOut != earlierOf(outNames));
        const QList<qint64> points = pointsBetweenNames(run);
        QVERIFY2(points.size() >= workNames.size() + outNames.size(), qPrintable(run.names.join(u'\n')));

        int earlierKept = 0, newNamed = 0;
        for (const qint64 n : points) {
            const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(run.points);
            const auto [w, o] = folders(root.filePath(QStringLiteral("kill-%1").arg(n)), workNames, outNames);
            QVERIFY2(runUnderKillPoint(kDriver, {kind, w, o}, {n, -1, noHardLinks}).killed, qPrintable(where));
            // On the output folder nothing of the run's own but its mark,
            // which stands for its sets' markers (beside the report files'
            // temporary and kept forms).
            QStringList own;
            for (const QString &name : leftovers(o))
                if (name.startsWith(u'.'))
                    own << name;
            QVERIFY2(own.isEmpty() || (own.size() == 1 && own[0].startsWith(QStringLiteral(".lumaren-mark-"))),
                     qPrintable(where + u' ' + own.join(u' ')));
            // In the working folder the run's record holds its sets' entries:
            // no journal of a set's own.
            const QStringList journals =
                QDir(w).entryList({QStringLiteral(".lumaren-journal-*"), QStringLiteral(".lumaren-set-*")},
                                  QDir::Files | QDir::Hidden);
            QVERIFY2(journals.isEmpty(), qPrintable(where + u' ' + journals.join(u' ')));
            // What the next start of the program does first (every report
            // run does the same before its files).
            const QStringList told = startIn(w);
            // One run's files in each folder; the output folder's are the
            // new ones only where the working folder's are.
            const QList<QByteArray> atWork = contentOf(w, workNames), atOut = contentOf(o, outNames);
            const bool workNew = atWork == newWork, outNew = atOut == newOut;
            QVERIFY2(workNew || atWork == earlierOf(workNames), qPrintable(where));
            QVERIFY2(outNew || atOut == earlierOf(outNames), qPrintable(where));
            QVERIFY2(workNew || !outNew, qPrintable(where));
            if (kind != u"weekly") // one set: both folders, or neither
                QVERIFY2(workNew == outNew, qPrintable(where));
            (outNew ? newNamed : earlierKept) += 1;
            // A packed report delivered is one whose sheets were not flagged
            // yet: the start says so.
            QVERIFY2(told.size() == (outNew && kind != u"weekly" ? 1 : 0), qPrintable(where + u' ' + told.join(u'|')));
            // Nothing of the killed run but the archiver's packing folder.
            for (const QString &folder : {w, o})
                QVERIFY2(leftAfterStart(folder).isEmpty(), qPrintable(where + u' ' + leftAfterStart(folder).join(u' ')));
            // The next run delivers its files whole.
            const ChildRun again = runUnderKillPoint(kDriver, {kind, w, o}, whole);
            QVERIFY2(again.exitCode == 0, qPrintable(where + u'\n' + again.output));
            QVERIFY2(contentOf(w, workNames) == newWork && contentOf(o, outNames) == newOut, qPrintable(where));
            for (const QString &folder : {w, o})
                QVERIFY2(leftovers(folder).isEmpty(), qPrintable(where + u' ' + leftovers(folder).join(u' ')));
            if (QTest::currentTestFailed())
                return;
        }
        // The kills met both sides of the names.
        QVERIFY(earlierKept > 0);
        QVERIFY(newNamed > 0);
    }

    // A regular report killed between its names, its output folder then
    // not in its place at the next start (a medium taken out, the mount
    // folder left empty): the start says once which files wait for which
    // folder and touches nothing; with the folder back the next start
    // settles the set, silently.
    void startTellsWhichFilesWaitForTheirMedium()
    {
        QTemporaryDir root;
        const QStringList &workNames = kRegularWork, &outNames = kRegularOut;
        const auto [work, out] = folders(root.filePath(QStringLiteral("whole")), workNames, outNames);
        const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("regular"), work, out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QList<QByteArray> newWork = contentOf(work, workNames);
        const QList<qint64> points = pointsBetweenNames(run);
        QVERIFY(points.size() > 4);
        const auto [w, o] = folders(root.filePath(QStringLiteral("killed")), workNames, outNames);
        QVERIFY(runUnderKillPoint(kDriver, {QStringLiteral("regular"), w, o}, {points[points.size() / 2]}).killed);

        const QString away = o + QStringLiteral("-away");
        QVERIFY(QDir().rename(o, away));
        QVERIFY(QDir().mkpath(o));
        const QList<QByteArray> atWork = contentOf(w, workNames);
        lum::data::setWorkingFolder(w);
        {
            lum::ui::Script script;
            lum::app::startUpSteps().beforeWindow();
            lum::app::settleReportFiles();
            QCOMPARE(script.shown().size(), 1);
            QCOMPARE(script.last().text,
                     QStringLiteral("Egy megszakadt jelentéskészítés fájljai arra a lemezre várnak, amelyre a jelentés "
                                    "készült:\n")
                         + QFileInfo(o).canonicalFilePath()
                         + QStringLiteral(": kuldo.txt, lum1201.arj\nA mappa most nem érhető el, vagy másik lemez van "
                                          "a helyén. Helyezze be azt a lemezt, majd indítsa újra a programot! Ha az a "
                                          "lemez elveszett, vagy újraformázták, készítse el újra a jelentést: ez az "
                                          "üzenet akkor többé nem jelenik meg."));
            QCOMPARE(contentOf(w, workNames), atWork);
            QVERIFY(QDir(o).isEmpty());
        }
        QVERIFY(QDir(o).removeRecursively());
        QVERIFY(QDir().rename(away, o));
        {
            lum::ui::Script script;
            lum::app::startUpSteps().beforeWindow();
            lum::app::settleReportFiles();
            QVERIFY2(script.shown().isEmpty(), qPrintable(script.texts().join(u'|')));
        }
        const bool workNew = contentOf(w, workNames) == newWork;
        QVERIFY(workNew || contentOf(w, workNames) == earlierOf(workNames));
        QVERIFY(workNew || contentOf(o, outNames) == earlierOf(outNames));
        for (const QString &folder : {w, o})
            QVERIFY2(leftovers(folder).isEmpty(), qPrintable(leftovers(folder).join(u' ')));
    }

    // Cut runs waiting for files of the same folder (a stick that does not
    // come back) are told in one line for the folder, each file named once:
    // the same files cut after cut, another report's files into it, and the
    // folder as a run was given it with a closing slash.
    void waitingFilesOfTwoCutRunsAreToldOnce_data()
    {
        QTest::addColumn<QString>("secondFolder");
        QTest::addColumn<QStringList>("secondFiles");
        QTest::addColumn<QString>("line");
        const QStringList regular{QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")};
        QTest::newRow("the same files") << "/media/stick" << regular << "/media/stick: kuldo.txt, lum1201.arj";
        QTest::newRow("another report's files")
            << "/media/stick" << QStringList{QStringLiteral("kuldo2.txt"), QStringLiteral("lum1201.arj")}
            << "/media/stick: kuldo.txt, lum1201.arj, kuldo2.txt";
        QTest::newRow("the folder with a closing slash") << "/media/stick/" << regular
                                                          << "/media/stick: kuldo.txt, lum1201.arj";
    }
    void waitingFilesOfTwoCutRunsAreToldOnce()
    {
        QFETCH(QString, secondFolder);
        QFETCH(QStringList, secondFiles);
        QFETCH(QString, line);
        const QStringList files{QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")};
        lum::ui::Script script;
        lum::fundreport::tellWaitingSets(
            {{QStringLiteral("/work/.lumaren-journal-AAAAAA"), QStringLiteral("/media/stick"), files},
             {QStringLiteral("/work/.lumaren-journal-BBBBBB"), secondFolder, secondFiles}});
        QCOMPARE(script.texts().size(), 1);
        QCOMPARE(script.texts()[0].count(QStringLiteral("/media/stick")), 1);
        QCOMPARE(script.texts()[0].count(line), 1);
    }

    // The regular report cut at each point between its names (a stick,
    // without hard links); the next start, its medium taken out (the mount
    // folder left empty), says the files wait; the report is made again
    // onto another medium in its place, and the next start says nothing;
    // the first medium is back and the program starts: the working folder
    // keeps the later run's files byte for byte, the other medium too, the
    // first medium holds one run's files, and nothing of either run is left.
    // The first report of a working folder (no earlier files anywhere) is
    // delivered when made again just the same.
    void reportMadeAgainWhileACutRunWaits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("workNames");
        QTest::addColumn<QStringList>("outNames");
        QTest::addColumn<bool>("earlier");
        const QStringList correctionWork{QStringLiteral("lum1201.amk"), QStringLiteral("kuldo2.txt"),
                                         QStringLiteral("lum1201.arj")};
        const QStringList correctionOut{QStringLiteral("kuldo2.txt"), QStringLiteral("lum1201.arj")};
        QTest::newRow("regular report") << "regular" << kRegularWork << kRegularOut << true;
        QTest::newRow("first regular report") << "regular" << kRegularWork << kRegularOut << false;
        QTest::newRow("first correction report") << "correction" << correctionWork << correctionOut << false;
    }
    void reportMadeAgainWhileACutRunWaits()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, workNames);
        QFETCH(QStringList, outNames);
        QFETCH(bool, earlier);
        const QStringList workEarlier = earlier ? workNames : QStringList(), outEarlier = earlier ? outNames : QStringList();
        QTemporaryDir root(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lumaren-kill-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/lumaren-kill-XXXXXX"));
        const lum::test::KillPoint whole{0, -1, true};
        const auto [work, out] = folders(root.filePath(QStringLiteral("whole")), workEarlier, outEarlier);
        const ChildRun run = runUnderKillPoint(kDriver, {kind, work, out}, whole);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QList<QByteArray> cutOut = contentOf(out, outNames);
        // The later run's archive differs, as a real archiver's dates make it.
        const QString later = QStringLiteral("later");
        const auto [laterWork, laterOut] = folders(root.filePath(QStringLiteral("later")), workEarlier, outEarlier);
        QCOMPARE(runUnderKillPoint(kDriver, {kind, laterWork, laterOut, later}, whole).exitCode, 0);
        const QList<QByteArray> laterAtWork = contentOf(laterWork, workNames), laterAtOut = contentOf(laterOut, outNames);
        QVERIFY(laterAtOut != cutOut);

        int waited = 0;
        for (const qint64 n : pointsBetweenNames(run)) {
            const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(run.points);
            const auto [w, o] = folders(root.filePath(QStringLiteral("kill-%1").arg(n)), workEarlier, outEarlier);
            const QList<QByteArray> before = contentOf(o, outNames);
            QVERIFY2(runUnderKillPoint(kDriver, {kind, w, o}, {n, -1, true}).killed, qPrintable(where));
            const QString first = o + QStringLiteral("-first"), other = o + QStringLiteral("-other");
            QVERIFY(QDir().rename(o, first) && QDir().mkpath(o));
            const QStringList toldOut = startIn(w);
            // The files wait for their medium; once no journal is left, the
            // report in the working folder is told as delivered unflagged.
            const QString unflagged = lum::fundreport::kDeliveredUnflaggedAtStart.arg(QStringLiteral("lum1201.arj"), o + u'/');
            QVERIFY2(toldOut.size() <= 1
                         && (toldOut.isEmpty() || toldOut[0].startsWith(kWaitingText) || toldOut[0] == unflagged),
                     qPrintable(where + u' ' + toldOut.join(u'|')));
            waited += toldOut.value(0).startsWith(kWaitingText) ? 1 : 0;

            const ChildRun again = runUnderKillPoint(kDriver, {kind, w, o, later}, whole);
            QVERIFY2(again.exitCode == 0, qPrintable(where + u'\n' + again.output));
            QVERIFY2(startIn(w).isEmpty(), qPrintable(where + u' ' + startIn(w).join(u'|')));

            QVERIFY(QDir().rename(o, other) && QDir().rename(first, o));
            const QStringList toldBack = startIn(w);
            QVERIFY2(toldBack.isEmpty(), qPrintable(where + u' ' + toldBack.join(u'|')));
            QVERIFY2(contentOf(w, workNames) == laterAtWork, qPrintable(where));
            QVERIFY2(contentOf(other, outNames) == laterAtOut, qPrintable(where));
            const QList<QByteArray> atFirst = contentOf(o, outNames);
            QVERIFY2(atFirst == cutOut || atFirst == before, qPrintable(where));
            for (const QString &folder : {w, o, other})
                QVERIFY2(leftAfterStart(folder).isEmpty(), qPrintable(where + u' ' + folder + u' ' + leftovers(folder).join(u' ')));
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(waited > 0);
    }

    // The regular report cut at each point between its names, its medium
    // then at another path (the same stick mounted elsewhere, its first
    // mount folder left empty) where the report is made again; the stick
    // back at its first path and a start: both folders hold the later run's
    // files byte for byte (its cover note the same as the cut run's, its
    // archive not), and nothing of either run is left.
    void reportMadeAgainOnTheSameMediumElsewhere()
    {
        QTemporaryDir root(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lumaren-kill-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/lumaren-kill-XXXXXX"));
        const lum::test::KillPoint whole{0, -1, true};
        const auto [work, out] = folders(root.filePath(QStringLiteral("whole")), kRegularWork, kRegularOut);
        const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("regular"), work, out}, whole);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QString later = QStringLiteral("later");
        const auto [laterWork, laterOut] = folders(root.filePath(QStringLiteral("later")), kRegularWork, kRegularOut);
        QCOMPARE(runUnderKillPoint(kDriver, {QStringLiteral("regular"), laterWork, laterOut, later}, whole).exitCode, 0);
        const QList<QByteArray> laterAtWork = contentOf(laterWork, kRegularWork),
                                laterAtOut = contentOf(laterOut, kRegularOut);
        QCOMPARE(laterAtOut.value(0), contentOf(out, kRegularOut).value(0));
        QVERIFY(laterAtOut.value(1) != contentOf(out, kRegularOut).value(1));

        for (const qint64 n : pointsBetweenNames(run)) {
            const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(run.points);
            const auto [w, o] = folders(root.filePath(QStringLiteral("kill-%1").arg(n)), kRegularWork, kRegularOut);
            QVERIFY2(runUnderKillPoint(kDriver, {QStringLiteral("regular"), w, o}, {n, -1, true}).killed, qPrintable(where));
            const QString elsewhere = o + QStringLiteral("-elsewhere");
            QVERIFY(QDir().rename(o, elsewhere) && QDir().mkpath(o));
            const ChildRun again = runUnderKillPoint(kDriver, {QStringLiteral("regular"), w, elsewhere, later}, whole);
            QVERIFY2(again.exitCode == 0, qPrintable(where + u'\n' + again.output));
            QVERIFY(QDir(o).removeRecursively() && QDir().rename(elsewhere, o));
            const QStringList told = startIn(w);
            QVERIFY2(told.isEmpty(), qPrintable(where + u' ' + told.join(u'|')));
            QVERIFY2(contentOf(w, kRegularWork) == laterAtWork, qPrintable(where));
            QVERIFY2(contentOf(o, kRegularOut) == laterAtOut, qPrintable(where));
            for (const QString &folder : {w, o})
                QVERIFY2(leftAfterStart(folder).isEmpty(), qPrintable(where + u' ' + folder + u' ' + leftovers(folder).join(u' ')));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A regular report killed between its names with its output folder on
    // a mount that then stops answering (as a share whose server went
    // away): the program's start shows the main window, which takes its
    // events while the mount stays stopped, and the start tells the files
    // wait; the report made again into another folder is delivered beside
    // the stopped mount. Once the mount answers, the next start settles the
    // cut run's files there.
    void startBesideAStoppedMountShowsTheWindow()
    {
        REQUIRE_PEER(::geteuid() == 0 && RemovableMedium::available(RemovableMedium::Fat),
                     "root, FUSE and fusefat (scripts/install-deps.sh) are needed");
        QTemporaryDir root;
        lum::test::StuckMount mount(root.path());
        REQUIRE_PEER(mount.ok(), "the medium cannot be mounted through FUSE here (needs root and /dev/fuse)");
        const QString o = mount.folder();
        putEarlier(o, kRegularOut);
        // Where a run on a medium without hard links gives its names.
        const lum::test::KillPoint whole{0, -1, true};
        const auto [work, out] = folders(root.filePath(QStringLiteral("whole")), kRegularWork, kRegularOut);
        const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("regular"), work, out}, whole);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QList<qint64> points = pointsBetweenNames(run);
        QVERIFY(points.size() > 4);
        const QString w = folders(root.filePath(QStringLiteral("killed")), kRegularWork, {}).first;
        QVERIFY(runUnderKillPoint(kDriver, {QStringLiteral("regular"), w, o}, {points[points.size() / 2], -1, true}).killed);
        const QList<QByteArray> newOut = contentOf(out, kRegularOut);
        QVERIFY(!leftovers(o).isEmpty());

        QVERIFY(mount.stop());
        lum::data::setWorkingFolder(w);
        lum::data::closeAll();
        lum::ui::Script script;
        lum::test::EventBeat beat;
        bool alive = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (qobject_cast<lum::shell::lumindul *>(window) && window->isVisible() && beat.tookEvents()
                    && mount.stillStopped()) {
                    alive = true;
                    QApplication::exit(0);
                }
        });
        look.start(20);
        QTimer watchdog; // a test never hangs
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(99); });
        watchdog.start(lum::test::kWaitLimitMs);
        lum::shell::runProgram(lum::app::startUpSteps());
        lum::data::closeAll();
        beat.stop();
        QVERIFY2(alive, qPrintable(beat.seen()));
        QVERIFY(mount.stillStopped());
        QVERIFY2(script.texts().value(0).startsWith(kWaitingText), qPrintable(script.texts().join(u'|')));

        // The report made again into another folder meanwhile: its own
        // settle leaves the mount alone, and it delivers.
        const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        const ChildRun again = runUnderKillPoint(kDriver, {QStringLiteral("regular"), w, elsewhere});
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QVERIFY(mount.stillStopped());
        const QList<QByteArray> laterWork = contentOf(w, kRegularWork);

        mount.resume();
        QElapsedTimer waited;
        waited.start();
        while (!lum::mounts::askVolume(o).answered && waited.elapsed() < lum::test::kWaitLimitMs)
            QThread::msleep(50);
        const QStringList told = startIn(w);
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
        QVERIFY(contentOf(o, kRegularOut) == newOut || contentOf(o, kRegularOut) == earlierOf(kRegularOut));
        QCOMPARE(contentOf(w, kRegularWork), laterWork);
        for (const QString &folder : {w, o, elsewhere})
            QVERIFY2(leftAfterStart(folder).isEmpty(), qPrintable(leftAfterStart(folder).join(u' ')));
    }

    // The regular report's output medium (FAT, through FUSE) pulled out
    // (unmounted lazily) at each point between its names, or at each write
    // of its files under their temporary names there, then put in again and
    // the program started: the medium holds one run's report under its
    // names, the working folder the same run's, and nothing of the run is
    // left. Between the names, a run that failed said that the medium was
    // removed.
    void mediumPulledOut_data()
    {
        QTest::addColumn<bool>("names");
        QTest::newRow("while the names are given") << true;
        QTest::newRow("while the temporaries are written") << false;
    }
    void mediumPulledOut()
    {
        QFETCH(bool, names);
        REQUIRE_PEER(RemovableMedium::available(RemovableMedium::Fat),
                     "FUSE and the FAT tools (scripts/install-deps.sh) are needed");
        QTemporaryDir root;
        const QString medium = root.filePath(QStringLiteral("medium"));
        RemovableMedium stick(RemovableMedium::Fat, root.filePath(QStringLiteral("medium.img")), medium);
        REQUIRE_PEER(stick.ok(), "the medium cannot be mounted through FUSE here (needs root and /dev/fuse)");
        const auto onlyEarlier = [&] {
            for (const QString &name : QDir(medium).entryList(QDir::Files | QDir::Hidden | QDir::System))
                QVERIFY(QFile::remove(QDir(medium).filePath(name)));
            putEarlier(medium, kRegularOut);
        };
        onlyEarlier();
        const QString work = folders(root.filePath(QStringLiteral("whole")), kRegularWork, {}).first;
        const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("regular"), work, medium});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QList<QByteArray> newWork = contentOf(work, kRegularWork), newOut = contentOf(medium, kRegularOut);

        // Between the names: from the set's first entry, written once every
        // file is whole under its temporary name, to its end. Otherwise each
        // write of a temporary file on the medium before that entry.
        const QList<lum::test::SetWindow> sets = lum::test::setWindows(run);
        QVERIFY(!sets.isEmpty());
        const qint64 journal = sets.first().start;
        QList<qint64> points;
        const QString onMedium = QFileInfo(medium).canonicalFilePath() + u'/';
        for (const QString &line : run.writes)
            if (!names && line.section(u' ', 0, 0).toLongLong() < journal && line.contains(onMedium)
                && line.contains(QStringLiteral(".lumaren-tmp-")))
                points << line.section(u' ', 0, 0).toLongLong();
        const QList<qint64> between = pointsBetweenNames(run);
        QVERIFY(journal > 0 && !between.isEmpty() && between.last() > journal);
        for (qint64 n = journal; names && n <= between.last(); ++n)
            points << n;
        QVERIFY(!points.isEmpty());

        int failed = 0, delivered = 0, namedKept = 0;
        for (const qint64 n : points) {
            const QString where = QStringLiteral("pulled out at point %1 of %2").arg(n).arg(run.points);
            const QString w = folders(root.filePath(QStringLiteral("pull-%1").arg(n)), kRegularWork, {}).first;
            onlyEarlier();
            lum::test::KillPoint pull;
            pull.detachAt = n;
            pull.detachFolder = medium;
            const ChildRun pulled = runUnderKillPoint(kDriver, {QStringLiteral("regular"), w, medium}, pull);
            QVERIFY2(!pulled.killed && pulled.exitCode >= 0, qPrintable(where));
            QVERIFY2(stick.pulledOut(), qPrintable(where + QStringLiteral(" out")));
            // What the run may have written into the mount folder meanwhile
            // is not on the medium.
            for (const QString &name : QDir(medium).entryList(QDir::Files | QDir::Hidden | QDir::System))
                QVERIFY2(QFile::remove(QDir(medium).filePath(name)), qPrintable(where + u' ' + name));
            QVERIFY2(stick.mount(), qPrintable(where + QStringLiteral(" in")));
            if (names && pulled.exitCode != 0)
                QVERIFY2(pulled.output.contains(QStringLiteral("Hiba történt az adatkiírás során!68\n")
                                                + lum::err::kMediumRemovedText),
                         qPrintable(where + u'\n' + pulled.output));
            (pulled.exitCode == 0 ? delivered : failed) += 1;
            // Where the earlier files wait meanwhile, once they were kept aside.
            namedKept += pulled.output.contains(QStringLiteral("\nAz előző fájlok megmaradtak, de más néven: ")) &&
                                 pulled.output.contains(QFileInfo(medium).canonicalFilePath()
                                                        + QStringLiteral("/kuldo.txt.lumaren-old-"))
                             ? 1
                             : 0;

            const QStringList told = startIn(w);
            QVERIFY2(told.isEmpty(), qPrintable(where + u' ' + told.join(u'|')));
            const bool isNew = contentOf(medium, kRegularOut) == newOut;
            QVERIFY2(isNew || contentOf(medium, kRegularOut) == earlierOf(kRegularOut), qPrintable(where));
            const QList<QByteArray> atWork = contentOf(w, kRegularWork);
            if (names) {
                QVERIFY2(atWork == (isNew ? newWork : earlierOf(kRegularWork)), qPrintable(where));
                QVERIFY2(isNew == (pulled.exitCode == 0), qPrintable(where));
            } else {
                QVERIFY2(atWork == newWork || atWork == earlierOf(kRegularWork), qPrintable(where));
            }
            for (const QString &folder : {w, medium})
                QVERIFY2(leftAfterStart(folder).isEmpty(), qPrintable(where + u' ' + leftAfterStart(folder).join(u' ')));
            if (QTest::currentTestFailed())
                return;
        }
        if (names) {
            QVERIFY(failed > 0);
            QVERIFY(namedKept > 0);
            QVERIFY(delivered > 0);
        }
    }

    // The output medium (FAT, through FUSE) pulled out, unmounted lazily
    // with its folder left empty on the disk, at each point of a run before
    // its output folder's names, the run having fixed the folder with the
    // medium in: the run is not delivered and says that the medium was
    // removed, flags nothing, writes nothing into the empty folder, and the
    // medium put back holds its earlier files.
    void mediumPulledOutBeforeTheNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("workNames");
        QTest::addColumn<QStringList>("outNames");
        QTest::addColumn<QString>("told");
        const QString removed = u'\n' + lum::err::kMediumRemovedText;
        const QString writer = QStringLiteral("Hiba történt az adatkiírás során!68") + removed;
        const QStringList weekly{QStringLiteral("KULDOTPF.txt"), QStringLiteral("KULDOTPK.txt"),
                                 QStringLiteral("k0121001.007")};
        QTest::newRow("regular report") << "regular" << kRegularWork << kRegularOut << writer;
        QTest::newRow("EU report") << "eu" << QStringList{QStringLiteral("LUM1201.INT")}
                                   << QStringList{QStringLiteral("LUM1201.INT")} << writer;
        QTest::newRow("weekly sick-pay report") << "weekly" << weekly << weekly << QStringLiteral("(68)\r") + removed;
    }
    void mediumPulledOutBeforeTheNames()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, workNames);
        QFETCH(QStringList, outNames);
        QFETCH(QString, told);
        QTemporaryDir root;
        const std::unique_ptr<RemovableMedium> stick = fatMedium(root);
        REQUIRE_PEER(stick, "FUSE and the FAT tools (scripts/install-deps.sh), root and /dev/fuse are needed");
        const QString medium = stick->folder();
        onlyEarlierOn(medium, outNames);
        const QString work = folders(root.filePath(QStringLiteral("whole")), workNames, {}).first;
        lum::data::setWorkingFolder(work);
        const int flaggedBefore = flaggedSheets(kind);
        lum::data::closeAll();
        const ChildRun run = runUnderKillPoint(kDriver, {kind, work, medium});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));

        // The output folder's names come after the last set's first entry.
        const QList<lum::test::SetWindow> sets = lum::test::setWindows(run);
        QVERIFY(!sets.isEmpty());
        const qint64 journal = sets.last().start;
        QVERIFY(journal > 1);

        for (const qint64 n : pointsOffTheDatabases(run, journal)) {
            const QString where = QStringLiteral("pulled out at point %1 of %2").arg(n).arg(run.points);
            const QString w = folders(root.filePath(QStringLiteral("pull-%1").arg(n)), workNames, {}).first;
            onlyEarlierOn(medium, outNames);
            const ChildRun pulled = runPulledOutAt(n, kind, w, medium);
            QVERIFY2(!pulled.killed && pulled.exitCode == 1, qPrintable(where + u'\n' + pulled.output));
            QVERIFY2(pulled.output.contains(told), qPrintable(where + u'\n' + pulled.output));
            QVERIFY2(stick->pulledOut(), qPrintable(where + QStringLiteral(" out")));
            // Nothing on the disk under the empty mount folder.
            const QStringList onDisk =
                QDir(medium).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QVERIFY2(onDisk.isEmpty(), qPrintable(where + u' ' + onDisk.join(u' ')));
            lum::data::setWorkingFolder(w);
            QVERIFY2(flaggedSheets(kind) == flaggedBefore, qPrintable(where));
            lum::data::closeAll();
            QVERIFY2(stick->mount(), qPrintable(where + QStringLiteral(" in")));
            QVERIFY2(contentOf(medium, outNames) == earlierOf(outNames), qPrintable(where));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A set whose entries (in its run's record) name a file no report gives
    // (a database of the program, a file of a folder outside the reports'
    // carrying the set's marker), with that file's size and sum as a new
    // file without an earlier one: the start touches nothing, keeps the
    // record and says so.
    void journalNamingFilesNoReportGivesTouchesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("the sheets' database") << "lumdata.mdb";
        QTest::newRow("the reports' working database") << "lumseged.mdb";
        QTest::newRow("the settings") << "setup.ini";
        QTest::newRow("a file outside the reports' folders") << "outside";
    }
    void journalNamingFilesNoReportGivesTouchesNothing()
    {
        QFETCH(QString, file);
        QTemporaryDir root;
        const auto [work, out] = folders(root.filePath(QStringLiteral("whole")), kRegularWork, kRegularOut);
        const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("regular"), work, out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QList<qint64> points = pointsBetweenNames(run);
        const auto [w, o] = folders(root.filePath(QStringLiteral("crafted")), kRegularWork, kRegularOut);
        QVERIFY(runUnderKillPoint(kDriver, {QStringLiteral("regular"), w, o}, {points[points.size() / 2]}).killed);
        // The set's entries are in the run's record, never a journal of its own.
        QCOMPARE(QDir(w).entryList({QStringLiteral(".lumaren-journal-*")}, QDir::Files | QDir::Hidden), QStringList());
        const QStringList left = QDir(w).entryList({QStringLiteral(".lumaren-rec-*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 1);
        const QString journal = QDir(w).filePath(left[0]);

        // The target: a file of the working folder, or one of a folder
        // outside both that carries a copy of the output folder's marker.
        QString folder = w;
        if (file == u"outside") {
            folder = root.filePath(QStringLiteral("documents"));
            QVERIFY(QDir().mkpath(folder));
            for (const QString &name : QDir(o).entryList({left[0] + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
                QVERIFY(QFile::copy(QDir(o).filePath(name), QDir(folder).filePath(name)));
            file = QStringLiteral("levelek.doc");
            QFile letters(QDir(folder).filePath(file));
            QVERIFY(letters.open(QIODevice::WriteOnly) && letters.write("a letter\r\n") > 0);
        } else if (!QFileInfo::exists(QDir(w).filePath(file))) {
            QFile settings(QDir(w).filePath(file));
            QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("[Beallitasok]\r\n") > 0);
        }
        const QString target = QDir(folder).filePath(file);
        const QByteArray bytes = lum::test::readFile(target);
        // The set's entry of the cover note in the output folder (or the
        // working folder) names the target instead, as a new file. The
        // set's first entry: "set", the set's number and its text.
        const std::optional<QList<lum::files::LogEntry>> log = lum::files::readLog(journal);
        QVERIFY(log && !log->isEmpty());
        qsizetype setEntry = 0;
        while (setEntry < log->size() && log->at(setEntry).kind != "set")
            ++setEntry;
        QVERIFY(setEntry < log->size());
        const qsizetype tag = log->at(setEntry).payload.indexOf(' ') + 1;
        QVERIFY(tag > 0);
        const QByteArray text = log->at(setEntry).payload.mid(tag);
        const qsizetype header = text.indexOf('\n') + 1;
        QList<QByteArray> fields = text.mid(header, text.size() - header - 4).split('\0');
        const int folderCount = fields[1].toInt();
        const int entry = 2 + folderCount;
        bool named = false;
        for (int i = entry; i + 7 <= fields.size(); i += 7) {
            const bool inOut = fields[i].toInt() == (folder == w ? 0 : 1);
            if (named || !inOut || fields[i + 1] != "kuldo.txt")
                continue;
            if (folder != w)
                fields[2 + 1] = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
            fields[i + 1] = QFile::encodeName(file);
            fields[i + 3] = QByteArray::number(bytes.size());
            fields[i + 4] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
            fields[i + 5].clear();
            fields[i + 6].clear();
            named = true;
        }
        QVERIFY(named);
        QList<lum::files::LogEntry> entries = *log;
        entries[setEntry].payload = log->at(setEntry).payload.left(tag) + text.left(header) + fields.join('\0') + "end\n";
        QByteArray logBytes;
        for (const lum::files::LogEntry &e : entries)
            logBytes += lum::files::logEntryBytes(e);
        QFile j(journal);
        QVERIFY(j.open(QIODevice::WriteOnly | QIODevice::Truncate) && j.write(logBytes) == logBytes.size());
        j.close();

        const QList<QByteArray> atWork = contentOf(w, kRegularWork), atOut = contentOf(o, kRegularOut);
        for (int start = 0; start < 2; ++start) {
            const QStringList told = startIn(w);
            QCOMPARE(lum::test::readFile(target), bytes);
            QVERIFY(QFile::exists(journal));
            QCOMPARE(contentOf(w, kRegularWork), atWork);
            QCOMPARE(contentOf(o, kRegularOut), atOut);
            QCOMPARE(told.size(), 1);
            QVERIFY2(told[0].startsWith(QStringLiteral("Egy megszakadt jelentéskészítés naplója olyan fájlokat is "
                                                       "megnevez, amelyeket egyetlen jelentés sem ír:\n")
                                        + QFileInfo(journal).canonicalFilePath() + QStringLiteral(": ")
                                        + QFileInfo(target).canonicalFilePath()),
                     qPrintable(told[0]));
        }
    }

    // A journal the program cannot read is kept, and the start says so
    // with where it is.
    void startTellsOfAJournalItCannotRead()
    {
        QTemporaryDir root;
        const auto [w, o] = folders(root.filePath(QStringLiteral("damaged")), kRegularWork, kRegularOut);
        const QString journal = QDir(w).filePath(QStringLiteral(".lumaren-set-AbC123"));
        QFile file(journal);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("another program's journal\n") > 0);
        file.close();
        lum::data::setWorkingFolder(w);
        lum::ui::Script script;
        lum::app::startUpSteps().beforeWindow();
        lum::app::settleReportFiles();
        QCOMPARE(script.texts(),
                 QStringList{QStringLiteral("Egy megszakadt jelentéskészítés naplója nem olvasható:\n")
                             + QFileInfo(journal).canonicalFilePath()
                             + QStringLiteral("\nA munkakönyvtár és a kimeneti mappa jelentésfájljai két futásból is "
                                              "származhatnak: készítse el újra a jelentést, majd törölje a naplót!")});
        QVERIFY(QFile::exists(journal));
        QCOMPARE(contentOf(w, kRegularWork), earlierOf(kRegularWork));
    }

    // Without hard links, the archive's name refused and its way back too:
    // the earlier archives stay under their kept names in both folders, and
    // the report's message names them on its last line.
    void refusedArchiveNameKeepsTheEarlierArchive()
    {
        QTemporaryDir root;
        const QStringList &workNames = kRegularWork, &outNames = kRegularOut;
        const auto [w, o] = folders(root.filePath(QStringLiteral("refused")), workNames, outNames);
        lum::test::KillPoint refused;
        refused.noHardLinks = true;
        refused.refuseRenameTo = QStringLiteral("lum1201.arj");
        const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("regular"), w, o}, refused);
        QCOMPARE(run.exitCode, 1);
        QStringList kept;
        for (const QString &folder : {w, o}) {
            QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("lum1201.arj"))));
            QCOMPARE(lum::test::readFile(QDir(folder).filePath(QStringLiteral("kuldo.txt"))),
                     earlierBytes(QStringLiteral("kuldo.txt")));
            const QStringList left = leftovers(folder);
            QCOMPARE(left.size(), 1);
            QVERIFY2(left[0].startsWith(QStringLiteral("lum1201.arj.lumaren-old-")), qPrintable(left[0]));
            QCOMPARE(lum::test::readFile(QDir(folder).filePath(left[0])), earlierBytes(QStringLiteral("lum1201.arj")));
            kept << QFileInfo(QDir(folder).filePath(left[0])).canonicalFilePath();
        }
        QVERIFY2(run.output.contains(QStringLiteral("Hiba történt az adatkiírás során!70\n")
                                     + lum::err::kNoPermissionText
                                     + QStringLiteral("\nAz előző fájlok megmaradtak, de más néven: ")
                                     + kept.join(QStringLiteral(", ")) + u'\n'),
                 qPrintable(run.output));
    }

    void killOutsideNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("workNames");
        QTest::addColumn<QStringList>("outNames");
        const QStringList weekly{QStringLiteral("KULDOTPF.txt"), QStringLiteral("KULDOTPK.txt"),
                                 QStringLiteral("k0121001.007")};
        const QStringList eu{QStringLiteral("LUM1201.INT")};
        QTest::newRow("weekly sick-pay report") << "weekly" << weekly << weekly;
        QTest::newRow("regular report")
            << "regular"
            << QStringList{QStringLiteral("lum1201.amb"), QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")}
            << QStringList{QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")};
        QTest::newRow("correction report")
            << "correction"
            << QStringList{QStringLiteral("lum1201.amk"), QStringLiteral("kuldo2.txt"), QStringLiteral("lum1201.arj")}
            << QStringList{QStringLiteral("kuldo2.txt"), QStringLiteral("lum1201.arj")};
        QTest::newRow("EU report") << "eu" << eu << eu;
    }
    void killOutsideNames()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, workNames);
        QFETCH(QStringList, outNames);
        QTemporaryDir root(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/lumaren-kill-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/lumaren-kill-XXXXXX"));
        const auto [work, out] = folders(root.filePath(QStringLiteral("whole")), workNames, outNames);
        lum::data::setWorkingFolder(work);
        const int flaggedBefore = flaggedSheets(kind); // sheets of earlier reports
        lum::data::closeAll();
        const ChildRun run = runUnderKillPoint(kDriver, {kind, work, out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        const QList<QByteArray> newWork = contentOf(work, workNames), newOut = contentOf(out, outNames);
        const QList<qint64> points = pointsOutsideNames(run);
        QVERIFY2(!points.isEmpty(), qPrintable(run.writes.join(u'\n')));
        const bool packed = kind == u"regular" || kind == u"correction";

        int temporariesLeft = 0, toldUnflagged = 0, flaggedSilently = 0;
        for (const qint64 n : points) {
            const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(run.points);
            const auto [w, o] = folders(root.filePath(QStringLiteral("kill-%1").arg(n)), workNames, outNames);
            QVERIFY2(runUnderKillPoint(kDriver, {kind, w, o}, {n}).killed, qPrintable(where));
            for (const QString &folder : {w, o})
                for (const QString &left : leftovers(folder))
                    temporariesLeft += left.contains(QStringLiteral(".lumaren-tmp-")) ? 1 : 0;
            const QStringList told = startIn(w);
            // Each folder holds one run's files and nothing of the killed
            // run under a temporary name, the output medium above all.
            const QList<QByteArray> atWork = contentOf(w, workNames), atOut = contentOf(o, outNames);
            QVERIFY2(atWork == newWork || atWork == earlierOf(workNames), qPrintable(where));
            QVERIFY2(atOut == newOut || atOut == earlierOf(outNames), qPrintable(where));
            for (const QString &folder : {w, o})
                QVERIFY2(leftAfterStart(folder).isEmpty(), qPrintable(where + u' ' + leftAfterStart(folder).join(u' ')));
            // A packed report in place whose sheets were not flagged is told,
            // naming its archive and the output folder; flagged, nothing is.
            const bool unflagged = packed && atOut == newOut && flaggedSheets(kind) == flaggedBefore;
            if (unflagged)
                QVERIFY2(told == QStringList{lum::fundreport::kDeliveredUnflaggedAtStart.arg(QStringLiteral("lum1201.arj"),
                                                                                           o + u'/')},
                         qPrintable(where + u' ' + told.join(u'|')));
            else
                QVERIFY2(told.isEmpty(), qPrintable(where + u' ' + told.join(u'|')));
            (unflagged ? toldUnflagged : flaggedSilently) += packed && atOut == newOut ? 1 : 0;
            // Told once.
            QVERIFY2(startIn(w).isEmpty(), qPrintable(where));
            if (QTest::currentTestFailed())
                return;
        }
        // The kills met temporary files, and for the packed reports both
        // sides of the flags.
        QVERIFY(temporariesLeft > 0);
        if (packed) {
            QVERIFY(toldUnflagged > 0);
            QVERIFY(flaggedSilently > 0);
        }
    }
};

QTEST_MAIN(TestReportKillPoints)
#include "tst_report_killpoints.moc"

