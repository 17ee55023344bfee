#include "data/workfolder.h"
#include "data/database.h"
#include "platform/profilefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace lum::data {

QString initWorkingFolder(const QString &folder, bool sample)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    for (const DbFile f : kSuppliedFiles)
        if (QFileInfo::exists(dir.absoluteFilePath(fileName(f))))
            return QStringLiteral("%1 already holds %2; nothing was changed").arg(folder, fileName(f));
    try {
        for (const DbFile f : kSuppliedFiles)
            createFile(f, dir.absoluteFilePath(fileName(f)));
        if (sample) {
            loadSampleData(folder);
            // The sample workstation proposes kind "A" for new intervention lines.
            if (!lum::profile::writeSection(dir.absoluteFilePath(QStringLiteral("setup.ini")), QStringLiteral("ADATLAP_DEF"),
                                            {{QStringLiteral("BEAV_TIP"), QStringLiteral("A")},
                                             {QStringLiteral("FT_EL"), QStringLiteral("0")}}))
                return QStringLiteral("cannot write setup.ini in %1").arg(folder);
        }
    } catch (const DbError &e) {
        return e.message;
    }
    return {};
}

void loadSampleData(const QString &folder)
{
    QFile f(QStringLiteral(":/lumaren/sample/sample.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("the sample data set is missing"));
    const QString text = QString::fromUtf8(f.readAll());

    // The script is split by "-- @file NAME" lines; each part goes into that file.
    QString current;
    QString statements;
    const QString marker = QStringLiteral("-- @file ");
    auto flush = [&] {
        if (current.isEmpty() || statements.trimmed().isEmpty())
            return;
        const QString name = QStringLiteral("lum-sample:") + current;
        {
            QSqlDatabase database = openPath(QDir(folder).absoluteFilePath(current), name);
            Transaction tx(database);
            execScript(database, statements);
            tx.commit();
        }
        closePath(name);
        statements.clear();
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(marker)) {
            flush();
            current = line.mid(marker.size()).trimmed();
        } else {
            statements += line + QLatin1Char('\n');
        }
    }
    flush();
}

} // namespace lum::data
