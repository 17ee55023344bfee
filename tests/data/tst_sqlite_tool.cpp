// The database files stay readable by the standard sqlite3 tool: with our
// collation loaded as an extension, every file of a demo working folder passes
// the tool's integrity check, and the tool orders and folds texts as the
// program does.
#include "data/collation.h"
#include "data/database.h"
#include "data/workfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace lum::data;

namespace {

// Both paths are fixed at build time through these macros.
const QString kTool = QStringLiteral(LUMAREN_SQLITE3_TOOL);
const QString kExtension = QStringLiteral(LUMAREN_HU_EXTENSION);

// Result of one tool run; exitCode stays -1 when the process did not finish.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the sqlite3 tool on a file; with the extension loaded first unless told otherwise.
ToolRun sqlite3Tool(const QString &file, const QString &sql, bool loadExtension = true)
{
    // -batch runs without prompts and -bail stops at the first error, so a failing statement shows
    // up as a non-zero exit code.
    QStringList args{QStringLiteral("-batch"), QStringLiteral("-bail")};
    // -cmd runs the .load before the SQL, so the HU collation and HUFOLD exist by the time the
    // statement runs.
    if (loadExtension)
        args << QStringLiteral("-cmd") << QStringLiteral(".load '%1'").arg(kExtension);
    args << file << sql;
    QProcess p;
    p.start(kTool, args);
    ToolRun run;
    // Gives up after 60 s, or at once if the process never started, and returns exitCode -1 in
    // both cases.
    if (!p.waitForFinished(60000))
        return run;
    run.exitCode = p.exitCode();
    // Output is trimmed so that a one-line result such as ok or 2 compares directly.
    run.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    run.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return run;
}

} // namespace

class TestSqliteTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Stops the whole run at once if the tool or the extension is absent, so the tests do not
        // each fail separately.
        QVERIFY2(QFileInfo(kTool).isExecutable(),
                 qPrintable(QStringLiteral("the sqlite3 tool is missing (%1); scripts/install-deps.sh installs it")
                                .arg(kTool)));
        QVERIFY2(QFileInfo::exists(kExtension), qPrintable(kExtension));
    }
    // Closes the program's connections after each test so that none outlives its temporary folder.
    void cleanup() { closeAll(); }

    // Writes names with letters outside ASCII through the program, then runs the tool's integrity
    // check on every supplied file, both with and without the extension.
    void demoFolderPassesTheIntegrityCheck()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("demo"));
        QCOMPARE(initWorkingFolder(folder, true), QString());
        // Texts beyond ASCII in HU indexes, written by the program.
        setWorkingFolder(folder);
        const char *names[] = {"Őri Ödön", "őri ödön", "Orsós Ábel", "ÁRVÍZ Éva", "Zoltán", "Kovács", "KOVACS",
                               "Ülkei Űrsula", "\xF0\x9F\x98\x80 Emoji", "Müller Ä"};
        int id = 100; // past the sample patients
        // A braced list is evaluated left to right, so the TAJ is built from the already
        // incremented id. The first row gets ID 100 and TAJ 000000101.
        for (const char *name : names)
            exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, TAJ, Neve) VALUES (?, ?, ?)"),
                 {id++, QStringLiteral("%1").arg(id, 9, 10, QLatin1Char('0')), QString::fromUtf8(name)});
        // Closes the program's connections so the tool reads the file with every insert in place.
        closeAll();

        int checked = 0;
        for (const DbFile f : kSuppliedFiles) {
            const QString path = QDir(folder).filePath(fileName(f));
            const ToolRun run = sqlite3Tool(path, QStringLiteral("PRAGMA integrity_check;"));
            QVERIFY2(run.exitCode == 0 && run.out == QStringLiteral("ok"),
                     qPrintable(QStringLiteral("%1: %2 %3").arg(fileName(f), run.out, run.err)));
            ++checked;
        }
        // Confirms that the loop reached every supplied file.
        QCOMPARE(checked, int(std::size(kSuppliedFiles)));

        // Without the extension the tool cannot check an index on a HU column.
        const ToolRun bare =
            sqlite3Tool(QDir(folder).filePath(fileName(DbFile::Lumdata)), QStringLiteral("PRAGMA integrity_check;"),
                        false);
        QVERIFY2(bare.err.contains(QStringLiteral("no such collation sequence: HU")), qPrintable(bare.err));
    }

    // Inserts accented, mixed-case and non-letter names through the program, records its order and
    // folded forms, then asks the tool for the same results on the closed file.
    void toolOrdersAndFoldsAsTheProgram()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("demo"));
        QCOMPARE(initWorkingFolder(folder, false), QString());
        setWorkingFolder(folder);
        const char *names[] = {"zoltán", "Ábel", "abc", "ÁBEL", "Öröm", "Ödön", "Orsós", "Őri", "ő", "ä", "9",
                               "_x", "Kis", "kiss", "Kovács", "Kovacs"};
        int id = 1;
        for (const char *name : names)
            exec(DbFile::Lumdata, QStringLiteral("INSERT INTO Paciensek (ID, Neve) VALUES (?, ?)"),
                 {id++, QString::fromUtf8(name)});
        // ID breaks ties between names the collation treats as equal, so the program and the tool
        // list them in the same order.
        const QString order = QStringLiteral("SELECT Neve FROM Paciensek ORDER BY Neve, ID");
        const QString folds = QStringLiteral("SELECT HUFOLD(Neve) FROM Paciensek ORDER BY ID");
        QStringList programOrder, programFolds;
        for (QSqlQuery q = exec(DbFile::Lumdata, order); q.next();)
            programOrder << q.value(0).toString();
        for (QSqlQuery q = exec(DbFile::Lumdata, folds); q.next();)
            programFolds << q.value(0).toString();
        closeAll();

        const QString path = QDir(folder).filePath(fileName(DbFile::Lumdata));
        const ToolRun toolOrder = sqlite3Tool(path, order);
        QCOMPARE(toolOrder.exitCode, 0);
        QCOMPARE(toolOrder.out.split(QLatin1Char('\n')), programOrder);
        const ToolRun toolFolds = sqlite3Tool(path, folds);
        QCOMPARE(toolFolds.out.split(QLatin1Char('\n')), programFolds);
        // Both Ábel and ÁBEL equal ábel under the column's comparison. In the next check, BE
        // occurs only in those same two names, so the clause built by containsClause must return
        // IDs 2 and 4.
        QCOMPARE(sqlite3Tool(path, QStringLiteral("SELECT count(*) FROM Paciensek WHERE Neve = 'ábel'")).out,
                 QStringLiteral("2"));
        // The searches' test too, as the program's narrowing writes it.
        QCOMPARE(sqlite3Tool(path, QStringLiteral("SELECT group_concat(ID) FROM Paciensek WHERE %1")
                                       .arg(containsClause(QStringLiteral("Neve"), QStringLiteral("'BE'"))))
                     .out,
                 QStringLiteral("2,4"));
    }
};

QTEST_GUILESS_MAIN(TestSqliteTool)
#include "tst_sqlite_tool.moc"
