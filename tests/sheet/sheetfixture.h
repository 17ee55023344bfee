#pragma once

#include "data/database.h"
#include "sheet/sheetrecord.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Shared data of the sheet tests: a workstation "AB1" whose last identifier
// is AB10000041, a few code-table rows, and a complete valid sheet.
namespace lum::test::sheet {

inline const QString kAzonosito = QStringLiteral("AB10000042");
inline const QString kTaj = QStringLiteral("123456788"); // a valid TAJ

void sql(lum::data::DbFile file, const QString &statement, const QVariantList &values = {});
// The first row of a query as column name -> value (empty map when none).
QVariantMap sor(lum::data::DbFile file, const QString &statement, const QVariantList &values = {});
int darab(lum::data::DbFile file, const QString &table);

// Counters, workstation, institution, parameters and code tables.
void alapadatok();
// A complete sheet that passes the validation (its intervention line is not
// stored: call beavatkozas()).
lum::sheet::SheetRecord teljesLap();
void beavatkozas(const QString &azonosito = kAzonosito, const QString &kod = QStringLiteral("11042"));
// The patient of kTaj (ID 1) and the postcode of his address.
void paciens();
// The patient Kovács János (ID 1, TAJ kTaj, 1111 Budapest) and two stored
// sheets of his, lapA listed first by date (2026.12.01. and 2026.12.02.,
// unit 0100, doctor 12345), lapA with the intervention line 23456.
void betegKetLappal(const QString &lapA, const QString &lapB);
// The closing links' bookkeeping in lumdata.mdb as the previous version
// made it when it worked the folder out, statement by statement: the link
// table and its index, the table of closing sheets noted since and the
// three triggers that note them, and no mark of the rules it worked by.
// The links it worked out are the caller's to write.
void elozoVerzioKonyvelese();

} // namespace lum::test::sheet
