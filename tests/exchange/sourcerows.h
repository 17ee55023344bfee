#pragma once

#include "exchange/sourcedb.h"

#include <QList>
#include <QVariantList>

namespace lum::test {

// Every row a table of a source gives, in its order.
inline QList<QVariantList> allRows(const exchange::SourceDb &source, const QString &table)
{
    QList<QVariantList> rows;
    source.readRows(table, [&](const QVariantList &row) {
        rows << row;
        return true;
    });
    return rows;
}

} // namespace lum::test
