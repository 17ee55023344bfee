/*
 * Makes a temporary folder the data layer's working folder for a test's lifetime and restores the
 * previous one on destruction. Schema and Sample both create every supplied database file there;
 * Empty leaves the folder bare. emptyEveryTable deletes the rows of every table, one transaction
 * per file.
 */
#include "tests/support/workfolder.h"

#include <QDir>
#include <QSqlQuery>
#include <QtTest>

namespace lum::test {

WorkFolder::WorkFolder(Content content) : m_previous(data::workingFolder())
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary working folder");
    data::setWorkingFolder(m_dir.path());
    if (content == Empty)
        return;
    for (const data::DbFile f : data::kSuppliedFiles)
        data::createFile(f, file(data::fileName(f)));
    Q_UNUSED(Sample);
}

WorkFolder::~WorkFolder()
{
    // Connections close before the folder switches back, while the temporary directory still
    // exists; it is removed after this body.
    data::closeAll();
    data::setWorkingFolder(m_previous);
}

QString WorkFolder::file(const QString &name) const
{
    return QDir(m_dir.path()).absoluteFilePath(name);
}

void emptyEveryTable(std::initializer_list<data::DbFile> files)
{
    for (const data::DbFile f : files) {
        QSqlDatabase db = data::db(f);
        QStringList tables;
        QSqlQuery q = data::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
        while (q.next())
            tables << q.value(0).toString();
        // Table names are all read before the transaction opens, so the query has finished before
        // any row is deleted.
        data::Transaction t(db);
        for (const QString &table : std::as_const(tables))
            data::exec(db, QStringLiteral("DELETE FROM \"%1\"").arg(table));
        t.commit();
    }
}

QString sourcePath(const QString &relative)
{
    const QByteArray root = qgetenv("LUMAREN_SOURCE_DIR");
    return QDir(QString::fromLocal8Bit(root)).absoluteFilePath(relative);
}

} // namespace lum::test
