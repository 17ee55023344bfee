/*
 * Builds dBASE test tables as JSON descriptions and has a Python script write them as files.
 * `betegRow` puts a name-keyed map into the order of `kBetegFields`, so that `betegTable`'s
 * records line up with its field list. `dbfTable` wraps a table's name, field list, cp852 code
 * page, records and deleted indexes into one object. `writeDbf` saves the tables as a JSON request
 * in a temporary file and runs make_dbf.py on it.
 */
#include "dbffixture.h"

#include "tests/support/workfolder.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QtTest>

namespace lum::test {
namespace {
const QString kPython = QStringLiteral("/usr/bin/python3");

// The DOS sheet table, field by field.
const QStringList kBetegFields = {
    "AZONOSITO C(10)", "SZEM_SZAM C(12)", "AZTIP C(1)",     "NEM C(1)",         "SZUL C(10)",      "BETEG_NEVE C(30)",
    "IR_SZAM C(4)",    "CITY C(30)",      "UTCA C(40)",     "ANYJA_NEVE C(30)", "LEANYKORI C(30)", "ALLAMPOL C(3)",
    "SZAKREND C(9)",   "IGENYLO C(9)",    "ORVKOD C(5)",    "NAPLO N(6,0)",     "TERITES C(2)",    "DIAG1 C(6)",
    "DIAG2 C(5)",      "DIAG3 C(5)",      "DIAG4 C(5)",     "DIAG5 C(5)",       "F_DATUM C(11)",   "F_IDO C(5)",
    "FLOPPY N(1,0)",   "FLOPPY2 N(1,0)",  "TIPUS C(2)",     "ELL_TIP C(1)",     "BALESET1 C(1)",   "BALESET2 C(1)",
    "TOVA C(1)",       "LABOR C(1)",      "RTG C(1)",       "CTMR C(1)",        "FIZIO C(1)",      "K_KEP C(1)",
    "UTKLTG C(1)",     "RECEPT C(2)",     "GYOGYSEG C(50)", "GYOGYFURD C(2)",   "FELH1 C(35)",     "FELH2 C(35)",
    "FELH3 C(35)",     "FELH4 C(35)",     "FELH5 C(35)",    "JAV C(1)",         "ER_AZON C(9)",    "ENAPLO C(8)",
    "EDATUM C(11)",    "T_DATUM C(11)",   "T_IDO C(5)",     "BEUT_BNO C(5)",    "SZABAD M",        "EU_LAP C(1)",
};

QJsonArray betegRow(const QVariantMap &values)
{
    QJsonArray row;
    for (const QString &f : kBetegFields) {
        // The name is the text before the first space, e.g. "NAPLO N(6,0)" gives "NAPLO".
        const QString name = f.section(QLatin1Char(' '), 0, 0);
        // A field absent from the map gives an invalid QVariant, which becomes JSON null, the
        // writer's blank.
        row << QJsonValue::fromVariant(values.value(name));
    }
    return row;
}
} // namespace

bool dbfWriterAvailable()
{
    // The static local runs the probe once per process; later calls return the cached result.
    static const bool available = [] {
        QProcess p;
        p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import dbf")});
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }();
    return available;
}

QJsonObject dbfTable(const QString &name, const QString &fields, const QList<QJsonArray> &records,
                     const QJsonArray &deleted)
{
    QJsonArray rows;
    for (const QJsonArray &r : records)
        rows << r;
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("fields"), fields},
                       {QStringLiteral("codepage"), QStringLiteral("cp852")},
                       {QStringLiteral("records"), rows},
                       {QStringLiteral("deleted"), deleted}};
}

bool writeDbf(const QString &folder, const QJsonArray &tables)
{
    QTemporaryFile request;
    if (!request.open())
        return false;
    request.write(
        QJsonDocument(QJsonObject{{QStringLiteral("folder"), folder}, {QStringLiteral("tables"), tables}}).toJson());
    // Closing flushes the JSON so the script reads it whole; the file itself stays until `request`
    // is destroyed at return.
    request.close();
    QProcess p;
    p.start(kPython, {sourcePath(QStringLiteral("tests/exchange/make_dbf.py")), request.fileName()});
    // On a timeout after 60 s or a nonzero exit code, the script's stderr is logged.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << "make_dbf.py failed:" << p.readAllStandardError();
        return false;
    }
    return true;
}

// A valid TAJ from its first eight digits: the ninth is the check digit.
QString validTaj(const QString &eight)
{
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += eight.at(i).digitValue() * (i % 2 == 0 ? 3 : 7);
    return eight + QString::number(sum % 10);
}

QJsonObject betegTable(const QList<QVariantMap> &rows)
{
    QList<QJsonArray> records;
    for (const QVariantMap &r : rows)
        records << betegRow(r);
    // The "; " separator matches the writer's field list format.
    return dbfTable(QStringLiteral("BETEG"), kBetegFields.join(QStringLiteral("; ")), records);
}

QVariantMap dosSheet(const QString &id, const QString &taj, const QString &name)
{
    // Fields not set here become null through `betegRow`.
    return {{"AZONOSITO", id},
            {"SZEM_SZAM", taj},
            {"BETEG_NEVE", name},
            {"SZAKREND", "1100"},
            {"ORVKOD", "12345"},
            {"NAPLO", 7},
            {"F_DATUM", "2004.01.05."},
            {"F_IDO", "10:30"},
            {"SZUL", "1960.02.03"},
            {"NEM", "1"},
            {"AZTIP", "1"}};
}

} // namespace lum::test
