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
}

bool dbfWriterAvailable()
{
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
    request.close();
    QProcess p;
    p.start(kPython, {sourcePath(QStringLiteral("tests/exchange/make_dbf.py")), request.fileName()});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << "make_dbf.py failed:" << p.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace lum::test
