#pragma once

#include "data/database.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The tables this program keeps in lumdata.mdb beyond those of the program it
// replaces: ImportedFiles (the exchange files taken in, so that none is taken
// twice) and TappenzZaras (the sick-pay case each closing sheet closed). They
// are the folder's data as much as its sheets are, so a conversion whose
// source has them carries their rows as the source has them. The row counts
// of lum_rowcount are no such data: a converted file keeps its own, counted
// by its triggers as the rows are written.
namespace lum::exchange {

struct OwnTable {
    QString name;
    // The statements that make the table in a file that lacks it; none for
    // a table that the file's schema has.
    QStringList made;
};

// The program's own tables of lumdata.mdb (and of its template ld2.mdb).
const QList<OwnTable> &ownLumdataTables();
// The program's own tables of a database file: none for a file other than
// lumdata.mdb and ld2.mdb.
QList<OwnTable> ownTablesOf(data::DbFile file);

// The own table of that name (letter case aside), or nothing.
const OwnTable *findOwnTable(const QList<OwnTable> &tables, const QString &name);

// Makes the table in the connection's file where that lacks it. Throws
// data::DbError.
void makeOwnTable(QSqlDatabase db, const OwnTable &table);

} // namespace lum::exchange
