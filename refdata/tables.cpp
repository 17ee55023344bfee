/*
 * Lists the nineteen tables of the table browser and deletes their rows. A static list pairs each
 * index with its list entry, database file, table name, grid caption and edit rule. The index and
 * caption lookups return pointers into that list, which stay valid for the whole run. besideGrid
 * fills the label beside the grid for tables 0 and 16. deleteBrowsedRow removes a row in one
 * transaction: it refuses a patient who has a sheet, and it takes a sheet's dependent rows with it
 * after running a hook that the sheet window may register.
 */
#include "refdata/tables.h"

#include "data/sqlerror.h"

#include <QSqlQuery>

namespace lum::refdata {

using data::DbFile;

const QList<BrowsedTable> &browsedTables()
{
    // Built once on the first call. Each entry's number matches its position, which browsedTable
    // relies on when it indexes by position and deleteBrowsedRow relies on when it tests index 10,
    // so the order must not change.
    static const QList<BrowsedTable> tables = {
        {0, QStringLiteral("Beavatkozás kódszótár"), DbFile::Beav, QStringLiteral("BEAV"),
         QStringLiteral("Beavatkozás kódszótár"), EditRule::RefuseCodeList},
        {1, QStringLiteral("Együtt nem jelenthető beav. kódok"), DbFile::Beav, QStringLiteral("Kizarva"),
         QStringLiteral("Együtt nem jelenthető kódok"), EditRule::Nothing},
        {2, QStringLiteral("Kötelezően együtt jelentendő beav. kódok"), DbFile::Beav, QStringLiteral("Egyutt"),
         QStringLiteral("Kötelezően együtt jelentendő kódok"), EditRule::Nothing},
        {3, QStringLiteral("Diagnózisok"), DbFile::Diagnos, QStringLiteral("diagnos"),
         QStringLiteral("Diagnózis kódszótár"), EditRule::RefuseCodeList},
        {4, QStringLiteral("Irányítószám"), DbFile::Lummod, QStringLiteral("IRSZ"),
         QStringLiteral("Irányítószám kódszótár"), EditRule::Frame, EditFrame::Irsz},
        {5, QStringLiteral("Szakrendelők"), DbFile::Lummod, QStringLiteral("Szakrend"),
         QStringLiteral("Szakrendelő kódszótár"), EditRule::Frame, EditFrame::Szakrend},
        {6, QStringLiteral("Orvoskódok"), DbFile::Lummod, QStringLiteral("ORVOSOK"), QStringLiteral("Orvoskódok"),
         EditRule::Frame, EditFrame::Orvosok},
        {7, QStringLiteral("Állampolgár kódok"), DbFile::Lummod, QStringLiteral("ALLAMPOL"),
         QStringLiteral("Állampolgárság"), EditRule::Frame, EditFrame::Allampol},
        {8, QStringLiteral("Beküldők"), DbFile::Lummod, QStringLiteral("BEKULDO"), QStringLiteral("Beküldők"),
         EditRule::Frame, EditFrame::Bekuldo},
        {9, QStringLiteral("Funkcióbillentyűk"), DbFile::Lummod, QStringLiteral("Funkcio"),
         QStringLiteral("Funkcióbillentyűk"), EditRule::Frame, EditFrame::Funkcio},
        {10, QStringLiteral("Ambuláns adatlapok"), DbFile::Lumdata, QStringLiteral("BETEG"),
         QStringLiteral("Ambuláns adatlapok"), EditRule::RefuseSheets},
        {11, QStringLiteral("Végzett eü. szolgáltatások"), DbFile::Lumdata, QStringLiteral("EUSZOLG"),
         QStringLiteral("Végzett egészségügyi szolgáltatás"), EditRule::RefuseCodeList},
        {12, QStringLiteral("Táppénzes betegek"), DbFile::Lumdata, QStringLiteral("TAPPENZ"),
         QStringLiteral("Táppénzes betegek adatai"), EditRule::RefuseCodeList},
        {13, QStringLiteral("EU adatlapok"), DbFile::Lumdata, QStringLiteral("EU_ADATL"), QStringLiteral("Eu adatlapok"),
         EditRule::Nothing},
        {14, QStringLiteral("Páciensek"), DbFile::Lumdata, QStringLiteral("Paciensek"), QStringLiteral("Páciensek"),
         EditRule::Frame, EditFrame::Paciens},
        {15, QStringLiteral("Saját gyógyszerek"), DbFile::Lummod, QStringLiteral("Gyogyszer"),
         QStringLiteral("Saját gyógyszerek"), EditRule::Frame, EditFrame::Gyogyszer},
        {16, QStringLiteral("Hivatalos gyógyszertörzs"), DbFile::Gyogysz2, QStringLiteral("GYOGYSZ"),
         QStringLiteral("Hivatalos gyógyszer lista"), EditRule::Nothing},
        {17, QStringLiteral("Kiállitott receptek"), DbFile::Lumdata, QStringLiteral("Receptek"),
         QStringLiteral("Kiállított receptek"), EditRule::Nothing},
        {18, QStringLiteral("Ellenőrzött jogviszonyok"), DbFile::Biztell, QStringLiteral("Tranzakciok"),
         QStringLiteral("Ellenőrzött jogviszonyok"), EditRule::Nothing},
    };
    return tables;
}

const BrowsedTable *browsedTable(int index)
{
    const auto &tables = browsedTables();
    // Any index outside 0 to 18, such as -1 or 19, gives nullptr rather than an out-of-range
    // access.
    return index >= 0 && index < tables.size() ? &tables.at(index) : nullptr;
}

const BrowsedTable *browsedTableByCaption(const QString &caption)
{
    // The comparison is exact and case-sensitive, and the first matching caption in list order is
    // returned.
    for (const BrowsedTable &t : browsedTables())
        if (t.caption == caption)
            return &t;
    return nullptr;
}

QString refusalText(EditRule rule)
{
    // Frame and Nothing both fall to the default, so their empty text means "no refusal" to the
    // caller.
    switch (rule) {
    case EditRule::RefuseCodeList: return kKodszotarNemModosithato;
    case EditRule::RefuseSheets: return kNemModosithato;
    default: return QString();
    }
}

// The flag is cleared first, so every index other than 0 and 16 reports it as hidden with an empty
// text.
QString besideGrid(int index, bool *visible)
{
    *visible = false;
    // A missing first row shows the label without a value.
    auto first = [](DbFile file, const QString &sql) {
        // A DbError from scalar is not caught here and reaches the caller. A Null or missing value
        // becomes the empty text.
        const QVariant v = data::scalar(file, sql);
        return v.isNull() ? QString() : v.toString();
    };
    if (index == 0) {
        *visible = true;
        return first(DbFile::Beav, QStringLiteral(R"(SELECT "Kozlonyszam" FROM "KozlonySzam" ORDER BY rowid LIMIT 1)"));
    }
    if (index == 16) {
        *visible = true;
        return QStringLiteral("Frissítés dátuma: ")
            + first(DbFile::Gyogysz,
                    QStringLiteral(R"(SELECT "FrissitesDatuma" FROM "Frissites" ORDER BY rowid LIMIT 1)"));
    }
    return QString();
}

// A single function-local slot for the whole program: assigning to it replaces whatever was
// registered before.
std::function<void(qint64 rowId)> &beforeSheetDelete()
{
    static std::function<void(qint64)> step;
    return step;
}

Outcome deleteBrowsedRow(const BrowsedTable &table, qint64 rowId)
{
    // The table name comes from the fixed list and is double-quoted for the SQL text.
    const QString name = QLatin1Char('"') + table.recordSource + QLatin1Char('"');
    try {
        data::Transaction tx(table.file);
        // The patient's TAJ is looked up among the stored sheets. Example: TAJ "123" with a BETEG
        // row whose Szem_szam is "123" is refused, and because the return comes before the commit,
        // nothing is changed.
        if (table.frame == EditFrame::Paciens) {
            const QVariant taj = data::scalar(table.file, QStringLiteral(R"(SELECT "TAJ" FROM "Paciensek" WHERE rowid = ?)"), {rowId});
            if (data::hasRow(DbFile::Lumdata, QStringLiteral(R"(SELECT 1 FROM "BETEG" WHERE "Szem_szam" = ? LIMIT 1)"),
                             {taj.isNull() ? QString() : taj.toString()}))
                return Outcome::fail(kPaciensNemTorolheto, ui::Critical);
        }
        // Index 10 is BETEG. A hook that throws a DbError lands in the catch below, so the delete
        // is refused as a whole. A sheet whose Azonosito is Null loses only its own row.
        if (table.index == 10) {
            // A sheet's lines, sick-pay case and EU row go with it.
            const QVariant id = data::scalar(table.file, QStringLiteral(R"(SELECT "Azonosito" FROM "BETEG" WHERE rowid = ?)"), {rowId});
            if (!id.isNull()) {
                // A closing sheet whose link is still to be worked out gets
                // it now, while the sheet is there to tell it.
                if (const auto &elotte = beforeSheetDelete())
                    elotte(rowId);
                // The dependent rows go before the sheet itself, in the same transaction.
                data::exec(table.file, QStringLiteral(R"(DELETE FROM "EUSZOLG" WHERE "Azonosito" = ?)"), {id});
                data::exec(table.file, QStringLiteral(R"(DELETE FROM "TAPPENZ" WHERE "TAZON" = ?)"), {id});
                data::exec(table.file, QStringLiteral(R"(DELETE FROM "EU_ADATL" WHERE "EU_AZON" = ?)"), {id});
                // Its prescriptions too: none may be left naming a sheet that is gone.
                data::exec(table.file, QStringLiteral(R"(DELETE FROM "Receptek" WHERE "AAzonosito" = ?)"), {id});
                // Its link to the sick-pay case it closed stays: that case
                // was closed by this sheet, and no closing sheet stored later
                // without a link may be taken for its closing. The closings of
                // the case it opened stay too, so that those sheets are never
                // taken for the closing of another case.
            }
        }
        // Zero affected rows means the row was already gone; the throw reports this instead of a
        // success.
        QSqlQuery q = data::exec(table.file, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(name), {rowId});
        if (q.numRowsAffected() != 1)
            throw data::DbError(QStringLiteral("A törlendő sor már nincs meg."));
        tx.commit();
    } catch (const data::DbError &e) {
        // Reached for any DbError, whether from a statement here or from the hook; the commit was
        // skipped.
        return Outcome::fail(QStringLiteral("A törlés nem sikerült!\r\n") + data::userReason(e), ui::Critical);
    }
    return {};
}

} // namespace lum::refdata
