// Files replaced together, killed at each point of their commit with the
// output folder on a removable medium (FAT or exFAT through FUSE: no hard
// links, files numbered anew at every mount) that is taken out before the
// next start and put in again; journals damaged or made by hand; names
// refused where there are no hard links. Each run is a process of the set
// driver.
#include "platform/entrylog.h"
#include "platform/replaceset.h"
#include "tests/support/killpoint.h"
#include "tests/support/peers.h"
#include "tests/support/removablemedium.h"
#include "tests/support/setwindows.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <QCryptographicHash>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using lum::files::recoverSets;
using lum::files::WaitingSet;
using lum::test::ChildRun;
using lum::test::RemovableMedium;
using lum::test::runUnderKillPoint;

namespace {

const QString kDriver = QStringLiteral(SET_DRIVER);
const QStringList kNames{QStringLiteral("a.txt"), QStringLiteral("b.txt")};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), qPrintable(path));
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every name of a folder with its bytes: what a settle that waits must leave.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : entries(folder))
        files.insert(name, readAll(QDir(folder).filePath(name)));
    return files;
}

QList<QByteArray> contentOf(const QString &folder)
{
    QList<QByteArray> bytes;
    for (const QString &name : kNames)
        bytes << readAll(QDir(folder).filePath(name));
    return bytes;
}

QList<QByteArray> earlierOf(const QString &folder)
{
    QList<QByteArray> bytes;
    for (const QString &name : kNames)
        bytes << "earlier " + name.toLatin1() + " in " + QFile::encodeName(QDir(folder).dirName());
    return bytes;
}

// Empties the folder and puts the earlier run's files in it.
void prepare(const QString &folder)
{
    for (const QString &name : entries(folder))
        QVERIFY(QFile::remove(QDir(folder).filePath(name)));
    const QList<QByteArray> earlier = earlierOf(folder);
    for (int i = 0; i < kNames.size(); ++i)
        writeFile(QDir(folder).filePath(kNames[i]), earlier[i]);
}

QStringList leftovers(const QString &folder)
{
    QStringList left;
    for (const QString &name : entries(folder))
        if (name.contains(QStringLiteral(".lumaren-")))
            left << name;
    return left;
}

// A set's journals, of this name and the earlier one, and the notes and
// markers named after them.
bool isOfASet(const QString &name)
{
    return name.startsWith(QStringLiteral(".lumaren-journal-")) || name.startsWith(QStringLiteral(".lumaren-set-"));
}

QStringList journals(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".lumaren-journal-??????"), QStringLiteral(".lumaren-set-??????")},
                                  QDir::Files | QDir::Hidden);
}

QStringList ofASet(const QString &folder)
{
    QStringList names = entries(folder);
    names.removeIf([](const QString &name) { return !isOfASet(name); });
    return names;
}

// What the set driver's run gives the files of a folder.
QList<QByteArray> newOf(const QString &folder, const QString &run)
{
    QList<QByteArray> bytes;
    for (const QString &name : kNames)
        bytes << (run + u' ' + QDir(folder).dirName() + u' ' + name + u'\n').toUtf8().repeated(50);
    return bytes;
}

// The inode numbers of the folder's files, looked up in name order or the reverse.
QMap<QString, qulonglong> inodes(const QString &folder, bool reverse)
{
    QStringList names = entries(folder);
    if (reverse)
        std::reverse(names.begin(), names.end());
    QMap<QString, qulonglong> numbers;
    for (const QString &name : names) {
        struct stat st {};
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) == 0)
            numbers.insert(name, st.st_ino);
    }
    return numbers;
}

// The first point of the commit and the first that gives a name, from the
// names the run noted.
std::pair<qint64, qint64> commitPoints(const QStringList &names)
{
    static const QRegularExpression line(QStringLiteral("^(\\d+) (\\w+) (.*)$"));
    qint64 commit = -1, firstName = -1;
    for (const QString &l : names) {
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        if (commit < 0 && m.captured(3).endsWith(QStringLiteral("/.commit")))
            commit = m.captured(1).toLongLong() + 1;
        else if (commit >= 0 && firstName < 0 && m.captured(2) != u"unlink")
            firstName = m.captured(1).toLongLong();
    }
    return {commit, firstName};
}

// A working and an output folder on the ordinary disk, with the earlier files.
struct PlainFolders {
    QTemporaryDir root;
    QString work = root.filePath(QStringLiteral("work")), out = root.filePath(QStringLiteral("out"));
    PlainFolders()
    {
        QDir().mkpath(work);
        QDir().mkpath(out);
        prepare(work);
        prepare(out);
    }
};

// Kills a run at its last rename of a new file onto its name: the working
// folder then holds the new files, the output folder one new and one
// earlier file. Returns the journal left.
QString killBetweenTheNames(const PlainFolders &f)
{
    const ChildRun whole = runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("probe")});
    qint64 last = -1;
    for (const QString &line : whole.names)
        if (line.contains(QStringLiteral(" rename ")) && line.contains(QStringLiteral(".lumaren-tmp-")))
            last = line.section(u' ', 0, 0).toLongLong();
    prepare(f.work);
    prepare(f.out);
    if (last < 0 || !runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("new")}, {last}).killed)
        return {};
    const QStringList left = journals(f.work);
    return left.size() == 1 ? QDir(f.work).filePath(left[0]) : QString();
}

// Changes the set's text of a journal (its log's first entry), the entries
// after it kept.
void editJournal(const QString &path, const std::function<void(QByteArray &)> &edit)
{
    const std::optional<QList<lum::files::LogEntry>> log = lum::files::readLog(path);
    QVERIFY(log && !log->isEmpty());
    QList<lum::files::LogEntry> entries = *log;
    edit(entries[0].payload);
    QByteArray bytes;
    for (const lum::files::LogEntry &e : entries)
        bytes += lum::files::logEntryBytes(e);
    writeFile(path, bytes);
}

// The kinds of the entries after the set's text in the folder's journals.
QSet<QByteArray> notesOfJournals(const QString &folder)
{
    QSet<QByteArray> kinds;
    for (const QString &j : journals(folder))
        if (const auto log = lum::files::readLog(QDir(folder).filePath(j)))
            for (qsizetype i = 1; i < log->size(); ++i)
                kinds << log->at(i).kind;
    return kinds;
}

// The names of a set beside its journal, or in another folder beside its
// marker, that are neither: a note file.
QStringList noteFilesIn(const QString &folder)
{
    static const QRegularExpression allowed(
        QStringLiteral("^\\.lumaren-(?:journal|set)-[A-Za-z0-9]{6}(?:\\.[0-9a-f]{16})?$"));
    QStringList notes;
    for (const QString &name : entries(folder))
        if (isOfASet(name) && !allowed.match(name).hasMatch())
            notes << name;
    return notes;
}

// A report run's record and its mark, as the run makes them before its
// sets: the record's first entry, and the mark in the output folder. The
// record's path.
QString makeRunRecord(const QString &work, const QString &out, const QByteArray &id)
{
    const QString record = QDir(work).filePath(QStringLiteral(".lumaren-rec-") + QLatin1String(id));
    QFile::remove(record);
    if (!lum::files::startLog(record, {QByteArrayLiteral("record"), QByteArrayLiteral("the run's own text\n")}))
        return {};
    writeFile(QDir(out).filePath(QStringLiteral(".lumaren-mark-") + QLatin1String(id)), QFile::encodeName(work) + '\n');
    return record;
}

// The kinds and payloads of a record's entries, "kind payload" (a set's
// text left out).
QStringList entriesOfRecord(const QString &record)
{
    QStringList kinds;
    if (const auto log = lum::files::readLog(record))
        for (const lum::files::LogEntry &e : *log)
            kinds << QString::fromLatin1(e.kind + ' ' + (e.kind == "set" ? e.payload.left(e.payload.indexOf(' ')) : e.payload)).trimmed();
    return kinds;
}

// Sets the environment for as long as it lives.
struct RunOfSets {
    explicit RunOfSets(const QByteArray &id) { qputenv("LUM_SET_RUN", id); }
    ~RunOfSets() { qunsetenv("LUM_SET_RUN"); }
};

// The threads this process has now.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

class TestReplaceSet : public QObject {
    Q_OBJECT

private slots:
    // The sets of a report run keep their entries in the run's record,
    // numbered one after the other, and write no journal of their own; the
    // record stays the run's (its own first entry first). Killed at every
    // point from the set's first entry to its last, the settle reads the set
    // in the record: each folder holds one run's files, both the same run's,
    // the set is over and nothing else of it is left. With the output folder
    // away the set waits, told by the record's path, and the record is one
    // that must not go; settled once the folder is back.
    void setsOfARunKeepTheirEntriesInItsRecord()
    {
        PlainFolders f;
        const QByteArray id = "0123456789abcdef";
        const RunOfSets run(id);
        QString record = makeRunRecord(f.work, f.out, id);
        QVERIFY(!record.isEmpty());
        const ChildRun whole = runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("new")});
        QVERIFY2(whole.exitCode == 0, qPrintable(whole.output));
        QVERIFY(runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("again")}).exitCode == 0);
        QCOMPARE(entriesOfRecord(record),
                 QStringList({"record the run's own text", "set 1", "names 1", "done 1", "over 1", "set 2",
                              "names 2", "done 2", "over 2"}));
        QVERIFY(!lum::files::setsLeftIn(record));
        QCOMPARE(leftovers(f.work), QStringList{QFileInfo(record).fileName()});
        QCOMPARE(leftovers(f.out), QStringList{QStringLiteral(".lumaren-mark-") + QLatin1String(id)});

        const QList<lum::test::SetWindow> sets = lum::test::setWindows(whole);
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets[0].log, QFileInfo(record).canonicalFilePath());
        const QString away = f.out + QStringLiteral("-away");
        int waited = 0, earlierKept = 0, newNamed = 0;
        for (qint64 n = sets[0].start; n <= sets[0].end; ++n) {
            const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(whole.points);
            prepare(f.work);
            prepare(f.out);
            record = makeRunRecord(f.work, f.out, id);
            QVERIFY2(runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("new")}, {n}).killed, qPrintable(where));
            QVERIFY2(journals(f.work).isEmpty(), qPrintable(where));
            // The output folder away: the set waits for it, touching nothing.
            const bool begun = entriesOfRecord(record).contains(QStringLiteral("set 1"));
            const QMap<QString, QByteArray> atWork = snapshot(f.work);
            QVERIFY(QDir().rename(f.out, away));
            const QList<WaitingSet> waiting = recoverSets(f.work);
            QVERIFY2(snapshot(f.work) == atWork, qPrintable(where));
            QVERIFY2(waiting.size() == (begun ? 1 : 0), qPrintable(where));
            if (begun) {
                QCOMPARE(waiting[0].journal, QFileInfo(record).canonicalFilePath());
                QCOMPARE(waiting[0].files, kNames);
                QVERIFY2(lum::files::setsLeftIn(record), qPrintable(where));
                waited += 1;
            }
            QVERIFY(QDir().rename(away, f.out));
            QVERIFY2(recoverSets(f.work).isEmpty(), qPrintable(where));
            QVERIFY2(!lum::files::setsLeftIn(record), qPrintable(where));
            QVERIFY2(entriesOfRecord(record).value(0) == u"record the run's own text", qPrintable(where));

            const QList<QByteArray> w = contentOf(f.work), o = contentOf(f.out);
            const bool workNew = w == newOf(f.work, QStringLiteral("new")), outNew = o == newOf(f.out, QStringLiteral("new"));
            QVERIFY2(workNew || w == earlierOf(f.work), qPrintable(where));
            QVERIFY2(outNew || o == earlierOf(f.out), qPrintable(where));
            QVERIFY2(workNew == outNew, qPrintable(where));
            (outNew ? newNamed : earlierKept) += 1;
            // The record and the mark are the run's to remove; a temporary
            // file of a set killed before its names goes at the next write.
            for (const QString &folder : {f.work, f.out})
                for (const QString &left : leftovers(folder))
                    QVERIFY2(left == QFileInfo(record).fileName() || left.startsWith(QStringLiteral(".lumaren-mark-"))
                                 || (!begun && left.contains(QStringLiteral(".lumaren-tmp-"))),
                             qPrintable(where + u' ' + left));
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(waited > 0);
        QVERIFY(earlierKept > 0);
        QVERIFY(newNamed > 0);
    }

    // Killed at every point of its commit, the medium taken out at once (a
    // power cut); the next start finds the mount folder empty, then another
    // medium there: the journal waits, nothing is touched. With the medium
    // put in again (its files numbered anew) the set is settled: each folder
    // holds one run's files, both the same run's, and nothing of the set
    // is left.
    void killedWithTheOutputOnARemovableMedium_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("exFAT") << int(RemovableMedium::ExFat);
        QTest::newRow("FAT") << int(RemovableMedium::Fat);
    }
    void killedWithTheOutputOnARemovableMedium()
    {
        QFETCH(int, kind);
        const auto k = RemovableMedium::Kind(kind);
        REQUIRE_PEER(RemovableMedium::available(k), "FUSE and the FAT/exFAT tools (scripts/install-deps.sh) are needed");
        QTemporaryDir root;
        const QString work = root.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(work));
        const QString out = root.filePath(QStringLiteral("medium"));
        // Another medium, with files of the same names, for the same mount folder.
        RemovableMedium other(k, root.filePath(QStringLiteral("other.img")), out);
        REQUIRE_PEER(other.ok(), "the medium cannot be mounted through FUSE here (needs root and /dev/fuse)");
        for (const QString &name : kNames)
            writeFile(QDir(out).filePath(name), "another medium's " + name.toLatin1());
        const QMap<QString, QByteArray> otherFiles = snapshot(out);
        QVERIFY(other.unmount());
        RemovableMedium medium(k, root.filePath(QStringLiteral("medium.img")), out);
        QVERIFY(medium.ok());

        prepare(work);
        prepare(out);
        const ChildRun whole = runUnderKillPoint(kDriver, {work, out, QStringLiteral("new")});
        QVERIFY2(whole.exitCode == 0, qPrintable(whole.output));
        const QList<QByteArray> newWork = contentOf(work), newOut = contentOf(out);
        QVERIFY(newWork != earlierOf(work) && newOut != earlierOf(out));
        const auto [first, firstName] = commitPoints(whole.names);
        QVERIFY2(first > 0 && firstName > first, qPrintable(whole.names.join(u'\n')));

        int waited = 0, renumbered = 0, earlierKept = 0, newNamed = 0;
        for (qint64 n = first; n <= whole.points; ++n) {
            const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(whole.points);
            prepare(work);
            prepare(out);
            QVERIFY2(runUnderKillPoint(kDriver, {work, out, QStringLiteral("new")}, {n}).killed, qPrintable(where));
            const QMap<QString, qulonglong> numbers = inodes(out, false);
            // A journal the kill left written (it is written in one call).
            bool journalLeft = false;
            for (const QString &j : journals(work))
                journalLeft = journalLeft || !readAll(QDir(work).filePath(j)).isEmpty();
            QVERIFY(medium.unmount());

            // The mount folder empty, then another medium in it.
            // Without a journal written, nothing waits: a journal left empty
            // (killed before its bytes) and the note of one gone may go.
            const auto workFiles = [&] {
                QMap<QString, QByteArray> files = snapshot(work);
                if (!journalLeft)
                    files.removeIf([](const auto &f) { return isOfASet(f.key()); });
                return files;
            };
            const QMap<QString, QByteArray> atWork = workFiles();
            for (const bool another : {false, true}) {
                if (another)
                    QVERIFY(other.mount());
                const QList<WaitingSet> waiting = recoverSets(work);
                QVERIFY2(workFiles() == atWork, qPrintable(where));
                if (journalLeft) {
                    QVERIFY2(waiting.size() == 1, qPrintable(where));
                    QCOMPARE(waiting[0].folder, QFileInfo(out).canonicalFilePath());
                    QCOMPARE(waiting[0].files, kNames);
                    waited += 1;
                }
                if (another) {
                    QVERIFY2(snapshot(out) == otherFiles, qPrintable(where));
                    QVERIFY(other.unmount());
                } else {
                    QVERIFY2(entries(out).isEmpty(), qPrintable(where));
                }
            }

            // The medium put in again: its files looked up in another order
            // get other numbers than before.
            QVERIFY(medium.mount());
            const QMap<QString, qulonglong> again = inodes(out, true);
            if (numbers.size() >= 2 && again != numbers)
                renumbered += 1;
            QVERIFY2(recoverSets(work).isEmpty(), qPrintable(where));

            const QList<QByteArray> w = contentOf(work), o = contentOf(out);
            const bool workNew = w == newWork, outNew = o == newOut;
            QVERIFY2(workNew || w == earlierOf(work), qPrintable(where));
            QVERIFY2(outNew || o == earlierOf(out), qPrintable(where));
            QVERIFY2(workNew == outNew, qPrintable(where));
            (outNew ? newNamed : earlierKept) += 1;
            // Before its first name the set leaves at most its temporary
            // files, which the next write of their files removes.
            for (const QString &folder : {work, out})
                for (const QString &left : leftovers(folder))
                    QVERIFY2(n < firstName && left.contains(QStringLiteral(".lumaren-tmp-")),
                             qPrintable(where + u' ' + left));
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(waited > 0);
        QVERIFY(renumbered > 0);
        QVERIFY(earlierKept > 0);
        QVERIFY(newNamed > 0);
    }

    // A journal that cannot be read, left between the names, is never
    // dropped: it is kept and told, and the folders stay as they are.
    void unreadableJournalIsKept_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("cut short") << "cut";
        QTest::newRow("another header") << "header";
    }
    void unreadableJournalIsKept()
    {
        QFETCH(QString, damage);
        PlainFolders f;
        const QString journal = killBetweenTheNames(f);
        QVERIFY(!journal.isEmpty());
        QByteArray text = readAll(journal);
        text = damage == u"cut" ? text.left(text.size() / 2) : "lumaren-set 0" + text.mid(text.indexOf('\n'));
        writeFile(journal, text);
        const QMap<QString, QByteArray> work = snapshot(f.work), out = snapshot(f.out);
        for (int run = 0; run < 2; ++run) {
            const QList<WaitingSet> waiting = recoverSets(f.work);
            QCOMPARE(waiting.size(), 1);
            QCOMPARE(waiting[0].journal, journal);
            QVERIFY(waiting[0].folder.isEmpty());
            QCOMPARE(snapshot(f.work), work);
            QCOMPARE(snapshot(f.out), out);
        }
    }

    // A journal made by hand that names files elsewhere touches nothing
    // outside the folders of its set: it waits for a folder that is not the
    // set's, and one of another form is kept.
    void journalNamingFilesElsewhereTouchesNothingThere_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("another folder for the output folder") << "folder";
        QTest::newRow("a name that leaves the folder") << "name";
        QTest::newRow("the earlier form, with paths") << "paths";
    }
    void journalNamingFilesElsewhereTouchesNothingThere()
    {
        QFETCH(QString, form);
        PlainFolders f;
        const QString elsewhere = f.root.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QString journal;
        if (form == u"paths") {
            // As the earlier release wrote its journals: each file's temporary
            // name, name, kept name, device and inode.
            journal = QDir(f.work).filePath(QStringLiteral(".lumaren-set-AbC123"));
            QByteArray text = "lumaren-set 1\n";
            for (const QString &name : kNames) {
                const QByteArray target = QFile::encodeName(QDir(elsewhere).filePath(name));
                text += target + ".lumaren-tmp-AbC123" + '\0' + target + '\0' + target + ".lumaren-old-AbC123" + '\0'
                        + "1" + '\0' + "1" + '\0';
                writeFile(QFile::decodeName(target), "outside " + name.toLatin1());
                writeFile(QFile::decodeName(target) + QStringLiteral(".lumaren-old-AbC123"), "outside kept");
                writeFile(QFile::decodeName(target) + QStringLiteral(".lumaren-tmp-AbC123"), "outside temporary");
            }
            writeFile(journal, text + "end\n");
        } else {
            journal = killBetweenTheNames(f);
            QVERIFY(!journal.isEmpty());
            // The output folder's files, new, earlier and temporary, under
            // the same names elsewhere too (not the set's marker).
            for (const QString &name : entries(f.out))
                if (!isOfASet(name))
                    QVERIFY(QFile::copy(QDir(f.out).filePath(name), QDir(elsewhere).filePath(name)));
            editJournal(journal, [&](QByteArray &text) {
                if (form == u"folder")
                    text.replace(QFile::encodeName(QFileInfo(f.out).canonicalFilePath()) + '\0',
                                 QFile::encodeName(QFileInfo(elsewhere).canonicalFilePath()) + '\0');
                else
                    text.replace(QByteArrayLiteral("\0b.txt\0"), QByteArrayLiteral("\0../elsewhere/b.txt\0"));
            });
        }
        const QMap<QString, QByteArray> outside = snapshot(elsewhere), work = snapshot(f.work);
        const QList<WaitingSet> waiting = recoverSets(f.work);
        QCOMPARE(snapshot(elsewhere), outside);
        QCOMPARE(snapshot(f.work), work);
        QVERIFY(QFile::exists(journal));
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting[0].folder, form == u"folder" ? QFileInfo(elsewhere).canonicalFilePath() : QString());
    }

    // A journal that could not be read, deleted by hand once the files were
    // made again as the start's message says: nothing of its set stays,
    // neither the note beside it in the working folder nor its marker in
    // the output folder, which the later set's files share.
    void nothingOfASetStaysOnceItsJournalIsGone()
    {
        PlainFolders f;
        const QString journal = killBetweenTheNames(f);
        QVERIFY(!journal.isEmpty());
        QVERIFY(!ofASet(f.out).isEmpty());
        writeFile(journal, "damaged");
        QCOMPARE(recoverSets(f.work).size(), 1);
        const ChildRun again = runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("again")});
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QCOMPARE(contentOf(f.out), newOf(f.out, QStringLiteral("again")));
        QCOMPARE(ofASet(f.out), QStringList());
        QVERIFY(QFile::remove(journal));
        QVERIFY(recoverSets(f.work).isEmpty());
        QCOMPARE(ofASet(f.work), QStringList());
    }

    // A journal is named so that the release before the one that named
    // them `.lumaren-set-…` (which drops such a journal it cannot read) does
    // not take it for its own; a journal of that name, which this release
    // wrote before, is still settled, its note and marker with it.
    void journalOfTheEarlierNameIsStillSettled()
    {
        PlainFolders f;
        const QString journal = killBetweenTheNames(f);
        QVERIFY(!journal.isEmpty());
        const QString name = QFileInfo(journal).fileName();
        QVERIFY2(!name.startsWith(QStringLiteral(".lumaren-set-")), qPrintable(name));
        const QString earlierName = QStringLiteral(".lumaren-set-") + name.right(6);
        for (const QString &folder : {f.work, f.out})
            for (const QString &n : entries(folder))
                if (n.startsWith(name))
                    QVERIFY(QDir(folder).rename(n, earlierName + n.mid(name.size())));
        QVERIFY(recoverSets(f.work).isEmpty());
        const bool isNew = contentOf(f.work) == newOf(f.work, QStringLiteral("new"));
        QVERIFY(isNew || contentOf(f.work) == earlierOf(f.work));
        QCOMPARE(contentOf(f.out), isNew ? newOf(f.out, QStringLiteral("new")) : earlierOf(f.out));
        QCOMPARE(leftovers(f.work), QStringList());
        QCOMPARE(leftovers(f.out), QStringList());
    }

    // A set cut between its names (the output folder's a.txt new, its b.txt
    // the earlier one), then another run writes the same names into that
    // folder: from the same medium mounted at another path, from another
    // working folder, or as a release that keeps no journal does. Its a.txt
    // is byte for byte the cut set's (a cover note of the same sheets and
    // day), its b.txt is not. The settle after leaves the later files as
    // they are, and nothing of the cut set stays.
    void laterWriterKeepsItsFiles_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("the same medium at another path") << "moved";
        QTest::newRow("another working folder") << "other";
        QTest::newRow("a release without journals") << "plain";
    }
    void laterWriterKeepsItsFiles()
    {
        QFETCH(QString, writer);
        PlainFolders f;
        QVERIFY(!killBetweenTheNames(f).isEmpty());
        const QString cut = QStringLiteral("new"), later = QStringLiteral("later");
        const QList<QByteArray> laterOut{newOf(f.out, cut)[0], newOf(f.out, later)[1]};
        QVERIFY(contentOf(f.out) != laterOut);
        if (writer == u"moved") {
            // The medium's folder, of the same name, elsewhere; its first
            // mount folder left empty; the later run settles the cut set's
            // files there by its marker before it writes.
            const QString elsewhere = f.root.filePath(QStringLiteral("elsewhere/out"));
            QVERIFY(QDir().mkpath(QFileInfo(elsewhere).path()));
            QVERIFY(QDir().rename(f.out, elsewhere) && QDir().mkpath(f.out));
            const ChildRun run = runUnderKillPoint(kDriver, {f.work, elsewhere, later, cut});
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
            QCOMPARE(leftovers(elsewhere), QStringList());
            QVERIFY(QDir(f.out).removeRecursively() && QDir().rename(elsewhere, f.out));
        } else if (writer == u"other") {
            const QString otherWork = f.root.filePath(QStringLiteral("otherwork"));
            QVERIFY(QDir().mkpath(otherWork));
            const ChildRun run = runUnderKillPoint(kDriver, {otherWork, f.out, later, cut});
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        } else {
            // Each file written anew under its name, as every release does.
            for (int i = 0; i < kNames.size(); ++i) {
                QVERIFY(QFile::remove(QDir(f.out).filePath(kNames[i])));
                writeFile(QDir(f.out).filePath(kNames[i]), laterOut[i]);
            }
        }
        QCOMPARE(contentOf(f.out), laterOut);
        QVERIFY(recoverSets(f.work).isEmpty());
        QCOMPARE(contentOf(f.out), laterOut);
        QCOMPARE(leftovers(f.out), QStringList());
        QCOMPARE(journals(f.work), QStringList());
        if (writer == u"moved")
            QCOMPARE(contentOf(f.work), (QList<QByteArray>{newOf(f.work, cut)[0], newOf(f.work, later)[1]}));
        else // the cut set was not delivered: its working folder holds the earlier files
            QCOMPARE(contentOf(f.work), earlierOf(f.work));
    }

    // A working folder copied (or moved aside and back) with the journal of
    // a set cut between its names: the copy's settle ends the set; the
    // journal of the other copy, which finds the output folder without the
    // set's marker but holding one run's files and nothing else of the set,
    // ends too rather than wait for that folder at every start.
    void copiedWorkingFolderSettlesOnce()
    {
        PlainFolders f;
        QVERIFY(!killBetweenTheNames(f).isEmpty());
        const QString copy = f.root.filePath(QStringLiteral("copy"));
        QVERIFY(QDir().mkpath(copy));
        for (const QString &name : entries(f.work))
            QVERIFY(QFile::copy(QDir(f.work).filePath(name), QDir(copy).filePath(name)));
        QVERIFY(recoverSets(copy).isEmpty());
        const QList<QByteArray> out = contentOf(f.out);
        QVERIFY(out == newOf(f.out, QStringLiteral("new")) || out == earlierOf(f.out));
        QCOMPARE(leftovers(f.out), QStringList());
        QVERIFY(recoverSets(f.work).isEmpty());
        QCOMPARE(journals(f.work), QStringList());
        QCOMPARE(leftovers(f.work), QStringList());
        QCOMPARE(contentOf(f.out), out);
        QCOMPARE(contentOf(f.work), out == earlierOf(f.out) ? earlierOf(f.work) : newOf(f.work, QStringLiteral("new")));
    }

    // A set's state is in its journal alone: killed at every point of a
    // run (the first one; one over a set cut between its names, which it
    // settles first; one into another folder while the cut set's output
    // folder is away, whose working-folder part it takes over and whose
    // other part it makes again), the working folder holds its
    // journals and nothing beside them, the other folders the markers only,
    // and every note the runs made is an entry of a journal. With the folder
    // back, the settle leaves no journal nor marker.
    void cutAtEveryStateLeavesOnlyTheJournal_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("a first run") << "none" << QStringList{"names", "done"};
        QTest::newRow("over a cut set") << "cut" << QStringList{"names", "done"};
        QTest::newRow("elsewhere, the cut set's folder away") << "away" << QStringList{"names", "done", "taken", "again"};
    }
    void cutAtEveryStateLeavesOnlyTheJournal()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, notes);
        PlainFolders f;
        const QString away = f.root.filePath(QStringLiteral("away")), other = f.root.filePath(QStringLiteral("other"));
        const auto putBack = [&] {
            if (QFileInfo::exists(away)) {
                QDir(f.out).removeRecursively();
                QVERIFY(QDir().rename(away, f.out));
            }
        };
        const auto setUp = [&]() -> QStringList {
            putBack();
            QDir(other).removeRecursively();
            QDir().mkpath(other);
            prepare(f.work);
            prepare(f.out);
            if (before == u"none")
                return {f.work, f.out, QStringLiteral("new")};
            if (killBetweenTheNames(f).isEmpty())
                return {};
            if (before == u"cut")
                return {f.work, f.out, QStringLiteral("later")};
            QDir().rename(f.out, away);
            return {f.work, other, QStringLiteral("later")};
        };
        QStringList args = setUp();
        QVERIFY(!args.isEmpty());
        const ChildRun whole = runUnderKillPoint(kDriver, args);
        QVERIFY2(whole.exitCode == 0, qPrintable(whole.output));
        QSet<QByteArray> seen;
        for (qint64 n = 1; n <= whole.points; ++n) {
            const QString where = QStringLiteral("kill point %1 of %2").arg(n).arg(whole.points);
            args = setUp();
            QVERIFY2(!args.isEmpty(), qPrintable(where));
            QVERIFY2(runUnderKillPoint(kDriver, args, {n}).killed, qPrintable(where));
            for (const QString &folder : {f.work, f.out, away, other})
                QVERIFY2(noteFilesIn(folder).isEmpty(), qPrintable(where + u' ' + noteFilesIn(folder).join(u' ')));
            seen += notesOfJournals(f.work);
            putBack();
            // Temporary files of a run cut before its journal go at the next
            // write of their files.
            QVERIFY2(recoverSets(f.work).isEmpty(), qPrintable(where));
            for (const QString &folder : {f.work, f.out, other})
                QVERIFY2(ofASet(folder).isEmpty(), qPrintable(where + u' ' + ofASet(folder).join(u' ')));
        }
        for (const QString &kind : notes)
            QVERIFY2(seen.contains(kind.toLatin1()), qPrintable(kind));
    }

    // A journal the release before left, plain text with its notes as files
    // beside it, is still settled by its notes: names being given (the
    // names finished or undone), a part taken over by a later set (that
    // folder left as it is), the names settled; and a later set that takes
    // it over turns it into a log, leaving no note file.
    void journalWithNoteFilesIsStillSettled_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("names") << "names";
        QTest::newRow("names, the output folder taken") << "taken";
        QTest::newRow("done") << "done";
        QTest::newRow("names, then a later set") << "later";
    }
    void journalWithNoteFilesIsStillSettled()
    {
        QFETCH(QString, state);
        PlainFolders f;
        QString journal;
        if (state == u"done") {
            // Killed once every name is given, the earlier files gone.
            const ChildRun whole = runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("probe")});
            for (qint64 n = commitPoints(whole.names).first; n <= whole.points && journal.isEmpty(); ++n) {
                prepare(f.work);
                prepare(f.out);
                QVERIFY(runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("new")}, {n}).killed);
                for (const QString &j : journals(f.work)) {
                    const auto log = lum::files::readLog(QDir(f.work).filePath(j));
                    if (log && log->size() > 1 && log->last().kind == "done")
                        journal = QDir(f.work).filePath(j);
                }
            }
        } else {
            journal = killBetweenTheNames(f);
        }
        QVERIFY(!journal.isEmpty());
        const std::optional<QList<lum::files::LogEntry>> log = lum::files::readLog(journal);
        QVERIFY(log && log->size() >= 2);
        writeFile(journal, log->first().payload);
        writeFile(journal + (state == u"done" ? QStringLiteral(".done") : QStringLiteral(".names")), {});
        const QList<QByteArray> later = newOf(f.out, QStringLiteral("later"));
        if (state == u"taken") {
            // What a later set did there: the cut set's files there settled
            // and its marker gone, then its own files named.
            for (const QString &name : entries(f.out))
                if (name.contains(QStringLiteral(".lumaren-")))
                    QVERIFY(QFile::remove(QDir(f.out).filePath(name)));
            for (int i = 0; i < kNames.size(); ++i)
                writeFile(QDir(f.out).filePath(kNames[i]), later[i]);
            writeFile(journal + QStringLiteral(".taken-1"), {});
        }
        if (state == u"later") {
            const ChildRun run = runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("later"), QStringLiteral("new")});
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
            QCOMPARE(contentOf(f.out), (QList<QByteArray>{newOf(f.out, QStringLiteral("new"))[0], later[1]}));
        } else {
            QVERIFY(recoverSets(f.work).isEmpty());
        }
        QCOMPARE(journals(f.work), QStringList());
        QCOMPARE(leftovers(f.work), QStringList());
        QCOMPARE(leftovers(f.out), QStringList());
        if (state == u"taken") {
            // The working folder's part alone, whose every new file has its name.
            QCOMPARE(contentOf(f.work), newOf(f.work, QStringLiteral("new")));
            QCOMPARE(contentOf(f.out), later);
        } else if (state != u"later") {
            const bool isNew = contentOf(f.work) == newOf(f.work, QStringLiteral("new"));
            QVERIFY(isNew || contentOf(f.work) == earlierOf(f.work));
            QCOMPARE(contentOf(f.out), isNew ? newOf(f.out, QStringLiteral("new")) : earlierOf(f.out));
        }
    }

    // Without hard links the earlier files are renamed aside; when a new
    // file's name is refused and so is the way back, the earlier file stays
    // under its kept name, which the failure gives; the other earlier files
    // are back under their names and no new file has one.
    // A large earlier file is read and summed while the set's new file is
    // written. The set's entry holds the sum of what the file holds as the
    // names are given, whatever befell it after it was read: rewritten in
    // place with its time put back, another file of the same size and time
    // put in its place, removed; on a FAT medium (times to two seconds, no
    // change time) rewritten in place within the same two seconds.
    void earlierFileChangedAfterItWasRead_data()
    {
        QTest::addColumn<bool>("onFat");
        QTest::addColumn<QString>("change");
        QTest::newRow("folder, unchanged") << false << "none";
        QTest::newRow("folder, rewritten in place, its time put back") << false << "in place, time back";
        QTest::newRow("folder, another file put in its place") << false << "renamed over";
        QTest::newRow("folder, removed") << false << "removed";
        QTest::newRow("FAT, unchanged") << true << "none";
        QTest::newRow("FAT, rewritten in place") << true << "in place";
    }
    void earlierFileChangedAfterItWasRead()
    {
        QFETCH(bool, onFat);
        QFETCH(QString, change);
        QTemporaryDir root;
        const QString work = root.filePath(QStringLiteral("work"));
        QString out = root.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(work) && QDir().mkpath(out));
        std::unique_ptr<RemovableMedium> medium;
        if (onFat) {
            REQUIRE_PEER(RemovableMedium::available(RemovableMedium::Fat),
                         "FUSE and the FAT tools (scripts/install-deps.sh) are needed");
            out = root.filePath(QStringLiteral("medium"));
            medium = std::make_unique<RemovableMedium>(RemovableMedium::Fat, root.filePath(QStringLiteral("medium.img")), out);
            REQUIRE_PEER(medium->ok(), "the medium cannot be mounted through FUSE here (needs root and /dev/fuse)");
        }
        const QString target = QDir(out).filePath(QStringLiteral("a.txt"));
        const qsizetype size = qsizetype(3) << 19; // a megabyte and a half
        const QByteArray earlier(size, 'e'), later(size, 'l');
        writeFile(target, earlier);
        struct stat was {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &was), 0);
        const QByteArray id = "00112233aabbccdd";
        const QString record = makeRunRecord(work, out, id);
        QVERIFY(!record.isEmpty());
        const int threads = threadCount();
        {
            lum::files::ReplacementSet set(work, {}, {}, lum::files::SettleFirst::Yes, id);
            lum::files::Replacement &file = set.add(target);
            const QByteArray bytes(2 * size, 'n');
            QVERIFY(file.write(bytes.constData(), bytes.size()));
            // The earlier file is read by now: its reader's thread is gone.
            QTRY_COMPARE(threadCount(), threads);
            const QByteArray path = QFile::encodeName(target);
            const struct timespec times[2] = {was.st_atim, was.st_mtim};
            if (change.startsWith(u"in place")) {
                QFile f(target);
                QVERIFY(f.open(QIODevice::ReadWrite) && f.write(later) == size);
                f.close();
                if (change.endsWith(u"time back"))
                    QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
            } else if (change == u"renamed over") {
                const QByteArray other = QFile::encodeName(QDir(out).filePath(QStringLiteral("other")));
                writeFile(QFile::decodeName(other), later);
                QCOMPARE(::utimensat(AT_FDCWD, other.constData(), times, 0), 0);
                QCOMPARE(::rename(other.constData(), path.constData()), 0);
            } else if (change == u"removed") {
                QVERIFY(QFile::remove(target));
            }
            QVERIFY(set.commit().ok());
            QCOMPARE(readAll(target), bytes);
        }
        const std::optional<QList<lum::files::LogEntry>> log = lum::files::readLog(record);
        QVERIFY(log && log->size() > 1 && log->at(1).kind == "set");
        // The set's fields: ... new size, new sum, earlier size, earlier sum.
        const QList<QByteArray> fields = log->at(1).payload.split('\0');
        const qsizetype at = fields.indexOf(QByteArray("a.txt"));
        QVERIFY(at > 0 && at + 5 < fields.size());
        const QByteArray expected = change == u"none" ? earlier : later;
        if (change == u"removed") {
            QCOMPARE(fields[at + 4], QByteArray());
            QCOMPARE(fields[at + 5], QByteArray());
        } else {
            QCOMPARE(fields[at + 4], QByteArray::number(size));
            QCOMPARE(fields[at + 5], QCryptographicHash::hash(expected, QCryptographicHash::Sha256).toHex());
        }
    }

    void refusedNamesKeepTheEarlierFile()
    {
        PlainFolders f;
        lum::test::KillPoint refused;
        refused.noHardLinks = true;
        refused.refuseRenameTo = QStringLiteral("a.txt");
        const ChildRun run = runUnderKillPoint(kDriver, {f.work, f.out, QStringLiteral("new")}, refused);
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.output.split(u'\n');
        QCOMPARE(lines.value(1), QDir(f.work).filePath(QStringLiteral("a.txt")));
        QStringList kept;
        for (const QString &folder : {f.work, f.out}) {
            const QList<QByteArray> earlier = earlierOf(folder);
            QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("b.txt"))), earlier[1]);
            QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("a.txt"))));
            const QStringList left = leftovers(folder);
            QCOMPARE(left.size(), 1);
            QVERIFY(left[0].startsWith(QStringLiteral("a.txt.lumaren-old-")));
            QCOMPARE(readAll(QDir(folder).filePath(left[0])), earlier[0]);
            kept << QFileInfo(QDir(folder).filePath(left[0])).canonicalFilePath();
        }
        // The failure names where they are.
        QCOMPARE(lines.mid(2, 2), kept);
    }
};

QTEST_MAIN(TestReplaceSet)
#include "tst_replaceset.moc"
