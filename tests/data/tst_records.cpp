// The record structs and the copying of rows between database files by
// position, as the exchange database and the conversions copy them.
#include "data/database.h"
#include "data/records.h"
#include "tests/support/workfolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace lum::data;

namespace {
// Ordinary tables of a database in name order; the NOT LIKE pattern leaves out SQLite's own
// sqlite_ tables, so only tables the schema declares are compared.
QStringList tableNames(QSqlDatabase database)
{
    QStringList out;
    QSqlQuery q = exec(database, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A column's name and declared type; columnsOf upper-cases the type so that markerFor's prefix
// tests need no case folding.
struct Column {
    QString name;
    QString type;
};
QList<Column> columnsOf(QSqlDatabase database, const QString &table)
{
    QList<Column> out;
    QSqlQuery q = exec(database, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString().toUpper()});
    return out;
}

// A value that tells the column apart from every other one of its table.
QVariant markerFor(const Column &c, int position)
{
    // For example, the column at position 3 gets "3".
    if (c.type.startsWith(QStringLiteral("TEXT"))) {
        // Fits the declared width, and differs per position.
        return QString::number(position % 10);
    }
    // A REAL column at position 2 gets 2.5; every other type, INTEGER or none, gets position + 1,
    // so the first column holds 1 rather than 0.
    if (c.type.startsWith(QStringLiteral("REAL")))
        return position + 0.5;
    return position + 1;
}
} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    // One marked row per table of the Osszedata file is written to the Lumdata file, read back
    // with SELECT * and inserted into Osszedata with positional VALUES; reading it back by column
    // name shows whether both files declare the columns in the same order.
    void rowsCopiedByPositionLandInTheirColumns()
    {
        lum::test::WorkFolder folder;
        QSqlDatabase source = db(DbFile::Lumdata);
        QSqlDatabase target = db(DbFile::Osszedata);
        const QStringList shared = tableNames(target);
        // At least eight tables are required, so an empty target cannot pass with no tables
        // checked.
        QVERIFY(shared.size() >= 8);
        for (const QString &table : shared) {
            const QList<Column> cols = columnsOf(source, table);
            QVERIFY2(!cols.isEmpty(), qPrintable(table + QStringLiteral(" is not in lumdata.mdb")));
            // Emptying the table first leaves exactly the marker row, the one read.next() finds.
            exec(source, QStringLiteral("DELETE FROM \"%1\"").arg(table));
            QVariantList values;
            QStringList marks;
            // The same placeholder list is used for the target insert, so the target table needs
            // the source's column count.
            for (int i = 0; i < cols.size(); ++i) {
                values << markerFor(cols[i], i);
                marks << QStringLiteral("?");
            }
            exec(source, QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(u',')), values);

            // copy by position: SELECT * on one side, INSERT ... VALUES on the other
            QSqlQuery read = exec(source, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
            QVERIFY(read.next());
            QVariantList row;
            for (int i = 0; i < read.record().count(); ++i)
                row << read.value(i);
            exec(target, QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(u',')), row);

            // every value found in the column of the same name
            QSqlQuery back = exec(target, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
            QVERIFY(back.next());
            for (int i = 0; i < cols.size(); ++i) {
                // Looked up by name, not by position, so a column declared elsewhere in the target
                // shows as a mismatch; values are compared as text, so 2.5 and "2.5" are equal.
                const QVariant got = back.record().value(cols[i].name);
                QVERIFY2(got.toString() == values[i].toString(),
                         qPrintable(QStringLiteral("%1.%2: %3 != %4")
                                        .arg(table, cols[i].name, got.toString(), values[i].toString())));
            }
        }
    }

    // A BETEG record goes through insert, selectOne and update, and fields left unset must come
    // back as NULL rather than as zero or empty text.
    void recordRoundTripKeepsNullsAndValues()
    {
        lum::test::WorkFolder folder;
        rec::BETEG sheet;
        sheet.Azonosito = QStringLiteral("A010000001");
        sheet.PaciensID = 7;
        sheet.Szakrend = QStringLiteral("120101001");
        sheet.F_datum = QStringLiteral("2026.12.14.");
        sheet.TerReszlDij = 1500.5;
        sheet.NOTE = QStringLiteral("Őszi vizsgálat");
        insert(sheet);

        // The key is asked for in lower case while the stored one is upper case, so this lookup
        // also checks that Azonosito matches regardless of letter case.
        const auto back = selectOne<rec::BETEG>(QStringLiteral("\"Azonosito\" = ?"), {QStringLiteral("a010000001")});
        QVERIFY(back);
        QCOMPARE(back->Azonosito, QStringLiteral("A010000001"));
        QCOMPARE(back->PaciensID, std::optional<qint64>(7));
        QCOMPARE(back->TerReszlDij, std::optional<double>(1500.5));
        QCOMPARE(back->NOTE, QStringLiteral("Őszi vizsgálat"));
        QCOMPARE(back->Floppy, 0); // report flags default to 0
        // An empty QString is stored as NULL, an unset number as NULL.
        QVERIFY(back->Edatum.isNull());
        QVERIFY(!back->Naplo.has_value());
        // Checked in the file itself, not only through the struct.
        QVERIFY(scalar(DbFile::Lumdata, QStringLiteral("SELECT \"Edatum\" IS NULL AND \"Naplo\" IS NULL FROM \"BETEG\"")).toBool());

        rec::BETEG changed = *back;
        changed.Floppy = 1;
        changed.Naplo = 12;
        // update returns the number of rows changed, one for this single record.
        QCOMPARE(update(changed, QStringLiteral("\"Azonosito\" = ?"), {changed.Azonosito}), 1);
        const auto again = selectOne<rec::BETEG>(QStringLiteral("\"Azonosito\" = ?"), {changed.Azonosito});
        QCOMPARE(again->Floppy, 1);
        QCOMPARE(again->Naplo, std::optional<qint64>(12));

        // A key that matches no row gives an empty result.
        QVERIFY(!selectOne<rec::BETEG>(QStringLiteral("\"Azonosito\" = ?"), {QStringLiteral("nincs")}));
    }

    // A fresh work folder's databases already hold their starting counter rows, while the Ld2
    // file's AZONOSIT table is still empty.
    void newInstallationStartsWithItsCounters()
    {
        lum::test::WorkFolder folder;
        const auto azon = selectOne<rec::AZONOSIT>();
        QVERIFY(azon);
        QCOMPARE(azon->End_azon, QStringLiteral("0000000000"));
        QCOMPARE(selectOne<rec::Utolsok>()->UTPaciens, std::optional<qint64>(0));
        QVERIFY(selectOne<rec::Beallitasok>()->Elso_inditas);
        // The conversion template appends the converted counters: it starts without them.
        QVERIFY(!hasRow(DbFile::Ld2, QStringLiteral("SELECT 1 FROM \"AZONOSIT\"")));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
