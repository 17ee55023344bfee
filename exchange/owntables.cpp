#include "exchange/owntables.h"

#include "sheet/sickpay.h"

namespace lum::exchange {

const QList<OwnTable> &ownLumdataTables()
{
    // ImportedFiles is in the schema of lumdata.mdb; the links are made by
    // the first save that closes a case.
    static const QList<OwnTable> tables{{QStringLiteral("ImportedFiles"), {}},
                                        {QStringLiteral("TappenzZaras"), sheet::zarasTablaUtasitasai()}};
    return tables;
}

QList<OwnTable> ownTablesOf(data::DbFile file)
{
    return file == data::DbFile::Lumdata || file == data::DbFile::Ld2 ? ownLumdataTables() : QList<OwnTable>{};
}

const OwnTable *findOwnTable(const QList<OwnTable> &tables, const QString &name)
{
    for (const OwnTable &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

void makeOwnTable(QSqlDatabase db, const OwnTable &table)
{
    for (const QString &statement : table.made)
        data::exec(db, statement);
}

} // namespace lum::exchange
