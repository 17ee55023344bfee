// Preparing a working folder: a folder missing some databases is completed,
// a complete one is left alone, and no file the folder holds is ever touched.
#include "data/database.h"
#include "data/workfolder.h"
#include "platform/profilefile.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace lum::data;

namespace {

auto &readBytes = lum::test::readFile;

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, readBytes(QDir(folder).filePath(name)));
    return files;
}

qlonglong count(const QString &path, const QString &table)
{
    const QString name = QStringLiteral("tst-count:") + path;
    qlonglong n = -1;
    {
        QSqlDatabase database = openPath(path, name);
        QSqlQuery q(database);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)) && q.next())
            n = q.value(0).toLongLong();
    }
    closePath(name);
    return n;
}

QStringList allNames()
{
    QStringList names;
    for (const DbFile f : kSuppliedFiles)
        names.append(fileName(f));
    return names;
}

} // namespace

class TestWorkFolder : public QObject {
    Q_OBJECT
private slots:
    void interruptedRunIsCompletedAndCompleteFolderLeftAlone_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::newRow("empty databases") << false;
        QTest::newRow("sample data") << true;
    }
    void interruptedRunIsCompletedAndCompleteFolderLeftAlone()
    {
        QFETCH(bool, sample);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("uj"));
        QStringList created;
        QCOMPARE(initWorkingFolder(folder, sample, &created), QString());
        QCOMPARE(created, allNames());

        // What an interrupted run leaves: some databases missing, one half
        // made under its temporary name; the user's own settings and data.
        const QDir d(folder);
        const QStringList lost = {fileName(DbFile::Beav), fileName(DbFile::Gyogysz2), fileName(DbFile::Ld2)};
        for (const QString &name : lost)
            QVERIFY(QFile::remove(d.filePath(name)));
        QFile half(d.filePath(fileName(DbFile::Beav) + QStringLiteral(".lumaren-init")));
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write("SQLite format 3");
        half.close();
        QVERIFY(lum::profile::writeSection(d.filePath(QStringLiteral("setup.ini")), QStringLiteral("ADATLAP_DEF"),
                                           {{QStringLiteral("BEAV_TIP"), QStringLiteral("V")}}));
        {
            const QString name = QStringLiteral("tst-own");
            QSqlDatabase database = openPath(d.filePath(fileName(DbFile::Lummod)), name);
            QSqlQuery q(database);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO \"ORVOSOK\" (\"ORVKOD\") VALUES ('99999')")));
            database = QSqlDatabase();
            closePath(name);
        }
        QMap<QString, QByteArray> before = snapshot(folder);
        before.remove(fileName(DbFile::Beav) + QStringLiteral(".lumaren-init"));

        QCOMPARE(initWorkingFolder(folder, sample, &created), QString());
        QCOMPARE(created, lost);
        const QMap<QString, QByteArray> after = snapshot(folder);
        // Every file the folder held is byte for byte what it was; the
        // temporary file is gone; the missing databases are there, with
        // their schema (and the sample's rows with the sample).
        for (auto it = before.begin(); it != before.end(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
        QStringList names = before.keys() + lost;
        names.sort();
        QCOMPARE(QStringList(after.keys()), names);
        const qlonglong kinds = count(d.filePath(fileName(DbFile::Beav)), QStringLiteral("BEAV"));
        QVERIFY(sample ? kinds > 0 : kinds == 0);
        QCOMPARE(lum::profile::readString(d.filePath(QStringLiteral("setup.ini")), QStringLiteral("ADATLAP_DEF"),
                                          QStringLiteral("BEAV_TIP")),
                 QStringLiteral("V"));

        // A complete folder: nothing is made and nothing changes.
        QCOMPARE(initWorkingFolder(folder, sample, &created), QString());
        QVERIFY(created.isEmpty());
        QCOMPARE(snapshot(folder), after);
    }

    // The databases made will hold patient data: readable by their owner
    // only. A database the folder already had keeps its mode.
    void databasesAreReadableByTheirOwnerOnly()
    {
        const auto mode = [](const QString &path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        QTemporaryDir dir;
        QCOMPARE(initWorkingFolder(dir.path(), true), QString());
        for (const QString &name : allNames())
            QVERIFY2(mode(dir.filePath(name)) == 0600, qPrintable(name));
        const QString kept = dir.filePath(fileName(DbFile::Lummod));
        const QString made = dir.filePath(fileName(DbFile::Beav));
        QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0644) == 0);
        QVERIFY(QFile::remove(made));
        QCOMPARE(initWorkingFolder(dir.path(), false), QString());
        QCOMPARE(mode(kept), 0644);
        QCOMPARE(mode(made), 0600);
    }

    void sampleSettingsWrittenFirst()
    {
        QTemporaryDir dir;
        QStringList created;
        QCOMPARE(initWorkingFolder(dir.path(), true, &created), QString());
        QCOMPARE(lum::profile::readString(dir.filePath(QStringLiteral("setup.ini")), QStringLiteral("ADATLAP_DEF"),
                                          QStringLiteral("BEAV_TIP")),
                 QStringLiteral("A"));
        // A folder that cannot hold the files reports it.
        QFile file(dir.filePath(QStringLiteral("fajl")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!initWorkingFolder(dir.filePath(QStringLiteral("fajl/uj")), false, &created).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWorkFolder)
#include "tst_workfolder.moc"
