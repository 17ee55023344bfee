#pragma once

#include "data/database.h"

#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

namespace lum::test {

// A fresh working folder in a temporary directory, made the program's working
// folder for as long as the object lives. By default every supplied database
// file is created empty with its schema; withSample also loads the sample data.
class WorkFolder {
public:
    enum Content { Empty, Schema, Sample };
    explicit WorkFolder(Content content = Schema);
    ~WorkFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Empties every table of the given database files of the working folder; the
// schema stays. One transaction per file.
void emptyEveryTable(std::initializer_list<data::DbFile> files);

// The project's source folder (fixtures, golden files).
QString sourcePath(const QString &relative);

} // namespace lum::test
