// The record of a report run, its output on a removable medium: a run killed
// while it writes its files (before they take their names) leaves them under
// temporary names on the medium, and a start without the medium (its mount
// folder empty, or another medium in its place) must neither take the run's
// record for done nor touch the other medium; once the medium is back the
// next start removes the run's temporary files and marks from it, whatever
// the institution's code in the files' names.
#include "../fundreport/reportfixture.h"

#include "app/startup.h"
#include "data/database.h"
#include "fundreport/runrecord.h"
#include "platform/dialogs.h"
#include "platform/entrylog.h"
#include "platform/fileerrors.h"
#include "tests/support/killpoint.h"
#include "tests/support/setwindows.h"
#include "tests/support/peers.h"
#include "tests/support/removablemedium.h"
#include "tests/support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>

using lum::data::DbFile;
using lum::test::ChildRun;
using lum::test::RemovableMedium;
using lum::test::runUnderKillPoint;

namespace {

const QString kDriver = QStringLiteral(REPORT_DRIVER);

// What only a run under way has: temporary files, kept earlier files,
// journals, records of runs and their marks.
QStringList leftovers(const QString &folder, bool packingFolders = false)
{
    QStringList left;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name.contains(QStringLiteral(".lumaren-"))
            && (packingFolders || !name.startsWith(QStringLiteral(".lumaren-pack-"))))
            left << name;
    return left;
}

// What a killed run may leave of its records and marks: one record in the
// working folder and one mark in its other folder, both named by the run's
// id (beside them, the report files' own temporary and kept forms); its
// sets keep their entries in the record, never a journal of their own.
// Empty when that holds; otherwise what does not.
QString bookkeepingBeyondOneRecordAndMark(const QString &work, const QString &out)
{
    const auto own = [](const QString &folder) {
        QStringList left;
        for (const QString &name : leftovers(folder))
            if (name.startsWith(QStringLiteral(".lumaren-rec")) || name.startsWith(QStringLiteral(".lumaren-mark"))
                || name.startsWith(QStringLiteral(".lumaren-run")) || name.startsWith(QStringLiteral(".lumaren-journal"))
                || name.startsWith(QStringLiteral(".lumaren-set")))
                left << name;
        return left;
    };
    const QStringList inWork = own(work), onMedium = own(out);
    static const QRegularExpression record(QStringLiteral("^\\.lumaren-rec-([0-9a-f]{16})$"));
    const QRegularExpressionMatch m = record.match(inWork.value(0));
    const bool oneRecord = inWork.size() == 1 && m.hasMatch();
    const bool oneMark = onMedium.isEmpty()
                         || (oneRecord && onMedium == QStringList{QStringLiteral(".lumaren-mark-") + m.captured(1)});
    return inWork.size() <= 1 && (inWork.isEmpty() || oneRecord) && oneMark
               ? QString()
               : QStringLiteral("working folder: %1; medium: %2").arg(inWork.join(u' '), onMedium.join(u' '));
}

QStringList allFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The next start of the program, as far as it concerns the report files:
// what it tells.
QStringList startIn(const QString &work)
{
    lum::data::setWorkingFolder(work);
    lum::ui::Script script;
    lum::app::startUpSteps().beforeWindow();
    lum::app::settleReportFiles();
    lum::data::closeAll();
    return script.texts();
}

// The points of a run outside its sets' names (before a set's first entry
// is written or after its last) that write, flush, close or name a file of
// the run's own: its record, its marks, its files under their temporary
// names.
QList<qint64> pointsOutsideSets(const ChildRun &run)
{
    const QList<lum::test::SetWindow> sets = lum::test::setWindows(run);
    const auto inSet = [&](qint64 n) {
        for (const lum::test::SetWindow &set : sets)
            if (n >= set.start && n <= set.end)
                return true;
        return false;
    };
    QList<qint64> points;
    for (const lum::test::FileCall &c : lum::test::callsInOrder(run))
        if (!inSet(c.point) && c.path.contains(QStringLiteral(".lumaren-")) && (points.isEmpty() || points.last() != c.point))
            points << c.point;
    return points;
}

// Empties the folder and writes an earlier run's files into it.
bool refill(const QString &folder, const QStringList &names)
{
    for (const QString &name : allFiles(folder))
        if (!QFile::remove(QDir(folder).filePath(name)))
            return false;
    for (const QString &name : names) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write("earlier " + name.toLatin1() + "\r\n") <= 0)
            return false;
    }
    return true;
}

// A run of the kind in the working folder killed once its record is made
// and its files (paths) written under their temporary names, in a child
// process that ends without its record's end; false when the child failed.
bool runKilledAfterItsTemporaries(const QString &work, lum::fundreport::RunKind kind, const QStringList &paths,
                                  const QStringList &temporaries)
{
    const pid_t child = ::fork();
    if (child == 0) {
        lum::data::setWorkingFolder(work);
        new lum::fundreport::RunRecord(kind, paths); // never ended: the run is killed
        for (const QString &path : temporaries) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write("part of a report") <= 0)
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class TestReportRecords : public QObject {
    Q_OBJECT
    QTemporaryDir m_prepared, m_root;
    std::unique_ptr<RemovableMedium> m_medium, m_other;

    QString workFolder(const QString &name)
    {
        const QString work = m_root.filePath(name);
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        for (const QString &file : QDir(m_prepared.path()).entryList(QDir::Files))
            QFile::copy(QDir(m_prepared.path()).filePath(file), QDir(work).filePath(file));
        return work;
    }

    // The medium taken out, another put in its place or the mount folder
    // left empty; a start; the medium back in place; a start. What the
    // starts told, which must be nothing.
    QStringList startsWithoutAndWithTheMedium(const QString &work, bool anotherMedium)
    {
        QStringList told;
        if (!m_medium->unmount() || (anotherMedium && !m_other->mount()))
            return {QStringLiteral("the media could not be changed")};
        if (!allFiles(m_medium->folder()).isEmpty())
            return {QStringLiteral("something was written in place of the medium")};
        told += startIn(work);
        if (!allFiles(m_medium->folder()).isEmpty())
            told << QStringLiteral("the start wrote in place of the medium: ") + allFiles(m_medium->folder()).join(u' ');
        if ((anotherMedium && !m_other->unmount()) || !m_medium->mount())
            return {QStringLiteral("the media could not be changed back")};
        return told + startIn(work);
    }

private slots:
    void initTestCase()
    {
        REQUIRE_PEER(RemovableMedium::available(RemovableMedium::Fat),
                     "FUSE with fusefat and dosfstools is installed by scripts/install-deps.sh");
        m_medium = std::make_unique<RemovableMedium>(RemovableMedium::Fat, m_root.filePath(QStringLiteral("stick.img")),
                                                     m_root.filePath(QStringLiteral("media/stick")));
        QVERIFY(m_medium->ok());
        // Another medium, at the same mount folder while the first is out.
        QVERIFY(m_medium->unmount());
        m_other = std::make_unique<RemovableMedium>(RemovableMedium::Fat, m_root.filePath(QStringLiteral("other.img")),
                                                    m_medium->folder());
        QVERIFY(m_other->ok());
        QVERIFY(m_other->unmount());
        QVERIFY(m_medium->mount());

        lum::test::WorkFolder folder;
        lum::test::reports::insertDriverMonth();
        lum::data::closeAll();
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(folder.file(name), QDir(m_prepared.path()).filePath(name)));
    }

    void cleanupTestCase()
    {
        m_other.reset();
        m_medium.reset();
    }

    // Killed at every point outside the names of its sets, the medium out at
    // the next start: back in, the start after leaves nothing of the run on
    // it, nor in the working folder, and never wrote on the other medium.
    void killedRunWaitsForItsMedium_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("outNames");
        QTest::addColumn<bool>("anotherMedium");
        const QStringList regular{QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")};
        const QStringList weekly{QStringLiteral("KULDOTPF.txt"), QStringLiteral("KULDOTPK.txt"),
                                 QStringLiteral("k0121001.007")};
        QTest::newRow("regular report, mount folder empty") << "regular" << regular << false;
        QTest::newRow("regular report, another medium") << "regular" << regular << true;
        QTest::newRow("EU report, another medium") << "eu" << QStringList{QStringLiteral("LUM1201.INT")} << true;
        QTest::newRow("weekly sick-pay report, mount folder empty") << "weekly" << weekly << false;
    }
    void killedRunWaitsForItsMedium()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, outNames);
        QFETCH(bool, anotherMedium);
        const QString out = m_medium->folder();
        QVERIFY(refill(out, outNames));
        const ChildRun run = runUnderKillPoint(kDriver, {kind, workFolder(QStringLiteral("whole")), out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(leftovers(out).isEmpty(), qPrintable(leftovers(out).join(u' ')));
        const QList<qint64> points = pointsOutsideSets(run);
        QVERIFY2(points.size() > 3, qPrintable(run.writes.join(u'\n')));

        int temporariesOnMedium = 0;
        for (const qint64 n : points) {
            const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(run.points);
            const QString w = workFolder(QStringLiteral("kill-%1").arg(n));
            QVERIFY2(refill(out, outNames), qPrintable(where));
            QVERIFY2(runUnderKillPoint(kDriver, {kind, w, out}, {n}).killed, qPrintable(where));
            const QString beyond = bookkeepingBeyondOneRecordAndMark(w, out);
            QVERIFY2(beyond.isEmpty(), qPrintable(where + u' ' + beyond));
            for (const QString &left : leftovers(out))
                temporariesOnMedium += left.contains(QStringLiteral(".lumaren-tmp-")) ? 1 : 0;
            // Nothing told but, after the names, a packed report delivered
            // without its flags.
            const QStringList told = startsWithoutAndWithTheMedium(w, anotherMedium);
            const QStringList unflagged{lum::fundreport::kDeliveredUnflaggedAtStart.arg(QStringLiteral("lum1201.arj"),
                                                                                       out + u'/')};
            QVERIFY2(told.isEmpty() || (kind == u"regular" && told == unflagged),
                     qPrintable(where + u' ' + told.join(u'|')));
            QVERIFY2(leftovers(w).isEmpty(), qPrintable(where + u' ' + leftovers(w).join(u' ')));
            // Nothing of the run on the medium; but the run's mark where it
            // was killed just after making it or as it ended (no file of it
            // had a temporary name then), which the next run there removes.
            const QStringList left = leftovers(out);
            QVERIFY2(left.isEmpty() || (left.size() == 1 && left[0].startsWith(QStringLiteral(".lumaren-mark-"))),
                     qPrintable(where + u' ' + left.join(u' ')));
            if (!left.isEmpty()) {
                // (The EU report, which a month's flags never leave without data.)
                QVERIFY2(runUnderKillPoint(kDriver, {QStringLiteral("eu"), w, out}).exitCode == 0, qPrintable(where));
                QVERIFY2(leftovers(out).isEmpty(), qPrintable(where + u' ' + leftovers(out).join(u' ')));
            }
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(temporariesOnMedium > 0);
        if (anotherMedium) {
            QVERIFY(m_medium->unmount() && m_other->mount());
            const QStringList onOther = allFiles(m_other->folder());
            QVERIFY(m_other->unmount() && m_medium->mount());
            QVERIFY2(onOther.isEmpty(), qPrintable(onOther.join(u' ')));
        }
    }

    // Runs cut one after the other, each onto a medium taken out after it
    // (its folder gone) before the next start: the working folder keeps at
    // most one record for each cut run, named by a run's id, and each medium
    // at most one mark, whose id names one of them, nothing else of the
    // records (a run cut before its mark was made waits with its record
    // alone: the mark may be on the medium); the media back, one start
    // leaves nothing of any run.
    void repeatedCutsWithTheMediumOutKeepOneRecordAndOneMarkEach_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("outNames");
        QTest::newRow("EU report") << "eu" << QStringList{QStringLiteral("LUM1201.INT")};
        QTest::newRow("weekly sick-pay report") << "weekly"
                                                << QStringList{QStringLiteral("KULDOTPF.txt"),
                                                               QStringLiteral("KULDOTPK.txt"),
                                                               QStringLiteral("k0121001.007")};
    }
    void repeatedCutsWithTheMediumOutKeepOneRecordAndOneMarkEach()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, outNames);
        QTemporaryDir root;
        const QString w = workFolder(QStringLiteral("repeated"));
        const auto stick = [&](int i) { return root.filePath(QStringLiteral("stick-%1").arg(i)); };
        const auto away = [&](int i) { return root.filePath(QStringLiteral("away-%1").arg(i)); };
        QVERIFY(QDir().mkpath(stick(0)) && refill(stick(0), outNames));
        const ChildRun whole = runUnderKillPoint(kDriver, {kind, workFolder(QStringLiteral("whole")), stick(0)});
        QVERIFY2(whole.exitCode == 0, qPrintable(whole.output));
        const QList<qint64> points = pointsOutsideSets(whole);
        QVERIFY(points.size() > 4);
        // Cut as its marks are made, as it writes its files, and at its last calls.
        const QList<qint64> cuts{points[1], points[points.size() / 2], points.last(), whole.points - 2,
                                 whole.points - 1};
        QStringList marks;
        for (int i = 0; i < cuts.size(); ++i) {
            const QString where = QStringLiteral("cut %1 at point %2").arg(i).arg(cuts[i]);
            QVERIFY2(QDir().mkpath(stick(i)) && refill(stick(i), outNames), qPrintable(where));
            QVERIFY2(runUnderKillPoint(kDriver, {kind, w, stick(i)}, {cuts[i]}).killed, qPrintable(where));
            QVERIFY2(QDir().rename(stick(i), away(i)), qPrintable(where));
            startIn(w);
            const QStringList onMedium = QDir(away(i)).entryList({QStringLiteral(".lumaren-*")},
                                                                  QDir::Files | QDir::Hidden);
            QVERIFY2(onMedium.size() <= 1, qPrintable(where + u' ' + onMedium.join(u' ')));
            for (const QString &mark : onMedium) {
                QVERIFY2(mark.startsWith(QStringLiteral(".lumaren-mark-")), qPrintable(where + u' ' + mark));
                marks << QStringLiteral(".lumaren-rec-") + mark.mid(int(strlen(".lumaren-mark-")));
            }
        }
        QVERIFY2(marks.size() >= 2, qPrintable(marks.join(u' ')));
        static const QRegularExpression record(QStringLiteral("^\\.lumaren-rec-[0-9a-f]{16}$"));
        QStringList records;
        for (const QString &name : leftovers(w))
            records << name;
        QVERIFY2(records.size() <= cuts.size(), qPrintable(records.join(u' ')));
        for (const QString &name : records)
            QVERIFY2(record.match(name).hasMatch(), qPrintable(records.join(u' ')));
        for (const QString &name : marks)
            QVERIFY2(records.contains(name), qPrintable(name + QStringLiteral(" not among ") + records.join(u' ')));

        for (int i = 0; i < cuts.size(); ++i)
            QVERIFY(QDir().rename(away(i), stick(i)));
        startIn(w);
        QVERIFY2(leftovers(w, true).isEmpty(), qPrintable(leftovers(w, true).join(u' ')));
        for (int i = 0; i < cuts.size(); ++i)
            QVERIFY2(leftovers(stick(i)).isEmpty(), qPrintable(leftovers(stick(i)).join(u' ')));
    }

    // The institution window takes any four characters as the code that
    // names the report files: a run killed with its files under temporary
    // names (a child process that ends without its record's end) is
    // cleaned up after just the same, on the medium too.
    void killedRunOfACodeWithALetter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("workNames");
        QTest::addColumn<QStringList>("outNames");
        QTest::newRow("regular report")
            << int(lum::fundreport::RunKind::Regular)
            << QStringList{QStringLiteral("lum12A1.amb"), QStringLiteral("kuldo.txt"), QStringLiteral("lum12A1.arj")}
            << QStringList{QStringLiteral("kuldo.txt"), QStringLiteral("lum12A1.arj")};
        QTest::newRow("correction report")
            << int(lum::fundreport::RunKind::Correction)
            << QStringList{QStringLiteral("lumX-_7.amk"), QStringLiteral("kuldo2.txt"), QStringLiteral("lumX-_7.arj")}
            << QStringList{QStringLiteral("kuldo2.txt"), QStringLiteral("lumX-_7.arj")};
        QTest::newRow("EU report") << int(lum::fundreport::RunKind::Eu) << QStringList{QStringLiteral("LUMAB12.INT")}
                                   << QStringList{QStringLiteral("LUMAB12.INT")};
    }
    void killedRunOfACodeWithALetter()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, workNames);
        QFETCH(QStringList, outNames);
        const QString w = workFolder(QStringLiteral("letter"));
        const QString out = m_medium->folder();
        QVERIFY(refill(out, {}));
        QStringList paths, temporaries;
        for (const auto &[folder, names] : {std::pair{w, workNames}, std::pair{out, outNames}})
            for (const QString &name : names) {
                paths << QDir(folder).filePath(name);
                temporaries << QDir(folder).filePath(name + QStringLiteral(".lumaren-tmp-Ab12Cd"));
            }
        QVERIFY(runKilledAfterItsTemporaries(w, lum::fundreport::RunKind(kind), paths, temporaries));
        for (const QString &path : temporaries)
            QVERIFY2(QFile::exists(path), qPrintable(path));

        const QStringList told = startsWithoutAndWithTheMedium(w, false);
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
        QVERIFY2(leftovers(out).isEmpty(), qPrintable(leftovers(out).join(u' ')));
        QVERIFY2(leftovers(w, true).isEmpty(), qPrintable(leftovers(w, true).join(u' ')));
    }

    // The run's record is on the disk before anything acts on it: no name is
    // given or kept (rename, link) and no mark or marker written while an
    // entry written to the record is not flushed yet. Some entries leave
    // their flush to the next one; this holds whatever order they come in.
    void noNameIsGivenWhileTheRecordIsUnflushed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("outNames");
        QTest::newRow("regular report") << "regular" << QStringList{QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")};
        QTest::newRow("correction report") << "correction" << QStringList{QStringLiteral("kuldo2.txt")};
        QTest::newRow("EU report") << "eu" << QStringList{QStringLiteral("LUM1201.INT")};
        QTest::newRow("weekly sick-pay report")
            << "weekly" << QStringList{QStringLiteral("KULDOTPF.txt"), QStringLiteral("KULDOTPK.txt"), QStringLiteral("k0121001.007")};
    }
    void noNameIsGivenWhileTheRecordIsUnflushed()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, outNames);
        const QString out = m_medium->folder();
        QVERIFY(refill(out, outNames));
        const ChildRun run = runUnderKillPoint(kDriver, {kind, workFolder(QStringLiteral("flushed-") + kind), out});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        static const QRegularExpression record(QStringLiteral("/\\.lumaren-rec-[0-9a-f]{16}$"));
        static const QRegularExpression mark(QStringLiteral("/\\.lumaren-(mark-[0-9a-f]{16}|rec-[0-9a-f]{16}\\.\\d+)$"));
        QString unflushed; // the record written to since its last flush
        int names = 0, recordWrites = 0;
        for (const lum::test::FileCall &c : lum::test::callsInOrder(run)) {
            const qint64 n = c.point;
            const QString &what = c.call, &path = c.path;
            if (record.match(path).hasMatch()) {
                if (what == u"write") {
                    unflushed = path;
                    ++recordWrites;
                } else if (what == u"fdatasync" || what == u"fsync") {
                    if (path == unflushed)
                        unflushed.clear();
                }
                continue;
            }
            const bool acts = what == u"rename" || what == u"link" || (what == u"write" && mark.match(path).hasMatch());
            if (!acts)
                continue;
            names += what == u"write" ? 0 : 1;
            QVERIFY2(unflushed.isEmpty(),
                     qPrintable(QStringLiteral("call %1: %2 %3 while %4 is not flushed").arg(n).arg(what, path, unflushed)));
        }
        QVERIFY2(names >= 2 && recordWrites >= 6, qPrintable(run.writes.join(u'\n') + u'\n' + run.names.join(u'\n')));
        QVERIFY2(leftovers(out).isEmpty(), qPrintable(leftovers(out).join(u' ')));
    }

    // A run's record holding an entry of a kind this version does not know
    // (a later version's) is kept byte for byte, and so are its mark and
    // what its run left under temporary names: neither a start nor a later
    // run of this version acts on it. (A record of this version with its
    // sets' entries is read as ever: the other tests.)
    void recordOfALaterVersionIsLeftAlone()
    {
        const QString w = workFolder(QStringLiteral("later-version"));
        const QString out = m_medium->folder();
        QVERIFY(refill(out, {}));
        const QStringList paths{QDir(w).filePath(QStringLiteral("kuldo.txt")), QDir(out).filePath(QStringLiteral("kuldo.txt"))};
        const QStringList temporaries{paths[0] + QStringLiteral(".lumaren-tmp-Ab12Cd"),
                                      paths[1] + QStringLiteral(".lumaren-tmp-Ab12Cd")};
        QVERIFY(runKilledAfterItsTemporaries(w, lum::fundreport::RunKind::Regular, paths, temporaries));
        const QStringList records = QDir(w).entryList({QStringLiteral(".lumaren-rec-*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(records.size(), 1);
        const QString record = QDir(w).filePath(records[0]);
        QVERIFY(lum::files::appendToLog(record, {QByteArrayLiteral("delivered"), QByteArrayLiteral("of a later version")}));
        const QByteArray bytes = lum::test::readFile(record);
        const QStringList onMedium = leftovers(out);
        QCOMPARE(onMedium.size(), 2); // the mark and the temporary file

        QVERIFY2(startIn(w).isEmpty(), "the start told of it");
        lum::data::setWorkingFolder(w);
        {
            const lum::fundreport::RunRecord later(lum::fundreport::RunKind::Eu,
                                                   {QDir(out).filePath(QStringLiteral("LUM1201.INT"))});
        }
        QCOMPARE(lum::test::readFile(record), bytes);
        QCOMPARE(leftovers(out), onMedium);
        for (const QString &path : temporaries)
            QVERIFY2(QFile::exists(path), qPrintable(path));
        lum::data::closeAll();
    }

    // A FAT medium with no room left, its file system refusing the report's
    // write as if for a permission: the failure says the disk is full, and
    // nothing of the run is left on it.
    void fullMediumIsToldAsAFullDisk()
    {
        const QString out = m_medium->folder();
        QVERIFY(refill(out, {QStringLiteral("kuldo.txt"), QStringLiteral("lum1201.arj")}));
        {
            QFile filler(QDir(out).filePath(QStringLiteral("filler")));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(1 << 16, 'f');
            while (filler.write(block) == block.size()) {}
        }
        const ChildRun run = runUnderKillPoint(kDriver, {QStringLiteral("regular"), workFolder(QStringLiteral("full")), out});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.output.trimmed(), QStringLiteral("Hiba történt az adatkiírás során!61\n") + lum::err::kDiskFullText);
        QVERIFY2(leftovers(out).isEmpty(), qPrintable(leftovers(out).join(u' ')));
        QVERIFY(QFile::remove(QDir(out).filePath(QStringLiteral("filler"))));
    }
};

QTEST_MAIN(TestReportRecords)
#include "tst_report_records.moc"
