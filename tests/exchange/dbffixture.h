#pragma once

#include "tests/support/peers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// dBASE tables for the conversion tests, written by Debian's python3-dbf (an
// independent writer: the reader under test never writes a file).
namespace lum::test {

// True when /usr/bin/python3 can import dbf; the tests that need it skip otherwise.
bool dbfWriterAvailable();
// One table: name, the writer's field list ("NEV C(20); N N(5,0)"), records
// (arrays of values; {"date": "yyyy-mm-dd"} for a date, null for blank) and
// the indexes of records to mark deleted. Code page cp852.
QJsonObject dbfTable(const QString &name, const QString &fields, const QList<QJsonArray> &records,
                     const QJsonArray &deleted = {});
// Writes the tables into the folder; fails the calling test when the writer fails.
bool writeDbf(const QString &folder, const QJsonArray &tables);

// A valid TAJ from its first eight digits: the ninth is the check digit.
QString validTaj(const QString &eight);
// The DOS sheet table BETEG (with its memo SZABAD), rows given by field name.
QJsonObject betegTable(const QList<QVariantMap> &rows);
// A DOS sheet row with the usual values.
QVariantMap dosSheet(const QString &id, const QString &taj, const QString &name);

#define REQUIRE_DBF_WRITER()                                                                                           \
    do {                                                                                                               \
        REQUIRE_PEER(lum::test::dbfWriterAvailable(),                                                                  \
                     "Debian's python3-dbf is not installed: /usr/bin/python3 cannot import dbf "                      \
                     "(apt-get install python3-dbf, or run scripts/install-deps.sh)");                                 \
    } while (0)

} // namespace lum::test
